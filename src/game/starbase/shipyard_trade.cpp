/*
 * Carries out the shipyard's trades by changing the escort queue, the store queue and the resource
 * units, with purchased crew counted in game state. Each trade tests its conditions first and
 * changes things afterwards, so a refusal leaves money and queues as they were. Escort crew is
 * traded one member at a time during a pick, and EndEscortPick then settles whether the ship
 * stays, goes to the store or is freed. A ship's store mark lives inside its crew field, so code
 * here reads crew through EscortCrew and writes it through SetEscortCrew wherever the ship may be
 * marked.
 */
#include "game/starbase/shipyard_trade.h"

#include "core/options/option_globals.h"
#include "game/battle/ship_descriptor.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_globals.h"
#include "game/state/game_state.h"
#include "game/ui/flagship_panel.h"

ShipyardRedraws g_shipyardRedraws{};

namespace {

constexpr uint16_t RINDAK = 5;
constexpr uint16_t CREW_PRICE_STEP = 2;
// UpdateCrewPurchased and CrewRefund both test this count and must agree on it, or a crew member
// could be sold back for a different price than was paid.
constexpr uint16_t CREW_PRICE_RISE_AT = 1000;
constexpr uint16_t HARD_CREW_LIMIT = 1999;

bool Hard(void) { return GlobData.sis.difficulty == 2; }
bool RindakAllied(void) { return RaceAllianceState(RINDAK) == 1; }

int SpeciesCost(uint32_t speciesId)
{
    // A species missing from the master list costs 0, so it adds nothing to fleet sums or limits.
    const int at = MasterShipIndex(speciesId);
    return at < 0 ? 0 : MasterShipCost(at);
}

uint32_t ShipPrice(const ShipFragment* ship) { return static_cast<uint32_t>(SpeciesCost(ship->speciesId)) * 100u; }

// The resource units a crew member sold back pays: the price before the
// rise when it is the one that made the price rise.
uint32_t CrewRefund(void)
{
    uint32_t refund = GlobData.crewCost;
    // The 1000th crew member was charged before the price rose. With a price of 3 that became 5,
    // selling at a count of 1000 pays 3, while selling at 1001 pays 5.
    if (CrewPurchased() == CREW_PRICE_RISE_AT && refund >= CREW_PRICE_STEP)
        refund -= CREW_PRICE_STEP;
    return refund;
}

// The test runs before a purchase, so at a count of 1999 one more is still sold and at 2000 buying
// stops, unless the Rindak are allied.
bool HardCrewExhausted(void) { return Hard() && CrewPurchased() > HARD_CREW_LIMIT && !RindakAllied(); }

// A negative delta charges the player and a positive one pays. The crew argument stays 0 because
// escort crew is kept in the ship, not in the flagship's gauge.
void PayResUnits(int32_t delta) { UpdateSisGauges(0, 0, static_cast<int16_t>(delta)); }

// The most crew a ship of its race may carry.
uint16_t RaceCrewLimit(const ShipFragment* ship)
{
    const MasterShip* m = FindMasterShip(ship->speciesId);
    uint16_t limit = ship->maxCrew;
    if (m && m->maxCrew < limit)
        limit = m->maxCrew;
    return limit;
}

bool Offered(const RaceFleet* race) { return race->allianceState == 1 || race->shipsAvailable; }

// Keeps the mark as it was. A marked ship must not be given 0 here: with maxCrew 20 the field
// would become 20, which reads as a full, unmarked ship.
void SetEscortCrew(ShipFragment* ship, uint16_t crew)
{
    ship->crew = IsMarkedForStore(ship) ? static_cast<uint16_t>(crew + ship->maxCrew) : crew;
}

// Moves the new escort ship (appended at the tail) to its bay's place in
// the escort queue, which stays in ascending bay order.
void PlaceInBay(ShipFragment* ship, uint8_t bay)
{
    RemoveLink(&GlobData.escortQueue, &ship->link);
    QueueLink* at = GlobData.escortQueue.head;
    // With bays 0, 3 and 7 taken, a ship for bay 5 stops at the one in bay 7 and goes in before
    // it. The ship is unlinked first so that its old slot cannot end the walk.
    while (at && LinkAs<ShipFragment>(at)->slot < bay)
        at = at->succ;
    ship->slot = bay;
    InsertLink(&GlobData.escortQueue, &ship->link, at);
}

}  // namespace

