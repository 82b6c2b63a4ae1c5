// The scan screen's nodes: placed as display elements from the world's node
// generator, shown by the sweep.
#include "game/ui/sis_flashes.h"
#include "game/orbit/scan_screen.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/runtime/random.h"
#include "game/battle/battle_harness.h"
#include "game/battle/element.h"
#include "game/state/game_globals.h"
#include "graphics/frames/drawable.h"
#include "game/hyperspace/hyperspace_harness.h"
#include "core/runtime/callbacks.h"
#include "game/state/game_activity.h"
#include "game/ui/input_loop.h"
#include "game/ui/sis_status_text.h"
#include "game/ui/sol_distance.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_state.h"
#include <algorithm>
#include <array>
#include <string>
#include "core/options/option_globals.h"
#include "fakes/manual_clock.h"
#include "fakes/scripted_input.h"
#include "game/battle/panel_surface.h"
#include "game/ui/panel_menus.h"

namespace scan_screen_test {

namespace {

// Three minerals, two energy sources and two life forms (species 4, which
// stays put, and 5, which roams).
int FakeNodes(int kind, int n, SurfaceNodeInfo* node)
{
    const int counts[3] = {3, 2, 2};
    if (n == 0xFFFF)
        return counts[kind];
    if (n >= counts[kind])
        return 0;
    node->x = int16_t(10 + 20 * n + kind);
    node->y = int16_t(5 + 10 * n);
    node->amountAndSize = uint16_t((7 << 8) | (n % 3));
    node->kind = uint16_t(kind == 2 ? 4 + n : n);
    return 1;
}

class ScanScreenTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(battletest::OpenBattleContent());
        ASSERT_TRUE(InitDisplayList());
        g_scanWorld = ScanWorld{};
        g_scanWorld.generateNode = FakeNodes;
        savedDifficulty = GlobData.sis.difficulty;
        savedRandom = g_randomState;
    }
    void TearDown() override
    {
        ResetDisplayList();
        FreeScanScreen();
        g_scanWorld = ScanWorld{};
        GlobData.sis.difficulty = savedDifficulty;
        g_randomState = savedRandom;
    }
    uint8_t savedDifficulty = 0;
    uint32_t savedRandom = 0;
};

std::vector<Element*> Nodes(void)
{
    std::vector<Element*> out;
    for (QueueLink* l = DisplayList.head; l; l = l->succ)
        out.push_back(ElementOf(l));
    return out;
}

TEST_F(ScanScreenTest, NodesArePlacedLifeFirstAndTakenOnesLeftOut)
{
    g_scanWorld.takenMask[0] = 0x2;  // mineral 1 was taken
    PlaceWorldNodes();
    const std::vector<Element*> nodes = Nodes();
    ASSERT_EQ(nodes.size(), 6u);
    const int kinds[6] = {2, 2, 1, 1, 0, 0};
    const int numbers[6] = {1, 0, 1, 0, 2, 0};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(NodeKind(nodes[i]), kinds[i]) << i;
        EXPECT_EQ(NodeNumber(nodes[i]), numbers[i]) << i;
        EXPECT_FALSE(NodeShown(nodes[i]));
        EXPECT_EQ(nodes[i]->stateFlags & EF_NEW, 0);
    }
    // Mineral 2: amount 7, element 2, first frame by its category and
    // the icon two frames (size class 2 plus one) further on.
    Element* m2 = nodes[4];
    EXPECT_EQ(NodeValue0(m2), 7);
    EXPECT_EQ(NodeValue1(m2), 2);
    EXPECT_EQ(NodeMapPoint(m2).x, 50);
    EXPECT_EQ(NodeLanderPoint(m2).x, 200);
    EXPECT_EQ(GetFrameNumber(NodeFirstFrame(m2)), MineralFirstFrame(2));
    EXPECT_EQ(GetFrameNumber(NodeIconFrame(m2)), MineralFirstFrame(2) + 3);
    // Energy: frames 0 to 3; life: 4 to 7, the species in value byte 0.
    EXPECT_EQ(GetFrameNumber(NodeFirstFrame(nodes[2])), 0);
    EXPECT_EQ(GetFrameNumber(NodeIconFrame(nodes[2])), 3);
    EXPECT_EQ(NodeValue1(nodes[2]), 68);
    EXPECT_EQ(GetFrameNumber(NodeFirstFrame(nodes[0])), 4);
    EXPECT_EQ(NodeValue0(nodes[0]), 5);
    EXPECT_EQ(NodeValue0(nodes[1]), 4);
}

