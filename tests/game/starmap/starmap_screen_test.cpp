// The star map screen's rules on a new game of the default universe: the
// per-star flags, the fuel to a point, the destination and the warp, the
// autopilot's start point, the teleport, the distance to Sol, the cursor's
// steps and title, and the star search.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/resources/string_table_resources.h"
#include "core/text/string_table.h"
#include "game/world/hyperspace_coords.h"
#include "game/world/star_flags.h"
#include "game/starmap/star_search.h"
#include "game/starmap/starmap_autopilot.h"
#include "game/starmap/starmap_cursor.h"
#include "game/starmap/starmap_drawing.h"
#include "game/starmap/starmap_screen.h"
#include "game/starmap/starmap_view.h"
#include "game/hyperspace/quasispace.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_hooks.h"
#include "game/state/kernel_globals.h"
#include "game/state/teleport.h"
#include "game/ui/sis_status_text.h"
#include "game/world/planet_scan.h"
#include "game/ui/sol_distance.h"
#include "fakes/manual_clock.h"
#include "game/ui/input_loop.h"
#include "core/runtime/timing.h"
#include "game/hyperspace/hyperspace_harness.h"
#include "core/startup/startup_globals.h"
#include "graphics/files/gfx_resources.h"
#include "graphics/frames/context.h"
#include "graphics/frames/draw_image.h"
#include "graphics/frames/drawable.h"
#include "graphics/test_support.h"
#include "graphics/text/font.h"

