/*
 * Drives the ship picker from the opening of a pick to the chosen ship, with human, computer and
 * remote selections, and checks how a fleet setup becomes the battle's ship queues. BeginShipPick
 * opens the sides and draws their random picks; the step functions then move the cursor or choose,
 * and a choice shows as done, chosenSlot and chosenShip in the side's ShipPickSide. The ships come
 * from g_sideShipQueues, while BattleShipsLeft is set separately by the tests that need it. These
 * are globals, as are the random seed, the frame count and the input contexts, so tests set what
 * they rely on and put some of it back.
 */
#include <gtest/gtest.h>

#include "core/runtime/random.h"
#include "fakes/manual_clock.h"
#include "fakes/recording_audio_driver.h"
#include "game/battle/player_input.h"
#include "game/battle/battle_input.h"
#include "game/battle/battle_loop.h"
#include "game/battle/starship.h"
#include "game/fleetbattle/duelvane_setup.h"
#include "game/fleetbattle/ship_picker.h"
#include "team_fixture.h"
#include "game/state/link_queue.h"

namespace ship_picker_test {

namespace {

class ShipPickerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(InitSideShipQueues());
        for (LinkQueue& q : g_sideShipQueues)
            ReinitQueue(&q);
    }
    void TearDown() override { UninitSideShipQueues(); }
    // Side `side` gets ships in the given fleet slots; `lost` ones are used up.
    void Fleet(int side, std::initializer_list<int> slots, std::initializer_list<int> lost = {})
    {
        for (int slot : slots) {
            // The species is slot + 1, so slot 0 gets species 1. Species 0 must stay free because
            // it marks a ship as lost below.
            StarShip* s = AddBattleShip(side, uint32_t(slot + 1), 0);
            ASSERT_NE(s, nullptr);
            // The picker finds ships by fleetIndex, not by their place in the queue, so gaps
            // between slots are allowed.
            s->fleetIndex = uint16_t(slot);
            for (int l : lost)
                if (l == slot)
                    s->speciesId = 0;
        }
    }
    // GoogleTest builds a new fixture object for each test, so every test starts with an empty
    // pick state.
    ShipPickState state{};
};

// Slots 0, 1, 3, 4, 5 and 9 are filled and 1 and 4 are lost, which leaves 0, 3, 5 and 9. The pick
// counts through those only: 2 gives slot 5, and 4 is one past the last, so nothing is chosen.
TEST_F(ShipPickerTest, RandomCellTakesTheNthAvailableShip)
{
    struct Case {
        uint16_t randomPick;
        int slot;  // -1: nothing chosen
    } cases[] = {{0, 0}, {1, 3}, {2, 5}, {3, 9}, {4, -1}};
    Fleet(0, {0, 1, 3, 4, 5, 9}, {1, 4});
    for (const Case& c : cases) {
        // The side is cleared for each case, otherwise the done flag and the ship of the case
        // before would still be there.
        state.pickSides[0] = ShipPickSide{};
        state.pickSides[0].active = 1;
        state.pickSides[0].randomPick = c.randomPick;
        const bool chosen = PickerSelectShip(&state, 0, PICKER_RANDOM_SLOT, false);
        EXPECT_EQ(chosen, c.slot >= 0) << c.randomPick;
        if (chosen) {
            EXPECT_EQ(state.pickSides[0].chosenShip->fleetIndex, c.slot);
            // chosenSlot keeps the random cell itself; the ship's real slot is found only through
            // chosenShip.
            EXPECT_EQ(state.pickSides[0].chosenSlot, PICKER_RANDOM_SLOT);
            EXPECT_EQ(state.pickSides[0].done, 1u);
        }
    }
}

