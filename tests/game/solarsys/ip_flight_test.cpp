// Interplanetary flight over the default content: the view radius and the
// projection, the autopilot's steering, thrust up to top speed, leaving the
// window at each zoom, entering an inner system and a moon's orbit, not
// re-entering a planet just left, and the stored positions checked on entry.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "game/hyperspace/hyperspace_harness.h"
#include "game/story_map.h"
#include "fakes/log_capture.h"
#include "game/state/velocity.h"
#include "game/solarsys/ip_flight.h"
#include "game/world/ip_geometry.h"
#include "game/world/ip_groups.h"
#include "game/world/system_generation.h"
#include "game/solarsys/system_view.h"
#include "media/sound/sound_resources.h"
#include "game/solarsys/world_picture.h"
#include "game/starmap/starmap_drawing.h"
#include "game/state/game_activity.h"
#include "game/world/star_flags.h"
#include "game/state/game_globals.h"
#include "game/state/game_hooks.h"
#include "game/state/game_sound.h"
#include "game/state/kernel_globals.h"
#include "graphics/drawing/frame_contact.h"
#include "graphics/frames/context.h"
#include "graphics/frames/drawable.h"
#include "core/options/option_globals.h"
#include "core/resources/resource_index.h"
#include "core/runtime/callbacks.h"
#include "fakes/manual_clock.h"
#include "core/resources/string_table_resources.h"
#include "core/text/string_table.h"
#include "game/world/lander_rules.h"
#include "game/orbit/orbit_screen.h"
#include "game/world/world_look.h"
#include "game/orbit/scan_screen.h"
#include "game/solarsys/textured_worlds.h"
#include "game/ui/worlds/world_render.h"
#include "game/world/battle_groups.h"
#include "game/world/device_use.h"
#include "game/ui/input_loop.h"
#include "game/world/special_systems.h"
#include "graphics/test_support.h"
#include "graphics/drawing/drawing_api.h"
#include "graphics/frames/color_map.h"
#include "graphics/frames/draw_image.h"
#include "fakes/queued_screens_fixture.h"
#include "fakes/scripted_input.h"
#include "game/ui/sis_status_text.h"
#include "game/ui/sis_title_box.h"
#include "graphics/files/gfx_resources.h"
#include "graphics/text/font.h"

