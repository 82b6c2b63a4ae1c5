/*
 * Checks how a side's next ship is chosen, by the picker's cursor and by SelectNextStarShip. Apart
 * from the cursor step, the tests share a fixture that empties the global side queues, which each
 * test fills with a small fleet. The picker is driven by hand: a test sets a key in
 * RepeatedInputState, calls PickShipInput once and clears the key; 1 means the picking goes on, 0
 * that a ship was taken. SelectNextStarShip gets the ship that just fought, or null for a first
 * choice, and its answer also hangs on the activity and the counts in BattleShipsLeft.
 */
#include "game/battle/pick_ship.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/options/option_globals.h"
#include "core/text/string_table.h"
#include "fakes/log_capture.h"
#include "game/battle/battle_loop.h"
#include "game/battle/ship_descriptor.h"
#include "game/battle/starship.h"
#include "game/state/game_activity.h"
#include "game/state/game_globals.h"
#include "game/state/link_queue.h"
#include "game/ui/sis_flashes.h"

namespace pick_ship_test {

namespace {

// The player's side: escorts in fleet order, the flagship last.
class NextShip : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(InitSideShipQueues());
        // The queues are global and may hold ships from an earlier test. A link is taken out
        // before it is freed, so the loop can read the next head.
        for (LinkQueue& q : g_sideShipQueues)
            while (QueueLink* l = q.head) {
                RemoveLink(&q, l);
                FreeLink(&q, l);
            }
        savedActivity_ = GameActivity.load();
        savedSis_ = GlobData.sis;
        savedFuelCheat_ = g_optInfiniteFuel;
        savedEndless_ = g_battleServices.isFleetEndless;
        // No endless fleet and no fuel cheat, so the plain rules hold unless a test sets one of
        // them.
        g_battleServices.isFleetEndless = nullptr;
        g_optInfiniteFuel = 0;
        g_gameOverFlag = false;
        GameActivity = ACTIVITY_ENCOUNTER;
        RepeatedInputState = InputState{};  // no key left held by an earlier test
    }
    void TearDown() override
    {
        for (LinkQueue& q : g_sideShipQueues)
            while (QueueLink* l = q.head) {
                RemoveLink(&q, l);
                FreeLink(&q, l);
            }
        GameActivity = savedActivity_;
        GlobData.sis = savedSis_;
        g_optInfiniteFuel = savedFuelCheat_;
        g_battleServices.isFleetEndless = savedEndless_;
        g_gameOverFlag = false;
        // Drops the flash that the picker's cursor may have left behind.
        SetSisFlashRect(nullptr, 0);
    }
    // The fleet index decides the escort's place in the picker's grid. Its captain is any but 0,
    // the one AddFlagship gives.
    StarShip* Escort(int fleetIndex, uint32_t species)
    {
        StarShip* s = AddBattleShip(0, species, 10);
        s->fleetIndex = uint16_t(fleetIndex);
        s->captainIndex = 5;
        return s;
    }
    StarShip* AddFlagship()
    {
        StarShip* s = AddBattleShip(0, SPECIES_FLAGSHIP, 20);
        s->captainIndex = 0;
        return s;
    }
    uint16_t savedActivity_ = 0;
    DurUruru savedSis_{};
    int32_t savedFuelCheat_ = 0;
    bool (*savedEndless_)(int) = nullptr;
};

// The grid has columns 0 to 6 and two rows, so up and down both lead to the other row. A column
// and a row step can happen in one call: with every key held, (2, 0) goes to (1, 1). The result is
// false only when no key is held.
TEST(PickCursor, WrapsColumnsAndRows)
{
    struct Case {
        int8_t column, row;
        bool left, right, up, down;
        int8_t toColumn, toRow;
        bool moved;
    } cases[] = {
        {0, 0, true, false, false, false, 6, 0, true},   // left from column 0
        {6, 1, false, true, false, false, 0, 1, true},   // right from column 6
        {3, 0, false, false, true, false, 3, 1, true},   // up from row 0
        {3, 1, false, false, false, true, 3, 0, true},   // down from row 1
        {2, 0, true, true, true, true, 1, 1, true},      // left and down win
        {4, 1, false, false, false, false, 4, 1, false},
    };
    for (const Case& c : cases) {
        int8_t col = c.column, row = c.row;
        EXPECT_EQ(MovePickCursor(&col, &row, c.left, c.right, c.up, c.down), c.moved);
        EXPECT_EQ(col, c.toColumn);
        EXPECT_EQ(row, c.toRow);
    }
}