// Slot 2 has a ship with species 0 and slot 1 was never filled. Both are refused without closing
// the pick, so slot 0 can still be taken afterwards.
TEST_F(ShipPickerTest, ALostOrMissingSlotCannotBeChosen)
{
    Fleet(1, {0, 2}, {2});
    state.pickSides[1].active = 1;
    EXPECT_FALSE(PickerSelectShip(&state, 1, 2, false));
    EXPECT_FALSE(PickerSelectShip(&state, 1, 1, false));
    EXPECT_EQ(state.pickSides[1].done, 0u);
    EXPECT_TRUE(PickerSelectShip(&state, 1, 0, false));
    EXPECT_EQ(state.pickSides[1].chosenSlot, 0);
}

TEST_F(ShipPickerTest, OpeningDrawsOneNumberPerSideEvenWithoutShipsLeft)
{
    // A side with no ships left must not stop the draws: both machines
    // have to stay on the same random sequence.
    BattleShipsLeft[0] = 0;
    BattleShipsLeft[1] = 4;
    // The first three numbers are noted, then the sequence restarts from the same seed. If the
    // opening takes exactly two, the next number drawn here is the third.
    SeedGlobalRandom(777);
    const uint32_t first = GlobalRandom();
    const uint32_t second = GlobalRandom();
    const uint32_t third = GlobalRandom();
    SeedGlobalRandom(777);
    // The first argument after the state is a mask of sides: 3 opens both, 2 in other tests opens
    // side 1 alone.
    BeginShipPick(&state, 3, 100);
    EXPECT_EQ(GlobalRandom(), third);
    // Sides draw in player order.
    const uint32_t drawOfSide1 = PlayerOrderIndex(0) == 1 ? first : second;
    // With no ships left there is nothing to take the remainder by, so the pick stays 0 although a
    // number was drawn.
    EXPECT_EQ(state.pickSides[0].randomPick, 0);
    // The remainder by the 4 ships left gives an index from 0 to 3, as PickerSelectShip expects
    // for the random cell.
    EXPECT_EQ(state.pickSides[1].randomPick, drawOfSide1 % 4);
    EXPECT_FALSE(PickerSelectShip(&state, 0, PICKER_RANDOM_SLOT, false));
    EXPECT_EQ(state.pickSides[0].column, 7);
    EXPECT_EQ(state.pickSides[0].row, 0);
    EXPECT_EQ(state.pickSides[0].startTime, 100u);
}

TEST_F(ShipPickerTest, NoPickerOpensOnceASideHasLostItsLastShip)
{
    // The battle is over: no picker (a computer side would wait in it for
    // a ship it does not have) and no random draws.
    Fleet(0, {0, 1}, {0, 1});
    Fleet(1, {0, 1}, {0});
    StarShip* lost = StarShipOf(g_sideShipQueues[0].head);
    // The frame count is global, so it is saved here and put back after the loop.
    const uint32_t frames = g_battleFrameCount;
    g_battleFrameCount = 300;
    for (int side = 0; side < 2; ++side) {
        // Each round empties one side's count and leaves the other at 1, so either side running
        // out must be enough.
        BattleShipsLeft[side] = 0;
        BattleShipsLeft[1 - side] = 1;
        SeedGlobalRandom(4321);
        EXPECT_EQ(FleetNextShipPicker(side, lost), nullptr);
        // SeedGlobalRandom returns the seed it replaces. Getting 4321 back shows that no number
        // was drawn since the seeding above.
        EXPECT_EQ(SeedGlobalRandom(4321), 4321u) << "side " << side;
    }
    g_battleFrameCount = frames;
}

// The grid has 2 rows and 8 columns. Left from column 0 gives 7, and thrust, which moves up, takes
// row 0 to row 1. Two directions held together move both axes in one step, and no bits leave the
// cursor where it is.
TEST_F(ShipPickerTest, CursorWrapsAroundTheGrid)
{
    struct Case {
        uint16_t row, column;
        uint8_t bits;
        uint16_t wantRow, wantColumn;
    } cases[] = {
        {0, 0, BATTLE_LEFT, 0, 7},   {0, 7, BATTLE_RIGHT, 0, 0}, {1, 3, BATTLE_DOWN, 0, 3},
        {0, 3, BATTLE_THRUST, 1, 3}, {0, 0, BATTLE_LEFT | BATTLE_DOWN, 1, 7}, {1, 6, 0, 1, 6},
    };
    for (const Case& c : cases) {
        state.pickSides[0].row = c.row;
        state.pickSides[0].column = c.column;
        EXPECT_TRUE(PickerStep(&state, 0, c.bits));
        EXPECT_EQ(state.pickSides[0].row, c.wantRow) << int(c.bits);
        EXPECT_EQ(state.pickSides[0].column, c.wantColumn) << int(c.bits);
    }
}

