// The escort fleet, the ship store and the NPC ships, and the questions the
// game asks about the 27 races of the race queue.
#pragma once

#include <cstdint>

#include "game/state/game_globals.h"
#include "game/state/link_queue.h"

struct ShipFragment {
    QueueLink link;
    uint32_t speciesId;  // 1..28
    uint8_t captainIndex;  // 5..20, 0 for race 26
    uint8_t raceIndex;
    uint8_t slot;  // escort bay; the escort queue stays in ascending slot order
    uint16_t crew;
    uint16_t maxCrew;
    uint8_t energy;
    uint8_t maxEnergy;
    StringEntry* raceStrings;
    Drawable* icons;
    Drawable* meleeIcons;
};

// Record heads shared with the battle ship queues.
struct ShipLinkHead {
    QueueLink link;
    uint32_t speciesId;
    uint8_t captainIndex;
};

constexpr uint16_t NO_SHIP_ID = 0xFFFF;

ShipLinkHead* AppendNewShipLink(LinkQueue* queue, uint32_t speciesId);
uint8_t PickCaptainNameIndex(LinkQueue* queue, uint32_t speciesId);
ShipFragment* AddShipToQueue(uint16_t raceIndex, LinkQueue* queue, uint16_t crew);

RaceFleet* GetRaceFleet(uint16_t raceIndex);
RaceFleet* GetRaceFleetShuffled(uint16_t raceIndex);
bool SetRaceAllied(uint16_t raceIndex, bool allied);
bool StartRaceTracking(uint16_t raceIndex);
bool IsRaceTracked(uint16_t raceIndex);
bool KillRace(uint16_t raceIndex);
uint16_t RaceAllianceState(uint16_t raceIndex);
bool IsRaceDead(uint16_t raceIndex);
bool RaceShipDateReached(uint16_t raceIndex);
void StoreRaceShipDate(uint16_t raceIndex);
int RaceNameToIndex(const char* name);
uint16_t ShipIdToSpecies(const char* shipId);
// The race index of a species: its first record in the race queue. Races 25
// (a second species-12 fleet) and 26 (species 28) do not follow "race r is
// species r + 1", so callers map through the queue; -1 when absent.
int RaceIndexOfSpecies(uint32_t speciesId);

ShipFragment* FindEscortBySlot(uint8_t slot);
int CountEscortsOfRace(uint16_t raceIndex);
int CountStoredShipsOfRace(uint16_t raceIndex);
bool HasEscortOfRace(uint16_t raceIndex);
uint32_t TotalEscortValue(void);
int EscortRoomLeft(uint16_t raceIndex);
int AddEscortShips(uint16_t raceIndex, int16_t count);
uint16_t RemoveEscortsOfRace(uint16_t raceIndex, uint16_t count);
uint16_t RemoveAllEscortsOfRace(uint16_t raceIndex);
int SetEscortCrewAndCaptain(uint16_t raceIndex, uint16_t crew, uint8_t captainIndex);
