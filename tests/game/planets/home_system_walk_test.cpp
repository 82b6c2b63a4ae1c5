// A default new game, no options: the flagship flies from where the game
// puts it into the inner system of the third planet, where the XANDREL
// probe waits, hears its message once, and flies on to the starbase.
#include <gtest/gtest.h>

#include "game/story_map.h"
#include "game/story_walk.h"
#include "game/planets/system_view.h"

namespace {

using storywalk::g_talks;

class HomeSystemWalk : public storywalk::StoryWalk {};

// The world the flagship heads for in the view shown: the third planet in
// the outer system, the starbase (its first moon) inside.
Point Target(void)
{
    const SystemVisit* v = g_systemVisit;
    if (v->shownWorlds == v->planets)
        return v->planets[2].displayPoint;
    // Inside, the flagship keeps clear of the other moon on its way.
    const Point base = v->moons[0].displayPoint, luna = v->moons[1].displayPoint, at = FlagshipIpPoint();
    const int dx = at.x - luna.x, dy = at.y - luna.y;
    if (dx * dx + dy * dy < 24 * 24)
        return Point{int16_t(at.x + 3 * dx + (base.x - at.x) / 2), int16_t(at.y + 3 * dy + (base.y - at.y) / 2)};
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
        if (!g_systemVisit || g_systemVisit->inOrbit)
            return;
        // After the meeting the flagship waits a little where it was met
        // (a player reads the message), then flies on.
        if (!g_talks.empty() && metAt < 0)
            metAt = storywalk::g_passes;
        if (metAt >= 0 && storywalk::g_passes - metAt < 400) {
            storywalk::ReleaseFlightKeys();
            return;
        }
        storywalk::SteerTowards(Target());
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
