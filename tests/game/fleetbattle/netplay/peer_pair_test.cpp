// Two machines in one process over 127.0.0.1: machine A listens and sees
// the remote player as player 1; machine B connects and sees it as player 0.
#include <gtest/gtest.h>

#include <netdb.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/runtime/random.h"
#include "fakes/log_capture.h"
#include "fakes/manual_clock.h"
#include "fakes/net_test_support.h"
#include "game/fleetbattle/netplay/netplay_test_support.h"
#include "game/fleetbattle/netplay/peer_protocols.h"
#include "game/fleetbattle/netplay/team_sync.h"
#include "game/ui/input_loop.h"

namespace peer_pair_test {

namespace {

using nptest::AsMenu;
using nptest::FakeMenu;
using nptest::TheRecord;

class PeerPairTest : public nptest::NetplayFixture {
protected:
    void SetUp() override
    {
        NetplayFixture::SetUp();
        port_ = nettest::FreeLoopbackPort();
        menuA = NewMenu("A");
        menuB = NewMenu("B");
        // Each machine starts with its own player's team: A's player 0
        // owns team 1, B's player 1 owns team 0.
        DuelvaneSetup_putShip(menuA->setup, 1, 0, 3);
        DuelvaneSetup_putShip(menuA->setup, 1, 13, 24);
        DuelvaneSetup_rename(menuA->setup, 1, "Alpha");
        DuelvaneSetup_putShip(menuB->setup, 0, 5, 11);
        DuelvaneSetup_rename(menuB->setup, 0, "Bravo");
    }

    // Connects both and waits for the Init exchange.
    void Connect()
    {
        g_netplaySettings[1] = NetplaySettings{1, "127.0.0.1", port_.c_str()};
        g_netplaySettings[0] = NetplaySettings{0, "127.0.0.1", port_.c_str()};
        a = StartPlayerPeer(1, AsMenu(menuA));
        Callback_process();  // A listens before B looks for it
        b = StartPlayerPeer(0, AsMenu(menuB));
        ASSERT_TRUE(Pump([&] { return a->state == PEER_IN_SETUP && b->state == PEER_IN_SETUP; }));
        ASSERT_TRUE(Settle());
    }
    static bool Pump(const std::function<bool()>& done) { return nettest::PumpUntil([&] {
            FlushAllPeerQueues();
            Callback_process();
            return done();
        }); }
    // Pumps until both queues are empty and nothing arrives for a while.
    bool Settle()
    {
        for (int quiet = 0, rounds = 0; rounds < 2000; rounds++) {
            uint64_t before = a->receivedCounts[0] + b->receivedCounts[0];
            FlushAllPeerQueues();
            nettest::PumpOnce(2);
            Callback_process();
            bool idle = a->queue.count == 0 && b->queue.count == 0 &&
                        a->receivedCounts[0] + b->receivedCounts[0] == before;
            quiet = idle ? quiet + 1 : 0;
            if (quiet >= 5)
                return true;
        }
        return false;
    }
    bool BothInState(uint32_t s) const { return a->state == s && b->state == s; }
    static std::string Team(FakeMenu* m, int t)
    {
        std::string s = DuelvaneSetup_name(m->setup, t);
        for (int i = 0; i < DUELVANE_FLEET_SIZE; i++)
            s += "," + std::to_string(DuelvaneSetup_shipAt(m->setup, t, i));
        return s;
    }
    static bool NothingOutstanding(FakeMenu* m)
    {
        for (int t = 0; t < 2; t++) {
            if (DuelvaneSetup_outstandingName(m->setup, t))
                return false;
            for (int s = 0; s < DUELVANE_FLEET_SIZE; s++)
                if (DuelvaneSetup_outstandingShip(m->setup, t, s) != DUELVANE_NOTHING_OUTSTANDING)
                    return false;
        }
        return true;
    }
    void ExpectTeamsEqual()
    {
        for (int t = 0; t < 2; t++)
            EXPECT_EQ(Team(menuA, t), Team(menuB, t)) << "team " << t;
        EXPECT_TRUE(NothingOutstanding(menuA));
        EXPECT_TRUE(NothingOutstanding(menuB));
    }
    // Confirms the battle on both sides (A first, or crossing) and settles.
    void ConfirmBoth()
    {
        ASSERT_EQ(OfferConfirmation(a), 0);
        ASSERT_EQ(OfferConfirmation(b), 0);
        ASSERT_TRUE(Pump([&] { return BothInState(PEER_PRE_BATTLE); }));
    }