TEST_F(ScanScreenTest, RoamingLifeStartsAtARandomPointAndStillLifeWhereItWasMade)
{
    SeedGlobalRandom(777);
    PlaceWorldNodes();
    const std::vector<Element*> nodes = Nodes();
    ASSERT_GE(nodes.size(), 2u);
    // Species 4 (byte 0 = 0x00) stays at its generated point.
    EXPECT_EQ(NodeMapPoint(nodes[1]).x, 10 + 2);
    EXPECT_EQ(NodeMapPoint(nodes[1]).y, 5);
    // Species 5 (byte 0 = 0x12) roams: its point comes from the global
    // generator, inside the map's 8-pixel margin.
    SeedGlobalRandom(777);
    int x, y;
    LifeStartPoint(GlobalRandom(), 0, 243, 67, 0, &x, &y);
    EXPECT_EQ(NodeMapPoint(nodes[0]).x, x);
    EXPECT_EQ(NodeMapPoint(nodes[0]).y, y);
}

int ManyNodes(int kind, int n, SurfaceNodeInfo* node)
{
    if (n == 0xFFFF)
        return kind == 1 ? 40 : 0;
    node->x = int16_t(n);
    node->y = 3;
    node->kind = 0;
    return 1;
}

TEST_F(ScanScreenTest, ShieldedWorldsGetNoNodesAndAKindHasAtMost32)
{
    g_scanWorld.shielded = true;
    PlaceWorldNodes();
    EXPECT_TRUE(Nodes().empty());

    // The taken masks have one bit per node: a generator that claims more
    // than 32 nodes of a kind gets 32 (and no shift past the mask's width).
    g_scanWorld.shielded = false;
    g_scanWorld.generateNode = ManyNodes;
    g_scanWorld.takenMask[1] = 0x80000000u;
    PlaceWorldNodes();
    EXPECT_EQ(Nodes().size(), 31u);
}

TEST_F(ScanScreenTest, SweepShowsTheNodesItHasPassed)
{
    PlaceWorldNodes();
    // Row 12: minerals at y 5 (c = 7) shown, the one at y 25 not yet.
    DrawScannedNodes(12, 0);
    int shown = 0;
    for (Element* e : Nodes()) {
        if (NodeKind(e) != 0) {
            EXPECT_FALSE(NodeShown(e));
            continue;
        }
        EXPECT_EQ(NodeShown(e), NodeMapPoint(e).y <= 12) << NodeMapPoint(e).y;
        shown += NodeShown(e);
    }
    EXPECT_EQ(shown, 1);
    DrawScannedNodes(200, 0);
    for (Element* e : Nodes())
        EXPECT_EQ(NodeShown(e), NodeKind(e) == 0);
}

}  // namespace

// ---------------------------------------------------------------------------
// The lander's cost on the status line, over the real map: its colour warns
// when the fuel left after paying would not bring the flagship home.

namespace {

struct ScanMenu {
    MenuLoopState base;
    uint8_t item;
};

// Notes the status line's mode while the landing site is chosen, then
// leaves the screen.
void NoteStatusMode(void* arg)
{
    const int mode = SetSisStatusMode(SIS_STATUS_DATE);
    SetSisStatusMode(mode);
    *static_cast<int*>(arg) = mode;
    SetActivityFlags(CHECK_ABORT);
}

TEST(ScanLander, TheCostLineWarnsWhenTheFuelLeftWouldNotReachHome)
{
    ASSERT_TRUE(hypertest::StartGame());
    ReplaceActivityWord(ACTIVITY_SOLAR_SYSTEM);
    // In the system of the real star farthest from Sol, where entering the
    // system has put the flagship.
    const StarRecord* sol = g_plotMap[1].star;
    ASSERT_NE(sol, nullptr);
    const StarRecord* far = sol;
    int64_t best = 0;
    for (int i = 0; i < NUM_HYPER_STARS; ++i) {
        const int64_t dx = g_starArray[i].x - sol->x, dy = g_starArray[i].y - sol->y;
        if (dx * dx + dy * dy > best) {
            best = dx * dx + dy * dy;
            far = &g_starArray[i];
        }
    }
    GlobData.sis.logX = far->x * 16;
    GlobData.sis.logY = (9999 - far->y) * 16;
    const int32_t home = int32_t(DistanceToSol());
    ASSERT_GT(home, 600) << "the way home from a star system";

    g_scanWorld = ScanWorld{};
    g_scanWorld.facts.gravity = 120;
    const int cost = LanderCost(g_scanWorld.facts.gravity);
    GlobData.sis.numLanders = 1;
    GlobData.sis.crewEnlisted = 10;
    struct Case {
        int32_t spare;  // fuel left after paying, beyond the way home
        int mode;
    } cases[] = {
        {-100, SIS_STATUS_DATE_RED}, {-1, SIS_STATUS_DATE_RED}, {0, SIS_STATUS_DATE_YELLOW},
        {499, SIS_STATUS_DATE_YELLOW}, {500, SIS_STATUS_DATE}, {2000, SIS_STATUS_DATE},
    };
    for (const Case& c : cases) {
        GlobData.sis.fuel = uint32_t(cost + home + c.spare);
        SetSisStatusMode(SIS_STATUS_DATE);
        int seen = -1;
        CallbackEntry* entry = Callback_add(NoteStatusMode, &seen);
        ScanMenu menu{};
        menu.base.inputFunc = HandleScanMenu;
        menu.item = 5;  // the lander
        RepeatedInputState.cells[MenuCell(KEY_MENU_SELECT)] = 1;
        HandleScanMenu(&menu.base);
        RepeatedInputState.cells[MenuCell(KEY_MENU_SELECT)] = 0;
        if (seen < 0)
            Callback_remove(entry);
        ClearActivityFlags(CHECK_ABORT);
        EXPECT_EQ(seen, c.mode) << "spare " << c.spare;
        const int after = SetSisStatusMode(SIS_STATUS_DATE);
        EXPECT_EQ(after, SIS_STATUS_DATE) << "the line's mode is put back";
    }
    FreeScanScreen();
    // The scan menu's flash on the status panel, which the orbit stops when
    // the game goes on.
    SetSisFlashRect(nullptr, 0);
    g_scanWorld = ScanWorld{};
    hypertest::EndGame();
}

}  // namespace

