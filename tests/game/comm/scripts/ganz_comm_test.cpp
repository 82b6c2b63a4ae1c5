// The GANZ script's branches, as tables of game states and choices: the
// insult chain and the hostile topics, and NORK at his colony with the
// beast deal.
#include "core/startup/startup_globals.h"
#include "game/comm/conversation_data.h"
#include "game/comm/comm_scripts.h"
#include "game/comm/scripts/script_case_table.h"
#include "game/state/game_globals.h"

namespace ganz_comm_test {

namespace {

using commtest::g_speech;
using commtest::ScriptCase;

// Plays the GANZ conversation from tables of state and choices. Bits in GLOBAL_FLAGS_AND_DATA pick
// the side that is tested: with none or kHome set the hostile GANZ speak, with kColony it is NORK.
// The tables go through RunCases with the property list. The beast deal is played step by step
// instead, since it also checks resource flags and an animation, and the subtitle test calls the
// placement function alone, without a talk.
constexpr int kPhrases = 102;
// With this bit the first greeting is 42 instead of 46 and the meeting is counted in
// GANZ_HOME_VISITS.
constexpr int kHome = 0x80;
constexpr int kColony = 0x40;

// Every property that a case sets has to be in this list, as the cases name only what differs from
// zero.
const std::vector<const char*> kProps = {
    "GANZ_VISITS", "GANZ_HOME_VISITS", "NORK_VISITS", "GANZ_STACK_1", "GANZ_STACK_2", "GANZ_STACK_3",
    "GANZ_STACK_4", "GANZ_INFO", "NORK_STACK_1", "NORK_STACK_2", "NORK_STACK_3", "KNOW_NORK_WANTS_MONSTER",
    "GANZ_BEAST_ON_SHIP", "NORK_IS_DEAD", "KNOW_HOMEWORLD", "GLOBAL_FLAGS_AND_DATA"};

class GanzComm : public commtest::ScriptTableTest {
protected:
    // Clears the globals that the beast test sets or the talk leaves behind, so the next test
    // starts without them.
    void TearDown() override
    {
        g_commTalkDone = false;
        GlobData.sis.extended = 0;
        g_commResourceFlags = 0;
        commtest::ScriptTableTest::TearDown();
    }
};

TEST_F(GanzComm, HostileTalk)
{
    // The GANZ_STACK values remember how far a topic has come and so which answer is offered.
    // GANZ_STACK_1 goes from 0 to 2 with choices 55 and 57, and 59 takes their place in the list;
    // from 3, choice 61 ends the talk and leaves 4. GANZ_STACK_2 moves from 2 to 3 and then stays,
    // with 54 as the reply both times.
    const std::vector<ScriptCase> cases = {
        {"first meeting", {}, {}, {46}, {55, 50, 84, 97}, SEGUE_HOSTILE, {{"GANZ_VISITS", 1}}},
        {"first at home", {{"GLOBAL_FLAGS_AND_DATA", kHome}}, {}, {42}, {55, 50, 84, 97}, SEGUE_HOSTILE,
         {{"GANZ_HOME_VISITS", 1}, {"KNOW_HOMEWORLD", 0x100}}},
        {"the chain begins", {}, {55, 57}, {46, 56, 58}, {59, 50, 84, 97}, SEGUE_HOSTILE, {{"GANZ_STACK_1", 2}}},
        {"the chain's first farewell", {{"GANZ_STACK_1", 3}}, {61}, {46, 62}, {}, SEGUE_HOSTILE,
         {{"GANZ_STACK_1", 4}}},
        {"information in order", {{"GANZ_INFO", 1}}, {84}, {46, 86}, {55, 50, 97}, SEGUE_HOSTILE,
         {{"GANZ_INFO", 2}}},
        {"the last information repeats", {{"GANZ_INFO", 3}}, {84}, {46, 88}, {55, 50, 97}, SEGUE_HOSTILE,
         {{"GANZ_INFO", 3}}},
        {"the second topic", {{"GANZ_STACK_2", 2}}, {52}, {46, 54}, {}, SEGUE_HOSTILE, {{"GANZ_STACK_2", 3}}},
        {"the second topic stays at its last", {{"GANZ_STACK_2", 3}}, {53}, {46, 54}, {}, SEGUE_HOSTILE,
         {{"GANZ_STACK_2", 3}}},
        {"after the chain the third topic opens", {{"GANZ_STACK_1", 14}, {"GANZ_STACK_3", 1}}, {91}, {46, 92}, {},
         SEGUE_HOSTILE, {{"GANZ_STACK_3", 2}}},
        {"the last goodbye repeats", {{"GANZ_STACK_4", 3}}, {97}, {46, 101}, {}, SEGUE_HOSTILE,
         {{"GANZ_STACK_4", 3}}},
    };
    RunCases(CONV_GANZ, kPhrases, kProps, cases);
}

// Each pick of the running insult gives the next phrase of the chain and a
// battle; after thirteen steps the chain ends.
TEST_F(GanzComm, TheInsultChain)
{
    std::vector<ScriptCase> cases;
    for (int v = 4; v <= 13; ++v) {
        // Choices and replies alternate, so the choice number grows by two a step: v = 4 picks 64
        // and hears 65, and v = 13 picks 82, hears 83 and leaves 14.
        const int r = 64 + 2 * (v - 4);
        cases.push_back({"a step of the chain", {{"GANZ_STACK_1", v}}, {r}, {46, r + 1}, {}, SEGUE_HOSTILE,
                         {{"GANZ_STACK_1", v + 1}}});
    }
    // At 14 the insult is gone from the answers, and 89, the way into the third topic, is offered.
    cases.push_back({"the chain has ended", {{"GANZ_STACK_1", 14}}, {}, {46}, {50, 84, 89, 97}, SEGUE_HOSTILE, {}});
    RunCases(CONV_GANZ, kPhrases, kProps, cases);
}

TEST_F(GanzComm, NorkAtHisColony)
{
    const std::map<std::string, int> colony = {{"GLOBAL_FLAGS_AND_DATA", kColony}};
    // Adds the colony bit to a case's own state; without it the GANZ would speak instead of NORK.
    auto with = [&](std::map<std::string, int> more) {
        more.insert(colony.begin(), colony.end());
        return more;
    };
    // NORK_STACK_3 at 2 or more marks the quarrel: the greeting becomes 5, then 6, and at 2 the
    // answer 36 stands where 32 was. The quarrel sets NORK_VISITS back to 0, so the greetings
    // after it count afresh. Choosing a topic moves it to the front: after 26 the answers are 28,
    // 7, 32, 40.
    const std::vector<ScriptCase> cases = {
        {"first meeting", colony, {}, {1}, {7, 26, 32, 40}, SEGUE_PEACE, {{"NORK_VISITS", 1}}},
        {"the fourth greeting stays", with({{"NORK_VISITS", 3}}), {}, {4}, {7, 26, 32, 40}, SEGUE_PEACE,
         {{"NORK_VISITS", 3}}},
        {"after the quarrel", with({{"NORK_STACK_3", 2}}), {}, {5}, {7, 26, 36, 40}, SEGUE_PEACE,
         {{"NORK_VISITS", 1}}},
        {"after the quarrel, again", with({{"NORK_STACK_3", 2}, {"NORK_VISITS", 1}}), {}, {6}, {7, 26, 36, 40},
         SEGUE_PEACE, {{"NORK_VISITS", 1}}},
        {"the chosen topic comes first", colony, {26}, {1, 27}, {28, 7, 32, 40}, SEGUE_PEACE, {{"NORK_STACK_2", 1}}},
        {"the wish for a monster", colony, {7, 9, 11}, {1, 8, 10, 12}, {13, 26, 32, 40}, SEGUE_PEACE,
         {{"KNOW_NORK_WANTS_MONSTER", 1}, {"NORK_STACK_1", 3}}},
        {"the quarrel fights", colony, {32, 34}, {1, 33, 35}, {}, SEGUE_HOSTILE,
         {{"NORK_STACK_3", 2}, {"NORK_VISITS", 0}}},
        {"the last word fights too", with({{"NORK_STACK_3", 3}}), {38}, {5, 39}, {}, SEGUE_HOSTILE, {}},
        {"goodbye in peace", colony, {40}, {1, 41}, {}, SEGUE_PEACE, {}},
        {"the beast aboard", with({{"KNOW_NORK_WANTS_MONSTER", 1}, {"GANZ_BEAST_ON_SHIP", 1}}), {15, 20},
         {1, 16, 21}, {22, 17}, SEGUE_PEACE, {}},
    };
    RunCases(CONV_GANZ, kPhrases, kProps, cases);
}

TEST_F(GanzComm, HandingOverTheBeastEndsNorksStory)
{
    for (int extended : {0, 1}) {
        SCOPED_TRACE(extended);
        // This test does not go through RunCases, so it zeroes the properties itself before
        // setting its own.
        for (const char* p : kProps)
            setGameState(p, 0);
        setGameState("GLOBAL_FLAGS_AND_DATA", kColony);
        setGameState("KNOW_NORK_WANTS_MONSTER", 1);
        setGameState("GANZ_BEAST_ON_SHIP", 1);
        // Set before Start, so that the whole talk runs with the chosen value.
        GlobData.sis.extended = static_cast<uint8_t>(extended);
        // Cleared, so that the flags checked below come from this talk and not from the round
        // before.
        g_commResourceFlags = 0;
        g_speech = commtest::SpeechLog{};
        Start(CONV_GANZ, kPhrases);
        g_commTalkDone = true;  // the speech is not played
        Choose(15);
        // Choice 15 shows the beast and is answered with 16; 17 hands it over, and 18 and 19 end
        // the talk.
        Choose(17);
        EXPECT_EQ(g_speech.phrases, (std::vector<int>{1, 16, 18, 19}));
        EXPECT_EQ(GetConversationSegue(), SEGUE_PEACE);
        EXPECT_EQ(getGameState("NORK_IS_DEAD"), 1u);
        EXPECT_EQ(getGameState("GANZ_BEAST_ON_SHIP"), 0u);
        EXPECT_NE(g_commResourceFlags & COMM_ALT_MUSIC, 0);
        // The other music comes in both rounds, the other portrait with extended set.
        EXPECT_EQ((g_commResourceFlags & COMM_ALT_PORTRAIT) != 0, extended == 1);
        // NORK's own animation runs with his portrait only.
        EXPECT_EQ((CurrentConversation.ambient[17].flags & ANIM_DISABLED) == 0, extended == 1);
        End();
        // Start in the second round must not find the speech already marked as done.
        g_commTalkDone = false;
    }
}

TEST_F(GanzComm, SubtitlesStandBesideTheGanz)
{
    const int savedWidth = ScreenWidth, savedFactor = ResolutionFactor, savedType = WindowType;
    struct Case {
        int width, factor, type;
        int x, textWidth;
    };
    // A = W - 64s - 2·16t·s - (t + 13)s - 2s.
    const Case cases[] = {{320, 0, 0, 181, 112}, {640, 1, 0, 363, 225}, {320, 0, 1, 153, 112}};
    for (const Case& c : cases) {
        ScreenWidth = c.width;
        ResolutionFactor = c.factor;
        WindowType = c.type;
        // A fresh, zeroed struct for each row, so no value stays from the row before and the
        // current conversation is not touched.
        ConversationData d{};
        SetGanzSubtitlePlacement(&d);
        EXPECT_EQ(d.textBaseline.x, c.x) << c.width << " " << c.type;
        EXPECT_EQ(d.textBaseline.y, 0);
        EXPECT_EQ(d.textWidth, c.textWidth) << c.width << " " << c.type;
    }
    // The screen settings are global and TearDown leaves them alone, so they are put back here.
    ScreenWidth = savedWidth;
    ResolutionFactor = savedFactor;
    WindowType = savedType;
}

TEST_F(GanzComm, FarewellAtTheEndOfTheGame)
{
    // The activity passed last replaces the usual greeting with phrase 102 alone, and the talk
    // ends in peace.
    RunCases(CONV_GANZ, kPhrases, kProps, {{"the credits' farewell", {}, {}, {102}, {}, SEGUE_PEACE, {}}},
             ACTIVITY_GAME_END);
}

}  // namespace

}  // namespace ganz_comm_test
