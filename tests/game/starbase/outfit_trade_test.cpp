// The outfit screen's trade: fuel, parts and landers, as tables of cases.
#include <algorithm>
#include <cstring>

#include <gtest/gtest.h>

#include "core/options/option_globals.h"
#include "game/game_fixture.h"
#include "game/starbase/outfit_trade.h"
#include "game/state/game_state.h"

namespace outfit_trade_test {

namespace {

// Runs fuel and part trades against the global game state and compares the money, fuel and slots
// they leave behind. The fixture starts a game, strips the flagship to one crew pod and sets its
// own prices, so that every expected sum can be worked out from the table rows. The tests write
// crew, cargo, fuel or money straight into GlobData.sis, call a trade or cursor function, and read
// the same fields back. Fuel is held in hundredths of the unit that is priced, and part prices in
// steps of 50.
class OutfitTrade : public gametest::GameTest {
protected:
    void SetUp() override
    {
        gametest::GameTest::SetUp();
        StartGame();
        savedInfiniteFuel_ = g_optInfiniteFuel;
        g_optInfiniteFuel = 0;
        setGameState("VYLLIX_BOMB_STATE", 0);
        // Has to follow StartGame, because it overwrites fields of the game that call has just set
        // up.
        SetUp_Bare();
    }
    // A bare flagship: one crew pod, nothing else.
    void SetUp_Bare()
    {
        DurUruru& sis = GlobData.sis;
        std::fill(std::begin(sis.moduleSlots), std::end(sis.moduleSlots), PART_EMPTY_MODULE);
        std::fill(std::begin(sis.driveSlots), std::end(sis.driveSlots), PART_EMPTY_DRIVE);
        std::fill(std::begin(sis.jetSlots), std::end(sis.jetSlots), PART_EMPTY_JET);
        // Slot 15 is the occupied slot of the parts test, and the removal test puts the part it
        // takes out there.
        sis.moduleSlots[15] = PART_CREW_POD;
        sis.crewEnlisted = 0;
        sis.fuel = 0;
        sis.numLanders = 0;
        sis.totalElementMass = 0;
        sis.resUnits = 0;
        GlobData.fuelCost = 20;
        // Indexed by part kind, in steps of 50: an entry of 10 is charged as 500 and one of 15 as
        // 750. The ten entries not listed are zero, and a kind priced at 0 is not offered.
        const uint8_t prices[20] = {10, 10, 10, 40, 15, 10, 0, 40, 0, 40};
        std::memcpy(GlobData.moduleCost, prices, sizeof prices);
    }
    void TearDown() override
    {
        g_optInfiniteFuel = savedInfiniteFuel_;
        gametest::GameTest::TearDown();
    }
    int32_t savedInfiniteFuel_ = 0;
};

TEST_F(OutfitTrade, FuelTradingFollowsTanksMoneyAndFuelAboard)
{
    struct Case {
        const char* name;
        uint32_t fuel, ru;
        std::vector<int32_t> presses;  // wanted changes, one per key press
        std::vector<bool> accepted;
        uint32_t fuelAfter, ruAfter;
    };
    // A change of 100 is one priced unit. From 700 the bare ship's tanks of 1000 take only 300
    // more, so three units at 20 cost 60 and leave 4940 of the 5000.
    const std::vector<Case> cases = {
        // 100 RU at 20 per unit: five units, the sixth press is refused.
        {"money runs out", 0, 100, {100, 100, 100, 100, 100, 100}, {true, true, true, true, true, false}, 500, 0},
        {"ten units at once are cut to what is paid for", 0, 100, {1000}, {true}, 500, 0},
        {"the tanks are full", 1000, 5000, {100}, {false}, 1000, 5000},
        {"filling stops at the capacity", 700, 5000, {1000}, {true}, 1000, 4940},
        {"selling everything pays 20 per unit", 600, 0, {-600}, {true}, 0, 120},
        {"selling with empty tanks is refused", 0, 50, {-100}, {false}, 0, 50},
        {"selling more than aboard sells what is aboard", 300, 0, {-1000}, {true}, 0, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set afresh for each case, while the presses within a case build on each other: the sixth
        // press of the first row finds the money spent by the first five.
        GlobData.sis.fuel = c.fuel;
        GlobData.sis.resUnits = c.ru;
        for (size_t i = 0; i < c.presses.size(); ++i)
            EXPECT_EQ(TradeFuel(c.presses[i]), c.accepted[i]) << "press " << i;
        EXPECT_EQ(GlobData.sis.fuel, c.fuelAfter);
        EXPECT_EQ(GlobData.sis.resUnits, c.ruAfter);
    }
}

TEST_F(OutfitTrade, FuelTanksRaiseTheCapacity)
{
    GlobData.sis.moduleSlots[3] = PART_FUEL_TANK;
    GlobData.sis.moduleSlots[4] = PART_HIGHEFF_FUEL_TANK;
    GlobData.sis.resUnits = 1000000;
    // The bare ship holds 1000, the plain tank adds 5000 and the big one 10000. FuelChangeFor only
    // works out the change: the tanks are still empty when TradeFuel makes it, or that call would
    // be refused. The 16000 are 160 priced units.
    EXPECT_EQ(FuelChangeFor(100000), 16000);
    EXPECT_TRUE(TradeFuel(100000));
    EXPECT_EQ(GlobData.sis.fuel, 16000u);
    EXPECT_EQ(GlobData.sis.resUnits, 1000000u - 160 * 20);
}

// A saved game may carry any fuel price: filling sixteen big tanks at 30
// costs 1610 units × 30, more than one gauge step holds, and selling it all
// back pays the same.
TEST_F(OutfitTrade, AHighFuelPriceFromASaveIsChargedInFull)
{
    std::fill(std::begin(GlobData.sis.moduleSlots), std::end(GlobData.sis.moduleSlots), PART_HIGHEFF_FUEL_TANK);
    GlobData.fuelCost = 30;
    // At 255 the full load costs 1610 × 255 = 410550, more than 16 bits hold, so a sum kept in too
    // narrow a type would show here.
    for (uint8_t price : {30, 255}) {
        SCOPED_TRACE(testing::Message() << "price " << int(price));
        GlobData.fuelCost = price;
        GlobData.sis.fuel = 0;
        GlobData.sis.resUnits = 1000000;
        const uint32_t capacity = FuelTankCapacity();
        // This is 1000 for the bare ship plus sixteen times 10000. The sums below count on these
        // 1610 units, so a different capacity ends the test.
        ASSERT_EQ(capacity, 161000u);
        EXPECT_TRUE(TradeFuel(static_cast<int32_t>(capacity)));
        EXPECT_EQ(GlobData.sis.fuel, capacity);
        EXPECT_EQ(GlobData.sis.resUnits, 1000000u - 1610u * price);
        EXPECT_TRUE(TradeFuel(-static_cast<int32_t>(capacity)));
        EXPECT_EQ(GlobData.sis.fuel, 0u);
        EXPECT_EQ(GlobData.sis.resUnits, 1000000u);
    }
}

TEST_F(OutfitTrade, PartsAreFittedAndTakenOutForTheirPrice)
{
    struct Case {
        const char* name;
        int row, slot, kind;
        uint32_t ru;
        bool ok;
        uint32_t ruAfter;
    };
    // A storage bay costs 15 × 50 = 750 and leaves 250 of 1000; a thruster costs 500, so 499 is
    // one short. The other refused rows carry 5000, above the dearest price of 2000, so that money
    // cannot be what stops them.
    const std::vector<Case> cases = {
        {"a thruster", ROW_DRIVE, 4, PART_THRUSTER, 600, true, 100},
        {"a thruster too dear", ROW_DRIVE, 4, PART_THRUSTER, 499, false, 499},
        {"a turning jet", ROW_JET, 7, PART_TURNING_JET, 500, true, 0},
        {"a storage bay", ROW_MODULE, 2, PART_STORAGE_BAY, 1000, true, 250},
        {"a crew pod", ROW_MODULE, 0, PART_CREW_POD, 2000, true, 0},
        {"a weapon in its slot", ROW_MODULE, 14, 9, 2000, true, 0},
        {"a weapon outside its slots", ROW_MODULE, 5, 9, 5000, false, 5000},
        {"a module not offered", ROW_MODULE, 5, PART_HIGHEFF_FUEL_TANK, 5000, false, 5000},
        {"a thruster in the module row", ROW_MODULE, 5, PART_THRUSTER, 5000, false, 5000},
        {"a filled slot", ROW_MODULE, 15, PART_STORAGE_BAY, 5000, false, 5000},
        {"a lander", ROW_LANDER, 0, PART_LANDER, 500, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp_Bare();
        GlobData.sis.resUnits = c.ru;
        // Read before the attempt, since a refusal must leave the slot as it was, whether that is
        // empty or, for slot 15, already filled.
        const int before = SlotContents(c.row, c.slot);
        EXPECT_EQ(InstallPart(c.row, c.slot, c.kind), c.ok);
        EXPECT_EQ(GlobData.sis.resUnits, c.ruAfter);
        if (!c.ok) {
            EXPECT_EQ(SlotContents(c.row, c.slot), before);
            continue;
        }
        EXPECT_EQ(SlotContents(c.row, c.slot), c.kind);
        // Taken out again, the part pays its price back.
        EXPECT_TRUE(RemovePart(c.row, c.slot));
        EXPECT_EQ(GlobData.sis.resUnits, c.ru);
        EXPECT_FALSE(SlotFilled(c.row, c.slot));
    }
}

TEST_F(OutfitTrade, RemovalsThatWouldStrandCrewCargoOrFuelAreRefused)
{
    struct Case {
        const char* name;
        int kind;
        uint16_t crew, cargo;
        uint32_t fuel;
        int infiniteFuel;
        bool ok;
        uint32_t fuelAfter;
    };
    // Without its one tank the ship holds 1000, so 1000 aboard allows the removal while 1001 or
    // 1100 blocks it. With infinite fuel the removal goes through and the fuel is cut to what
    // still fits, here from 6000 or 11000 to 1000.
    const std::vector<Case> cases = {
        {"the last crew pod with crew aboard", PART_CREW_POD, 1, 0, 0, 0, false, 0},
        {"the last crew pod, nobody aboard", PART_CREW_POD, 0, 0, 0, 0, true, 0},
        {"a storage bay holding cargo", PART_STORAGE_BAY, 0, 1, 0, 0, false, 0},
        {"an empty storage bay", PART_STORAGE_BAY, 0, 0, 0, 0, true, 0},
        {"a full fuel tank", PART_FUEL_TANK, 0, 0, 1100, 0, false, 1100},
        {"a fuel tank whose fuel fits the base", PART_FUEL_TANK, 0, 0, 1000, 0, true, 1000},
        {"a full high-capacity tank", PART_HIGHEFF_FUEL_TANK, 0, 0, 1001, 0, false, 1001},
        {"a full tank with infinite fuel", PART_FUEL_TANK, 0, 0, 6000, 1, true, 1000},
        {"a full big tank with infinite fuel", PART_HIGHEFF_FUEL_TANK, 0, 0, 11000, 1, true, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp_Bare();
        GlobData.sis.moduleSlots[15] = static_cast<uint8_t>(c.kind);
        // Slot 15 now holds the part under test, so the crew pod moves to slot 14. Only the crew
        // pod cases leave the ship with no other pod.
        if (c.kind != PART_CREW_POD)
            GlobData.sis.moduleSlots[14] = PART_CREW_POD;
        GlobData.sis.crewEnlisted = c.crew;
        GlobData.sis.totalElementMass = c.cargo;
        GlobData.sis.fuel = c.fuel;
        g_optInfiniteFuel = c.infiniteFuel;
        GlobData.sis.resUnits = 0;
        EXPECT_EQ(RemovePart(ROW_MODULE, 15), c.ok);
        EXPECT_EQ(GlobData.sis.fuel, c.fuelAfter);
        EXPECT_EQ(SlotContents(ROW_MODULE, 15), c.ok ? PART_EMPTY_MODULE : c.kind);
        // A refused removal pays nothing. The big tank is priced at 0 in the fixture's table, so
        // taking it out leaves 0 as well.
        EXPECT_EQ(GlobData.sis.resUnits, c.ok ? PartPrice(c.kind) : 0u);
    }
    g_optInfiniteFuel = 0;
}

TEST_F(OutfitTrade, LandersFillTheBayUpToTen)
{
    GlobData.sis.resUnits = 100000;
    for (int i = 0; i < MAX_LANDERS; ++i)
        EXPECT_TRUE(InstallPart(ROW_LANDER, i, PART_LANDER));
    EXPECT_EQ(GlobData.sis.numLanders, MAX_LANDERS);
    EXPECT_EQ(GlobData.sis.resUnits, 100000u - 10 * 500);
    // There are still 95000 RU left, so it is the full bay that refuses and not the money.
    EXPECT_FALSE(InstallPart(ROW_LANDER, 9, PART_LANDER));
    EXPECT_TRUE(RemovePart(ROW_LANDER, 3));
    EXPECT_EQ(GlobData.sis.numLanders, 9);
    // The row shows a count of landers rather than separate places: one taken out at place 3 makes
    // the last place, 9, read empty while place 8 stays filled.
    EXPECT_FALSE(SlotFilled(ROW_LANDER, 9));
    EXPECT_TRUE(SlotFilled(ROW_LANDER, 8));
}

TEST_F(OutfitTrade, ThePartChoiceSkipsWhatIsNotOffered)
{
    // Modules on offer at a new game: 3, 4, 5, 7, 9 (kinds 6 and 8 cost 0).
    std::vector<int> seen;
    int k = FirstPartChoice(ROW_MODULE, 0);
    // Six steps over five kinds on offer, so the last entry seen shows the wrap from 9 back to 3.
    for (int i = 0; i < 6; ++i) {
        seen.push_back(k);
        k = StepPartChoice(ROW_MODULE, 0, k, 1);
    }
    EXPECT_EQ(seen, (std::vector<int>{3, 4, 5, 7, 9, 3}));
    // Outside the weapon slots kind 9 is left out; backwards wraps too.
    EXPECT_EQ(StepPartChoice(ROW_MODULE, 5, 7, 1), 3);
    EXPECT_EQ(StepPartChoice(ROW_MODULE, 5, 3, -1), 7);
    // With a single kind on offer, a step lands on that same kind again.
    EXPECT_EQ(StepPartChoice(ROW_DRIVE, 0, 1, 1), 1);
    GlobData.moduleCost[PART_THRUSTER] = 0;
    // A price of 0 withdraws the thruster, and -1 reports a row with nothing left to choose.
    EXPECT_EQ(FirstPartChoice(ROW_DRIVE, 0), -1);
}

TEST_F(OutfitTrade, TheCursorWrapsAndTheBombClosesSlotsAndLanders)
{
    // The rows have 11 drive, 8 jet and 16 module slots, and a step off either end comes in at the
    // other.
    EXPECT_EQ(StepSlot(ROW_DRIVE, 10, 1), 0);
    EXPECT_EQ(StepSlot(ROW_JET, 0, -1), 7);
    EXPECT_EQ(StepSlot(ROW_MODULE, 0, -1), 15);
    EXPECT_EQ(StepRow(ROW_LANDER, 1), ROW_DRIVE);
    EXPECT_EQ(StepRow(ROW_DRIVE, -1), ROW_LANDER);
    setGameState("VYLLIX_BOMB_STATE", 3);
    // With the bomb state at 3 the module cursor circles through slots 10 to 15 only, and row
    // steps pass over the lander row in both directions.
    EXPECT_EQ(RowFirstSlot(ROW_MODULE), 10);
    EXPECT_EQ(StepSlot(ROW_MODULE, 10, -1), 15);
    EXPECT_EQ(StepSlot(ROW_MODULE, 15, 1), 10);
    EXPECT_EQ(StepRow(ROW_MODULE, 1), ROW_DRIVE);
    EXPECT_EQ(StepRow(ROW_DRIVE, -1), ROW_MODULE);
    GlobData.sis.resUnits = 100000;
    // Slot 3 lies before the first open slot. The pod would cost 2000 of the 100000, so the closed
    // slot is what refuses it.
    EXPECT_FALSE(InstallPart(ROW_MODULE, 3, PART_CREW_POD));
    setGameState("VYLLIX_BOMB_STATE", 0);
}

}  // namespace

}  // namespace outfit_trade_test