namespace ip_flight_test {

namespace {

class IpFlight : public testing::Test {
protected:
    void SetUp() override
    {
        // The window look sets the space window's size: the plain one here,
        // whatever another test left.
        savedWindowType_ = WindowType;
        WindowType = 0;
        g_ipShipFacing = 0;  // the flagship points up, whatever flew before
        ASSERT_TRUE(hypertest::StartGame());
        // Contact tests run in a graphics context.
        context_ = CreateGraphicsContext();
        oldContext_ = SetGraphicsContext(context_);
        star_ = StarRecord{1752, 1450, MakeStarType(YELLOW_BODY, DWARF_STAR), 0, 0, 0};
        g_currentStar = &star_;
        std::memset(&visit_, 0, sizeof visit_);
        g_systemVisit = &visit_;
        visit_.generators = GetSystemGeneratorSet(0);
        LoadSystemGraphics();
        ReplaceActivityWord(ACTIVITY_SOLAR_SYSTEM);
    }
    void TearDown() override
    {
        FreeSolarSysGraphics();
        g_systemVisit = nullptr;
        g_ipFullSpeed = false;
        GlobData.ipPlanet = 0;
        GlobData.inOrbit = 0;
        GlobData.shipFacing = 0;
        g_ipShipFacing = 0;
        // The flagship menu's star map pulses the flagship's marker on this
        // test's clock: the next test starts from a still marker.
        ResetShipMarker();
        hypertest::EndGame();
        SetGraphicsContext(oldContext_);
        DestroyGraphicsContext(context_);
        WindowType = savedWindowType_;
    }
    // Enters the system fresh, the flagship at (x, y) of the window.
    void Enter(Point at)
    {
        WorldDesc* orbit = PrepareSystem();
        PrepareSystemPictures();
        EXPECT_EQ(orbit, nullptr);
        SetFlagshipIpPoint(at);
        SetFlagshipIpLocation(ScreenToIp(at, WIDEST_VIEW));
        ChooseView();
        PositionPlanets();
        Velocity_clear(&GlobData.ipVelocity);
        GlobData.autopilotTargetX = GlobData.autopilotTargetY = -1;
        StartIpView();
    }
    // Puts the flagship over a world's drawn point and runs frames until
    // the view changes (a zoom on the way moves the world: it is followed).
    void FlyOnto(const WorldDesc* w)
    {
        const WorldDesc* shown = visit_.shownWorlds;
        for (int i = 0; i < 5 && visit_.shownWorlds == shown && !visit_.inOrbit; ++i) {
            const int16_t v = visit_.shownWorlds == visit_.planets ? visit_.sun.orbitRadius : WIDEST_VIEW;
            SetFlagshipIpLocation(ScreenToIp(w->displayPoint, v));
            SetFlagshipIpPoint(IpToScreen(FlagshipIpLocation(), v));
            RunIpFlightFrame(&visit_, IpControls{0, false, false});
        }
    }
    SystemVisit visit_{};
    StarRecord star_{};
    GraphicsContext* context_ = nullptr;
    GraphicsContext* oldContext_ = nullptr;
    int savedWindowType_ = 0;
};

TEST_F(IpFlight, ViewRadiusStaysWithinItsSteps)
{
    Enter(Point{10, 10});
    const Point c = SpaceWindowCentre();
    for (int y = 0; y < SpaceWindowHeight(); y += 7)
        for (int x = 0; x < SpaceWindowWidth(); x += 7) {
            const int16_t v = ComputeViewRadius(ScreenToIp(Point{int16_t(x), int16_t(y)}, WIDEST_VIEW), ZOOM_START);
            EXPECT_TRUE(v == 8192 || v == 4096 || v == 2048 || v == 1024) << x << "," << y << ": " << v;
        }
    EXPECT_EQ(ComputeViewRadius(ScreenToIp(c, WIDEST_VIEW), ZOOM_START), 1024);
    EXPECT_EQ(ComputeViewRadius(ScreenToIp(Point{0, 0}, WIDEST_VIEW), ZOOM_START), 8192);
}

TEST_F(IpFlight, ProjectionRoundTrips)
{
    for (int16_t v : {8192, 4096, 2048, 1024})
        for (Point p : {Point{0, 0}, Point{121, 113}, Point{242, 226}, Point{30, 200}}) {
            const Point back = IpToScreen(ScreenToIp(p, v), v);
            EXPECT_LE(std::abs(back.x - p.x), 1) << v;
            EXPECT_LE(std::abs(back.y - p.y), 1) << v;
        }
}

TEST(IpAutopilot, HeadsForTheNearestEdge)
{
    struct Case {
        Point at;
        int facing;
        IpControls expect;
    };
    const int w = 243, h = 227;
    const Case cases[] = {
        {{50, 20}, 0, {0, true, false}},     // upper left, nearer the top: up
        {{20, 50}, 12, {0, true, false}},    // upper left, nearer the left: left
        {{121, 113}, 0, {0, true, false}},   // the centre counts as upper left with x = y... up
        {{230, 100}, 0, {1, false, false}},  // upper right, nearer the right: turn clockwise to 4
        {{20, 200}, 12, {0, true, false}},   // lower left, nearer the left
        {{100, 220}, 0, {1, false, false}},  // lower left, nearer the bottom: 8, either way; (0 - 8) & 8
        {{200, 220}, 12, {-1, false, false}}, // lower right nearer the bottom: 8 from 12 turns back
    };
    for (const Case& c : cases) {
        const IpControls got = AutopilotControls(c.at, c.facing, w, h, true);
        EXPECT_EQ(got.turn, c.expect.turn) << c.at.x << "," << c.at.y;
        EXPECT_EQ(got.thrust, c.expect.thrust) << c.at.x << "," << c.at.y;
    }
    const IpControls plain = AutopilotControls(Point{5, 5}, 7, w, h, false);
    EXPECT_TRUE(plain.thrust);
    EXPECT_EQ(plain.turn, 0);
}

TEST(IpThrust, ReachesTopSpeedAndBendsWithoutExceedingIt)
{
    for (int maxSpeed : {40, 48, 128}) {
        Velocity v{};
        Velocity_clear(&v);
        const int s = 2 * maxSpeed;
        for (int i = 0; i < 200; ++i)
            ApplyIpThrust(&v, 3, maxSpeed);
        int16_t x, y;
        Velocity_getComponents(&v, &x, &y);
        EXPECT_EQ(x, s * SineTable[(12 + 16) & 63] >> 14) << maxSpeed;
        EXPECT_EQ(y, s * SineTable[12] >> 14) << maxSpeed;
        ApplyIpThrust(&v, 3, maxSpeed);  // stays
        int16_t x2, y2;
        Velocity_getComponents(&v, &x2, &y2);
        EXPECT_EQ(x2, x);
        EXPECT_EQ(y2, y);
        for (int f = 4; f < 12; ++f)
            for (int i = 0; i < 5; ++i) {
                ApplyIpThrust(&v, f, maxSpeed);
                Velocity_getComponents(&v, &x, &y);
                EXPECT_LE(x * x + y * y, s * s + 2 * s) << "facing " << f;
            }
    }
}

TEST_F(IpFlight, LeavingTheWindowZoomsOutAndOnlyTheWidestViewLeaves)
{
    Enter(Point{121, 100});
    ASSERT_LT(visit_.sun.orbitRadius, WIDEST_VIEW);
    // Out of the top of a close view: the view widens, the flagship stays.
    SetFlagshipIpPoint(Point{121, 0});
    Velocity_setComponents(&GlobData.ipVelocity, 0, -400);
    g_ipFullSpeed = true;
    for (int i = 0; i < 40 && visit_.sun.orbitRadius < WIDEST_VIEW; ++i) {
        const Point p = IpToScreen(FlagshipIpLocation(), visit_.sun.orbitRadius);
        SetFlagshipIpLocation(ScreenToIp(Point{p.x, 1}, visit_.sun.orbitRadius));
        RunIpFlightFrame(&visit_, IpControls{0, false, false});
        EXPECT_FALSE(ActivityFlagsSet(START_INTERPLANETARY)) << "left at view " << visit_.sun.orbitRadius;
    }
    ASSERT_EQ(visit_.sun.orbitRadius, WIDEST_VIEW);
    SetFlagshipIpLocation(ScreenToIp(Point{121, 1}, WIDEST_VIEW));
    RunIpFlightFrame(&visit_, IpControls{0, false, false});
    EXPECT_TRUE(ActivityFlagsSet(START_INTERPLANETARY));
    ClearActivityFlags(START_INTERPLANETARY);
}

TEST_F(IpFlight, TouchingAPlanetOpensItsInnerSystemAndLeavingDoesNotReenter)
{
    Enter(Point{5, 5});
    ASSERT_GE(visit_.sun.moonCount, 1);
    WorldDesc* planet = &visit_.planets[0];
    ASSERT_NE(PictureOf(planet)->image, nullptr);
    FlyOnto(planet);
    ASSERT_EQ(visit_.nearWorld, planet);
    ASSERT_EQ(visit_.shownWorlds, visit_.moons);
    EXPECT_EQ(getGameState("BATTLE_PLANET"), planet->type) << "the planet was named";

    // Out of the inner system: back on the planet, which does not open again.
    SetFlagshipIpLocation(ScreenToIp(Point{121, 1}, WIDEST_VIEW));
    Velocity_setComponents(&GlobData.ipVelocity, 0, -400);
    g_ipFullSpeed = true;
    RunIpFlightFrame(&visit_, IpControls{0, false, false});
    ASSERT_EQ(visit_.shownWorlds, visit_.planets);
    EXPECT_NE(visit_.contactCode, 0);
    const int16_t v = visit_.sun.orbitRadius;
    SetFlagshipIpLocation(ScreenToIp(planet->displayPoint, v));
    SetFlagshipIpPoint(IpToScreen(FlagshipIpLocation(), v));
    RunIpFlightFrame(&visit_, IpControls{0, false, false});
    EXPECT_EQ(visit_.shownWorlds, visit_.planets) << "the planet just left is not entered again";
}

TEST_F(IpFlight, TouchingAMoonEntersItsOrbit)
{
    // A star whose planets have moons: look for one.
    WorldDesc* withMoons = nullptr;
    for (int16_t x = 100; x < 9000 && !withMoons; x += 373) {
        star_.x = x;
        std::memset(&visit_, 0, sizeof visit_);
        visit_.generators = GetSystemGeneratorSet(0);
        Enter(Point{5, 5});
        for (int i = 0; i < visit_.sun.moonCount && !withMoons; ++i)
            if (visit_.planets[i].moonCount > 0)
                withMoons = &visit_.planets[i];
    }
    ASSERT_NE(withMoons, nullptr);
    FlyOnto(withMoons);
    ASSERT_EQ(visit_.nearWorld, withMoons);
    PositionMoons();
    ASSERT_NE(PictureOf(&visit_.moons[0])->image, nullptr);
    Velocity_clear(&GlobData.ipVelocity);
    visit_.contactCode = 0;
    FlyOnto(&visit_.moons[0]);
    EXPECT_EQ(visit_.nearWorld, &visit_.moons[0]);
    EXPECT_EQ(visit_.inOrbit, 1u);
}

TEST_F(IpFlight, StoredPositionsOutsideTheSystemAreRefused)
{
    // Stored indexes came from saved games: a planet or moon the system does
    // not have reaches no array past its end.
    LogCapture log;
    WorldDesc* orbit = PrepareSystem();
    ASSERT_EQ(orbit, nullptr);
    const int planets = visit_.sun.moonCount;
    GlobData.ipPlanet = uint8_t(planets + 1);
    GlobData.inOrbit = 1;
    EXPECT_EQ(PrepareSystem(), nullptr);
    EXPECT_EQ(visit_.shownWorlds, visit_.planets);
    EXPECT_EQ(GlobData.ipPlanet, 0);
    GlobData.ipPlanet = 1;
    GlobData.inOrbit = uint8_t(2 + visit_.planets[0].moonCount);  // one moon past the last
    EXPECT_EQ(PrepareSystem(), nullptr);
    EXPECT_EQ(GlobData.inOrbit, 0);
    EXPECT_EQ(visit_.shownWorlds, visit_.moons);
    GlobData.inOrbit = 1;
    EXPECT_EQ(PrepareSystem(), &visit_.planets[0]) << "the planet itself is a valid orbit";
}

TEST_F(IpFlight, InnerSystemEntryPointFacesAway)
{
    const Point c = SpaceWindowCentre();
    const Point up = InnerSystemEntryPoint(0);  // flying up: enters from below the planet
    EXPECT_EQ(up.x, c.x);
    EXPECT_GT(up.y, c.y);
    const Point right = InnerSystemEntryPoint(4);
    EXPECT_LT(right.x, c.x);
}

}  // namespace

namespace {

// A fresh entry into a system puts the flagship at the bottom middle, with
// no autopilot target and no order for the GOSTRANE groups left from the
// system before (a talk there orders that system's groups).
TEST_F(IpFlight, FreshEntryPutsTheFlagshipAtTheBottomMiddleWithoutAutopilotOrGroupOrder)
{
    FreeSolarSysGraphics();
    g_systemVisit = nullptr;
    GlobData.shipFacing = 0;
    GlobData.autopilotTargetX = 100;
    GlobData.autopilotTargetY = 200;
    g_groupOrder = 2;
    // The star map's per-star flags: the star becomes visited and loses the
    // player's marker.
    const GameHooks savedHooks = g_gameHooks;
    g_gameHooks.testStarFlag = TestStarFlag;
    g_gameHooks.toggleStarFlag = ToggleStarFlag;
    g_currentStar = &g_starArray[5];
    star_ = g_starArray[5];
    if (TestStarFlag(-1, STAR_FLAG_VISITED))
        ToggleStarFlag(-1, STAR_FLAG_VISITED);
    if (!TestStarFlag(-1, STAR_FLAG_MARKER))
        ToggleStarFlag(-1, STAR_FLAG_MARKER);
    SetActivityFlags(CHECK_ABORT);  // the flight ends at its first pass
    ExploreSolarSys();
    ClearActivityFlags(CHECK_ABORT);
    EXPECT_EQ(TestStarFlag(5, STAR_FLAG_VISITED), 1);
    EXPECT_EQ(TestStarFlag(5, STAR_FLAG_MARKER), 0);
    g_gameHooks = savedHooks;
    EXPECT_EQ(g_systemVisit, nullptr);
    const Point p = FlagshipIpPoint();
    EXPECT_EQ(p.x, SpaceWindowCentre().x);
    EXPECT_EQ(p.y, SpaceWindowHeight() - 2);
    EXPECT_EQ(GlobData.autopilotTargetX, -1);
    EXPECT_EQ(GlobData.autopilotTargetY, -1);
    EXPECT_EQ(g_groupOrder, 0);
    g_groupOrder = 0;
    const int u = 16 << ResolutionFactor;
    EXPECT_EQ(GlobData.sis.logX, star_.x * u);
    EXPECT_EQ(GlobData.sis.logY, (9999 - star_.y) * u);
}

// The system's music starts as the view opens, on a new game's first entry
// too (its prior activity carries the load bit beside the new game's), but
// not while a game is still to be loaded from the main menu.
TEST_F(IpFlight, TheSystemsMusicStartsWithTheViewUnlessAGameIsStillToLoad)
{
    struct Case {
        const char* name;
        uint16_t prior;
        bool plays;
    } cases[] = {
        {"an arrival from hyperspace", 0, true},
        {"a new game's first entry", 0x3000, true},
        {"the main menu's load, before the game is loaded", CHECK_LOAD, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LastActivity = c.prior;
        NextActivity = 0;
        Enter(Point{5, 5});
        ASSERT_NE(g_systemMusic, nullptr);
        EXPECT_EQ(CurrentGameMusic == g_systemMusic, c.plays);
        LeaveIpView();
        EXPECT_EQ(CurrentGameMusic, nullptr);
    }
    LastActivity = 0;
}

// A flight frame draws the view only when something in it changed: a
// flagship at rest over still worlds costs no drawing; a turn, a move, a new
// view or a forgotten picture (another screen drew over it) draw again.
TEST_F(IpFlight, AStillViewIsNotDrawnAgain)
{
    GraphicsContext* space = CreateGraphicsContext();
    GraphicsContext* oldSpace = SpaceContext;
    SpaceContext = space;
    const int32_t oldOrbiting = g_optOrbitingPlanets;
    const int32_t oldTextured = g_optTexturedPlanets;
    g_optOrbitingPlanets = 0;
    g_optTexturedPlanets = 0;
    Enter(Point{121, 220});
    DrawIpFrame();
    EXPECT_FALSE(DrawIpFrameIfChanged()) << "an unchanged view was drawn again";
    EXPECT_FALSE(DrawIpFrameIfChanged());

    g_ipShipFacing = (g_ipShipFacing + 1) & 15;
    EXPECT_TRUE(DrawIpFrameIfChanged()) << "a turn was not drawn";
    EXPECT_FALSE(DrawIpFrameIfChanged());

    const Point at = FlagshipIpPoint();
    SetFlagshipIpPoint(Point{int16_t(at.x + 1), at.y});
    EXPECT_TRUE(DrawIpFrameIfChanged()) << "a move was not drawn";

    visit_.planets[0].displayPoint.x = int16_t(visit_.planets[0].displayPoint.x + 1);
    EXPECT_TRUE(DrawIpFrameIfChanged()) << "a world's move was not drawn";

    ForgetIpFrame();
    EXPECT_TRUE(DrawIpFrameIfChanged()) << "a forgotten picture was not drawn";
    DrawOrbitLayer();
    EXPECT_TRUE(DrawIpFrameIfChanged()) << "a new orbit layer was not drawn";

    // Flown frames of a flagship at rest draw nothing after the first.
    RunIpFlightFrame(&visit_, IpControls{0, false, false});
    EXPECT_FALSE(DrawIpFrameIfChanged());

    g_optOrbitingPlanets = oldOrbiting;
    g_optTexturedPlanets = oldTextured;
    ForgetIpFrame();
    SpaceContext = oldSpace;
    DestroyGraphicsContext(space);
}

}  // namespace

// ---------------------------------------------------------------------------
// Entering systems of the real map as the game does: a saved drift, a saved
// orbit, the music of the species that owns the system, and the textured
// moons of one inner system after another.

namespace {

// Stars of the real map that no special generator set claims.
std::vector<StarRecord*> PlainStars(int count)
{
    std::vector<StarRecord*> out;
    for (int i = 0; i < NUM_HYPER_STARS && int(out.size()) < count; i += 7)
        if (g_starArray[i].plotId == 0)
            out.push_back(&g_starArray[i]);
    return out;
}

class IpEntry : public IpFlight {
protected:
    void SetUp() override
    {
        IpFlight::SetUp();
        // ExploreSolarSys loads and frees the visit's graphics itself.
        FreeSolarSysGraphics();
        g_systemVisit = nullptr;
        savedTextured_ = g_optTexturedPlanets;
        savedTransition_ = g_optScrTransition;
    }
    void TearDown() override
    {
        g_optTexturedPlanets = savedTextured_;
        g_optScrTransition = savedTransition_;
        g_spaceMusicOn = false;
        ClearActivityFlags(CHECK_ABORT | CHECK_LOAD);
        LastActivity = 0;
        NextActivity = 0;
        Velocity_clear(&GlobData.ipVelocity);
        IpFlight::TearDown();
    }
    int32_t savedTextured_ = 0, savedTransition_ = 0;
};

TEST_F(IpEntry, AGameSavedWhileDriftingDriftsOnAfterTheLoad)
{
    // Saved in the outer system of a real star, drifting; the game being
    // loaded enters the system with the stored position.
    for (StarRecord* star : PlainStars(3)) {
        g_currentStar = star;
        GlobData.shipFacing = 1 + 3;
        GlobData.ipPlanet = 0;
        GlobData.inOrbit = 0;
        SetFlagshipIpLocation(ScreenToIp(Point{40, 30}, WIDEST_VIEW));
        Velocity_setComponents(&GlobData.ipVelocity, 24, -36);
        LastActivity = CHECK_LOAD;
        NextActivity = 0;
        SetActivityFlags(CHECK_ABORT);  // the flight ends at its first pass
        ExploreSolarSys();
        ClearActivityFlags(CHECK_ABORT);
        int16_t dx = 0, dy = 0;
        Velocity_getComponents(&GlobData.ipVelocity, &dx, &dy);
        EXPECT_EQ(dx, 24) << "star " << star - g_starArray;
        EXPECT_EQ(dy, -36) << "star " << star - g_starArray;
    }
}

// A loaded system game that names no star there: the game ends back at the
// main menu (the abort flag, which the main menu clears) with the reason in
// the log; the program goes on.
TEST_F(IpEntry, ASystemWithoutAStarEndsTheGameNotTheProgram)
{
    struct Case {
        const char* name;
        int32_t logX, logY;
    } cases[] = {
        {"the map's corner (0, 0)", 0, (9999 - 0) * 16},
        {"a point between stars", 1 * 16, (9999 - 1) * 16},
        {"off the map", 10005 * 16, 40 * 16},
        {"the largest 32-bit place", 0x7FFFFFFF, 0x7FFFFFFF},
    };
    for (const Case& c : cases) {
        g_currentStar = nullptr;
        GlobData.sis.logX = c.logX;
        GlobData.sis.logY = c.logY;
        GlobData.shipFacing = 1;
        LastActivity = CHECK_LOAD;
        ReplaceActivityWord(ACTIVITY_SOLAR_SYSTEM);
        LogCapture log;
        ExploreSolarSys();
        EXPECT_TRUE(ActivityFlagsSet(CHECK_ABORT)) << c.name;
        EXPECT_TRUE(log.contains("do not know where you are")) << c.name;
        EXPECT_EQ(g_systemVisit, nullptr) << c.name;
        EXPECT_EQ(g_currentStar, nullptr) << c.name;
        ClearActivityFlags(CHECK_ABORT);
    }
}

// Ends the orbit menu the first time the game thread's deferred work runs
// after the orbit screen was built, noting what the scan panel shows.
struct OrbitWatch {
    int calls = 0;  // a run that never reaches the orbit menu ends after many
    std::string state;  // what the screen was at when the watch gave up
    bool built = false;
    int temperature = 0, temperatureClass = -1;
    std::string typeName;
    std::string title;  // the world's name in the message box over the orbit
    CallbackEntry* entry = nullptr;
};

void WatchOrbit(void* arg)
{
    auto* w = static_cast<OrbitWatch*>(arg);
    w->entry = nullptr;
    // The orbit menu runs with its own loop hook.
    void (*hook)(void) = SetInputLoopHook(nullptr);
    SetInputLoopHook(hook);
    if (!g_systemVisit || !g_systemVisit->topoFrame || hook != OrbitLoopHook) {
        if (++w->calls > 20000) {
            char text[160];
            std::snprintf(text, sizeof text, "activity %04x prior %04x visit %d orbit %d noOrbit %d topo %d hook %d",
                          unsigned(GameActivity.load()), unsigned(LastActivity.load()), g_systemVisit != nullptr,
                          g_systemVisit ? int(g_systemVisit->inOrbit) : -1, g_systemVisit ? int(g_systemVisit->noOrbit) : -1,
                          g_systemVisit && g_systemVisit->topoFrame, hook == OrbitLoopHook);
            w->state = text;
            SetActivityFlags(CHECK_ABORT);
            return;
        }
        w->entry = Callback_add(WatchOrbit, w);
        return;
    }
    w->built = true;
    w->temperature = g_scanWorld.facts.temperature;
    w->temperatureClass = g_scanWorld.facts.temperatureClass;
    w->typeName = g_scanWorld.typeName;
    w->title = GlobData.sis.planetName;
    SetActivityFlags(CHECK_ABORT);
}

// Enters the orbit of world `planet` of `star` (with `orbit` 2 + n, of its
// moon n), as a game saved there comes back (`lastActivity` CHECK_LOAD) or
// as a fresh arrival does, and leaves as soon as the orbit screen is built.
OrbitWatch EnterOrbitAndLeave(StarRecord* star, int planet, uint16_t lastActivity, int orbit = 1)
{
    g_currentStar = star;
    GlobData.shipFacing = 1;
    GlobData.ipPlanet = uint8_t(planet);
    GlobData.inOrbit = uint8_t(orbit);
    LastActivity = lastActivity;
    NextActivity = 0;
    OrbitWatch watch;
    watch.entry = Callback_add(WatchOrbit, &watch);
    ExploreSolarSys();
    if (watch.entry)
        Callback_remove(watch.entry);
    ClearActivityFlags(CHECK_ABORT);
    return watch;
}

TEST_F(IpEntry, AGameSavedInOrbitComesBackWithoutTheOrbitEntry)
{
    // Without the screen transition the entry cross-fades to its picture
    // and zooms into orbit over about 1008 ticks; a game loaded in orbit
    // only cross-fades to it (434 ticks).
    g_optScrTransition = 0;
    for (bool loading : {false, true}) {
        fakes::ManualClock clock;
        LogCapture log;
        const OrbitWatch watch = EnterOrbitAndLeave(PlainStars(1)[0], 1, loading ? CHECK_LOAD : 0);
        ASSERT_TRUE(watch.built) << "loading " << loading << ": " << watch.state;
        if (loading) {
            EXPECT_LT(clock.delayedMs(), 700u) << "the orbit was entered again";
            EXPECT_NE(log.text().find("The orbit of a loaded game: no entry picture."), std::string::npos);
        } else {
            EXPECT_GE(clock.delayedMs(), 1400u) << "a fresh orbit zooms in";
        }
        EXPECT_EQ(LastActivity.load() & CHECK_LOAD, 0) << "the load is over once in orbit";
    }
}

// The zoom into orbit gives every frame its slot of 840 / (35 << f) ticks
// and draws 1008 / that + 1 pictures: 43, 85 and 169 at factors 0, 1 and 2,
// each inside its slot, the world turning at its own interval. On a machine
// whose sleeps all run 40 ms long the zoom skips the frames it is late for,
// draws the rest in their slots and still ends with the last slot.
TEST_F(IpEntry, TheZoomIntoOrbitDrawsEveryFrameInItsSlotAndEndsOnTime)
{
    g_optScrTransition = 0;
    const int savedFactor = ResolutionFactor, savedW = ScreenWidth, savedH = ScreenHeight;
    struct Case {
        int factor;
        int pictures;  // frames 0..N
    };
    const Case cases[] = {{0, 43}, {1, 85}, {2, 169}};
    for (const Case& c : cases) {
        ResolutionFactor = c.factor;
        ScreenWidth = 320 << c.factor;
        ScreenHeight = 240 << c.factor;
        for (uint32_t oversleepMs : {0u, 40u}) {
            const std::string what = "factor " + std::to_string(c.factor) + " oversleep " + std::to_string(oversleepMs);
            fakes::ManualClock clock;
            clock.setOversleepMs(oversleepMs);
            const OrbitWatch watch = EnterOrbitAndLeave(PlainStars(1)[0], 1, 0);
            ASSERT_TRUE(watch.built) << what << ": " << watch.state;
            const OrbitZoomRecord& z = LastOrbitZoom();
            ASSERT_EQ(z.frameTicks, 840u / (35u << c.factor)) << what;
            ASSERT_EQ(z.lastFrame, c.pictures - 1) << what;
            int onTime = 0, previous = -1;
            for (const OrbitZoomFrame& f : z.frames) {
                EXPECT_GT(f.frame, previous) << what << ": frames run forward";
                previous = f.frame;
                const uint32_t slot = z.start + uint32_t(f.frame) * z.frameTicks;
                onTime += f.drawnAt >= slot && f.drawnAt < slot + z.frameTicks;
            }
            const uint32_t zoomTicks = uint32_t(c.pictures) * z.frameTicks;
            const uint32_t lateTicks = oversleepMs * 840 / 1000 + 1;
            EXPECT_LE(z.end - z.start, zoomTicks + lateTicks) << what << ": the zoom ends on time";
            EXPECT_EQ(onTime, int(z.frames.size())) << what << ": every picture in its slot";
            // A turn comes with the first picture after its interval has
            // passed: never more often, and on time within a frame.
            ASSERT_GT(z.turnTicks, 0u) << what;
            const uint32_t ticks = z.end - z.start;
            EXPECT_LE(z.turns, int(ticks / z.turnTicks) + 1) << what << ": the world turns at its own pace";
            if (oversleepMs == 0) {
                EXPECT_EQ(onTime, c.pictures) << what;
                EXPECT_GE(ticks, zoomTicks) << what;
                EXPECT_GE(z.turns, int(ticks / (z.turnTicks + z.frameTicks))) << what;
            } else {
                EXPECT_LT(int(z.frames.size()), c.pictures) << what << ": late frames are skipped";
                EXPECT_GT(z.frames.size(), 10u) << what;
            }
        }
    }
    ResolutionFactor = savedFactor;
    ScreenWidth = savedW;
    ScreenHeight = savedH;
}

TEST_F(IpEntry, TheScanPanelColoursTheTemperatureByItsHazardClass)
{
    // The first planets of real stars: whatever their temperature, the
    // panel's class is the lander's hazard class (hot worlds red above 4).
    g_optScrTransition = 1;
    int seen = 0;
    for (StarRecord* star : PlainStars(4)) {
        fakes::ManualClock clock;
        const OrbitWatch watch = EnterOrbitAndLeave(star, 1, CHECK_LOAD);
        if (!watch.built)
            continue;
        ++seen;
        EXPECT_EQ(watch.temperatureClass, TemperatureHazardClass(watch.temperature))
            << "star " << star - g_starArray << " at " << watch.temperature << " degrees";
    }
    EXPECT_GE(seen, 3);
    // The class edges the audit found wrong: deep cold is plain, 360 degrees
    // already red.
    EXPECT_LT(TemperatureHazardClass(-200), 2);
    EXPECT_GT(TemperatureHazardClass(360), 4);
}

TEST_F(IpEntry, TheScanPanelNamesTheWorldsOfTheHomeSystem)
{
    // In orbit of Sol's fourth planet the data panel names it, not its type.
    StarRecord* sol = g_plotMap[1].star;
    ASSERT_NE(sol, nullptr);
    g_optScrTransition = 1;
    StringEntry* const savedStrings = GameStrings;
    GameStrings = StringTable_firstEntry(LoadStringTableResource("text.kelvast"));
    ASSERT_NE(GameStrings, nullptr);
    fakes::ManualClock clock;
    const OrbitWatch watch = EnterOrbitAndLeave(sol, 4, CHECK_LOAD);
    const std::string mars = GameString(408) ? GameString(408) : "";
    StringTable_destroy(StrEntry_table(GameStrings));
    GameStrings = savedStrings;
    ASSERT_TRUE(watch.built) << watch.state;
    ASSERT_FALSE(mars.empty());
    EXPECT_EQ(watch.typeName, mars);
}

// A game saved in a moon's orbit comes back with the moon's name over the
// orbit, the planet's name and the moon's letter, as flying into that orbit
// gives it; one saved in the planet's orbit with the planet's name. Real
// stars of the map with a planet that has moons, and the content's names.
TEST_F(IpEntry, ALoadedOrbitHasTheNameThatFlyingIntoItGives)
{
    struct Lettering {
        int32_t gradients = g_optTextGradients;
        StringEntry* strings = GameStrings;
        ~Lettering()
        {
            if (GameStrings && GameStrings != strings)
                StringTable_destroy(StrEntry_table(GameStrings));
            GameStrings = strings;
            g_optTextGradients = gradients;
        }
    } lettering;
    g_optTextGradients = 2;  // the look whose moons carry their letter
    GameStrings = StringTable_firstEntry(LoadStringTableResource("text.kelvast"));
    ASSERT_NE(GameStrings, nullptr);
    g_optScrTransition = 1;
    struct Place {
        StarRecord* star;
        int planet, moons;
    };
    std::vector<Place> places;
    LoadSystemGraphics();  // the system's random numbers among them
    for (StarRecord* star : PlainStars(40)) {
        if (places.size() == 2)
            break;
        // The system as it is made on arrival, to find a planet with moons.
        SystemVisit look{};
        g_currentStar = star;
        g_systemVisit = &look;
        look.generators = GetSystemGeneratorSet(0);
        GlobData.ipPlanet = 0;
        GlobData.inOrbit = 0;
        PrepareSystem();
        for (int p = 0; p < look.sun.moonCount; ++p)
            if (look.planets[p].moonCount >= 2) {
                places.push_back({star, p + 1, look.planets[p].moonCount});
                break;
            }
        g_systemVisit = nullptr;
    }
    FreeSolarSysGraphics();  // ExploreSolarSys loads its own
    ASSERT_EQ(places.size(), 2u) << "no real star with a planet of two moons";
    for (const Place& place : places) {
        const std::string where = "star " + std::to_string(place.star - g_starArray) + " planet " +
                                  std::to_string(place.planet);
        std::string planetTitle;
        // The planet, then its first and its last moon.
        for (int orbit : {1, 2, 1 + place.moons}) {
            fakes::ManualClock clock;
            const OrbitWatch flown = EnterOrbitAndLeave(place.star, place.planet, 0, orbit);
            const OrbitWatch loaded = EnterOrbitAndLeave(place.star, place.planet, CHECK_LOAD, orbit);
            ASSERT_TRUE(flown.built) << where << " orbit " << orbit << ": " << flown.state;
            ASSERT_TRUE(loaded.built) << where << " orbit " << orbit << ": " << loaded.state;
            EXPECT_EQ(loaded.title, flown.title) << where << " orbit " << orbit;
            if (orbit == 1) {
                planetTitle = flown.title;
                EXPECT_EQ(flown.title.find('-'), std::string::npos) << where;
                EXPECT_FALSE(flown.title.empty()) << where;
            } else {
                EXPECT_EQ(loaded.title.rfind(planetTitle + "-", 0), 0u) << where << " orbit " << orbit << ": "
                                                                         << loaded.title;
                EXPECT_EQ(loaded.title.size(), planetTitle.size() + 2) << where << " orbit " << orbit;
            }
        }
    }
}

TEST(IpMusic, EachOwningSpeciesHasItsSpaceMusic)
{
    struct Case {
        uint32_t species;
        const char* key;
    };
    const Case cases[] = {
        {0, "music.space"},           {1, "space.quendel.music"},  {2, "space.vyllix.music"},
        {3, "music.space"},           {4, "space.plim.music"},     {5, "space.dravvi.music"},
        {6, "music.space"},           {7, "space.kessik.music"},   {8, "space.nuvari.music"},
        {9, "space.brogmash.music"},  {10, "space.hollek.music"},  {11, "space.ganz.music"},
        {12, "space.corvath.music"},  {13, "music.space"},         {14, "space.harnask.music"},
        {15, "space.gostrane.music"}, {16, "space.wezzet.music"},  {17, "music.space"},
        {18, "space.zibbit.music"},   {19, "space.xandrel.music"}, {20, "space.fenlimbop.music"},
        {21, "space.lyssane.music"},  {22, "space.xandrel.music"}, {23, "music.space"},
        {26, "music.space"},          {27, "space.temurak.music"}, {28, "music.space"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(SystemMusicKey(c.species), c.key) << c.species;
}

TEST_F(IpEntry, TheSystemPlaysTheMusicOfTheSpeciesThatOwnsIt)
{
    // With the species space music every real star plays the piece of its
    // owner, and the default content has each of them.
    g_spaceMusicOn = true;
    const int32_t savedOption = g_optSpaceMusic;
    g_optSpaceMusic = 2;
    int owned = 0;
    for (StarRecord* star : PlainStars(40)) {
        g_currentStar = star;
        const uint32_t owner = FindSystemOwnerRace();
        const char* key = SystemMusicKey(owner);
        EXPECT_TRUE(Res_hasKey(key)) << key;
        if (std::strcmp(key, "music.space") != 0)
            ++owned;
        std::memset(&visit_, 0, sizeof visit_);
        g_systemVisit = &visit_;
        visit_.generators = GetSystemGeneratorSet(0);
        LoadSystemGraphics();
        LogCapture log;
        Enter(Point{5, 5});
        EXPECT_NE(log.text().find(std::string("The system's music: ") + key + "."), std::string::npos)
            << "star " << star - g_starArray << ": " << log.text();
        FreeSolarSysGraphics();
    }
    EXPECT_GT(owned, 0) << "no real star lies in a species' sphere";
    g_optSpaceMusic = savedOption;
    g_systemVisit = nullptr;
}

TEST_F(IpEntry, TexturedMoonsAreMadeAnewForEachInnerSystem)
{
    // Two planets with moons in one real system, entered one after the
    // other with textured planets: the second planet's moons are spheres of
    // their own, sized for their own type.
    g_optTexturedPlanets = 1;
    for (StarRecord* star : PlainStars(60)) {
        g_currentStar = star;
        std::memset(&visit_, 0, sizeof visit_);
        g_systemVisit = &visit_;
        visit_.generators = GetSystemGeneratorSet(0);
        LoadSystemGraphics();
        Enter(Point{5, 5});
        std::vector<int> withMoons;
        for (int i = 0; i < visit_.sun.moonCount; ++i)
            if (visit_.planets[i].moonCount > 0 && !(visit_.planets[i].type & 0x80))
                withMoons.push_back(i);
        if (withMoons.size() < 2) {
            FreeTexturedWorlds(&visit_);
            FreeSolarSysGraphics();
            continue;
        }
        auto enterAndDraw = [&](WorldDesc* planet) {
            visit_.contactCode = 0;
            Velocity_clear(&GlobData.ipVelocity);
            FlyOnto(planet);
            ASSERT_EQ(visit_.nearWorld, planet);
            PositionMoons();
            DrawInnerWorlds();
        };
        auto leave = [&] {
            SetFlagshipIpLocation(ScreenToIp(Point{121, 1}, WIDEST_VIEW));
            Velocity_setComponents(&GlobData.ipVelocity, 0, -400);
            g_ipFullSpeed = true;
            RunIpFlightFrame(&visit_, IpControls{0, false, false});
            ASSERT_EQ(visit_.shownWorlds, visit_.planets);
            g_ipFullSpeed = false;
        };
        WorldDesc* a = &visit_.planets[withMoons[0]];
        WorldDesc* b = &visit_.planets[withMoons[1]];
        enterAndDraw(a);
        bool textured = false;
        for (int m = 0; m < a->moonCount; ++m)
            textured = textured || PictureOf(&visit_.moons[m])->rotation.render != nullptr;
        ASSERT_TRUE(textured) << "the moons are textured";
        leave();
        for (const WorldDesc& m : visit_.moons)
            EXPECT_EQ(PictureOf(&m)->rotation.render, nullptr) << "a moon's sphere outlived its inner system";
        enterAndDraw(b);
        for (int m = 0; m < b->moonCount; ++m) {
            const WorldDesc& moon = visit_.moons[m];
            if (moon.type & 0x80)
                continue;
            ASSERT_NE(PictureOf(&moon)->rotation.render, nullptr) << m;
            int w = 0, h = 0;
            SmallWorldMapSize(&moon, true, g_optPlanetTexture != 0, &w, &h);
            EXPECT_EQ(PictureOf(&moon)->rotation.render->W, w) << "moon " << m;
            EXPECT_EQ(PictureOf(&moon)->rotation.render->H, h) << "moon " << m;
        }
        FreeTexturedWorlds(&visit_);
        FreeSolarSysGraphics();
        g_systemVisit = nullptr;
        return;
    }
    FAIL() << "no real star has two planets with moons";
}

}  // namespace

namespace {

// Presses menu keys one loop pass at a time (each press released on the
// next pass), then asks the game to end; `finished` tells whether the loop
// was still running when the script ran out.
struct KeyScript {
    std::vector<int> keys;  // menu keys; -1 releases
    size_t step = 0;
    bool finished = false;
    CallbackEntry* entry = nullptr;
};

void PlayKeyScript(void* arg)
{
    auto* s = static_cast<KeyScript*>(arg);
    s->entry = nullptr;
    for (int k : {KEY_MENU_UP, KEY_MENU_DOWN, KEY_MENU_SELECT, KEY_MENU_CANCEL})
        ImmediateInputState[MenuCell(k)] = 0;
    if (s->step >= s->keys.size()) {
        s->finished = true;
        SetActivityFlags(CHECK_ABORT);
        return;
    }
    const int k = s->keys[s->step++];
    if (k >= 0)
        ImmediateInputState[MenuCell(k)] = 1;
    s->entry = Callback_add(PlayKeyScript, s);
}

TEST_F(IpFlight, AFlagshipScreenWithNothingToDoLeavesTheMenuOnItsItem)
{
    // No escorts and no devices: the roster and the devices screens have
    // nothing to show. The menu stays on the item, so choosing it again
    // opens the screen again instead of navigating back to flight.
    Enter(Point{5, 5});
    ReinitQueue(&GlobData.escortQueue);
    uint8_t devices[32];
    const bool noDevices = ListShipDevices(devices, 32) == 0;
    struct Case {
        int downs;
        const char* item;
    } cases[] = {{1, "devices"}, {3, "roster"}};
    fakes::ManualClock clock;
    for (const Case& c : cases) {
        if (std::string(c.item) == "devices" && !noDevices)
            continue;
        KeyScript script;
        for (int i = 0; i < c.downs; ++i)
            script.keys.insert(script.keys.end(), {KEY_MENU_DOWN, -1});
        script.keys.insert(script.keys.end(), {KEY_MENU_SELECT, -1, KEY_MENU_SELECT, -1});
        script.entry = Callback_add(PlayKeyScript, &script);
        DoIpMenu();
        if (script.entry)
            Callback_remove(script.entry);
        ClearActivityFlags(CHECK_ABORT);
        for (int k : {KEY_MENU_UP, KEY_MENU_DOWN, KEY_MENU_SELECT, KEY_MENU_CANCEL})
            ImmediateInputState[MenuCell(k)] = 0;
        ResetInputSnapshots();
        EXPECT_TRUE(script.finished) << "the " << c.item << " item fell through to navigating";
    }
}

}  // namespace

namespace {

TEST_F(IpEntry, HomeSystemWorldsTakeTheirOwnColoursWithTheSolTexturesPack)
{
    // The real home system: with the Sol textures pack its rocky worlds are
    // coloured by their own tables; without it, or at another star, by
    // their types'.
    StarRecord* sol = g_plotMap[1].star;
    ASSERT_NE(sol, nullptr);
    struct Case {
        int planet;
        const char* key;
    } cases[] = {{0, "planet.mercury.colortable"}, {1, "planet.venus.colortable"},
                 {3, "planet.mars.colortable"},    {8, "planet.pluto.colortable"}};
    const bool savedPack = g_solTexturesLoaded;
    for (StarRecord* star : {sol, PlainStars(1)[0]}) {
        g_currentStar = star;
        std::memset(&visit_, 0, sizeof visit_);
        g_systemVisit = &visit_;
        visit_.generators = GetSystemGeneratorSet(star->plotId);
        LoadSystemGraphics();
        Enter(Point{5, 5});
        for (bool pack : {false, true}) {
            g_solTexturesLoaded = pack;
            for (const Case& c : cases) {
                if (c.planet >= visit_.sun.moonCount)
                    continue;
                WorldDesc* w = &visit_.planets[c.planet];
                visit_.generators->makeWorldData(&visit_, w);
                const std::string want = pack && star == sol ? c.key : "";
                EXPECT_EQ(WorldLookOf(&visit_, w).namedColorTableKey, want)
                    << "planet " << c.planet << (pack ? " with" : " without") << " the pack";
                FreeSpecialWorldResources(&visit_);
            }
        }
        LeaveIpView();
        FreeSolarSysGraphics();
    }
    g_solTexturesLoaded = savedPack;
    g_systemVisit = nullptr;
    // The moons of the table.
    EXPECT_EQ(NamedWorldColorTable(22, true, 4), "planet.callisto.colortable");
    EXPECT_EQ(NamedWorldColorTable(27, true, 2), "planet.luna.colortable");
    EXPECT_EQ(NamedWorldColorTable(27, true, 8), "planet.charon.colortable");
    EXPECT_EQ(NamedWorldColorTable(5, false, 0), "");
}

// In the 3DO sphere style the home system's worlds show no relief with the
// Sol textures pack, the shielded Earth too, which has no table of its own:
// built as the orbit builds them, on the real home system.
TEST_F(IpEntry, WithTheSolTexturesPackTheShieldedEarthShowsNoReliefIn3do)
{
    StarRecord* sol = g_plotMap[1].star;
    ASSERT_NE(sol, nullptr);
    const bool savedPack = g_solTexturesLoaded;
    const int32_t savedSphere = g_optSphereType;
    g_optSphereType = 1;
    g_currentStar = sol;
    std::memset(&visit_, 0, sizeof visit_);
    g_systemVisit = &visit_;
    visit_.generators = GetSystemGeneratorSet(sol->plotId);
    LoadSystemGraphics();
    Enter(Point{5, 5});
    struct Case {
        int planet;
        bool shielded;
    } cases[] = {{2, true}, {3, false}};  // Earth; Mars, which has a table of its own
    for (const Case& c : cases) {
        ASSERT_LT(c.planet, visit_.sun.moonCount);
        WorldDesc* w = &visit_.planets[c.planet];
        for (bool pack : {false, true}) {
            SCOPED_TRACE(testing::Message() << "planet " << c.planet << (pack ? " with" : " without") << " the pack");
            g_solTexturesLoaded = pack;
            visit_.generators->makeWorldData(&visit_, w);
            WorldLook look = WorldLookOf(&visit_, w);
            EXPECT_EQ(look.shielded, c.shielded);
            if (visit_.orbitImages[0])
                look.predefined = GetOwningDrawable(visit_.orbitImages[0]);
            WorldRender po;
            BuildWorldSurface(&po, look, 0, 0, CurrentOrbitViewOptions());
            bool flat = true;
            for (int8_t e : po.elevation)
                flat = flat && e == 0;
            EXPECT_FALSE(po.elevation.empty());
            EXPECT_EQ(flat, pack) << (pack ? "the relief stays" : "the relief is gone without the pack");
            FreeWorldRender(&po);
            FreeSpecialWorldResources(&visit_);
        }
    }
    LeaveIpView();
    FreeSolarSysGraphics();
    g_solTexturesLoaded = savedPack;
    g_optSphereType = savedSphere;
    g_systemVisit = nullptr;
}

}  // namespace

namespace {

TEST_F(IpEntry, TheHomeSystemsTexturedWorldsTurnWithTheirOwnDays)
{
    // With a mask picture for Mars in the content, Sol's fourth planet is
    // made from it with its own tilt (24, even: turning forwards) and day
    // (246 hundredths): W·240/246 columns a day. Without the mask its day
    // is generated.
    StarRecord* sol = g_plotMap[1].star;
    ASSERT_NE(sol, nullptr);
    g_optTexturedPlanets = 1;
    const ResourceDesc* planets = Res_lookup(Res_currentIndex(), "graphics.planets");
    ASSERT_NE(planets, nullptr);
    for (bool mask : {false, true}) {
        if (mask) {
            ASSERT_GE(Res_define("graphics.ipmarsmask", (std::string("GFXRES:") + planets->data).c_str()), 0);
        }
        g_currentStar = sol;
        std::memset(&visit_, 0, sizeof visit_);
        g_systemVisit = &visit_;
        visit_.generators = GetSystemGeneratorSet(sol->plotId);
        LoadSystemGraphics();
        Enter(Point{5, 5});
        WorldDesc* mars = &visit_.planets[3];
        PrepareTexturedWorld(&visit_, mars, false);
        ASSERT_NE(PictureOf(mars)->rotation.render, nullptr);
        const double homeSpeed = double(PictureOf(mars)->rotation.render->W) * 240.0 / 246;
        if (mask)
            EXPECT_DOUBLE_EQ(mars->spinSpeed, homeSpeed);
        else
            EXPECT_NE(mars->spinSpeed, homeSpeed);
        LeaveIpView();
        FreeSolarSysGraphics();
    }
    Res_remove("graphics.ipmarsmask");
    g_systemVisit = nullptr;
}

}  // namespace

namespace {

// The default content has no nine-column planet strips: the default strips
// stand in for them under the style's key.
void DefineNineColumnPlanets()
{
    const ResourceDesc* planets = Res_lookup(Res_currentIndex(), "graphics.planets");
    ASSERT_NE(planets, nullptr);
    ASSERT_GE(Res_define("graphics.dos.planets", (std::string("GFXRES:") + planets->data).c_str()), 0);
}

// With planet style 2's nine-column pictures ("graphics.dos.planets", here
// the default strips under that key), each world shows its own column cut
// out of its strip, a ninth of the strip's width. The home system's
// starbase is a frame of the shared orbit-objects set: leaving Earth's
// system and entering Jupiter's (whose first moon is an ordinary one) must
// leave that set whole.
TEST_F(IpEntry, PlanetStyleTwoCutsOwnPicturesAndKeepsTheSharedOrbitObjects)
{
    StarRecord* sol = g_plotMap[1].star;
    ASSERT_NE(sol, nullptr);
    ASSERT_NO_FATAL_FAILURE(DefineNineColumnPlanets());
    const int32_t savedStyle = g_optPlanetStyle;
    g_optPlanetStyle = 2;
    g_optTexturedPlanets = 0;
    g_currentStar = sol;
    std::memset(&visit_, 0, sizeof visit_);
    g_systemVisit = &visit_;
    visit_.generators = GetSystemGeneratorSet(sol->plotId);
    LoadSystemGraphics();
    ASSERT_NE(g_orbitObjects, nullptr);
    const int objects = CountFrames(g_orbitObjects);
    ASSERT_GT(objects, 23);
    Enter(Point{5, 5});

    // The cut-out: a ninth of the strip, a picture of the world's own.
    const WorldDesc& earth = visit_.planets[2];
    ASSERT_NE(PictureOf(&earth)->image, nullptr);
    EXPECT_TRUE(PictureOf(&earth)->ownImage);
    const Frame* strip = g_planetFrames ? GetFrameAt(g_planetFrames, PictureOf(&earth)->imageIndex) : nullptr;
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(PictureOf(&earth)->image->extent.width, strip->extent.width / 9);
    EXPECT_EQ(PictureOf(&earth)->image->extent.height, strip->extent.height);
    EXPECT_NE(GetOwningDrawable(PictureOf(&earth)->image), GetOwningDrawable(strip));

    auto leave = [&] {
        SetFlagshipIpLocation(ScreenToIp(Point{121, 1}, WIDEST_VIEW));
        Velocity_setComponents(&GlobData.ipVelocity, 0, -400);
        g_ipFullSpeed = true;
        RunIpFlightFrame(&visit_, IpControls{0, false, false});
        g_ipFullSpeed = false;
        ASSERT_EQ(visit_.shownWorlds, visit_.planets);
    };
    Velocity_clear(&GlobData.ipVelocity);
    FlyOnto(&visit_.planets[2]);
    ASSERT_EQ(visit_.nearWorld, &visit_.planets[2]);
    PositionMoons();
    ASSERT_EQ(visit_.moons[0].type, 255) << "the starbase circles Earth";
    EXPECT_EQ(GetOwningDrawable(PictureOf(&visit_.moons[0])->image), GetOwningDrawable(g_orbitObjects));
    EXPECT_FALSE(PictureOf(&visit_.moons[0])->ownImage);
    leave();
    visit_.contactCode = 0;
    Velocity_clear(&GlobData.ipVelocity);
    FlyOnto(&visit_.planets[4]);
    ASSERT_EQ(visit_.nearWorld, &visit_.planets[4]);
    PositionMoons();
    ASSERT_LT(visit_.moons[0].type, 0x80 + 59) << "Jupiter's first moon is an ordinary one";
    EXPECT_TRUE(PictureOf(&visit_.moons[0])->ownImage);
    EXPECT_EQ(CountFrames(g_orbitObjects), objects) << "the shared set was freed with a moon's picture";
    leave();
    LeaveIpView();
    FreeSolarSysGraphics();  // frees each set once
    g_optPlanetStyle = savedStyle;
    Res_remove("graphics.dos.planets");
    g_systemVisit = nullptr;
}

// The worlds' pictures live as long as their visit, in every planet style:
// in Sol, with Jupiter's four moons shown, the style's pictures are made
// (cut-out columns of style 2, spheres of textured worlds); the end of the
// visit frees every one, and a new visit starts with none, also when the
// one before was never left.
TEST_F(IpEntry, WorldPicturesLiveAsLongAsTheirVisitInEveryPlanetStyle)
{
    StarRecord* sol = g_plotMap[1].star;
    ASSERT_NE(sol, nullptr);
    ASSERT_NO_FATAL_FAILURE(DefineNineColumnPlanets());
    const int32_t savedStyle = g_optPlanetStyle;
    struct Case {
        const char* name;
        int32_t style, textured;
        bool own;  // the style makes pictures of the worlds' own
    } cases[] = {
        {"shared strips", 1, 0, false},
        {"style 2 cut-outs", 2, 0, true},
        {"textured spheres", 1, 1, true},
    };
    auto startVisit = [&] {
        std::memset(&visit_, 0, sizeof visit_);
        g_systemVisit = &visit_;
        visit_.generators = GetSystemGeneratorSet(sol->plotId);
        LoadSystemGraphics();
        PrepareSystem();
        PrepareSystemPictures();
    };
    auto expectNone = [&](const char* when, const Case& c) {
        EXPECT_EQ(CountOwnWorldPictures(), 0) << c.name << ", " << when;
        for (const WorldDesc& w : visit_.planets) {
            EXPECT_EQ(PictureOf(&w)->image, nullptr) << c.name << ", " << when;
            EXPECT_EQ(PictureOf(&w)->rotation.render, nullptr) << c.name << ", " << when;
            EXPECT_EQ(PictureOf(&w)->imageIndex, 255) << c.name << ", " << when;
        }
        for (const WorldDesc& w : visit_.moons) {
            EXPECT_EQ(PictureOf(&w)->image, nullptr) << c.name << ", " << when;
            EXPECT_EQ(PictureOf(&w)->rotation.render, nullptr) << c.name << ", " << when;
        }
    };
    // Shows the outer system, then Jupiter's: every world drawn once.
    auto showWorlds = [&](const Case& c) {
        Enter(Point{5, 5});
        DrawOuterWorlds();
        Velocity_clear(&GlobData.ipVelocity);
        visit_.contactCode = 0;
        FlyOnto(&visit_.planets[4]);
        ASSERT_EQ(visit_.nearWorld, &visit_.planets[4]) << c.name;
        ASSERT_EQ(visit_.nearWorld->moonCount, 4) << c.name;
        PositionMoons();
        DrawInnerWorlds();
        for (int m = 0; m < 4; ++m)
            EXPECT_TRUE(PictureOf(&visit_.moons[m])->image || PictureOf(&visit_.moons[m])->rotation.render)
                << c.name << ": moon " << m << " has no picture";
        if (c.own)
            EXPECT_GE(CountOwnWorldPictures(), 5) << c.name << ": Jupiter and its moons";
        else
            EXPECT_EQ(CountOwnWorldPictures(), 0) << c.name;
    };
    for (const Case& c : cases) {
        g_optPlanetStyle = c.style;
        g_optTexturedPlanets = c.textured;
        g_currentStar = sol;

        // A visit left as the flight leaves it: the view, then the graphics.
        startVisit();
        expectNone("a new visit", c);
        showWorlds(c);
        LeaveIpView();
        FreeSolarSysGraphics();
        expectNone("the visit left", c);

        // A visit never left: the next one starts with none all the same.
        // (Its music is the flight's own and only leaving gives it back:
        // the test gives it back itself, so the run leaks nothing.)
        startVisit();
        showWorlds(c);
        if (g_systemMusic)
            ReleaseMusic(g_systemMusic);
        g_systemMusic = nullptr;
        startVisit();
        expectNone("a visit after one never left", c);
        Enter(Point{5, 5});
        for (int i = 0; i < visit_.sun.moonCount; ++i)
            EXPECT_NE(PictureOf(&visit_.planets[i])->image, nullptr) << c.name << ": planet " << i;
        LeaveIpView();
        FreeSolarSysGraphics();
        expectNone("the last visit left", c);
    }
    g_optPlanetStyle = savedStyle;
    Res_remove("graphics.dos.planets");
    g_systemVisit = nullptr;
}

}  // namespace

namespace {

// Real stars of the map: one whose system has a nebula behind it and one
// whose has none.
struct NebulaStars {
    StarRecord* with = nullptr;
    StarRecord* without = nullptr;
};
NebulaStars FindNebulaStars(void)
{
    NebulaStars s;
    const StarRecord* home = g_plotMap[1].star;
    for (int i = 0; i < NUM_HYPER_STARS && (!s.with || !s.without); ++i) {
        StarRecord* star = &g_starArray[i];
        if (star == home)
            continue;
        const int index = NebulaIndexFor(PackUniversePoint(star->x, star->y), 2);
        if (index >= 0 && !s.with)
            s.with = star;
        if (index < 0 && !s.without)
            s.without = star;
    }
    return s;
}

// Seen from hyperspace every star has its nebula behind it; inside a star
// system only those the decision picks.
TEST_F(IpFlight, FromHyperspaceEveryStarHasItsNebula)
{
    const int32_t savedNebulae = g_optNebulae;
    g_optNebulae = 1;
    const NebulaStars stars = FindNebulaStars();
    ASSERT_NE(stars.with, nullptr);
    ASSERT_NE(stars.without, nullptr);
    struct Case {
        StarRecord* star;
        Activity activity;
        bool nebula;
    } cases[] = {
        {stars.with, ACTIVITY_SOLAR_SYSTEM, true},
        {stars.without, ACTIVITY_SOLAR_SYSTEM, false},
        {stars.without, ACTIVITY_HYPERSPACE, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "star " << c.star - g_starArray << " activity " << int(c.activity));
        ReplaceActivityWord(c.activity);
        Frame* nebula = LoadNebula(PackUniversePoint(c.star->x, c.star->y));
        EXPECT_EQ(nebula != nullptr, c.nebula);
        if (nebula)
            DeleteDrawable(GetOwningDrawable(nebula));
    }
    ReplaceActivityWord(ACTIVITY_SOLAR_SYSTEM);
    g_optNebulae = savedNebulae;
}

// Below resolution factor 2 a system with a nebula shows the animated sun
// (here a set of another frame count under its key); one without keeps the
// plain sun.
TEST_F(IpFlight, ASystemWithANebulaHasTheAnimatedSun)
{
    const int32_t savedNebulae = g_optNebulae;
    g_optNebulae = 1;
    const NebulaStars stars = FindNebulaStars();
    ASSERT_NE(stars.with, nullptr);
    ASSERT_NE(stars.without, nullptr);
    const ResourceDesc* objects = Res_lookup(Res_currentIndex(), "graphics.orbitbackground");
    ASSERT_NE(objects, nullptr);
    ASSERT_GE(Res_define("graphics.truespacesun.anim", (std::string("GFXRES:") + objects->data).c_str()), 0);
    FreeSolarSysGraphics();
    for (StarRecord* star : {stars.with, stars.without}) {
        g_currentStar = star;
        LoadSystemGraphics();
        ASSERT_NE(g_sunFrames, nullptr);
        EXPECT_EQ(g_nebulaFrame != nullptr, star == stars.with);
        EXPECT_EQ(CountFrames(g_sunFrames) == CountFrames(g_orbitObjects), star == stars.with)
            << "star " << star - g_starArray;
        FreeSolarSysGraphics();
    }
    Res_remove("graphics.truespacesun.anim");
    g_currentStar = &star_;
    LoadSystemGraphics();
    g_optNebulae = savedNebulae;
}

}  // namespace

namespace {

// What the flight showed at its first pass, and what saving it there kept.
struct InnerProbe {
    bool seen = false, inner = false;
    int planet = -1;
    int16_t outerX = 0, outerY = 0;
    uint8_t savedPlanet = 0, savedOrbit = 9;
    int16_t savedX = 0, savedY = 0;
    uint16_t savedFacing = 0;
    CallbackEntry* entry = nullptr;
};

void ProbeInnerSystem(void* arg)
{
    auto* p = static_cast<InnerProbe*>(arg);
    p->entry = nullptr;
    const SystemVisit* v = g_systemVisit;
    if (!v) {
        p->entry = Callback_add(ProbeInnerSystem, p);
        return;
    }
    p->seen = true;
    p->inner = v->shownWorlds != v->planets;
    p->planet = v->nearWorld ? int(v->nearWorld - v->planets) : -1;
    p->outerX = v->sun.x;
    p->outerY = v->sun.y;
    GlobData.ipPlanet = 0;
    GlobData.ipLocationX = GlobData.ipLocationY = 0;
    GlobData.shipFacing = 0;
    SaveSolarSysLocation();
    p->savedPlanet = GlobData.ipPlanet;
    p->savedOrbit = GlobData.inOrbit;
    p->savedX = GlobData.ipLocationX;
    p->savedY = GlobData.ipLocationY;
    p->savedFacing = GlobData.shipFacing;
    SetActivityFlags(CHECK_ABORT);
}

// A game saved in a planet's inner system comes back in that inner system,
// the flagship outside it where it was; saved again there, it keeps the
// same place.
TEST_F(IpEntry, AnInnerSystemSavedComesBackWhereItWas)
{
    int checked = 0;
    for (StarRecord* star : PlainStars(6)) {
        for (uint8_t planet : {uint8_t(1), uint8_t(2)}) {
            SCOPED_TRACE(testing::Message() << "star " << star - g_starArray << " planet " << int(planet));
            g_currentStar = star;
            GlobData.shipFacing = 1 + 5;
            GlobData.ipPlanet = planet;
            GlobData.inOrbit = 0;
            GlobData.ipLocationX = int16_t(700 + 40 * planet);
            GlobData.ipLocationY = int16_t(-900 + 10 * planet);
            Velocity_clear(&GlobData.ipVelocity);
            LastActivity = CHECK_LOAD;
            NextActivity = 0;
            InnerProbe p;
            p.entry = Callback_add(ProbeInnerSystem, &p);
            LogCapture log;
            ExploreSolarSys();
            if (p.entry)
                Callback_remove(p.entry);
            ClearActivityFlags(CHECK_ABORT);
            ASSERT_TRUE(p.seen);
            if (log.contains("is not in this system"))
                continue;  // a star with a single planet
            ++checked;
            EXPECT_TRUE(p.inner);
            EXPECT_EQ(p.planet, planet - 1);
            EXPECT_EQ(p.outerX, 700 + 40 * planet);
            EXPECT_EQ(p.outerY, -900 + 10 * planet);
            EXPECT_EQ(p.savedPlanet, planet);
            EXPECT_EQ(p.savedOrbit, 0);
            EXPECT_EQ(p.savedX, 700 + 40 * planet);
            EXPECT_EQ(p.savedY, -900 + 10 * planet);
            EXPECT_EQ(p.savedFacing, 1 + 5);
        }
    }
    EXPECT_GE(checked, 6);
}

}  // namespace

namespace {

// Starts an encounter at the first pass of the flight with the flagship
// just below planet `planet` of the outer system.
struct MeetNear {
    int planet = 0;
    bool nearest = false;  // the point is nearer that planet than any other
    uint8_t type = 0;
    CallbackEntry* entry = nullptr;
};

void MeetAGroupNearAPlanet(void* arg)
{
    auto* m = static_cast<MeetNear*>(arg);
    m->entry = nullptr;
    SystemVisit* v = g_systemVisit;
    if (!v || v->shownWorlds != v->planets) {
        m->entry = Callback_add(MeetAGroupNearAPlanet, m);
        return;
    }
    g_encounterGroup = 1;
    SetActivityFlags(START_ENCOUNTER);
    if (m->planet >= v->sun.moonCount)
        return;
    const WorldDesc& p = v->planets[m->planet];
    const Point at{p.displayPoint.x, int16_t(p.displayPoint.y + 14)};
    m->type = p.type;
    m->nearest = true;
    auto d2 = [at](Point q) { return (q.x - at.x) * (q.x - at.x) + (q.y - at.y) * (q.y - at.y); };
    // Counted only where the planet is the nearest and no other planet has
    // its type.
    for (int i = 0; i < v->sun.moonCount; ++i)
        if (i != m->planet && (d2(v->planets[i].displayPoint) <= d2(p.displayPoint) || v->planets[i].type == p.type))
            m->nearest = false;
    SetFlagshipIpPoint(at);
    SetFlagshipIpLocation(ScreenToIp(at, v->sun.orbitRadius));
    Velocity_clear(&GlobData.ipVelocity);
}

// A group met in the outer system names the battle after the planet
// nearest the flagship: the generator's name slot runs for that planet
// (its type becomes the battle's planet).
TEST_F(IpEntry, AnEncounterIsNamedAfterTheNearestPlanet)
{
    int checked = 0;
    for (StarRecord* star : PlainStars(4)) {
        for (int planet = 0; planet < 3; ++planet) {
            g_currentStar = star;
            GlobData.shipFacing = 0;  // a fresh arrival
            GlobData.ipPlanet = 0;
            GlobData.inOrbit = 0;
            LastActivity = 0;
            NextActivity = 0;
            setGameState("BATTLE_PLANET", 255);
            MeetNear m;
            m.planet = planet;
            m.entry = Callback_add(MeetAGroupNearAPlanet, &m);
            LogCapture log;
            ExploreSolarSys();
            if (m.entry)
                Callback_remove(m.entry);
            const bool met = ActivityFlagsSet(START_ENCOUNTER);
            ClearActivityFlags(START_ENCOUNTER | CHECK_ABORT);
            g_encounterGroup = 0;
            ASSERT_TRUE(met) << "star " << star - g_starArray;
            if (!m.nearest)
                continue;
            ++checked;
            EXPECT_EQ(getGameState("BATTLE_PLANET"), m.type)
                << "star " << star - g_starArray << " planet " << planet;
        }
    }
    EXPECT_GE(checked, 4);
}

}  // namespace

namespace {

// Ends a flight that has not left the system after many passes.
struct ExitWatch {
    int calls = 0;
    CallbackEntry* entry = nullptr;
};

void StopAFlightThatStays(void* arg)
{
    auto* w = static_cast<ExitWatch*>(arg);
    w->entry = nullptr;
    if (++w->calls > 3000) {
        SetActivityFlags(CHECK_ABORT);
        return;
    }
    w->entry = Callback_add(StopAFlightThatStays, w);
}

// The flagship flies out of a real system one way and appears in hyperspace
// pointing the same way; it does not turn back to face up.
TEST_F(IpEntry, TheFlagshipAppearsInHyperspaceFacingTheWayItLeftTheSystem)
{
    StarRecord* star = PlainStars(1)[0];
    const int16_t w = SpaceWindowWidth(), h = SpaceWindowHeight();
    const Point c = SpaceWindowCentre();
    struct Case {
        int facing;
        Point from;  // just inside the edge it flies out of
        int16_t vx, vy;
    } cases[] = {
        {4, {int16_t(w - 3), int16_t(c.y - 20)}, 300, 0},   // right
        {12, {2, int16_t(c.y + 20)}, -300, 0},              // left
        {8, {int16_t(c.x + 30), int16_t(h - 3)}, 0, 300},   // down
        {6, {int16_t(w - 3), int16_t(h - 3)}, 200, 200},    // down and right
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "facing " << k.facing);
        // In the outer system at its widest view, drifting out of the window.
        g_currentStar = star;
        GlobData.shipFacing = uint16_t(k.facing + 1);
        GlobData.ipPlanet = 0;
        GlobData.inOrbit = 0;
        GlobData.autopilotTargetX = GlobData.autopilotTargetY = -1;
        SetFlagshipIpLocation(ScreenToIp(k.from, WIDEST_VIEW));
        Velocity_setComponents(&GlobData.ipVelocity, k.vx, k.vy);
        g_ipFullSpeed = true;
        LastActivity = 0;
        NextActivity = 0;
        ReplaceActivityWord(ACTIVITY_SOLAR_SYSTEM);
        {
            fakes::ManualClock clock;
            LogCapture log;
            ExitWatch watch;
            watch.entry = Callback_add(StopAFlightThatStays, &watch);
            ExploreSolarSys();
            if (watch.entry)
                Callback_remove(watch.entry);
            ASSERT_FALSE(ActivityFlagsSet(CHECK_ABORT)) << "the flagship never left the system";
            ASSERT_TRUE(log.contains("Leaving the system for hyperspace."));
        }
        EXPECT_FALSE(ActivityFlagsSet(START_INTERPLANETARY));
        EXPECT_EQ(GlobData.shipFacing, k.facing + 1) << "the facing kept for hyperspace";

        // Hyperspace: the flagship materialises at the star and, once it
        // can be flown, shows the facing it left with.
        LastActivity = 0;
        int shown = -1, owned = -1;
        hypertest::Fly([](int) { return uint8_t(0); }, 200, [&](int) {
            const Element* ship = FlagshipElement();
            if (!ship || !ship->currentFrame || (ship->stateFlags & EF_NO_COLLIDE))
                return true;
            shown = ship->currentFrame->index;
            owned = ship->owner ? ship->owner->facing : -1;
            return false;
        });
        EXPECT_EQ(shown, k.facing);
        EXPECT_EQ(owned, k.facing);
        g_ipFullSpeed = false;
        Velocity_clear(&GlobData.ipVelocity);
    }
}

}  // namespace

namespace {

// A frame's pixels, whatever its format.
std::vector<uint32_t> FramePixels(Frame* f)
{
    std::vector<uint32_t> px;
    SDL_Surface* s = f && f->image ? f->image->normal : nullptr;
    if (!s)
        return px;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            const Color c = gfxtest::At(s, x, y);
            px.push_back(uint32_t(c.r) << 24 | uint32_t(c.g) << 16 | uint32_t(c.b) << 8 | c.a);
        }
    return px;
}

// A sun set of ten pictures (a set of the content with ten pictures of one
// size stands for it): the first five are layers, the last five the sun
// pictures. Entering a system lays layer size + k over picture size + 5 + k
// for k = 0..2, in the colour of entry 255 of the star's colour map, and
// leaves every other picture as it was.
TEST_F(IpFlight, ATenPictureSunSetHasItsThreeSunPicturesComposedFromItsLayers)
{
    const ResourceDesc* sun = Res_lookup(Res_currentIndex(), "graphics.truespacesun");
    const ResourceDesc* ten = Res_lookup(Res_currentIndex(), "ship.brogmash.graphics.napalm.large");
    ASSERT_NE(sun, nullptr);
    ASSERT_NE(ten, nullptr);
    struct SunSet {
        std::string own;
        ~SunSet() { Res_define("graphics.truespacesun", own.c_str()); }
    } restore{std::string("GFXRES:") + sun->data};
    FreeSolarSysGraphics();
    ASSERT_GE(Res_define("graphics.truespacesun", (std::string("GFXRES:") + ten->data).c_str()), 0);
    // The masks are drawn in the current context.
    Drawable* target = NewDrawable(0, 16, 16, 1);
    ASSERT_NE(target, nullptr);
    SetForegroundFrame(GetFirstFrame(target));
    struct Case {
        uint8_t colour, size;
    } cases[] = {{YELLOW_BODY, DWARF_STAR}, {RED_BODY, GIANT_STAR}, {BLUE_BODY, SUPER_GIANT_STAR}};
    std::vector<uint32_t> tints;
    for (const Case& c : cases) {
        star_.type = MakeStarType(c.colour, c.size);
        g_currentStar = &star_;
        LoadSystemGraphics();
        ASSERT_NE(g_sunFrames, nullptr);
        ASSERT_EQ(CountFrames(g_sunFrames), 10);
        ASSERT_NE(g_sunColorTables, nullptr);
        StringEntry* e = StrEntry_atIndex(g_sunColorTables, c.colour);
        ASSERT_NE(e, nullptr);
        auto* bytes = reinterpret_cast<uint8_t*>(const_cast<char*>(StrEntry_text(e)));
        const ColorMapData map = GetColorMapData(bytes, StrEntry_length(e));
        SetColorMap(map);
        const Color tint = GetColorMapColor(GetColorMapFirstIndex(map), 255);
        tints.push_back(uint32_t(tint.r) << 16 | uint32_t(tint.g) << 8 | tint.b);
        // What each picture must show: the untouched pictures, and the three
        // sun pictures with their layers laid over copies of them.
        std::vector<Drawable*> copies;
        for (int i = 0; i < 10; ++i)
            copies.push_back(DuplicateFrame(GetFrameAt(g_sunFrames, uint16_t(i))));
        std::vector<std::vector<uint32_t>> before, expected;
        for (int i = 0; i < 10; ++i)
            before.push_back(FramePixels(GetFirstFrame(copies[i])));
        for (int k = 0; k < 3; ++k)
            ApplyFrameMask(GetFirstFrame(copies[c.size + k]), GetFirstFrame(copies[c.size + 5 + k]), DrawMode{2, 32767},
                           &tint);
        for (int i = 0; i < 10; ++i)
            expected.push_back(FramePixels(GetFirstFrame(copies[i])));
        ComposeSunFrames();
        for (int i = 0; i < 10; ++i) {
            const bool composed = i >= c.size + 5 && i <= c.size + 7;
            if (composed) {
                EXPECT_NE(expected[i], before[i]) << "the layer of picture " << i << " adds nothing";
            }
            EXPECT_EQ(FramePixels(GetFrameAt(g_sunFrames, uint16_t(i))), expected[i])
                << "size " << int(c.size) << ": picture " << i << (composed ? " is not composed" : " changed");
        }
        for (Drawable* d : copies)
            DeleteDrawable(d);
        FreeSolarSysGraphics();
    }
    EXPECT_NE(tints[0], tints[1]) << "the stars' colours tint their suns alike";
    EXPECT_NE(tints[1], tints[2]) << "the stars' colours tint their suns alike";
    SetForegroundFrame(nullptr);
    DeleteDrawable(target);
    star_.type = MakeStarType(YELLOW_BODY, DWARF_STAR);
    g_currentStar = &star_;
}

}  // namespace

namespace {

// The flagship menu over a system, drawn through the draw-command queue onto
// the screen: the status panel's context and the off-screen context draw on
// the screen's frame as in the game, with the content's small fonts.
class IpMenuOnTheScreen : public fakes::QueuedScreensTest {
public:
    IpMenuOnTheScreen() : QueuedScreensTest(320, 240) {}

protected:
    void SetUp() override
    {
        // The content's colour maps first, so that the screens' fixture
        // leaves them to it.
        const bool content = battletest::OpenBattleContent();
        fakes::QueuedScreensTest::SetUp();
        ASSERT_TRUE(content);
        ASSERT_TRUE(hypertest::StartGame());
        started_ = true;
        savedScreenFrame_ = ScreenFrame;
        savedStatus_ = StatusContext;
        savedOffScreen_ = OffScreenContext;
        for (int f : {FONT_TINY, FONT_TINY_BOLD})
            savedFonts_[f] = KernelFonts[f];
        KernelFonts[FONT_TINY] = static_cast<Font*>(LoadGfxResource("font.tiny"));
        KernelFonts[FONT_TINY_BOLD] = static_cast<Font*>(LoadGfxResource("font.tiny.bold"));
        ASSERT_NE(KernelFonts[FONT_TINY_BOLD], nullptr);
        int16_t w = 0, h = 0;
        screen_ = CreateScreenDrawable(0, &w, &h);
        ScreenFrame = GetFirstFrame(screen_);
        // The status panel: the screen's right 64 columns.
        status_ = CreateGraphicsContext();
        offScreen_ = CreateGraphicsContext();
        GraphicsContext* old = SetGraphicsContext(status_);
        SetForegroundFrame(ScreenFrame);
        const Rect panel{{int16_t(ScreenWidth - 64), 0}, {64, int16_t(ScreenHeight)}};
        SetClipRect(&panel);
        SetGraphicsContext(old);
        StatusContext = status_;
        OffScreenContext = offScreen_;
        star_ = StarRecord{1752, 1450, MakeStarType(YELLOW_BODY, DWARF_STAR), 0, 0, 0};
        g_currentStar = &star_;
        std::memset(&visit_, 0, sizeof visit_);
        g_systemVisit = &visit_;
        visit_.generators = GetSystemGeneratorSet(0);
        LoadSystemGraphics();
        ReplaceActivityWord(ACTIVITY_SOLAR_SYSTEM);
    }
    void TearDown() override
    {
        KMX_DiscardDrawQueue();
        if (started_) {
            FreeSolarSysGraphics();
            g_systemVisit = nullptr;
            StatusContext = savedStatus_;
            OffScreenContext = savedOffScreen_;
            ScreenFrame = savedScreenFrame_;
            SetGraphicsContext(nullptr);
            DestroyGraphicsContext(status_);
            DestroyGraphicsContext(offScreen_);
            DeleteDrawable(screen_);
            for (int f : {FONT_TINY, FONT_TINY_BOLD}) {
                if (KernelFonts[f] && KernelFonts[f] != savedFonts_[f])
                    DeleteFont(KernelFonts[f]);
                KernelFonts[f] = savedFonts_[f];
            }
            ClearActivityFlags(CHECK_ABORT);
            hypertest::EndGame();
        }
        fakes::QueuedScreensTest::TearDown();
    }
public:
    // The pixels of the message box over the space window, once the queue
    // has run.
    std::vector<uint32_t> MessageBox()
    {
        KMX_ProcessDrawQueue();
        const Rect r = SisMessageBoxRect();
        std::vector<uint32_t> px;
        for (int y = 0; y < r.extent.height; ++y)
            for (int x = 0; x < r.extent.width; ++x)
                px.push_back(Pixel(0, r.corner.x + x, r.corner.y + y) >> 8);
        return px;
    }

protected:
    // The pixels of the status strip under the panel's top, once the queue
    // has run.
    std::vector<uint32_t> Strip()
    {
        KMX_ProcessDrawQueue();
        Rect r{};
        GetSisStatusRect(&r);
        std::vector<uint32_t> px;
        for (int y = 0; y < r.extent.height; ++y)
            for (int x = 0; x < r.extent.width; ++x)
                px.push_back(Pixel(0, ScreenWidth - 64 + r.corner.x + x, r.corner.y + y) >> 8);
        return px;
    }

