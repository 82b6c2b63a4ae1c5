// The shipyard's trade: the fleet cost limit, crew bought and sold, escort
// ships bought, sold and stored, as tables of cases.
#include <gtest/gtest.h>

#include "core/options/option_globals.h"
#include "game/battle/ship_descriptor.h"
#include "game/game_fixture.h"
#include "game/starbase/shipyard_screen.h"
#include "game/starbase/shipyard_trade.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_state.h"

namespace shipyard_trade_test {

namespace {

// Prices a race's ship by looking up its species in the master ship list, which gives the tests
// their expected costs without fixed numbers. The tests then drive the trade functions on a fresh
// game and check money, crew, prices and the two ship queues in GlobData. An escort is bought into
// a bay, changed one crew member at a time, perhaps marked for the store, and settled by
// EndEscortPick, which decides whether it stays, is stored or is removed. Alliance states,
// difficulty and the crew price are shared by all of these steps, so the fixture sets them to
// known values first.
int RaceCost(uint16_t race) { return MasterShipCost(MasterShipIndex(GetRaceFleet(race)->speciesId)); }

// A global, because the redraw hook is a plain function pointer and cannot carry a pointer to the
// fixture.
int g_menuRedraws = 0;
void CountMenuRedraw(void) { ++g_menuRedraws; }

class ShipyardTrade : public gametest::GameTest {
protected:
    void SetUp() override
    {
        gametest::GameTest::SetUp();
        StartGame();
        savedUnlock_ = g_optUnlockShips;
        DurUruru& sis = GlobData.sis;
        sis.difficulty = 0;
        sis.crewEnlisted = 0;
        sis.resUnits = 0;
        std::fill(std::begin(sis.moduleSlots), std::end(sis.moduleSlots), uint8_t{22});
        sis.moduleSlots[0] = 3;
        sis.moduleSlots[1] = 3;  // room for 100 crew
        GlobData.crewCost = 3;
        SetCrewPurchased(0);
        setGameState("VYLLIX_BOMB_STATE", 0);
        // An alliance state of 1 means allied. Any ally a new game starts with would raise the
        // fleet limit and appear among the ships on offer, so all are moved to 2 and each test
        // allies just the races it needs.
        for (uint16_t r = 0; r < RACE_QUEUE_SIZE; ++r)
            if (RaceFleet* f = GetRaceFleet(r); f && f->allianceState == 1)
                f->allianceState = 2;
        // Both queues start empty, since the tests count their links and look ships up by bay.
        ReinitQueue(&GlobData.escortQueue);
        ReinitQueue(&GlobData.shipStoreQueue);
        g_menuRedraws = 0;
        g_shipyardRedraws = ShipyardRedraws{CountMenuRedraw, nullptr};
    }
    void TearDown() override
    {
        // The hook is cleared before the game is torn down, so that nothing after this test calls
        // the counter.
        g_shipyardRedraws = ShipyardRedraws{};
        g_optUnlockShips = savedUnlock_;
        gametest::GameTest::TearDown();
    }
    // The count is kept as a low and a high byte in two game states: 999 is stored as 231 and 3,
    // because 3 × 256 + 231 = 999.
    static void SetCrewPurchased(int n)
    {
        setGameState("CREW_PURCHASED0", n & 255);
        setGameState("CREW_PURCHASED1", n >> 8);
    }
    static void Ally(uint16_t race) { GetRaceFleet(race)->allianceState = 1; }
    int32_t savedUnlock_ = 0;
};

TEST_F(ShipyardTrade, TheFleetCostLimitGrowsWithAlliesByDifficulty)
{
    // Race 7's ship is priced by the master list; any allied race adds its
    // cost times the difficulty's factor.
    const int cost = RaceCost(7);
    struct Case {
        uint8_t difficulty;
        int base, factor;
    };
    // On difficulty 0 the limit is 60, and allying a race whose ship costs 10 would make it 60 + 2
    // × 10 = 80. Difficulty 7 is out of the usual range and gets the same numbers as 2.
    for (const Case& c : {Case{0, 60, 2}, Case{1, 90, 3}, Case{2, 30, 1}, Case{7, 30, 1}}) {
        SCOPED_TRACE(int(c.difficulty));
        GlobData.sis.difficulty = c.difficulty;
        // The previous round left race 7 allied, which would add its cost to the base limit.
        GetRaceFleet(7)->allianceState = 2;
        EXPECT_EQ(GetFleetCostLimit(), c.base);
        Ally(7);
        EXPECT_EQ(GetFleetCostLimit(), c.base + c.factor * cost);
    }
    // Race 26 (the probe) never counts.
    GetRaceFleet(7)->allianceState = 2;
    GetRaceFleet(26)->allianceState = 1;
    GlobData.sis.difficulty = 0;
    EXPECT_EQ(GetFleetCostLimit(), 60);
}

TEST_F(ShipyardTrade, EscortsFitTheLimitOnlyWhenThePointsApply)
{
    const RaceFleet* race = GetRaceFleet(7);
    const int cost = RaceCost(7);
    // The division rounds down, so the fleet is as full as whole ships allow: at a cost of 17,
    // three ships make 51 and the 9 points left do not hold a fourth.
    const int fill = 60 / cost;  // ships of race 7 that fit on Normal
    ASSERT_GT(fill, 0);
    ASSERT_EQ(AddEscortShips(7, static_cast<int16_t>(fill)), fill);
    EXPECT_EQ(GetEscortFleetCost(), fill * cost);
    struct Case {
        const char* name;
        int fleetPoints;
        uint8_t difficulty;
        int bomb;
        bool fits;
    };
    // After that rounding the rest is smaller than one ship's cost, so this comes out false and
    // the full fleet must be refused when the points apply.
    const bool roomLeft = 60 - fill * cost >= cost;
    // Difficulty 2 applies the limit even with the points option off, and there the base is only
    // 30. An installed bomb lifts the limit although the option is on.
    for (const Case& c : {Case{"points off, Normal", 0, 0, 0, true}, Case{"points off, Easy", 0, 1, 0, true},
                          Case{"points on, full", 1, 0, 0, roomLeft}, Case{"Hard, full", 0, 2, 0, false},
                          Case{"points on, bomb installed", 1, 0, 3, true}}) {
        SCOPED_TRACE(c.name);
        g_optFleetPointSys = c.fleetPoints;
        GlobData.sis.difficulty = c.difficulty;
        setGameState("VYLLIX_BOMB_STATE", c.bomb);
        EXPECT_EQ(FitsEscortCostLimit(race), c.fits);
        // Without a race the call must report a fit on the other difficulties; on difficulty 2
        // either answer is accepted.
        EXPECT_TRUE(FitsEscortCostLimit(nullptr) || c.difficulty == 2);
    }
    EXPECT_EQ(GetSpeciesShipValue(7), static_cast<uint32_t>(cost) * 100);
    EXPECT_EQ(GetSpeciesShipValue(200), 0u);
}

TEST_F(ShipyardTrade, TheThousandthCrewMemberRaisesThePrice)
{
    GlobData.sis.resUnits = 100;
    // One short of the threshold, so the next purchase is the one that moves the price from 3 to
    // 5.
    SetCrewPurchased(999);
    ASSERT_TRUE(BuyFlagshipCrew());
    EXPECT_EQ(GlobData.sis.resUnits, 97u);  // paid at the old price
    EXPECT_EQ(GlobData.crewCost, 5);
    EXPECT_EQ(CrewPurchased(), 1000);
    EXPECT_EQ(g_menuRedraws, 1);
    // The count is exactly 1000 here, and the thousandth member was bought for 3. Paying back 5
    // would let a player gain 2 RU each time this member is bought and sold.
    ASSERT_TRUE(SellFlagshipCrew());
    EXPECT_EQ(GlobData.sis.resUnits, 100u);  // pays 3 back, not 5
    EXPECT_EQ(GlobData.crewCost, 3);
    EXPECT_EQ(CrewPurchased(), 999);
    EXPECT_EQ(g_menuRedraws, 2);
    // These two cost 3 and 5, taking 100 to 92 and the count to 1001. Selling from 1001 pays 5,
    // because that member was bought at the raised price.
    ASSERT_TRUE(BuyFlagshipCrew());
    ASSERT_TRUE(BuyFlagshipCrew());
    EXPECT_EQ(GlobData.crewCost, 5);
    EXPECT_EQ(GlobData.sis.resUnits, 92u);
    ASSERT_TRUE(SellFlagshipCrew());  // at 1001: the full price back
    EXPECT_EQ(GlobData.sis.resUnits, 97u);
}

TEST_F(ShipyardTrade, WhileTheRindakAreAlliedNothingIsCountedAndThePriceHolds)
{
    // Race 5 is the Rindak. With the count standing at 999, a single counted purchase would raise
    // the price, so three purchases at 3 each show that none is counted.
    Ally(5);
    SetCrewPurchased(999);
    GlobData.sis.resUnits = 100;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(BuyFlagshipCrew());
    EXPECT_EQ(CrewPurchased(), 999);
    EXPECT_EQ(GlobData.crewCost, 3);
    EXPECT_EQ(GlobData.sis.resUnits, 91u);
}

TEST_F(ShipyardTrade, FlagshipCrewPurchasesAreRefusedAtTheirLimits)
{
    struct Case {
        const char* name;
        uint8_t difficulty;
        uint16_t crew;
        uint32_t ru;
        int purchased;
        bool rindak;
        bool buys;
    };
    // The pods hold 100 crew and a member costs 3, so 100 aboard or 2 RU is just past what is
    // allowed. The cap of 2000 purchases holds on difficulty 2 only, and an alliance with the
    // Rindak lifts it.
    const std::vector<Case> cases = {
        {"room and money", 0, 10, 3, 0, false, true},
        {"the pods are full", 0, 100, 1000, 0, false, false},
        {"too little money", 0, 10, 2, 0, false, false},
        {"Hard, 1999 bought", 2, 10, 100, 1999, false, true},
        {"Hard, 2000 bought", 2, 10, 100, 2000, false, false},
        {"Hard, 2000 bought, Rindak allied", 2, 10, 100, 2000, true, true},
        {"Normal, 2000 bought", 0, 10, 100, 2000, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GlobData.sis.difficulty = c.difficulty;
        GlobData.sis.crewEnlisted = c.crew;
        GlobData.sis.resUnits = c.ru;
        // Price and count are set again because a purchase in the case before may have changed
        // them.
        GlobData.crewCost = 3;
        SetCrewPurchased(c.purchased);
        // Written both ways, since the case after the allied one needs the alliance gone again.
        GetRaceFleet(5)->allianceState = c.rindak ? 1 : 2;
        EXPECT_EQ(BuyFlagshipCrew(), c.buys);
        EXPECT_EQ(GlobData.sis.crewEnlisted, c.crew + (c.buys ? 1 : 0));
        EXPECT_EQ(GlobData.sis.resUnits, c.ru - (c.buys ? 3u : 0u));
    }
    GlobData.sis.crewEnlisted = 0;
    GlobData.sis.resUnits = 0;
    EXPECT_FALSE(SellFlagshipCrew());
    EXPECT_EQ(GlobData.sis.resUnits, 0u);
}

TEST_F(ShipyardTrade, ANewShipStartsWithOneCrewAndItsLastCrewSellsIt)
{
    Ally(7);
    const uint32_t price = GetSpeciesShipValue(7);
    // One RU short: the purchase must fail without taking any money.
    GlobData.sis.resUnits = price - 1;
    EXPECT_EQ(BuyNewEscort(7, 4), nullptr);
    EXPECT_EQ(GlobData.sis.resUnits, price - 1);
    GlobData.sis.resUnits = price + 10;
    // The price includes the first crew member, so the ship arrives with a crew of 1 and just the
    // 10 extra RU remain.
    ShipFragment* ship = BuyNewEscort(7, 4);
    ASSERT_NE(ship, nullptr);
    EXPECT_EQ(ship->crew, 1);
    EXPECT_EQ(ship->slot, 4);
    EXPECT_EQ(FindEscortBySlot(4), ship);
    EXPECT_EQ(GlobData.sis.resUnits, 10u);
    EXPECT_EQ(BuyNewEscort(7, 4), nullptr);  // the bay is taken
    // Crew bought and sold at the crew price, the last one sells the ship.
    EXPECT_EQ(BuyEscortCrew(ship), EscortCrewResult::Changed);
    EXPECT_EQ(ship->crew, 2);
    EXPECT_EQ(GlobData.sis.resUnits, 7u);
    EXPECT_EQ(SellEscortCrew(ship), EscortCrewResult::Changed);
    EXPECT_EQ(GlobData.sis.resUnits, 10u);
    // Taking the last member pays the ship's whole price instead of the crew price. The ship stays
    // in its bay with no crew, so the same pointer can still be used to buy it back.
    EXPECT_EQ(SellEscortCrew(ship), EscortCrewResult::ShipSold);
    EXPECT_EQ(ship->crew, 0);
    EXPECT_EQ(GlobData.sis.resUnits, price + 10);
    EXPECT_EQ(SellEscortCrew(ship), EscortCrewResult::Refused);
    // Bought back for its price, not the crew price.
    GlobData.sis.resUnits = price - 1;
    EXPECT_EQ(BuyEscortCrew(ship), EscortCrewResult::Refused);
    EXPECT_EQ(ship->crew, 0);
    GlobData.sis.resUnits = price;
    EXPECT_EQ(BuyEscortCrew(ship), EscortCrewResult::ShipBought);
    EXPECT_EQ(GlobData.sis.resUnits, 0u);
    // A ship left without crew leaves its bay at the end of the pick.
    EXPECT_EQ(SellEscortCrew(ship), EscortCrewResult::ShipSold);
    // Only here does the empty ship leave the queue, so the pointer must not be used after this
    // call.
    EXPECT_EQ(EndEscortPick(ship), PickEnd::Removed);
    EXPECT_EQ(FindEscortBySlot(4), nullptr);
}

TEST_F(ShipyardTrade, EscortCrewStopsAtTheShipsMaximum)
{
    Ally(7);
    // Enough money that the crew maximum is what ends the loop below.
    GlobData.sis.resUnits = 1000000;
    ShipFragment* ship = BuyNewEscort(7, 0);
    ASSERT_NE(ship, nullptr);
    int bought = 0;
    while (BuyEscortCrew(ship) == EscortCrewResult::Changed)
        ++bought;
    EXPECT_EQ(ship->crew, ship->maxCrew);
    // One less than the maximum, because the new ship already had its first member.
    EXPECT_EQ(bought, ship->maxCrew - 1);
}

TEST_F(ShipyardTrade, NewShipsComeFromAlliedOrUnlockedRaces)
{
    uint16_t races[RACE_QUEUE_SIZE];
    EXPECT_EQ(OfferedRaces(races, RACE_QUEUE_SIZE), 0);
    Ally(9);
    Ally(3);
    // Races are listed by their number, not in the order they were allied: 9 was allied first but
    // comes second.
    ASSERT_EQ(OfferedRaces(races, RACE_QUEUE_SIZE), 2);
    EXPECT_EQ(races[0], 3);
    EXPECT_EQ(races[1], 9);
    // Plenty of money, so that the refusal can only come from race 4 not being allied.
    GlobData.sis.resUnits = 1000000;
    EXPECT_EQ(BuyNewEscort(4, 0), nullptr) << "a race not on offer";
}

TEST_F(ShipyardTrade, MarkedShipsGoToTheStoreUntilItHoldsTwoHundred)
{
    g_optShipStore = 1;
    Ally(7);
    GlobData.sis.resUnits = 1000000;
    ShipFragment* ship = BuyNewEscort(7, 2);
    ASSERT_NE(ship, nullptr);
    ASSERT_EQ(BuyEscortCrew(ship), EscortCrewResult::Changed);
    // Read now, because the ship leaves its bay when it is stored and the pointer is not used
    // after that.
    const uint8_t captain = ship->captainIndex;
    ASSERT_TRUE(ToggleStoreMark(ship));
    EXPECT_TRUE(IsMarkedForStore(ship));
    EXPECT_EQ(EscortCrew(ship), 2);
    // The mark is kept in the crew field by adding maxCrew: with a maximum of 18, a crew of 2
    // becomes 20. Code that needs the real number has to ask EscortCrew, and a second toggle
    // subtracts the maximum again.
    EXPECT_EQ(ship->crew, 2 + ship->maxCrew);
    ASSERT_TRUE(ToggleStoreMark(ship));
    EXPECT_EQ(ship->crew, 2);
    ASSERT_TRUE(ToggleStoreMark(ship));
    EXPECT_EQ(EndEscortPick(ship), PickEnd::Stored);
    EXPECT_EQ(FindEscortBySlot(2), nullptr);
    ASSERT_EQ(CountLinks(&GlobData.shipStoreQueue), 1u);
    const ShipFragment* stored = LinkAs<ShipFragment>(GlobData.shipStoreQueue.head);
    // The stored copy must hold the plain 2, without the mark's extra amount.
    EXPECT_EQ(stored->crew, 2);
    EXPECT_EQ(stored->captainIndex, captain);
    // And back into another bay with its crew and captain.
    ShipFragment* back = TakeStoredEscort(0, 5);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->crew, 2);
    EXPECT_EQ(back->captainIndex, captain);
    EXPECT_EQ(back->slot, 5);
    EXPECT_EQ(CountLinks(&GlobData.shipStoreQueue), 0u);

    // A full store refuses: the ship stays in its bay, unmarked.
    for (unsigned i = 0; i < SHIP_STORE_LIMIT; ++i)
        ASSERT_NE(AddShipToQueue(7, &GlobData.shipStoreQueue, 1), nullptr);
    ASSERT_TRUE(ToggleStoreMark(back));
    EXPECT_EQ(EndEscortPick(back), PickEnd::StoreFull);
    EXPECT_EQ(FindEscortBySlot(5), back);
    // The mark has been taken off again, or the crew would still read 2 plus the maximum.
    EXPECT_EQ(back->crew, 2);
    EXPECT_EQ(CountLinks(&GlobData.shipStoreQueue), SHIP_STORE_LIMIT);
}

TEST_F(ShipyardTrade, OnlyAUsableStoreMarksShipsWithCrew)
{
    Ally(7);
    GlobData.sis.resUnits = 1000000;
    ShipFragment* ship = BuyNewEscort(7, 0);
    ASSERT_NE(ship, nullptr);
    g_optShipStore = 0;
    EXPECT_FALSE(ToggleStoreMark(ship));
    g_optShipStore = 1;
    // A ship without crew cannot carry the mark: 0 plus maxCrew is the same number as a full crew.
    ship->crew = 0;
    EXPECT_FALSE(ToggleStoreMark(ship));
    EXPECT_EQ(ship->crew, 0);
}

TEST_F(ShipyardTrade, TheListsHoldTheRacesOnOfferAndTheStoredShips)
{
    ShipyardListEntry entries[SHIPYARD_LIST_MAX];
    EXPECT_EQ(BuildShipyardList(true, entries, SHIPYARD_LIST_MAX), 0);
    Ally(9);
    Ally(3);
    ASSERT_EQ(BuildShipyardList(true, entries, SHIPYARD_LIST_MAX), 2);
    EXPECT_EQ(entries[0].race, 3);
    EXPECT_EQ(entries[0].price, GetSpeciesShipValue(3));
    EXPECT_EQ(entries[1].race, 9);
    ASSERT_NE(AddShipToQueue(9, &GlobData.shipStoreQueue, 4), nullptr);
    ASSERT_EQ(BuildShipyardList(false, entries, SHIPYARD_LIST_MAX), 1);
    EXPECT_EQ(entries[0].race, 9);
    EXPECT_EQ(entries[0].crew, 4);
    // Stored ships show the bare master list cost, while new ships show GetSpeciesShipValue, which
    // is a hundred times that.
    EXPECT_EQ(entries[0].price, static_cast<uint32_t>(RaceCost(9)));
    // Two races are on offer but there is room for one entry, so the result counts what was
    // written and not what was available.
    EXPECT_EQ(BuildShipyardList(true, entries, 1), 1) << "the capacity bounds the list";
}

}  // namespace

}  // namespace shipyard_trade_test
