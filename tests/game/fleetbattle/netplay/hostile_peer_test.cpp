// A hostile peer: a small client that sends what a real peer never would.
// Each case must end the link with a notice within the time-out, and the
// next connection must work as usual.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <string>
#include <vector>

#include "fakes/log_capture.h"
#include "fakes/net_test_support.h"
#include "game/fleetbattle/netplay/netplay_test_support.h"
#include "game/fleetbattle/netplay/peer_protocols.h"
#include "net/net_descriptor.h"
#include "net/socket.h"

namespace hostile_peer_test {

namespace {

using nptest::AsMenu;
using nptest::TheRecord;
using Bytes = std::vector<uint8_t>;

// Short enough to let the tests run into the time-out for real, yet four times the ping interval
// set below.
constexpr uint32_t kTimeoutMs = 400;

// Plays the other side with a raw socket while the peer under test runs in this thread. A test
// accepts a client, usually greets it, sends its bytes and checks how the link ends or that it
// holds.
class HostilePeerTest : public nptest::NetplayFixture {
protected:
    void SetUp() override
    {
        NetplayFixture::SetUp();
        g_netplayPeerTimeoutMs = kTimeoutMs;
        savedPing_ = g_netplayPingIntervalMs;
        // At 100 ms several Pings go out before the 400 ms time-out, so a peer that answers them
        // has the chance to prove it is there.
        g_netplayPingIntervalMs = 100;
        menu_ = NewMenu("A");
    }

    // A listening peer for player 1 and a raw client connected to it.
    NetplayPeer* Accept(nettest::RawClient* client)
    {
        port_ = nettest::FreeLoopbackPort();
        g_netplaySettings[1] = NetplaySettings{1, "127.0.0.1", port_.c_str()};
        NetplayPeer* peer = StartPlayerPeer(1, AsMenu(menu_));
        // The listening socket is opened from the callback queue, so this has to run before the
        // client connects.
        Callback_process();
        EXPECT_TRUE(client->connectTo(port_));
        EXPECT_TRUE(nettest::PumpUntil([&] { return peer->state == PEER_INIT; }));
        return peer;
    }
    // Takes over the packet: its wire bytes are copied and the packet is deleted, so the caller
    // must not use it afterwards.
    static Bytes Of(Packet* p)
    {
        Bytes b(p->wire, p->wire + p->length);
        Packet_delete(p);
        return b;
    }
    // Brings the peer to the fleet battle menu with a proper Init.
    void GreetProperly(NetplayPeer* peer, nettest::RawClient* client)
    {
        // The Init carries this side's own content identity, so the two sides match and the peer
        // goes on to PEER_IN_SETUP.
        ASSERT_TRUE(client->sendAll(Of(MakeInitPacket(0, TheRecord().contentIdentity))));
        ASSERT_TRUE(nettest::PumpUntil([&] { return peer->state == PEER_IN_SETUP; }));
    }
    // The link ends with the disconnection notice within the time-out (and
    // a second of slack for a slow machine).
    void ExpectLinkEnded(NetplayPeer* peer, nettest::RawClient* client)
    {
        EXPECT_TRUE(nettest::PumpUntil([&] { return peer->disconnected != 0; }, kTimeoutMs + 1000));
        EXPECT_EQ(peer->state, PEER_UNCONNECTED);
        EXPECT_TRUE(TheRecord().saw("disconnected 1"));
        // The client must see the close as well, which shows that the socket was shut and not just
        // the peer's state changed.
        EXPECT_TRUE(nettest::PumpUntil([&] { return client->sawClose(); }, 1000));
        // Empties slot 1, so that the next Accept can start a peer there.
        DropDeadPeers();
        EXPECT_EQ(g_netplayPeers[1], nullptr);
        // The notices are forgotten, so a later check for \"disconnected 1\" cannot be met by this
        // one.
        TheRecord().notices.clear();
    }
    // The program is still usable: a proper peer connects and greets.
    void ExpectNextConnectionWorks()
    {
        nettest::RawClient good;
        NetplayPeer* peer = Accept(&good);
        GreetProperly(peer, &good);
        EXPECT_TRUE(TheRecord().saw("connected 1"));
        StopPlayerPeer(1);
    }

    void TearDown() override
    {
        NetplayFixture::TearDown();
        g_netplayPingIntervalMs = savedPing_;
    }