namespace starmap_screen_test {

namespace {

// Starts a new game for each test and brings the map's globals, the options and the game strings
// to a known state. Tests may change those options freely, since TearDown writes the saved values
// back.
class StarMap : public testing::Test {
protected:
    void SetUp() override
    {
        // TearDown restores these by index, so a new option has to be added in the same place in
        // both lists.
        const int32_t now[5] = {g_optBubbleWarp, g_optInfiniteFuel, g_optSmartAutoPilot, g_optAdvancedAutoPilot,
                                g_optTextGradients};
        std::memcpy(saved_, now, sizeof saved_);
        g_optBubbleWarp = g_optInfiniteFuel = g_optSmartAutoPilot = g_optAdvancedAutoPilot = 0;
        // With 2 the search tests separate a prefix from its cluster by a space; with 1 they type
        // a tab.
        g_optTextGradients = 2;
        ASSERT_TRUE(hypertest::StartGame());
        savedStrings_ = GameStrings;
        GameStrings = StringTable_firstEntry(LoadStringTableResource("text.kelvast"));
        ASSERT_NE(GameStrings, nullptr);
        // Hyperspace is the ground state. Tests that switch to a solar system switch back before
        // they end.
        ReplaceActivityWord(ACTIVITY_HYPERSPACE);
        g_mapZoom = 0;
        g_mapViewCenter = MAP_HOME_CENTER;
        g_mapDisplayMode = 0;
        g_mapTitleText[0] = 0;
        g_currentStar = nullptr;
        // A target of -1, -1 stands for no destination.
        GlobData.autopilotTargetX = GlobData.autopilotTargetY = -1;
        // The flagship's marker pulses on a clock of its own: from its first
        // step, whatever map ran before.
        ResetShipMarker();
    }
    void TearDown() override
    {
        ResetShipMarker();
        // GameStrings points at the first entry, not at the table, so the table is looked up from
        // it. This has to happen before the saved pointer goes back, because the fixture keeps no
        // other pointer to the loaded table.
        StringTable_destroy(StrEntry_table(GameStrings));
        GameStrings = savedStrings_;
        hypertest::EndGame();
        g_optBubbleWarp = saved_[0];
        g_optInfiniteFuel = saved_[1];
        g_optSmartAutoPilot = saved_[2];
        g_optAdvancedAutoPilot = saved_[3];
        g_optTextGradients = saved_[4];
    }
    // Returns the first star whose cluster name matches exactly, case included, or -1 if there is
    // none. A negative prefix accepts any star of the cluster; otherwise namePrefix has to match
    // too.
    static int IndexOfCluster(const char* name, int prefix)
    {
        for (int i = 0; i < NUM_HYPER_STARS; ++i) {
            const char* c = GameString(g_starArray[i].clusterName);
            if (c && std::strcmp(c, name) == 0 && (prefix < 0 || g_starArray[i].namePrefix == prefix))
                return i;
        }
        return -1;
    }
    static std::string NameOf(int star)
    {
        char buf[128];
        FormatStarName(&g_starArray[star], buf, sizeof buf);
        return buf;
    }
    int32_t saved_[5] = {};
    StringEntry* savedStrings_ = nullptr;
};

TEST_F(StarMap, StarFlagsAreBitsOfThirtyTwoStarProperties)
{
    EXPECT_EQ(TestStarFlag(40, STAR_FLAG_MARKER), 0);
    ToggleStarFlag(40, STAR_FLAG_MARKER);
    EXPECT_EQ(TestStarFlag(40, STAR_FLAG_MARKER), 1);
    // Each state word holds 32 stars: star 40 falls in word 40 / 32 = 1, at bit 40 - 32 = 8.
    EXPECT_EQ(getGameState("SYS_PLYR_MARKER_01"), 1u << 8);
    EXPECT_EQ(TestStarFlag(40, STAR_FLAG_VISITED), 0);
    g_currentStar = &g_starArray[40];
    // Index -1 stands for the current star, so this reads star 40 through g_currentStar.
    EXPECT_EQ(TestStarFlag(-1, STAR_FLAG_MARKER), 1);
    ToggleStarFlag(-1, STAR_FLAG_MARKER);
    EXPECT_EQ(TestStarFlag(40, STAR_FLAG_MARKER), 0);
    // No current star, or no such star: nothing to read or flip.
    g_currentStar = nullptr;
    ToggleStarFlag(-1, STAR_FLAG_MARKER);
    ToggleStarFlag(-2, STAR_FLAG_MARKER);
    ToggleStarFlag(NUM_STAR_RECORDS, STAR_FLAG_MARKER);
    EXPECT_EQ(TestStarFlag(-1, STAR_FLAG_MARKER), 0);
    // Both words are read whole, so a stray flip of any star from 0 to 63 would show, not just one
    // of star 40.
    EXPECT_EQ(getGameState("SYS_PLYR_MARKER_00"), 0u);
    EXPECT_EQ(getGameState("SYS_PLYR_MARKER_01"), 0u);
}

// Leaving the map with the advanced autopilot weighs a route through the
// portal nearest the destination: known portals only (every portal on
// easy), and only when it saves the difficulty's margin.
TEST_F(StarMap, ThePortalRouteTakesOnlyKnownPortalsThatSaveEnough)
{
    g_optAdvancedAutoPilot = 1;
    setGameState("PORTAL_SPAWNER_ON_SHIP", 1);
    GlobData.sis.fuel = 100000;
    struct Case {
        const char* what;
        uint8_t difficulty;
        // Bit n stands for portal n counted from A, so 1u << 2 is C and 1u << 13 is N.
        uint32_t known;
        int16_t tx, ty;  // the destination
        int portal;      // the portal taken, -1 none
    };
    // From (1000, 1000); portal C's hyperspace end is (9211, 6104), portal
    // N's (9735, 3153).
    const Case cases[] = {
        {"normal, no portal known", 0, 0, 9211, 6104, -1},
        {"hard, no portal known", 2, 0, 9211, 6104, -1},
        {"easy: every portal counts", 1, 0, 9211, 6104, 2},
        {"normal, C known", 0, 1u << 2, 9211, 6104, 2},
        {"normal, only N known: N is the nearest known", 0, 1u << 13, 9211, 6104, 13},
        {"normal, C known but the destination is near", 0, 1u << 2, 1500, 1000, -1},
    };
    for (const Case& c : cases) {
        GlobData.sis.difficulty = c.difficulty;
        setGameState("KNOW_QS_PORTAL", c.known);
        // Each case starts with no route planned: -1 in the four coordinates and 0 in the counter,
        // the only name here that begins with 'P'. Without this a route from one case would pass
        // for the next one's.
        for (const char* p : {"ADV_AUTOPILOT_SAVE_X", "ADV_AUTOPILOT_SAVE_Y", "ADV_AUTOPILOT_QUASI_X",
                              "ADV_AUTOPILOT_QUASI_Y", "PORTAL_COUNTER"})
            setGameState(p, p[0] == 'P' ? 0 : -1);
        PutFlagshipAt(1000, 1000);
        GlobData.autopilotTargetX = c.tx;
        GlobData.autopilotTargetY = c.ty;
        // Leaving the map is what weighs the route, so the flagship, the destination and the known
        // portals must all be set by now.
        StarMapCancel();
        if (c.portal < 0) {
            // Game states come back unsigned; the cast is what lets a stored -1 compare equal to
            // -1.
            EXPECT_EQ(int32_t(getGameState("ADV_AUTOPILOT_SAVE_X")), -1) << c.what;
            EXPECT_EQ(int32_t(getGameState("ADV_AUTOPILOT_QUASI_X")), -1) << c.what;
            EXPECT_EQ(getGameState("PORTAL_COUNTER"), 0u) << c.what;
            continue;
        }
        // The real destination is put aside in the SAVE pair, while the QUASI pair holds the place
        // of the portal's own star in quasispace. That star's record is found at QUASI_STAR_BASE
        // plus the portal's number.
        EXPECT_EQ(int32_t(getGameState("ADV_AUTOPILOT_SAVE_X")), c.tx) << c.what;
        EXPECT_EQ(int32_t(getGameState("ADV_AUTOPILOT_SAVE_Y")), c.ty) << c.what;
        EXPECT_EQ(int32_t(getGameState("ADV_AUTOPILOT_QUASI_X")), g_starArray[QUASI_STAR_BASE + c.portal].x) << c.what;
        EXPECT_EQ(int32_t(getGameState("ADV_AUTOPILOT_QUASI_Y")), g_starArray[QUASI_STAR_BASE + c.portal].y) << c.what;
        EXPECT_EQ(getGameState("PORTAL_COUNTER"), 1u) << "the spawner opens the portal at once: " << c.what;
    }
    GlobData.sis.difficulty = 0;
    setGameState("PORTAL_SPAWNER_ON_SHIP", 0);
    setGameState("PORTAL_COUNTER", 0);
}

// A map pass with a key held keeps the cursor's pace of 14 ticks, whether a
// direction or another key (a zoom key at the deepest zoom) is held; one
// with no key held returns at once to wait for input.
TEST_F(StarMap, APassWithAKeyHeldKeepsTheCursorsPace)
{
    struct MapPass {  // the screen's own loop record: the loop state, then "started"
        // base comes first because DoStarMapInput is handed only its address, and started has to
        // follow it as in the screen's own record.
        MenuLoopState base;
        uint16_t started;
    };
    struct Case {
        const char* what;
        int key;  // -1: none
        bool paced;
    };
    const Case cases[] = {
        {"zoom in held at the deepest zoom", KEY_MENU_ZOOM_IN, true},
        {"a direction held", KEY_MENU_UP, true},
        {"nothing held", -1, false},
    };
    // Time stands on a manual clock, so the ticks measured below are those the pass itself waits,
    // not the speed of the machine.
    fakes::ManualClock clock(3000);
    PutFlagshipAt(1000, 1000);
    for (const Case& c : cases) {
        g_mapZoom = MAP_ZOOM_MAX;
        g_mapCursor = Point{1000, 1000};
        // Clears held and repeated keys alike, so that a key from the previous case cannot make
        // the "nothing held" pass look busy.
        for (auto* st : {&HeldInputState, &RepeatedInputState})
            for (auto& cell : st->cells)
                cell = 0;
        // The cells are indexed by what MenuCell makes of a key, not by the key constant itself.
        if (c.key >= 0)
            HeldInputState.cells[MenuCell(c.key)] = 1;
        MapPass pass{};
        pass.started = 1;
        const TimeCount before = TimeCount_now();
        EXPECT_EQ(DoStarMapInput(&pass.base), 1) << c.what;
        const TimeCount took = TimeCount_now() - before;
        if (c.paced) {
            EXPECT_GE(took, 14u) << c.what;
        } else {
            EXPECT_LT(took, 14u) << c.what;
        }
        // No case may change the zoom, not even zoom in, which is already at its limit.
        EXPECT_EQ(g_mapZoom, MAP_ZOOM_MAX) << c.what;
    }
    for (auto& cell : HeldInputState.cells)
        cell = 0;
    g_mapZoom = 0;
}

TEST_F(StarMap, FuelToThePointUnderTheCursor)
{
    PutFlagshipAt(1000, 1000);
    struct Case {
        Point cursor;
        uint16_t fuel;
        const char* shown;
    };
    // The cost is the distance cut to a whole number plus 5, but 0 when the flagship is already
    // there. (1300, 1400) is 500 away and costs 505; (0, 0) is 1414.2 away and costs 1419. The
    // text shows hundredths cut to one decimal, so 1419 reads 14.1 and 6 reads 0.0.
    const Case cases[] = {{{1000, 1000}, 0, "Fuel: 0.0"}, {{1001, 1000}, 6, "Fuel: 0.0"}, {{1100, 1000}, 105, "Fuel: 1.0"},
                          {{1300, 1400}, 505, "Fuel: 5.0"}, {{0, 0}, 1419, "Fuel: 14.1"}};
    for (const Case& c : cases) {
        g_mapCursor = c.cursor;
        EXPECT_EQ(FuelToReach(c.cursor), c.fuel) << c.cursor.x << "," << c.cursor.y;
        char text[64];
        FormatFuelToCursor(text, sizeof text);
        EXPECT_STREQ(text, c.shown);
    }
    // In quasispace travel costs nothing, whatever the distance.
    setGameState("QUENDEL_SPACE_SIDE", 2);
    EXPECT_EQ(FuelToReach(Point{1300, 1400}), 0);
    setGameState("QUENDEL_SPACE_SIDE", 0);
}

TEST_F(StarMap, SelectSetsMovesAndClearsTheDestination)
{
    PutFlagshipAt(1000, 1000);
    g_mapCursor = Point{2000, 3000};
    // True means that the map stays open; the warp test below gets false when it closes.
    EXPECT_TRUE(StarMapSelect());
    EXPECT_EQ(GlobData.autopilotTargetX, 2000);
    EXPECT_EQ(GlobData.autopilotTargetY, 3000);
    g_mapCursor = Point{2100, 3000};
    EXPECT_TRUE(StarMapSelect());
    EXPECT_EQ(GlobData.autopilotTargetX, 2100);
    // The cursor has not moved since the last call, so selecting the destination a second time
    // clears it.
    EXPECT_TRUE(StarMapSelect());
    EXPECT_FALSE(MapDestinationSet());
}

TEST_F(StarMap, TheWarpCheatJumpsAtOnceWithInfiniteFuel)
{
    PutFlagshipAt(1000, 1000);
    const StarRecord& star = g_starArray[77];
    g_mapCursor = Point{star.x, star.y};
    g_optBubbleWarp = g_optInfiniteFuel = 1;
    // Cleared first, so that finding the flag set afterwards proves that the warp asked to enter
    // the system.
    ClearActivityFlags(START_INTERPLANETARY);
    EXPECT_FALSE(StarMapSelect()) << "the map closes";
    EXPECT_EQ(FlagshipUniversePosition().x, star.x);
    EXPECT_EQ(FlagshipUniversePosition().y, star.y);
    // Arriving exactly on a star makes it the current one, which is why the cursor was placed on
    // the star's own coordinates.
    EXPECT_EQ(g_currentStar, &g_starArray[77]);
    EXPECT_TRUE(ActivityFlagsSet(START_INTERPLANETARY));
    EXPECT_FALSE(MapDestinationSet());
}

// The paid warp flies to the destination: it is the destination's distance
// that costs fuel, not the cursor's.
TEST_F(StarMap, ThePaidWarpChargesTheDestinationsDistance)
{
    PutFlagshipAt(1000, 1000);
    GlobData.sis.fuel = 3000;
    GlobData.autopilotTargetX = 1300;
    GlobData.autopilotTargetY = 1400;  // 505 away
    g_mapCursor = Point{1001, 1000};   // 6 away
    g_optBubbleWarp = 1;
    StarMapCancel();
    // 300 across and 400 up make 500, plus 5. Charging by the cursor would have taken only 6.
    EXPECT_EQ(GlobData.sis.fuel, 3000u - 505u);
    EXPECT_EQ(FlagshipUniversePosition().x, 1300);
    EXPECT_FALSE(MapDestinationSet());

    // Not enough fuel for the destination: no warp, the destination stays.
    GlobData.sis.fuel = 400;
    GlobData.autopilotTargetX = 1600;
    GlobData.autopilotTargetY = 1700;
    // The destination is now 300 by 300 away, 424 + 5 = 429, more than the 400 left. The cursor is
    // 1 away and would cost 6, so a warp that asked for the cursor's fuel would wrongly go ahead.
    g_mapCursor = Point{1300, 1401};
    StarMapCancel();
    EXPECT_EQ(GlobData.sis.fuel, 400u);
    EXPECT_EQ(FlagshipUniversePosition().x, 1300);
    EXPECT_TRUE(MapDestinationSet());
}

// A paid warp from a solar system waits for the activity loop: the smart
// autopilot still records where the flagship left from, and no portal route
// takes the destination the warp jumps to.
TEST_F(StarMap, APaidWarpFromASystemStillRecordsTheSmartAutopilotsStart)
{
    ReplaceActivityWord(ACTIVITY_SOLAR_SYSTEM);
    const GameHooks savedHooks = g_gameHooks;
    // Static, because the hook is a plain function pointer: the lambda may not capture, but it can
    // still reach a static local. It is cleared on the next line since its value outlives a run of
    // the test.
    static void (*pending)(void) = nullptr;
    pending = nullptr;
    g_gameHooks.setPendingGameCallback = [](void (*callback)(void)) { pending = callback; };
    PutFlagshipAt(5000, 4000);
    GlobData.sis.fuel = 6000;
    GlobData.autopilotTargetX = 9211;
    GlobData.autopilotTargetY = 6104;
    // The cursor lies on the flagship, where the fuel cost is 0, so the charge checked below can
    // only come from the destination.
    g_mapCursor = Point{5000, 4000};
    g_optBubbleWarp = g_optSmartAutoPilot = g_optAdvancedAutoPilot = 1;
    setGameState("PORTAL_SPAWNER_ON_SHIP", 1);
    setGameState("KNOW_QS_PORTAL", 1u << 2);  // portal C, next to the destination: a route would be taken
    for (const char* p : {"LAST_LOCATION_X", "LAST_LOCATION_Y", "ADV_AUTOPILOT_SAVE_X", "ADV_AUTOPILOT_QUASI_X"})
        setGameState(p, -1);
    StarMapCancel();
    EXPECT_EQ(pending, TeleportToDestination) << "the warp waits for the activity loop";
    // From (5000, 4000) to (9211, 6104) is 4211 by 2104, a distance of 4707, plus 5. The fuel is
    // taken at once, although the jump itself is still pending.
    EXPECT_EQ(GlobData.sis.fuel, 6000u - 4712u);
    EXPECT_EQ(int32_t(getGameState("LAST_LOCATION_X")), 5000);
    EXPECT_EQ(int32_t(getGameState("LAST_LOCATION_Y")), 4000);
    EXPECT_EQ(GlobData.autopilotTargetX, 9211) << "the warp's destination is kept";
    EXPECT_EQ(GlobData.autopilotTargetY, 6104);
    EXPECT_EQ(int32_t(getGameState("ADV_AUTOPILOT_SAVE_X")), -1);
    // The replaced hook writes to this test's static, so the game's own hooks go back before
    // another test runs.
    g_gameHooks = savedHooks;
    setGameState("PORTAL_SPAWNER_ON_SHIP", 0);
    setGameState("KNOW_QS_PORTAL", 0);
    setGameState("LAST_LOCATION_X", -1);
    setGameState("LAST_LOCATION_Y", -1);
    ReplaceActivityWord(ACTIVITY_HYPERSPACE);
}

TEST_F(StarMap, LeavingWithADestinationRecordsTheSmartAutopilotsStart)
{
    PutFlagshipAt(4321, 1234);
    // -1 marks that nothing is recorded, so the first cancel can be seen to leave it alone and the
    // second to write the flagship's point.
    setGameState("LAST_LOCATION_X", -1);
    StarMapCancel();
    EXPECT_EQ(int32_t(getGameState("LAST_LOCATION_X")), -1) << "no destination";
    GlobData.autopilotTargetX = 100;
    GlobData.autopilotTargetY = 200;
    g_optSmartAutoPilot = 1;
    // The advanced autopilot with no portal known plans no route.
    g_optAdvancedAutoPilot = 1;
    setGameState("PORTAL_SPAWNER_ON_SHIP", 1);
    setGameState("KNOW_QS_PORTAL", 0);
    setGameState("ADV_AUTOPILOT_SAVE_X", -1);
    StarMapCancel();
    EXPECT_EQ(getGameState("LAST_LOCATION_X"), 4321u);
    EXPECT_EQ(getGameState("LAST_LOCATION_Y"), 1234u);
    EXPECT_EQ(int32_t(getGameState("ADV_AUTOPILOT_SAVE_X")), -1);
}

TEST_F(StarMap, TeleportInQuasispaceOnlyMovesTheFlagship)
{
    setGameState("QUENDEL_SPACE_SIDE", 2);
    GlobData.autopilotTargetX = 5000;
    GlobData.autopilotTargetY = 5100;
    // Cleared first, so the check after the teleport shows that no arrival at a solar system was
    // requested.
    ClearActivityFlags(START_INTERPLANETARY);
    TeleportToDestination();
    EXPECT_EQ(FlagshipUniversePosition().x, 5000);
    EXPECT_EQ(FlagshipUniversePosition().y, 5100);
    EXPECT_FALSE(ActivityFlagsSet(START_INTERPLANETARY));
    EXPECT_FALSE(MapDestinationSet());
    setGameState("QUENDEL_SPACE_SIDE", 0);
}

TEST_F(StarMap, DistanceToSolIsTheStarMapDistancePlusFive)
{
    const StarRecord* sol = g_plotMap[1].star;
    ASSERT_NE(sol, nullptr);
    PutFlagshipAt(sol->x, sol->y);
    // On Sol itself the extra 5 is not added, the same exception as in FuelToReach.
    EXPECT_EQ(DistanceToSol(), 0u);
    PutFlagshipAt(sol->x + 300, sol->y + 400);
    EXPECT_EQ(DistanceToSol(), 505u);
    setGameState("QUENDEL_SPACE_SIDE", 2);
    EXPECT_EQ(DistanceToSol(), 0u);
    setGameState("QUENDEL_SPACE_SIDE", 0);
    // In orbit, where the lander's fuel warning asks, the flagship's
    // hyperspace point still counts.
    ReplaceActivityWord(ACTIVITY_SOLAR_SYSTEM);
    EXPECT_EQ(DistanceToSol(), 505u);
    // The warning: red when the fuel left would not reach Sol, yellow with
    // less than 5 units to spare.
    EXPECT_EQ(LanderFuelLineMode(504, int32_t(DistanceToSol())), SIS_STATUS_DATE_RED);
    // The spare fuel decides: 505 - 505 = 0 and 1004 - 505 = 499 are below 500 hundredths, so
    // yellow, while 1005 leaves exactly 500 and needs no warning. 504 falls one short and is red.
    EXPECT_EQ(LanderFuelLineMode(505, int32_t(DistanceToSol())), SIS_STATUS_DATE_YELLOW);
    EXPECT_EQ(LanderFuelLineMode(1004, int32_t(DistanceToSol())), SIS_STATUS_DATE_YELLOW);
    EXPECT_EQ(LanderFuelLineMode(1005, int32_t(DistanceToSol())), 0);
    ReplaceActivityWord(ACTIVITY_HYPERSPACE);
}

TEST_F(StarMap, TheCursorMovesByTheSmallestVisibleStepAndStaysOnTheMap)
{
    g_mapCursor = Point{5000, 5000};
    MoveStarMapCursor(1, 0, nullptr);
    const int zoom0 = g_mapCursor.x - 5000;
    // The bounds lie around the width of one logical pixel: some 10000 universe units over 243
    // columns, about 41 each. A smaller step might leave the cursor on the same column.
    EXPECT_GE(zoom0, 38);
    EXPECT_LE(zoom0, 42);
    EXPECT_NE(UniverseToLogicalX(g_mapCursor.x), UniverseToLogicalX(5000));
    g_mapZoom = 4;
    g_mapViewCenter = Point{5000, 5000};
    g_mapCursor = Point{5000, 5000};
    // Window rows count downwards but universe y upwards, so a positive step lowers y. At zoom 4 a
    // row covers about 10000 / 227 / 16 = 2.75 units, hence a step of 2 or 3.
    MoveStarMapCursor(0, 1, nullptr);
    EXPECT_LE(5000 - g_mapCursor.y, 3) << "a sixteenth of the step at zoom 0";
    EXPECT_GE(5000 - g_mapCursor.y, 2);
    g_mapZoom = 0;
    g_mapViewCenter = MAP_HOME_CENTER;
    // The map's top left corner. Both steps point outwards, so each coordinate has to stop at its
    // limit.
    g_mapCursor = Point{0, 9999};
    MoveStarMapCursor(-2, -2, nullptr);
    EXPECT_EQ(g_mapCursor.x, 0);
    EXPECT_EQ(g_mapCursor.y, 9999);
}

TEST_F(StarMap, UniverseAndWindowTransformsRoundTrip)
{
    const MapWindow m = GetMapWindow();
    // The home centre lands on the middle column, (243 - 1) >> 1 = 121.
    EXPECT_EQ(UniverseToLogicalX(4999), (m.w - 1) >> 1);
    EXPECT_EQ(UniverseToLogicalY(4999), (m.h - 1) >> 1);
    for (int zoom = 0; zoom <= MAP_ZOOM_MAX; ++zoom) {
        g_mapZoom = zoom;
        // When zoomed in, the view sits near the map's lower right corner, so that much of the
        // universe lies to its left and gives negative positions.
        g_mapViewCenter = Point{int16_t(zoom ? 9000 : 4999), int16_t(zoom ? 300 : 4999)};
        for (int lx = -40; lx < m.w + 40; lx += 7) {
            const int32_t ux = LogicalToUniverseX(lx);
            // Only this direction is exact. Many universe points share one logical pixel, so going
            // from universe to logical and back need not return the same point. The loop runs 40
            // past both edges to cover positions outside the window.
            EXPECT_EQ(UniverseToLogicalX(ux), lx) << "zoom " << zoom << " x " << lx;
        }
        // Points left of the view at high zoom give negative positions
        // without shifting negative numbers.
        if (zoom > 0) {
            EXPECT_LT(UniverseToLogicalX(0), 0);
        }
    }
}

TEST_F(StarMap, TheStarUnderTheCursorNamesTheTitle)
{
    const int i = IndexOfCluster("Sol", -1);
    ASSERT_GE(i, 0);
    int16_t x = g_starArray[i].x;
    // Walks right to the last universe x that still falls in Sol's logical column. The assertion
    // after it makes sure that this is not Sol's own x, or the snap below would prove nothing.
    while (UniverseToLogicalX(x + 1) == UniverseToLogicalX(g_starArray[i].x))
        ++x;
    ASSERT_NE(x, g_starArray[i].x);
    g_mapCursor = Point{x, g_starArray[i].y};  // off the star, within its pixel
    ShowStarUnderCursor();
    EXPECT_EQ(g_mapCursor.x, g_starArray[i].x) << "the cursor snaps onto the star";
    EXPECT_STREQ(g_mapTitleText, "Sol");
    g_mapCursor = Point{1, 1};
    ShowStarUnderCursor();
    EXPECT_STREQ(g_mapTitleText, "Starmap");
}

TEST_F(StarMap, PortalTitlesAndTheirGuard)
{
    setGameState("QUENDEL_SPACE_SIDE", 2);
    setGameState("KNOW_QS_PORTAL", int(0xFFFF));
    // Portal C's entry is overwritten to give a title with known numbers: 1234 shows as 123.4, and
    // 567 as 056.7, padded to three digits before the point.
    g_portalMap[2].hyperX = 1234;
    g_portalMap[2].hyperY = 567;
    g_portalMap[2].nearStar = &g_starArray[IndexOfCluster("Sol", -1)];
    char title[256];
    // The cluster byte minus 133 is the portal's number, so 133 + 2 is C.
    StarRecord portal{5000, 5000, 7, 0, 0, uint8_t(133 + 2)};
    StarMapTitleFor(&portal, title, sizeof title);
    EXPECT_STREQ(title, "[C] To 123.4 : 056.7 (Near Sol)");
    // A cluster byte whose portal letter lies beyond the 16 portals names
    // no portal.
    setGameState("KNOW_QS_PORTAL", -1);
    // 150 - 133 = 17 lies past the last portal, number 15. All 32 bits are set as known just
    // above, so bit 17 cannot turn the title down; the range check has to.
    StarRecord odd{5000, 5000, 7, 0, 0, 150};
    StarMapTitleFor(&odd, title, sizeof title);
    EXPECT_STREQ(title, "Unknown");
    // The same portal C as in the first check, but with its bit cleared the title must not give
    // away where it leads.
    setGameState("KNOW_QS_PORTAL", 0);
    StarMapTitleFor(&portal, title, sizeof title);
    EXPECT_STREQ(title, "Unknown");
    setGameState("QUENDEL_SPACE_SIDE", 0);
}

TEST(StarMapTitles, LongPortalNamesAreShortened)
{
    struct Case {
        const char* in;
        const char* out;
    };
    // Names of up to eleven bytes stay whole. Of a longer one at most ten letters and a dot
    // remain: Horologiumxx keeps ten, Abcdefaeiouy also loses the vowels at its end. The last two
    // cases stop at six letters although the sixth is itself a vowel.
    const Case cases[] = {{"Short", "Short"},       {"ElevenBytes", "ElevenBytes"}, {"Horologiumxx", "Horologium."},
                          {"Abcdefaeiouy", "Abcdef."}, {"Abcdeaeioyyy", "Abcdea."},  {"Abcdeeiaoyyz", "Abcdee."}};
    for (const Case& c : cases) {
        char out[32];
        ShortenPortalName(c.in, out, sizeof out);
        EXPECT_STREQ(out, c.out) << c.in;
    }
}

TEST(StarSearchText, CoordinatePairs)
{
    // The two flags differ on purpose: a text can have the form of a coordinate pair and still not
    // be readable, because a half is missing ("5:") or too large ("1000:5").
    struct Case {
        const char* text;
        bool coordinates;
        bool read;
        int x, y;
    };
    // Values are in tenths, so 123.4 gives 1234 and a bare 4 gives 40. In "1.2.3:4" what follows
    // the second point is dropped, leaving 1.2 as 12, while a third point means that the text is
    // no coordinate pair at all.
    const Case cases[] = {
        {"123.4:567.8", true, true, 1234, 5678}, {"12:34:56", false, false, 0, 0}, {"1000:5", true, false, 0, 0},
        {"1.2.3:4", true, true, 12, 40},         {"5:", true, false, 0, 0},        {":5", true, false, 0, 0},
        {"", false, false, 0, 0},                {"1a:2", false, false, 0, 0},     {"1.2.3.4:5", false, false, 0, 0},
        {"999.9:0", true, true, 9999, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsCoordinateText(c.text), c.coordinates) << c.text;
        int x = -1, y = -1;
        EXPECT_EQ(ReadCoordinateText(c.text, &x, &y), c.read) << c.text;
        if (c.read) {
            EXPECT_EQ(x, c.x) << c.text;
            EXPECT_EQ(y, c.y) << c.text;
        }
    }
}

// Adds a search state with the stars already sorted. Type begins a search and Next carries it on
// through the same state, so Next makes sense only after Type.
class StarSearch : public StarMap {
protected:
    void SetUp() override
    {
        StarMap::SetUp();
        std::memset(&s_, 0, sizeof s_);
        // Fills s_.sorted, which the searches index, so it has to run after the memset and before
        // the first Type.
        SortStarsByName(&s_);
    }
    int Type(const char* text)
    {
        std::snprintf(s_.text, sizeof s_.text, "%s", text);
        // 1 starts a new search, 0 in Next goes on from the last match. Either way the result is a
        // position in the sorted list, so it is turned into a star index, with -1 kept for no
        // match.
        const int at = SearchStars(&s_, 1);
        return at < 0 ? -1 : s_.sorted[at];
    }
    int Next()
    {
        const int at = SearchStars(&s_, 0);
        return at < 0 ? -1 : s_.sorted[at];
    }
    StarNameSearch s_{};
};

TEST_F(StarSearch, NamesAreSortedByClusterThenPrefix)
{
    // Comparing neighbours is enough to show that the whole list is in order. Equal names are
    // allowed, hence at most 0 and not below it.
    for (int i = 0; i + 1 < NUM_HYPER_STARS; ++i)
        ASSERT_LE(CompareStarsByName(&s_.sorted[i], &s_.sorted[i + 1]), 0) << i;
}

TEST_F(StarSearch, AClusterMatchesOnceThenNextStepsThroughItsStars)
{
    // "Sol" and "Solenne" both start with "sol".
    const int sol = Type("sol");
    ASSERT_GE(sol, 0);
    EXPECT_EQ(NameOf(sol), "Sol");
    const int solenne = Next();
    EXPECT_EQ(std::string(GameString(g_starArray[solenne].clusterName)), "Solenne");
    EXPECT_EQ(Next(), sol) << "wraps to the first match";

    // One cluster only: "next" walks through its stars.
    const int first = Type("aldrun");
    ASSERT_GE(first, 0);
    // Only one cluster matches, so the first step on gives the same star again and clusterOnly is
    // then 1. Only the step after that moves to another star of the cluster.
    EXPECT_EQ(Next(), first);
    EXPECT_EQ(s_.clusterOnly, 1);
    const int second = Next();
    EXPECT_NE(second, first);
    EXPECT_EQ(g_starArray[second].clusterName, g_starArray[first].clusterName);
}

TEST_F(StarSearch, LettersMatchWhateverTheirCase)
{
    struct Case {
        const char* typed;
        const char* cluster;
    };
    // Beginnings of names and whole names, with accented letters typed in the other case. In UTF-8
    // these letters take more than one byte, so folding only ASCII letters would miss them.
    const Case cases[] = {{"ÉMER", "Émeraude"}, {"émeraude", "Émeraude"}, {"østv", "Østvang"}, {"ÄRL", "Ärlig"},
                          {"tUsK", "Tuskaris"},    {"Ång", "Ångbrå"},       {"åNGBRÅ", "Ångbrå"}, {"BODØ", "Bodø"},
                          {"çel", "Çelik"},        {"MØRKE", "Mørke"}};
    for (const Case& c : cases) {
        const int star = Type(c.typed);
        ASSERT_GE(star, 0) << c.typed;
        EXPECT_STREQ(GameString(g_starArray[star].clusterName), c.cluster) << c.typed;
    }
    EXPECT_EQ(Type("zzz"), -1);
}

// Every star of the default map has a name of its own, ranked from Alpha
// inside its constellation, and typing a star's whole name finds that star.
TEST_F(StarSearch, EveryDefaultStarHasItsOwnNameAndIsFoundByIt)
{
    std::set<std::string> names;
    std::map<int, std::set<int>> ranks;
    for (int i = 0; i < NUM_HYPER_STARS; ++i) {
        const std::string name = NameOf(i);
        ASSERT_FALSE(name.empty()) << i;
        // insert reports false in second when the name is already in the set, which is how a
        // duplicate shows.
        EXPECT_TRUE(names.insert(name).second) << "two stars named " << name;
        // A star with prefix 0 has a name but no rank, so it takes no part in the search by full
        // name or in the rank check.
        if (g_starArray[i].namePrefix != 0) {
            EXPECT_EQ(Type(name.c_str()), i) << name;
            ranks[g_starArray[i].clusterName].insert(g_starArray[i].namePrefix);
        }
    }
    for (const auto& [cluster, prefixes] : ranks) {
        EXPECT_EQ(*prefixes.begin(), 1) << GameString(cluster);
        // The ranks are distinct and start at 1, so the largest equals their number only if none
        // is missing: 1, 2, 4 has three members but ends on 4.
        EXPECT_EQ(*prefixes.rbegin(), int(prefixes.size())) << "ranks without a gap in " << GameString(cluster);
    }
}

TEST_F(StarSearch, APrefixAndAClusterFindThatStar)
{
    const int star = Type("beta brisk");
    ASSERT_GE(star, 0);
    EXPECT_EQ(NameOf(star), "Beta Brisk");
    // The '3do' look types a tab between the two.
    g_optTextGradients = 1;
    const int tabbed = Type("beta\tbrisk");
    EXPECT_EQ(tabbed, star);
    // Back to the space as separator, which the names typed below use.
    g_optTextGradients = 2;
    // Letters beyond ASCII, as typed (UTF-8), in either case.
    for (const char* typed : {"alpha ångbrå", "ALPHA ÅNGBRÅ", "Alpha Ång"}) {
        const int found = Type(typed);
        ASSERT_GE(found, 0) << typed;
        EXPECT_EQ(NameOf(found), "Alpha Ångbrå") << typed;
    }
}

}  // namespace

namespace {

TEST_F(StarMap, NamesAreKeptInsideTheWindowAndPushedApart)
{
    const MapWindow m = GetMapWindow();
    struct Case {
        Rect label;
        Point text;
        Rect outLabel;
        Point outText;
    };
    // Label and text move by the same amount. A 30 wide label at wpx - 20 would reach wpx + 10; it
    // moves 11 left so that one pixel stays free at the edge, and the text goes from 0 to -11. At
    // the top, y 0 becomes 1 in the same way.
    const Case cases[] = {
        {{{-4, 50}, {30, 8}}, {11, 57}, {{1, 50}, {30, 8}}, {16, 57}},  // left edge: x becomes 1, text follows
        {{{int16_t(m.wpx - 20), 50}, {30, 8}}, {0, 57}, {{int16_t(m.wpx - 31), 50}, {30, 8}}, {-11, 57}},
        {{{40, 0}, {30, 8}}, {55, 7}, {{40, 1}, {30, 8}}, {55, 8}},
        {{{40, 60}, {30, 8}}, {55, 67}, {{40, 60}, {30, 8}}, {55, 67}},  // inside: unchanged
    };
    for (const Case& c : cases) {
        Rect label = c.label;
        Point text = c.text;
        ClampLabelRect(&label, &text);
        EXPECT_EQ(label.corner.x, c.outLabel.corner.x) << c.label.corner.x;
        EXPECT_EQ(label.corner.y, c.outLabel.corner.y) << c.label.corner.y;
        EXPECT_EQ(text.x, c.outText.x);
        EXPECT_EQ(text.y, c.outText.y);
    }
    const Rect a{{10, 10}, {30, 8}};
    const Rect below{{20, 14}, {30, 8}};
    const Rect beside{{40, 10}, {30, 8}};
    const Rect under{{10, 18}, {30, 8}};
    // The second label starts 4 rows into the first, which is 8 high. They share 4 rows, and one
    // more is added, giving 5.
    EXPECT_EQ(LabelOverlap(&a, &below), 8 + 1 - 4);
    // This label starts at x 40, exactly where the first ends (10 + 30). Touching edges are no
    // overlap, and the same holds below at y 18.
    EXPECT_EQ(LabelOverlap(&a, &beside), 0);
    EXPECT_EQ(LabelOverlap(&a, &under), 0);
}

TEST_F(StarMap, FuelCirclesAreThirtyTwoBitRectangles)
{
    const int savedFactor = ResolutionFactor, savedW = ScreenWidth, savedH = ScreenHeight;
    // The fixture saves neither the factor nor the screen size, so the test keeps its own copies.
    // Factor 2 with zoom 4 makes the circle large enough to pass 16 bits.
    ResolutionFactor = 2;
    ScreenWidth = 1280;
    ScreenHeight = 960;
    g_mapZoom = 4;
    g_mapViewCenter = Point{5000, 5000};
    Rect32 r{};
    GetFuelCircleRect(&r, 100000, Point{5000, 5000});  // clamped to 39996
    EXPECT_GT(r.w, 32767) << "no 16-bit wrap";
    EXPECT_GT(r.h, 32767);
    // The rectangle is in screen pixels: the middle column 121 times 4 gives 484, with a tolerance
    // of one logical pixel.
    EXPECT_NEAR(r.x + r.w / 2, (GetMapWindow().w - 1) / 2 * 4, 4);
    // Negative fuel counts as none and gives an empty rectangle.
    GetFuelCircleRect(&r, -5, Point{5000, 5000});
    EXPECT_EQ(r.w, 0);
    ResolutionFactor = savedFactor;
    ScreenWidth = savedW;
    ScreenHeight = savedH;
}

TEST_F(StarMap, HomeworldMarkersNeedTheirBitAndALivingRace)
{
    // No homeworld bit has been set yet: 1 and 4 are marked without one, 3 and 17 are not.
    EXPECT_TRUE(IsHomeworldMarked(1));
    EXPECT_TRUE(IsHomeworldMarked(4));
    EXPECT_FALSE(IsHomeworldMarked(17));
    EXPECT_FALSE(IsHomeworldMarked(3));
    setGameState("KNOW_HOMEWORLD", (1 << 0) | (1 << 13));
    EXPECT_TRUE(IsHomeworldMarked(20)) << "its bit alone";
    // Even with the bits set this one also depends on the alliance state of race 1, so the
    // expected value is read from the game and not fixed here.
    EXPECT_EQ(IsHomeworldMarked(17), RaceAllianceState(1) != 0);
    setGameState("KNOW_HOMEWORLD", 0);
}

TEST_F(StarMap, TheOpeningAnimationEndsOnTheRealPositionsAndStrengths)
{
    RaceFleet* moving = nullptr;
    RaceFleet* vanishing = nullptr;
    for (QueueLink* l = GlobData.raceQueue.head; l; l = l->succ) {
        RaceFleet* r = LinkAs<RaceFleet>(l);
        // Every fleet starts out unknown, so the animation has only the two chosen below to deal
        // with.
        r->known = 0;
        if (!moving)
            moving = r;
        else if (!vanishing)
            vanishing = r;
    }
    ASSERT_NE(vanishing, nullptr);
    // known is the strength the map shows and strength the real one. This fleet has to grow from
    // 40 to 44 while it moves 50 in x and -20 in y, so both changes must finish before the
    // animation returns.
    moving->known = 40;
    moving->strength = 44;
    moving->knownLocationX = 3000;
    moving->knownLocationY = 3000;
    moving->locationX = 3050;
    moving->locationY = 2980;
    vanishing->known = 3;
    // A fleet with no strength left but still shown at 3 has to shrink until it is gone.
    vanishing->strength = 0;
    AnimateStarMapSpheres();
    EXPECT_EQ(moving->knownLocationX, 3050);
    EXPECT_EQ(moving->knownLocationY, 2980);
    EXPECT_EQ(moving->known, 44);
    EXPECT_EQ(vanishing->known, 0);
}


// The map painted into a screen of its own, with the real fonts.
class StarMapPainting : public StarMap {
protected:
    void SetUp() override
    {
        StarMap::SetUp();
        // All the globals are saved before the first assertion that can leave this function early,
        // so TearDown has valid values to put back.
        savedSpace_ = SpaceContext;
        savedScreen_ = ScreenFrame;
        savedFont_ = KernelFonts[FONT_TINY];
        savedBold_ = KernelFonts[FONT_TINY_BOLD];
        savedSide_ = getGameState("QUENDEL_SPACE_SIDE");
        savedFuel_ = GlobData.sis.fuel;
        font_ = static_cast<Font*>(LoadGfxResource("font.tiny"));
        ASSERT_NE(font_, nullptr);
        KernelFonts[FONT_TINY] = font_;
        bold_ = static_cast<Font*>(LoadGfxResource("font.tiny.bold"));
        ASSERT_NE(bold_, nullptr);
        KernelFonts[FONT_TINY_BOLD] = bold_;
        screen_ = NewDrawable(0, ScreenWidth, ScreenHeight, 1);
        ScreenFrame = &screen_->frames[0];
        space_ = CreateGraphicsContext();
        // The context is made current only to receive its target frame and clip, then the former
        // one returns. The clip keeps the painting inside the map window, the area that Count
        // scans.
        GraphicsContext* old = SetGraphicsContext(space_);
        SetForegroundFrame(ScreenFrame);
        const MapWindow m = GetMapWindow();
        const Rect window{{0, 0}, {int16_t(m.wpx), int16_t(m.hpx)}};
        SetClipRect(&window);
        SetGraphicsContext(old);
        SpaceContext = space_;
        g_mapTransitionPending = 0;
    }
    void TearDown() override
    {
        // The globals go back before what they point at is destroyed, so none is left pointing at
        // freed memory. The null checks matter because TearDown also runs after an assertion has
        // cut SetUp short.
        SpaceContext = savedSpace_;
        ScreenFrame = savedScreen_;
        if (space_)
            DestroyGraphicsContext(space_);
        if (screen_)
            DeleteDrawable(screen_);
        KernelFonts[FONT_TINY] = savedFont_;
        if (font_)
            DeleteFont(font_);
        KernelFonts[FONT_TINY_BOLD] = savedBold_;
        if (bold_)
            DeleteFont(bold_);
        setGameState("QUENDEL_SPACE_SIDE", savedSide_);
        GlobData.sis.fuel = savedFuel_;
        // Comes last because it ends the game, while the lines above still write to the game's
        // state.
        StarMap::TearDown();
    }
    // Compares red, green and blue only; alpha is ignored.
    bool Is(int x, int y, Color c) const
    {
        const Color p = gfxtest::At(ScreenFrame->image->normal, x, y);
        return p.r == c.r && p.g == c.g && p.b == c.b;
    }
    // Pixels of the colour in the map window.
    int Count(Color c) const
    {
        const MapWindow m = GetMapWindow();
        int n = 0;
        for (int y = 0; y < m.hpx; ++y)
            for (int x = 0; x < m.wpx; ++x)
                n += Is(x, y, c);
        return n;
    }
    // The colour within a pixel of (x, y).
    bool Near(int x, int y, Color c) const
    {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (Is(x + dx, y + dy, c))
                    return true;
        return false;
    }

