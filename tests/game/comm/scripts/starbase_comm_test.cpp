// The restored starbase's commander: the opening, the bulletins and when
// they are kept, artifacts, minerals, the question tree and the readiness
// review.
#include <functional>
#include <map>

#include "captain_lines.h"

#include "core/options/option_globals.h"
#include "core/runtime/random.h"
#include "core/runtime/timing.h"
#include "fakes/manual_clock.h"
#include "game/comm/conversation_harness.h"
#include "game/comm/generated_phrases.h"
#include "game/comm/scripts/starbase_comm.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_globals.h"
#include "game/game_fixture.h"

namespace starbase_comm_test {

namespace {

using commtest::g_speech;

// Reset seeds the generator with this value as its last step, so a test can work out with Draw
// which random phrase the opening will pick.
constexpr uint32_t kSeed = 777;
// The random draws of a conversation started right after seeding.
int Draw(int n)
{
    // Repeats the generator's steps apart from the global state, so predicting a value uses up no
    // draw. Draw(1) is the first value after seeding, and Draw(0) would give the seed itself. The
    // cast to int may turn a large value negative, so callers mask the low bits before they take a
    // remainder.
    uint32_t v = kSeed;
    for (int i = 0; i < n; ++i)
        v = RandomStep(v);
    return static_cast<int>(v);
}

// Fixture for talks with the commander. Reset brings the game to a quiet baseline, with no news,
// minerals or escort, and each test then sets just the states it is about. StartTalk and EndTalk
// bracket one conversation. Tests that loop over cases call Reset again for each one, because game
// states and the speech log carry over between talks.
class StarbaseComm : public commtest::ConversationTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first here and last in TearDown, so the globals below are saved,
        // changed and restored while it is still in place.
        commtest::ConversationTest::SetUp();
        savedSpeech_ = g_optSpeech;
        // Seeding returns the value to hand back in TearDown, so the fixed seed does not leak into
        // later tests.
        savedRandom_ = SeedGlobalRandom(kSeed);
        Reset();
    }
    void TearDown() override
    {
        g_optSpeech = savedSpeech_;
        // Puts the drawing functions back even when a failed ASSERT leaves the animated sale test
        // before its own restore.
        g_starbaseSaleDraw = DefaultStarbaseSaleDrawOps();
        SeedGlobalRandom(savedRandom_);
        commtest::ConversationTest::TearDown();
    }
    void Reset()
    {
        // These states steer the opening, the bulletins, the offered choices and the review, so a
        // value left by an earlier case would change the phrases. A few are set again below, and
        // that has to come after this loop.
        for (const char* p :
             {"MOONBASE_ON_SHIP", "STARBASE_MONTH", "STARBASE_DAY", "STARBASE_VISITED", "STARBASE_BULLETS",
              "VYLLIX_BOMB_STATE", "LIGHT_MINERAL_LOAD", "MEDIUM_MINERAL_LOAD", "HEAVY_MINERAL_LOAD",
              "QUENDEL_MANNER", "PORTAL_SPAWNER", "MET_SORVANE", "FOUND_PLUTO_KESSIK", "FENLIM_HOME_VISITS",
              "FENLIM_GRPOFFS", "DESTRUCT_CODE_ON_SHIP", "CREW_SOLD_TO_HARNASK0", "CREW_SOLD_TO_HARNASK1",
              "CREW_PURCHASED0", "CREW_PURCHASED1", "KNOW_HOMEWORLD", "TALKING_PET_ON_SHIP",
              "EGG_CASE0_ON_SHIP", "EGG_CASE1_ON_SHIP", "EGG_CASE2_ON_SHIP", "DISCUSSED_EGG_CASING0",
              "DISCUSSED_EGG_CASING1", "DISCUSSED_EGG_CASING2", "GANZ_BEAST_ON_SHIP", "DISCUSSED_GANZ_BEAST",
              "AWARE_OF_VALDECOR", "HOLLEK_BOMB", "HOLLEK_BOMB_ON_SHIP"})
            setGameState(p, 0);
        setGameState("STARBASE_AVAILABLE", 1);
        // Today is the day of the delivery: nothing dated is due.
        GlobData.clock.year = 2155;
        GlobData.clock.month = 3;
        GlobData.clock.day = 1;
        setGameState("STARBASE_MONTH", 3);
        setGameState("STARBASE_DAY", 1);
        setGameState("FOUND_PLUTO_KESSIK", 1);
        // Alliance state 1 is what the tests set to bring alliance news and to count a race as an
        // ally in the review. Moving it to 2 leaves the baseline with neither. Indexes without a
        // fleet are skipped.
        for (uint16_t r = 0; r < RACE_QUEUE_SIZE; ++r)
            if (RaceFleet* f = GetRaceFleet(r); f && f->allianceState == 1)
                f->allianceState = 2;
        DurUruru& sis = GlobData.sis;
        // The total mass and the amounts per class are cleared together, as they must agree. With
        // nothing aboard, choice 194, the sale, is not among those offered.
        sis.totalElementMass = 0;
        for (auto& a : sis.elementAmounts)
            a = 0;
        ReinitQueue(&GlobData.escortQueue);
        g_speech = commtest::SpeechLog{};
        g_optSpeech = 0;
        // Last, so that nothing done in Reset can use up a draw and the conversation's first one
        // is Draw(1).
        SeedGlobalRandom(kSeed);
    }
    void StartTalk()
    {
        // The second argument is the number of phrases. It has to reach 267, the highest number
        // these tests expect to hear.
        Start(CONV_STARBASE, 267);
        g_commTalkDone = true;  // the speech is not played
    }
    // Ends the talk without choosing goodbye (195). Tests use this to tell what is stored during
    // the talk from what is stored at goodbye.
    void EndTalk()
    {
        End();
        g_commTalkDone = false;
    }
    int32_t savedSpeech_ = 0;
    uint32_t savedRandom_ = 0;
};

