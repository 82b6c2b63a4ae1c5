// The starbase visit: the conversations it starts, the menu's moves and
// choices, leaving, and the time that passes at the base.
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "fakes/scoped_screen_fade.h"
#include "core/options/option_globals.h"
#include "fakes/manual_clock.h"
#include "game/game_fixture.h"
#include "game/starbase/starbase_menu_state.h"
#include "game/starbase/starbase_visit.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_activity.h"
#include "game/state/game_state.h"
#include "game/state/star_data.h"
#include "game/ui/input_loop.h"
#include "graphics/frames/screen_fade.h"

namespace starbase_visit_test {

namespace {

// Conversation ids in the order they were started. This is global because Talk is handed to the
// visit as a plain function pointer and has no fixture to write to; SetUp empties it for each
// test.
std::vector<int> g_talks;
// A position in g_talks counted from one, not a conversation id; 0xFFFF lies far beyond the few
// talks held here, so no abort is asked for.
uint16_t g_abortAtTalk = 0xFFFF;  // the talk whose end asks for an abort
int Talk(int id)
{
    g_talks.push_back(id);
    // The id is already recorded, so the size is this talk's own position: with g_abortAtTalk at
    // 3, the talks 2, 14, 2 raise the flag as the last one returns.
    if (g_talks.size() == g_abortAtTalk)
        SetActivityFlags(CHECK_ABORT);
    return 1;
}

// Runs the visit on a started game with Talk in place of the real conversations. The globals that
// steer it are saved in SetUp and put back in TearDown, so a test may change them freely.
class StarbaseVisit : public gametest::GameTest {
protected:
    void SetUp() override
    {
        gametest::GameTest::SetUp();
        StartGame();
        // Held in an optional so that TearDown can end the fake fade before the base fixture is
        // torn down; a plain member would outlive that call.
        fade_.emplace();
        savedServices_ = g_starbaseServices;
        g_starbaseServices = StarbaseServices{Talk, nullptr};
        g_talks.clear();
        g_abortAtTalk = 0xFFFF;
        savedActivity_ = GameActivity.load();
        savedNext_ = NextActivity.load();
        savedOrbiting_ = g_optOrbitingPlanets;
        g_optOrbitingPlanets = 0;
        GameActivity = ACTIVITY_SOLAR_SYSTEM | START_ENCOUNTER;
        NextActivity = 0;
        // Zeroed so that a test needs to set only the states its case depends on.
        for (const char* p : {"STARBASE_AVAILABLE", "PROBE_GOSTRANE_ENCOUNTER", "GLOBAL_FLAGS_AND_DATA",
                              "MOONBASE_ON_SHIP", "VYLLIX_BOMB_STATE", "STARBASE_VISITED"})
            setGameState(p, 0);
        ClearKeys();
    }
    void TearDown() override
    {
        ClearKeys();
        g_optOrbitingPlanets = savedOrbiting_;
        g_starbaseServices = savedServices_;
        GameActivity = savedActivity_;
        NextActivity = savedNext_;
        fade_.reset();
        gametest::GameTest::TearDown();
    }
    static void ClearKeys()
    {
        for (auto& c : RepeatedInputState.cells)
            c = 0;
    }
    // Runs one pass of the menu with a single key down and returns its answer: 1 while the menu
    // goes on, 0 when it is left. Clearing on both sides keeps one press from leaking into the
    // next.
    static int Press(StarbaseMenuState* m, int key)
    {
        ClearKeys();
        RepeatedInputState.cells[MenuCell(key)] = 1;
        const int r = DoStarbaseMenu(&m->base);
        ClearKeys();
        return r;
    }
    StarbaseServices savedServices_{};
    uint16_t savedActivity_ = 0, savedNext_ = 0;
    int32_t savedOrbiting_ = 0;
    fakes::ManualClock clock_;
    std::optional<fakes::ScopedScreenFade> fade_;
};

TEST_F(StarbaseVisit, AFirstVisitWithoutTheProbeEndsAfterTheCommanderBackInFlight)
{
    setGameState("STARBASE_VISITED", 1);
    VisitStarbase();
    EXPECT_EQ(g_talks, (std::vector<int>{2}));
    EXPECT_EQ(getGameState("GLOBAL_FLAGS_AND_DATA"), 0u);
    EXPECT_EQ(GameActivity.load(), CHECK_LOAD);
    EXPECT_EQ(NextActivity.load(), START_INTERPLANETARY | ACTIVITY_SOLAR_SYSTEM);
}

TEST_F(StarbaseVisit, AnAbortInTheFirstTalkLeavesTheWordsToTheGameLoop)
{
    // Position 1 is the first talk. NextActivity must then keep the 0 from SetUp, whereas the same
    // visit without an abort queues interplanetary flight.
    g_abortAtTalk = 1;
    VisitStarbase();
    EXPECT_EQ(g_talks, (std::vector<int>{2}));
    EXPECT_TRUE(ActivityFlagsSet(CHECK_ABORT));
    EXPECT_EQ(NextActivity.load(), 0);
}

TEST_F(StarbaseVisit, TheProbeEncounterBringsAGostraneShipBetweenTwoTalks)
{
    setGameState("PROBE_GOSTRANE_ENCOUNTER", 1);
    g_abortAtTalk = 3;  // ends the visit before the menu
    VisitStarbase();
    EXPECT_EQ(g_talks, (std::vector<int>{2, 14, 2}));
    // Fatal on purpose: the queue's head is dereferenced just below.
    ASSERT_EQ(CountLinks(&GlobData.npcShipQueue), 1u);
    const ShipFragment* ship = LinkAs<ShipFragment>(GlobData.npcShipQueue.head);
    EXPECT_EQ(ship->crew, 7);
    EXPECT_EQ(ship->raceIndex, 255);
}

TEST_F(StarbaseVisit, TheMenuWrapsAndLeavingMarksTheBaseUnvisited)
{
    StarbaseMenuState m{};
    m.base.inputFunc = DoStarbaseMenu;
    // Marked as set up already, so that the first press is taken as a key.
    m.initialised = 1;
    m.item = STARBASE_TALK;
    // Each row starts from the item the row before reached: left from Talk wraps to Leave, right
    // wraps back to Talk, and the last two downs reach Outfit and Shipyard.
    const struct { int key; uint8_t item; } moves[] = {
        {KEY_MENU_LEFT, STARBASE_LEAVE}, {KEY_MENU_RIGHT, STARBASE_TALK}, {KEY_MENU_UP, STARBASE_LEAVE},
        {KEY_MENU_DOWN, STARBASE_TALK},  {KEY_MENU_DOWN, STARBASE_OUTFIT}, {KEY_MENU_DOWN, STARBASE_SHIPYARD},
    };
    for (const auto& mv : moves) {
        EXPECT_EQ(Press(&m, mv.key), 1);
        EXPECT_EQ(m.item, mv.item);
    }
    // Talk: the commander speaks, the menu is drawn anew afterwards.
    m.item = STARBASE_TALK;
    EXPECT_EQ(Press(&m, KEY_MENU_SELECT), 1);
    EXPECT_EQ(g_talks, (std::vector<int>{2}));
    EXPECT_EQ(m.initialised, 0);
    EXPECT_EQ(m.item, STARBASE_TALK);
    EXPECT_EQ(getGameState("GLOBAL_FLAGS_AND_DATA"), 255u);
    // The talk reset this to 0; it is set again so that the next press acts on a menu that is
    // ready.
    m.initialised = 1;
    // Set to 1 first, as SetUp left it at 0 and the check after leaving would otherwise prove
    // nothing.
    setGameState("STARBASE_VISITED", 1);
    m.item = STARBASE_LEAVE;
    EXPECT_EQ(Press(&m, KEY_MENU_SELECT), 0);
    EXPECT_EQ(getGameState("STARBASE_VISITED"), 0u);
}

TEST_F(StarbaseVisit, AnAbortLeavesTheMenuWithoutTouchingTheVisit)
{
    StarbaseMenuState m{};
    m.initialised = 1;
    m.item = STARBASE_OUTFIT;
    setGameState("STARBASE_VISITED", 1);
    SetActivityFlags(CHECK_ABORT);
    EXPECT_EQ(DoStarbaseMenu(&m.base), 0);
    // The light moves to Leave as if that had been chosen, yet STARBASE_VISITED keeps its 1; only
    // the chosen Leave in the test above clears it.
    EXPECT_EQ(m.item, STARBASE_LEAVE);
    EXPECT_EQ(getGameState("STARBASE_VISITED"), 1u);
}

TEST_F(StarbaseVisit, TheBombIsFittedInFourteenDaysWithTheFlagshipAtTheCentre)
{
    setGameState("VYLLIX_BOMB_STATE", 2);
    // Only the difference is checked, so the date the game starts on does not matter.
    const long double before = GameClockDaysElapsed();
    CompleteBombInstallation();
    EXPECT_NEAR(static_cast<double>(GameClockDaysElapsed() - before), 14.0, 1e-9);
    int cx = 0;
    int cy = 0;
    InterplanetaryCentre(&cx, &cy);
    EXPECT_EQ(GlobData.ipLocationX, cx);
    EXPECT_EQ(GlobData.ipLocationY, cy);
    EXPECT_EQ(getGameState("VYLLIX_BOMB_STATE"), 3u);
    EXPECT_EQ(g_currentStar, nullptr);
    EXPECT_EQ(GameActivity.load(), CHECK_LOAD);
    EXPECT_EQ(NextActivity.load(), START_INTERPLANETARY | ACTIVITY_SOLAR_SYSTEM);
}

TEST_F(StarbaseVisit, TheFlagshipWaitsOnTheStarbaseOrbitWithOrbitingPlanets)
{
    g_optOrbitingPlanets = 1;
    GlobData.ipLocationX = -1;
    GlobData.ipLocationY = -1;
    PassStarbaseTime();
    int cx = 0;
    int cy = 0;
    InterplanetaryCentre(&cx, &cy);
    const int dx = GlobData.ipLocationX - cx;
    const int dy = GlobData.ipLocationY - cy;
    // On the ellipse of the orbit: 35 across, half that down.
    EXPECT_LE(dx * dx, 35 * 35);
    // Half of 35 is 17.5, rounded up to 18 for whole coordinates.
    EXPECT_LE(dy * dy, 18 * 18);
    // On the ellipse dx² + 4dy² is 35² = 1225. Whole coordinates fall a little short, for instance
    // (24, 12) gives 1152, so the bound is 1089 - 140 = 949. A flagship left at the centre would
    // give 0 and fail.
    EXPECT_GE(dx * dx + 4 * dy * dy, 33 * 33 - 4 * 35);
    g_optOrbitingPlanets = 0;
    // With the option off the position must stay as it was, so any recognisable value will do.
    GlobData.ipLocationX = 7;
    PassStarbaseTime();
    EXPECT_EQ(GlobData.ipLocationX, 7);
}

}  // namespace

}  // namespace starbase_visit_test
