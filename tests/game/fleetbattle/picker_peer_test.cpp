// The ship picker with a real peer over 127.0.0.1 that stops answering.
#include <gtest/gtest.h>

#include "fakes/log_capture.h"
#include "game/battle/battle_input.h"
#include "game/battle/starship.h"
#include "fakes/net_test_support.h"
#include "game/fleetbattle/netplay/netplay_test_support.h"
#include "game/fleetbattle/netplay/packets.h"
#include "game/fleetbattle/ship_picker.h"

namespace picker_peer_test {

namespace {

using nptest::AsMenu;
using nptest::TheRecord;

// Kept short so that the silence can be waited out in the test; the pump around the pick allows
// 300 + 2000 ms.
constexpr uint32_t kTimeoutMs = 300;

class PickerPeerTest : public nptest::NetplayFixture {
protected:
    void SetUp() override
    {
        NetplayFixture::SetUp();
        g_netplayPeerTimeoutMs = kTimeoutMs;
        ASSERT_TRUE(InitSideShipQueues());
    }
    void TearDown() override
    {
        // The ship queues go before the base fixture's teardown, the reverse of the order in
        // SetUp.
        UninitSideShipQueues();
        NetplayFixture::TearDown();
    }
};

TEST_F(PickerPeerTest, ASilentPeerEndsThePickWithANotice)
{
    nptest::FakeMenu* menu = NewMenu("A");
    const std::string port = nettest::FreeLoopbackPort();
    g_netplaySettings[1] = NetplaySettings{1, "127.0.0.1", port.c_str()};
    NetplayPeer* peer = StartPlayerPeer(1, AsMenu(menu));
    Callback_process();
    nettest::RawClient client;
    ASSERT_TRUE(client.connectTo(port));
    ASSERT_TRUE(nettest::PumpUntil([&] { return peer->state == PEER_INIT; }));
    // The raw client speaks for the remote program by hand. One init packet with the same content
    // identity takes the peer from PEER_INIT to PEER_IN_SETUP; after it the client stays connected
    // and sends nothing.
    Packet* init = MakeInitPacket(0, TheRecord().contentIdentity);
    ASSERT_TRUE(client.sendAll(std::vector<uint8_t>(init->wire, init->wire + init->length)));
    Packet_delete(init);
    ASSERT_TRUE(nettest::PumpUntil([&] { return peer->state == PEER_IN_SETUP; }));
    // The state is set by hand because the client never goes through the steps that would lead
    // there.
    peer->state = PEER_SELECT_SHIP;

    StarShip* ship = AddBattleShip(1, 3, 0);
    ASSERT_NE(ship, nullptr);
    ShipPickState state{};
    BeginShipPick(&state, 2, TimeCount_now());
    PlayerInputContext context;
    InitPlayerInputContext(&context, &NetworkInputOps, 1);

    LogCapture log;
    // Starts at 1 so that only a step that returned 0 can end the pump.
    int result = 1;
    const bool ended = nettest::PumpUntil(
        [&] {
            result = NetworkPickShipStep(&context, &state);
            return result == 0;
        },
        int(kTimeoutMs) + 2000);
    EXPECT_TRUE(ended) << "the picker would wait forever";
    // The pick ended without a choice: the step's 0 must not be read as a ship having been taken.
    EXPECT_EQ(state.pickSides[1].done, 0u);
    EXPECT_TRUE(log.contains("The other side has not answered"));
    EXPECT_TRUE(nettest::PumpUntil([&] { return peer->disconnected != 0; }, 1000));
    EXPECT_TRUE(TheRecord().saw("disconnected 1"));
}

}  // namespace

}  // namespace picker_peer_test
