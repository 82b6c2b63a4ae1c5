// The XANDREL script's branches, as tables of game states and choices.
#include "game/comm/conversation_data.h"
#include "game/comm/scripts/script_case_table.h"
#include "game/state/game_globals.h"

namespace xandrel_comm_test {

namespace {

using commtest::g_speech;
using commtest::ScriptCase;

constexpr int kPhrases = 76;

// Each row needs these at zero unless it sets them. In the frenzy table the second row expects
// greeting 40, that of a first meeting, although the row before it left XANDREL_VISITS at 1.
const std::vector<const char*> kProps = {
    "XANDREL_VISITS", "XANDREL_HYPNO_VISITS", "XANDREL_INFO", "KNOW_XANDREL_STORY", "XANDREL_SENSES_EVIL",
    "MENTIONED_PET_COMPULSION", "PLAYER_HYPNOTIZED", "PROBE_MESSAGE_DELIVERED", "XANDREL_PROBE_GRPOFFS",
    "COLONY_GRPOFFS", "VALDECOR_GRPOFFS", "TEMU_RAK_FRENZY", "TALKING_PET_ON_SHIP", "AWARE_OF_VALDECOR"};

// The battle group, the extended-game flag and the resource flags are not game states in kProps,
// so the tests that change them depend on this TearDown. It runs even when a test stops at a
// failed assertion.
class XandrelComm : public commtest::ScriptTableTest {
protected:
    void TearDown() override
    {
        GlobData.battleGroupRef = 0;
        GlobData.sis.extended = 0;
        g_commResourceFlags = 0;
        commtest::ScriptTableTest::TearDown();
    }
};

TEST_F(XandrelComm, MainTalkMostlyFights)
{
    // The greeting is 51 + XANDREL_VISITS, and the count stops at 4, which keeps it at 55. The
    // information question is 68 + 2 * XANDREL_INFO and its answer is the next number: a count of
    // 2 offers 72, answers 73 and moves to 3, where 74 and 75 then repeat. An empty list of
    // offered replies means that the talk is over.
    const std::vector<ScriptCase> cases = {
        {"first meeting", {}, {}, {51}, {56, 68, 58, 66}, SEGUE_HOSTILE, {{"XANDREL_VISITS", 1}}},
        {"the fifth greeting stays", {{"XANDREL_VISITS", 4}}, {}, {55}, {56, 68, 58, 66}, SEGUE_HOSTILE,
         {{"XANDREL_VISITS", 4}}},
        {"the story asked", {{"KNOW_XANDREL_STORY", 1}}, {64}, {51, 65}, {56, 68, 58, 66}, SEGUE_HOSTILE,
         {{"KNOW_XANDREL_STORY", 2}}},
        {"information in order, then a battle", {{"XANDREL_INFO", 2}}, {72}, {51, 73}, {}, SEGUE_HOSTILE,
         {{"XANDREL_INFO", 3}}},
        {"the last information repeats", {{"XANDREL_INFO", 3}}, {74}, {51, 75}, {}, SEGUE_HOSTILE,
         {{"XANDREL_INFO", 3}}},
        {"58 leads to two answers", {}, {58}, {51, 59}, {60, 62}, SEGUE_HOSTILE, {}},
        {"giving up ends the game", {}, {58, 62}, {51, 59, 63}, {}, SEGUE_DEFEAT, {}},
        {"the pet sensed once", {{"TALKING_PET_ON_SHIP", 1}}, {66}, {2, 51, 67}, {}, SEGUE_HOSTILE,
         {{"XANDREL_SENSES_EVIL", 1}}},
    };
    RunCases(CONV_XANDREL, kPhrases, kProps, cases);
}

TEST_F(XandrelComm, DuringTheFrenzy)
{
    // The greeting depends on the visits so far: 40 at none, 41 at one, and no phrase at two,
    // where the talk goes straight to a battle.
    const std::vector<ScriptCase> cases = {
        {"first meeting", {{"TEMU_RAK_FRENZY", 1}}, {44}, {40, 45}, {42, 46, 48}, SEGUE_HOSTILE,
         {{"XANDREL_VISITS", 1}}},
        {"they let the player go", {{"TEMU_RAK_FRENZY", 1}}, {48}, {40, 49}, {}, SEGUE_PEACE, {}},
        {"the second meeting ends in peace", {{"TEMU_RAK_FRENZY", 1}, {"XANDREL_VISITS", 1}}, {}, {41}, {},
         SEGUE_PEACE, {{"XANDREL_VISITS", 1}}},
        {"later meetings say nothing and fight", {{"TEMU_RAK_FRENZY", 1}, {"XANDREL_VISITS", 2}}, {}, {}, {},
         SEGUE_HOSTILE, {{"XANDREL_VISITS", 3}}},
        {"the alias id is served the same", {{"TEMU_RAK_FRENZY", 1}, {"XANDREL_VISITS", 1}}, {}, {41}, {},
         SEGUE_PEACE, {}},
    };
    RunCases(CONV_XANDREL, kPhrases, kProps, cases);
    // The row is picked by position, so index 4 must remain the alias row. A row inserted above it
    // would make this run check something else.
    RunCases(CONV_XANDREL_ALIAS, kPhrases, kProps, {cases[4]});
}

TEST_F(XandrelComm, AHypnotisedPlayer)
{
    // Most answers are the chosen number plus one, but 14 is answered with 16. With
    // XANDREL_HYPNO_VISITS at 1 the talk opens with 32 instead of 3 and offers 35, 10 and 37.
    const std::vector<ScriptCase> cases = {
        {"the first hypnosis talk", {{"PLAYER_HYPNOTIZED", 1}}, {}, {3}, {4, 6, 8, 10, 30}, SEGUE_PEACE, {}},
        {"30 still fights", {{"PLAYER_HYPNOTIZED", 1}}, {4, 30}, {3, 5, 31}, {}, SEGUE_HOSTILE,
         {{"XANDREL_HYPNO_VISITS", 1}}},
        {"the pet's compulsion", {{"PLAYER_HYPNOTIZED", 1}}, {10}, {3, 11}, {12, 19, 21, 28}, SEGUE_PEACE,
         {{"MENTIONED_PET_COMPULSION", 1}}},
        {"peace through 14", {{"PLAYER_HYPNOTIZED", 1}}, {10, 12, 17, 14}, {3, 11, 13, 18, 16}, {}, SEGUE_PEACE,
         {{"XANDREL_HYPNO_VISITS", 1}}},
        {"peace through 24", {{"PLAYER_HYPNOTIZED", 1}}, {10, 28, 19, 24}, {3, 11, 29, 20, 25}, {}, SEGUE_PEACE,
         {{"XANDREL_HYPNO_VISITS", 1}}},
        {"a later hypnosis talk", {{"PLAYER_HYPNOTIZED", 1}, {"XANDREL_HYPNO_VISITS", 1}}, {33}, {32, 34},
         {35, 10, 37}, SEGUE_PEACE, {}},
        {"the compulsion mentioned before", {{"PLAYER_HYPNOTIZED", 1}, {"XANDREL_HYPNO_VISITS", 1},
         {"MENTIONED_PET_COMPULSION", 1}}, {37}, {32, 38}, {}, SEGUE_HOSTILE, {}},
    };
    RunCases(CONV_XANDREL, kPhrases, kProps, cases);
    // The post step wakes the player.
    EXPECT_EQ(getGameState("PLAYER_HYPNOTIZED"), 0u);
}

TEST_F(XandrelComm, GroupsInASolarSystem)
{
    // A group is recognised when its stored offset equals this reference. The last row of the
    // table stores 200 for the colony, which does not match 300, and gets the ordinary first
    // greeting.
    GlobData.battleGroupRef = 300;
    const std::vector<ScriptCase> cases = {
        {"the probe", {{"XANDREL_PROBE_GRPOFFS", 300}}, {}, {50}, {}, SEGUE_PEACE, {{"PROBE_MESSAGE_DELIVERED", 1}}},
        {"the colony", {{"COLONY_GRPOFFS", 300}}, {}, {39}, {}, SEGUE_HOSTILE, {}},
        {"the platform guards", {{"VALDECOR_GRPOFFS", 300}}, {}, {1}, {}, SEGUE_HOSTILE,
         {{"AWARE_OF_VALDECOR", 1}}},
        {"another group talks as usual", {{"COLONY_GRPOFFS", 200}}, {}, {51}, {56, 68, 58, 66}, SEGUE_HOSTILE, {}},
    };
    RunCases(CONV_XANDREL, kPhrases, kProps, cases, ACTIVITY_SOLAR_SYSTEM);
    // Outside a solar system the offsets do not count.
    RunCases(CONV_XANDREL, kPhrases, kProps,
             {{"the probe offset in hyperspace", {{"XANDREL_PROBE_GRPOFFS", 300}}, {}, {51}, {56, 68, 58, 66},
               SEGUE_HOSTILE, {}}});
}

TEST_F(XandrelComm, TheProbeAndTheExtendedGameTakeTheirAlternates)
{
    GlobData.battleGroupRef = 300;
    setGameState("XANDREL_PROBE_GRPOFFS", 300);
    GameActivity = ACTIVITY_SOLAR_SYSTEM;
    // Cleared first, so that the bits tested below can only have been set by Start. The other
    // settings must also be in place before Start, which prepares the conversation from them.
    g_commResourceFlags = 0;
    GlobData.sis.extended = 1;
    Start(CONV_XANDREL, kPhrases);
    EXPECT_NE(g_commResourceFlags & COMM_ALT_MUSIC, 0);
    EXPECT_NE(g_commResourceFlags & COMM_ALT_COLORTABLE, 0);
    // The checks differ in sense: the two resource flags above must be set, while here the
    // animation must not be disabled and the next one must not be circular.
    EXPECT_EQ(CurrentConversation.ambient[7].flags & ANIM_DISABLED, 0);
    EXPECT_EQ(CurrentConversation.ambient[8].flags & ANIM_CIRCULAR, 0);
    // The conversation is inspected while it is still open; End comes after the last check.
    End();
}

TEST_F(XandrelComm, FarewellAtTheEndOfTheGame)
{
    // The same empty states give greeting 51 and a hostile segue in the main table; here the
    // activity alone turns that into phrase 76 and peace.
    RunCases(CONV_XANDREL, kPhrases, kProps, {{"the credits' farewell", {}, {}, {76}, {}, SEGUE_PEACE, {}}},
             ACTIVITY_GAME_END);
}

}  // namespace

}  // namespace xandrel_comm_test