// Column 3 is the flagship's in both rows, which leaves six escorts a row. Index 4 therefore skips
// a column and lands in column 5, and index 7, one past the six of row 0 and its first successor,
// lands in row 1, column 1.
TEST_F(NextShip, CursorFindsEscortsByTheirGridPlace)
{
    StarShip* a = Escort(0, SPECIES_QUENDEL);
    StarShip* b = Escort(4, SPECIES_TESSARINE);  // column 5 (right of the flagship)
    StarShip* c = Escort(7, SPECIES_QUENDEL);    // row 1, column 1
    // A used ship stays in the queue with its species cleared; its place then counts as empty.
    StarShip* used = Escort(2, SPECIES_NONE);
    StarShip* flag = AddFlagship();
    EXPECT_EQ(PickCursorShip(0, 0), a);
    EXPECT_EQ(PickCursorShip(5, 0), b);
    EXPECT_EQ(PickCursorShip(1, 1), c);
    EXPECT_EQ(PickCursorShip(3, 1), flag);
    EXPECT_EQ(PickCursorShip(2, 0), nullptr);  // used up
    EXPECT_EQ(PickCursorShip(6, 1), nullptr);  // empty
    (void)used;
}

TEST_F(NextShip, SelectOnAnEmptyPlaceStays)
{
    Escort(0, SPECIES_QUENDEL);
    AddFlagship();
    PickShipState state{};
    state.base.inputFunc = PickShipInput;
    state.column = 6;
    EXPECT_EQ(PickShipInput(&state.base), 1);  // first call: the cursor is drawn
    EXPECT_EQ(state.choice, nullptr);
    // Select over an empty place is ignored, since there is no choice to take.
    RepeatedInputState.cells[MenuCell(KEY_MENU_SELECT)] = 1;
    EXPECT_EQ(PickShipInput(&state.base), 1);
    RepeatedInputState.cells[MenuCell(KEY_MENU_SELECT)] = 0;
    RepeatedInputState.cells[MenuCell(KEY_MENU_RIGHT)] = 1;  // 6 -> 0
    EXPECT_EQ(PickShipInput(&state.base), 1);
    RepeatedInputState.cells[MenuCell(KEY_MENU_RIGHT)] = 0;
    // Moving onto the escort has already set the choice; select only confirms it.
    ASSERT_NE(state.choice, nullptr);
    RepeatedInputState.cells[MenuCell(KEY_MENU_SELECT)] = 1;
    EXPECT_EQ(PickShipInput(&state.base), 0);
    RepeatedInputState.cells[MenuCell(KEY_MENU_SELECT)] = 0;
}

// The cursor's place is logged when the picker first draws it and each
// time a key moves it (a walk steers the picker by these lines), never for
// a poll that moved nothing: the flagship, an escort by its species name
// (race strings entry 2) or an empty place.
TEST_F(NextShip, TheCursorsPlaceIsLoggedWhenDrawnAndWhenMoved)
{
    const char* texts[] = {"x", "y", "Zibbit"};
    std::string packed;
    std::vector<uint32_t> lengths;
    for (const char* t : texts) {
        // The entries lie back to back, and each length counts the terminating zero: 2 for "x", 7
        // for "Zibbit".
        packed += std::string(t) + '\0';
        lengths.push_back(uint32_t(std::strlen(t) + 1));
    }
    StringTable* table = StringTable_new(3, 0);
    StringTable_setEntries(table, 0, 3, packed.data(), lengths.data());
    Escort(0, SPECIES_QUENDEL)->raceStrings = StringTable_firstEntry(table);
    Escort(1, SPECIES_TESSARINE);  // no race strings
    AddFlagship();
    const std::string line = "The ship picker's cursor is at column ";
    struct Step {
        int key;  // -1: the first call; 0: a poll with no key
        const char* logged;  // null: nothing logged
    } steps[] = {
        {-1, "3, row 0: the flagship."},
        {0, nullptr},
        {KEY_MENU_LEFT, "2, row 0: no ship."},
        {KEY_MENU_LEFT, "1, row 0: an escort."},
        {KEY_MENU_LEFT, "0, row 0: Zibbit."},
        {KEY_MENU_UP, "0, row 1: no ship."},
        {0, nullptr},
        {KEY_MENU_RIGHT, "1, row 1: no ship."},
    };
    PickShipState state{};
    state.base.inputFunc = PickShipInput;
    state.column = 3;
    for (const Step& step : steps) {
        LogCapture log;
        // The first call and an idle poll both run without a key; they differ only in whether the
        // cursor has been drawn yet.
        if (step.key > 0)
            RepeatedInputState.cells[MenuCell(step.key)] = 1;
        EXPECT_EQ(PickShipInput(&state.base), 1);
        if (step.key > 0)
            RepeatedInputState.cells[MenuCell(step.key)] = 0;
        EXPECT_EQ(log.count(line), step.logged ? 1u : 0u) << log.text();
        if (step.logged) {
            EXPECT_TRUE(log.contains(line + step.logged + "\n")) << log.text();
        }
    }
    // TearDown frees the ships after the table is gone, so their pointers into it are cleared
    // first.
    for (QueueLink* l = g_sideShipQueues[0].head; l; l = l->succ)
        StarShipOf(l)->raceStrings = nullptr;
    StringTable_destroy(table);
}

