// A whole fleet battle played in lockstep by two battle engines: this test
// process listens and plays side 0, a second copy of the test program
// connects and plays side 1. Each flies its own ships with the computer
// pilot; the other side's inputs and ship choices arrive over the network.
// Both must compute the same state every frame and end on the same frame
// with the same result.
#include <gtest/gtest.h>

#include <algorithm>

#include "fakes/log_capture.h"
#include "fakes/net_test_support.h"
#include "game/battle/battle_panel_hooks.h"
#include "game/battle/status_panels.h"
#include "game/fleetbattle/netplay/lockstep_end.h"

namespace two_engine_battle_test {

namespace {

struct Case {
    const char* name;
    uint32_t delay;            // the listening end's setting
    uint32_t connectingDelay;  // the connecting end's
    uint32_t seed;
    std::vector<uint32_t> side0, side1;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Plays `match` with this process listening and a second copy of this test
// connecting; false (with a failure) when the other end gave no result.
bool PlayBothEnds(const lockstep::Match& match, lockstep::EndResult* host, lockstep::EndResult* guest)
{
    const uint32_t savedTimeout = g_netplayPeerTimeoutMs;
    g_netplayPeerTimeoutMs = 20000;
    const std::string port = nettest::FreeLoopbackPort();
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string self = std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
    lockstep::PeerProcess other;
    bool started = false;
    *host = lockstep::PlayEnd(true, port, match, [&] { started = other.start({"game_tests", self}, port, match); });
    const bool reported = started && other.result(guest, lockstep::kOtherEndPatienceMs);
    lockstep::CloseEnd();
    EXPECT_TRUE(started);
    EXPECT_EQ(other.finish(lockstep::kOtherEndPatienceMs), 0);
    g_netplayPeerTimeoutMs = savedTimeout;
    EXPECT_TRUE(reported) << "the other end gave no result";
    EXPECT_EQ(host->error, "");
    EXPECT_EQ(guest->error, "");
    return reported && host->error.empty() && guest->error.empty();
}

class TwoEngineBattle : public ::testing::TestWithParam<Case> {};

TEST_P(TwoEngineBattle, BothEndsComputeEveryFrameAlikeAndAgreeOnTheEnd)
{
    if (lockstep::IsPeerProcess())
        lockstep::RunPeerProcess();
    ASSERT_TRUE(lockstep::OpenContent());
    const Case& c = GetParam();
    lockstep::Match match;
    match.delay = c.delay;
    match.connectingDelay = int32_t(c.connectingDelay);
    match.seed = c.seed;
    match.fleets[0] = c.side0;
    match.fleets[1] = c.side1;
    lockstep::EndResult host, guest;
    ASSERT_TRUE(PlayBothEnds(match, &host, &guest));

    // Both took the larger of the two input delays asked for.
    const uint32_t delay = std::max(c.delay, c.connectingDelay);
    EXPECT_EQ(host.delay, delay);
    EXPECT_EQ(guest.delay, delay);

    // Both played to the natural end: one fleet is exhausted.
    EXPECT_EQ(host.ran, 1u);
    EXPECT_EQ(guest.ran, 1u);
    EXPECT_EQ(host.aborted, 0u);
    EXPECT_EQ(guest.aborted, 0u);
    EXPECT_EQ(host.resets, 0u) << "a checksum mismatch or another reset";
    EXPECT_EQ(guest.resets, 0u);
    EXPECT_TRUE(host.shipsLeft[0] == 0 || host.shipsLeft[1] == 0);
    EXPECT_NE(host.shipsLeft[0] + host.shipsLeft[1], 0u);
    EXPECT_EQ(host.shipsLeft[0], guest.shipsLeft[0]);
    EXPECT_EQ(host.shipsLeft[1], guest.shipsLeft[1]);
    EXPECT_EQ(host.endFrame, guest.endFrame);
    EXPECT_GT(host.checksums.size(), 50u);

    // Every frame's state alike on both machines.
    ASSERT_EQ(host.checksums.size(), guest.checksums.size());
    for (size_t f = 0; f < host.checksums.size(); ++f)
        ASSERT_EQ(host.checksums[f], guest.checksums[f]) << "the ends parted at frame " << f;

    // Every input of the other side arrived and was used, one per frame.
    EXPECT_EQ(host.appliedNs.size(), host.checksums.size());
    EXPECT_EQ(guest.appliedNs.size(), guest.checksums.size());
    EXPECT_EQ(host.sentNs.size(), host.checksums.size());
    EXPECT_EQ(guest.sentNs.size(), guest.checksums.size());

    // Both back in the fleet setup, still connected.
    EXPECT_EQ(host.peerState, uint32_t(PEER_IN_SETUP));
    EXPECT_EQ(guest.peerState, uint32_t(PEER_IN_SETUP));
    EXPECT_EQ(host.linkUp, 1u);
    EXPECT_EQ(guest.linkUp, 1u);
}

INSTANTIATE_TEST_SUITE_P(Fleets, TwoEngineBattle,
                         ::testing::Values(Case{"ThreeAgainstTwoDelays1And2", 1, 2, 4242,
                                                {SPECIES_TESSARINE, SPECIES_QUENDEL, SPECIES_EARTHLING},
                                                {SPECIES_VYLLIX, SPECIES_TEMURAK}},
                                           Case{"TwoAgainstTwoDelay0", 0, 0, 977,
                                                {SPECIES_QUENDEL, SPECIES_HARNASK},
                                                {SPECIES_TESSARINE, SPECIES_GOSTRANE}}),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

}  // namespace

namespace {

// The status panels installed in this process only (as loading the kernel in
// an earlier test leaves them) while the other end runs without any: the
// captain window's ship state, which the ship modules read (a Temu-Rak fires
// only on a weapon held since the last frame), must step alike on both.
TEST(TwoEngineBattleOnePanel, AnEndWithTheStatusPanelsInstalledComputesLikeOneWithout)
{
    if (lockstep::IsPeerProcess())
        lockstep::RunPeerProcess();
    ASSERT_TRUE(lockstep::OpenContent());
    const BattlePanelOps saved = g_battlePanel;
    InstallBattlePanels();
    lockstep::Match match;
    match.delay = 1;
    match.connectingDelay = 2;
    match.seed = 4242;
    match.fleets[0] = {SPECIES_TESSARINE, SPECIES_QUENDEL, SPECIES_EARTHLING};
    match.fleets[1] = {SPECIES_VYLLIX, SPECIES_TEMURAK};
    lockstep::EndResult host, guest;
    const bool played = PlayBothEnds(match, &host, &guest);
    g_battlePanel = saved;
    ASSERT_TRUE(played);
    EXPECT_EQ(host.resets, 0u);
    EXPECT_EQ(guest.resets, 0u);
    ASSERT_EQ(host.checksums.size(), guest.checksums.size());
    for (size_t f = 0; f < host.checksums.size(); ++f)
        ASSERT_EQ(host.checksums[f], guest.checksums[f]) << "the ends parted at frame " << f;
    EXPECT_EQ(host.endFrame, guest.endFrame);
}

}  // namespace

namespace {

TEST(TwoEngineBattleOutOfStep, BothEndsSeeTheMismatchResetAndReturnToTheFleetSetup)
{
    if (lockstep::IsPeerProcess())
        lockstep::RunPeerProcess();
    ASSERT_TRUE(lockstep::OpenContent());
    lockstep::Match match;
    match.delay = 2;
    match.seed = 4242;
    match.fleets[0] = {SPECIES_TESSARINE, SPECIES_QUENDEL};
    match.fleets[1] = {SPECIES_VYLLIX};
    const uint32_t after = 30;
    match.disturbAfterFrame = after;
    lockstep::EndResult host, guest;
    ASSERT_TRUE(PlayBothEnds(match, &host, &guest));

    // Alike up to the disturbance, apart from the next frame on.
    ASSERT_GT(host.checksums.size(), size_t(after + 1));
    ASSERT_GT(guest.checksums.size(), size_t(after + 1));
    for (uint32_t f = 0; f <= after; ++f)
        ASSERT_EQ(host.checksums[f], guest.checksums[f]) << "frame " << f;
    EXPECT_NE(host.checksums[after + 1], guest.checksums[after + 1]);
    // Each end noticed within the input delay and reset once; the battle
    // ended there, both sides still holding ships.
    for (const lockstep::EndResult* r : {&host, &guest}) {
        EXPECT_EQ(r->resets, 1u);
        EXPECT_LE(r->checksums.size(), size_t(after + 1 + match.delay + 2));
        EXPECT_NE(r->shipsLeft[0], 0u);
        EXPECT_NE(r->shipsLeft[1], 0u);
        // The reset brought the peers back to the fleet setup, the abort
        // cleared and the connection kept.
        EXPECT_EQ(r->aborted, 0u);
        EXPECT_EQ(r->peerState, uint32_t(PEER_IN_SETUP));
        EXPECT_EQ(r->linkUp, 1u);
    }
}

}  // namespace

namespace {

TEST(TwoEngineBattleLost, APeerThatVanishesMidBattleEndsItAtOnceWithoutAHang)
{
    if (lockstep::IsPeerProcess())
        lockstep::RunPeerProcess();
    ASSERT_TRUE(lockstep::OpenContent());
    lockstep::Match match;
    match.delay = 2;
    match.fleets[0] = {SPECIES_TESSARINE, SPECIES_QUENDEL};
    match.fleets[1] = {SPECIES_VYLLIX, SPECIES_EARTHLING};
    match.vanishAfterFrame = 40;
    const uint32_t savedTimeout = g_netplayPeerTimeoutMs;
    g_netplayPeerTimeoutMs = 20000;  // the end must come from the closed connection, not the time-out
    const std::string port = nettest::FreeLoopbackPort();
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string self = std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
    lockstep::PeerProcess other;
    bool started = false;
    LogCapture log;
    const lockstep::EndResult host =
        lockstep::PlayEnd(true, port, match, [&] { started = other.start({"game_tests", self}, port, match); });
    // The log says what happened: the link went, the battles did not part,
    // and the end came from the closed connection at once, not from the
    // time-out of a side that stopped answering.
    EXPECT_FALSE(log.contains("gone out of sync")) << log.text();
    EXPECT_TRUE(log.contains("connection to the other side was lost")) << log.text();
    EXPECT_FALSE(log.contains("has not answered for")) << log.text();
    lockstep::CloseEnd();
    g_netplayPeerTimeoutMs = savedTimeout;
    ASSERT_TRUE(started);
    EXPECT_EQ(other.finish(lockstep::kOtherEndPatienceMs), 0);
    ASSERT_EQ(host.error, "");
    EXPECT_EQ(host.ran, 1u);
    // The battle stopped within the input delay of the other side's last
    // frame, both fleets still there, with no reset to wait for.
    EXPECT_GE(host.checksums.size(), size_t(match.vanishAfterFrame));
    EXPECT_LE(host.checksums.size(), size_t(match.vanishAfterFrame + match.delay + 2));
    EXPECT_NE(host.shipsLeft[0], 0u);
    EXPECT_NE(host.shipsLeft[1], 0u);
    EXPECT_EQ(host.resets, 0u);
    EXPECT_EQ(host.peerState, uint32_t(PEER_UNCONNECTED));
    EXPECT_EQ(host.linkUp, 0u);
}

}  // namespace

namespace {

// The battle zoom is a display setting of each player's own: one end in the
// step zoom, the other in the smooth zoom, must compute the same battle (the
// zoom levels the two choose differ while the ships close in and part, and
// a lone ship's view follows it in both).
struct ZoomCase {
    const char* name;
    int32_t listening, connecting;
    uint32_t seed;
    std::vector<uint32_t> side0, side1;
};

void PrintTo(const ZoomCase& c, std::ostream* os) { *os << c.name; }

class TwoEngineBattleZoom : public ::testing::TestWithParam<ZoomCase> {};

TEST_P(TwoEngineBattleZoom, EndsWithDifferentZoomSettingsComputeTheSameBattle)
{
    if (lockstep::IsPeerProcess())
        lockstep::RunPeerProcess();
    ASSERT_TRUE(lockstep::OpenContent());
    const ZoomCase& c = GetParam();
    lockstep::Match match;
    match.delay = 2;
    match.seed = c.seed;
    match.zoom = c.listening;
    match.connectingZoom = c.connecting;
    match.fleets[0] = c.side0;
    match.fleets[1] = c.side1;
    lockstep::EndResult host, guest;
    ASSERT_TRUE(PlayBothEnds(match, &host, &guest));
    EXPECT_EQ(host.resets, 0u) << "a checksum mismatch or another reset";
    EXPECT_EQ(guest.resets, 0u);
    EXPECT_EQ(host.aborted, 0u);
    EXPECT_EQ(guest.aborted, 0u);
    EXPECT_GT(host.checksums.size(), 50u);
    ASSERT_EQ(host.checksums.size(), guest.checksums.size());
    for (size_t f = 0; f < host.checksums.size(); ++f)
        ASSERT_EQ(host.checksums[f], guest.checksums[f]) << "the ends parted at frame " << f;
    EXPECT_EQ(host.endFrame, guest.endFrame);
    EXPECT_EQ(host.shipsLeft[0], guest.shipsLeft[0]);
    EXPECT_EQ(host.shipsLeft[1], guest.shipsLeft[1]);
}

INSTANTIATE_TEST_SUITE_P(
    Fleets, TwoEngineBattleZoom,
    ::testing::Values(ZoomCase{"StepAgainstSmooth", 0, 3, 4242,
                               {SPECIES_TESSARINE, SPECIES_QUENDEL, SPECIES_EARTHLING},
                               {SPECIES_VYLLIX, SPECIES_TEMURAK}},
                      // The Sorvane's blasts measure their frame.
                      ZoomCase{"SmoothAgainstStep", 3, 0, 977, {SPECIES_SORVANE, SPECIES_CORVATH},
                               {SPECIES_EARTHLING, SPECIES_FENLIMBOP, SPECIES_BORTAXI}}),
    [](const ::testing::TestParamInfo<ZoomCase>& i) { return std::string(i.param.name); });

}  // namespace

}  // namespace two_engine_battle_test
