// Hyperspace flight: the coordinate systems, the view's motion with its fuel
// accounting, star arrival, the flight's determinism, and flying into the
// natural portal, through quasispace and out again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/resources/resource_index.h"
#include "fakes/log_capture.h"
#include "fakes/manual_clock.h"
#include "game/battle/space_graphics.h"
#include "game/ui/flagship_panel.h"
#include "game/world/hyperspace_coords.h"
#include "game/hyperspace/hyperspace_transition.h"
#include "game/hyperspace/quasispace.h"
#include "game/hyperspace/hyperspace_graphics.h"
#include "graphics/drawing/primitive_list.h"
#include "graphics/frames/context.h"
#include "graphics/frames/drawable.h"
#include "hyperspace_harness.h"

namespace hyperspace_flight_test {

namespace {

class Hyperspace : public testing::Test {
protected:
    void SetUp() override
    {
        savedFuel_ = g_optInfiniteFuel;
        g_optInfiniteFuel = 0;
        ASSERT_TRUE(hypertest::StartGame());
        SeedGlobalRandom(77);
    }
    void TearDown() override
    {
        hypertest::EndGame();
        g_optInfiniteFuel = savedFuel_;
    }
    static void Place(int x, int y) { PutFlagshipAt(x, y); }
    int32_t savedFuel_ = 0;
};

TEST(HyperspaceCoords, LogAndUniverseUnitsAtEachFactor)
{
    struct Case {
        int factor;
        int32_t logX, logY;
        int16_t ux, uy;
    };
    const Case cases[] = {
        {0, 1752 * 16, (9999 - 1450) * 16, 1752, 1450},
        {0, 8, 0, 1, 9999},       // a half unit rounds up
        {0, 7, 15, 0, 9998},      // below a half rounds down
        {1, 1752 * 32 + 15, (9999 - 1450) * 32 + 16, 1752, 1449},
        {2, 0, 9999 * 64, 0, 0},
        {2, 9999 * 64 + 31, 32, 9999, 9998},
    };
    const int saved = ResolutionFactor;
    for (const Case& c : cases) {
        ResolutionFactor = c.factor;
        const Point p = ToStarMapPosition(c.logX, c.logY);
        EXPECT_EQ(p.x, c.ux) << "factor " << c.factor << " logX " << c.logX;
        EXPECT_EQ(p.y, c.uy) << "factor " << c.factor << " logY " << c.logY;
        EXPECT_EQ(ToStarMapPosition(UniverseToLogX(c.ux), UniverseToLogY(c.uy)).x, c.ux);
    }
    ResolutionFactor = 0;
    EXPECT_EQ(ElementAreaHalfWidth(), 504);
    EXPECT_EQ(ElementAreaHalfHeight(), 400);
    const Point f{1000, 1000};
    EXPECT_EQ(RadarPosition(1000, 1000, f).x, 28);
    EXPECT_EQ(RadarPosition(1000, 1000, f).y, 26);
    EXPECT_EQ(RadarPosition(1378, 1000, f).x, 28 + 28);  // 378 units is half the radar
    EXPECT_EQ(RadarPosition(1000, 1300, f).y, 26 - 26);  // north is up
    ResolutionFactor = 2;
    EXPECT_EQ(ElementAreaHalfWidth(), 882);
    EXPECT_EQ(ElementAreaHalfHeight(), 700);
    ResolutionFactor = saved;
}

TEST_F(Hyperspace, TenUnitsEastAndBackChargesTwentyUnitsTheFirstOneFree)
{
    Place(1000, 1000);
    ResetHyperspaceFlightState();
    const uint32_t fuel = GlobData.sis.fuel;
    int32_t dx = -16, dy = 0;  // the view moves east one unit per call
    for (int i = 0; i < 10; ++i) {
        dx = -16;
        ApplyHyperspaceMotion(&dx, &dy);
    }
    EXPECT_EQ(FlagshipUniversePosition().x, 1010);
    for (int i = 0; i < 10; ++i) {
        dx = 16;
        ApplyHyperspaceMotion(&dx, &dy);
    }
    EXPECT_EQ(FlagshipUniversePosition().x, 1000);
    EXPECT_EQ(g_hyperspaceFlight.fuelCharged, 20);
    EXPECT_EQ(fuel - GlobData.sis.fuel, 19u);  // the first unit of a flight is free
}

TEST_F(Hyperspace, InfiniteFuelAndQuasispaceBurnNothing)
{
    Place(1000, 1000);
    ResetHyperspaceFlightState();
    const uint32_t fuel = GlobData.sis.fuel;
    g_optInfiniteFuel = 1;
    for (int i = 0; i < 40; ++i) {
        int32_t dx = -16, dy = 0;
        ApplyHyperspaceMotion(&dx, &dy);
    }
    EXPECT_EQ(GlobData.sis.fuel, fuel);
    EXPECT_EQ(g_hyperspaceFlight.fuelCharged, 40);  // the accounting still runs
    g_optInfiniteFuel = 0;
    setGameState("QUENDEL_SPACE_SIDE", 3);
    ResetHyperspaceFlightState();
    for (int i = 0; i < 40; ++i) {
        int32_t dx = -16, dy = 0;
        ApplyHyperspaceMotion(&dx, &dy);
    }
    EXPECT_EQ(GlobData.sis.fuel, fuel);
    EXPECT_EQ(g_hyperspaceFlight.fuelCharged, 1);
}

TEST_F(Hyperspace, RestartAfterTwoHundredFiftyFiveUnitsKeepsTheFraction)
{
    Place(1000, 1000);
    ResetHyperspaceFlightState();
    const uint32_t fuel = GlobData.sis.fuel;
    for (int i = 0; i < 260 * 2; ++i) {
        int32_t dx = -8, dy = 0;  // half a unit a frame
        ApplyHyperspaceMotion(&dx, &dy);
    }
    // 255 units paid in the first accumulation of 256 (one free), then the
    // restarted one pays for every unit of its 4.
    EXPECT_EQ(fuel - GlobData.sis.fuel, 259u);
    EXPECT_LT(g_hyperspaceFlight.fuelCharged, 10);
}

TEST_F(Hyperspace, TheViewStopsAtTheEdgeOfTheUniverse)
{
    Place(0, 5000);
    int32_t dx = 64, dy = 0;  // west
    ApplyHyperspaceMotion(&dx, &dy);
    EXPECT_EQ(GlobData.sis.logX, 0);
    EXPECT_EQ(dx, 0);  // the view did not move; the flagship leaves the centre
    Place(9999, 0);
    dx = -64;
    dy = -64;
    ApplyHyperspaceMotion(&dx, &dy);
    EXPECT_EQ(GlobData.sis.logX, 10000 * 16 - 8 - 1);
    EXPECT_EQ(GlobData.sis.logY, 10000 * 16 - 8 - 1);
    EXPECT_EQ(dx, -(10000 * 16 - 8 - 1 - 9999 * 16));
}

// A new game starts beside Sol; flying with the thrust key moves the
// flagship, changes its coordinates and burns fuel.
TEST_F(Hyperspace, ThrustMovesTheFlagshipAndBurnsFuel)
{
    const Point start = FlagshipUniversePosition();
    EXPECT_EQ(start.x, 1752);
    EXPECT_EQ(start.y, 1450);
    const uint32_t fuel = GlobData.sis.fuel;
    const hypertest::FlightRun run = hypertest::Fly([](int) { return uint8_t(BATTLE_THRUST); }, 400);
    EXPECT_FALSE(run.ended);
    const Point end = FlagshipUniversePosition();
    EXPECT_NE(end.x * 10000 + end.y, start.x * 10000 + start.y);
    EXPECT_LT(GlobData.sis.fuel, fuel);
}

// Resting on a star does not enter it; flying into one does.
TEST_F(Hyperspace, FlyingIntoAStarEntersItsSystem)
{
    StarRecord* sol = g_plotMap[1].star;
    ASSERT_NE(sol, nullptr);
    Place(sol->x, sol->y);
    GlobData.shipFacing = 1;  // facing 0: up, north
    hypertest::FlightRun rest = hypertest::Fly([](int) { return uint8_t(0); }, 60);
    EXPECT_FALSE(rest.ended);
    EXPECT_EQ(g_currentStar, sol);
    // Move 20 units south of the star, face north and thrust into it.
    Place(sol->x, sol->y - 20);
    g_currentStar = nullptr;
    const hypertest::FlightRun run = hypertest::Fly([](int) { return uint8_t(BATTLE_THRUST); }, 600);
    EXPECT_TRUE(run.ended);
    EXPECT_TRUE(GameActivity.load() & START_INTERPLANETARY);
    EXPECT_EQ(g_currentStar, sol);
}

// Leaving a star forgets it: flying back into it then enters it.
TEST_F(Hyperspace, LeavingAStarForgetsIt)
{
    StarRecord* sol = g_plotMap[1].star;
    ASSERT_NE(sol, nullptr);
    Place(sol->x, sol->y);
    GlobData.shipFacing = 9;  // facing south
    bool away = false;
    const hypertest::FlightRun run = hypertest::Fly(
        [](int f) { return uint8_t(f >= 60 ? BATTLE_THRUST : 0); }, 600, [&](int f) {
            if (f == 59) {
                EXPECT_EQ(g_currentStar, sol) << "resting on the star";
            }
            away = FlagshipUniversePosition().y < sol->y - 30;
            return !away;
        });
    EXPECT_FALSE(run.ended);
    ASSERT_TRUE(away);
    EXPECT_EQ(g_currentStar, nullptr);
}

// The autopilot flies over a star that is not its target without entering
// it.
TEST_F(Hyperspace, TheAutopilotFliesOverAStarThatIsNotItsTarget)
{
    StarRecord* sol = g_plotMap[1].star;
    ASSERT_NE(sol, nullptr);
    Place(sol->x, sol->y - 20);
    g_currentStar = nullptr;
    GlobData.shipFacing = 1;
    GlobData.autopilotTargetX = sol->x;
    GlobData.autopilotTargetY = int16_t(sol->y + 120);
    bool beyond = false;
    int crossedAt = -1;  // how far east or west of the star the course crossed its row
    const hypertest::FlightRun run = hypertest::Fly([](int) { return uint8_t(0); }, 1200, [&](int) {
        const Point f = FlagshipUniversePosition();
        if (crossedAt < 0 && f.y >= sol->y)
            crossedAt = std::abs(f.x - sol->x);
        beyond = f.y > sol->y + 20;
        return !beyond;
    });
    EXPECT_GE(crossedAt, 0);
    EXPECT_LE(crossedAt, 2) << "the course crosses the star";
    EXPECT_TRUE(beyond);
    EXPECT_FALSE(run.ended);
    EXPECT_FALSE(GameActivity.load() & START_INTERPLANETARY);
    GlobData.autopilotTargetX = GlobData.autopilotTargetY = -1;
}

// The autopilot set on a star flies into its system: from where a new game
// comes out of Sol to Gamma Unuk, a neighbour within its fuel. Near the star the course turns to and fro between two headings, each turn
// stopping the flagship, so that it comes to rest on the star before the
// autopilot's arrival: it must still go in, not wait there.
TEST_F(Hyperspace, TheAutopilotFliesIntoTheSystemOfItsTargetStar)
{
    // Gamma Unuk, found by its place on the map.
    StarRecord* target = nullptr;
    for (int i = 0; i < NUM_HYPER_STARS; ++i)
        if (g_starArray[i].x == 2493 && g_starArray[i].y == 1361)
            target = &g_starArray[i];
    ASSERT_NE(target, nullptr);
    {
        Place(1752, 1450);
        g_currentStar = nullptr;
        GlobData.shipFacing = 9;  // south, as it left Sol
        GlobData.sis.fuel = 1000;  // a new game's fuel
        GlobData.autopilotTargetX = target->x;
        GlobData.autopilotTargetY = target->y;
        GameActivity.store(ACTIVITY_HYPERSPACE);
        const hypertest::FlightRun run = hypertest::Fly([](int) { return uint8_t(0); }, 4000);
        EXPECT_TRUE(run.ended) << "the flagship waits at " << FlagshipUniversePosition().x << ","
                               << FlagshipUniversePosition().y;
        EXPECT_TRUE(GameActivity.load() & START_INTERPLANETARY) << std::hex << GameActivity.load();
        EXPECT_EQ(g_currentStar, target);
        GlobData.autopilotTargetX = GlobData.autopilotTargetY = -1;
    }
}

// A loaded game shows the flagship at once, ready to fly; a new flight
// shows it arriving first.
TEST_F(Hyperspace, ALoadedGameShowsTheFlagshipAtOnce)
{
    for (const bool loaded : {true, false}) {
        Place(3000, 3000);
        GlobData.shipFacing = 5;  // facing 4
        LastActivity = loaded ? CHECK_LOAD : 0;
        int index = -1;
        uint16_t flags = 0;
        hypertest::Fly([](int) { return uint8_t(0); }, 1, [&](int) {
            const Element* ship = FlagshipElement();
            if (ship && ship->currentFrame) {
                index = ship->currentFrame->index;
                flags = ship->stateFlags;
            }
            return false;
        });
        if (loaded) {
            EXPECT_EQ(index, 4) << "the flagship at its facing";
            EXPECT_FALSE(flags & EF_NO_COLLIDE);
            EXPECT_FALSE(LastActivity.load() & CHECK_LOAD) << "the load is taken";
        } else {
            EXPECT_GT(index, 16) << "the arrival plays";
            EXPECT_TRUE(flags & EF_NO_COLLIDE);
        }
    }
    LastActivity = 0;
}

// The natural portal opens; the flagship flies into it, comes out at the
// centre of quasispace, flies off the exit and back into it, and leaves by
// it at the portal's place.
TEST_F(Hyperspace, ThroughTheNaturalPortalToQuasispaceAndBack)
{
    setGameState("QUENDEL_SPACE", 1);
    const int px = g_plotMap[0].x, py = g_plotMap[0].y;
    Place(px, py - 12);
    GlobData.shipFacing = 1;
    hypertest::FlightRun in = hypertest::Fly([](int) { return uint8_t(BATTLE_THRUST); }, 600);
    ASSERT_TRUE(in.ended);
    EXPECT_EQ(getGameState("QUENDEL_SPACE_SIDE"), 3u);
    EXPECT_EQ(FlagshipUniversePosition().x, QUASI_CENTRE);
    EXPECT_EQ(FlagshipUniversePosition().y, QUASI_CENTRE);

    // Appearing on the exit only touches it; fly off north, then let the
    // autopilot bring the flagship back into it.
    GlobData.shipFacing = 1;
    hypertest::FlightRun out = hypertest::Fly([](int f) { return uint8_t(f < 80 ? BATTLE_THRUST : 0); }, 1500,
                                              [](int f) {
                                                  if (f == 100) {
                                                      EXPECT_EQ(getGameState("QUENDEL_SPACE_SIDE"), 3u);
                                                      GlobData.autopilotTargetX = QUASI_CENTRE;
                                                      GlobData.autopilotTargetY = QUASI_CENTRE;
                                                  }
                                                  return true;
                                              });
    ASSERT_TRUE(out.ended);
    EXPECT_EQ(getGameState("QUENDEL_SPACE_SIDE"), 0u);
    EXPECT_EQ(FlagshipUniversePosition().x, px);
    EXPECT_EQ(FlagshipUniversePosition().y, py);
}

TEST_F(Hyperspace, QuasispaceStarsLeadOutThroughTheirPortals)
{
    setGameState("QUENDEL_SPACE_SIDE", 3);
    struct Case {
        int star;  // quasispace index
        bool home;
    };
    for (const Case c : {Case{2, false}, Case{15, true}}) {
        StarRecord* s = &g_starArray[QUASI_STAR_BASE + c.star];
        setGameState("QUENDEL_SPACE_SIDE", 3);
        setGameState("KNOW_QS_PORTAL", 0);
        ReplaceActivityWord(ACTIVITY_HYPERSPACE);
        Place(s->x, s->y);
        CompleteQuasispaceArrival();
        if (c.home) {
            EXPECT_TRUE(GameActivity.load() & START_ENCOUNTER);
            EXPECT_EQ(getGameState("KNOW_QS_PORTAL"), 0x8000u);
        } else {
            EXPECT_EQ(getGameState("KNOW_QS_PORTAL"), 4u);
            EXPECT_EQ(getGameState("QUENDEL_SPACE_SIDE"), 0u);
            EXPECT_EQ(FlagshipUniversePosition().x, g_portalMap[2].hyperX);
            EXPECT_EQ(FlagshipUniversePosition().y, g_portalMap[2].hyperY);
        }
    }
}

// An arrival that finds no star within 5 units takes the star it touched,
// and without one stays in quasispace where it is.
TEST_F(Hyperspace, QuasispaceArrivalWithoutAStarNearby)
{
    setGameState("QUENDEL_SPACE_SIDE", 3);
    StarRecord* c = &g_starArray[QUASI_STAR_BASE + 2];
    Place(c->x + 9, c->y);
    g_currentStar = c;
    CompleteQuasispaceArrival();
    EXPECT_EQ(getGameState("QUENDEL_SPACE_SIDE"), 0u);
    EXPECT_EQ(FlagshipUniversePosition().x, g_portalMap[2].hyperX);

    setGameState("QUENDEL_SPACE_SIDE", 3);
    Place(5000, 5200);
    g_currentStar = nullptr;
    CompleteQuasispaceArrival();
    EXPECT_EQ(getGameState("QUENDEL_SPACE_SIDE"), 3u);
    EXPECT_EQ(g_currentStar, nullptr);
    EXPECT_EQ(FlagshipUniversePosition().y, 5200);
}

// A seeded flight of 10,000 frames gives the same state twice, and the
// state every build of the game gives.
// "Moving hyperstars" at the largest resolution: the animated star frames
// are loaded, a star shows the frame of the animation counter in its size's
// row, and a coloured star glows in its colour under it. At a smaller
// resolution the option changes nothing.
TEST(HyperspaceMovingStars, AnimatedFramesAndGlowsAtTheLargestResolution)
{
    const int32_t savedOption = g_optHyperStars;
    g_optHyperStars = 1;
    for (int factor : {0, 2}) {
        ASSERT_TRUE(hypertest::StartGame(factor));
        LoadHyperspaceGraphics();
        EXPECT_EQ(g_hyperStarsAnimated, factor == 2);
        const StarRecord* star = nullptr;
        for (int i = 0; i < NUM_HYPER_STARS && !star; ++i)
            if (StarColorOf(g_starArray[i].type) == RED_BODY && StarSizeOf(g_starArray[i].type) == 1)
                star = &g_starArray[i];
        ASSERT_NE(star, nullptr);
        PutFlagshipAt(star->x + 20, star->y);
        ResetDisplayList();
        for (int frame = 0; frame < 5; ++frame)
            ProcessHyperspaceFrame();
        const uint16_t counter = uint16_t((g_hyperspaceFlight.starAnimCounter + 31) & 31);
        const uint16_t expectFrame = factor == 2 ? uint16_t(32 + counter) : uint16_t(RED_BODY + 6);
        int glows = 0, stars = 0;
        for (Element* e = FirstElement(); e; e = NextElement(e)) {
            const BatchPrimitive& prim = DisplayPrimitives[e->primIndex];
            if (prim.kind == PRIM_STAMPFILL && prim.flags == PRIM_FLAG_OVERLAY && e->currentFrame &&
                e->currentFrame->index == 97) {
                ++glows;
                EXPECT_EQ(prim.colour, (Color{0xF8, 0x20, 0x20, 0xFF}));
            }
            if (e->collision == StarCollision && e->currentFrame && e->currentFrame->index == expectFrame)
                ++stars;
        }
        EXPECT_GE(stars, 1) << "factor " << factor;
        EXPECT_EQ(glows > 0, factor == 2) << "factor " << factor;
        FreeHyperspaceGraphics();
        hypertest::EndGame();
    }
    g_optHyperStars = savedOption;
}

// "Moving hyperstars" at the largest resolution: a portal shows the frame of
// its opening stage, and the fully open one cycles with the stars' counter;
// in quasispace the open exit cycles through the images set aside from the
// battle's star slot, and the element draws from that set.
TEST(HyperspaceMovingStars, PortalFramesByStageSideAndCounter)
{
    struct Case {
        const char* what;
        int side, portalCounter, quasiCounter, animCounter;
        uint16_t frame;
        bool setAside;  // from the set-aside images, not the star frames
    };
    const Case cases[] = {
        {"spawned portal, first stage", 0, 1, 0, 5, 99, false},
        {"spawned portal, stage 5", 0, 5, 0, 5, 103, false},
        {"spawned portal, open", 0, 10, 0, 3, 110, false},
        {"spawned portal, open, counter wrapped", 0, 10, 0, 31, 138, false},
        {"natural portal, stage 4", 0, 0, 4, 7, 102, false},
        {"natural portal, open", 0, 0, 9, 7, 114, false},
        {"quasispace exit, stage 4", 3, 0, 4, 7, 3, false},
        {"quasispace exit, stage 8", 3, 0, 8, 7, 7, false},
        {"quasispace exit, open", 3, 0, 9, 7, 15, true},
        {"quasispace exit, open, last counter", 3, 0, 9, 31, 39, true},
    };
    const int32_t savedOption = g_optHyperStars;
    g_optHyperStars = 1;
    ASSERT_TRUE(hypertest::StartGame(2));
    // The battle's star images, loaded with the kernel before any activity
    // and set aside by the flight.
    ReplaceActivityWord(ACTIVITY_NONE);
    LoadSpaceGraphics();  // the large-resolution extras are not in the default content
    ASSERT_NE(StarsFrame, nullptr);
    for (const Case& c : cases) {
        setGameState("QUENDEL_SPACE_SIDE", c.side);
        setGameState("PORTAL_COUNTER", c.portalCounter);
        setGameState("QUENDEL_SPACE_COUNTER", c.quasiCounter);
        LoadHyperspaceGraphics();
        ASSERT_TRUE(g_hyperStarsAnimated) << c.what;
        ASSERT_NE(g_setAsideSlot[0], nullptr) << c.what;
        if (c.portalCounter)
            PutFlagshipAt(3000, 3000);
        else if (c.side < 2)
            PutFlagshipAt(g_plotMap[0].x, g_plotMap[0].y);
        else
            PutFlagshipAt(QUASI_CENTRE, QUASI_CENTRE);
        g_hyperspaceFlight.starAnimCounter = uint16_t(c.animCounter);
        ResetDisplayList();
        PlacePortalElements();
        Element* portal = nullptr;
        for (Element* e = FirstElement(); e; e = NextElement(e))
            if (e->collision == PortalCollision)
                portal = e;
        ASSERT_NE(portal, nullptr) << c.what;
        ASSERT_NE(portal->nextFrame, nullptr) << c.what;
        EXPECT_EQ(portal->nextFrame->index, c.frame) << c.what;
        Frame* const set = c.setAside ? g_setAsideSlot[0] : g_hyperStarFrames;
        EXPECT_EQ(GetOwningDrawable(portal->nextFrame), GetOwningDrawable(set)) << c.what;
        // What the display list draws: the frame of that index in the
        // element's image slot, which must be the chosen frame itself.
        ASSERT_NE(portal->nextImages, nullptr) << c.what;
        EXPECT_EQ(GetMatchingFrame(portal->nextImages[0], portal->nextFrame), portal->nextFrame) << c.what;
        RestoreSpaceAmbientFrames();
    }
    ResetDisplayList();
    setGameState("PORTAL_COUNTER", 0);
    setGameState("QUENDEL_SPACE_COUNTER", 0);
    setGameState("QUENDEL_SPACE_SIDE", 0);
    FreeHyperspaceGraphics();
    FreeSpaceGraphics();
    hypertest::EndGame();
    g_optHyperStars = savedOption;
}

// "Moving hyperstars" in quasispace: a star twinkles through frames 8..39,
// a yellow one through 40..71.
TEST(HyperspaceMovingStars, QuasispaceStarsTwinkleInTheirColoursRow)
{
    const int32_t savedOption = g_optHyperStars;
    g_optHyperStars = 1;
    ASSERT_TRUE(hypertest::StartGame(2));
    setGameState("QUENDEL_SPACE_SIDE", 3);
    LoadHyperspaceGraphics();
    ASSERT_TRUE(g_hyperStarsAnimated);
    int rows = 0;
    for (const bool yellow : {false, true}) {
        const StarRecord* star = nullptr;
        for (int i = 0; i < NUM_QUASI_STARS && !star; ++i) {
            const StarRecord& s = g_starArray[QUASI_STAR_BASE + i];
            if ((StarColorOf(s.type) == YELLOW_BODY) == yellow)
                star = &s;
        }
        if (!star)
            continue;
        ++rows;
        PutFlagshipAt(star->x + 3, star->y);
        for (int start : {0, 17, 31}) {
            g_hyperspaceFlight.starAnimCounter = uint16_t(start);
            ResetDisplayList();
            ProcessHyperspaceFrame();
            int found = -1;
            for (Element* e = FirstElement(); e; e = NextElement(e))
                if (e->collision == StarCollision && e->currentFrame) {
                    int32_t lx, ly;
                    ElementLogPosition(e, &lx, &ly);
                    const Point at = ToStarMapPosition(lx, ly);
                    if (at.x == star->x && at.y == star->y)
                        found = e->currentFrame->index;
                }
            EXPECT_EQ(found, (yellow ? 40 : 8) + start) << "yellow " << yellow << " counter " << start;
        }
    }
    EXPECT_GE(rows, 1);
    ResetDisplayList();
    RestoreSpaceAmbientFrames();
    FreeHyperspaceGraphics();
    setGameState("QUENDEL_SPACE_SIDE", 0);
    hypertest::EndGame();
    g_optHyperStars = savedOption;
}

// Content without the animated stars: the plain frames fly, and the warning
// is given once, not again at every flight start.
TEST(HyperspaceMovingStars, MissingAnimatedFramesAreWarnedAboutOnce)
{
    const int32_t savedOption = g_optHyperStars;
    g_optHyperStars = 1;
    ASSERT_TRUE(hypertest::StartGame(2));
    const char* key = "graphics.hyperstars.anim";
    ResourceDesc* desc = Res_lookup(Res_currentIndex(), key);
    ASSERT_NE(desc, nullptr);
    ASSERT_NE(desc->vtable, nullptr);
    const std::string definition = std::string(desc->vtable->resType) + ":" + desc->data;
    ASSERT_TRUE(Res_remove(key));
    setGameState("QUENDEL_SPACE_SIDE", 0);
    int warnings = 0;
    for (int flight = 0; flight < 3; ++flight) {
        LogCapture log;
        LoadHyperspaceGraphics();
        warnings += log.contains("is missing; the stars stand still") ? 1 : 0;
        EXPECT_FALSE(g_hyperStarsAnimated);
        ASSERT_NE(g_hyperStarFrames, nullptr) << "the plain stars fly";
        RestoreSpaceAmbientFrames();
    }
    EXPECT_EQ(warnings, 1);
    FreeHyperspaceGraphics();
    Res_define(key, definition.c_str());
    hypertest::EndGame();
    g_optHyperStars = savedOption;
}

// The spawned portal opens over ten frames where the flagship was when the
// device was used, and stays open there.
TEST_F(Hyperspace, TheSpawnedPortalCountsToTenWhereTheDeviceWasUsed)
{
    ReplaceActivityWord(ACTIVITY_HYPERSPACE);
    setGameState("QUENDEL_SPACE_COUNTER", 0);
    setGameState("PORTAL_COUNTER", 1);
    Place(3000, 3000);
    for (uint32_t expect = 2; expect <= 14; ++expect) {
        ResetDisplayList();
        PlacePortalElements();
        EXPECT_EQ(getGameState("PORTAL_COUNTER"), std::min(expect, 10u));
        EXPECT_EQ(g_hyperspaceFlight.spawnedPortalPos.x, 3000);
        EXPECT_EQ(g_hyperspaceFlight.spawnedPortalPos.y, 3000);
        Place(3000 + int(expect), 3000);  // the flagship moves on; the portal stays
    }
    ResetDisplayList();
    setGameState("PORTAL_COUNTER", 0);
}

// Where a jump through a portal puts the flagship, by the way in and the
// rules.
TEST_F(Hyperspace, PortalJumpsAndTheExtendedReturn)
{
    struct Case {
        const char* what;
        uint8_t extended;
        int side, portalCounter;
        int lastX, lastY;        // "LAST_LOCATION" before
        int x, y, sideAfter;     // the flagship and the side after
        int lastXAfter, lastYAfter;
    };
    const int p0x = g_plotMap[0].x, p0y = g_plotMap[0].y;
    const Case cases[] = {
        {"spawned portal in, extended: the spot is kept", 1, 0, 10, 1200, 3400, 5000, 5000, 3, 1200, 3400},
        {"natural portal in, extended: no spot to return to", 1, 0, 0, 1200, 3400, 5000, 5000, 3, -1, -1},
        {"centre exit, extended: back to the spot", 1, 3, 0, 1200, 3400, 1200, 3400, 0, -1, -1},
        {"centre exit, extended, no spot", 1, 3, 0, -1, -1, p0x, p0y, 0, -1, -1},
        {"centre exit, normal rules", 0, 3, 0, 1200, 3400, p0x, p0y, 0, 1200, 3400},
    };
    for (const Case& c : cases) {
        GlobData.sis.extended = c.extended;
        setGameState("QUENDEL_SPACE_SIDE", c.side);
        setGameState("PORTAL_COUNTER", c.portalCounter);
        setGameState("LAST_LOCATION_X", c.lastX);
        setGameState("LAST_LOCATION_Y", c.lastY);
        Place(7000, 7000);
        CompletePortalJump();
        const Point f = FlagshipUniversePosition();
        EXPECT_EQ(f.x, c.x) << c.what;
        EXPECT_EQ(f.y, c.y) << c.what;
        EXPECT_EQ(int(getGameState("QUENDEL_SPACE_SIDE")), c.sideAfter) << c.what;
        EXPECT_EQ(getGameState("PORTAL_COUNTER"), 0u) << c.what;
        EXPECT_EQ(int32_t(getGameState("LAST_LOCATION_X")), c.lastXAfter) << c.what;
        EXPECT_EQ(int32_t(getGameState("LAST_LOCATION_Y")), c.lastYAfter) << c.what;
    }
    GlobData.sis.extended = 0;
    setGameState("QUENDEL_SPACE_SIDE", 0);
}

// The advanced autopilot's legs: in quasispace it steers for the portal's
// quasispace end, back in hyperspace for the real destination.
TEST_F(Hyperspace, TheAdvancedAutopilotFliesItsLegs)
{
    ReplaceActivityWord(ACTIVITY_HYPERSPACE);
    auto set = [](const char* x, const char* y, int vx, int vy) {
        setGameState(x, vx);
        setGameState(y, vy);
    };
    // No saved destination: nothing to do.
    set("ADV_AUTOPILOT_SAVE_X", "ADV_AUTOPILOT_SAVE_Y", -1, -1);
    set("ADV_AUTOPILOT_QUASI_X", "ADV_AUTOPILOT_QUASI_Y", 4680, 4640);
    GlobData.autopilotTargetX = GlobData.autopilotTargetY = -1;
    setGameState("QUENDEL_SPACE_SIDE", 3);
    AdvancedAutopilotStep();
    EXPECT_EQ(GlobData.autopilotTargetX, -1);
    // In quasispace: to Q, which is then used up.
    set("ADV_AUTOPILOT_SAVE_X", "ADV_AUTOPILOT_SAVE_Y", 9200, 6100);
    AdvancedAutopilotStep();
    EXPECT_EQ(GlobData.autopilotTargetX, 4680);
    EXPECT_EQ(GlobData.autopilotTargetY, 4640);
    EXPECT_EQ(int32_t(getGameState("ADV_AUTOPILOT_QUASI_X")), -1);
    EXPECT_EQ(int32_t(getGameState("ADV_AUTOPILOT_SAVE_X")), 9200);
    // Out in hyperspace: to S, which is then used up too.
    setGameState("QUENDEL_SPACE_SIDE", 0);
    AdvancedAutopilotStep();
    EXPECT_EQ(GlobData.autopilotTargetX, 9200);
    EXPECT_EQ(GlobData.autopilotTargetY, 6100);
    EXPECT_EQ(int32_t(getGameState("ADV_AUTOPILOT_SAVE_X")), -1);
    EXPECT_EQ(int32_t(getGameState("ADV_AUTOPILOT_SAVE_Y")), -1);
    // In hyperspace with Q and a target still set: the portal spawner opens
    // a portal where the flagship is.
    set("ADV_AUTOPILOT_SAVE_X", "ADV_AUTOPILOT_SAVE_Y", 9200, 6100);
    set("ADV_AUTOPILOT_QUASI_X", "ADV_AUTOPILOT_QUASI_Y", 4680, 4640);
    setGameState("PORTAL_SPAWNER_ON_SHIP", 1);
    setGameState("PORTAL_COUNTER", 0);
    GlobData.sis.fuel = 5000;
    AdvancedAutopilotStep();
    EXPECT_EQ(getGameState("PORTAL_COUNTER"), 1u);
    setGameState("PORTAL_COUNTER", 0);
    setGameState("PORTAL_SPAWNER_ON_SHIP", 0);
    GlobData.autopilotTargetX = GlobData.autopilotTargetY = -1;
}

// The flagship at rest in QuenDel space with fuel to spare, no encounters
// and no star: where the seeded flights start.
void StartTheSeededFlight()
{
    PutFlagshipAt(1752, 1420);
    GlobData.sis.fuel = 100000;
    GlobData.shipFacing = 1;
    GlobData.ipVelocity = Velocity{};
    ReinitQueue(&GlobData.encounterQueue);
    g_currentStar = nullptr;
    setGameState("QUENDEL_SPACE_SIDE", 0);
}

TEST_F(Hyperspace, TenThousandFramesFromASeedAreDeterministic)
{
    auto flight = []() {
        // Each flight seeds the game's generator from the clock.
        fakes::ManualClock clock(5000);
        StartTheSeededFlight();
        uint32_t hash = 0;
        int total = 0, flights = 0;
        while (total < 10000 && flights < 50) {
            ++flights;
            const hypertest::FlightRun run = hypertest::Fly(
                [total](int f) {
                    const int phase = ((total + f) / 250) % 4;
                    return uint8_t(phase == 1 ? BATTLE_LEFT | BATTLE_THRUST
                                              : phase == 3 ? BATTLE_RIGHT : BATTLE_THRUST);
                },
                10000 - total,
                [&hash, total](int f) {
                    if ((total + f) % 500 == 0 && ActivityFlagsSet(IN_BATTLE))
                        SpawnHyperspaceEncounters();
                    hash = hash * 31 + hypertest::FlightStateHash();
                    return true;
                });
            total += run.frames;
            // A flight that ended at a star or a group goes on from there.
            ClearActivityFlags(START_ENCOUNTER | START_INTERPLANETARY);
            hash = hash * 31 + uint32_t(run.frames);
        }
        return hash;
    };
    const uint32_t a = flight();
    const uint32_t b = flight();
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, 3944077655u) << "the golden hash of this flight";
}

// The flight keeps its 24 frames a game second with the flagship still,
// where no key is held and each frame does its work and sleeps to its time:
// whatever a frame's work, up to a frame's length.
TEST_F(Hyperspace, AStillFlightKeeps24FramesASecondWhateverTheWork)
{
    for (const uint32_t workMs : {2u, 8u, 20u, 40u}) {
        fakes::ManualClock clock(5000);
        StartTheSeededFlight();
        const int frames = hypertest::FlyPaced(clock, [](int) { return uint8_t(0); }, 10000, workMs);
        // 240 frame times in the ten seconds; the frame that reaches the end
        // counts too.
        EXPECT_GE(frames, 240) << workMs << " ms of work a frame";
        EXPECT_LE(frames, 242) << workMs << " ms of work a frame";
    }
}

// The radar is drawn only when its picture changes: a flight that thrusts,
// turns and then sits still with encounters about, flown twice from one
// seed, shows on the radar after every frame what a radar drawn whole in
// every frame shows; and while the flagship sits still a mark put on the
// radar stays (nothing was drawn there) until the picture changes or the
// radar is forgotten.
TEST_F(Hyperspace, TheRadarDrawnOnlyWhenItChangesShowsWhatOneDrawnWholeShows)
{
    Drawable* radar = NewDrawable(0, RadarWidth(), RadarHeight(), 1);
    ASSERT_NE(radar, nullptr);
    GraphicsContext* context = CreateGraphicsContext();
    GraphicsContext* old = SetGraphicsContext(context);
    SetForegroundFrame(&radar->frames[0]);
    SetGraphicsContext(old);
    GraphicsContext* const savedRadar = FlagshipStatusContext;
    FlagshipStatusContext = context;
    const int w = RadarWidth(), h = RadarHeight();
    Frame* picture = &radar->frames[0];
    auto read = [&] {
        std::vector<uint8_t> bytes(size_t(w) * size_t(h) * 4);
        GetFrameColorBlock(picture, bytes.data(), w, h);
        return bytes;
    };
    // mode 0: as the game draws; 1: forgotten after every frame (drawn
    // whole); 2: as the game draws, with a mark put at a corner after
    // every frame, counting the frames after which it was still there.
    auto flight = [&](int mode, int* marksKept) {
        fakes::ManualClock clock(5000);
        StartTheSeededFlight();
        std::vector<std::vector<uint8_t>> frames;
        const uint8_t mark[4] = {1, 2, 3, 255};
        hypertest::Fly(
            [](int f) {
                return uint8_t(f < 30 ? BATTLE_THRUST : f < 45 ? BATTLE_LEFT | BATTLE_THRUST : f < 50 ? BATTLE_LEFT : 0);
            },
            300,
            [&](int f) {
                if (f == 0)
                    SpawnHyperspaceEncounters();
                std::vector<uint8_t> now = read();
                if (mode == 2) {
                    if (f > 0 && std::equal(mark, mark + 4, now.begin()))
                        ++*marksKept;
                    PutFrameColorBlock(picture, mark, 1, 1);
                }
                frames.push_back(std::move(now));
                if (mode == 1)
                    ForgetRadarPicture();
                return true;
            });
        return frames;
    };
    int kept = 0;
    const auto drawnAsNeeded = flight(0, nullptr);
    const auto drawnWhole = flight(1, nullptr);
    flight(2, &kept);
    ASSERT_EQ(drawnAsNeeded.size(), drawnWhole.size());
    ASSERT_GT(drawnAsNeeded.size(), 200u);
    int differ = 0;
    for (size_t i = 0; i < drawnAsNeeded.size(); ++i)
        if (drawnAsNeeded[i] != drawnWhole[i] && differ++ == 0)
            ADD_FAILURE() << "the radar after frame " << i << " differs from one drawn whole";
    EXPECT_EQ(differ, 0);
    EXPECT_GT(kept, 100) << "a still flagship's radar is not drawn again";
    EXPECT_LT(kept, int(drawnAsNeeded.size()) - 50) << "a flying flagship's radar is drawn in each frame";

    FlagshipStatusContext = savedRadar;
    DestroyGraphicsContext(context);
    DeleteDrawable(radar);
}

}  // namespace

}  // namespace hyperspace_flight_test