namespace {

// Picks the landing site at the cursor's first pass.
void PickSite(void* fired)
{
    *static_cast<bool*>(fired) = true;
    ImmediateInputState[MenuCell(KEY_MENU_SELECT)] = 1;
}

// An excursion that finds the captive on the home system's ninth planet
// ends the scan screen in an encounter with his ship: one KESSIK ship
// (race 6) with captain name 21, the system's groups gone.
TEST(ScanLander, TheCaptiveFoundOnTheExcursionTalksAtOnce)
{
    ASSERT_TRUE(hypertest::StartGame());
    ReplaceActivityWord(ACTIVITY_SOLAR_SYSTEM);
    g_scanWorld = ScanWorld{};
    g_scanWorld.facts.gravity = 10;
    g_scanWorld.runLander = [](Point) { setGameState("FOUND_PLUTO_KESSIK", 1); };
    GlobData.sis.numLanders = 1;
    GlobData.sis.crewEnlisted = 10;
    GlobData.sis.fuel = 100000;
    ReinitQueue(&GlobData.npcShipQueue);
    ASSERT_EQ(getGameState("FOUND_PLUTO_KESSIK"), 0u);
    bool fired = false;
    CallbackEntry* entry = Callback_add(PickSite, &fired);
    ScanMenu menu{};
    menu.base.inputFunc = HandleScanMenu;
    menu.item = 5;  // the lander
    RepeatedInputState.cells[MenuCell(KEY_MENU_SELECT)] = 1;
    const int result = HandleScanMenu(&menu.base);
    RepeatedInputState.cells[MenuCell(KEY_MENU_SELECT)] = 0;
    ImmediateInputState[MenuCell(KEY_MENU_SELECT)] = 0;
    ResetInputSnapshots();
    if (!fired)
        Callback_remove(entry);
    EXPECT_EQ(result, 0) << "the scan screen ends";
    EXPECT_TRUE(ActivityFlagsSet(START_ENCOUNTER));
    ASSERT_EQ(CountLinks(&GlobData.npcShipQueue), 1u);
    const ShipFragment* ship = LinkAs<ShipFragment>(GlobData.npcShipQueue.head);
    EXPECT_EQ(ship->raceIndex, 6);
    EXPECT_EQ(ship->captainIndex, 21);
    EXPECT_EQ(CountLinks(&GlobData.ipGroupQueue), 0u);

    ClearActivityFlags(START_ENCOUNTER | CHECK_LOAD | CHECK_ABORT);
    NextActivity = 0;
    setGameState("FOUND_PLUTO_KESSIK", 0);
    ReinitQueue(&GlobData.npcShipQueue);
    FreeScanScreen();
    g_scanWorld = ScanWorld{};
    hypertest::EndGame();
}

}  // namespace

// ---------------------------------------------------------------------------
// The scan menu in the status panel (text menus) while a scan runs and after
// it, and the keys a player presses during the scan.