// The delivery pays 2500 units, from 100 to 2600, and copies today's date, 5/9, into the
// starbase's month and day, from which the dated bulletins count. Phrase 47 takes the place of the
// usual greeting. The moon base state is checked after the talk has ended.
TEST_F(StarbaseComm, TheMoonBaseIsDeliveredForResourceUnitsAndStartsTheCalendar)
{
    setGameState("MOONBASE_ON_SHIP", 1);
    setGameState("STARBASE_MONTH", 0);
    GlobData.clock.month = 5;
    GlobData.clock.day = 9;
    GlobData.sis.resUnits = 100;
    StartTalk();
    EXPECT_EQ(g_speech.phrases, (std::vector<int>{47}));
    EXPECT_EQ(GlobData.sis.resUnits, 2600u);
    EXPECT_EQ(getGameState("STARBASE_MONTH"), 5u);
    EXPECT_EQ(getGameState("STARBASE_DAY"), 9u);
    EXPECT_EQ(getGameState("STARBASE_VISITED"), 1u);
    EXPECT_EQ(Offered(), (std::vector<int>{197, 195}));
    EndTalk();
    EXPECT_EQ(getGameState("MOONBASE_ON_SHIP"), 0u);
}

TEST_F(StarbaseComm, TheGreetingComesOnceAndLaterOpeningsWithoutNewsSayPhrase16)
{
    StartTalk();
    // The low three bits of the first draw pick one of eight greetings, 8 to 15. A draw ending in
    // binary 101 gives 8 + 5 = 13.
    EXPECT_EQ(g_speech.phrases, (std::vector<int>{8 + (Draw(1) & 7)}));
    EndTalk();
    // Clears the log so that the second opening is compared alone.
    g_speech = commtest::SpeechLog{};
    StartTalk();
    EXPECT_EQ(g_speech.phrases, (std::vector<int>{16}));
    EndTalk();
}

TEST_F(StarbaseComm, ABulletinIsKeptOnlyAtGoodbyeAndRepeatsWithoutItsIntroduction)
{
    // Marks the first visit as done, so the opening goes to the news and not to the one-time
    // greeting. Most tests below start this way.
    setGameState("STARBASE_VISITED", 1);
    GetRaceFleet(6)->allianceState = 1;
    GetRaceFleet(3)->allianceState = 1;
    StartTalk();
    // The introduction is one of phrases 1 to 7, taken from the low byte of the first draw: a byte
    // of 16 gives 1 + 16 % 7 = 3.
    const int intro = 1 + static_cast<int>((Draw(1) & 255) % 7);
    EXPECT_EQ(g_speech.phrases, (std::vector<int>{intro, 105, 104, 109}));
    // Bits 0 and 4 of STARBASE_BULLETS mark the two alliance bulletins as heard. They stay clear
    // while the news is told and repeated, and are set once 195 is chosen.
    constexpr uint32_t kNews = (1u << 0) | (1u << 4);
    EXPECT_EQ(getGameState("STARBASE_BULLETS") & kNews, 0u);
    EXPECT_EQ(Offered(), (std::vector<int>{196, 197, 195}));
    g_speech = commtest::SpeechLog{};
    Choose(196);
    EXPECT_EQ(g_speech.phrases, (std::vector<int>{105, 104, 109}));
    // Without goodbye nothing is kept: the next talk brings the news again.
    EndTalk();
    EXPECT_EQ(getGameState("STARBASE_BULLETS") & kNews, 0u);
    g_speech = commtest::SpeechLog{};
    StartTalk();
    // Just the count is checked: the generator was not seeded again before this talk, so the
    // introduction may differ from the first. The four are one introduction and the three news
    // phrases.
    EXPECT_EQ(g_speech.phrases.size(), 4u);
    Choose(195);
    EXPECT_EQ(getGameState("STARBASE_BULLETS") & kNews, kNews);
    EndTalk();
}

