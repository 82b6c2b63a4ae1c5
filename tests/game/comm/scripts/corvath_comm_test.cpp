// The CORVATH royalists' script: the talks in space, at home and after the
// civil war began, and the rebellion a RINDAK ship in the escort starts.
#include "core/runtime/random.h"
#include "game/comm/scripts/quiet_case_table.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_globals.h"
#include "game/state/link_queue.h"

namespace corvath_comm_test {

namespace {

using commtest::g_speech;
using commtest::ScriptCase;

// The outtakes speak phrase 68, the last of them.
constexpr int kPhrases = 68;
// Set in GLOBAL_FLAGS_AND_DATA, this bit selects the talk at home, which has its own menu and its
// own refusal counters.
constexpr int kHome = 0x80;

// The states that the cases set or check. AGoodbyeInSpaceIsAGamble zeroes the same list itself
// before each of its two talks, so a state the script depends on belongs here.
const std::vector<const char*> kProps = {
    "CORVATH_CIVIL_WAR", "CORVATH_VISITS", "CORVATH_HOME_VISITS", "CORVATH_REBEL_VISITS", "CORVATH_ROYALIST_INFO",
    "CORVATH_REBEL_INFO", "CORVATH_ROYALIST_TOLD_DRAVVI", "CORVATH_REBEL_TOLD_DRAVVI", "CORVATH_ABSORBED_DRAVVI",
    "DRAVVI_VISITS", "DRAVVI_HOME_VISITS", "RINDAK_VISITS", "NO_CORVATH_INFO", "NO_CORVATH_HELP_HOME",
    "NO_CORVATH_ALLY_HOME", "NO_CORVATH_HELP_SPACE", "NO_CORVATH_ALLY_SPACE", "HM_ENCOUNTERS", "KNOW_HOMEWORLD",
    "GLOBAL_FLAGS_AND_DATA"};

// Two things outside the named states steer this script: the ships in the escort and the global
// random generator. The fixture empties the first and restores the second.
class CorvathComm : public commtest::QuietScriptTableTest {
protected:
    void SetUp() override
    {
        commtest::QuietScriptTableTest::SetUp();
        // Saved because one test reseeds the generator, which is shared by the whole program.
        savedRandom_ = g_randomState;
        // An empty escort means that a rebellion has no RINDAK ship, as the cases of TalkInSpace
        // expect.
        ReinitQueue(&GlobData.escortQueue);
    }
    // Undoes what the civil war test and the goodbye test change: the difficulty, the escort and
    // the generator's state.
    void TearDown() override
    {
        GlobData.sis.difficulty = 0;
        ReinitQueue(&GlobData.escortQueue);
        g_randomState = savedRandom_;
        commtest::QuietScriptTableTest::TearDown();
    }
    uint32_t savedRandom_ = 0;
};

// All these talks run with an empty escort. A first refusal of help or of an alliance leaves the
// talk open; only asking for the alliance again closes it, and then in peace.
TEST_F(CorvathComm, TalkInSpace)
{
    // The plain menu is 21, 33, 29, 40. After 33 is refused, its second form 35 moves to the
    // front, giving 35, 21, 29, 40, and after that is refused too it is gone. Rebel information is
    // given once a talk: the choice is 21 with CORVATH_REBEL_INFO at 0, 23 at 1 and 27 at 3, where
    // the counter stays. Once the RINDAK were met, 43 or 44 leads to 47 and 48, and without a ship
    // both end in battle with CORVATH_CIVIL_WAR still 0.
    const std::vector<ScriptCase> cases = {
        {"first meeting", {}, {}, {17}, {21, 33, 29, 40}, SEGUE_HOSTILE, {{"CORVATH_VISITS", 1}}},
        {"third meeting", {{"CORVATH_VISITS", 2}}, {}, {19}, {21, 33, 29, 40}, SEGUE_HOSTILE,
         {{"CORVATH_VISITS", 3}}},
        {"the fourth greeting stays", {{"CORVATH_VISITS", 3}}, {}, {20}, {21, 33, 29, 40}, SEGUE_HOSTILE,
         {{"CORVATH_VISITS", 3}}},
        {"one rebel information a talk", {}, {21}, {17, 22}, {33, 29, 40}, SEGUE_HOSTILE,
         {{"CORVATH_REBEL_INFO", 1}}},
        {"the second tells their homeworld", {{"CORVATH_REBEL_INFO", 1}}, {23}, {17, 24}, {33, 29, 40},
         SEGUE_HOSTILE, {{"CORVATH_REBEL_INFO", 2}, {"KNOW_HOMEWORLD", 0x200}}},
        {"the last repeats", {{"CORVATH_REBEL_INFO", 3}}, {27}, {17, 28}, {33, 29, 40}, SEGUE_HOSTILE,
         {{"CORVATH_REBEL_INFO", 3}, {"KNOW_HOMEWORLD", 0}}},
        {"help refused comes first", {}, {33}, {17, 34}, {35, 21, 29, 40}, SEGUE_HOSTILE,
         {{"NO_CORVATH_HELP_SPACE", 1}}},
        {"help refused twice", {{"NO_CORVATH_HELP_SPACE", 1}}, {35}, {17, 36}, {21, 29, 40}, SEGUE_HOSTILE,
         {{"NO_CORVATH_HELP_SPACE", 2}}},
        {"an alliance refused comes first", {}, {29}, {17, 30}, {31, 21, 33, 40}, SEGUE_HOSTILE,
         {{"NO_CORVATH_ALLY_SPACE", 1}}},
        {"asking again ends the talk in peace", {{"NO_CORVATH_ALLY_SPACE", 1}}, {31}, {17, 32}, {}, SEGUE_PEACE,
         {{"NO_CORVATH_ALLY_SPACE", 2}}},
        {"the DRAVVI question", {{"DRAVVI_VISITS", 2}, {"DRAVVI_HOME_VISITS", 1}}, {12}, {17, 14}, {21, 33, 29, 40},
         SEGUE_HOSTILE, {{"CORVATH_ROYALIST_TOLD_DRAVVI", 1}}},
        {"the DRAVVI absorbed", {{"DRAVVI_VISITS", 2}, {"DRAVVI_HOME_VISITS", 1}, {"CORVATH_ABSORBED_DRAVVI", 1}},
         {}, {17}, {21, 33, 29, 12, 40}, SEGUE_HOSTILE, {}},
        {"the RINDAK met", {{"RINDAK_VISITS", 1}}, {43}, {17, 45}, {47, 48}, SEGUE_HOSTILE,
         {{"CORVATH_REBEL_TOLD_DRAVVI", 1}}},
        {"the RINDAK talked of before", {{"RINDAK_VISITS", 1}, {"CORVATH_REBEL_TOLD_DRAVVI", 1}}, {44}, {17, 46},
         {47, 48}, SEGUE_HOSTILE, {}},
        {"without a RINDAK ship the rebellion fights", {{"RINDAK_VISITS", 1}}, {43, 47}, {17, 45, 49}, {},
         SEGUE_HOSTILE, {{"CORVATH_REBEL_VISITS", 1}, {"CORVATH_CIVIL_WAR", 0}}},
        {"and fights again", {{"RINDAK_VISITS", 1}, {"CORVATH_REBEL_VISITS", 1}}, {43, 48}, {17, 45, 50}, {},
         SEGUE_HOSTILE, {{"CORVATH_REBEL_VISITS", 1}}},
    };
    RunQuietCases(CONV_CORVATH, kPhrases, kProps, cases);
    // The outtakes depend on the game-end activity and not on a game state, so they run apart from
    // the table.
    RunQuietCases(CONV_CORVATH, kPhrases, kProps, {{"outtakes", {}, {}, {68}, {}, SEGUE_PEACE, {}}},
                  ACTIVITY_GAME_END);
}

// At home the menu is 3, 8, 10, 6, 15, and in the civil war it shrinks to 57, 60, 62, wherever the
// meeting takes place.
TEST_F(CorvathComm, TalkAtHomeAndAfterTheCivilWar)
{
    // Refusals differ from those in space: asking for an alliance at home, choice 6, ends the talk
    // in battle the first time. Information depends on CORVATH_ROYALIST_INFO: choice 3 is answered
    // by 4 when it is 0 and by 5 when it is 1, and in the war 57 likewise by 58 or 59. The DRAVVI
    // question 12 appears only with both DRAVVI visit states set, and in the war it goes to the
    // front of the menu.
    const std::vector<ScriptCase> cases = {
        {"at home", {{"GLOBAL_FLAGS_AND_DATA", kHome}}, {}, {1}, {3, 8, 10, 6, 15}, SEGUE_HOSTILE,
         {{"CORVATH_HOME_VISITS", 1}, {"KNOW_HOMEWORLD", 0x200}}},
        {"their information", {{"GLOBAL_FLAGS_AND_DATA", kHome}, {"CORVATH_HOME_VISITS", 1}}, {3}, {2, 4},
         {8, 10, 6, 15}, SEGUE_HOSTILE, {{"CORVATH_ROYALIST_INFO", 1}}},
        {"their information again", {{"GLOBAL_FLAGS_AND_DATA", kHome}, {"CORVATH_ROYALIST_INFO", 1}}, {3}, {1, 5},
         {8, 10, 6, 15}, SEGUE_HOSTILE, {}},
        {"help and information refused", {{"GLOBAL_FLAGS_AND_DATA", kHome}}, {8, 10}, {1, 9, 11}, {3, 6, 15},
         SEGUE_HOSTILE, {{"NO_CORVATH_HELP_HOME", 1}, {"NO_CORVATH_INFO", 1}}},
        {"the DRAVVI question at home",
         {{"GLOBAL_FLAGS_AND_DATA", kHome}, {"DRAVVI_VISITS", 1}, {"DRAVVI_HOME_VISITS", 1}}, {12}, {1, 14},
         {3, 8, 10, 6, 15}, SEGUE_HOSTILE, {{"CORVATH_ROYALIST_TOLD_DRAVVI", 1}}},
        {"an alliance refused at home fights", {{"GLOBAL_FLAGS_AND_DATA", kHome}}, {6}, {1, 7}, {}, SEGUE_HOSTILE,
         {{"NO_CORVATH_ALLY_HOME", 1}}},
        {"and is not offered again", {{"GLOBAL_FLAGS_AND_DATA", kHome}, {"NO_CORVATH_ALLY_HOME", 1}}, {15},
         {1, 16}, {}, SEGUE_HOSTILE, {}},
        {"in the civil war", {{"CORVATH_CIVIL_WAR", 1}}, {}, {53}, {57, 60, 62}, SEGUE_HOSTILE,
         {{"CORVATH_VISITS", 1}}},
        {"in the civil war at home", {{"CORVATH_CIVIL_WAR", 1}, {"GLOBAL_FLAGS_AND_DATA", kHome},
         {"CORVATH_HOME_VISITS", 1}}, {}, {56}, {57, 60, 62}, SEGUE_HOSTILE, {}},
        {"war news", {{"CORVATH_CIVIL_WAR", 1}, {"CORVATH_VISITS", 1}}, {57, 60}, {54, 58, 61}, {62},
         SEGUE_HOSTILE, {{"CORVATH_ROYALIST_INFO", 1}, {"NO_CORVATH_INFO", 1}}},
        {"war news again", {{"CORVATH_CIVIL_WAR", 1}, {"CORVATH_ROYALIST_INFO", 1}, {"DRAVVI_VISITS", 1},
         {"DRAVVI_HOME_VISITS", 1}}, {57}, {53, 59}, {12, 60, 62}, SEGUE_HOSTILE, {}},
        {"war goodbye", {{"CORVATH_CIVIL_WAR", 1}}, {62}, {53, 63}, {}, SEGUE_HOSTILE, {}},
    };
    RunQuietCases(CONV_CORVATH, kPhrases, kProps, cases);
}

// With a RINDAK ship in the escort the player can start the civil war: the
// royalists' visit and rebel records start anew, and on the hard difficulty
// with the DRAVVI absorbed an encounter flag is raised.
TEST_F(CorvathComm, ARindakShipStartsTheCivilWar)
{
    // The two rounds differ only in the difficulty, so the HM_ENCOUNTERS value is the one result
    // that may change between them.
    for (const uint8_t difficulty : {uint8_t{0}, uint8_t{2}}) {
        SCOPED_TRACE(int(difficulty));
        GlobData.sis.difficulty = difficulty;
        // The ship added in the first round has to be gone before the second adds its own.
        ReinitQueue(&GlobData.escortQueue);
        // The fixture looks after the escort queue alone, so the test clears this queue itself,
        // here and after the loop.
        ReinitQueue(&GlobData.shipStoreQueue);
        // This ship is what puts 51 within reach after 43, where the talks without it offer 47 and
        // 48. If it could not be added, the case below would take the wrong branch, so the test
        // stops here.
        ASSERT_NE(AddShipToQueue(5, &GlobData.escortQueue, 0), nullptr);
        // The counters start above 0 so that their zeros at the end prove a reset; CORVATH_VISITS
        // at 3 also makes the greeting phrase 20. Choice 43 sets CORVATH_REBEL_TOLD_DRAVVI during
        // the talk, and the rebellion clears it again. HM_ENCOUNTERS starts at 1 to show that its
        // other bits are kept: on difficulty 2 it becomes 0x80 | 1 = 0x81.
        RunQuietCases(CONV_CORVATH, kPhrases, kProps,
                      {{"the rebellion",
                        {{"RINDAK_VISITS", 1}, {"CORVATH_VISITS", 3}, {"CORVATH_HOME_VISITS", 2},
                         {"CORVATH_REBEL_VISITS", 1}, {"CORVATH_REBEL_INFO", 2}, {"NO_CORVATH_INFO", 1},
                         {"CORVATH_ABSORBED_DRAVVI", 1}, {"HM_ENCOUNTERS", 1}},
                        {43, 51},
                        {20, 45, 52},
                        {},
                        SEGUE_PEACE,
                        {{"CORVATH_CIVIL_WAR", 1}, {"CORVATH_VISITS", 0}, {"CORVATH_HOME_VISITS", 0},
                         {"CORVATH_REBEL_VISITS", 0}, {"CORVATH_REBEL_INFO", 0}, {"CORVATH_REBEL_TOLD_DRAVVI", 0},
                         {"NO_CORVATH_INFO", 0}, {"HM_ENCOUNTERS", difficulty == 2 ? 0x81 : 1}}}});
    }
    ReinitQueue(&GlobData.shipStoreQueue);
}

// A plain goodbye in space ends in peace or battle as the global generator
// decides: odd fights.
TEST_F(CorvathComm, AGoodbyeInSpaceIsAGamble)
{
    uint32_t seeds[2] = {0, 0};  // a seed whose next draw is even, one odd
    // Seeds are tried from 1 upwards, so 0 can stand for "not found yet". The search ends once
    // both parities have a seed.
    for (uint32_t s = 1; !seeds[0] || !seeds[1]; ++s) {
        // The lowest bit of the next draw picks the slot, and only the first seed of each parity
        // is kept.
        uint32_t& slot = seeds[RandomStep(s) & 1];
        if (!slot)
            slot = s;
    }
    for (int odd : {0, 1}) {
        SCOPED_TRACE(odd);
        // Both talks must begin alike, with greeting 17, so that the draw is the only difference
        // between them.
        for (const char* p : kProps)
            setGameState(p, 0);
        g_speech = commtest::SpeechLog{};
        StartQuiet(CONV_CORVATH, kPhrases);
        // Seeded after the talk has started and just before the goodbye, so a draw made while
        // starting couldn't use up the one that decides.
        SeedGlobalRandom(seeds[odd]);
        Choose(40);
        // After the greeting, an odd draw answers the goodbye with 42 and an even one with 41; the
        // segue below has to agree with the phrase.
        EXPECT_EQ(g_speech.phrases, (std::vector<int>{17, odd ? 42 : 41}));
        EXPECT_EQ(GetConversationSegue(), odd ? SEGUE_HOSTILE : SEGUE_PEACE);
        End();
    }
}

}  // namespace

}  // namespace corvath_comm_test