namespace {

class ScanMenuOnThePanel : public paneltest::PanelSurface {
protected:
    void SetUp() override
    {
        PanelSurface::SetUp();
        ASSERT_TRUE(battletest::OpenBattleContent());
        ASSERT_TRUE(InitDisplayList());
        saved_ = {g_optTextMenu, g_optScanStyle, g_optCustomBorder, g_optSubmenu, ScreenHeight, WindowType};
        g_optTextMenu = 2;
        g_optScanStyle = 1;  // the sweep
        g_optCustomBorder = g_optSubmenu = 0;
        ScreenHeight = kHeight;
        WindowType = 0;
        g_scanWorld = ScanWorld{};
        g_scanWorld.generateNode = FakeNodes;
        PlaceWorldNodes();
    }
    void TearDown() override
    {
        ResetInputSnapshots();
        ResetDisplayList();
        FreeScanScreen();
        g_scanWorld = ScanWorld{};
        g_optTextMenu = saved_[0];
        g_optScanStyle = saved_[1];
        g_optCustomBorder = saved_[2];
        g_optSubmenu = saved_[3];
        ScreenHeight = saved_[4];
        WindowType = saved_[5];
        PanelSurface::TearDown();
    }

public:
    // The panel's menu box (its foot).
    std::vector<Color> MenuRows()
    {
        std::vector<Color> out;
        for (int y = kHeight - 60; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                out.push_back(Pixel(x, y));
        return out;
    }

protected:
    std::array<int32_t, 6> saved_{};
};

// The mineral scan, twice in each scan style: while the scan runs and once
// it is done, the menu shows "Mineral" with its bar, as it did when it was
// chosen. A menu key pressed during the scan serves it (in the sweep it
// ends the sweep) and one pressed once the scan is shown ends the scan;
// neither moves the menu.
TEST_F(ScanMenuOnThePanel, TheChosenScanKeepsItsBarAndKeysServeTheScan)
{
    // The menu as the player leaves it on "Mineral": opened on the scan of
    // all three, then moved up.
    DrawMenuItems(7, SCAN_ITEM_ALL);
    DrawMenuItems(7, SCAN_ITEM_MINERALS);
    const std::vector<Color> mineralLit = MenuRows();
    const std::string bar = "(82,82,255,255)";
    ASSERT_NE(std::count_if(mineralLit.begin(), mineralLit.end(), [&](Color c) { return gfxtest::Str(c) == bar; }),
              0)
        << "no bar on the menu";

    struct RowsAt {
        ScanMenuOnThePanel* self;
        std::vector<Color> rows;
        static void Take(void* arg)
        {
            auto* at = static_cast<RowsAt*>(arg);
            at->rows = at->self->MenuRows();
        }
    };
    // The sweep (1) takes about two seconds, the nodes flashing in one by
    // one (2) under one.
    for (int style : {1, 2}) {
        g_optScanStyle = style;
        for (int round = 1; round <= 2; ++round) {
            const std::string what = "style " + std::to_string(style) + ", round " + std::to_string(round);
            ResetInputSnapshots();
            fakes::ManualClock clock(1000);
            fakes::ScriptedInput input;
            // Down while the scan runs, Down again once it is shown; select
            // much later only for a scan that took neither.
            input.add({{1700, MenuCell(KEY_MENU_DOWN), true},
                       {1750, MenuCell(KEY_MENU_DOWN), false},
                       {2500, MenuCell(KEY_MENU_DOWN), true},
                       {2550, MenuCell(KEY_MENU_DOWN), false},
                       {20000, MenuCell(KEY_MENU_SELECT), true},
                       {20050, MenuCell(KEY_MENU_SELECT), false}});
            RowsAt during{this, {}};
            Alarm_addAt(1500, RowsAt::Take, &during);
            ScanMenu menu{};
            menu.base.inputFunc = HandleScanMenu;
            menu.item = SCAN_ITEM_MINERALS;
            RepeatedInputState.cells[MenuCell(KEY_MENU_SELECT)] = 1;
            EXPECT_EQ(HandleScanMenu(&menu.base), 1) << what;
            RepeatedInputState.cells[MenuCell(KEY_MENU_SELECT)] = 0;
            EXPECT_LT(clock.nowMs(), 3000u) << what << ": the keys pressed during the scan were lost";
            EXPECT_EQ(menu.item, SCAN_ITEM_MINERALS) << what;
            ASSERT_FALSE(during.rows.empty()) << what;
            EXPECT_TRUE(during.rows == mineralLit) << what << ": no bar on \"Mineral\" during the scan";
            EXPECT_TRUE(MenuRows() == mineralLit) << what << ": no bar on \"Mineral\" after the scan";
        }
    }
}

}  // namespace

}  // namespace scan_screen_test