TEST_F(StarbaseComm, MootBulletinsAreKeptAtOnce)
{
    setGameState("STARBASE_VISITED", 1);
    setGameState("MET_SORVANE", 1);
    setGameState("QUENDEL_MANNER", 2);
    StartTalk();
    EXPECT_EQ(g_speech.phrases, (std::vector<int>{16}));
    // Bulletins overtaken by events are marked as heard during the opening without being spoken,
    // so they cannot turn up later. Bits 5, 7, 8 and 9 make the mask 32 + 128 + 256 + 512 = 928.
    EXPECT_EQ(getGameState("STARBASE_BULLETS") & ((1u << 5) | (1u << 7) | (1u << 8) | (1u << 9)),
              (1u << 5) | (1u << 7) | (1u << 8) | (1u << 9));
    EndTalk();
}

// Unlike ordinary news, this bulletin hands over three ships of race 0, so its bit 5 must be kept
// even when the captain leaves without goodbye. Otherwise each new talk would add three more
// ships. The second talk shows the count still at 3 and the opening back to phrase 16.
TEST_F(StarbaseComm, TheQuendelGiftIsGivenOnceEvenWithoutGoodbye)
{
    setGameState("STARBASE_VISITED", 1);
    setGameState("PORTAL_SPAWNER", 1);
    StartTalk();
    EXPECT_EQ(CountEscortsOfRace(0), 3);
    EXPECT_EQ(g_speech.phrases.back(), 110);
    EndTalk();  // the talk ends without goodbye
    EXPECT_NE(getGameState("STARBASE_BULLETS") & (1u << 5), 0u);
    g_speech = commtest::SpeechLog{};
    StartTalk();
    EXPECT_EQ(CountEscortsOfRace(0), 3);
    EXPECT_EQ(g_speech.phrases, (std::vector<int>{16}));
    EndTalk();
}

TEST_F(StarbaseComm, TheQuendelGiftWaitsForRoomInTheEscort)
{
    setGameState("STARBASE_VISITED", 1);
    setGameState("PORTAL_SPAWNER", 1);
    // Twelve ships fill the escort. The gift is then neither given nor announced, and bit 5 stays
    // clear, so it remains due for a later visit.
    ASSERT_EQ(AddEscortShips(7, 12), 12);
    StartTalk();
    EXPECT_EQ(CountEscortsOfRace(0), 0);
    EXPECT_EQ(g_speech.phrases, (std::vector<int>{16}));
    EXPECT_EQ(getGameState("STARBASE_BULLETS") & (1u << 5), 0u);
    EndTalk();
}

// A date counts as passed from the day after it. Days are carried over month ends: 12/20 plus 21
// days is day 41 of December, less 31 gives 10 January 2156, so the 10th is not yet past and the
// 11th is. Months carry too: 9/15 plus 6 months is 15 March 2156. The stored delivery date has no
// year; the cases treat it as 2155.
TEST_F(StarbaseComm, DatedBulletinsCountFromTheDeliveryWithoutLeapDays)
{
    struct Case {
        int month, day, plusMonths, plusDays;
        int year, todayMonth, todayDay;
        bool passed;
    };
    const Case cases[] = {
        {3, 1, 0, 7, 2155, 3, 8, false},   // the seventh day is not yet past
        {3, 1, 0, 7, 2155, 3, 9, true},
        {12, 20, 0, 21, 2156, 1, 10, false},  // carried into 2156
        {12, 20, 0, 21, 2156, 1, 11, true},
        {2, 20, 0, 10, 2155, 3, 3, true},  // February has 28 days
        {2, 20, 0, 10, 2155, 3, 2, false},
        {9, 15, 6, 0, 2156, 3, 15, false},
        {9, 15, 6, 0, 2156, 3, 16, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.month << "/" << c.day << " +" << c.plusMonths << "m" << c.plusDays);
        setGameState("STARBASE_MONTH", c.month);
        setGameState("STARBASE_DAY", c.day);
        GlobData.clock.year = static_cast<uint16_t>(c.year);
        GlobData.clock.month = static_cast<uint8_t>(c.todayMonth);
        GlobData.clock.day = static_cast<uint8_t>(c.todayDay);
        EXPECT_EQ(StarbaseDatePassed(c.plusMonths, c.plusDays), c.passed);
    }
}

