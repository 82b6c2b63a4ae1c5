// The PLIM script: the four attitudes, the alliance, the Mevvik world and
// the farewells, from tables of game states and choices.
#include "game/comm/scripts/script_case_table.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_globals.h"

namespace plim_comm_test {

namespace {

using commtest::g_speech;
using commtest::ScriptCase;

// Plays the PLIM talk from tables of starting properties and choices, and compares the phrases
// spoken, the menu left open, the segue and the properties afterwards. Most behaviour hangs on
// PLIM_MANNER: 0 is neutral, 1 angry, 2 enemies for good and 3 allied. Most tests hand a table and
// this list to RunCases; the two about losing the PLIM's goodwill set the state themselves, as
// they also look at the alliance, the escorts or what End does. Every property that a table sets
// or expects is in this list, and a new one belongs here too.
const std::vector<const char*> kProps = {
    "PLIM_MANNER", "MET_PLIM_BEFORE", "PLIM_VISITS", "PLIM_HOME_VISITS", "MEVVIK_VISITS", "PLIM_TESSA_STATE",
    "PLIM_GENERAL_INFO", "PLIM_PERSONAL_INFO", "PLIM_STACK0", "PLIM_STACK1", "REFUSED_PLIM_ALLIANCE",
    "MEVVIK_UNPROTECTED", "KNOW_HOMEWORLD", "GLOBAL_FLAGS_AND_DATA"};

// The number of phrases in the table made for each talk; the outtakes line, 114, is the last of
// them.
constexpr int kPhrases = 114;
// The race number taken by the alliance and escort calls, not to be confused with the conversation
// id CONV_PLIM.
constexpr uint16_t kPlim = 3;

class PlimComm : public commtest::ScriptTableTest {
protected:
    void SetUp() override
    {
        ScriptTableTest::SetUp();
        // The alliance is kept apart from the properties in kProps, and two of the tests below
        // switch it on, so each test begins by clearing it.
        SetRaceAllied(kPlim, false);
    }
};

TEST_F(PlimComm, NeutralTalk)
{
    // The columns after the name are starting state, choices, phrases spoken, menu left, segue and
    // state afterwards. The segue stays hostile while a neutral menu is open, and a goodbye or an
    // accepted alliance turns it to peace. A follow-up moves to the front of the menu: after 48
    // comes 50, ahead of 2, 44 and 62. Greeting 39 replaces 40 when flag 0x80 is set.
    const std::vector<ScriptCase> cases = {
        {"first meeting", {}, {}, {1, 40}, {2, 48, 44, 62}, SEGUE_HOSTILE, {{"MET_PLIM_BEFORE", 1}, {"PLIM_VISITS", 1}}},
        {"at home", {{"MET_PLIM_BEFORE", 1}, {"GLOBAL_FLAGS_AND_DATA", 0x80}, {"PLIM_HOME_VISITS", 3}}, {}, {39},
         {2, 48, 44, 62}, SEGUE_HOSTILE, {{"PLIM_HOME_VISITS", 3}}},
        {"the Tessarine", {{"MET_PLIM_BEFORE", 1}}, {2}, {40, 3}, {4, 48, 44, 62}, SEGUE_HOSTILE,
         {{"PLIM_TESSA_STATE", 1}}},
        {"the topic just discussed comes first", {{"MET_PLIM_BEFORE", 1}}, {48}, {40, 49}, {50, 2, 44, 62},
         SEGUE_HOSTILE, {{"PLIM_STACK0", 1}}},
        {"small talk once", {{"MET_PLIM_BEFORE", 1}}, {44}, {40, 45}, {46, 2, 48, 62}, SEGUE_HOSTILE, {}},
        {"the alliance offered", {{"MET_PLIM_BEFORE", 1}, {"PLIM_STACK0", 1}}, {50, 60}, {40, 51, 61},
         {56, 58, 54}, SEGUE_HOSTILE, {{"PLIM_STACK1", 1}}},
        {"the alliance taken", {{"MET_PLIM_BEFORE", 1}, {"PLIM_STACK0", 1}, {"PLIM_TESSA_STATE", 2}}, {50, 54},
         {40, 51, 55}, {}, SEGUE_PEACE, {{"PLIM_MANNER", 3}, {"PLIM_TESSA_STATE", 0}}},
        {"the alliance refused", {{"MET_PLIM_BEFORE", 1}, {"PLIM_STACK0", 1}}, {50, 56}, {40, 51, 57},
         {2, 44, 62}, SEGUE_HOSTILE, {{"REFUSED_PLIM_ALLIANCE", 1}}},
        {"refused before: asked again", {{"MET_PLIM_BEFORE", 1}, {"REFUSED_PLIM_ALLIANCE", 1}}, {52}, {40, 53},
         {56, 58, 60, 54}, SEGUE_HOSTILE, {}},
        {"the Tessarine question taken too far", {{"MET_PLIM_BEFORE", 1}, {"PLIM_TESSA_STATE", 2}}, {24, 26},
         {40, 25, 27}, {}, SEGUE_HOSTILE, {{"PLIM_MANNER", 2}, {"PLIM_VISITS", 0}}},
        {"backing off the Tessarine", {{"MET_PLIM_BEFORE", 1}, {"PLIM_TESSA_STATE", 2}}, {24, 28}, {40, 25, 29},
         {48, 44, 62}, SEGUE_HOSTILE, {}},
        {"goodbye", {{"MET_PLIM_BEFORE", 1}}, {62}, {40, 63}, {}, SEGUE_PEACE, {}},
        {"goodbye after small talk starts a fight", {{"MET_PLIM_BEFORE", 1}}, {44, 46}, {40, 45, 47}, {},
         SEGUE_HOSTILE, {}},
    };
    RunCases(CONV_PLIM, kPhrases, kProps, cases);
}

TEST_F(PlimComm, AngryAndEnemyTalk)
{
    // The insult offered is 73 plus PLIM_PERSONAL_INFO, so a count of 2 gives 75 and 7 gives 80.
    // The first is let pass with peace, while the third, stored as 3, means battle. At 7 the count
    // no longer rises, and the answer is 84. Enemies speak 112 on the first visit only, yet their
    // visits go on counting from 3 to 4.
    const std::vector<ScriptCase> cases = {
        {"enemies for good", {{"MET_PLIM_BEFORE", 1}, {"PLIM_MANNER", 2}}, {}, {112}, {}, SEGUE_HOSTILE,
         {{"PLIM_VISITS", 1}}},
        {"enemies, later", {{"MET_PLIM_BEFORE", 1}, {"PLIM_MANNER", 2}, {"PLIM_VISITS", 3}}, {}, {}, {},
         SEGUE_HOSTILE, {{"PLIM_VISITS", 4}}},
        {"angry", {{"MET_PLIM_BEFORE", 1}, {"PLIM_MANNER", 1}}, {68}, {64, 69}, {71, 73, 85}, SEGUE_HOSTILE,
         {{"PLIM_GENERAL_INFO", 1}}},
        {"an apology makes allies", {{"MET_PLIM_BEFORE", 1}, {"PLIM_MANNER", 1}}, {71}, {64, 72}, {}, SEGUE_PEACE,
         {{"PLIM_MANNER", 3}}},
        {"a first insult", {{"MET_PLIM_BEFORE", 1}, {"PLIM_MANNER", 1}}, {73}, {64, 81}, {}, SEGUE_PEACE,
         {{"PLIM_PERSONAL_INFO", 1}}},
        {"the third insult starts a fight", {{"MET_PLIM_BEFORE", 1}, {"PLIM_MANNER", 1}, {"PLIM_PERSONAL_INFO", 2}},
         {75}, {64, 83}, {}, SEGUE_HOSTILE, {{"PLIM_PERSONAL_INFO", 3}}},
        {"insults stop counting at seven",
         {{"MET_PLIM_BEFORE", 1}, {"PLIM_MANNER", 1}, {"PLIM_PERSONAL_INFO", 7}, {"PLIM_VISITS", 1}}, {80},
         {65, 84}, {}, SEGUE_HOSTILE, {{"PLIM_PERSONAL_INFO", 7}}},
    };
    RunCases(CONV_PLIM, kPhrases, kProps, cases);
}

TEST_F(PlimComm, MevvikWorldOffersOneOfThreeAtATime)
{
    const std::vector<ScriptCase> cases = {
        {"first visit", {{"MET_PLIM_BEFORE", 1}, {"GLOBAL_FLAGS_AND_DATA", 0x40}}, {100}, {89, 102},
         {103, 91, 94, 97, 107}, SEGUE_HOSTILE, {{"MEVVIK_VISITS", 1}}},
        {"the second of three", {{"MET_PLIM_BEFORE", 1}, {"GLOBAL_FLAGS_AND_DATA", 0x40}, {"MEVVIK_VISITS", 1}},
         {100, 103}, {90, 102, 104}, {105, 91, 94, 97, 107}, SEGUE_HOSTILE, {{"KNOW_HOMEWORLD", 2}}},
        {"angry at the Mevvik world", {{"MET_PLIM_BEFORE", 1}, {"GLOBAL_FLAGS_AND_DATA", 0x40}, {"PLIM_MANNER", 1}},
         {97, 107}, {87, 99, 111}, {}, SEGUE_PEACE, {{"KNOW_HOMEWORLD", 2}}},
        {"angry: the warning ends in battle", {{"MET_PLIM_BEFORE", 1}, {"GLOBAL_FLAGS_AND_DATA", 0x40},
                                                {"PLIM_MANNER", 1}},
         {91}, {87, 92}, {}, SEGUE_HOSTILE, {}},
        {"later visits are silent",
         {{"MET_PLIM_BEFORE", 1}, {"GLOBAL_FLAGS_AND_DATA", 0x40}, {"MEVVIK_VISITS", 2}}, {}, {},
         {100, 91, 94, 97, 107}, SEGUE_HOSTILE, {{"MEVVIK_VISITS", 3}}},
    };
    RunCases(CONV_PLIM, kPhrases, kProps, cases);
}

TEST_F(PlimComm, AlliesTalkAndCanBeLost)
{
    // The allied cases need both the race alliance and manner 3. Set once, it holds for the whole
    // table, as none of these cases breaks it. Here the segue is already peace while the menu is
    // open, unlike in the neutral talk.
    SetRaceAllied(kPlim, true);
    ASSERT_EQ(RaceAllianceState(kPlim), 1u);
    const std::vector<ScriptCase> cases = {
        {"allies", {{"MET_PLIM_BEFORE", 1}, {"PLIM_MANNER", 3}}, {14}, {10, 15}, {30, 19, 108}, SEGUE_PEACE,
         {{"PLIM_GENERAL_INFO", 1}}},
        {"allies at home", {{"MET_PLIM_BEFORE", 1}, {"PLIM_MANNER", 3}, {"GLOBAL_FLAGS_AND_DATA", 0x80}}, {30},
         {6, 31}, {32, 14, 19, 108}, SEGUE_PEACE, {{"PLIM_TESSA_STATE", 1}}},
        {"the Mevvik left unguarded", {{"MET_PLIM_BEFORE", 1}, {"PLIM_MANNER", 3}, {"GLOBAL_FLAGS_AND_DATA", 0x40}},
         {100}, {89, 101}, {}, SEGUE_PEACE, {{"MEVVIK_UNPROTECTED", 1}}},
    };
    RunCases(CONV_PLIM, kPhrases, kProps, cases);
}

TEST_F(PlimComm, TheTessarineTooFarEndsTheAlliance)
{
    SetRaceAllied(kPlim, true);
    AddEscortShips(kPlim, 2);
    // Without this guard the final count of zero would also pass if no escort had ever joined.
    ASSERT_GT(CountEscortsOfRace(kPlim), 0);
    setGameState("MET_PLIM_BEFORE", 1);
    setGameState("PLIM_MANNER", 3);
    setGameState("PLIM_TESSA_STATE", 2);
    Play(CONV_PLIM, kPhrases, {34});
    EXPECT_EQ(g_speech.phrases, (std::vector<int>{10, 35}));
    EXPECT_EQ(GetConversationSegue(), SEGUE_HOSTILE);
    EXPECT_EQ(getGameState("PLIM_MANNER"), 2u);
    EXPECT_EQ(RaceAllianceState(kPlim), 2u);
    EXPECT_EQ(CountEscortsOfRace(kPlim), 0);
}

TEST_F(PlimComm, ABattleLeavesThemAngryAndResetsAlliesCounters)
{
    struct Case {
        int manner;
        uint32_t after;
        uint32_t visits;
    };
    // Manners 0 and 3 both drop to 1 and clear MEVVIK_VISITS, from 2 to 0. Manners 1 and 2 keep
    // both values, so a battle neither softens an enemy nor restarts the visits of those already
    // angry.
    for (const Case& c : {Case{0, 1, 0}, Case{3, 1, 0}, Case{1, 1, 2}, Case{2, 2, 2}}) {
        SCOPED_TRACE(c.manner);
        setGameState("MET_PLIM_BEFORE", 1);
        setGameState("PLIM_MANNER", c.manner);
        setGameState("PLIM_VISITS", 2);
        setGameState("MEVVIK_VISITS", 2);
        Start(CONV_PLIM, kPhrases);
        // Forces the battle outcome whatever the greeting left. It has to come before End, whose
        // closing step is what changes the manner and the counter.
        SetConversationSegue(SEGUE_HOSTILE);
        End();
        EXPECT_EQ(getGameState("PLIM_MANNER"), c.after);
        EXPECT_EQ(getGameState("MEVVIK_VISITS"), c.visits);
    }
}

TEST_F(PlimComm, OuttakesSpeakOneLine)
{
    RunCases(CONV_PLIM, kPhrases, kProps, {{"outtakes", {}, {}, {114}, {}, SEGUE_PEACE, {}}}, ACTIVITY_GAME_END);
}

}  // namespace

}  // namespace plim_comm_test