// A row holds 7 ship cells, so row 1, column 1 is slot 1 * 7 + 1 = 8.
TEST_F(ShipPickerTest, SelectOnARowCellChoosesThatSlot)
{
    Fleet(0, {0, 8});
    state.pickSides[0].active = 1;
    state.pickSides[0].row = 1;
    state.pickSides[0].column = 1;
    EXPECT_TRUE(PickerStep(&state, 0, BATTLE_WEAPON));
    ASSERT_EQ(state.pickSides[0].done, 1u);
    EXPECT_EQ(state.pickSides[0].chosenShip->fleetIndex, 8);
}

TEST_F(ShipPickerTest, ComputerPicksTheRandomCellAfter420Ticks)
{
    // The clock must stand before the pick opens, since the start time is read from it and time
    // moves only by advanceMs.
    fakes::ManualClock clock(1000);
    Fleet(1, {2, 4});
    BattleShipsLeft[0] = 0;
    BattleShipsLeft[1] = 2;
    BeginShipPick(&state, 2, TimeCount_now());
    PlayerInputContext context;
    InitPlayerInputContext(&context, &ComputerInputOps, 1);
    const TimeCount start = TimeCount_now();
    while (TimeCount_now() - start < COMPUTER_PICK_DELAY) {
        // The step returns 1 both while waiting and when it chooses, so only the done flag tells
        // the two apart.
        EXPECT_EQ(ComputerPickShipStep(&context, &state), 1);
        EXPECT_EQ(state.pickSides[1].done, 0u) << TimeCount_now() - start;
        clock.advanceMs(10);
    }
    EXPECT_EQ(ComputerPickShipStep(&context, &state), 1);
    EXPECT_EQ(state.pickSides[1].done, 1u);
    EXPECT_EQ(state.pickSides[1].chosenSlot, PICKER_RANDOM_SLOT);
}

// The refused selections come first and must leave the side open, since the valid one for slot 0
// has to succeed after them. Slot 14 is one past the last slot, 13. Repeating the valid selection
// is refused because the side has already chosen.
TEST_F(ShipPickerTest, RemoteSelectionsAreCheckedBeforeUse)
{
    Fleet(1, {0, 3}, {3});
    EXPECT_FALSE(ReceiveRemoteShipSelection(nullptr, 1, 0));
    state.pickSides[1].active = 1;
    EXPECT_FALSE(ReceiveRemoteShipSelection(&state, 0, 0)) << "side not picking";
    EXPECT_FALSE(ReceiveRemoteShipSelection(&state, 2, 0)) << "no such side";
    EXPECT_FALSE(ReceiveRemoteShipSelection(&state, 1, 3)) << "lost ship";
    EXPECT_FALSE(ReceiveRemoteShipSelection(&state, 1, 14)) << "no such slot";
    EXPECT_FALSE(ReceiveRemoteShipSelection(&state, 1, -2));
    EXPECT_TRUE(ReceiveRemoteShipSelection(&state, 1, 0));
    EXPECT_EQ(state.pickSides[1].remoteChosen, 1u);
    EXPECT_FALSE(ReceiveRemoteShipSelection(&state, 1, 0)) << "already chosen";
}