    nptest::FakeMenu* menu_ = nullptr;
    std::string port_;
    uint32_t savedPing_ = 0;
};

TEST_F(HostilePeerTest, GarbageBytes)
{
    nettest::RawClient client;
    NetplayPeer* peer = Accept(&client);
    Bytes garbage(64);
    // A fixed pattern, so a failure can be repeated. It begins 11, 48, 85, 122, which reads as a
    // header with length 2864 and type 21882.
    for (size_t i = 0; i < garbage.size(); i++)
        garbage[i] = static_cast<uint8_t>(i * 37 + 11);
    LogCapture log;
    ASSERT_TRUE(client.sendAll(garbage));
    ExpectLinkEnded(peer, &client);
    EXPECT_TRUE(log.contains("Packet with"));
    ExpectNextConnectionWorks();
}

TEST_F(HostilePeerTest, AHeaderClaiming65535Bytes)
{
    nettest::RawClient client;
    NetplayPeer* peer = Accept(&client);
    GreetProperly(peer, &client);
    LogCapture log;
    // The header is four bytes, a big-endian length and then the type. Just 4096 bytes follow, so
    // the peer has to refuse the claimed length from the header and not wait for the rest.
    Bytes huge = {0xFF, 0xFF, 0x00, PACKET_FLEET};
    huge.resize(4096, 0);
    ASSERT_TRUE(client.sendAll(huge));
    ExpectLinkEnded(peer, &client);
    EXPECT_TRUE(log.contains("lenfield=65535."));
}

TEST_F(HostilePeerTest, EveryTypeWithATooShortLength)
{
    for (uint16_t type = 0; type < NETPLAY_PACKET_TYPE_COUNT; type++) {
        // Each type ends the link, so each round needs a new client and a new peer.
        nettest::RawClient client;
        NetplayPeer* peer = Accept(&client);
        GreetProperly(peer, &client);
        // One byte below the least length of the type: a minimum of 8 would be sent as 7.
        uint16_t len = static_cast<uint16_t>(PacketKinds[type].minLength - 1);
        Bytes bytes = {static_cast<uint8_t>(len >> 8), static_cast<uint8_t>(len), 0, static_cast<uint8_t>(type)};
        // Padding to 16 bytes makes sure the peer has enough data to look at, so the refusal comes
        // from the length field and not from waiting for more.
        bytes.resize(16, 0);
        ASSERT_TRUE(client.sendAll(bytes));
        ExpectLinkEnded(peer, &client);
    }
}

TEST_F(HostilePeerTest, AStallInTheMiddleOfAPacketDuringAWait)
{
    nettest::RawClient client;
    NetplayPeer* peer = Accept(&client);
    GreetProperly(peer, &client);
    ASSERT_TRUE(client.sendAll(Bytes{0x00, 0x08, 0x00}));  // three bytes of a Ping, then nothing
    LogCapture log;
    // The wait blocks until the peer is ready or the link fails. The unfinished packet never
    // counts as an answer, so the time-out ends the wait with false.
    EXPECT_FALSE(SyncPeerToState(peer, true, PEER_INTER_BATTLE));
    EXPECT_TRUE(log.contains("NETPLAY: [1] The other side has not answered for"));
    EXPECT_GT(peer->sentCounts[PACKET_PING + 1], 0u);  // it was asked
    ExpectLinkEnded(peer, &client);
}

TEST_F(HostilePeerTest, ASilentPeerInTheMiddleOfABattle)
{
    nettest::RawClient client;
    NetplayPeer* peer = Accept(&client);
    GreetProperly(peer, &client);
    // The state is set by hand, which spares the test the whole way from setup into a battle.
    peer->state = PEER_IN_BATTLE;
    // Without input the wait gives up and returns 0. As 0 can also be real input, CHECK_ABORT is
    // what tells the battle to stop.
    EXPECT_EQ(WaitForNetworkInput(1), 0);
    EXPECT_TRUE(ActivityFlagsSet(CHECK_ABORT));
    ExpectLinkEnded(peer, &client);
}

TEST_F(HostilePeerTest, APeerThatOnlyAnswersPingsInTheMiddleOfABattle)
{
    nettest::RawClient client;
    NetplayPeer* peer = Accept(&client);
    GreetProperly(peer, &client);
    peer->state = PEER_IN_BATTLE;
    // Keeps the connection lively with Acks, but never sends battle input.
    std::atomic<bool> stop{false};
    Bytes ack = Of(MakeAckPacket(1));
    // The Acks come from a second thread because WaitForNetworkInput blocks this one. One every 40
    // ms is about ten per time-out, so the wait has to end for lack of battle input and not for
    // lack of traffic.
    std::thread chatter([&] {
        while (!stop) {
            if (!client.sendAll(ack))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
        }
    });
    EXPECT_EQ(WaitForNetworkInput(1), 0);
    // The thread uses the client and the Ack bytes of this function, so it is stopped and joined
    // before anything else uses them.
    stop = true;
    chatter.join();
    EXPECT_TRUE(ActivityFlagsSet(CHECK_ABORT));
    ExpectLinkEnded(peer, &client);
}

// Not hostile: the other side's player pauses the game for longer than the
// time-out. Its program says that it is paused instead of sending input;
// this side shows it and waits, and the battle goes on with the next input.
TEST_F(HostilePeerTest, APausedPeerKeepsTheBattleWaitingAndIsShownAsPaused)
{
    nettest::RawClient client;
    NetplayPeer* peer = Accept(&client);
    GreetProperly(peer, &client);
    peer->state = PEER_IN_BATTLE;
    std::thread paused([&] {
        // The pause lasts 1200 ms, three time-outs, so without the paused Pings the wait would
        // have given up long before.
        const auto resumeAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(3 * kTimeoutMs);
        for (uint32_t id = 1; std::chrono::steady_clock::now() < resumeAt; ++id) {
            // The pause is a flag bit in the Ping's number, set beside the running id.
            if (!client.sendAll(Of(MakePingPacket(id | PING_PAUSED))))
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(g_netplayPingIntervalMs));
        }
        client.sendAll(Of(MakeBattleInputPacket(0x0C)));
    });
    const uint8_t input = WaitForNetworkInput(1);
    paused.join();
    // The input sent after the pause comes out of the same call that waited through it, so the
    // battle loses nothing.
    EXPECT_EQ(input, 0x0C);
    EXPECT_FALSE(ActivityFlagsSet(CHECK_ABORT));
    EXPECT_TRUE(PeerLinkUp(peer));
    EXPECT_TRUE(TheRecord().saw("paused 1"));
    EXPECT_TRUE(TheRecord().saw("resumed 1"));
    EXPECT_FALSE(TheRecord().saw("disconnected 1"));
}

// The pausing side: while its game stands still it tells the other side so,
// once a ping interval, without reading or showing anything.
TEST_F(HostilePeerTest, APausedGameKeepsItsLinksAlive)
{
    nettest::RawClient client;
    NetplayPeer* peer = Accept(&client);
    GreetProperly(peer, &client);
    peer->state = PEER_IN_BATTLE;
    // Throws away what the greeting sent, so that the count below starts with the paused game.
    client.drain();
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(5 * g_netplayPingIntervalMs);
    while (std::chrono::steady_clock::now() < end) {
        // Called about every 10 ms for 500 ms, far more often than a Ping is due, so the function
        // itself has to keep to the interval.
        KeepPeersAliveWhilePaused();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    Bytes got = client.drain();
    int pausedPings = 0;
    // Goes from packet to packet by the length in each header. A Ping takes 8 bytes: header, then
    // a 32-bit number.
    for (size_t at = 0; at + 8 <= got.size(); at += ReadU16(&got[at])) {
        // An ASSERT, because a length of 0 would leave the loop standing on the same packet for
        // ever.
        ASSERT_GE(ReadU16(&got[at]), 4u);
        ASSERT_EQ(ReadU16(&got[at + 2]), PACKET_PING);
        EXPECT_TRUE(ReadU32(&got[at + 4]) & PING_PAUSED);
        ++pausedPings;
    }
    // 500 ms at one Ping every 100 ms makes about five, with some room on both sides for timing.
    EXPECT_GE(pausedPings, 3);
    EXPECT_LE(pausedPings, 6);
    EXPECT_TRUE(PeerLinkUp(peer));
}

// Not hostile: a person on the other side who takes longer than the
// time-out, while the program there answers every Ping.
TEST_F(HostilePeerTest, ASlowButAnsweringPeerKeepsASyncWaitAlive)
{
    nettest::RawClient client;
    NetplayPeer* peer = Accept(&client);
    GreetProperly(peer, &client);
    peer->state = PEER_PRE_BATTLE;
    std::atomic<bool> stop{false};
    std::thread other([&] {
        // Ready comes after 1200 ms, three time-outs, so the answered Pings alone must carry the
        // link until then.
        auto readyAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(3 * kTimeoutMs);
        Bytes pending;
        bool sentReady = false;
        while (!stop) {
            Bytes got = client.drain();
            // TCP does not keep packet borders, so bytes are collected until a whole packet is
            // there, and a partial one waits for the next drain.
            pending.insert(pending.end(), got.begin(), got.end());
            while (pending.size() >= 8 && ReadU16(&pending[0]) <= pending.size()) {
                uint16_t len = ReadU16(&pending[0]);
                if (len < 4)
                    break;
                // The Ack carries the number of the Ping it answers. Other packets are taken off
                // the buffer without an answer.
                if (ReadU16(&pending[2]) == PACKET_PING)
                    client.sendAll(Of(MakeAckPacket(ReadU32(&pending[4]))));
                pending.erase(pending.begin(), pending.begin() + len);
            }
            if (!sentReady && std::chrono::steady_clock::now() > readyAt) {
                client.sendAll(Of(MakeReadyPacket()));
                sentReady = true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    EXPECT_TRUE(SyncPeerToState(peer, true, PEER_INTER_BATTLE));
    // The other thread runs until it is told to stop, even after its Ready, so it goes on
    // answering Pings while the wait finishes.
    stop = true;
    other.join();
    EXPECT_EQ(peer->state, PEER_INTER_BATTLE);
    EXPECT_TRUE(PeerLinkUp(peer));
    EXPECT_FALSE(TheRecord().saw("disconnected 1"));
}

TEST_F(HostilePeerTest, AFloodOfPingsThatNeverReadsTheAnswers)
{
    nettest::RawClient client;
    // Small buffers at both ends fill quickly with unread answers, so the peer's own queue backs
    // up within the test's time.
    int small = 4096;
    NetplayPeer* peer = Accept(&client);
    setsockopt(client.fd(), SOL_SOCKET, SO_RCVBUF, &small, sizeof(small));
    setsockopt(NetDescriptor_getSocket(peer->descriptor)->fd, SOL_SOCKET, SO_SNDBUF, &small, sizeof(small));
    GreetProperly(peer, &client);
    // This thread also runs the peer, so a send that blocked on a full socket would stop both
    // sides.
    fcntl(client.fd(), F_SETFL, O_NONBLOCK);
    Bytes pings;
    for (int i = 0; i < 4096; i++) {
        Bytes p = Of(MakePingPacket(static_cast<uint32_t>(i)));
        pings.insert(pings.end(), p.begin(), p.end());
    }
    LogCapture log;
    size_t offset = 0;
    bool ended = nettest::PumpUntil(
        [&] {
            // Never read anything; send as much as the socket takes.
            ssize_t n = send(client.fd(), pings.data() + offset, pings.size() - offset, MSG_NOSIGNAL);
            if (n > 0)
                offset = (offset + static_cast<size_t>(n)) % pings.size() / 8 * 8;
            FlushAllPeerQueues();
            Callback_process();
            return peer->disconnected != 0;
        },
        10000);
    EXPECT_TRUE(ended);
    EXPECT_TRUE(log.contains("does not take its data")) << log.text().substr(0, 400);
    ExpectLinkEnded(peer, &client);
}

TEST_F(HostilePeerTest, AnEnormousEndFrame)
{
    nettest::RawClient client;
    NetplayPeer* peer = Accept(&client);
    GreetProperly(peer, &client);
    peer->state = PEER_ENDING_BATTLE;
    // The battle stands at frame 500 and the other side names the highest 32-bit number as its
    // end. The link has to end, since running on to that frame would take practically for ever.
    TheRecord().battleFrame = 500;
    ASSERT_TRUE(client.sendAll(Of(MakeFrameCountPacket(0xFFFFFFFFu))));
    ExpectLinkEnded(peer, &client);
}

TEST_F(HostilePeerTest, AnIncompatibleInitIsRefusedWithAnAbortTheOtherSideReceives)
{
    nettest::RawClient client;
    NetplayPeer* peer = Accept(&client);
    // The content identity matches and the first value is 2 instead of the 0 of a proper greeting,
    // so the resolution factor is the one thing that can be refused.
    ASSERT_TRUE(client.sendAll(Of(MakeInitPacket(2, TheRecord().contentIdentity))));
    ASSERT_TRUE(nettest::PumpUntil([&] { return peer->disconnected != 0; }));
    // Our Init, then the Abort with the reason.
    Bytes got = client.drain();
    ExpectLinkEnded(peer, &client);
    bool sawAbort = false;
    for (size_t i = 0; i + 8 <= got.size(); i += ReadU16(&got[i])) {
        // The reason is the 16-bit value right after the four header bytes.
        if (ReadU16(&got[i + 2]) == PACKET_ABORT)
            sawAbort = ReadU16(&got[i + 4]) == ABORT_RESOLUTION_FACTOR;
        // A length of 0 would keep the loop on the same packet, so the walk stops there.
        if (ReadU16(&got[i]) == 0)
            break;
    }
    EXPECT_TRUE(sawAbort);
}

}  // namespace

}  // namespace hostile_peer_test
