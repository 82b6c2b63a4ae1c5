// The record of one ship on a battle side, as the side queues
// (g_sideShipQueues) hold it: what it is, its crew and captain, and the
// element and facing it has while it flies.
#pragma once

#include <cstdint>

#include "game/state/link_queue.h"

struct Element;
struct Frame;
struct ShipDescriptor;
struct StringEntry;

struct StarShip {
    QueueLink link;
    uint32_t speciesId;  // 0 once used up
    uint8_t captainIndex;
    ShipDescriptor* descriptor;
    uint16_t crew;  // 0 = full crew
    uint16_t maxCrew;
    uint8_t cost;
    uint16_t fleetIndex;
    StringEntry* raceStrings;
    Frame* icons;
    uint8_t weaponCounter;
    uint8_t specialCounter;
    uint8_t energyCounter;
    uint8_t inputBits;
    uint16_t statusFlags;
    uint16_t oldStatusFlags;
    Element* element;
    uint16_t facing;
    uint16_t side;
    uint8_t control;
};

inline StarShip* StarShipOf(QueueLink* link) { return reinterpret_cast<StarShip*>(link); }