TEST_F(ShipPickerTest, TeamsBecomeTheOtherSidesQueues)
{
    // Position i gets species i + 1 and cost 10 + i, so the ship put at position 2 below comes out
    // as species 3 with cost 12.
    fleettest::FillMasterShipList(5);  // positions 5 and up: species not built yet
    DuelvaneSetup* setup = DuelvaneSetup_create();
    DuelvaneSetup_putShip(setup, 0, 0, 2);
    DuelvaneSetup_putShip(setup, 0, 9, 4);
    DuelvaneSetup_putShip(setup, 0, 3, 7);  // not loadable: left out
    DuelvaneSetup_putShip(setup, 1, 13, 0);
    BuildBattleFleets(setup);
    // Three ships were put in team 0, but position 7 is outside the list of 5, which leaves 2.
    ASSERT_EQ(CountLinks(&g_sideShipQueues[1]), 2u) << "team 0 fights as side 1";
    ASSERT_EQ(CountLinks(&g_sideShipQueues[0]), 1u);
    StarShip* first = StarShipOf(g_sideShipQueues[1].head);
    EXPECT_EQ(first->fleetIndex, 0);
    EXPECT_EQ(first->speciesId, 3u);
    EXPECT_EQ(first->cost, 12);
    EXPECT_EQ(first->side, 1);
    // The queue keeps the order of the fleet slots: slot 9 follows slot 0.
    EXPECT_EQ(StarShipOf(first->link.succ)->fleetIndex, 9);
    StarShip* other = StarShipOf(g_sideShipQueues[0].head);
    EXPECT_EQ(other->fleetIndex, 13);
    EXPECT_EQ(other->speciesId, 1u);
    // Every ship has a captain name (5 to 20): index 0 on side 1 is the
    // final battle's platform, whose captain window is never animated
    // (and the Rindak keeps its self-destruct count there).
    for (LinkQueue& q : g_sideShipQueues)
        for (QueueLink* l = q.head; l; l = l->succ) {
            EXPECT_GE(StarShipOf(l)->captainIndex, 5);
            EXPECT_LE(StarShipOf(l)->captainIndex, 20);
        }
    DuelvaneSetup_destroy(setup);
    FreeMasterShipList();
}

// A conversation of the adventure won outright, whose battle never came,
// must not end the next fleet battle before its first frame on this machine
// alone: the fleet battle starts without it.
TEST_F(ShipPickerTest, AFleetBattleDropsAnInstantVictoryLeftByAConversation)
{
    fleettest::FillMasterShipList(5);
    DuelvaneSetup* setup = DuelvaneSetup_create();
    DuelvaneSetup_putShip(setup, 0, 0, 2);
    DuelvaneSetup_putShip(setup, 1, 0, 0);
    g_instantVictory = 1;
    BuildBattleFleets(setup);
    EXPECT_EQ(g_instantVictory, 0);
    // Cleared again so that a failure here does not carry the flag into later tests.
    g_instantVictory = 0;
    DuelvaneSetup_destroy(setup);
    FreeMasterShipList();
}

// The picker's selection sound plays out (on channel 0) before the battle
// goes on.
TEST_F(ShipPickerTest, TheSelectionSoundPlaysOutBeforeTheBattleGoesOn)
{
    fakes::ManualClock clock(1000);
    fakes::RecordingAudioDriver driver;
    Fleet(1, {2, 4});
    BattleShipsLeft[0] = 0;
    BattleShipsLeft[1] = 2;
    PlayerInputContext* saved = PlayerInput[1];
    PlayerInputContext context;
    InitPlayerInputContext(&context, &ComputerInputOps, 1);
    // The global now points at a local context, so the saved pointer goes back right after the run
    // and before any check.
    PlayerInput[1] = &context;
    // Channel 0 is already playing when the picker starts, so the last check holds only if
    // RunShipPicker returns after the sound has ended.
    driver.playFor(0, 5);
    StarShip* out[2] = {nullptr, nullptr};
    const bool picked = RunShipPicker(2, out);
    PlayerInput[1] = saved;
    EXPECT_TRUE(picked);
    EXPECT_NE(out[1], nullptr);
    EXPECT_FALSE(driver.source(0).playing);
}

}  // namespace

}  // namespace ship_picker_test
