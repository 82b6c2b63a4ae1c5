// The ready, confirmation and reset bits of one peer, without a socket.
#include "game/fleetbattle/netplay/peer_protocols.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "game/fleetbattle/netplay/netplay_test_support.h"
#include "game/fleetbattle/netplay/packet_receive.h"

namespace peer_protocols_test {

namespace {

using nptest::TheRecord;

class PeerProtocolsTest : public nptest::NetplayFixture {
protected:
    static void Count(NetplayPeer*, void* arg) { ++*static_cast<int*>(arg); }
    int Feed(NetplayPeer* p, Packet* packet)
    {
        std::memcpy(p->receiveEnd, packet->wire, packet->length);
        p->receiveEnd += packet->length;
        Packet_delete(packet);
        return HandleReceivedBytes(p);
    }
};

TEST_F(PeerProtocolsTest, ReadyMeetsInEitherOrder)
{
    int calls = 0;
    NetplayPeer* p = BarePeer(1, PEER_PRE_BATTLE);
    // The remote side first: the local declaration calls back at once.
    EXPECT_FALSE(OnReadyReceived(p));
    EXPECT_TRUE(IsRemoteReadyPending(p));
    EXPECT_TRUE(DeclarePeerReady(p, Count, &calls, true));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(p->readyFlags, 0);
    EXPECT_EQ(p->onReady, nullptr);
    EXPECT_EQ(QueuedTypes(p), (std::vector<uint16_t>{PACKET_READY}));
    // The local side first: the remote Ready completes it.
    EXPECT_FALSE(DeclarePeerReady(p, Count, &calls, false));
    EXPECT_TRUE(IsLocalReadyPending(p));
    EXPECT_TRUE(OnReadyReceived(p));
    EXPECT_EQ(calls, 2);
}

TEST_F(PeerProtocolsTest, ASecondReadyWithoutALocalDeclarationIsRefused)
{
    NetplayPeer* p = BarePeer(1, PEER_PRE_BATTLE);
    ASSERT_EQ(Feed(p, MakeReadyPacket()), 0);
    EXPECT_EQ(Feed(p, MakeReadyPacket()), -1);
    EXPECT_EQ(errno, EBADMSG);
}

TEST_F(PeerProtocolsTest, ConfirmationBits)
{
    NetplayPeer* p = BarePeer(1, PEER_IN_SETUP);
    EXPECT_EQ(WithdrawConfirmation(p), -1);
    EXPECT_EQ(errno, EINVAL);
    ASSERT_EQ(OfferConfirmation(p), 0);
    ASSERT_EQ(WithdrawConfirmation(p), 0);
    EXPECT_EQ(p->confirmFlags, CONFIRM_CANCEL_PENDING);
    // Confirmed again while the cancel waits: nothing goes out yet.
    ASSERT_EQ(OfferConfirmation(p), 0);
    EXPECT_EQ(QueuedTypes(p), (std::vector<uint16_t>{PACKET_HANDSHAKE0, PACKET_HANDSHAKE_CANCEL}));
    // A Handshake1 that arrives while the cancel is pending only notes the
    // remote confirmation; the acknowledgement then sends Handshake1.
    ASSERT_EQ(Feed(p, MakeHandshake1Packet()), 0);
    EXPECT_EQ(p->state, PEER_IN_SETUP);
    ASSERT_EQ(Feed(p, MakeHandshakeCancelAckPacket()), 0);
    EXPECT_EQ(QueuedTypes(p).back(), PACKET_HANDSHAKE1);
    EXPECT_EQ(p->confirmFlags, CONFIRM_LOCAL | CONFIRM_REMOTE);
}

TEST_F(PeerProtocolsTest, ResetCompletesWhenBothSidesHaveSentOne)
{
    int calls = 0;
    NetplayPeer* p = BarePeer(1, PEER_IN_BATTLE);
    // The remote side starts: we answer with the same reason and show the
    // notice; the handler installed afterwards runs at once.
    ASSERT_EQ(Feed(p, MakeResetPacket(RESET_CHECKSUM)), 0);
    EXPECT_EQ(QueuedTypes(p), (std::vector<uint16_t>{PACKET_RESET}));
    EXPECT_TRUE(TheRecord().saw("reset 1 1 remote"));
    EXPECT_TRUE(ActivityFlagsSet(CHECK_ABORT));
    InstallResetHandler(p, Count, &calls);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(p->resetFlags, 0);
    // A reset this side starts for reason 2 shows nothing here.
    GameActivity = 0;
    TheRecord().notices.clear();
    BeginPeerReset(p, RESET_BY_PEER_RESET);
    EXPECT_TRUE(TheRecord().notices.empty());
    EXPECT_FALSE(ActivityFlagsSet(CHECK_ABORT));
    InstallResetHandler(p, Count, &calls);
    ASSERT_EQ(Feed(p, MakeResetPacket(RESET_BY_PEER_RESET)), 0);
    EXPECT_EQ(calls, 2);
}

TEST_F(PeerProtocolsTest, TheBattleEndIsAgreedOnTheLargerFrame)
{
    NetplayPeer* p = BarePeer(1, PEER_IN_BATTLE);
    TheRecord().battleFrame = 100;
    EXPECT_FALSE(PeerBattleEndReady(p));  // declares the end, sends Ready
    EXPECT_EQ(QueuedTypes(p), (std::vector<uint16_t>{PACKET_READY}));
    EXPECT_FALSE(PeerBattleEndReady(p));  // still waiting, nothing more sent
    ASSERT_EQ(Feed(p, MakeReadyPacket()), 0);  // the other side agrees
    EXPECT_EQ(p->state, PEER_ENDING_BATTLE);
    EXPECT_EQ(QueuedTypes(p).back(), PACKET_FRAME_COUNT);
    EXPECT_EQ(ReadU32(p->queue.first->next->packet->wire + 4), 101u);
    // The other side announces 102: both play up to it.
    ASSERT_EQ(Feed(p, MakeFrameCountPacket(102)), 0);
    EXPECT_EQ(p->state, PEER_ENDING_BATTLE2);
    EXPECT_EQ(NetplayPeer_getSessionData(p)->remoteEndFrame, 102u);
    TheRecord().battleFrame = 101;
    EXPECT_FALSE(PeerBattleEndReady(p));
}

}  // namespace

namespace {

TEST_F(PeerProtocolsTest, NoBattleTrafficFollowsAResetToItsPeer)
{
    // A Reset that crossed the battle would otherwise be followed by this
    // frame's input, which reaches the other side after its reset ended.
    NetplayPeer* resetting = BarePeer(0, PEER_IN_BATTLE);
    NetplayPeer* playing = BarePeer(1, PEER_IN_BATTLE);
    g_netplayPeers[0] = resetting;
    g_netplayPeers[1] = playing;
    OnResetReceived(resetting, RESET_CHECKSUM);
    TellAllPeersChecksum(7, 0xABCD);
    TellAllPeersBattleInput(0x0C);
    g_netplayPeers[0] = g_netplayPeers[1] = nullptr;
    EXPECT_EQ(QueuedTypes(resetting), (std::vector<uint16_t>{PACKET_RESET}));
    EXPECT_EQ(QueuedTypes(playing), (std::vector<uint16_t>{PACKET_CHECKSUM, PACKET_BATTLE_INPUT}));
}

}  // namespace

}  // namespace peer_protocols_test