int GetFleetCostLimit(void)
{
    int base = 30;
    int factor = 1;
    switch (GlobData.sis.difficulty) {
    case 0: base = 60; factor = 2; break;
    case 1: base = 90; factor = 3; break;
    // Difficulty 2, Hard, keeps the base of 30 and counts each allied race's ship cost once.
    default: break;
    }
    // On difficulty 0, one allied race whose ship costs 20 gives 60 + 20 x 2 = 100.
    int limit = base;
    for (uint16_t race = 0; race <= 25; ++race) {
        const RaceFleet* r = GetRaceFleet(race);
        if (r && r->allianceState == 1)
            limit += SpeciesCost(r->speciesId) * factor;
    }
    return limit;
}

int GetEscortFleetCost(void)
{
    int cost = 0;
    for (QueueLink* l = GlobData.escortQueue.head; l; l = l->succ)
        cost += SpeciesCost(LinkAs<ShipFragment>(l)->speciesId);
    return cost;
}

bool FleetPointsApply(void) { return g_optFleetPointSys || Hard(); }

bool FitsEscortCostLimit(const RaceFleet* race)
{
    if (!FleetPointsApply())
        return true;
    if (getGameState("VYLLIX_BOMB_STATE") == 3)
        return true;
    const int shipCost = race ? SpeciesCost(race->speciesId) : 0;
    const int limit = static_cast<int16_t>(GetFleetCostLimit());
    // An exact fit is allowed: with a limit of 100 and a fleet of 80, a ship of cost 20 still
    // fits.
    return limit - GetEscortFleetCost() >= shipCost;
}

uint32_t GetSpeciesShipValue(uint8_t raceIndex)
{
    // Races 25 and 26 are not species race + 1: ask the race queue.
    const RaceFleet* race = GetRaceFleet(raceIndex);
    return race ? static_cast<uint32_t>(SpeciesCost(race->speciesId)) * 100u : 0;
}

// Wherever the fleet points apply, the store is usable too.
bool ShipStoreUsable(void) { return Hard() || g_optShipStore || g_optFleetPointSys; }

uint16_t CrewPurchased(void)
{
    // The count is split into a low and a high byte: 1000 is stored as 232 and 3.
    return static_cast<uint16_t>(getGameState("CREW_PURCHASED0") | (getGameState("CREW_PURCHASED1") << 8));
}

// The price moves only for a delta of exactly 1 or -1, so crew must be counted one member at a
// time; a larger step across 1000 would leave the price unchanged.
void UpdateCrewPurchased(int delta)
{
    int n = CrewPurchased() + delta;
    if (n < 0)
        n = delta == -1 ? 0 : 32767;
    // The count does not move while the Rindak are allied; the price moves
    // only with the count, or it would climb with every crew member bought
    // at 999.
    if (RindakAllied())
        return;
    if (delta == 1 && n == CREW_PRICE_RISE_AT) {
        GlobData.crewCost = static_cast<uint8_t>(GlobData.crewCost + CREW_PRICE_STEP);
        // This redraw runs before the new count is stored, so it sees the new price but still the
        // old count.
        if (g_shipyardRedraws.menu)
            g_shipyardRedraws.menu();
    } else if (delta == -1 && n == CREW_PRICE_RISE_AT - 1 && GlobData.crewCost >= CREW_PRICE_STEP) {
        GlobData.crewCost = static_cast<uint8_t>(GlobData.crewCost - CREW_PRICE_STEP);
        if (g_shipyardRedraws.menu)
            g_shipyardRedraws.menu();
    }
    setGameState("CREW_PURCHASED0", n & 255);
    setGameState("CREW_PURCHASED1", (n >> 8) & 255);
    // Called after both bytes are written, so the redraw reads the new count.
    if (Hard() && g_shipyardRedraws.crewLeft)
        g_shipyardRedraws.crewLeft();
}