    std::string port_;
    FakeMenu* menuA = nullptr;
    FakeMenu* menuB = nullptr;
    NetplayPeer* a = nullptr;
    NetplayPeer* b = nullptr;
};

TEST_F(PeerPairTest, ConnectingExchangesInitAndEachPlayersTeam)
{
    Connect();
    EXPECT_TRUE(a->listener);
    EXPECT_FALSE(b->listener);
    EXPECT_TRUE(TheRecord().saw("connected 1"));
    EXPECT_TRUE(TheRecord().saw("connected 0"));
    EXPECT_EQ(Team(menuB, 1), Team(menuA, 1));
    EXPECT_EQ(Team(menuA, 0), Team(menuB, 0));
    EXPECT_STREQ(DuelvaneSetup_name(menuB->setup, 1), "Alpha");
    EXPECT_STREQ(DuelvaneSetup_name(menuA->setup, 0), "Bravo");
    ExpectTeamsEqual();
}

TEST_F(PeerPairTest, TheListenerTakesOneConnectionOnly)
{
    Connect();
    nettest::RawClient second;
    EXPECT_FALSE(second.connectTo(port_));
    EXPECT_EQ(errno, ECONNREFUSED);
}

TEST_F(PeerPairTest, ConfirmationHandshakes)
{
    Connect();
    // Normal: A confirms, B sees it, then B confirms.
    ASSERT_EQ(OfferConfirmation(a), 0);
    ASSERT_TRUE(Pump([&] { return (b->confirmFlags & CONFIRM_REMOTE) != 0; }));
    EXPECT_EQ(OfferConfirmation(a), -1);  // twice is refused
    EXPECT_EQ(errno, EINVAL);
    ASSERT_EQ(OfferConfirmation(b), 0);
    ASSERT_TRUE(Pump([&] { return BothInState(PEER_PRE_BATTLE); }));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(a->confirmFlags, 0);
    EXPECT_EQ(b->confirmFlags, 0);
    EXPECT_EQ(a->receivedCounts[PACKET_HANDSHAKE1 + 1] + b->receivedCounts[PACKET_HANDSHAKE1 + 1], 2u);
}

TEST_F(PeerPairTest, CrossingConfirmationsEndTheSameWay)
{
    Connect();
    ConfirmBoth();  // both Handshake0 are on the wire before either arrives
    ASSERT_TRUE(Settle());
    EXPECT_EQ(a->confirmFlags, 0);
    EXPECT_EQ(b->confirmFlags, 0);
}

TEST_F(PeerPairTest, ACancelIsAcknowledgedAndAReconfirmGoesOutWithIt)
{
    Connect();
    ASSERT_EQ(OfferConfirmation(a), 0);
    ASSERT_TRUE(Pump([&] { return (b->confirmFlags & CONFIRM_REMOTE) != 0; }));
    EXPECT_EQ(WithdrawConfirmation(b), -1);  // nothing to withdraw
    ASSERT_EQ(WithdrawConfirmation(a), 0);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(a->confirmFlags, 0);
    EXPECT_EQ(b->confirmFlags, 0);
    EXPECT_EQ(b->receivedCounts[PACKET_HANDSHAKE_CANCEL + 1], 1u);

    // Confirm, cancel and confirm again before the acknowledgement: one
    // Handshake0 goes out with it, and the handshake then completes.
    uint32_t sent0 = a->sentCounts[PACKET_HANDSHAKE0 + 1];
    ASSERT_EQ(OfferConfirmation(a), 0);
    ASSERT_EQ(WithdrawConfirmation(a), 0);
    ASSERT_EQ(OfferConfirmation(a), 0);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(a->sentCounts[PACKET_HANDSHAKE0 + 1], sent0 + 2);
    EXPECT_EQ(a->confirmFlags, CONFIRM_LOCAL);
    EXPECT_EQ(b->confirmFlags, CONFIRM_REMOTE);
    ASSERT_EQ(OfferConfirmation(b), 0);
    ASSERT_TRUE(Pump([&] { return BothInState(PEER_PRE_BATTLE); }));
}

TEST_F(PeerPairTest, ATeamChangeWithdrawsAPendingConfirmation)
{
    Connect();
    ASSERT_EQ(OfferConfirmation(a), 0);
    ASSERT_TRUE(SetShipAndTell(AsMenu(menuB), 0, 1, 7));
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(TheRecord().saw("cancelled 1"));
    EXPECT_EQ(a->confirmFlags & CONFIRM_LOCAL, 0);
    EXPECT_EQ(a->state, PEER_IN_SETUP);
    ExpectTeamsEqual();
}

TEST_F(PeerPairTest, DelayNegotiationAndTheSynchronisedStart)
{
    Connect();
    ConfirmBoth();
    QueueInputDelayPacket(a, 2);  // A's local delay
    QueueInputDelayPacket(b, 5);  // B's
    QueueSeedRandomPacket(a, 0xC0FFEE);  // the listening end chooses the seed
    // B declares itself ready without waiting; A then waits for it.
    bool bReady = false;
    DeclarePeerReady(
        b, [](NetplayPeer* p, void* arg) {
            p->state = PEER_INTER_BATTLE;
            *static_cast<bool*>(arg) = true;
        },
        &bReady, true);
    FlushAllPeerQueues();
    EXPECT_TRUE(SyncPeerToState(a, true, PEER_INTER_BATTLE));
    ASSERT_TRUE(Pump([&] { return bReady; }));
    EXPECT_TRUE(BothInState(PEER_INTER_BATTLE));
    EXPECT_EQ(a->inputDelay, 5u);
    EXPECT_EQ(b->inputDelay, 2u);
    EXPECT_EQ(b->seedFlags, 1);
    EXPECT_EQ(SeedGlobalRandom(0xC0FFEE), 0xC0FFEEu);
    // Both machines of this process count: the larger request wins.
    EXPECT_EQ(UpdateNetplayInputDelay(2), 5u);
    EXPECT_EQ(TheRecord().inputDelay, 5u);
}

TEST_F(PeerPairTest, AChecksumResetBringsBothBackToSetup)
{
    Connect();
    ConfirmBoth();
    SetAllPeersState(PEER_IN_BATTLE);
    BeginPeerReset(a, RESET_CHECKSUM);
    EXPECT_TRUE(TheRecord().saw("reset 1 1 local"));
    EXPECT_TRUE(ActivityFlagsSet(CHECK_ABORT));
    EXPECT_TRUE(ResetPeer(a, PEER_IN_SETUP));  // waits for B's answer
    EXPECT_TRUE(TheRecord().saw("reset 0 1 remote"));
    EXPECT_TRUE(ResetPeer(b, PEER_IN_SETUP));  // both bits set: at once
    EXPECT_TRUE(BothInState(PEER_IN_SETUP));
    EXPECT_EQ(a->resetFlags, 0);
    EXPECT_EQ(b->resetFlags, 0);
}

TEST_F(PeerPairTest, TeamSyncSingleAndRepeatedEdits)
{
    Connect();
    // A single edit on A.
    ASSERT_TRUE(SetShipAndTell(AsMenu(menuA), 1, 2, 9));
    EXPECT_EQ(DuelvaneSetup_outstandingShip(menuA->setup, 1, 2), 9);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(DuelvaneSetup_shipAt(menuB->setup, 1, 2), 9);
    ExpectTeamsEqual();
    // Two quick edits of one slot: only the first goes out at once; both
    // end with the second.
    uint32_t fleets = a->sentCounts[PACKET_FLEET + 1];
    ASSERT_TRUE(SetShipAndTell(AsMenu(menuA), 1, 4, 1));
    ASSERT_TRUE(SetShipAndTell(AsMenu(menuA), 1, 4, 2));
    FlushAllPeerQueues();
    EXPECT_EQ(a->sentCounts[PACKET_FLEET + 1], fleets + 1);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(DuelvaneSetup_shipAt(menuA->setup, 1, 4), 2);
    ExpectTeamsEqual();
}

TEST_F(PeerPairTest, TeamSyncSimultaneousSlotEditsOfOnesOwnTeam)
{
    Connect();
    // A's own team (1), slot 6: X on A, Y on B at the same time.
    ASSERT_TRUE(SetShipAndTell(AsMenu(menuA), 1, 6, 14));
    ASSERT_TRUE(SetShipAndTell(AsMenu(menuB), 1, 6, 15));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(DuelvaneSetup_shipAt(menuA->setup, 1, 6), 15);
    ExpectTeamsEqual();
}

TEST_F(PeerPairTest, TeamSyncNames)
{
    Connect();
    // Simultaneous names for A's own team: each side keeps its own, and
    // no further TeamName goes out.
    ASSERT_TRUE(SetTeamNameAndTell(AsMenu(menuA), 1, "X"));
    ASSERT_TRUE(SetTeamNameAndTell(AsMenu(menuB), 1, "Y"));
    ASSERT_TRUE(Settle());
    EXPECT_STREQ(DuelvaneSetup_name(menuA->setup, 1), "X");
    EXPECT_STREQ(DuelvaneSetup_name(menuB->setup, 1), "Y");
    EXPECT_TRUE(NothingOutstanding(menuA));
    EXPECT_TRUE(NothingOutstanding(menuB));
    // The owner renames twice before the echo: the echo brings the first
    // name back, on both.
    ASSERT_TRUE(SetTeamNameAndTell(AsMenu(menuA), 1, "First"));
    ASSERT_TRUE(SetTeamNameAndTell(AsMenu(menuA), 1, "Second"));
    ASSERT_TRUE(Settle());
    EXPECT_STREQ(DuelvaneSetup_name(menuA->setup, 1), "First");
    EXPECT_STREQ(DuelvaneSetup_name(menuB->setup, 1), "First");
}

// A wait for the other side is its network poll alone: the passes of the
// wait follow one another with no sleep of the input loop between them, so
// a packet arriving during a pass is answered by the poll that gets it.
// (On the manual clock, which the network poll does not move: each pass
// adds only the loop's yield.)
std::vector<uint32_t> g_waitPassMs;
NetplayPeer* g_lateReady = nullptr;

void NoteWaitPass(void)
{
    g_waitPassMs.push_back(Clock_getTicksMs());
    if (g_waitPassMs.size() == 4 && g_lateReady) {
        DeclarePeerReady(g_lateReady, [](NetplayPeer* p, void*) { p->state = PEER_INTER_BATTLE; }, nullptr, true);
        FlushAllPeerQueues();
    }
}

TEST_F(PeerPairTest, AWaitForTheOtherSideAddsNoSleepToItsNetworkPolls)
{
    Connect();
    ConfirmBoth();
    g_waitPassMs.clear();
    g_lateReady = b;
    {
        fakes::ManualClock clock(Clock_getTicksMs());
        auto* const oldHook = SetInputLoopHook(NoteWaitPass);
        EXPECT_TRUE(SyncPeerToState(a, true, PEER_INTER_BATTLE));
        SetInputLoopHook(oldHook);
    }
    g_lateReady = nullptr;
    ASSERT_GE(g_waitPassMs.size(), 4u) << "the wait ended when the other side was ready";
    for (size_t i = 1; i < g_waitPassMs.size(); ++i)
        EXPECT_LE(g_waitPassMs[i] - g_waitPassMs[i - 1], 2u) << "pass " << i;
    ASSERT_TRUE(Pump([&] { return b->state == PEER_INTER_BATTLE; }));
}

// A fleet-battle screen that keeps no pace of its own (the team name's line
// editor) polls the network on every pass: while a peer is there the loop
// does not rest between passes, so a packet is read by the pass after it
// arrives; with no peer the screen rests like any still one (the loop's
// idle limit, a 24th of a second). On the manual clock, which the polls do
// not move.
struct PollingScreen {
    MenuLoopState base;
    uint32_t untilMs;
    std::vector<uint32_t> passMs;
};

int PollTheNetwork(MenuLoopState* s)
{
    auto* me = reinterpret_cast<PollingScreen*>(s);
    const uint32_t now = Clock_getTicksMs();
    if (now >= me->untilMs)
        return 0;
    me->passMs.push_back(now);
    PollNetwork();
    return 1;
}

TEST_F(PeerPairTest, AScreenPollingTheNetworkRestsBetweenPassesOnlyWithoutAPeer)
{
    for (const bool peer : {false, true}) {
        SCOPED_TRACE(peer ? "a peer connected" : "no peer");
        if (peer)
            Connect();
        fakes::ManualClock clock(Clock_getTicksMs());
        PollingScreen screen{{PollTheNetwork}, clock.nowMs() + 500, {}};
        RunInputLoop(&screen.base, false);
        ASSERT_GE(screen.passMs.size(), 2u);
        uint32_t longest = 0;
        for (size_t i = 1; i < screen.passMs.size(); ++i)
            longest = std::max(longest, screen.passMs[i] - screen.passMs[i - 1]);
        if (peer) {
            EXPECT_LE(longest, 2u) << "the loop rested between two polls";
            EXPECT_GE(screen.passMs.size(), 200u);
        } else {
            EXPECT_GE(longest, 40u) << "no rest between the passes";
            EXPECT_LE(screen.passMs.size(), 14u);
        }
    }
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(BothInState(PEER_IN_SETUP)) << "the link stayed up";
}

// A screen that rests in the socket poll (the line editor, to its cursor's
// next blink) sleeps there while nothing comes, and a packet of the peer
// ends the rest at once. On the real clock: the rest here is two seconds
// long, the packet comes after a third of one, from a player's program
// played by hand.
struct RestingOnTheNetwork {
    MenuLoopState base;
    NetplayPeer* peer;
    uint32_t pingsBefore;
    std::chrono::steady_clock::time_point limit;
    int passes = 0;
    std::chrono::steady_clock::time_point pingSeen{};
};

int RestUntilAPing(MenuLoopState* s)
{
    auto* me = reinterpret_cast<RestingOnTheNetwork*>(s);
    const auto now = std::chrono::steady_clock::now();
    if (NetplayPeer_getReceivedCount(me->peer, PACKET_PING) != me->pingsBefore) {
        me->pingSeen = now;
        return 0;
    }
    if (now > me->limit)
        return 0;
    ++me->passes;
    InputLoop_wakeBy(TimeCount_now() + 2 * ONE_SECOND);
    InputLoop_wakeOnlyAsAsked();
    PollNetworkRestingOnIt();
    return 1;
}

TEST_F(PeerPairTest, AScreenRestingOnTheNetworkWakesAtOnceForAPacket)
{
    g_netplaySettings[1] = NetplaySettings{1, "127.0.0.1", port_.c_str()};
    NetplayPeer* peer = StartPlayerPeer(1, AsMenu(menuA));
    Callback_process();
    nettest::RawClient client;
    ASSERT_TRUE(client.connectTo(port_));
    ASSERT_TRUE(nettest::PumpUntil([&] { return peer->state == PEER_INIT; }));
    Packet* init = MakeInitPacket(0, TheRecord().contentIdentity);
    ASSERT_TRUE(client.sendAll(WireOf(init)));
    Packet_delete(init);
    ASSERT_TRUE(Pump([&] { return peer->state == PEER_IN_SETUP; }));
    client.drain();

    RestingOnTheNetwork screen{{RestUntilAPing}, peer, NetplayPeer_getReceivedCount(peer, PACKET_PING),
                               std::chrono::steady_clock::now() + std::chrono::seconds(5)};
    Packet* ping = MakePingPacket(7);
    const std::vector<uint8_t> pingBytes = WireOf(ping);
    Packet_delete(ping);
    std::chrono::steady_clock::time_point sent;
    std::thread other([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        sent = std::chrono::steady_clock::now();
        client.sendAll(pingBytes);
    });
    RunInputLoop(&screen.base, false);
    other.join();
    ASSERT_NE(screen.pingSeen, std::chrono::steady_clock::time_point{}) << "the ping was never read";
    const auto late = std::chrono::duration_cast<std::chrono::milliseconds>(screen.pingSeen - sent).count();
    EXPECT_LT(late, 250) << "the rest ran on past the packet";
    EXPECT_LE(screen.passes, 3) << "the screen passed while nothing came";
    EXPECT_EQ(peer->state, PEER_IN_SETUP);
}

TEST_F(PeerPairTest, ALostPeerEndsTheWaitAndIsNotedOnce)
{
    Connect();
    StopPlayerPeer(0);  // machine B leaves
    EXPECT_EQ(g_netplayPeers[0], nullptr);
    EXPECT_FALSE(SyncPeerToState(a, true, PEER_INTER_BATTLE));
    ASSERT_TRUE(Pump([&] { return a->disconnected != 0; }));
    EXPECT_EQ(a->state, PEER_UNCONNECTED);
    int closes = 0;
    for (const std::string& n : TheRecord().notices)
        closes += n == "disconnected 1";
    EXPECT_EQ(closes, 1);
    DropDeadPeers();
    EXPECT_EQ(g_netplayPeers[1], nullptr);
}

TEST_F(PeerPairTest, NetworkInputWaitsForTheRemoteByteAndAbortsOnALostPeer)
{
    Connect();
    SetAllPeersState(PEER_IN_BATTLE);
    QueueBattleInputPacket(b, 0x09);  // B's player-1 input to A... and one for B
    QueueBattleInputPacket(a, 0x12);
    FlushAllPeerQueues();
    EXPECT_EQ(WaitForNetworkInput(1), 0x09);
    EXPECT_EQ(WaitForNetworkInput(0), 0x12);
    StopPlayerPeer(0);
    EXPECT_EQ(WaitForNetworkInput(1), 0);
    EXPECT_TRUE(ActivityFlagsSet(CHECK_ABORT));
}

TEST_F(PeerPairTest, ALookupFailureIsReportedWithTheResolversMessageAndDeletesThePeer)
{
    g_netplaySettings[0] = NetplaySettings{0, "127.0.0.1", "no-such-service-name"};
    LogCapture log;
    StartPlayerPeer(0, AsMenu(menuB));
    ASSERT_TRUE(Pump([&] { return g_netplayPeers[0] == nullptr; }));
    EXPECT_TRUE(log.contains(std::string("NETPLAY: [0] Could not look up '127.0.0.1' port 'no-such-service-name': ")));
    EXPECT_TRUE(log.contains(gai_strerror(EAI_SERVICE)) || log.contains(gai_strerror(EAI_NONAME))) << log.text();
    EXPECT_TRUE(TheRecord().saw("error 0"));
    EXPECT_EQ(g_netplayPeerCount, 0u);
}

TEST(InputDelay, TheLargestRequestAtLeastTheLocalOne)
{
    NetplayHooks saved = NetplayHooks_current();
    SetNetplayHooks(nptest::RecordingHooks());
    NetplayPeer peer{};
    EXPECT_EQ(UpdateNetplayInputDelay(5), 0u);  // no connected peer
    g_netplayPeers[1] = &peer;
    peer.connected = 1;
    const std::pair<uint32_t, uint32_t> cases[] = {{3, 5}, {7, 7}, {5, 5}};
    for (auto [asked, expected] : cases) {
        peer.inputDelay = asked;
        EXPECT_EQ(UpdateNetplayInputDelay(5), expected) << asked;
    }
    peer.connected = 0;
    EXPECT_EQ(UpdateNetplayInputDelay(5), 0u);
    g_netplayPeers[1] = nullptr;
    SetNetplayHooks(saved);
}

}  // namespace

}  // namespace peer_pair_test
