// Interplanetary flight over the default content: the view radius and the
// projection, the autopilot's steering, thrust up to top speed, leaving the
// window at each zoom, entering an inner system and a moon's orbit, not
// re-entering a planet just left, and the stored positions checked on entry.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "../starmap/hyperspace_harness.h"
#include "fakes/log_capture.h"
#include "game/battle/velocity.h"
#include "game/planets/ip_flight.h"
#include "game/planets/ip_geometry.h"
#include "game/planets/system_generation.h"
#include "game/planets/system_view.h"
#include "game/state/game_activity.h"
#include "game/starmap/star_flags.h"
#include "game/state/game_globals.h"
#include "game/state/game_hooks.h"
#include "game/state/kernel_globals.h"
#include "graphics/drawing/frame_contact.h"
#include "graphics/frames/context.h"
#include "graphics/frames/drawable.h"

namespace {

class IpFlight : public testing::Test {
protected:
    void SetUp() override
    {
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
        hypertest::EndGame();
        SetGraphicsContext(oldContext_);
        DestroyGraphicsContext(context_);
    }
    // Enters the system fresh, the flagship at (x, y) of the window.
    void Enter(Point at)
    {
        WorldDesc* orbit = PrepareSystem();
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
    ASSERT_NE(planet->image, nullptr);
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
    ASSERT_NE(visit_.moons[0].image, nullptr);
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

TEST_F(IpFlight, FreshEntryPutsTheFlagshipAtTheBottomMiddleWithoutAutopilot)
{
    FreeSolarSysGraphics();
    g_systemVisit = nullptr;
    GlobData.shipFacing = 0;
    GlobData.autopilotTargetX = 100;
    GlobData.autopilotTargetY = 200;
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
    const int u = 16 << ResolutionFactor;
    EXPECT_EQ(GlobData.sis.logX, star_.x * u);
    EXPECT_EQ(GlobData.sis.logY, (9999 - star_.y) * u);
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
