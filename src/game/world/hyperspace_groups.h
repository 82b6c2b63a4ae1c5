// The alien groups of hyperspace as data: the record of a group in the
// encounter queue with its ships, each race's spawn chance, group size and
// speed, and the battle planet picked for a meeting out there.
#pragma once

#include <cstdint>

#include "game/state/link_queue.h"

struct Element;

constexpr int MAX_ENCOUNTER_SHIPS = 7;
constexpr int NUM_ENCOUNTER_RACES = 26;
constexpr uint8_t ENCOUNTER_ONE_SHOT = 0x80;
constexpr uint8_t ENCOUNTER_MET = 0x40;

struct EncounterShip {
    uint8_t raceIndex;
    uint16_t crew;
    uint16_t maxCrew;
    uint8_t maxEnergy;
};

// One link of the encounter queue.
struct Encounter {
    QueueLink link;
    Element* element;      // null when not shown
    int16_t appearCounter;  // >0 waiting to materialise again, <0 fading out
    int16_t sphereX, sphereY;
    uint16_t sphereRadius;
    uint8_t raceIndex;
    uint8_t shipCount;  // 0: not composed yet
    uint8_t encounterFlags;
    int16_t x, y;  // universe position now
    EncounterShip ships[MAX_ENCOUNTER_SHIPS];
    int32_t logX, logY;
};

inline Encounter* EncounterOf(QueueLink* link) { return reinterpret_cast<Encounter*>(link); }

// The race's spawn chance in percent, fewest and most ships, and speed in
// velocity units per frame (with the ship-seed option, the speed of the
// race the shuffle puts in its place).
uint8_t EncounterSpawnChance(int race);
uint8_t EncounterComposition(int race);  // low nibble min, high nibble max
uint16_t EncounterSpeed(int race);

// The most places drawn for a new group before it is dropped: a sphere that
// misses the area around the flagship would otherwise be drawn for ever.
constexpr int ENCOUNTER_PLACEMENT_TRIES = 64;

// Draws the planet a battle in hyperspace is fought over into the game
// state's BATTLE_PLANET.
void PickBattlePlanet(void);
