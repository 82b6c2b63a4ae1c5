#include <gtest/gtest.h>

#include "fakes/log_capture.h"
#include "game/fleetbattle/duelvane_menu.h"
#include "game/fleetbattle/duelvane_setup.h"
#include "game/fleetbattle/netplay/peer_registry.h"
#include "core/text/string_table.h"
#include "game/fleetbattle/netplay/netplay_hooks.h"
#include "game/state/kernel_globals.h"
#include "game/battle/player_input.h"
#include <string>
#include <vector>
#include "team_fixture.h"

namespace {

// Game strings "s<n>" for n = 0..799.
StringEntry* MakeGameStrings()
{
    std::string packed;
    std::vector<uint32_t> lengths;
    for (int i = 0; i < 800; ++i) {
        std::string s = "s" + std::to_string(i);
        packed += s;
        packed += '\0';
        lengths.push_back(uint32_t(s.size() + 1));
    }
    StringTable* table = StringTable_new(800, 0);
    StringTable_setEntries(table, 0, 800, packed.data(), lengths.data());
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
        UninitQueue(&g_masterShipList);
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

}  // namespace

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