    bool started_ = false;
    StarRecord star_{};
    SystemVisit visit_{};
    Drawable* screen_ = nullptr;
    GraphicsContext* status_ = nullptr;
    GraphicsContext* offScreen_ = nullptr;
    Frame* savedScreenFrame_ = nullptr;
    GraphicsContext* savedStatus_ = nullptr;
    GraphicsContext* savedOffScreen_ = nullptr;
    Font* savedFonts_[NUM_KERNEL_FONTS] = {};
};

void AbortTheMenu(void*) { SetActivityFlags(CHECK_ABORT); }

// The status strip shows the date, its text at rest, under the flagship
// menu and after it: opening the menu takes away whatever the strip showed
// (a world's name, a message), and Navigate back to flight leaves no blank
// strip behind.
TEST_F(IpMenuOnTheScreen, TheFlagshipMenuLeavesTheDateInTheStatusStrip)
{
    const int oldMode = SetSisStatusMode(SIS_STATUS_DATE);
    DrawSisStatusText("");
    const std::vector<uint32_t> blank = Strip();
    DrawSisStatusText(nullptr);
    const std::vector<uint32_t> date = Strip();
    ASSERT_NE(date, blank) << "the date does not show in the strip";
    fakes::ManualClock clock;
    for (const char* shown : {"", "JUPITER"}) {
        DrawSisStatusText(shown);
        ASSERT_NE(Strip(), date) << "\"" << shown << "\" shows as the date";
        // Up from the star map to Navigate, and choose it; should the menu
        // not go, it is aborted later.
        const uint32_t t = clock.nowMs();
        fakes::ScriptedInput input;
        input.add({{t + 100, MenuCell(KEY_MENU_UP), true},
                   {t + 200, MenuCell(KEY_MENU_UP), false},
                   {t + 300, MenuCell(KEY_MENU_SELECT), true},
                   {t + 400, MenuCell(KEY_MENU_SELECT), false}});
        Alarm_addAt(t + 5000, AbortTheMenu, nullptr);
        DoIpMenu();
        EXPECT_LT(clock.nowMs(), t + 5000) << "the menu was not left by Navigate";
        ClearActivityFlags(CHECK_ABORT);
        ResetInputSnapshots();
        EXPECT_EQ(Strip(), date) << "the strip does not show the date after the menu over \"" << shown << "\"";
    }
    SetSisStatusMode(oldMode);
}

// The meeting's screen seen by the conversation it starts.
IpMenuOnTheScreen* g_screenAtTheMeeting = nullptr;
std::vector<uint32_t> g_boxAtTheMeeting;

void SeeTheMessageBoxAndStop(int)
{
    g_boxAtTheMeeting = g_screenAtTheMeeting->MessageBox();
    SetActivityFlags(CHECK_ABORT);
}

void NoOrbit(SystemVisit*) {}

// At the KESSIK home moon the guards meet the flagship as it reaches the
// moon's orbit. In the look whose moons carry their letter, the planet name
// takes the moon's letter there, and the message box shows it at the
// meeting, as the alert and the talk name the place.
TEST_F(IpMenuOnTheScreen, TheMeetingAtAMoonShowsTheMoonsNameInTheMessageBox)
{
    struct Kept {
        int32_t gradients = g_optTextGradients;
        StringEntry* strings = GameStrings;
        GameHooks hooks = g_gameHooks;
        ~Kept()
        {
            if (GameStrings && GameStrings != strings)
                StringTable_destroy(StrEntry_table(GameStrings));
            GameStrings = strings;
            g_optTextGradients = gradients;
            g_gameHooks = hooks;
            g_boxAtTheMeeting.clear();
            g_screenAtTheMeeting = nullptr;
            ReinitQueue(&GlobData.npcShipQueue);
        }
    } kept;
    g_optTextGradients = 2;
    GameStrings = StringTable_firstEntry(LoadStringTableResource("text.kelvast"));
    ASSERT_NE(GameStrings, nullptr);
    StarRecord* kessik = storymap::StarOfPlot(storymap::PLOT_KESSIK);
    ASSERT_NE(kessik, nullptr);
    setGameState("KESSIK_SHIELDED_SELVES", 0);
    // In Planet I's inner system, its name in the message box.
    g_currentStar = kessik;
    std::memset(&visit_, 0, sizeof visit_);
    visit_.generators = GetSystemGeneratorSet(kessik->plotId);
    GlobData.ipPlanet = 1;
    GlobData.inOrbit = 0;
    PrepareSystem();
    ASSERT_EQ(visit_.shownWorlds, visit_.moons);
    ASSERT_GE(visit_.planets[0].moonCount, 1);
    const std::string planet = GlobData.sis.planetName;
    ASSERT_FALSE(planet.empty());
    DrawSisMessage(GlobData.sis.planetName);
    // The moon reached: its guards meet the flagship.
    g_screenAtTheMeeting = this;
    g_gameHooks.startConversation = SeeTheMessageBoxAndStop;
    g_gameHooks.runOrbit = NoOrbit;
    visit_.nearWorld = &visit_.moons[0];
    visit_.inOrbit = 1;
    DoIpFlight(&visit_);
    ClearActivityFlags(CHECK_ABORT | START_INTERPLANETARY);
    ASSERT_FALSE(g_boxAtTheMeeting.empty()) << "no meeting at the moon";
    EXPECT_EQ(std::string(GlobData.sis.planetName), planet + "-A");
    DrawSisMessage(planet.c_str());
    const std::vector<uint32_t> planetShown = MessageBox();
    DrawSisMessage((planet + "-A").c_str());
    const std::vector<uint32_t> moonShown = MessageBox();
    ASSERT_NE(planetShown, moonShown);
    EXPECT_EQ(g_boxAtTheMeeting, moonShown) << "the message box does not name the moon";
}

}  // namespace

}  // namespace ip_flight_test
