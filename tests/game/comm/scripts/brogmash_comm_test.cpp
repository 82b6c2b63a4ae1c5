// The BROGMASH script's branches, as tables of game states and choices.
#include "game/comm/scripts/quiet_case_table.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_globals.h"

namespace brogmash_comm_test {

namespace {

using commtest::g_speech;
using commtest::ScriptCase;

// Phrase numbers in the tables below are counted from 1 up to this value. The outtakes case speaks
// 152, the last one.
constexpr int kPhrases = 152;
// Set in GLOBAL_FLAGS_AND_DATA, this bit moves the talk to the helix post, where the visit is
// counted in HELIX_VISITS and not in BROGM_VISITS.
constexpr int kHelix = 0x40;
// This bit puts the meeting at home: BROGM_HOME_VISITS counts it, and KNOW_HOMEWORLD gains 0x40.
constexpr int kHome = 0x80;

// Every game state that the cases set or check is listed here. EnoughKillsMakeThemJoin zeroes
// exactly this list between rounds, so a state left out of it would carry its value from one round
// into the next.
const std::vector<const char*> kProps = {
    "BROGM_MANNER", "BROGMASH_BODY_COUNT", "BROGM_BODY_LEVEL", "BROGM_VISITS", "BROGM_HOME_VISITS", "HELIX_VISITS",
    "BROGM_MISSION_VISITS", "BROGM_MISSION", "BROGM_INTRO", "BROGM_CULTURE", "BROGM_DEMEANOR", "BROGM_INFO",
    "BROGM_STACK_1", "BROGM_HOSTILE_STACK_2", "BROGM_HOSTILE_STACK_3", "BROGM_HOSTILE_STACK_4",
    "BROGM_HOSTILE_STACK_5", "AQUA_HELIX", "HELIX_UNPROTECTED", "GOSTRANE_FIGHT_BROGMASH", "TEMU_RAK_FRENZY",
    "GLOBAL_FLAGS_AND_DATA", "KNOW_HOMEWORLD"};

// Besides the named game states, the talk depends on the difficulty, the extended flag and the
// alliance with race 8. None of these is in kProps, so the fixture puts them back itself.
class BrogmashComm : public commtest::QuietScriptTableTest {
protected:
    // The race starts unallied, which matches BROGM_MANNER at 0. A test that wants allies has to
    // ask for them.
    void SetUp() override
    {
        commtest::QuietScriptTableTest::SetUp();
        SetRaceAllied(8, false);
    }
    // Tests leave these globals changed: the difficulty can end at 1 or 2, the extended flag at 1,
    // and a joining talk makes race 8 an ally. Without the reset, the next test would start from
    // another branch of the script.
    void TearDown() override
    {
        GlobData.sis.extended = 0;
        GlobData.sis.difficulty = 0;
        SetRaceAllied(8, false);
        commtest::QuietScriptTableTest::TearDown();
    }
};

// A row gives a name, the states set beforehand, the choices made, the phrases spoken, the choices
// then on offer, the segue and the states expected afterwards. Peace is the exception here: it
// comes only at the end of the long chat and in the outtakes.
TEST_F(BrogmashComm, HostileTalkEndsInBattle)
{
    // Kill remarks climb one level a talk. At level 0, 8 kills bring phrase 65 and level 1; at
    // level 1, 15 kills bring nothing and 16 bring phrase 64 and level 2. A count of 24 from level
    // 0 still gives only 65 and level 1, and stays one short of the 25 that would make them join.
    // In the chat, choices 15, 17, 19 and 21 are answered by 16, 18, 20 and 22, which leaves
    // BROGM_STACK_1 at 4 and puts 23 on offer.
    const std::vector<ScriptCase> cases = {
        {"first meeting", {}, {}, {1}, {9, 15, 33, 37, 45}, SEGUE_HOSTILE, {{"BROGM_VISITS", 1}}},
        {"third meeting", {{"BROGM_VISITS", 2}}, {}, {3}, {9, 15, 33, 37, 45}, SEGUE_HOSTILE, {{"BROGM_VISITS", 3}}},
        {"the fourth greeting stays", {{"BROGM_VISITS", 3}}, {}, {4}, {9, 15, 33, 37, 45}, SEGUE_HOSTILE,
         {{"BROGM_VISITS", 3}}},
        {"at home", {{"GLOBAL_FLAGS_AND_DATA", kHome}}, {}, {5}, {9, 15, 33, 37, 45}, SEGUE_HOSTILE,
         {{"BROGM_HOME_VISITS", 1}, {"KNOW_HOMEWORLD", 0x40}}},
        {"on their mission, first", {{"BROGM_MISSION", 2}}, {}, {27}, {9, 15, 33, 37, 45}, SEGUE_HOSTILE,
         {{"BROGM_MISSION_VISITS", 1}, {"BROGM_VISITS", 0}}},
        {"on their mission, again", {{"BROGM_MISSION", 3}, {"BROGM_MISSION_VISITS", 1}}, {}, {30},
         {9, 15, 33, 37, 45}, SEGUE_HOSTILE, {}},
        {"a few kills remarked", {{"BROGMASH_BODY_COUNT", 8}}, {}, {65, 1}, {9, 15, 33, 37, 45}, SEGUE_HOSTILE,
         {{"BROGM_BODY_LEVEL", 1}}},
        {"remarked once", {{"BROGMASH_BODY_COUNT", 15}, {"BROGM_BODY_LEVEL", 1}}, {}, {1}, {9, 15, 33, 37, 45},
         SEGUE_HOSTILE, {{"BROGM_BODY_LEVEL", 1}}},
        {"many kills", {{"BROGMASH_BODY_COUNT", 16}, {"BROGM_BODY_LEVEL", 1}}, {}, {64, 1}, {9, 15, 33, 37, 45},
         SEGUE_HOSTILE, {{"BROGM_BODY_LEVEL", 2}}},
        {"many kills at once", {{"BROGMASH_BODY_COUNT", 24}}, {}, {65, 1}, {9, 15, 33, 37, 45}, SEGUE_HOSTILE,
         {{"BROGM_BODY_LEVEL", 1}}},
        {"the first information closes the second", {}, {9}, {1, 11}, {15, 33, 37, 45}, SEGUE_HOSTILE,
         {{"BROGM_INFO", 1}}},
        {"more information", {{"BROGM_INFO", 1}}, {10}, {1, 12}, {15, 33, 37, 45}, SEGUE_HOSTILE,
         {{"BROGM_INFO", 2}}},
        {"the last information repeats", {{"BROGM_INFO", 3}}, {10}, {1, 14}, {15, 33, 37, 45}, SEGUE_HOSTILE,
         {{"BROGM_INFO", 3}}},
        {"the chat to its end", {}, {15, 17, 19, 21}, {1, 16, 18, 20, 22}, {9, 23, 33, 37, 45}, SEGUE_HOSTILE,
         {{"BROGM_STACK_1", 4}}},
        {"the end of the chat parts in peace", {{"BROGM_STACK_1", 4}}, {23}, {1, 24}, {}, SEGUE_PEACE,
         {{"BROGM_STACK_1", 5}}},
        {"in the TEMU-RAK frenzy the chat just ends", {{"BROGM_STACK_1", 4}, {"TEMU_RAK_FRENZY", 1}}, {}, {1},
         {9, 33, 37, 45}, SEGUE_HOSTILE, {{"BROGM_STACK_1", 5}}},
        {"a threat", {}, {33}, {1, 34}, {}, SEGUE_HOSTILE, {{"BROGM_HOSTILE_STACK_2", 1}}},
        {"the threat again", {{"BROGM_HOSTILE_STACK_2", 1}}, {35}, {1, 36}, {}, SEGUE_HOSTILE, {}},
        {"the question and its follow-up", {}, {37, 39}, {1, 38, 40}, {9, 15, 33, 45}, SEGUE_HOSTILE,
         {{"BROGM_HOSTILE_STACK_3", 1}}},
        {"their mission's last stage", {{"BROGM_MISSION", 4}}, {41, 43}, {1, 42, 44}, {9, 15, 33, 37, 45},
         SEGUE_HOSTILE, {{"BROGM_HOSTILE_STACK_4", 1}, {"BROGM_MISSION", 5}}},
        {"goodbye fights", {}, {45}, {1, 46}, {}, SEGUE_HOSTILE, {{"BROGM_HOSTILE_STACK_5", 1}}},
        {"goodbye again fights", {{"BROGM_HOSTILE_STACK_5", 1}}, {47}, {1, 48}, {}, SEGUE_HOSTILE, {}},
    };
    RunQuietCases(CONV_BROGMASH, kPhrases, kProps, cases);
    // The outtakes need the game-end activity, passed as the last argument, so they can't share
    // the table above. They speak a single phrase and offer no choices.
    RunQuietCases(CONV_BROGMASH, kPhrases, kProps, {{"outtakes", {}, {}, {152}, {}, SEGUE_PEACE, {}}},
                  ACTIVITY_GAME_END);
}

// Three situations override the ordinary greeting. The helix post has a menu of its own, a taken
// helix means battle even with BROGM_MANNER at 1, and the war with the GOSTRANE ends the talk in
// peace with nothing to choose.
TEST_F(BrogmashComm, TheHelixPostAndTheGostraneWar)
{
    // In the helix talk, HELIX_VISITS at 1 selects greeting 32, and choices 49, 53 and 55 are
    // answered by 50, 54 and 56. The menu then holds 51 where 49 stood, because BROGM_CULTURE is
    // now 1. The row that starts with BROGM_CULTURE at 1 picks that 51 directly, and it ends in
    // battle.
    const std::vector<ScriptCase> cases = {
        {"at the helix post", {{"GLOBAL_FLAGS_AND_DATA", kHelix}}, {}, {31}, {49, 53, 57, 59}, SEGUE_HOSTILE,
         {{"HELIX_VISITS", 1}}},
        {"the helix talk", {{"GLOBAL_FLAGS_AND_DATA", kHelix}, {"HELIX_VISITS", 1}}, {49, 53, 55},
         {32, 50, 54, 56}, {51, 57, 59}, SEGUE_HOSTILE, {{"BROGM_CULTURE", 1}, {"BROGM_INTRO", 2}}},
        {"a demeanour chosen drops a response", {{"GLOBAL_FLAGS_AND_DATA", kHelix}, {"BROGM_DEMEANOR", 1}}, {},
         {31}, {49, 53, 59}, SEGUE_HOSTILE, {}},
        {"every helix goodbye fights", {{"GLOBAL_FLAGS_AND_DATA", kHelix}, {"BROGM_CULTURE", 1}}, {51}, {31, 52}, {},
         SEGUE_HOSTILE, {}},
        {"the helix taken", {{"AQUA_HELIX", 1}, {"BROGM_MANNER", 1}}, {}, {61}, {}, SEGUE_HOSTILE,
         {{"HELIX_VISITS", 1}}},
        {"the helix taken, again", {{"AQUA_HELIX", 1}, {"HELIX_VISITS", 1}}, {}, {62}, {}, SEGUE_HOSTILE, {}},
        {"busy with the GOSTRANE", {{"GOSTRANE_FIGHT_BROGMASH", 1}}, {}, {150}, {}, SEGUE_PEACE,
         {{"BROGM_VISITS", 1}}},
        {"busy with the GOSTRANE, again", {{"GOSTRANE_FIGHT_BROGMASH", 1}, {"BROGM_VISITS", 1}}, {}, {151}, {},
         SEGUE_PEACE, {}},
        {"allies busy with the GOSTRANE", {{"GOSTRANE_FIGHT_BROGMASH", 1}, {"BROGM_MANNER", 1}}, {}, {148}, {},
         SEGUE_PEACE, {}},
        {"allies busy, again", {{"GOSTRANE_FIGHT_BROGMASH", 1}, {"BROGM_MANNER", 1}, {"BROGM_VISITS", 1}}, {},
         {149}, {}, SEGUE_PEACE, {}},
    };
    RunQuietCases(CONV_BROGMASH, kPhrases, kProps, cases);

    // The difficulty changes only after the first table has run, so it applies to the rows below
    // alone. TearDown puts it back to 0.
    GlobData.sis.difficulty = 2;
    // Both rows set the GOSTRANE war and the helix post together, and on this difficulty the post
    // wins. Otherwise the phrases would be the "busy" ones, 150 or 148. In the second row
    // BROGM_CULTURE at 2 also puts phrase 141 between 86 and 87.
    const std::vector<ScriptCase> hard = {
        {"on hard the helix post still talks", {{"GOSTRANE_FIGHT_BROGMASH", 1}, {"GLOBAL_FLAGS_AND_DATA", kHelix}},
         {}, {31}, {49, 53, 57, 59}, SEGUE_HOSTILE, {}},
        {"and allies there talk as allies",
         {{"GOSTRANE_FIGHT_BROGMASH", 1}, {"GLOBAL_FLAGS_AND_DATA", kHelix}, {"BROGM_MANNER", 1},
          {"BROGM_CULTURE", 2}},
         {}, {86, 141, 87}, {88, 94, 109, 118}, SEGUE_PEACE, {{"BROGM_VISITS", 0}}},
    };
    RunQuietCases(CONV_BROGMASH, kPhrases, kProps, hard);
}

// The body count that turns them into allies depends on the difficulty;
// the joining talk picks the presentation, the culture and the attitude.
TEST_F(BrogmashComm, EnoughKillsMakeThemJoin)
{
    // One round: a difficulty, a body count, and whether that count is enough to turn them into
    // allies.
    struct Case {
        uint8_t difficulty;
        int bodies;
        bool joins;
    };
    // Each difficulty has a pair of counts on either side of its threshold: 24 and 25, 14 and 15,
    // 29 and 30. A threshold moved by one in either direction fails one of the pair.
    for (const Case c : {Case{0, 24, false}, Case{0, 25, true}, Case{1, 14, false}, Case{1, 15, true},
                         Case{2, 29, false}, Case{2, 30, true}}) {
        // The cast makes the trace print a number, since a uint8_t would be streamed as a
        // character.
        SCOPED_TRACE(testing::Message() << int(c.difficulty) << " " << c.bodies);
        // A round that joins leaves BROGM_MANNER at 1, and the next round, which must not join,
        // would otherwise begin as a talk with allies.
        for (const char* p : kProps)
            setGameState(p, 0);
        // The alliance is kept apart from the game states, so the loop above doesn't undo it.
        SetRaceAllied(8, false);
        GlobData.sis.difficulty = c.difficulty;
        setGameState("BROGMASH_BODY_COUNT", c.bodies);
        // At level 2 the kill remarks are used up, so a round that doesn't join speaks its
        // greeting alone.
        setGameState("BROGM_BODY_LEVEL", 2);
        // Two earlier visits make the ordinary greeting phrase 3, and they let the joining rounds
        // show that the counter goes back to 0.
        setGameState("BROGM_VISITS", 2);
        // The comparison below takes in everything logged, so phrases from the previous round have
        // to go first.
        g_speech = commtest::SpeechLog{};
        PlayQuiet(CONV_BROGMASH, kPhrases, {});
        // Joining replaces the greeting by phrase 63 and changes the state and the alliance at
        // once, before any of the four presentations offered has been chosen.
        if (c.joins) {
            EXPECT_EQ(g_speech.phrases, (std::vector<int>{63}));
            EXPECT_EQ(Offered(), (std::vector<int>{123, 125, 127, 129}));
            EXPECT_EQ(getGameState("BROGM_MANNER"), 1u);
            EXPECT_EQ(getGameState("BROGM_VISITS"), 0u);
            EXPECT_EQ(RaceAllianceState(8), 1u);
        } else {
            // The usual third greeting is spoken, and the race keeps the alliance value 2 that
            // SetRaceAllied(8, false) gave it.
            EXPECT_EQ(g_speech.phrases, (std::vector<int>{3}));
            EXPECT_EQ(getGameState("BROGM_MANNER"), 0u);
            EXPECT_EQ(RaceAllianceState(8), 2u);
        }
        End();
    }

    // The loop above ends on difficulty 2, where 15 bodies wouldn't be enough for the talks below.
    GlobData.sis.difficulty = 1;
    // In the first talk choice 127 sets BROGM_INTRO to 1, 137 sets BROGM_CULTURE to 2 and 102 sets
    // BROGM_DEMEANOR to 2, each followed by its answers. The second talk starts with
    // BROGM_DEMEANOR at 3, so the 0 at its end shows that choice 107 really wrote the state.
    const std::vector<ScriptCase> talks = {
        {"the joining talk", {{"BROGMASH_BODY_COUNT", 15}}, {127, 137, 102}, {63, 128, 131, 138, 99, 103, 106}, {},
         SEGUE_PEACE, {{"BROGM_INTRO", 1}, {"BROGM_CULTURE", 2}, {"BROGM_DEMEANOR", 2}, {"BROGM_MANNER", 1}}},
        {"no attitude chosen", {{"BROGMASH_BODY_COUNT", 15}, {"BROGM_DEMEANOR", 3}}, {129, 139, 107},
         {63, 130, 131, 140, 99, 108, 106}, {}, SEGUE_PEACE,
         {{"BROGM_INTRO", 3}, {"BROGM_CULTURE", 3}, {"BROGM_DEMEANOR", 0}}},
    };
    RunQuietCases(CONV_BROGMASH, kPhrases, kProps, talks);
}

// BROGM_MANNER at 1 selects the allied talk, and all its rows end in peace. The place decides the
// phrases around the greeting: 84 and 85 at home, 86 and 87 at the helix post, 82 and 83
// elsewhere.
TEST_F(BrogmashComm, AlliesTalkAboutThemselves)
{
    // The culture phrase goes between the two phrases of the place, as 142 does between 82 and 83
    // when BROGM_CULTURE is 1. BROGM_VISITS stops counting at 3, and with 5 the greeting is left
    // out. Goodbye 118 answers with 119 plus BROGM_STACK_1, so 1 gives phrase 120 and 3 gives 122,
    // where the counter stays. The hostile chat steps through the same counter.
    const std::vector<ScriptCase> cases = {
        {"greeting by the presentation chosen", {{"BROGM_MANNER", 1}, {"BROGM_INTRO", 2}}, {}, {74, 82, 83},
         {90, 92, 94, 109, 118}, SEGUE_PEACE, {{"BROGM_VISITS", 1}}},
        {"the culture spoken between", {{"BROGM_MANNER", 1}, {"BROGM_CULTURE", 1}, {"BROGM_VISITS", 1}}, {},
         {67, 82, 142, 83}, {90, 92, 94, 109, 118}, SEGUE_PEACE, {{"BROGM_VISITS", 2}}},
        {"at home, the last greeting",
         {{"BROGM_MANNER", 1}, {"BROGM_INTRO", 3}, {"BROGM_VISITS", 3}, {"BROGM_CULTURE", 3},
          {"GLOBAL_FLAGS_AND_DATA", kHome}},
         {}, {81, 84, 143, 85}, {90, 92, 94, 109, 118}, SEGUE_PEACE,
         {{"BROGM_VISITS", 3}, {"KNOW_HOMEWORLD", 0x40}}},
        {"past the greetings", {{"BROGM_MANNER", 1}, {"BROGM_VISITS", 5}}, {}, {82, 83}, {90, 92, 94, 109, 118},
         SEGUE_PEACE, {{"BROGM_VISITS", 5}}},
        {"at the helix post", {{"BROGM_MANNER", 1}, {"GLOBAL_FLAGS_AND_DATA", kHelix}}, {88}, {66, 86, 87, 89},
         {94, 109, 118}, SEGUE_PEACE, {}},
        {"elsewhere", {{"BROGM_MANNER", 1}}, {90}, {66, 82, 83, 91}, {92, 94, 109, 118}, SEGUE_PEACE, {}},
        {"leaving the helix unguarded", {{"BROGM_MANNER", 1}}, {92}, {66, 82, 83, 93}, {}, SEGUE_PEACE,
         {{"HELIX_UNPROTECTED", 1}}},
        {"information", {{"BROGM_MANNER", 1}, {"BROGM_INFO", 2}}, {94}, {66, 82, 83, 97}, {90, 92, 109, 118},
         SEGUE_PEACE, {{"BROGM_INFO", 3}}},
        {"goodbye by the goodbye counter", {{"BROGM_MANNER", 1}, {"BROGM_STACK_1", 1}}, {118}, {66, 82, 83, 120}, {},
         SEGUE_PEACE, {{"BROGM_STACK_1", 2}}},
        {"the last goodbye repeats", {{"BROGM_MANNER", 1}, {"BROGM_STACK_1", 3}}, {118}, {66, 82, 83, 122}, {},
         SEGUE_PEACE, {{"BROGM_STACK_1", 3}}},
    };
    RunQuietCases(CONV_BROGMASH, kPhrases, kProps, cases);
}

// Asking about their attitude: the answer by the attitude chosen, another
// once it was asked before (bit 0x4).
TEST_F(BrogmashComm, TheAttitudeQuestion)
{
    // The attitude state before the question, the phrase that answers it, and the state left
    // behind.
    struct Case {
        int demeanor;
        int phrase;
        int after;
    };
    // The low two bits hold the attitude and bit 0x4 records the question. The answer is 110 plus
    // twice the attitude, plus one if it was asked before: state 6 is attitude 2 asked again, so
    // 110 + 4 + 1 = 115. The bit is then set in every case, which leaves 4 to 7 as they were.
    for (const Case c : {Case{0, 110, 4}, Case{1, 112, 5}, Case{2, 114, 6}, Case{3, 116, 7}, Case{4, 111, 4},
                         Case{5, 113, 5}, Case{6, 115, 6}, Case{7, 117, 7}}) {
        // All eight runs share one case name, so the trace has to tell which state failed.
        SCOPED_TRACE(c.demeanor);
        RunQuietCases(CONV_BROGMASH, kPhrases, kProps,
                      {{"attitude", {{"BROGM_MANNER", 1}, {"BROGM_DEMEANOR", c.demeanor}}, {109},
                        {66, 82, 83, c.phrase}, {90, 92, 94, 118}, SEGUE_PEACE, {{"BROGM_DEMEANOR", c.after}}}});
    }
}

// In the extended game allies keep talking after the helix was taken.
TEST_F(BrogmashComm, ExtendedGameAlliesForgiveTheHelix)
{
    // The states are those of the row "the helix taken", which speaks 61 and ends in battle. With
    // the extended flag and the alliance set, the same states lead to the ordinary allied
    // greeting, and HELIX_VISITS stays at 0.
    GlobData.sis.extended = 1;
    SetRaceAllied(8, true);
    RunQuietCases(CONV_BROGMASH, kPhrases, kProps,
                  {{"allies", {{"AQUA_HELIX", 1}, {"BROGM_MANNER", 1}}, {}, {66, 82, 83}, {90, 92, 94, 109, 118},
                    SEGUE_PEACE, {{"HELIX_VISITS", 0}}}});
}

}  // namespace

}  // namespace brogmash_comm_test
