// A battle with netplay peers: both ends of a connection over 127.0.0.1 live
// in this process, so every packet the battle loop sends to one end arrives
// at the other. Each frame's checksum and both sides' inputs go out, the
// received checksums are compared some frames later, and a difference ends
// the battle and brings both peers back to the fleet setup.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "game/battle/battle_harness.h"
#include "fakes/net_test_support.h"
#include "game/fleetbattle/netplay/netplay_test_support.h"
#include "game/fleetbattle/netplay/peer_protocols.h"

namespace lockstep_battle_test {

namespace {

using nptest::AsMenu;
using nptest::FakeMenu;
using nptest::TheRecord;

constexpr uint32_t kDelay = 2;

// Checksums each end received: frame -> checksum, per peer player.
std::map<uint32_t, uint32_t> g_received[2];
uint32_t g_corruptFrame = 0xFFFFFFFF;
uint32_t g_battleInputs[2];

class LockstepBattleTest : public nptest::NetplayFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(battletest::OpenBattleContent());
        NetplayFixture::SetUp();
        g_received[0].clear();
        g_received[1].clear();
        g_corruptFrame = 0xFFFFFFFF;
        g_battleInputs[0] = g_battleInputs[1] = 0;
        // The battle's own buffers, rings and frame counter; inputs that
        // arrive are counted (both sides are local here: taking them into
        // the local buffers would play them twice).
        NetplayHooks h = nptest::RecordingHooks();
        const NetplayHooks d = DefaultNetplayHooks();
        h.battleFrame = d.battleFrame;
        h.inputDelay = d.inputDelay;
        h.setInputDelay = d.setInputDelay;
        h.pushBattleInput = [](uint32_t player, uint8_t) {
            ++g_battleInputs[player & 1];
            return true;
        };
        h.receiveChecksum = [](NetplayPeer* peer, uint32_t frame, uint32_t checksum) {
            g_received[peer->player & 1][frame] = checksum;
            if (frame == g_corruptFrame)
                checksum ^= 1;
            DefaultNetplayHooks().receiveChecksum(peer, frame, checksum);
        };
        SetNetplayHooks(h);
        port_ = nettest::FreeLoopbackPort();
        menuA_ = NewMenu("A");
        menuB_ = NewMenu("B");
        g_netplaySettings[1] = NetplaySettings{1, "127.0.0.1", port_.c_str()};
        g_netplaySettings[0] = NetplaySettings{0, "127.0.0.1", port_.c_str()};
        a_ = StartPlayerPeer(1, AsMenu(menuA_));
        Callback_process();
        b_ = StartPlayerPeer(0, AsMenu(menuB_));
        ASSERT_TRUE(Pump([&] { return a_->state == PEER_IN_SETUP && b_->state == PEER_IN_SETUP; }));
        ASSERT_TRUE(Settle());
        SetAllPeersState(PEER_INTER_BATTLE);
        // One end declares itself ready for the battle beforehand: the
        // battle start then syncs both ends of this process one after the
        // other.
        DeclarePeerReady(a_, nullptr, nullptr, true);
        FlushAllPeerQueues();
        ASSERT_TRUE(Pump([&] { return IsRemoteReadyPending(b_); }));
        SetNetplayInputDelay(kDelay);
    }
    void TearDown() override
    {
        SetNetplayInputDelay(0);
        NetplayFixture::TearDown();
    }
    static bool Pump(const std::function<bool()>& done)
    {
        return nettest::PumpUntil([&] {
            FlushAllPeerQueues();
            Callback_process();
            return done();
        });
    }
    // Pumps until both queues are empty and nothing arrives for a while.
    bool Settle()
    {
        for (int quiet = 0, rounds = 0; rounds < 2000; rounds++) {
            const uint64_t before = a_->receivedCounts[0] + b_->receivedCounts[0];
            FlushAllPeerQueues();
            nettest::PumpOnce(2);
            Callback_process();
            const bool idle = a_->queue.count == 0 && b_->queue.count == 0 &&
                              a_->receivedCounts[0] + b_->receivedCounts[0] == before;
            quiet = idle ? quiet + 1 : 0;
            if (quiet >= 5)
                return true;
        }
        return false;
    }
    static battletest::BattleSetup Battle(int frames)
    {
        battletest::BattleSetup s;
        s.seed = 77;
        s.sides[0].species = SPECIES_TESSARINE;
        s.sides[1].species = SPECIES_QUENDEL;
        s.maxFrames = frames;
        return s;
    }

    std::string port_;
    FakeMenu* menuA_ = nullptr;
    FakeMenu* menuB_ = nullptr;
    NetplayPeer* a_ = nullptr;
    NetplayPeer* b_ = nullptr;
};

TEST_F(LockstepBattleTest, EveryFrameSendsItsChecksumAndInputsAndTheChecksumsAgree)
{
    const int frames = 40;
    const battletest::BattleRun run = battletest::RunHeadlessBattle(Battle(frames));
    ASSERT_EQ(run.frames, frames);
    EXPECT_FALSE(run.ended);  // no mismatch ended it
    EXPECT_FALSE(ActivityFlagsSet(CHECK_ABORT));
    // Both ends were in battle; what was sent last arrives now.
    EXPECT_EQ(a_->state, uint32_t(PEER_IN_BATTLE));
    EXPECT_EQ(b_->state, uint32_t(PEER_IN_BATTLE));
    ASSERT_TRUE(Pump([&] {
        return g_received[0].size() == size_t(frames) && g_received[1].size() == size_t(frames) &&
               g_battleInputs[0] == 2u * frames && g_battleInputs[1] == 2u * frames;
    }));
    for (int p = 0; p < 2; ++p)
        for (int f = 0; f < frames; ++f)
            EXPECT_EQ(g_received[p][uint32_t(f)], run.hashes[size_t(f)]) << "end " << p << " frame " << f;
    // The same battle without peers plays the same frames.
    SetNetplayInputDelay(kDelay);
    DropAllPeers();
    Callback_process();
    const battletest::BattleRun alone = battletest::RunHeadlessBattle(Battle(frames));
    EXPECT_EQ(alone.hashes, run.hashes);
}

TEST_F(LockstepBattleTest, AChecksumMismatchEndsTheBattleAndResetsBothPeersToSetup)
{
    g_corruptFrame = 10;
    const battletest::BattleRun run = battletest::RunHeadlessBattle(Battle(60));
    // Frame 10 is compared at frame 10 + delay, which is the last one run.
    EXPECT_TRUE(run.ended);
    EXPECT_EQ(run.frames, int(10 + kDelay + 1));
    EXPECT_TRUE(TheRecord().saw("reset 0 1 local"));
    EXPECT_TRUE(TheRecord().saw("reset 1 1 local"));
    // The battle's end reset both peers and cleared the abort.
    EXPECT_FALSE(ActivityFlagsSet(CHECK_ABORT));
    EXPECT_EQ(a_->state, uint32_t(PEER_IN_SETUP));
    EXPECT_EQ(b_->state, uint32_t(PEER_IN_SETUP));
    EXPECT_TRUE(PeerLinkUp(a_));
    EXPECT_TRUE(PeerLinkUp(b_));
}

}  // namespace

}  // namespace lockstep_battle_test
