#include <gtest/gtest.h>

#include "fakes/log_capture.h"
#include "game/fleetbattle/duelvane_menu.h"
#include "game/fleetbattle/duelvane_setup.h"
#include "game/fleetbattle/netplay/netplay_peer.h"
#include "game/fleetbattle/netplay/peer_registry.h"
#include "core/text/string_table.h"
#include "game/fleetbattle/netplay/netplay_hooks.h"
#include "game/state/kernel_globals.h"
#include "game/battle/player_input.h"
#include <string>
#include <vector>
#include "game/fleetbattle/battle_start.h"
#include "fakes/net_test_support.h"
#include "core/runtime/alarms.h"
#include "core/options/netplay_settings.h"
#include "core/startup/startup_globals.h"
#include "fakes/manual_clock.h"
#include "game/battle/battle_harness.h"
#include "fakes/recording_audio_driver.h"
#include "game/state/game_activity.h"
#include "game/ui/input_loop.h"
#include "team_fixture.h"

namespace duelvane_menu_test {

namespace {

// Game strings "s<n>" for n = 0..819.
StringEntry* MakeGameStrings()
{
    std::string packed;
    std::vector<uint32_t> lengths;
    for (int i = 0; i < 820; ++i) {
        std::string s = "s" + std::to_string(i);
        packed += s;
        packed += '\0';
        lengths.push_back(uint32_t(s.size() + 1));
    }
    StringTable* table = StringTable_new(820, 0);
    StringTable_setEntries(table, 0, 820, packed.data(), lengths.data());
    return StringTable_firstEntry(table);
}

class MeleeMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fleettest::FillMasterShipList(25);
        state.setup = DuelvaneSetup_create();
        state.loop.inputFunc = DuelvaneMenuInput;
        g_duelvaneMenu = &state;
        g_netplayPeers[0] = g_netplayPeers[1] = nullptr;
        QuitRequested = 0;
        // No key left held by an earlier test: a held cancel or direction
        // would take the confirmation back before the battle.
        RepeatedInputState = InputState{};
        savedControl[0] = g_playerControl[0];
        savedControl[1] = g_playerControl[1];
        ShowStatusText("");
        savedHooks = NetplayHooks_current();
        InstallFleetNetplayHooks();
        savedStrings = GameStrings;
        GameStrings = MakeGameStrings();
    }
    void TearDown() override
    {
        StringTable_destroy(StrEntry_table(GameStrings));
        GameStrings = savedStrings;
        SetNetplayHooks(savedHooks);
        g_playerControl[0] = savedControl[0];
        g_playerControl[1] = savedControl[1];
        g_duelvaneMenu = nullptr;
        DuelvaneSetup_destroy(state.setup);
        FreeMasterShipList();
    }
    void Fleets(bool team0, bool team1)
    {
        if (team0)
            DuelvaneSetup_putShip(state.setup, 0, 0, 1);
        if (team1)
            DuelvaneSetup_putShip(state.setup, 1, 3, 2);
    }
    DuelvaneMenuState state{};
    uint8_t savedControl[2];
    NetplayHooks savedHooks;
    StringEntry* savedStrings = nullptr;
};

TEST(ControlTypeTest, ControlButtonsCycleThroughTheTypes)
{
    struct Case {
        uint8_t from, to;
        bool logs;
    } cases[] = {{0x11, 0x16, false}, {0x16, 0x26, false}, {0x26, 0x46, false},
                 {0x46, 0x11, false}, {0x18, 0x11, false}, {0x07, 0x11, true}};
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_EQ(nextControlType(c.from), c.to) << int(c.from);
        EXPECT_EQ(log.contains("Bad control type"), c.logs) << int(c.from);
    }
}

TEST_F(MeleeMenuTest, BattleIsRefusedForEmptyFleetsAndBadControlPairs)
{
    struct Case {
        bool team0, team1;
        uint8_t control0, control1;
        bool starts;
        const char* status;  // expected status text, null: unchanged ("")
    } cases[] = {
        {false, true, 0x11, 0x16, false, ""},
        {true, false, 0x11, 0x11, false, ""},
        {true, true, 0x18, 0x18, false, "s745"},
        {true, true, 0x18, 0x16, false, "s746"},
        {true, true, 0x46, 0x18, false, "s746"},
        {true, true, 0x11, 0x18, false, "s719"},
        {true, true, 0x18, 0x11, false, "s718"},
        {true, true, 0x11, 0x16, true, ""},
    };
    for (const Case& c : cases) {
        DuelvaneSetup_destroy(state.setup);
        state.setup = DuelvaneSetup_create();
        Fleets(c.team0, c.team1);
        g_playerControl[0] = c.control0;
        g_playerControl[1] = c.control1;
        ShowStatusText("");
        state.loop.inputFunc = DuelvaneMenuInput;
        EXPECT_EQ(StartMeleeBattle(&state), c.starts) << int(c.control0) << " " << int(c.control1);
        EXPECT_EQ(state.loop.inputFunc == BattleConfirmInput, c.starts);
        EXPECT_STREQ(CurrentStatusText(), c.status);
    }
}

TEST_F(MeleeMenuTest, ReadySidesCountLocalPlayersAndRefuseAMissingPeer)
{
    g_playerControl[0] = 0x11;
    g_playerControl[1] = 0x16;
    EXPECT_EQ(CountReadySides(), 2);
    g_playerControl[1] = 0x18;
    EXPECT_EQ(CountReadySides(), -1);
}

