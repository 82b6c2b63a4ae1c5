// The order in which both sides are set up (first ships, picker draws):
// the two machines of a netplay battle must come out with the same order.
#include <gtest/gtest.h>

#include "game/battle/battle_input.h"
#include "game/battle/battle_loop.h"
#include "game/fleetbattle/netplay/netplay_peer.h"
#include "game/fleetbattle/netplay/peer_registry.h"
#include "game/battle/player_input.h"

namespace player_order_test {

namespace {

struct End {
    int networkSide;  // -1: no network side
    bool listened;    // this end accepted the connection
};

// PlayerOrderIndex(0) on a machine set up as `end`.
int FirstOf(End end)
{
    NetplayPeer peer{};
    peer.listener = end.listened ? 1 : 0;
    const uint8_t saved[2] = {g_playerControl[0], g_playerControl[1]};
    g_playerControl[0] = g_playerControl[1] = CONTROL_HUMAN;
    if (end.networkSide >= 0) {
        g_playerControl[end.networkSide] = CONTROL_NETWORK;
        g_netplayPeers[end.networkSide] = &peer;
    }
    const int first = PlayerOrderIndex(0);
    EXPECT_EQ(PlayerOrderIndex(1), 1 - first);
    g_netplayPeers[0] = g_netplayPeers[1] = nullptr;
    g_playerControl[0] = saved[0];
    g_playerControl[1] = saved[1];
    return first;
}

TEST(PlayerOrder, FollowsTheNetworkSideAndWhichEndListened)
{
    struct Case {
        End end;
        int first;
    } cases[] = {
        {{-1, false}, 1},  // no netplay: side 1 first
        {{0, false}, 0},   // side 0 played from the end that listened
        {{0, true}, 1},    // side 0 played from the end that connected
        {{1, true}, 0},    // side 1 played from the end that connected
        {{1, false}, 1},   // side 1 played from the end that listened
    };
    for (const Case& c : cases)
        EXPECT_EQ(FirstOf(c.end), c.first) << "network side " << c.end.networkSide << " listened " << c.end.listened;
}

TEST(PlayerOrder, BothEndsOfAConnectionAgree)
{
    // One end's network side is the other end's local side; one end listened.
    for (int side = 0; side < 2; ++side)
        for (bool listened : {false, true})
            EXPECT_EQ(FirstOf({side, listened}), FirstOf({1 - side, !listened}))
                << "network side " << side << " listened " << listened;
}

}  // namespace

}  // namespace player_order_test
