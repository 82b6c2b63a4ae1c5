// A default new game, no options: the flagship flies from where the game
// puts it into the inner system of the third planet, where the XANDREL
// probe waits, hears its message once, and flies on to the starbase.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "game/story_map.h"
#include "game/story_walk.h"
#include "game/solarsys/system_view.h"

namespace home_system_walk_test {

namespace {

using storywalk::g_talks;

class HomeSystemWalk : public storywalk::StoryWalk {};

// A point `by` pixels from `from`, away from `centre`.
Point Away(Point from, Point centre, int by)
{
    const double dx = from.x - centre.x, dy = from.y - centre.y;
    const double d = std::max(1.0, std::sqrt(dx * dx + dy * dy));
    return Point{int16_t(from.x + dx * by / d), int16_t(from.y + dy * by / d)};
}

// The world the flagship heads for in the view shown: the third planet in
// the outer system, the starbase (its first moon) inside, keeping clear of
// the planet itself and of its other moon on the way.
Point Target(void)
{
    const SystemVisit* v = g_systemVisit;
    if (v->shownWorlds == v->planets)
        return v->planets[2].displayPoint;
    const Point base = v->moons[0].displayPoint, at = FlagshipIpPoint();
    const Point centre = SpaceWindowCentre();
    auto near = [at](Point p, int r) { return (at.x - p.x) * (at.x - p.x) + (at.y - p.y) * (at.y - p.y) < r * r; };
    if (near(base, 14))
        return base;
    for (const Point obstacle : {v->moons[1].displayPoint, centre})
        if (near(obstacle, 16))
            return Away(at, obstacle, 40);
    // Round the planet: first out to the starbase's side of it.
    const Point outside = Away(base, centre, 30);
    if (!near(outside, 16) && !near(base, 30))
        return outside;
    return base;
}

TEST_F(HomeSystemWalk, ANewGameHearsTheProbeOnceAndReachesTheStarbase)
{
    ASSERT_EQ(getGameState("PROBE_MESSAGE_DELIVERED"), 0u);
    ASSERT_EQ(CurrentActivity(), ACTIVITY_SOLAR_SYSTEM);
    ASSERT_TRUE(ActivityFlagsSet(START_INTERPLANETARY));
    int metAt = -1;
    storywalk::g_onPass = [this, &metAt]() {
        clock_.advanceMs(20);
        if (!g_systemVisit)
            return;
        if (g_systemVisit->inOrbit && g_systemVisit->nearWorld == &g_systemVisit->moons[0])
            return;  // the starbase: its visit starts now
        if (g_systemVisit->inOrbit) {
            // The only world this walk means to reach is the starbase, and
            // that starts the visit without an orbit.
            ADD_FAILURE() << "the flagship went into orbit of a world";
            SetActivityFlags(CHECK_ABORT);
            return;
        }
        // After the meeting the flagship waits a little where it was met
        // (a player reads the message), then flies on.
        if (!g_talks.empty() && metAt < 0)
            metAt = storywalk::g_passes;
        if (metAt >= 0 && storywalk::g_passes - metAt < 400) {
            storywalk::ReleaseFlightKeys();
            return;
        }
        if (std::getenv("WALK_TRACE") && g_systemVisit->shownWorlds != g_systemVisit->planets) {
            const Point t = Target(), a = FlagshipIpPoint(), l = g_systemVisit->moons[1].displayPoint,
                        b = g_systemVisit->moons[0].displayPoint;
            int16_t vx, vy;
            Velocity_getComponents(&GlobData.ipVelocity, &vx, &vy);
            std::fprintf(stderr, "at %d,%d f%d v%d,%d target %d,%d luna %d,%d base %d,%d\n", a.x, a.y,
                         g_ipShipFacing, vx, vy, t.x, t.y, l.x, l.y, b.x, b.y);
        }
        // Slowly inside, where the worlds lie close together.
        const bool inside = g_systemVisit->shownWorlds != g_systemVisit->planets;
        storywalk::SteerTowards(Target(), inside ? 24 : 400);
    };
    RunGame();

    ASSERT_GE(g_talks.size(), 1u) << "the probe never met the flagship";
    EXPECT_EQ(g_talks.size(), 1u) << "the probe met the flagship again";
    const storywalk::Talk& probe = g_talks.front();
    EXPECT_EQ(probe.id, CONV_XANDREL);
    EXPECT_EQ(probe.ships, std::vector<int>{26});
    EXPECT_EQ(probe.phrases, std::vector<int>{50}) << "the probe's message";
    EXPECT_EQ(probe.segue, 0);
    EXPECT_EQ(getGameState("PROBE_MESSAGE_DELIVERED"), 1u);
    EXPECT_EQ(storywalk::g_battles, 0);
    EXPECT_EQ(storywalk::g_starbaseVisits, 1) << "the flagship never reached the starbase";
    EXPECT_EQ(getGameState("GLOBAL_FLAGS_AND_DATA"), 255u);
    // The visit takes no group along: nothing of the probe's is aboard the
    // encounter's queue.
    EXPECT_EQ(g_encounterGroup, 0);
    EXPECT_EQ(CountLinks(&GlobData.npcShipQueue), 0u);
    // Where the game says the home system is.
    const StarRecord* sol = storymap::StarOfPlot(storymap::PLOT_SOL);
    ASSERT_NE(sol, nullptr);
    EXPECT_EQ(g_currentStar, sol);
}

}  // namespace

}  // namespace home_system_walk_test