TEST_F(MeleeMenuTest, TeamsLoadIntoASideWithTheirValue)
{
    DuelvaneTeam team;
    DuelvaneTeam_clear(&team);
    DuelvaneTeam_putShip(&team, 0, 4);
    DuelvaneTeam_putShip(&team, 13, 5);
    DuelvaneTeam_rename(&team, "Loaded");
    EXPECT_TRUE(LoadTeamIntoSide(&state, 1, &team));
    EXPECT_EQ(DuelvaneSetup_shipAt(state.setup, 1, 13), 5);
    EXPECT_STREQ(DuelvaneSetup_name(state.setup, 1), "Loaded");
    EXPECT_EQ(DuelvaneSetup_totalCost(state.setup, 1), 14 + 15);
    EXPECT_FALSE(LoadTeamIntoSide(&state, 1, &team)) << "nothing changes the second time";
}

// Each refusal the other side can send says why on the status line: a
// different version, resolution or content as much as a quit.
TEST_F(MeleeMenuTest, EveryAbortReasonIsShown)
{
    struct Case {
        int reason;
        const char* status;
    } cases[] = {{0, "s738"}, {1, "s739"}, {2, "s740"}, {3, "s741"}, {4, "s815"}, {5, "s816"}, {6, ""}};
    NetplayPeer peer{};
    peer.player = 1;
    for (const Case& c : cases) {
        ShowStatusText("");
        NetplayHooks_current().notifyAbort(&peer, c.reason);
        EXPECT_STREQ(CurrentStatusText(), c.status) << c.reason;
    }
}

// A connection reset right after the accept closes the listening port as
// well: the connect box must not go on waiting for nobody.
class ConnectBoxTest : public MeleeMenuTest {
protected:
    void SetUp() override
    {
        MeleeMenuTest::SetUp();
        Alarm_init();
        Callback_init();
        NetManager_setup();
        saved_ = g_netplaySettings[1];
        port_ = nettest::FreeLoopbackPort();
        g_netplaySettings[1] = NetplaySettings{1, "127.0.0.1", port_.c_str()};
    }
    void TearDown() override
    {
        DropAllPeers();
        Callback_process();
        EXPECT_EQ(NetManager_count(), 0u);
        Callback_uninit();
        Alarm_uninit();
        g_netplaySettings[1] = saved_;
        MeleeMenuTest::TearDown();
    }
    // Opens the connect box: its first pass starts listening.
    void OpenBox()
    {
        state.loop.inputFunc = NetConnectInput;
        state.initialized = 0;
        ASSERT_EQ(NetConnectInput(&state.loop), 1);
        Callback_process();
        ASSERT_NE(g_netplayPeers[1], nullptr);
    }
    NetplaySettings saved_{};
    std::string port_;
};

TEST_F(ConnectBoxTest, TheBoxGivesWayWhenTheConnectionGoesAtOnce)
{
    ShowStatusText("");
    OpenBox();
    {
        nettest::RawClient client;
        ASSERT_TRUE(client.connectTo(port_));
        linger reset{1, 0};
        setsockopt(client.fd(), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    }  // closed with a reset before the program took the connection
    for (int pass = 0; pass < 100 && state.loop.inputFunc == NetConnectInput; ++pass)
        ASSERT_EQ(NetConnectInput(&state.loop), 1);
    EXPECT_EQ(state.loop.inputFunc, DuelvaneMenuInput);
    EXPECT_EQ(g_netplayPeers[1], nullptr);
    // The status line says the player is not connected (could not connect,
    // disconnected, or not connected), never that the program waits.
    const std::string status = CurrentStatusText();
    EXPECT_TRUE(status == "s726" || status == "s724" || status == "s713") << status;
    // The player can listen again.
    OpenBox();
    EXPECT_EQ(NetplayPeer_getState(g_netplayPeers[1]), PEER_CONNECTING);
}

void AbortOnNextPass(void) { SetActivityFlags(CHECK_ABORT); }

// Leaving the fleet battle mode lets the sounds still playing end first.
TEST(FleetModeSounds, LeavingTheModeWaitsForIdleChannels)
{
    fakes::ManualClock clock(1000);
    fakes::RecordingAudioDriver driver;
    driver.playFor(3, 4);
    void (*savedHook)(void) = SetInputLoopHook(AbortOnNextPass);
    EnterDuelvaneMode();
    SetInputLoopHook(savedHook);
    ClearActivityFlags(CHECK_ABORT);
    EXPECT_FALSE(driver.source(3).playing);
}

// The confirmation's sounds end before the battle begins.
TEST_F(MeleeMenuTest, ABattleBeginsOnceTheSoundsHaveEnded)
{
    ASSERT_TRUE(battletest::OpenBattleContent());  // the space a battle sets up
    fakes::ManualClock clock(1000);
    fakes::RecordingAudioDriver driver;
    Fleets(true, true);
    g_playerControl[0] = g_playerControl[1] = 0x16;
    driver.playFor(2, 4);
    state.loop.inputFunc = BattleConfirmInput;
    SetActivityFlags(CHECK_ABORT);  // the battle ends at once
    BattleConfirmInput(&state.loop);
    ClearActivityFlags(CHECK_ABORT);
    // The sound ran out by itself: its state was read until it ended. (The
    // battle may play sounds of its own on the channel afterwards, when an
    // earlier test left the sound effects loaded.)
    EXPECT_EQ(driver.source(2).playsFor, -1) << "the battle began before the sound ended";
}

}  // namespace

}  // namespace duelvane_menu_test