bool BuyFlagshipCrew(void)
{
    DurUruru& sis = GlobData.sis;
    if (sis.crewEnlisted >= CrewPodCapacity() || sis.resUnits < GlobData.crewCost || HardCrewExhausted())
        return false;
    // Charged before the count moves, so the purchase that raises the price is itself made at the
    // old one.
    UpdateSisGauges(1, 0, static_cast<int16_t>(-static_cast<int>(GlobData.crewCost)));
    UpdateCrewPurchased(1);
    return true;
}

int FlagshipCrewRoom(void)
{
    const int room = int(CrewPodCapacity()) - int(GlobData.sis.crewEnlisted);
    return room > 0 ? room : 0;
}

int EscortCrewRoom(const ShipFragment* ship)
{
    const int room = int(RaceCrewLimit(ship)) - int(EscortCrew(ship));
    return room > 0 ? room : 0;
}

bool SellFlagshipCrew(void)
{
    // CREW_GAME_LOST is a special value in the crew field, not a number of crew to sell from.
    if (GlobData.sis.crewEnlisted == 0 || GlobData.sis.crewEnlisted == CREW_GAME_LOST)
        return false;
    // The refund must be worked out before the count falls: at 1001 it is the full price, but once
    // the count is 1000 CrewRefund would take off the price step.
    UpdateSisGauges(-1, 0, static_cast<int16_t>(CrewRefund()));
    UpdateCrewPurchased(-1);
    return true;
}

uint16_t EscortCrew(const ShipFragment* ship)
{
    return IsMarkedForStore(ship) ? static_cast<uint16_t>(ship->crew - ship->maxCrew) : ship->crew;
}

// A marked ship holds its crew plus maxCrew: with maxCrew 20, a field of 32 means marked with 12
// aboard. Unmarked ships hold 0 to 20.
bool IsMarkedForStore(const ShipFragment* ship) { return ship->crew > ship->maxCrew; }

EscortCrewResult BuyEscortCrew(ShipFragment* ship)
{
    const uint16_t crew = EscortCrew(ship);
    if (GlobData.sis.resUnits < GlobData.crewCost || crew >= ship->maxCrew || crew >= RaceCrewLimit(ship) ||
        HardCrewExhausted())
        return EscortCrewResult::Refused;
    if (crew == 0) {
        // The ship had been sold by taking its last crew: buy it back.
        const uint32_t price = ShipPrice(ship);
        if (GlobData.sis.resUnits < price)
            return EscortCrewResult::Refused;
        // Buying the ship back costs its full price, which includes the first crew member, so no
        // crew price is added.
        PayResUnits(-static_cast<int32_t>(price));
        SetEscortCrew(ship, 1);
        // On Hard, the crew member that comes or goes with a whole ship is not counted, here, in
        // SellEscortCrew and in BuyNewEscort alike, so buying and selling a ship cancel out.
        if (!Hard())
            UpdateCrewPurchased(1);
        return EscortCrewResult::ShipBought;
    }
    PayResUnits(-static_cast<int32_t>(GlobData.crewCost));
    SetEscortCrew(ship, static_cast<uint16_t>(crew + 1));
    UpdateCrewPurchased(1);
    return EscortCrewResult::Changed;
}

EscortCrewResult SellEscortCrew(ShipFragment* ship)
{
    const uint16_t crew = EscortCrew(ship);
    if (crew == 0)
        return EscortCrewResult::Refused;
    if (crew == 1) {
        // The last crew member sells for the whole ship's price. The empty ship stays in the queue
        // until EndEscortPick, so BuyEscortCrew can still buy it back during the same pick.
        PayResUnits(static_cast<int32_t>(ShipPrice(ship)));
        ship->crew = 0;  // a ship without crew is never marked
        if (!Hard())
            UpdateCrewPurchased(-1);
        return EscortCrewResult::ShipSold;
    }
    PayResUnits(static_cast<int32_t>(CrewRefund()));
    SetEscortCrew(ship, static_cast<uint16_t>(crew - 1));
    UpdateCrewPurchased(-1);
    return EscortCrewResult::Changed;
}

bool ToggleStoreMark(ShipFragment* ship)
{
    // An empty ship cannot carry a mark, since 0 + maxCrew is not above maxCrew.
    if (!ShipStoreUsable() || ship->crew == 0)
        return false;
    if (IsMarkedForStore(ship))
        ship->crew = static_cast<uint16_t>(ship->crew - ship->maxCrew);
    else
        ship->crew = static_cast<uint16_t>(ship->crew + ship->maxCrew);
    return true;
}

