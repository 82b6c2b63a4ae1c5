// The order in which both machines of a netplay battle set up the two
// players. Each machine calls its own player 0 and the other machine's
// player 1 (a network player), so the order must be mirrored by the end
// that connected: otherwise each machine spawns a different ship first and
// the two battles differ from the first frame.
#include <gtest/gtest.h>

#include "game/battle/battle_loop.h"
#include "game/fleetbattle/duelvane_menu.h"
#include "game/fleetbattle/netplay/netplay_peer.h"
#include "game/fleetbattle/netplay/peer_registry.h"
#include "game/kernel/player_input.h"

namespace {

enum Machine { Local = 0, Remote = 1 };

class PlayerOrderTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        g_netplayPeers[0] = g_netplayPeers[1] = nullptr;
        g_playerControl[0] = g_playerControl[1] = CONTROL_TYPE_HUMAN;
    }

    // Player 1 plays from the other machine through a peer that listened
    // or connected. Returns, for battle sides and for teams, the machine
    // whose player comes first and second ("A" listened, "B" connected).
    struct Order {
        char bySide[2];
        char byTeam[2];
    };
    Order OrderOn(bool listened)
    {
        NetplayPeer peer{};
        peer.player = 1;
        peer.listener = listened ? 1 : 0;
        g_netplayPeers[0] = nullptr;
        g_netplayPeers[1] = &peer;
        g_playerControl[0] = CONTROL_TYPE_HUMAN;
        g_playerControl[1] = CONTROL_TYPE_NETWORK;
        const char self = listened ? 'A' : 'B', other = listened ? 'B' : 'A';
        // Side s is player s; team t is owned by player 1 - t.
        auto sideOwner = [&](int side) { return side == 0 ? self : other; };
        Order o{};
        for (int p = 0; p < 2; ++p) {
            o.bySide[p] = sideOwner(PlayerOrderIndex(p));
            o.byTeam[p] = sideOwner(1 - PlayerOrderIndex(p));
        }
        g_netplayPeers[1] = nullptr;
        return o;
    }
};

TEST_F(PlayerOrderTest, BothEndsOfAConnectionSetUpTheSamePlayerFirst)
{
    const Order a = OrderOn(true);
    const Order b = OrderOn(false);
    EXPECT_EQ(a.bySide[0], b.bySide[0]);
    EXPECT_EQ(a.bySide[1], b.bySide[1]);
    EXPECT_EQ(a.byTeam[0], b.byTeam[0]);
    EXPECT_EQ(a.byTeam[1], b.byTeam[1]);
    EXPECT_NE(a.bySide[0], a.bySide[1]);
}

TEST_F(PlayerOrderTest, WithoutANetworkPlayerSideOneComesFirst)
{
    g_playerControl[0] = CONTROL_TYPE_HUMAN;
    g_playerControl[1] = CONTROL_TYPE_COMPUTER1;
    EXPECT_EQ(PlayerOrderIndex(0), 1);
    EXPECT_EQ(PlayerOrderIndex(1), 0);
}

}  // namespace
