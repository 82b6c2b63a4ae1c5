// The NUVARI script's branches, as tables of game states and choices.
#include "game/comm/scripts/quiet_case_table.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_globals.h"
#include "game/state/link_queue.h"

namespace nuvari_comm_test {

namespace {

using commtest::g_speech;
using commtest::ScriptCase;

// Runs the NUVARI conversation through its hostile, neutral and allied branches and checks
// phrases, offered responses, segue and states. Rows of ScriptCase go through RunQuietCases, which
// gets the states in kProps. Whether the NUVARI are allied, the extended game and the difficulty
// are not among those states, so a test sets them before its table and TearDown puts them back.
// The yearly gift of ships depends on the escort queue and on a second talk, so that test plays
// its cases by hand.
constexpr int kPhrases = 93;
// The bit in GLOBAL_FLAGS_AND_DATA that makes the talk take place at the homeworld; rows without
// it meet the NUVARI elsewhere.
constexpr int kHome = 0x80;

// The list reaches beyond the NUVARI's own states because the script reads others:
// HOLLEK_HOME_VISITS or BOMB_VISITS, for example, changes the war question from 25 to 27.
const std::vector<const char*> kProps = {
    "NUVARI_HOSTILE", "NUVARI_VISITS", "NUVARI_HOME_VISITS", "NUVARI_STACK1", "NUVARI_STACK2", "NUVARI_WAR_NEWS",
    "NUVARI_INFO", "NUVARI_QUARREX_HELP", "HOLLEK_NUVARI_MISSION", "QUARREX_CONDITION", "HOLLEK_VISITS",
    "HOLLEK_HOME_VISITS", "BOMB_VISITS", "GLOBAL_FLAGS_AND_DATA", "KNOW_HOMEWORLD", "NUVARI_SHIP_YEAR",
    "NUVARI_SHIP_MONTH", "NUVARI_SHIP_DAY"};

class NuvariComm : public commtest::QuietScriptTableTest {
protected:
    // Undoes the three settings that the tests make outside the game states. Race 7 is the NUVARI
    // in these calls; left allied, they would take the allied branch in a later test that expects
    // the neutral one.
    void TearDown() override
    {
        GlobData.sis.extended = 0;
        GlobData.sis.difficulty = 0;
        SetRaceAllied(7, false);
        commtest::QuietScriptTableTest::TearDown();
    }
};

TEST_F(NuvariComm, HostileCaptainsOnlyGreet)
{
    // Visits 0 and 1 have a greeting each, 5 and 6; at 3 nothing is said and the count goes to 4.
    // The last row sets the home bit as well and still expects NUVARI_HOME_VISITS to stay 0, since
    // hostility is decided before the place.
    const std::vector<ScriptCase> cases = {
        {"first hostile greeting", {{"NUVARI_HOSTILE", 1}}, {}, {5}, {}, SEGUE_PEACE, {{"NUVARI_VISITS", 1}}},
        {"later hostile greeting", {{"NUVARI_HOSTILE", 1}, {"NUVARI_VISITS", 1}}, {}, {6}, {}, SEGUE_PEACE,
         {{"NUVARI_VISITS", 1}}},
        {"hostile even at home", {{"NUVARI_HOSTILE", 1}, {"GLOBAL_FLAGS_AND_DATA", kHome}, {"NUVARI_VISITS", 3}}, {},
         {}, {}, SEGUE_PEACE, {{"NUVARI_VISITS", 4}, {"NUVARI_HOME_VISITS", 0}}},
    };
    RunQuietCases(CONV_NUVARI, kPhrases, kProps, cases);
    // A call of its own, because the activity holds for a whole table. At the end of the game
    // phrase 93 is spoken and the visit is not counted.
    RunQuietCases(CONV_NUVARI, kPhrases, kProps,
                  {{"outtakes", {{"NUVARI_HOSTILE", 1}}, {}, {93}, {}, SEGUE_PEACE, {{"NUVARI_VISITS", 0}}}},
                  ACTIVITY_GAME_END);
}

TEST_F(NuvariComm, NeutralTalk)
{
    // A topic once asked moves its next question to the front: 21 gives 23, 11, 25, 45. The war
    // news counts in NUVARI_WAR_NEWS, and at 2 question 31 names the QUARREX, sets the count back
    // to 0 and QUARREX_CONDITION to 1. From then on a hint takes the place of the war topic, 43
    // for condition 1 and 37 for condition 4, until NUVARI_QUARREX_HELP is set. At the homeworld,
    // KNOW_HOMEWORLD goes from 1 to 0x21: the new bit is added and the old one kept.
    const std::vector<ScriptCase> cases = {
        {"first meeting", {}, {}, {1}, {11, 21, 25, 45}, SEGUE_PEACE, {{"NUVARI_VISITS", 1}}},
        {"second meeting", {{"NUVARI_VISITS", 1}}, {}, {2}, {11, 21, 25, 45}, SEGUE_PEACE, {{"NUVARI_VISITS", 1}}},
        {"later meetings count without a word", {{"NUVARI_VISITS", 4}}, {}, {}, {11, 21, 25, 45}, SEGUE_PEACE,
         {{"NUVARI_VISITS", 5}}},
        {"the count stops at what a saved game keeps", {{"NUVARI_VISITS", 7}}, {}, {}, {11, 21, 25, 45},
         SEGUE_PEACE, {{"NUVARI_VISITS", 7}}},
        {"at the homeworld they become known", {{"GLOBAL_FLAGS_AND_DATA", kHome}, {"KNOW_HOMEWORLD", 1}}, {}, {3},
         {11, 21, 25, 45}, SEGUE_PEACE, {{"NUVARI_HOME_VISITS", 1}, {"KNOW_HOMEWORLD", 0x21}}},
        {"topic 0 to its end", {}, {11, 13, 15, 17, 19}, {1, 12, 14, 16, 18, 20}, {21, 25, 45}, SEGUE_PEACE,
         {{"NUVARI_STACK1", 5}}},
        {"topic 1 comes first once asked", {}, {21}, {1, 22}, {23, 11, 25, 45}, SEGUE_PEACE, {{"NUVARI_STACK2", 1}}},
        {"topic 1 to its end", {}, {21, 23}, {1, 22, 24}, {11, 25, 45}, SEGUE_PEACE, {{"NUVARI_STACK2", 2}}},
        {"the war news after meeting the HOLLEK", {{"HOLLEK_HOME_VISITS", 1}}, {}, {1}, {11, 21, 27, 45},
         SEGUE_PEACE, {}},
        {"the war news comes first once asked", {{"BOMB_VISITS", 2}}, {27}, {1, 28}, {29, 11, 21, 45}, SEGUE_PEACE,
         {{"NUVARI_WAR_NEWS", 1}}},
        {"the first war news", {}, {25, 29}, {1, 26, 30}, {31, 11, 21, 45}, SEGUE_PEACE, {{"NUVARI_WAR_NEWS", 2}}},
        {"the QUARREX named: two answers only", {{"NUVARI_WAR_NEWS", 2}}, {31}, {1, 32}, {33, 35}, SEGUE_PEACE,
         {{"NUVARI_WAR_NEWS", 0}, {"QUARREX_CONDITION", 1}}},
        {"and a polite end", {{"NUVARI_WAR_NEWS", 2}}, {31, 33}, {1, 32, 34}, {}, SEGUE_PEACE, {}},
        {"the insult makes them hostile and forget the visits",
         {{"NUVARI_WAR_NEWS", 2}, {"NUVARI_VISITS", 1}, {"NUVARI_HOME_VISITS", 2}}, {31, 35}, {2, 32, 36}, {},
         SEGUE_PEACE, {{"NUVARI_HOSTILE", 1}, {"NUVARI_VISITS", 0}, {"NUVARI_HOME_VISITS", 0}}},
        {"a QUARREX found: the war topic goes, a hint comes", {{"QUARREX_CONDITION", 1}}, {}, {1}, {11, 21, 43, 45},
         SEGUE_PEACE, {}},
        {"the hint by the device's state", {{"QUARREX_CONDITION", 4}}, {37}, {1, 38}, {11, 21, 45}, SEGUE_PEACE,
         {{"NUVARI_QUARREX_HELP", 1}}},
        {"a hint once given is not offered", {{"QUARREX_CONDITION", 3}, {"NUVARI_QUARREX_HELP", 1}}, {}, {1},
         {11, 21, 45}, SEGUE_PEACE, {}},
        {"goodbye", {}, {45}, {1, 46}, {}, SEGUE_PEACE, {}},
    };
    RunQuietCases(CONV_NUVARI, kPhrases, kProps, cases);
}

TEST_F(NuvariComm, TheExtendedGameAddsAQuestionAndKeepsTalking)
{
    // Set before the table runs, since a row can set game states but not this flag.
    GlobData.sis.extended = 1;
    // Choices 31 and 33 end the talk in the plain game. Here the same two leave a menu, and as
    // QUARREX_CONDITION has just become 1, the hint 43 is in it at once. Question 83 stands just
    // before the goodbye and is gone once asked.
    const std::vector<ScriptCase> cases = {
        {"the extra question with a QUARREX", {{"QUARREX_CONDITION", 2}}, {}, {1}, {11, 21, 41, 83, 45},
         SEGUE_PEACE, {}},
        {"asked once", {{"QUARREX_CONDITION", 2}}, {83}, {1, 84}, {11, 21, 41, 45}, SEGUE_PEACE, {}},
        {"after naming the QUARREX the talk goes on", {{"NUVARI_WAR_NEWS", 2}}, {31, 33}, {1, 32, 34},
         {11, 21, 43, 83, 45}, SEGUE_PEACE, {{"QUARREX_CONDITION", 1}}},
        {"the HARNASK hint", {{"QUARREX_CONDITION", 1}}, {43}, {1, 44}, {11, 21, 83, 45}, SEGUE_PEACE,
         {{"NUVARI_QUARREX_HELP", 1}}},
    };
    RunQuietCases(CONV_NUVARI, kPhrases, kProps, cases);
}

TEST_F(NuvariComm, AlliesTalkByPlaceAndMission)
{
    // The alliance is not a game state either, so it is set once and holds for all the rows.
    SetRaceAllied(7, true);
    // The home bit is looked at before the mission: missions 2 and 5 at home still open with the
    // home greetings, 7 to 10. Elsewhere mission 1 opens with 48 or 49, 3 with 50, and 5 or 6 with
    // 52 or 53. At home, question 69 gets 70 and then 71 during mission 2, counting
    // NUVARI_WAR_NEWS up to 2, but on mission 1 it gets 72 and the count stays at 0.
    const std::vector<ScriptCase> cases = {
        {"on the mission", {{"HOLLEK_NUVARI_MISSION", 1}}, {}, {48}, {61, 64, 66}, SEGUE_PEACE,
         {{"NUVARI_VISITS", 1}}},
        {"mission news once", {{"HOLLEK_NUVARI_MISSION", 1}, {"NUVARI_VISITS", 1}}, {61}, {49, 62}, {64, 66},
         SEGUE_PEACE, {{"NUVARI_INFO", 1}}},
        {"mission news told before", {{"HOLLEK_NUVARI_MISSION", 1}, {"NUVARI_INFO", 1}}, {64, 61}, {48, 65, 63},
         {66}, SEGUE_PEACE, {}},
        {"mission goodbye", {{"HOLLEK_NUVARI_MISSION", 1}}, {66}, {48, 67}, {}, SEGUE_PEACE, {}},
        // The mission-done news is told afresh on every visit.
        {"mission done", {{"HOLLEK_NUVARI_MISSION", 5}}, {54, 57}, {52, 55, 58}, {59}, SEGUE_PEACE,
         {{"NUVARI_INFO", 0}}},
        {"mission done, after the mission news", {{"HOLLEK_NUVARI_MISSION", 5}, {"NUVARI_INFO", 1}}, {54},
         {52, 56}, {57, 59}, SEGUE_PEACE, {{"NUVARI_INFO", 1}}},
        {"mission done, goodbye", {{"HOLLEK_NUVARI_MISSION", 6}, {"NUVARI_VISITS", 1}}, {59}, {53, 60}, {},
         SEGUE_PEACE, {}},
        {"between missions, a greeting only", {{"HOLLEK_NUVARI_MISSION", 3}}, {}, {50}, {}, SEGUE_PEACE, {}},
        {"at home", {{"GLOBAL_FLAGS_AND_DATA", kHome}, {"HOLLEK_NUVARI_MISSION", 2}}, {}, {7},
         {69, 73, 76, 85, 87}, SEGUE_PEACE, {{"NUVARI_HOME_VISITS", 1}}},
        {"the fourth home greeting stays", {{"GLOBAL_FLAGS_AND_DATA", kHome}, {"NUVARI_HOME_VISITS", 3}}, {}, {10},
         {73, 76, 85, 87}, SEGUE_PEACE, {{"NUVARI_HOME_VISITS", 3}}},
        {"a counter past the greetings is kept", {{"GLOBAL_FLAGS_AND_DATA", kHome}, {"NUVARI_HOME_VISITS", 5}}, {},
         {}, {73, 76, 85, 87}, SEGUE_PEACE, {{"NUVARI_HOME_VISITS", 5}}},
        {"the first war news at home", {{"GLOBAL_FLAGS_AND_DATA", kHome}, {"HOLLEK_NUVARI_MISSION", 2}}, {69, 76},
         {7, 70, 78}, {73, 85, 87}, SEGUE_PEACE, {{"NUVARI_WAR_NEWS", 1}}},
        {"the second war news at home",
         {{"GLOBAL_FLAGS_AND_DATA", kHome}, {"HOLLEK_NUVARI_MISSION", 2}, {"NUVARI_WAR_NEWS", 1},
          {"NUVARI_HOME_VISITS", 1}},
         {69}, {8, 71}, {73, 76, 85, 87}, SEGUE_PEACE, {{"NUVARI_WAR_NEWS", 2}}},
        {"on the first mission the news waits",
         {{"GLOBAL_FLAGS_AND_DATA", kHome}, {"HOLLEK_NUVARI_MISSION", 1}, {"NUVARI_HOME_VISITS", 2}}, {69, 73},
         {9, 72, 74}, {76, 85, 87}, SEGUE_PEACE, {{"NUVARI_WAR_NEWS", 0}}},
        {"the mission done, at home", {{"GLOBAL_FLAGS_AND_DATA", kHome}, {"HOLLEK_NUVARI_MISSION", 5}}, {73, 68},
         {7, 75, 47}, {76, 85, 87}, SEGUE_PEACE, {{"NUVARI_WAR_NEWS", 3}}},
        {"done: the news and the question", {{"GLOBAL_FLAGS_AND_DATA", kHome}, {"HOLLEK_NUVARI_MISSION", 5}},
         {76, 85}, {7, 77, 86}, {68, 73, 87}, SEGUE_PEACE, {}},
        {"at home, goodbye", {{"GLOBAL_FLAGS_AND_DATA", kHome}, {"NUVARI_HOME_VISITS", 3}}, {87}, {10, 88}, {},
         SEGUE_PEACE, {}},
    };
    RunQuietCases(CONV_NUVARI, kPhrases, kProps, cases);
}

// In the extended game allies at home give four ships (two on the hard
// difficulty) once a year when the escort has room.
TEST_F(NuvariComm, AlliesAtHomeGiveShipsOnceAYear)
{
    // Each case gives the difficulty, whether the escort has room, and the ships and phrases
    // expected in return.
    struct Case {
        const char* name;
        uint8_t difficulty;
        bool room;
        int ships;
        std::vector<int> phrases;
    };
    // Both outcomes share 7 and 80; the last phrase tells them apart, 82 when ships are given and
    // 81 when there is no room.
    const Case cases[] = {
        {"room", 0, true, 4, {7, 80, 82}},
        {"room on hard", 2, true, 2, {7, 80, 82}},
        {"no room", 0, false, 0, {7, 80, 81}},
    };
    GlobData.sis.extended = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the date states NUVARI_SHIP_YEAR, NUVARI_SHIP_MONTH and NUVARI_SHIP_DAY too, so
        // that the next case is offered ships although the last one has just received some.
        for (const char* p : kProps)
            setGameState(p, 0);
        SetRaceAllied(7, true);
        // Empties the escort, so that the ships given in one case are not counted in the next and
        // the cases with room do have it.
        ReinitQueue(&GlobData.escortQueue);
        GlobData.sis.difficulty = c.difficulty;
        // Fills the escort until no further ship is taken. The ships are of race 3, so that the
        // count of race 7 below still comes out as 0.
        if (!c.room)
            while (AddEscortShips(3, 1) > 0) {
            }
        setGameState("GLOBAL_FLAGS_AND_DATA", kHome);
        g_speech = commtest::SpeechLog{};
        // Played without choices, so that the menu holding 79 can be checked before 79 is chosen.
        PlayQuiet(CONV_NUVARI, kPhrases, {});
        EXPECT_EQ(Offered(), (std::vector<int>{73, 76, 85, 83, 79, 87}));
        Choose(79);
        EXPECT_EQ(g_speech.phrases, c.phrases);
        EXPECT_EQ(CountEscortsOfRace(7), c.ships);
        EXPECT_EQ(GetConversationSegue(), SEGUE_PEACE);
        End();
        // The second talk follows without clearing the states, so the date of the gift still
        // stands. The menu is the same as before except that 79 is missing.
        if (c.room) {
            // The offer returns only a year later.
            PlayQuiet(CONV_NUVARI, kPhrases, {});
            EXPECT_EQ(Offered(), (std::vector<int>{73, 76, 85, 83, 87}));
            End();
        }
    }
    // The queue is part of GlobData and TearDown does not empty it.
    ReinitQueue(&GlobData.escortQueue);
}

}  // namespace

}  // namespace nuvari_comm_test
