// The QUENDEL script's branches, as tables of game states and choices.
#include "game/comm/comm_counters.h"
#include "game/comm/scripts/script_case_table.h"
#include "game/state/game_clock.h"
#include "game/state/game_globals.h"

namespace quendel_comm_test {

namespace {

using commtest::g_speech;
using commtest::ScriptCase;

// Checks the QUENDEL talk in space and at home, chiefly through one table of states and choices,
// then through short tests of effects that outlast the talk. QUENDEL_SPACE_SIDE at 2 means home,
// where an open menu already counts as peace; at 0 the talk is in space and stays hostile until
// the captain takes his leave. QUENDEL_MANNER is 1 when they are angry, 2 when they refuse to talk
// and 3 when they are friends. RunCases gets this list with each table, so it has to name every
// property a case sets or expects.
const std::vector<const char*> kProps = {
    "QUENDEL_MANNER", "QUENDEL_VISITS", "QUENDEL_HOME_VISITS", "QUENDEL_SPACE_SIDE", "MET_QUENDEL", "QUENDEL_INFO",
    "QUENDEL_HINTS", "QUENDEL_STACK_1", "QUENDEL_STACK_2", "QUENDEL_STACK_3", "QUENDEL_STACK_4", "QUENDEL_STACK_5",
    "QUENDEL_CHECKED_ZIBBIT", "NO_PORTAL_VISITS", "KNOW_QUENDEL_WANT_WRECK", "KNOW_HOMEWORLD", "KNOW_ABOUT_SHATTERED",
    "KNOW_XANDREL_STORY", "KNOW_TEMU_RAK_STORY", "PORTAL_KEY_ON_SHIP", "PORTAL_SPAWNER", "PORTAL_SPAWNER_ON_SHIP",
    "TALKING_PET", "TALKING_PET_VISITS", "KNOW_ZIBBIT_ZOMBIES", "ZIBBIT_ZOMBIE_BLOBBIES", "ZIBBIT_VISITS",
    "ZIBBIT_HOME_VISITS"};

class QuendelComm : public commtest::ScriptTableTest {};

TEST_F(QuendelComm, BranchesFollowTheGameState)
{
    const std::vector<ScriptCase> cases = {
        {"first meeting in space", {}, {}, {1}, {2, 4, 6}, SEGUE_HOSTILE, {{"MET_QUENDEL", 1}}},
        {"a first question leads to the space menu", {}, {2}, {1, 3}, {22, 16, 28, 34}, SEGUE_HOSTILE, {}},
        {"leaving makes peace", {}, {2, 34}, {1, 3, 35}, {}, SEGUE_PEACE, {}},
        {"first meeting at home", {{"QUENDEL_SPACE_SIDE", 2}}, {}, {12}, {2, 4, 6}, SEGUE_PEACE,
         {{"QUENDEL_HOME_VISITS", 1}, {"MET_QUENDEL", 1}}},
        {"space greetings count", {{"MET_QUENDEL", 1}, {"QUENDEL_VISITS", 2}}, {}, {10}, {22, 16, 28, 34},
         SEGUE_HOSTILE, {{"QUENDEL_VISITS", 3}}},
        {"information once", {{"MET_QUENDEL", 1}, {"QUENDEL_INFO", 1}}, {17}, {8, 19}, {22, 28, 34}, SEGUE_HOSTILE,
         {{"QUENDEL_INFO", 2}}},
        {"the second hint tells of the shattered world", {{"MET_QUENDEL", 1}, {"QUENDEL_HINTS", 1}}, {30}, {8, 31},
         {22, 16, 34}, SEGUE_HOSTILE, {{"QUENDEL_HINTS", 2}, {"KNOW_ABOUT_SHATTERED", 2}}},
        {"the third hint tells two stories", {{"MET_QUENDEL", 1}, {"QUENDEL_HINTS", 2}}, {30}, {8, 32},
         {22, 16, 34}, SEGUE_HOSTILE, {{"KNOW_XANDREL_STORY", 1}, {"KNOW_TEMU_RAK_STORY", 1}}},
        {"topic stack", {{"MET_QUENDEL", 1}, {"QUENDEL_STACK_5", 1}}, {24}, {8, 25}, {26, 16, 28, 34},
         SEGUE_HOSTILE, {{"QUENDEL_STACK_5", 2}}},
        {"refusing to talk", {{"MET_QUENDEL", 1}, {"QUENDEL_MANNER", 2}}, {}, {85}, {}, SEGUE_PEACE,
         {{"QUENDEL_VISITS", 1}}},
        {"angry in space", {{"MET_QUENDEL", 1}, {"QUENDEL_MANNER", 1}}, {93}, {89, 94}, {91, 95}, SEGUE_HOSTILE,
         {{"QUENDEL_VISITS", 1}}},
        {"angry at home", {{"MET_QUENDEL", 1}, {"QUENDEL_MANNER", 1}, {"QUENDEL_SPACE_SIDE", 2}}, {45}, {38, 46},
         {39, 47, 43, 49}, SEGUE_PEACE, {}},
        {"angry at home, insulted once too often", {{"MET_QUENDEL", 1}, {"QUENDEL_MANNER", 1}, {"QUENDEL_SPACE_SIDE", 2}},
         {39, 41}, {38, 40, 42}, {}, SEGUE_PEACE, {{"QUENDEL_MANNER", 2}}},
        {"home menu", {{"MET_QUENDEL", 1}, {"QUENDEL_SPACE_SIDE", 2}, {"QUENDEL_HOME_VISITS", 3}}, {}, {15},
         {51, 57, 74, 55, 83}, SEGUE_PEACE, {{"QUENDEL_HOME_VISITS", 3}}},
        {"a topic answered comes first", {{"MET_QUENDEL", 1}, {"QUENDEL_SPACE_SIDE", 2}}, {57}, {12, 58},
         {59, 51, 74, 55, 83}, SEGUE_PEACE, {{"QUENDEL_STACK_3", 1}}},
        {"the homeworld revealed", {{"MET_QUENDEL", 1}, {"QUENDEL_SPACE_SIDE", 2}, {"QUENDEL_STACK_1", 1}}, {53},
         {12, 54}, {57, 74, 55, 83}, SEGUE_PEACE, {{"KNOW_HOMEWORLD", 0x10000}}},
        {"the wreck wanted", {{"MET_QUENDEL", 1}, {"QUENDEL_SPACE_SIDE", 2}}, {74}, {12, 75},
         {76, 51, 57, 78, 55, 83}, SEGUE_PEACE, {{"KNOW_QUENDEL_WANT_WRECK", 1}}},
        {"no portal yet", {{"MET_QUENDEL", 1}, {"QUENDEL_SPACE_SIDE", 2}, {"KNOW_QUENDEL_WANT_WRECK", 1}}, {}, {36},
         {51, 57, 76, 78, 55, 83}, SEGUE_PEACE, {{"NO_PORTAL_VISITS", 1}}},
        {"the wreck traded for the portal spawner",
         {{"MET_QUENDEL", 1}, {"QUENDEL_SPACE_SIDE", 2}, {"KNOW_QUENDEL_WANT_WRECK", 1}, {"PORTAL_KEY_ON_SHIP", 1},
          {"QUENDEL_HOME_VISITS", 1}},
         {80}, {36, 81, 82}, {51, 57, 76, 55, 83}, SEGUE_PEACE,
         {{"PORTAL_KEY_ON_SHIP", 0}, {"PORTAL_SPAWNER", 1}, {"PORTAL_SPAWNER_ON_SHIP", 1}}},
        {"the zibbit checked", {{"MET_QUENDEL", 1}, {"QUENDEL_SPACE_SIDE", 2}, {"KNOW_ZIBBIT_ZOMBIES", 1}}, {63},
         {12, 65}, {51, 57, 74, 55, 83}, SEGUE_PEACE, {{"QUENDEL_CHECKED_ZIBBIT", 1}}},
        {"the zibbit check came back",
         {{"MET_QUENDEL", 1}, {"QUENDEL_SPACE_SIDE", 2}, {"KNOW_ZIBBIT_ZOMBIES", 1}, {"QUENDEL_CHECKED_ZIBBIT", 2}},
         {64}, {12, 67}, {68, 51, 57, 74, 55, 83}, SEGUE_PEACE, {{"KNOW_HOMEWORLD", 0x4000}}},
        {"friends do not refuse", {{"MET_QUENDEL", 1}, {"QUENDEL_SPACE_SIDE", 2}, {"QUENDEL_MANNER", 3}}, {83},
         {12, 84}, {}, SEGUE_PEACE, {}},
        {"leaving rudely ends the friendship", {{"MET_QUENDEL", 1}, {"QUENDEL_SPACE_SIDE", 2}}, {55}, {12, 56}, {},
         SEGUE_PEACE, {{"QUENDEL_MANNER", 2}}},
    };
    RunCases(CONV_QUENDEL, 97, kProps, cases);
}

TEST_F(QuendelComm, OuttakesSpeakOneLine)
{
    // The game-end activity alone selects this path: no property is set and no choice is made, and
    // the last of the 97 phrases is spoken.
    RunCases(CONV_QUENDEL, 97, kProps, {{"outtakes", {}, {}, {97}, {}, SEGUE_PEACE, {}}}, ACTIVITY_GAME_END);
}

TEST_F(QuendelComm, ZibbitCheckIsQueuedTenDaysAhead)
{
    setGameState("MET_QUENDEL", 1);
    setGameState("QUENDEL_SPACE_SIDE", 2);
    setGameState("KNOW_ZIBBIT_ZOMBIES", 1);
    // Counted beforehand, so that events already in the queue do not matter: the choice has to add
    // exactly one.
    const unsigned before = CountLinks(&GlobData.clock.events);
    Play(CONV_QUENDEL, 97, {63});
    EXPECT_EQ(CountLinks(&GlobData.clock.events), before + 1);
}

TEST_F(QuendelComm, AnAttackLeavesThemHostileAndCountingAgain)
{
    setGameState("MET_QUENDEL", 1);
    setGameState("QUENDEL_VISITS", 3);
    Start(CONV_QUENDEL, 97);
    // A talk in space is hostile from its greeting on, so ending it without a choice counts as an
    // attack. The ASSERT makes sure of that before End is relied on to set the manner to 1 and
    // clear the visits.
    ASSERT_EQ(GetConversationSegue(), SEGUE_HOSTILE);
    End();
    EXPECT_EQ(getGameState("QUENDEL_MANNER"), 1u);
    EXPECT_EQ(getGameState("QUENDEL_VISITS"), 0u);
    // Already angry: the counters stay.
    setGameState("QUENDEL_VISITS", 1);
    Start(CONV_QUENDEL, 97);
    End();
    EXPECT_EQ(getGameState("QUENDEL_VISITS"), 1u);
}

TEST_F(QuendelComm, VisitingTheirSideMakesFriendsAndWakesTheZibbit)
{
    setGameState("QUENDEL_SPACE_SIDE", 2);
    // MET_QUENDEL is not set, so this is the first meeting at home, whose opening menu is 2, 4 and
    // 6.
    Play(CONV_QUENDEL, 97, {2});
    // Friendship and the zibbit's waking are checked after the talk has closed, with its segue at
    // peace; the same step after a hostile talk leaves them angry.
    End();
    EXPECT_EQ(getGameState("QUENDEL_MANNER"), 3u);
    EXPECT_EQ(getGameState("ZIBBIT_ZOMBIE_BLOBBIES"), 1u);
}

TEST_F(QuendelComm, CountersStopAtWhatASavedGameKeeps)
{
    // Three bits: the angry two-step counter goes no further than 7.
    setGameState("MET_QUENDEL", 1);
    setGameState("QUENDEL_MANNER", 1);
    // Starts the counter at its ceiling, as 8 would need a fourth bit. No choice is made, since
    // the greeting alone does the counting, and an angry QUENDEL met this often says nothing.
    setGameState("QUENDEL_VISITS", 7);
    Play(CONV_QUENDEL, 97, {});
    EXPECT_EQ(g_speech.phrases, std::vector<int>{});
    EXPECT_EQ(getGameState("QUENDEL_VISITS"), 7u);
}

}  // namespace

}  // namespace quendel_comm_test
