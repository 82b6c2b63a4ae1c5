// The OMBERLUX home-world script: the greetings before and after the probes
// are recalled, the road through the program topics to the self-destruct
// code, topics that close once answered, and the farewell.
#include <map>

#include "game/comm/conversation_harness.h"

namespace omberlux_comm_test {

namespace {

using commtest::g_speech;

// Checks the OMBERLUX conversation: its greetings, its topic menus and the chain of questions that
// ends with the self-destruct code. A test calls Reset with the states it needs, then Start, makes
// its choices one by one and closes with End. Progress lives in game states, such as the STACK
// counters that open and close topics, so it lasts from one talk to the next unless Reset is
// called. The speech log is often emptied after Start, so that the greeting does not stand in
// front of the answers compared.
const char* const kProperties[] = {
    "OMBERLUX_HOME_VISITS", "OMBERLUX_KNOW_BROKEN", "RECALL_VISITS", "OMBERLUX_STACK1", "OMBERLUX_STACK2",
    "OMBERLUX_STACK3", "OMBERLUX_STACK4", "OMBERLUX_STACK5", "OMBERLUX_STACK6", "OMBERLUX_STACK7",
    "OMBERLUX_STACK8", "OMBERLUX_STACK9", "PLAYER_KNOWS_PROBE", "PLAYER_KNOWS_PROGRAM", "PLAYER_KNOWS_PRIORITY",
    "PLAYER_KNOWS_EFFECTS", "PROBE_EXHIBITED_BUG", "OMBERLUX_KNOW_EARTH", "OMBERLUX_KNOW_EXPLORE",
    "OMBERLUX_KNOW_XANDREL", "OMBERLUX_KNOW_GATHER", "DESTRUCT_CODE_ON_SHIP", "OMBERLUX_MULTIPLIER", "KNOW_HOMEWORLD",
};

constexpr int kPhrases = 114;

class OmberluxComm : public commtest::ConversationTest {
protected:
    // Zeroes the listed states before setting those given, so a test names only what differs from
    // a new game. The log is emptied too, and Start has to come after this call because the
    // opening already reads the states.
    void Reset(const std::map<std::string, int>& state)
    {
        for (const char* p : kProperties)
            setGameState(p, 0);
        for (const auto& [k, v] : state)
            setGameState(k.c_str(), v);
        g_speech = commtest::SpeechLog{};
    }
    // For checks where only the presence of a response matters. Where the order counts, the tests
    // compare the whole of Offered().
    bool IsOffered(int n) const
    {
        for (int r : Offered())
            if (r == n)
                return true;
        return false;
    }
};

TEST_F(OmberluxComm, Greetings)
{
    struct Case {
        std::map<std::string, int> state;
        int phrase;
        int visitsAfter, recallAfter;
    };
    // The count goes from 0 to 1 and from 2 to 3, then stays at 3 with phrase 4.
    // OMBERLUX_KNOW_BROKEN brings phrase 5 once: RECALL_VISITS goes to 1, and with it at 1 the
    // greeting is 4 again.
    const Case cases[] = {
        {{}, 1, 1, 0},
        {{{"OMBERLUX_HOME_VISITS", 2}}, 3, 3, 0},
        {{{"OMBERLUX_HOME_VISITS", 3}}, 4, 3, 0},
        {{{"OMBERLUX_HOME_VISITS", 3}, {"OMBERLUX_KNOW_BROKEN", 1}}, 5, 3, 1},  // the first visit after the recall
        {{{"OMBERLUX_HOME_VISITS", 3}, {"OMBERLUX_KNOW_BROKEN", 1}, {"RECALL_VISITS", 1}}, 4, 3, 1},
        // A saved game's count above 3: no greeting, and it goes on counting.
        {{{"OMBERLUX_HOME_VISITS", 5}}, 0, 6, 0},
    };
    for (const Case& c : cases) {
        Reset(c.state);
        Start(CONV_OMBERLUX, kPhrases);
        // A phrase of 0 means that no greeting is expected. Other phrases may still be spoken, so
        // only numbers 1 to 5 are ruled out, not the whole log.
        if (c.phrase == 0) {
            for (int p : g_speech.phrases)
                EXPECT_FALSE(p >= 1 && p <= 5) << "greeting " << p;
        } else {
            ASSERT_FALSE(g_speech.phrases.empty());
            EXPECT_EQ(g_speech.phrases[0], c.phrase);
        }
        EXPECT_EQ(getGameState("OMBERLUX_HOME_VISITS"), uint32_t(c.visitsAfter));
        EXPECT_EQ(getGameState("RECALL_VISITS"), uint32_t(c.recallAfter));
        // Bit 13 is the OMBERLUX homeworld. Reset has cleared it, so a 1 was set by this talk; the
        // first visit after the recall, the one with phrase 5, leaves it at 0.
        EXPECT_EQ((getGameState("KNOW_HOMEWORLD") >> 13) & 1, c.phrase == 5 ? 0u : 1u);
        EXPECT_EQ(GetConversationSegue(), SEGUE_PEACE);
        EXPECT_TRUE(IsOffered(56)) << "farewell is always last";
        EXPECT_EQ(Offered().back(), 56);
        End();
    }
}

// The talk has its Lua state (phrases may interpolate), and drops it at the
// end.
TEST_F(OmberluxComm, TheTalkOpensItsLuaState)
{
    Reset({});
    // Set to null first, so that a state found after Start must have been put there by the talk.
    CommLuaState = nullptr;
    Start(CONV_OMBERLUX, kPhrases);
    EXPECT_NE(CommLuaState, nullptr);
    End();
    EXPECT_EQ(CommLuaState, nullptr);
    // End has left the pointer null, so the game's Lua state is put back for the tests that
    // follow.
    CommLuaState = GameLuaState;
}

// The Earth topic (8, then 10 on later visits): each question once, 16
// before 18, and the topic closes once the XANDREL and the gathering are
// known and nothing else is left to ask.
TEST_F(OmberluxComm, TheEarthTopic)
{
    struct Case {
        const char* name;
        std::map<std::string, int> state;
        std::vector<int> choices;
        std::vector<int> phrases;  // after the opening
        std::vector<int> offered;
        int stack4;
    };
    // OMBERLUX_STACK4 holds the topic's progress: 0 offers 8, 1 offers 10, and 2 closes the topic.
    // Question 18 replaces 16 once that is asked. After 12, 14, 16 and 20 the value is still 1,
    // because 18 is open; asking 18 makes it 2 and leaves 22 as the one response.
    const std::vector<Case> cases = {
        {"opened", {{"OMBERLUX_STACK1", 1}}, {8}, {9}, {12, 14, 16, 20, 22}, 1},
        {"opened again", {{"OMBERLUX_STACK1", 1}, {"OMBERLUX_STACK4", 1}}, {10}, {11}, {12, 14, 16, 20, 22}, 1},
        {"the XANDREL, then more of them", {{"OMBERLUX_STACK1", 1}}, {8, 16, 18}, {9, 17, 19}, {12, 14, 20, 22}, 1},
        {"Earth and exploring", {{"OMBERLUX_STACK1", 1}}, {8, 12, 14}, {9, 13, 15}, {16, 20, 22}, 1},
        {"all asked but the second XANDREL question", {{"OMBERLUX_STACK1", 1}}, {8, 12, 14, 16, 20},
         {9, 13, 15, 17, 21}, {18, 22}, 1},
        {"nothing left: the topic closes", {{"OMBERLUX_STACK1", 1}}, {8, 12, 14, 16, 20, 18}, {9, 13, 15, 17, 21, 19},
         {22}, 2},
        {"a closed topic is not offered", {{"OMBERLUX_STACK1", 1}, {"OMBERLUX_STACK4", 2}}, {}, {}, {}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset(c.state);
        Start(CONV_OMBERLUX, kPhrases);
        g_speech = commtest::SpeechLog{};
        for (int r : c.choices)
            Choose(r);
        EXPECT_EQ(g_speech.phrases, c.phrases);
        // A row without choices stands at the main menu, whose other topics are not its concern,
        // so it checks just that neither way into the Earth topic is there.
        if (c.choices.empty()) {
            EXPECT_FALSE(IsOffered(8));
            EXPECT_FALSE(IsOffered(10));
        } else {
            EXPECT_EQ(Offered(), c.offered);
        }
        EXPECT_EQ(getGameState("OMBERLUX_STACK4"), uint32_t(c.stack4));
        End();
    }
}

// The main menu offers its three slots in order, but the slot of the line
// just asked comes first: 36 puts the second slot (38) first, 50-54 the
// third; a slot that closed leaves the others in their order.
TEST_F(OmberluxComm, TheLastAskedSlotLeadsTheMainMenu)
{
    struct Case {
        const char* name;
        std::map<std::string, int> state;
        int choice;
        std::vector<int> offered;
    };
    // Without states the slots hold 6, 36 and 50, with the farewell, 56, behind them. The states
    // OMBERLUX_STACK2 and OMBERLUX_STACK3 move the second slot on to 38 and the third to 52 and
    // 54; after 54 the third is empty, and 6 leads again.
    const std::vector<Case> cases = {
        {"36", {}, 36, {38, 6, 50, 56}},
        {"50", {}, 50, {52, 6, 36, 56}},
        {"52", {{"OMBERLUX_STACK3", 1}, {"OMBERLUX_STACK2", 1}}, 52, {54, 6, 38, 56}},
        {"54 closes the third slot", {{"OMBERLUX_STACK3", 2}, {"OMBERLUX_STACK2", 1}}, 54, {6, 38, 56}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset(c.state);
        Start(CONV_OMBERLUX, kPhrases);
        ASSERT_TRUE(IsOffered(c.choice));
        Choose(c.choice);
        EXPECT_EQ(Offered(), c.offered);
        End();
    }
}

TEST_F(OmberluxComm, TheRoadToTheSelfDestructCode)
{
    // Starts late in the story, with the probe, the program and the effects known and
    // OMBERLUX_MULTIPLIER at 2. The priority is left out on purpose, since learning it is a step
    // of the road.
    Reset({{"PLAYER_KNOWS_PROBE", 1}, {"PROBE_EXHIBITED_BUG", 1}, {"OMBERLUX_STACK1", 2}, {"OMBERLUX_STACK5", 1},
           {"OMBERLUX_STACK6", 1}, {"OMBERLUX_STACK8", 3}, {"PLAYER_KNOWS_PROGRAM", 1}, {"PLAYER_KNOWS_EFFECTS", 1},
           {"OMBERLUX_MULTIPLIER", 2}});
    Start(CONV_OMBERLUX, kPhrases);
    ASSERT_TRUE(IsOffered(61));
    Choose(61);
    EXPECT_EQ(Offered(), (std::vector<int>{77, 63, 73}));  // the third slot is past its questions
    Choose(77);
    EXPECT_EQ(Offered(), (std::vector<int>{81, 85, 93, 95}));
    EXPECT_FALSE(IsOffered(97)) << "topic 97 needs the priority too";
    Choose(93);
    EXPECT_EQ(getGameState("PLAYER_KNOWS_PRIORITY"), 1u);
    // Question 93 supplied the missing priority, so 97 now leads the menu, and 83 has joined it.
    EXPECT_EQ(Offered(), (std::vector<int>{97, 83, 81, 85, 95}));
    Choose(97);
    EXPECT_EQ(Offered(), (std::vector<int>{101, 99}));
    Choose(101);
    // From here the first response is replaced step by step, 101, 103, 105, while 99 stays as the
    // other answer. After 105 both give way to the last four.
    EXPECT_EQ(Offered(), (std::vector<int>{103, 99}));
    Choose(103);
    EXPECT_EQ(Offered(), (std::vector<int>{105, 99}));
    Choose(105);
    EXPECT_EQ(Offered(), (std::vector<int>{107, 109, 111, 113}));
    g_speech = commtest::SpeechLog{};
    // The probes' recall runs at once, not on a later day.
    EventLuaState = GameLuaState;
    // The handler counts its calls; "or 0" covers the first one, when the variable is still nil.
    // EventLuaState must point at the state in which the handler is registered, or the event would
    // not reach it.
    ASSERT_TRUE(Run("event.register('OMBERLUX_RAMP_DOWN', function() rampedDown = (rampedDown or 0) + 1 end)"));
    Choose(113);
    // Exactly 1, read straight after the choice: the event has run within the talk, and not twice.
    EXPECT_EQ(Eval("rampedDown or 0"), 1);
    EventLuaState = nullptr;
    ASSERT_FALSE(g_speech.phrases.empty());
    EXPECT_EQ(g_speech.phrases[0], 114);
    EXPECT_EQ(getGameState("OMBERLUX_KNOW_BROKEN"), 1u);
    EXPECT_EQ(getGameState("DESTRUCT_CODE_ON_SHIP"), 1u);
    EXPECT_EQ(getGameState("OMBERLUX_MULTIPLIER"), 3u);
    EXPECT_FALSE(IsOffered(59));
    EXPECT_FALSE(IsOffered(61)) << "the probe topic closes for good";
    EXPECT_EQ(GetConversationSegue(), SEGUE_PEACE);
    End();
}

TEST_F(OmberluxComm, TopicThirtyEightClosesOnceItsQuestionsAreAnswered)
{
    Reset({{"OMBERLUX_STACK2", 1}});
    Start(CONV_OMBERLUX, kPhrases);
    ASSERT_TRUE(IsOffered(38));
    Choose(38);
    EXPECT_EQ(Offered(), (std::vector<int>{40, 42, 44, 46, 48}));
    // Asked in another order than the menu shows them, since the topic's closing must not depend
    // on it.
    for (int q : {42, 40, 46})
        Choose(q);
    EXPECT_EQ(Offered(), (std::vector<int>{44, 48}));
    Choose(44);
    EXPECT_EQ(Offered(), (std::vector<int>{48}));
    // 48 leads back to the main menu, and there 38 is gone because all four questions have been
    // answered.
    Choose(48);
    EXPECT_FALSE(IsOffered(38));
    End();
}

TEST_F(OmberluxComm, ResponseEightyOneComesInTheNextConversation)
{
    Reset({{"PLAYER_KNOWS_PROBE", 1}, {"PROBE_EXHIBITED_BUG", 1}, {"OMBERLUX_STACK1", 2}, {"OMBERLUX_STACK5", 1},
           {"OMBERLUX_STACK6", 1}});
    Start(CONV_OMBERLUX, kPhrases);
    Choose(61);
    Choose(77);
    ASSERT_TRUE(IsOffered(79));
    Choose(79);
    // The state is set at once, but 81 stays out of this talk's menu. In the test above the
    // program was known from the start, and there 81 is offered straight away.
    EXPECT_EQ(getGameState("PLAYER_KNOWS_PROGRAM"), 1u);
    EXPECT_FALSE(IsOffered(81));
    End();
    // No Reset in between: the second talk must find PLAYER_KNOWS_PROGRAM as the first one left
    // it. 61 and 77 lead back to the same menu.
    Start(CONV_OMBERLUX, kPhrases);
    Choose(61);
    Choose(77);
    EXPECT_TRUE(IsOffered(81));
    End();
}

TEST_F(OmberluxComm, Farewell)
{
    for (int visits : {0, 1, 3}) {
        Reset({{"OMBERLUX_HOME_VISITS", visits}});
        Start(CONV_OMBERLUX, kPhrases);
        // Drops the greeting, so that the farewell is the first phrase in the log.
        g_speech = commtest::SpeechLog{};
        Choose(56);
        ASSERT_FALSE(g_speech.phrases.empty());
        // Start has already counted this visit, so a talk begun at 0 reaches its farewell with the
        // count at 1 and still gets 57; those begun at 1 or 3 get 58.
        EXPECT_EQ(g_speech.phrases[0], visits == 0 ? 57 : 58) << "visits before " << visits;
        EXPECT_TRUE(Offered().empty());
        EXPECT_EQ(GetConversationSegue(), SEGUE_PEACE);
        End();
    }
}

}  // namespace

}  // namespace omberlux_comm_test
