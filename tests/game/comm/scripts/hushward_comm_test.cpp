// The KESSIK council's branches, as tables of game states and choices: the
// gate and the password, the proof, the quest, the party and the allies.
#include "game/comm/scripts/script_case_table.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_clock.h"
#include "game/state/game_events.h"
#include "game/state/game_globals.h"
#include "game/state/link_queue.h"

namespace hushward_comm_test {

namespace {

using commtest::ScriptCase;

// The highest phrase number in these tables is 143, the reply to answer 142. The kessik_comm_test
// tables run the same CONV_KESSIK script with a limit of 135, so this number goes with talks held
// while the home flag is set.
constexpr int kPhrases = 143;
// Value of GLOBAL_FLAGS_AND_DATA under which CONV_KESSIK opens with the council. With the flag at
// zero the same script opens with the ship captains instead.
constexpr int kHome = 0x80;

// The states the cases depend on or check. TheEndOfATalk zeroes this list before each case, so a
// state that a new case there sets or changes must be added here, or its value carries over into
// the next case.
const std::vector<const char*> kProps = {
    "KESSIK_MANNER", "KESSIK_VISITS", "KESSIK_HOME_VISITS", "FOUND_PLUTO_KESSIK", "KNOW_KESSIK_PASSWORD",
    "KESSIK_QUEST", "KNOW_KESSIK_QUEST", "KNOW_KESSIK_EVIL", "KESSIK_CREATURES_EXAMINED",
    "KESSIK_CREATURES_ELIMINATED", "LIED_ABOUT_CREATURES", "KESSIK_PARTY", "KESSIK_INFO", "KNOW_XANDREL_STORY",
    "KNOW_TEMU_RAK_STORY", "GLOBAL_FLAGS_AND_DATA"};

// Each row reads: name, starting states, answers chosen, phrases expected in order, answers then
// on offer, segue, and states expected afterwards. An empty list of answers on offer marks a talk
// that is over. The expected states are those before the talk is closed: "first visit" is hostile
// and still shows KESSIK_HOME_VISITS 1, while TheEndOfATalk shows a fight setting that count back
// to 0.
class HushwardComm : public commtest::ScriptTableTest {
protected:
    void SetUp() override
    {
        commtest::ScriptTableTest::SetUp();
        // Race 6 is the KESSIK. The alliance and the escort both pick branches of the script, so
        // each test starts with neither and adds what it needs.
        SetRaceAllied(6, false);
        ReinitQueue(&GlobData.escortQueue);
    }
    void TearDown() override
    {
        ReinitQueue(&GlobData.escortQueue);
        // The talks set bits here, and the Allies test checks one of them. Clearing the flags
        // keeps one test's bits from satisfying another test's check.
        g_commResourceFlags = 0;
        commtest::ScriptTableTest::TearDown();
    }
    // Every case at the home world.
    void Run(std::vector<ScriptCase> cases)
    {
        // The cases are taken by value so that the home flag can be written into each one. It
        // overwrites whatever a row gives for GLOBAL_FLAGS_AND_DATA, so a case that needs another
        // value has to call RunCases directly.
        for (ScriptCase& c : cases)
            c.state["GLOBAL_FLAGS_AND_DATA"] = kHome;
        RunCases(CONV_KESSIK, kPhrases, kProps, cases);
    }
};

// The answers 20 to 25 are all on offer at once and each ends the talk: 20 and 25 bring phrase 28,
// the other four bring 27. The segue before an answer follows the manner, hostile at 0 and
// peaceful at 3. With KESSIK_MANNER 2 the council says only 17, offers nothing and leaves the
// visit count alone.
TEST_F(HushwardComm, WithoutThePasswordEveryAnswerAtTheGateIsHostile)
{
    Run({
        {"first visit", {}, {}, {18}, {20, 21, 22, 24, 23, 25}, SEGUE_HOSTILE, {{"KESSIK_HOME_VISITS", 1}}},
        {"second visit", {{"KESSIK_HOME_VISITS", 1}, {"KESSIK_MANNER", 3}}, {}, {19}, {20, 21, 22, 24, 23, 25},
         SEGUE_PEACE, {{"KESSIK_HOME_VISITS", 1}}},
        {"20", {}, {20}, {18, 28}, {}, SEGUE_HOSTILE, {}},
        {"21", {}, {21}, {18, 27}, {}, SEGUE_HOSTILE, {}},
        {"22", {}, {22}, {18, 27}, {}, SEGUE_HOSTILE, {}},
        {"23", {}, {23}, {18, 27}, {}, SEGUE_HOSTILE, {}},
        {"24", {}, {24}, {18, 27}, {}, SEGUE_HOSTILE, {}},
        {"25", {}, {25}, {18, 28}, {}, SEGUE_HOSTILE, {}},
        {"enemies for good", {{"KESSIK_MANNER", 2}, {"KESSIK_HOME_VISITS", 1}}, {}, {17}, {}, SEGUE_HOSTILE,
         {{"KESSIK_MANNER", 2}, {"KESSIK_HOME_VISITS", 1}}},
    });
}

// KESSIK_HOME_VISITS 7 together with a known password marks one bought from the traders. The gate
// then still opens with 18, and asking through 29 turns the 7 into an ordinary count of 1.
// FOUND_PLUTO_KESSIK goes from 2 to 3 once the castaway has been told of, which takes two answers,
// 32 and then 1. At 3 the answer 32 is no longer offered.
TEST_F(HushwardComm, ThePassword)
{
    Run({
        {"bought from the traders: asked at the gate",
         {{"KNOW_KESSIK_PASSWORD", 1}, {"KESSIK_HOME_VISITS", 7}}, {29}, {18, 30}, {26}, SEGUE_HOSTILE,
         {{"KESSIK_HOME_VISITS", 1}}},
        {"the castaway found: given at the gate", {{"FOUND_PLUTO_KESSIK", 2}}, {26}, {18, 31}, {36, 32, 67, 7},
         SEGUE_HOSTILE, {{"KNOW_KESSIK_PASSWORD", 1}, {"KESSIK_HOME_VISITS", 0}}},
        {"known: the talk", {{"KNOW_KESSIK_PASSWORD", 1}, {"FOUND_PLUTO_KESSIK", 3}}, {}, {16}, {36, 67, 7},
         SEGUE_HOSTILE, {}},
        {"the castaway told of", {{"KNOW_KESSIK_PASSWORD", 1}, {"FOUND_PLUTO_KESSIK", 2}}, {32, 1},
         {16, 33, 2}, {36, 67, 7}, SEGUE_HOSTILE, {{"FOUND_PLUTO_KESSIK", 3}}},
        {"the castaway told of, first step", {{"KNOW_KESSIK_PASSWORD", 1}, {"FOUND_PLUTO_KESSIK", 2}}, {32}, {16, 33},
         {36, 1, 3, 67, 7}, SEGUE_HOSTILE, {}},
        {"a question, then the insult", {{"KNOW_KESSIK_PASSWORD", 1}, {"FOUND_PLUTO_KESSIK", 3}}, {67, 69},
         {16, 68, 70}, {}, SEGUE_HOSTILE, {}},
        {"goodbye", {{"KNOW_KESSIK_PASSWORD", 1}, {"FOUND_PLUTO_KESSIK", 3}, {"KESSIK_MANNER", 3}}, {7}, {16, 8},
         {}, SEGUE_PEACE, {{"KESSIK_MANNER", 3}}},
    });
}

TEST_F(HushwardComm, TheCastawayInTheEscortIsShown)
{
    setGameState("GLOBAL_FLAGS_AND_DATA", kHome);
    // The alliance is on only while the ship is added. The case itself needs the KESSIK unallied,
    // because allies are greeted with 133 or 135 instead of 16.
    SetRaceAllied(6, true);
    AddEscortShips(6, 1);
    SetRaceAllied(6, false);
    // Stops the test if no KESSIK ship is in the escort, since the table below would then fail for
    // a reason its output doesn't show. With the ship present, 32 leads to 34, and
    // FOUND_PLUTO_KESSIK goes straight from 1 to 3.
    ASSERT_TRUE(HasEscortOfRace(6));
    RunCases(CONV_KESSIK, kPhrases, kProps,
             {{"shown", {{"GLOBAL_FLAGS_AND_DATA", kHome}, {"KNOW_KESSIK_PASSWORD", 1}, {"FOUND_PLUTO_KESSIK", 1}},
               {32, 34}, {16, 33, 35}, {36, 67, 7}, SEGUE_HOSTILE, {{"FOUND_PLUTO_KESSIK", 3}}}});
}

// The same answers give different results by manner. A neutral council replies to 36 with 37 and
// stays hostile, a friendly one replies with 38 and then offers 39. An angry council opens with 13
// and needs 14 and 39 to be calmed, which sets KESSIK_MANNER from 1 to 3 and KESSIK_VISITS to 0.
// Taking the quest with 90 also sets the manner to 3, even from 1.
TEST_F(HushwardComm, TheProofAndTheQuest)
{
    Run({
        {"proof from a neutral council",
         {{"KNOW_KESSIK_PASSWORD", 1}, {"FOUND_PLUTO_KESSIK", 3}}, {36, 71, 73, 75},
         {16, 37, 72, 74, 76}, {77, 79, 41}, SEGUE_HOSTILE, {}},
        {"an angry council", {{"KNOW_KESSIK_PASSWORD", 1}, {"FOUND_PLUTO_KESSIK", 3}, {"KESSIK_MANNER", 1}}, {14},
         {13, 15}, {39, 5, 9}, SEGUE_HOSTILE, {{"KESSIK_MANNER", 1}}},
        {"an angry council is calmed",
         {{"KNOW_KESSIK_PASSWORD", 1}, {"FOUND_PLUTO_KESSIK", 3}, {"KESSIK_MANNER", 1}, {"KESSIK_VISITS", 1}},
         {14, 39, 71, 73, 75, 77, 84, 97}, {13, 15, 40, 72, 74, 76, 78, 86, 98}, {}, SEGUE_PEACE,
         {{"KESSIK_MANNER", 3}, {"KESSIK_VISITS", 0}, {"KNOW_KESSIK_QUEST", 1}}},
        {"an angry council, goodbye", {{"KNOW_KESSIK_PASSWORD", 1}, {"FOUND_PLUTO_KESSIK", 3},
         {"KESSIK_MANNER", 1}, {"KESSIK_VISITS", 1}}, {9}, {13, 10}, {}, SEGUE_PEACE, {{"KESSIK_VISITS", 1}}},
        {"a password bought from the traders does not calm an angry council",
         {{"KNOW_KESSIK_PASSWORD", 1}, {"KESSIK_MANNER", 1}, {"KESSIK_HOME_VISITS", 7}}, {}, {18}, {26, 29},
         SEGUE_HOSTILE, {}},
        {"the quest offered", {{"KNOW_KESSIK_PASSWORD", 1}, {"FOUND_PLUTO_KESSIK", 3}, {"KESSIK_MANNER", 3}},
         {36, 39, 71, 73, 75, 77}, {16, 38, 40, 72, 74, 76, 78}, {84, 82, 11}, SEGUE_PEACE, {}},
        {"the quest told", {{"KNOW_KESSIK_PASSWORD", 1}, {"FOUND_PLUTO_KESSIK", 3}, {"KESSIK_MANNER", 3}},
         {36, 39, 71, 73, 75, 77, 84}, {16, 38, 40, 72, 74, 76, 78, 86}, {97, 89, 11}, SEGUE_PEACE,
         {{"KNOW_KESSIK_QUEST", 1}}},
        {"back with the quest known", {{"KNOW_KESSIK_QUEST", 1}, {"KESSIK_MANNER", 3}}, {}, {62}, {97, 89, 11},
         SEGUE_PEACE, {}},
        {"the evil told", {{"KNOW_KESSIK_QUEST", 1}, {"KESSIK_MANNER", 3}}, {89, 11}, {62, 85, 12}, {97, 87, 90},
         SEGUE_PEACE, {{"KNOW_KESSIK_EVIL", 1}}},
        {"the quest taken", {{"KNOW_KESSIK_QUEST", 1}, {"KNOW_KESSIK_EVIL", 1}, {"KESSIK_MANNER", 1}}, {90},
         {62, 91}, {}, SEGUE_PEACE, {{"KESSIK_QUEST", 1}, {"KESSIK_MANNER", 3}, {"KESSIK_VISITS", 0}}},
        {"the quest refused", {{"KNOW_KESSIK_QUEST", 1}, {"KNOW_KESSIK_EVIL", 1}, {"KESSIK_MANNER", 3}}, {97},
         {62, 98}, {}, SEGUE_PEACE, {{"KESSIK_QUEST", 0}}},
        {"the creatures already gone", {{"KNOW_KESSIK_QUEST", 1}, {"KESSIK_CREATURES_ELIMINATED", 1}}, {93},
         {62, 94}, {}, SEGUE_PEACE,
         {{"KESSIK_PARTY", 1}, {"KESSIK_MANNER", 3}, {"KESSIK_HOME_VISITS", 0}, {"KESSIK_VISITS", 0}}},
    });
}

// Lying twice about the creatures makes the council enemies for good at the
// next visit; the truth once they are gone makes the KESSIK join.
TEST_F(HushwardComm, OnTheQuest)
{
    Run({
        {"on the quest", {{"KESSIK_QUEST", 1}, {"KESSIK_MANNER", 3}}, {}, {99}, {100, 92, 61}, SEGUE_PEACE, {}},
        // The farewell on the quest is its own phrase, not the quest's opening.
        {"farewell on the quest", {{"KESSIK_QUEST", 1}, {"KESSIK_MANNER", 3}}, {61}, {99, 63}, {}, SEGUE_PEACE,
         {{"KESSIK_QUEST", 1}}},
        {"the creatures examined", {{"KESSIK_QUEST", 1}, {"KESSIK_MANNER", 3}, {"KESSIK_CREATURES_EXAMINED", 1}},
         {92, 104}, {99, 96, 109}, {100, 61}, SEGUE_PEACE, {}},
        {"a first lie", {{"KESSIK_QUEST", 1}, {"KESSIK_MANNER", 3}}, {100}, {99, 102}, {}, SEGUE_PEACE,
         {{"LIED_ABOUT_CREATURES", 1}}},
        {"they know", {{"KESSIK_QUEST", 1}, {"KESSIK_MANNER", 3}, {"LIED_ABOUT_CREATURES", 1}}, {59}, {110, 60},
         {101, 92, 61}, SEGUE_PEACE, {}},
        {"a second lie", {{"KESSIK_QUEST", 1}, {"KESSIK_MANNER", 3}, {"LIED_ABOUT_CREATURES", 1}}, {101},
         {110, 103}, {}, SEGUE_PEACE, {{"LIED_ABOUT_CREATURES", 2}, {"KESSIK_MANNER", 3}}},
        {"enemies for good after the second lie", {{"KESSIK_QUEST", 1}, {"KESSIK_MANNER", 3},
         {"LIED_ABOUT_CREATURES", 2}}, {}, {111}, {}, SEGUE_HOSTILE, {{"KESSIK_MANNER", 2}}},
        {"the creatures gone", {{"KESSIK_QUEST", 1}, {"KESSIK_MANNER", 3}, {"KESSIK_CREATURES_ELIMINATED", 1}},
         {100}, {99, 102}, {}, SEGUE_PEACE, {{"KESSIK_PARTY", 1}, {"LIED_ABOUT_CREATURES", 0}}},
        {"gone, after a lie", {{"KESSIK_QUEST", 1}, {"KESSIK_MANNER", 3}, {"KESSIK_CREATURES_ELIMINATED", 1},
         {"LIED_ABOUT_CREATURES", 1}}, {}, {110}, {59, 101}, SEGUE_PEACE, {}},
    });
}

// The KESSIK become allies only after every party question was answered;
// the shield event follows six months later.
TEST_F(HushwardComm, ThePartyBecomesAllies)
{
    Run({
        {"first party visit", {{"KESSIK_PARTY", 1}, {"KESSIK_MANNER", 3}}, {}, {116}, {119, 112}, SEGUE_PEACE,
         {{"KESSIK_HOME_VISITS", 1}}},
        {"second party visit", {{"KESSIK_PARTY", 1}, {"KESSIK_MANNER", 3}, {"KESSIK_HOME_VISITS", 1}}, {119},
         {117, 120}, {121, 113}, SEGUE_PEACE, {{"KESSIK_HOME_VISITS", 2}}},
        {"later party visits", {{"KESSIK_PARTY", 1}, {"KESSIK_MANNER", 3}, {"KESSIK_HOME_VISITS", 2}}, {113},
         {118, 115}, {}, SEGUE_PEACE, {{"KESSIK_HOME_VISITS", 2}}},
        {"the questions answered", {{"KESSIK_PARTY", 1}, {"KESSIK_MANNER", 3}}, {119, 121, 123, 125, 127},
         {116, 120, 122, 124, 126, 128}, {129, 131}, SEGUE_PEACE, {}},
    });
    EXPECT_NE(RaceAllianceState(6), 1u);

    // This talk is played by hand, so its starting states are set here. A visit count of 0 makes
    // it a first party visit, as in the first row of the table.
    setGameState("KESSIK_PARTY", 1);
    setGameState("KESSIK_MANNER", 3);
    setGameState("GLOBAL_FLAGS_AND_DATA", kHome);
    setGameState("KESSIK_HOME_VISITS", 0);
    // With the queue emptied first, a shield event found below can only come from this talk.
    ReinitQueue(&GlobData.clock.events);
    const int month = GlobData.clock.month;
    Play(CONV_KESSIK, kPhrases, {119, 121, 123, 125, 131});
    EXPECT_EQ(commtest::g_speech.phrases.back(), 132);
    EXPECT_EQ(RaceAllianceState(6), 1u);
    // Joining sets the count back to 0, so the next visit gets 133, the greeting of a first allied
    // visit, instead of 135.
    EXPECT_EQ(getGameState("KESSIK_HOME_VISITS"), 0u);
    const ClockEvent* shield = nullptr;
    // Walks the whole queue, because the talk's event need not be at the head. The ASSERT below
    // stops the test before a null pointer is read.
    for (QueueLink* l = GlobData.clock.events.head; l; l = l->succ)
        if (LinkAs<ClockEvent>(l)->eventId == KESSIK_SHIELD_EVENT)
            shield = LinkAs<ClockEvent>(l);
    ASSERT_NE(shield, nullptr);
    // Months run from 1 to 12, so one is taken off before the remainder and put back after it.
    // Month 6 gives 11 % 12 + 1 = 12, and month 8 gives 13 % 12 + 1 = 2. A plain (month + 6) % 12
    // would give 0 for month 6.
    EXPECT_EQ(shield->month, (month + 6 - 1) % 12 + 1);
    End();
    ReinitQueue(&GlobData.clock.events);
}

// KESSIK_INFO counts the news told through 136. It waits at 4, where 136 repeats 141 and offers
// 65; only 65 moves it to 5. At 6 and 7 the answer brings no phrase, and the count stays at 7. The
// questions behind 142 go away one by one, and when the last is asked the main answers return
// without 142.
TEST_F(HushwardComm, Allies)
{
    SetRaceAllied(6, true);
    Run({
        {"first allied visit", {{"KESSIK_MANNER", 3}}, {}, {133}, {136, 43, 142, 45}, SEGUE_PEACE,
         {{"KESSIK_HOME_VISITS", 1}}},
        {"later allied visits", {{"KESSIK_MANNER", 3}, {"KESSIK_HOME_VISITS", 2}}, {45}, {135, 46}, {},
         SEGUE_PEACE, {{"KESSIK_HOME_VISITS", 2}}},
        {"the first news", {{"KESSIK_MANNER", 3}}, {136, 43}, {133, 137, 44}, {142, 45}, SEGUE_PEACE,
         {{"KESSIK_INFO", 1}}},
        {"the third news tells two stories", {{"KESSIK_MANNER", 3}, {"KESSIK_INFO", 2}}, {136}, {133, 139},
         {43, 142, 45}, SEGUE_PEACE, {{"KESSIK_INFO", 3}, {"KNOW_XANDREL_STORY", 1}, {"KNOW_TEMU_RAK_STORY", 1}}},
        {"at four the extra question is offered", {{"KESSIK_MANNER", 3}, {"KESSIK_INFO", 4}}, {136}, {133, 141},
         {65, 43, 142, 45}, SEGUE_PEACE, {{"KESSIK_INFO", 4}}},
        {"and moves the line to five", {{"KESSIK_MANNER", 3}, {"KESSIK_INFO", 4}}, {65}, {133, 66},
         {136, 43, 142, 45}, SEGUE_PEACE, {{"KESSIK_INFO", 5}}},
        {"past the end nothing is said", {{"KESSIK_MANNER", 3}, {"KESSIK_INFO", 6}}, {136}, {133}, {43, 142, 45},
         SEGUE_PEACE, {{"KESSIK_INFO", 7}}},
        {"the count stops at what a saved game keeps", {{"KESSIK_MANNER", 3}, {"KESSIK_INFO", 7}}, {136}, {133},
         {43, 142, 45}, SEGUE_PEACE, {{"KESSIK_INFO", 7}}},
        {"the questions", {{"KESSIK_MANNER", 3}}, {142, 48}, {133, 143, 55}, {47, 49, 50, 51, 52}, SEGUE_PEACE,
         {}},
        {"all questions asked", {{"KESSIK_MANNER", 3}}, {142, 47, 48, 49, 50, 51, 52},
         {133, 143, 54, 55, 56, 57, 58, 53}, {136, 43, 45}, SEGUE_PEACE, {}},
    });
    EXPECT_EQ(g_commResourceFlags & COMM_ALT_MUSIC, COMM_ALT_MUSIC);
}

// What the end of a talk remembers: a fight makes the council hostile and,
// unless it was hostile already, forgets the greetings; enemies for good
// stay so.
TEST_F(HushwardComm, TheEndOfATalk)
{
    // Only the states left after End matter here, so a case has no phrases, answers on offer or
    // segue to compare.
    struct Case {
        const char* name;
        std::map<std::string, int> state;
        std::vector<int> choices;
        std::map<std::string, int> after;
    };
    // The greetings are forgotten only if the council was not hostile before the fight. An angry
    // council left with 5 keeps KESSIK_HOME_VISITS at 1. The case that calms it with 39 and then
    // breaks off goes back to KESSIK_MANNER 1 but loses the count, so it is treated as a new
    // fight.
    const Case cases[] = {
        {"a fight at the gate", {{"KESSIK_VISITS", 1}}, {20},
         {{"KESSIK_MANNER", 1}, {"KESSIK_VISITS", 0}, {"KESSIK_HOME_VISITS", 0}}},
        {"a friendly council insulted",
         {{"KNOW_KESSIK_PASSWORD", 1}, {"FOUND_PLUTO_KESSIK", 3}, {"KESSIK_MANNER", 3}, {"KESSIK_VISITS", 1},
          {"KESSIK_HOME_VISITS", 2}},
         {67, 69}, {{"KESSIK_MANNER", 1}, {"KESSIK_VISITS", 0}, {"KESSIK_HOME_VISITS", 0}}},
        {"an angry council stays angry and remembers",
         {{"KNOW_KESSIK_PASSWORD", 1}, {"FOUND_PLUTO_KESSIK", 3}, {"KESSIK_MANNER", 1}, {"KESSIK_VISITS", 1},
          {"KESSIK_HOME_VISITS", 1}},
         {5}, {{"KESSIK_MANNER", 1}, {"KESSIK_VISITS", 1}, {"KESSIK_HOME_VISITS", 1}}},
        {"calmed, but leaving without a word is a fight",
         {{"KNOW_KESSIK_PASSWORD", 1}, {"FOUND_PLUTO_KESSIK", 3}, {"KESSIK_MANNER", 1}, {"KESSIK_HOME_VISITS", 1}},
         {14, 39}, {{"KESSIK_MANNER", 1}, {"KESSIK_HOME_VISITS", 0}}},
        {"enemies for good", {{"KESSIK_QUEST", 1}, {"LIED_ABOUT_CREATURES", 2}, {"KESSIK_VISITS", 1}}, {},
         {{"KESSIK_MANNER", 2}, {"KESSIK_VISITS", 1}}},
        {"the quest taken in peace", {{"KNOW_KESSIK_QUEST", 1}, {"KNOW_KESSIK_EVIL", 1}}, {90},
         {{"KESSIK_MANNER", 3}, {"KESSIK_QUEST", 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each talk writes states as it ends, so without this the manner left by one case would
        // choose the greeting of the next.
        for (const char* p : kProps)
            setGameState(p, 0);
        // Has to follow the loop, because GLOBAL_FLAGS_AND_DATA is in kProps and has just been set
        // to zero.
        setGameState("GLOBAL_FLAGS_AND_DATA", kHome);
        for (const auto& [k, v] : c.state)
            setGameState(k.c_str(), v);
        Play(CONV_KESSIK, kPhrases, c.choices);
        // The manner and the greeting counts are settled here, not during the talk, so the checks
        // have to come after it.
        End();
        for (const auto& [k, v] : c.after)
            EXPECT_EQ(getGameState(k.c_str()), static_cast<uint32_t>(v)) << k;
    }
}

}  // namespace

}  // namespace hushward_comm_test