// After Stored or Removed the ship has been freed and the caller must not use its pointer again.
// After Stays or StoreFull it is still valid and unmarked.
PickEnd EndEscortPick(ShipFragment* ship)
{
    if (IsMarkedForStore(ship)) {
        const uint16_t crew = EscortCrew(ship);
        if (CountLinks(&GlobData.shipStoreQueue) >= SHIP_STORE_LIMIT) {
            // Refused: the ship stays in its bay with its own crew.
            ship->crew = crew;
            return PickEnd::StoreFull;
        }
        // The stored copy is made before the escort ship is unlinked, so if no ship can be added
        // the original keeps its bay.
        ShipFragment* stored = AddShipToQueue(ship->raceIndex, &GlobData.shipStoreQueue, crew);
        if (!stored) {
            ship->crew = crew;
            return PickEnd::StoreFull;
        }
        stored->crew = crew;
        stored->captainIndex = ship->captainIndex;
        RemoveLink(&GlobData.escortQueue, &ship->link);
        FreeLink(&GlobData.escortQueue, &ship->link);
        return PickEnd::Stored;
    }
    if (ship->crew == 0) {
        RemoveLink(&GlobData.escortQueue, &ship->link);
        FreeLink(&GlobData.escortQueue, &ship->link);
        return PickEnd::Removed;
    }
    return PickEnd::Stays;
}

ShipFragment* BuyNewEscort(uint16_t raceIndex, uint8_t bay)
{
    const RaceFleet* race = GetRaceFleet(raceIndex);
    if (!race || !Offered(race) || FindEscortBySlot(bay) || CountLinks(&GlobData.escortQueue) >= ESCORT_QUEUE_SIZE)
        return nullptr;
    const uint32_t price = GetSpeciesShipValue(static_cast<uint8_t>(raceIndex));
    if (!FitsEscortCostLimit(race) || GlobData.sis.resUnits < price)
        return nullptr;
    ShipFragment* ship = AddShipToQueue(raceIndex, &GlobData.escortQueue, 1);
    if (!ship)
        return nullptr;
    ship->crew = 1;
    PlaceInBay(ship, bay);
    // Charged only once the ship exists and has its bay, so a failed add costs nothing.
    PayResUnits(-static_cast<int32_t>(price));
    if (!Hard())
        UpdateCrewPurchased(1);
    return ship;
}

// Nothing is charged, but the ship must fit the fleet cost limit again. The store entry is freed
// only after its crew and captain have been copied, so a refusal leaves it in the store.
ShipFragment* TakeStoredEscort(unsigned storeIndex, uint8_t bay)
{
    QueueLink* l = GetLinkByIndex(&GlobData.shipStoreQueue, storeIndex);
    if (!l || FindEscortBySlot(bay) || CountLinks(&GlobData.escortQueue) >= ESCORT_QUEUE_SIZE)
        return nullptr;
    ShipFragment* stored = LinkAs<ShipFragment>(l);
    const RaceFleet* race = GetRaceFleet(stored->raceIndex);
    if (!race || !FitsEscortCostLimit(race))
        return nullptr;
    ShipFragment* ship = AddShipToQueue(stored->raceIndex, &GlobData.escortQueue, stored->crew ? stored->crew : 1);
    if (!ship)
        return nullptr;
    ship->crew = stored->crew;
    ship->captainIndex = stored->captainIndex;
    PlaceInBay(ship, bay);
    RemoveLink(&GlobData.shipStoreQueue, l);
    FreeLink(&GlobData.shipStoreQueue, l);
    return ship;
}

int OfferedRaces(uint16_t* out, int capacity)
{
    int n = 0;
    // Stops quietly once out is full, so a small capacity drops the races with the highest
    // indexes.
    for (uint16_t race = 0; race < RACE_QUEUE_SIZE && n < capacity; ++race) {
        const RaceFleet* r = GetRaceFleet(race);
        if (r && Offered(r))
            out[n++] = race;
    }
    return n;
}