TEST_F(StarbaseComm, ThreeEggCasesAreDiscussedOnce)
{
    setGameState("STARBASE_VISITED", 1);
    for (const char* p : {"EGG_CASE0_ON_SHIP", "EGG_CASE1_ON_SHIP", "EGG_CASE2_ON_SHIP", "TALKING_PET_ON_SHIP"})
        setGameState(p, 1);
    StartTalk();
    // The three cases share a single choice, 251. Its one answer covers them all and sets all
    // three discussed states, after which the choice is gone.
    EXPECT_EQ(Offered(), (std::vector<int>{251, 197, 195}));
    g_speech = commtest::SpeechLog{};
    Choose(251);
    EXPECT_EQ(g_speech.phrases, (std::vector<int>{128, 132, 129, 146, 130}));
    for (const char* p : {"DISCUSSED_EGG_CASING0", "DISCUSSED_EGG_CASING1", "DISCUSSED_EGG_CASING2"})
        EXPECT_EQ(getGameState(p), 1u) << p;
    EXPECT_EQ(Offered(), (std::vector<int>{197, 195}));
    EndTalk();
}

TEST_F(StarbaseComm, MineralsAreSoldClassByClassWithTheLoadComment)
{
    setGameState("STARBASE_VISITED", 1);
    DurUruru& sis = GlobData.sis;
    sis.elementAmounts[0] = 10;
    sis.elementAmounts[3] = 4;
    // Kept equal to the sum of the amounts, 10 + 4. The sale brings 10 * 1 + 4 * 5 = 30 units,
    // which counts as a light load.
    sis.totalElementMass = 14;
    GlobData.elementWorth[0] = 1;
    GlobData.elementWorth[3] = 5;
    sis.resUnits = 0;
    StartTalk();
    // An ASSERT, because choosing 194 below makes no sense if the sale is not offered.
    ASSERT_EQ(Offered().front(), 194);
    g_speech = commtest::SpeechLog{};
    Choose(194);
    EXPECT_EQ(sis.totalElementMass, 0);
    EXPECT_EQ(sis.elementAmounts[0], 0);
    EXPECT_EQ(sis.elementAmounts[3], 0);
    EXPECT_EQ(sis.resUnits, 30u);
    // 254; 256 n 257 class 266 n*v 267 per class; the light-load comment.
    // (numbers are spliced as texts: -1).
    const std::vector<int> expected = {254, 256, -1, 257, 258, 266, -1, 267, 255, -1, 257, 261, 266, -1, 267, 25};
    // The phrase for a class is 258 plus its index: 258 for class 0, 261 for class 3. The first
    // class sold is led in by 256 and the next by 255, and classes with nothing aboard are left
    // out.
    EXPECT_EQ(g_speech.phrases, expected);
    EXPECT_EQ(getGameState("LIGHT_MINERAL_LOAD"), 1u);
    EXPECT_EQ(Offered(), (std::vector<int>{197, 195}));
    EndTalk();
}

// The drawing hooks are plain functions with nowhere to keep state, so their records are globals,
// cleared at the start of the test that installs them.
std::vector<std::pair<int, int>> g_panelCalls;
int g_freeSpaceCalls = 0;
void RecordPanel(uint8_t oldRow, uint8_t newRow) { g_panelCalls.emplace_back(oldRow, newRow); }
void RecordFreeSpace(void) { ++g_freeSpaceCalls; }