    Drawable* screen_ = nullptr;
    GraphicsContext* space_ = nullptr;
    Font* font_ = nullptr;
    Font* bold_ = nullptr;

private:
    GraphicsContext* savedSpace_ = nullptr;
    Frame* savedScreen_ = nullptr;
    Font* savedFont_ = nullptr;
    Font* savedBold_ = nullptr;
    uint32_t savedSide_ = 0;
    uint32_t savedFuel_ = 0;
};

// Beyond the portal the map still shows the spheres the player knows (every
// view but the constellations), where they lie; what belongs to normal space
// alone, the fuel ranges, stays away.
TEST_F(StarMapPainting, QuasispaceShowsTheKnownSpheresButNoFuelRange)
{
    // One tracked fleet of the new game, its whole sphere inside the window
    // at its real place and strength; the others untracked.
    const MapWindow m = GetMapWindow();
    const RaceFleet* shown = nullptr;
    int shownIndex = -1;
    Rect sphere{};
    int k = 0;
    // k has to advance with every link, skipped fleets included, because a sphere's colour goes by
    // the fleet's place in the queue.
    for (QueueLink* l = GlobData.raceQueue.head; l; l = l->succ, ++k) {
        RaceFleet* r = LinkAs<RaceFleet>(l);
        r->known = 0;
        // known is cleared before this test, so the fleets passed over stay hidden. Fleets with no
        // strength or an infinite one are not used as the sample.
        if (shown || r->strength == 0 || r->strength == INFINITE_FLEET)
            continue;
        const Color c = GetSphereColor(k);
        if (c == Color{0, 0x42, 0, 0xFF} || c == Color{0, 0x5A, 0, 0xFF})
            continue;  // the quasispace backdrop's own greens
        // Shown strength and place are made equal to the real ones, so the sphere is measured just
        // as it will be painted.
        r->known = r->strength;
        r->knownLocationX = r->locationX;
        r->knownLocationY = r->locationY;
        Rect whole{};
        MeasureSphereArea(r, &sphere, &whole);
        // At 8 pixels or more across, the centre is far enough from the outline for the check that
        // it is empty. The margins of 2 keep Near inside the window.
        if (sphere.extent.width >= 8 && sphere.corner.x > 2 && sphere.corner.y > 2 &&
            sphere.corner.x + sphere.extent.width < m.wpx - 2 && sphere.corner.y + sphere.extent.height < m.hpx - 2) {
            shown = r;
            shownIndex = k;
        } else {
            r->known = 0;
        }
    }
    ASSERT_NE(shown, nullptr) << "no fleet of the new game fits the window";
    const Color colour = GetSphereColor(shownIndex);
    const Color fuelDisc{0x21, 0x21, 0x21, 0xFF};
    // The flagship's marker, drawn over every painting, pulses through the
    // disc's grey too: the clock stands still, so it keeps its first step.
    fakes::ManualClock clock;
    GlobData.sis.fuel = 2000;
    const int cx = sphere.corner.x + sphere.extent.width / 2, cy = sphere.corner.y + sphere.extent.height / 2;
    const int left = sphere.corner.x, top = sphere.corner.y;
    // The last column and row that belong to the sphere, hence the minus one.
    const int right = sphere.corner.x + sphere.extent.width - 1, bottom = sphere.corner.y + sphere.extent.height - 1;

    struct Case {
        uint32_t side;  // QUENDEL_SPACE_SIDE
        int view;
        bool sphere, fuel;
    };
    const Case cases[] = {
        {2, 0, true, false},   // quasispace: the sphere, no fuel range
        {2, 3, true, false},   // the homeworld view keeps its spheres too
        {2, 2, false, false},  // the constellation view draws no spheres
        {0, 0, true, true},    // normal space: both
    };
    for (const Case& c : cases) {
        setGameState("QUENDEL_SPACE_SIDE", c.side);
        g_mapDisplayMode = c.view;
        PaintStarMap(0, nullptr);
        const std::string what = "side " + std::to_string(c.side) + " view " + std::to_string(c.view);
        if (c.sphere) {
            // The outline must touch the middle of all four sides, which fixes both its place and
            // its size; the centre check then rules out a filled disc.
            EXPECT_TRUE(Near(cx, top, colour)) << what;
            EXPECT_TRUE(Near(cx, bottom, colour)) << what;
            EXPECT_TRUE(Near(left, cy, colour)) << what;
            EXPECT_TRUE(Near(right, cy, colour)) << what;
            EXPECT_FALSE(Near(cx, cy, colour)) << what << ": an outline, not a disc";
        } else {
            EXPECT_EQ(Count(colour), 0) << what;
        }
        // The count of the disc's grey only has to be above 0 or not, as its size does not matter
        // here.
        EXPECT_EQ(Count(fuelDisc) > 0, c.fuel) << what;
    }
    g_mapDisplayMode = 0;
}

// Every view but the plain one adds its overlay on either side of the
// portal: the constellation lines, the homeworld markers with the portals'
// letters, the rainbow worlds' markers. A rainbow view with none known turns
// back into the plain view there too.
TEST_F(StarMapPainting, EachViewAddsItsOverlayInQuasispaceToo)
{
    for (QueueLink* l = GlobData.raceQueue.head; l; l = l->succ)
        LinkAs<RaceFleet>(l)->known = 0;  // no spheres: the overlays alone
    setGameState("KNOW_QS_PORTAL", 0x7FFF);
    const MapWindow m = GetMapWindow();
    // Packs each pixel of the window into one number, so that two paintings can be compared as
    // whole vectors.
    auto window = [&] {
        std::vector<uint32_t> out;
        for (int y = 0; y < m.hpx; ++y)
            for (int x = 0; x < m.wpx; ++x) {
                const Color p = gfxtest::At(ScreenFrame->image->normal, x, y);
                out.push_back(uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b);
            }
        return out;
    };
    fakes::ManualClock clock;  // the flagship's marker keeps one brightness
    const Color lines{0x3F, 0x3F, 0x3F, 0xFF}, letters{0x00, 0xD6, 0x00, 0xFF};
    for (uint32_t side : {2u, 0u}) {
        SCOPED_TRACE(testing::Message() << "side " << side);
        setGameState("QUENDEL_SPACE_SIDE", side);
        // Both worlds are cleared on each pass, since the first pass ends with one known and the
        // second needs the view with none again.
        setGameState("RAINBOW_WORLD0", 0);
        setGameState("RAINBOW_WORLD1", 0);
        g_mapDisplayMode = 0;
        PaintStarMap(0, nullptr);
        // The reference for this side. Later paintings must use the same portals if a difference
        // is to come from the overlay alone.
        const std::vector<uint32_t> plain = window();
        EXPECT_EQ(Count(lines), 0);
        EXPECT_EQ(Count(letters), 0);

        g_mapDisplayMode = 2;
        PaintStarMap(0, nullptr);
        EXPECT_GT(Count(lines), 0) << "the constellations";

        g_mapDisplayMode = 3;
        PaintStarMap(0, nullptr);
        EXPECT_GT(Count(letters), 0) << "the portals' letters";
        // With the letters gone, what still differs from the plain view has to be the homeworld
        // markers. The portals are set again right after, before the next comparison with plain.
        setGameState("KNOW_QS_PORTAL", 0);
        PaintStarMap(0, nullptr);
        EXPECT_NE(window(), plain) << "the homeworld markers";
        setGameState("KNOW_QS_PORTAL", 0x7FFF);

        g_mapDisplayMode = 4;
        PaintStarMap(0, nullptr);
        EXPECT_EQ(g_mapDisplayMode, 0) << "no rainbow world known: the plain view";
        EXPECT_EQ(window(), plain);
        setGameState("RAINBOW_WORLD0", 1);
        // The painting before turned the view back to 0 by itself, so it has to be chosen again
        // now that a world is known.
        g_mapDisplayMode = 4;
        PaintStarMap(0, nullptr);
        EXPECT_EQ(g_mapDisplayMode, 4);
        EXPECT_NE(window(), plain) << "the rainbow world's marker";
    }
    g_mapDisplayMode = 0;
}

// The cursor's picture belongs to the screen: once the screen is left, a
// map painted later (after the game's pictures are freed, say) has none
// to draw.
TEST_F(StarMapPainting, LeavingTheScreenTakesItsCursorAlong)
{
    // Without this picture the cursor frame could be null at the end for the wrong reason.
    ASSERT_NE(MiscDataFrame(48), nullptr);
    fakes::ManualClock clock(3000);
    // Set before the screen runs so that its loop ends instead of waiting for input, and cleared
    // afterwards so that it does not carry over.
    SetActivityFlags(CHECK_ABORT);
    RunStarMapScreen();
    ClearActivityFlags(CHECK_ABORT);
    EXPECT_EQ(g_mapCursorFrame, nullptr);
}

}  // namespace

}  // namespace starmap_screen_test