// The flagship's last crew decides the outcome. With 0 the game is over, the enlisted crew becomes
// CREW_GAME_LOST and the fuel is left alone. Otherwise it escaped at a cost of 500 fuel, stopping
// at 0: 900 leaves 400, and 300 leaves 0. The fuel cheat waives the cost. No ship follows in
// either case.
TEST_F(NextShip, FlagshipLostOrEscaped)
{
    struct Case {
        uint16_t lastCrew;
        uint32_t fuel;
        int infiniteFuel;
        uint16_t crewAfter;
        uint32_t fuelAfter;
        bool gameOver;
    } cases[] = {
        {0, 800, 0, CREW_GAME_LOST, 800, true},  // crew gone, nothing left: game over
        {5, 300, 0, 40, 0, false},               // escaped with 300: nothing left
        {5, 900, 0, 40, 400, false},
        {5, 300, 1, 40, 300, false},
    };
    for (const Case& c : cases) {
        StarShip* flag = AddFlagship();
        flag->crew = c.lastCrew;
        GlobData.sis.crewEnlisted = 40;
        GlobData.sis.fuel = c.fuel;
        g_optInfiniteFuel = c.infiniteFuel;
        g_gameOverFlag = false;
        BattleShipsLeft[0] = 0;
        BattleShipsLeft[1] = 2;
        EXPECT_EQ(SelectNextStarShip(flag, 0), nullptr);
        EXPECT_EQ(GlobData.sis.crewEnlisted, c.crewAfter);
        EXPECT_EQ(GlobData.sis.fuel, c.fuelAfter);
        EXPECT_EQ(g_gameOverFlag, c.gameOver);
        // Each case adds a flagship of its own, so this one must leave the queue first.
        RemoveLink(&g_sideShipQueues[0], &flag->link);
        FreeLink(&g_sideShipQueues[0], &flag->link);
    }
}

TEST_F(NextShip, FirstChoicesWithoutTheWindow)
{
    Escort(0, SPECIES_QUENDEL);
    StarShip* flag = AddFlagship();
    // With one ship left the flagship comes without the picker, though an escort stands ahead of
    // it in the queue. With none left the answer is null, though both are still queued.
    BattleShipsLeft[0] = 1;
    EXPECT_EQ(SelectNextStarShip(nullptr, 0), flag);
    BattleShipsLeft[0] = 0;
    EXPECT_EQ(SelectNextStarShip(nullptr, 0), nullptr);

    // The enemy takes its ships in order.
    StarShip* e1 = AddBattleShip(1, SPECIES_QUENDEL, 5);
    StarShip* e2 = AddBattleShip(1, SPECIES_TESSARINE, 5);
    EXPECT_EQ(SelectNextStarShip(nullptr, 1), e1);
    EXPECT_EQ(SelectNextStarShip(e1, 1), e2);
    EXPECT_EQ(SelectNextStarShip(e2, 1), nullptr);

    // Hyperspace: always the side's first ship.
    GameActivity = ACTIVITY_HYPERSPACE;
    // The flagship passed in is the last of its queue and the count of ships left is 0, yet the
    // first ship, the escort, is returned.
    EXPECT_EQ(SelectNextStarShip(flag, 0), StarShipOf(g_sideShipQueues[0].head));
}

// A finished ship of an endless side is returned again instead of null, and the side's count goes
// from 0 back to 1.
TEST_F(NextShip, EndlessEnemyComesBackWithFullCrew)
{
    g_battleServices.isFleetEndless = [](int side) { return side == 1; };
    StarShip* e = AddBattleShip(1, SPECIES_QUENDEL, 5);
    // Differs from the 5 given to AddBattleShip, so the 12 expected below can only come from
    // maxCrew.
    e->maxCrew = 12;
    e->crew = 0;
    // The wrong side on purpose, to show that the selection writes it anew.
    e->side = 0;
    BattleShipsLeft[1] = 0;
    EXPECT_EQ(SelectNextStarShip(e, 1), e);
    EXPECT_EQ(e->crew, 12);
    EXPECT_EQ(e->side, 1);
    EXPECT_GE(e->captainIndex, 5);
    EXPECT_LE(e->captainIndex, 20);
    EXPECT_EQ(BattleShipsLeft[1], 1);
}

TEST_F(NextShip, FleetBattleModeNeedsShipsOnBothSides)
{
    GameActivity = ACTIVITY_NONE;
    StarShip* a = AddBattleShip(0, SPECIES_QUENDEL, 5);
    BattleShipsLeft[0] = 1;
    // Side 0 has a ship ready, but the other side's count of 0 holds it back. Raising that count
    // to 1 is enough, even with side 1's queue still empty.
    BattleShipsLeft[1] = 0;
    EXPECT_EQ(SelectNextStarShip(nullptr, 0), nullptr);
    BattleShipsLeft[1] = 1;
    EXPECT_EQ(SelectNextStarShip(nullptr, 0), a);
}

}  // namespace

}  // namespace pick_ship_test