// With speech on the sale is shown on the cargo panel: the whole panel, then
// each class highlighted in turn and counted down one unit at a time with a
// gauge step per unit, and a pause after every class (empty ones too).
TEST_F(StarbaseComm, TheAnimatedSaleCountsDownOnTheCargoPanel)
{
    fakes::ManualClock clock;
    g_panelCalls.clear();
    g_freeSpaceCalls = 0;
    g_starbaseSaleDraw = StarbaseSaleDrawOps{RecordPanel, RecordFreeSpace};
    setGameState("STARBASE_VISITED", 1);
    DurUruru& sis = GlobData.sis;
    sis.elementAmounts[0] = 3;
    sis.elementAmounts[2] = 2;
    sis.totalElementMass = 5;
    GlobData.elementWorth[0] = 1;
    GlobData.elementWorth[2] = 4;
    StartTalk();
    // Speech goes on after the opening, just before the sale, which looks at this option to choose
    // between the animated panel and the spoken list.
    g_optSpeech = 1;
    g_speech = commtest::SpeechLog{};
    gametest::g_resUnitDeltas.clear();
    const uint64_t before = clock.delayedMs();
    Choose(194);
    // Restored straight after the sale, so that later drawing in this talk does not reach the
    // recorders.
    g_starbaseSaleDraw = DefaultStarbaseSaleDrawOps();
    // Each pair is the old and the new row. 255, 255 draws the whole panel. A class is highlighted
    // by one call and then redrawn once per unit sold: the first 0, 0 is the highlight and the
    // next three count down 3 units; 1, 2 moves on to class 2, whose 2 units give 2, 2 twice. That
    // makes 1 + 8 highlights + 5 units = 14 calls.
    const std::vector<std::pair<int, int>> panel = {
        {255, 255}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 1}, {1, 2}, {2, 2}, {2, 2},
        {2, 3},     {3, 4}, {4, 5}, {5, 6}, {6, 7}};
    EXPECT_EQ(g_panelCalls, panel);
    EXPECT_EQ(g_freeSpaceCalls, 5);
    // One step per unit at the worth of its class: three of 1 and two of 4, together 11. The free
    // space is redrawn just as often, five times.
    EXPECT_EQ(gametest::g_resUnitDeltas, (std::vector<int16_t>{1, 1, 1, 4, 4}));
    EXPECT_EQ(sis.totalElementMass, 0);
    EXPECT_EQ(sis.elementAmounts[0], 0);
    EXPECT_EQ(sis.elementAmounts[2], 0);
    // The preview, eight class pauses and the closing wait.
    const uint64_t ticks = 420 + 8 * 210 + 420;
    // The waits add up to 420 + 1680 + 420 = 2520 ticks. Multiplying before dividing keeps the
    // whole-number conversion to milliseconds from losing a fraction. It is a lower bound, so
    // further short waits do not fail the test.
    EXPECT_GE(clock.delayedMs() - before, ticks * 1000 / ONE_SECOND);
    // Worth 11: a light load.
    EXPECT_EQ(g_speech.phrases, (std::vector<int>{25}));
    EXPECT_EQ(Offered(), (std::vector<int>{197, 195}));
    EndTalk();
}

// With the bomb state at 2, goodbye gets its own phrase, 175, and leaves no choices. The state is
// read after EndTalk, by which time it has gone from 2 to 3.
TEST_F(StarbaseComm, GoodbyeDuringTheBombFittingAndThePostRaiseTheBombState)
{
    setGameState("STARBASE_VISITED", 1);
    setGameState("VYLLIX_BOMB_STATE", 2);
    setGameState("FOUND_PLUTO_KESSIK", 1);
    StartTalk();
    g_speech = commtest::SpeechLog{};
    Choose(195);
    EXPECT_EQ(g_speech.phrases, (std::vector<int>{175}));
    EXPECT_TRUE(Offered().empty());
    EndTalk();
    EXPECT_EQ(getGameState("VYLLIX_BOMB_STATE"), 3u);
}

