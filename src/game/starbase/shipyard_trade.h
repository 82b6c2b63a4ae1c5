// The shipyard's trade: the fleet cost limit, ship prices, crew bought at the
// starbase, and buying and selling crew and escort ships. Every refusal
// changes nothing; the screens play the refusal sound.
#pragma once

#include <cstdint>

struct RaceFleet;
struct ShipFragment;

// The most ships the ship store holds.
constexpr unsigned SHIP_STORE_LIMIT = 200;
// The cursor's place for the flagship's crew.
constexpr uint8_t SHIPYARD_CREW_PLACE = 240;

int GetFleetCostLimit(void);
int GetEscortFleetCost(void);
bool FitsEscortCostLimit(const RaceFleet* race);
// The price of a race's ship in resource units; 0 for an index without one.
uint32_t GetSpeciesShipValue(uint8_t raceIndex);
bool ShipStoreUsable(void);
// Whether the fleet cost points apply (the point system or Hard).
bool FleetPointsApply(void);

// The crew bought at the starbase ("CREW_PURCHASED0"/"CREW_PURCHASED1").
uint16_t CrewPurchased(void);
void UpdateCrewPurchased(int delta);

// What the shipyard screen redraws when the trade changes prices or counts;
// empty slots draw nothing.
struct ShipyardRedraws {
    void (*menu)(void);      // the crew price in the menu changed
    void (*crewLeft)(void);  // the crew left on Hard changed
};
extern ShipyardRedraws g_shipyardRedraws;

// One crew member for the flagship; false when refused.
bool BuyFlagshipCrew(void);
bool SellFlagshipCrew(void);
// The crew a fill would add: the room left in the crew pods, or in the
// escort ship up to its own and its race's limit.
int FlagshipCrewRoom(void);
int EscortCrewRoom(const ShipFragment* ship);

enum class EscortCrewResult { Refused, Changed, ShipBought, ShipSold };
EscortCrewResult BuyEscortCrew(ShipFragment* ship);
EscortCrewResult SellEscortCrew(ShipFragment* ship);

// Marks the ship for the store or unmarks it; false (unchanged) for a ship
// with no crew or when the store is not usable.
bool ToggleStoreMark(ShipFragment* ship);
bool IsMarkedForStore(const ShipFragment* ship);
// The crew a ship has, whether or not it is marked.
uint16_t EscortCrew(const ShipFragment* ship);

enum class PickEnd { Stays, Stored, Removed, StoreFull };
// The end of a pick: a marked ship goes to the store (refused when it is
// full), a ship without crew leaves its bay.
PickEnd EndEscortPick(ShipFragment* ship);

// A new ship of the race into the bay, with 1 crew, charged; null when
// refused.
ShipFragment* BuyNewEscort(uint16_t raceIndex, uint8_t bay);
// The n-th stored ship into the bay; null when refused.
ShipFragment* TakeStoredEscort(unsigned storeIndex, uint8_t bay);

// The races on offer at the shipyard, in race order; the count.
int OfferedRaces(uint16_t* out, int capacity);
