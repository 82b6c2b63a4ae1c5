// The RINDAK script's branches, run from tables of game states and choices.
#include <map>

#include "game/comm/conversation_harness.h"
#include "game/state/game_events.h"
#include "game/state/game_globals.h"

namespace rindak_comm_test {

namespace {

using commtest::g_speech;

// One row of the table: state is written over zeroed properties, choices are played in order, and
// the remaining fields are compared with the outcome. phrases is the full sequence spoken, the
// greeting included, and after needs to name only the properties that row cares about.
struct Case {
    const char* name;
    std::map<std::string, int> state;
    std::vector<int> choices;
    std::vector<int> phrases;
    std::vector<int> offered;  // after the last choice
    int segue;
    std::map<std::string, int> after;
};

class RindakComm : public commtest::ConversationTest {
protected:
    // A response without text becomes an empty string, because a std::string can't be built from a
    // null pointer and skipping the entry would shift the positions callers index by.
    std::vector<std::string> OfferedTexts() const
    {
        std::vector<std::string> out;
        for (int i = 0; i < session_.responseCount; ++i)
            out.push_back(session_.responses[i].run.text ? session_.responses[i].run.text : "");
        return out;
    }
};

// The properties zeroed before a conversation is played. It covers the names used in the tables'
// state and after fields; a new row that sets another property needs it added here, or the value
// carries over into later rows.
const char* const kProps[] = {"RINDAK_VISITS", "RINDAK_KIA", "RINDAK_STACK1", "RINDAK_STACK2", "RINDAK_STACK3",
                              "RINDAK_STACK4", "MAIDENS_ON_SHIP", "RINDAK_RECRUITED", "KNOW_HOMEWORLD"};

TEST_F(RindakComm, BranchesFollowTheGameState)
{
    // The stack properties pick which step of a line is offered: with RINDAK_STACK1, 2 and 3 at 1,
    // the opening offers 21, 39 and 27 in place of 19, 37 and 25, while 32 stays. Phrases don't
    // pair one to one with choices: the join path makes four choices and hears six phrases, the
    // greeting 11 among them.
    const std::vector<Case> cases = {
        {"a first meeting", {}, {}, {11}, {19, 37, 25, 32}, SEGUE_PEACE, {{"RINDAK_VISITS", 1}}},
        {"an early answer fights", {}, {19}, {11, 20}, {}, SEGUE_HOSTILE, {{"RINDAK_STACK1", 1}}},
        {"the second step of each line", {{"RINDAK_STACK1", 1}, {"RINDAK_STACK2", 1}, {"RINDAK_STACK3", 1}}, {}, {11},
         {21, 39, 27, 32}, SEGUE_PEACE, {}},
        {"the third line ends with 30 and 31", {{"RINDAK_STACK3", 2}}, {30}, {11, 31}, {}, SEGUE_HOSTILE,
         {{"RINDAK_STACK3", 3}}},
        {"the fourth line counts", {{"RINDAK_STACK4", 3}}, {32}, {11, 36}, {}, SEGUE_HOSTILE, {{"RINDAK_STACK4", 3}}},
        {"past its lines it only counts", {{"RINDAK_STACK4", 5}}, {32}, {11}, {}, SEGUE_HOSTILE,
         {{"RINDAK_STACK4", 6}}},
        {"fallen captains greet on their own set", {{"RINDAK_KIA", 1}, {"RINDAK_VISITS", 3}}, {}, {10},
         {19, 37, 25, 32}, SEGUE_PEACE, {{"RINDAK_VISITS", 3}}},
        {"past its greetings it only counts", {{"RINDAK_KIA", 1}, {"RINDAK_VISITS", 5}}, {}, {},
         {19, 37, 25, 32}, SEGUE_PEACE, {{"RINDAK_VISITS", 6}}},
        {"the join path avoids the fight", {{"RINDAK_STACK2", 2}}, {41, 44, 52, 56}, {11, 42, 47, 49, 53, 57},
         {}, SEGUE_PEACE, {{"RINDAK_STACK2", 3}, {"KNOW_HOMEWORLD", 8}}},
        {"the maidens recruit the Rindak", {{"RINDAK_STACK2", 2}, {"MAIDENS_ON_SHIP", 1}}, {41, 43, 50, 54, 62, 66},
         {11, 42, 46, 49, 53, 55, 65, 69}, {}, SEGUE_PEACE, {{"RINDAK_RECRUITED", 1}, {"MAIDENS_ON_SHIP", 0}}},
        {"the joined captain", {{"RINDAK_STACK2", 3}}, {}, {87}, {88, 74, 77, 70}, SEGUE_PEACE, {}},
        {"the joined captain's topic comes first", {{"RINDAK_STACK2", 3}}, {77}, {87, 78}, {79, 88, 74, 70},
         SEGUE_PEACE, {{"RINDAK_STACK3", 1}, {"KNOW_HOMEWORLD", 8}}},
        {"the joined captain's farewell", {{"RINDAK_STACK2", 3}}, {70}, {87, 86}, {}, SEGUE_PEACE, {}},
        {"outtakes", {}, {}, {91}, {}, SEGUE_PEACE, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Zeroing has to come before the row's own state, which it would otherwise wipe.
        for (const char* p : kProps)
            setGameState(p, 0);
        for (const auto& [k, v] : c.state)
            setGameState(k.c_str(), v);
        // The row is recognised by its name, so renaming "outtakes" would play it as an ordinary
        // hyperspace meeting.
        GameActivity = std::string(c.name) == "outtakes" ? ACTIVITY_GAME_END : ACTIVITY_HYPERSPACE;
        // Cleared before Play because the opening's phrases are part of the comparison.
        g_speech = commtest::SpeechLog{};
        Play(CONV_RINDAK, 91, c.choices);
        EXPECT_EQ(g_speech.phrases, c.phrases);
        EXPECT_EQ(Offered(), c.offered);
        EXPECT_EQ(GetConversationSegue(), c.segue);
        for (const auto& [k, v] : c.after)
            EXPECT_EQ(getGameState(k.c_str()), static_cast<uint32_t>(v)) << k;
        // Ends the conversation only after the offered lines have been read from it.
        End();
    }
}

// A nomad flagship (the nomad byte 2) is asked to join at once: 37 leads
// into the join path instead of the fight.
TEST_F(RindakComm, TheNomadIsAskedToJoinAtOnce)
{
    const uint8_t saved = GlobData.sis.nomad;
    for (uint8_t nomad : {0, 2}) {
        SCOPED_TRACE(int(nomad));
        for (const char* p : kProps)
            setGameState(p, 0);
        GlobData.sis.nomad = nomad;
        g_speech = commtest::SpeechLog{};
        Play(CONV_RINDAK, 91, {37});
        EXPECT_EQ(g_speech.phrases, (std::vector<int>{11, nomad == 2 ? 42 : 38}));
        EXPECT_EQ(GetConversationSegue(), nomad == 2 ? SEGUE_PEACE : SEGUE_HOSTILE);
        End();
    }
    // The checks above are EXPECTs, which don't leave the test on failure, so this restore is
    // still reached.
    GlobData.sis.nomad = saved;
}

TEST_F(RindakComm, ComposedResponsesCarryTheCaptainsName)
{
    for (int kia : {0, 1}) {
        for (const char* p : kProps)
            setGameState(p, 0);
        setGameState("RINDAK_KIA", kia);
        setGameState("RINDAK_STACK3", 1);
        Start(CONV_RINDAK, 91);
        const std::vector<std::string> texts = OfferedTexts();
        // An ASSERT, since the next line indexes the third response.
        ASSERT_EQ(texts.size(), 4u);
        // The line is composed of three phrases, and RINDAK_KIA switches the middle one from 5 to
        // 6.
        EXPECT_EQ(texts[2], kia ? "p27p6p28" : "p27p5p28");
        End();
    }
}

TEST_F(RindakComm, RecruitingQueuesTheReturnTwoMonthsAhead)
{
    for (const char* p : kProps)
        setGameState(p, 0);
    // At 3 the talk opens on the joined captain's lines, so 54 can be chosen at once instead of
    // after 41, 43 and 50.
    setGameState("RINDAK_STACK2", 3);
    setGameState("MAIDENS_ON_SHIP", 1);
    // Counted beforehand because the queue may already hold other events.
    const unsigned before = CountLinks(&GlobData.clock.events);
    Play(CONV_RINDAK, 91, {54, 63, 68});
    EXPECT_EQ(CountLinks(&GlobData.clock.events), before + 1);
    bool found = false;
    for (QueueLink* l = GlobData.clock.events.head; l; l = l->succ) {
        const ClockEvent* e = LinkAs<ClockEvent>(l);
        if (e->eventId == RINDAK_RETURN_EVENT) {
            found = true;
            // Adding 12 before the remainder handles the turn of the year: from November, an event
            // in January gives (1 + 12 - 11) % 12 = 2. The year itself is not compared.
            EXPECT_EQ((e->month + 12 - GlobData.clock.month) % 12, 2);
        }
    }
    EXPECT_TRUE(found);
    End();
}

}  // namespace

}  // namespace rindak_comm_test