TEST_F(StarbaseComm, TheQuestionTreeOffersEachQuestionUntilAsked)
{
    struct Case {
        const char* name;
        std::vector<int> choices;
        std::vector<int> phrases;  // after the opening
        std::vector<int> offered;
    };
    // Each choice in a path adds one phrase, and the offered list is what remains after the last
    // choice. Some questions unlock others: asking 207 brings 206 in its place, and 208 brings
    // 209. Leaving a sub-menu removes its entry from the parent, so after 223 and its return 233
    // just 224, 225 and 226 remain. Entering the tree anew through 199 offers them all again,
    // including the 227 asked before.
    const std::vector<Case> cases = {
        {"the question menu", {197}, {48}, {198, 199, 200, 201}},
        {"menu 198", {197, 198}, {48, 49}, {205, 204, 207, 208, 202}},
        {"206 only after 207, 209 after 208", {197, 198, 207, 208}, {48, 49, 56, 57}, {205, 204, 206, 209, 202}},
        {"menu 198 runs out", {197, 198, 205, 204, 207, 206, 208, 209, 210}, {48, 49, 54, 53, 56, 55, 57, 58, 59},
         {202}},
        {"menus share their marks", {197, 198, 205, 202, 200}, {48, 49, 54, 60, 51}, {211, 212, 253, 213, 203}},
        {"214 only after 213", {197, 200, 213}, {48, 51, 64}, {211, 212, 253, 214, 203}},
        {"214 gone once left", {197, 200, 213, 214, 216, 218}, {48, 51, 64, 65, 67, 70}, {211, 212, 253, 203}},
        {"back to the main menu", {197, 201}, {48, 52}, {197, 195}},
        {"menu 199 and its returns", {197, 199, 221, 243, 245}, {48, 50, 73, 95, 97}, {219, 220, 222}},
        {"a sub-menu's return marks it in its parent", {197, 199, 219, 223, 227, 233}, {48, 50, 71, 75, 79, 85},
         {224, 225, 226}},
        {"entering again clears the marks", {197, 199, 219, 223, 227, 233, 226, 222, 199, 219, 223},
         {48, 50, 71, 75, 79, 85, 78, 74, 50, 71, 75}, {227, 228, 229, 230, 231, 232, 233}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        setGameState("STARBASE_VISITED", 1);
        StartTalk();
        g_speech = commtest::SpeechLog{};
        for (int r : c.choices)
            Choose(r);
        EXPECT_EQ(g_speech.phrases, c.phrases);
        EXPECT_EQ(Offered(), c.offered);
        // Picks out the paths whose fifth choice is 227. That question also records a homeworld as
        // known, in bit 3, so the state reads 8 while the talk is still open. The size test keeps
        // short paths from being read past their end.
        if (c.choices.size() > 4 && c.choices[4] == 227) {
            EXPECT_EQ(getGameState("KNOW_HOMEWORLD"), 1u << 3);
        }
        EndTalk();
    }
}

TEST_F(StarbaseComm, TheReadinessReviewNamesEveryShortfall)
{
    DurUruru& sis = GlobData.sis;
    // The three fits build on this one. Reset leaves the slots, crew, fuel, landers and units
    // alone, so whatever a fit does not set would carry over from the case before. 20, 21 and 22
    // are the values of an unfitted drive, jet and module slot.
    auto bare = [&] {
        std::fill(std::begin(sis.driveSlots), std::end(sis.driveSlots), uint8_t{20});
        std::fill(std::begin(sis.jetSlots), std::end(sis.jetSlots), uint8_t{21});
        std::fill(std::begin(sis.moduleSlots), std::end(sis.moduleSlots), uint8_t{22});
        sis.crewEnlisted = 0;
        sis.fuel = 0;
        sis.numLanders = 0;
        sis.resUnits = 0;
    };
    // Just enough to pass the basic check, yet short of the full fit in each item. That is why the
    // case with a large escort lists all nine shortfalls of the higher standard.
    auto ready = [&] {
        bare();
        std::fill(sis.driveSlots, sis.driveSlots + 7, uint8_t{1});
        std::fill(sis.jetSlots, sis.jetSlots + 5, uint8_t{2});
        sis.moduleSlots[0] = 10;  // weapon rating 2
        sis.moduleSlots[1] = 7;   // energy 1
        sis.moduleSlots[2] = 4;
        sis.moduleSlots[3] = 3;
        sis.crewEnlisted = 50;
        sis.fuel = 5000;
        sis.numLanders = 1;
    };
    // Meets the higher standard, so the review says 166 where the basic fit gets 157.
    auto full = [&] {
        bare();
        std::fill(std::begin(sis.driveSlots), std::end(sis.driveSlots), uint8_t{1});
        std::fill(std::begin(sis.jetSlots), std::end(sis.jetSlots), uint8_t{2});
        const uint8_t modules[] = {11, 11, 12, 8, 8, 13, 13, 4};  // weapons 8, energy 4, armour 2, a bay
        std::copy(std::begin(modules), std::end(modules), sis.moduleSlots);
        sis.crewEnlisted = 150;
        sis.fuel = 15000;
        sis.numLanders = 3;
    };
    struct StateValue {
        const char* name;
        int value;
    };
    // One review: the ship's fit, the bomb state, the races set as allies, the escort's worth (0
    // for no escort), further states, and the phrases expected from choice 253 alone.
    struct Case {
        const char* name;
        std::function<void()> fit;
        int bomb;
        std::vector<uint16_t> allies;
        uint32_t escortValue;  // at least
        std::vector<StateValue> states;
        std::vector<int> phrases;
    };
    // 154 opens each review. Basic shortfalls close with 155, or with 156 when 3000 units are at
    // hand. Without allies 158 follows; allies bring 159 and then a verdict on the escort: 160 if
    // small, 162 if small with money for more, 161 if large. Allies 2 and 6 are reviewed like
    // none, while 3 and 6 count. With bomb state 2 even a bare ship goes straight to 166.
    const std::vector<Case> cases = {
        {"short of everything", bare, 0, {}, 0, {}, {154, 176, 178, 180, 182, 184, 186, 188, 189, 191, 155}},
        {"enough money to mend it", [&] { bare(); sis.resUnits = 3000; }, 0, {}, 0, {},
         {154, 176, 178, 180, 182, 184, 186, 188, 189, 191, 156}},
        {"ready, no allies", ready, 0, {}, 0, {}, {154, 157, 158}},
        {"ready, race 2 does not count", ready, 0, {2, 6}, 0, {}, {154, 157, 158}},
        {"ready, allies, a small escort", ready, 0, {3, 6}, 0, {}, {154, 157, 159, 160}},
        {"a small escort and the money for more", [&] { ready(); sis.resUnits = 3000; }, 0, {3, 6}, 0, {},
         {154, 157, 159, 162}},
        {"ready, a large escort: every shortfall of the full fit", ready, 0, {3, 6}, 6000, {},
         {154, 157, 159, 161, 177, 179, 181, 183, 185, 187, 190, 192, 193}},
        {"fully equipped, Valdecor not known", full, 0, {3, 6}, 6000, {}, {154, 166, 159, 161, 163}},
        {"fully equipped, the bomb still to find", full, 0, {3, 6}, 6000, {{"AWARE_OF_VALDECOR", 1}},
         {154, 166, 159, 161, 165, 168}},
        {"fully equipped, the bomb aboard", full, 0, {3, 6}, 6000,
         {{"AWARE_OF_VALDECOR", 1}, {"HOLLEK_BOMB", 1}, {"HOLLEK_BOMB_ON_SHIP", 1}},
         {154, 166, 159, 161, 165, 169}},
        {"the bomb skips the basic check", bare, 2, {}, 0, {}, {154, 166, 172, 170}},
        {"the bomb and a strong escort", bare, 2, {}, 20000, {}, {154, 166, 172, 173, 171}},
        {"the bomb, a strong escort and the pet", bare, 2, {}, 20000, {{"TALKING_PET_ON_SHIP", 1}},
         {154, 166, 172, 173, 174}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        // Everything a case sets comes after Reset, which would otherwise empty the escort and
        // clear the states and alliances again.
        c.fit();
        setGameState("STARBASE_VISITED", 1);
        for (uint16_t r : c.allies)
            GetRaceFleet(r)->allianceState = 1;
        if (c.escortValue > 0) {
            // The escort of the costliest ships, so that twelve reach the worth.
            uint16_t costliest = 7;
            uint32_t most = 0;
            // Tries one ship of each race in an empty escort and keeps the race with the highest
            // worth, passing over races that cannot be added. A worth of 20000 from twelve ships
            // needs about 1667 per ship, so a cheap race might run out of room first.
            for (uint16_t r = 0; r <= 26; ++r) {
                ReinitQueue(&GlobData.escortQueue);
                if (AddEscortShips(r, 1) == 1 && TotalEscortValue() > most) {
                    most = TotalEscortValue();
                    costliest = r;
                }
            }
            ReinitQueue(&GlobData.escortQueue);
            // Adds ships until the worth is reached, so the total may overshoot by part of one
            // ship. The ASSERT also ends the loop: in a full escort the worth would stop rising.
            while (TotalEscortValue() < c.escortValue)
                ASSERT_EQ(AddEscortShips(costliest, 1), 1) << "no room for an escort of that worth";
        }
        for (const StateValue& v : c.states)
            setGameState(v.name, v.value);
        setGameState("VYLLIX_BOMB_STATE", c.bomb);
        StartTalk();
        Choose(197);
        Choose(200);
        // Drops the opening and the two menu answers, so that just the review is compared.
        g_speech = commtest::SpeechLog{};
        Choose(253);
        EXPECT_EQ(g_speech.phrases, c.phrases);
        EXPECT_EQ(Offered(), (std::vector<int>{211, 212, 213, 203}));
        EndTalk();
    }
}

}  // namespace

namespace {

// The generated texts of the restored starbase's question tree: the first
// phrase the commander says after each question is about what was asked.
class StarbaseTexts : public StarbaseComm {
protected:
    // The texts are read before the conversation fixture is set up. A failed or short load shows
    // up in the size check at the start of the test.
    void SetUp() override
    {
        texts_ = commtest::GeneratedPhrases("comm.starbase.dialogue");
        StarbaseComm::SetUp();
    }
    // Phrase n is at index n - 1.
    std::vector<std::string> texts_;
};

TEST_F(StarbaseTexts, EveryAnswerOfTheQuestionTreeIsAboutItsQuestion)
{
    ASSERT_GE(texts_.size(), 253u);
    // Words that must occur in the captain's question and in the commander's first phrase after
    // it. They are written in lower case because both texts are lowered before the search.
    struct Topic {
        const char* question;
        const char* answer;
    };
    const std::map<int, Topic> topics = {
        {198, {"about the base", "about the base"}}, {199, {"about the stars", "about the stars"}},
        {200, {"about my mission", "about your mission"}}, {204, {"crew", "crew"}}, {205, {"built", "built"}},
        {206, {"reactor", "reactor"}}, {207, {"make", "make"}}, {208, {"shipyard", "shipyard"}},
        {209, {"crews", "crews"}}, {210, {"fuel", "fuel"}}, {202, {"enough about the base", "enough about the base"}},
        {219, {"which stars", "which stars"}}, {225, {"charts", "charts"}}, {223, {"old allies", "old allies"}},
        {224, {"other species", "other species"}}, {226, {"enough about those stars", "enough about those stars"}},
        {220, {"precursors", "precursors"}}, {221, {"science", "science"}},
        {222, {"enough about the stars", "enough about the stars"}}, {227, {"rindak", "rindak"}},
        {228, {"hollek", "hollek"}}, {229, {"plim", "plim"}}, {230, {"fenlimbop", "fenlimbop"}},
        {231, {"zibbit", "zibbit"}}, {232, {"kessik", "kessik"}},
        {233, {"enough about the old allies", "enough about the old allies"}}, {234, {"corvath", "corvath"}},
        {235, {"dravvi", "dravvi"}}, {236, {"nuvari", "nuvari"}}, {237, {"sorvane", "sorvane"}},
        {238, {"harnask", "harnask"}}, {239, {"vyllix", "vyllix"}}, {240, {"lyssane", "lyssane"}},
        {241, {"enough about the other species", "enough about the other species"}},
        {242, {"scientists", "scientists"}}, {243, {"biological data", "biological data"}},
        {244, {"landers", "landers"}}, {245, {"enough about science", "enough about science"}},
        {246, {"leave us", "left us"}}, {247, {"relics", "relics"}}, {248, {"where did", "where they went"}},
        {249, {"drive", "drive"}}, {250, {"enough about the precursors", "enough about the precursors"}},
        {211, {"mission", "mission"}}, {212, {"earth", "earth"}}, {213, {"final battle", "final battle"}},
        {203, {"enough about the mission", "enough about the mission"}}, {214, {"enemy", "enemy"}},
        {215, {"hierarchy", "hierarchy"}}, {216, {"fleets", "fleets"}}, {217, {"fight", "fight"}},
        {252, {"battle platform", "battle platform"}}, {218, {"enough about the enemy", "enough about the enemy"}},
    };
    // One walk for each main menu, from the choice that opens it to the one that leaves it. The
    // order matters: 207 comes before 206, 208 before 209 and 213 before 214, since the later ones
    // are not offered until then, and each sub-menu is left through its own return before its
    // parent goes on.
    const std::vector<std::vector<int>> walks = {
        {198, 204, 205, 207, 206, 208, 209, 210, 202},
        {199, 219, 225, 223, 227, 228, 229, 230, 231, 232, 233, 224, 234, 235, 236, 237, 238, 239, 240, 241, 226,
         220, 246, 247, 248, 249, 250, 221, 242, 243, 244, 245, 222},
        {200, 211, 212, 213, 214, 215, 216, 217, 252, 218, 203},
    };
    std::map<int, int> asked;
    for (const std::vector<int>& walk : walks) {
        SCOPED_TRACE(walk.front());
        Reset();
        setGameState("STARBASE_VISITED", 1);
        // Starts the talk directly and not through StartTalk, so that the log holds the generated
        // words and not just numbers. The flag StartTalk would set is therefore set here.
        Start(CONV_STARBASE, static_cast<int>(texts_.size()), &texts_);
        g_commTalkDone = true;
        Choose(197);
        for (int choice : walk) {
            // The log grows through the whole walk, so its size before the choice is the index of
            // the first phrase of the answer. The ASSERT below makes sure that phrase exists
            // before it is read.
            const size_t before = g_speech.texts.size();
            Choose(choice);
            ASSERT_GT(g_speech.texts.size(), before) << "no answer to " << choice;
            const auto topic = topics.find(choice);
            ASSERT_NE(topic, topics.end()) << choice;
            const std::string question = commtest::Lower(texts_[static_cast<size_t>(choice - 1)]);
            const std::string answer = commtest::Lower(g_speech.texts[before]);
            EXPECT_NE(question.find(topic->second.question), std::string::npos)
                << "question " << choice << ": " << question;
            EXPECT_NE(answer.find(topic->second.answer), std::string::npos)
                << "answer to " << choice << " (" << question << "): " << answer;
            // Looks for the answer among the phrases that are not the captain's. This catches an
            // answer taken from a captain's line, which could pass the topic check by repeating
            // the question's words. One match is enough if a text occurs twice.
            bool saidByTheStarbase = false;
            for (size_t n = 1; n <= texts_.size(); ++n)
                saidByTheStarbase |= texts_[n - 1] == g_speech.texts[before] && !captainlines::IsCaptainLine("starbase", int(n));
            EXPECT_TRUE(saidByTheStarbase) << "answer to " << choice << ": " << answer;
            ++asked[choice];
        }
        EndTalk();
    }
    // The reverse of the lookup in the walk: a topic added to the table but left out of the walks
    // fails here. Indexing the map with a question never asked yields 0, so the check reports it
    // by number.
    for (const auto& [n, topic] : topics)
        EXPECT_GT(asked[n], 0) << "question " << n << " never asked";
}

}  // namespace

}  // namespace starbase_comm_test
