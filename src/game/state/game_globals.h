// The global record of the running adventure: the flagship, the starbase
// prices, the clock, the interplanetary position and the game's queues.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "game/state/game_clock.h"
#include "game/state/link_queue.h"
#include "game/state/velocity.h"

struct Drawable;
struct StringEntry;
struct GraphicsContext;
struct Frame;

// The flagship. Saved games store it whole as a 184-byte little-endian
// record (DurUruru_write / DurUruru_read give the byte layout).
struct DurUruru {
    int32_t logX;
    int32_t logY;
    uint32_t resUnits;
    uint32_t fuel;  // hundredths of a unit
    uint16_t crewEnlisted;  // 0xFFFF: the game is lost
    uint16_t totalElementMass;
    uint16_t totalBioMass;
    uint8_t moduleSlots[16];
    uint8_t driveSlots[11];
    uint8_t jetSlots[8];
    uint8_t numLanders;
    uint16_t elementAmounts[8];
    char shipName[32];
    char captainName[32];
    char planetName[32];
    uint8_t difficulty;  // 0 normal, 1 easy, 2 hard
    uint8_t extended;
    uint8_t nomad;  // 0 off, 1 easy, 2 normal
    uint8_t shipShuffle;
    uint32_t gameSeed;
    uint32_t reserved;
};

constexpr size_t DURURU_RECORD_SIZE = 184;
constexpr uint16_t CREW_GAME_LOST = 0xFFFF;
constexpr uint8_t EMPTY_MODULE = 22;
constexpr uint8_t EMPTY_DRIVE = 20;
constexpr uint8_t EMPTY_JET = 21;

void DurUruru_write(const DurUruru& sis, uint8_t out[DURURU_RECORD_SIZE]);
// False (and `sis` untouched) when fewer than 184 bytes are given. The names
// are always terminated.
bool DurUruru_read(DurUruru* sis, const uint8_t* in, size_t size);

// A species' fleet: one record of the race queue.
struct RaceFleet {
    QueueLink link;
    uint32_t speciesId;
    uint32_t shipIdWord;
    uint16_t allianceState;  // 0 dead, 1 allied, 2 hostile
    uint8_t daysLeft;
    uint8_t growthRate;
    uint16_t crew;
    uint16_t maxCrew;
    int8_t growth;
    uint8_t maxEnergy;
    int16_t locationX, locationY;
    StringEntry* raceStrings;
    Drawable* icons;
    Drawable* meleeIcons;
    uint16_t strength;  // 0 none, 0xFFFF unlimited
    uint16_t known;
    int16_t knownLocationX, knownLocationY;
    uint8_t growthError;
    uint8_t arrivalEvent;  // 255 none
    int16_t destinationX, destinationY;
    uint32_t shipsAvailable;
};

constexpr unsigned RACE_QUEUE_SIZE = 27;
constexpr uint16_t INFINITE_FLEET = 0xFFFF;
constexpr uint16_t MAX_FLEET_STRENGTH = 2794;
// `growth` of a fleet that gains less than a point a day: no whole points,
// and each borrow of the fraction adds one (a loss never goes below -127).
constexpr int8_t GROWTH_RISING_FRACTION = -128;

struct GameGlobals {
    DurUruru sis;
    uint8_t SoundFlags;
    uint8_t crewCost;
    uint8_t fuelCost;
    uint8_t moduleCost[20];
    uint8_t elementWorth[8];
    void* displayArray;
    // The activity word itself is the shared atomic `GameActivity`.
    GameClock clock;
    int16_t autopilotTargetX, autopilotTargetY;
    int16_t ipSavedLocationX, ipSavedLocationY;
    int16_t ipLocationX, ipLocationY;
    int16_t ipShipPointX, ipShipPointY;
    uint16_t shipFacing;
    uint8_t ipPlanet;
    uint8_t inOrbit;
    Velocity ipVelocity;
    uint32_t battleGroupRef;
    LinkQueue raceQueue;
    LinkQueue npcShipQueue;
    LinkQueue ipGroupQueue;
    LinkQueue encounterQueue;
    LinkQueue escortQueue;
    LinkQueue shipStoreQueue;
};

extern GameGlobals GlobData;

// The display primitives that `displayArray` points at (the display list's).
extern void* g_displayPrimitives;

// Amounts the infinite-resource and infinite-fuel cheats keep (0 when off).
extern uint32_t g_keptResUnits;
extern uint32_t g_keptFuel;

// The flight opened the settings menu to have the world it orbits named.
extern bool g_namingPending;

// The play-menu frame and the flagship status context live for one game.
extern Drawable* g_playMenuFrame;
extern GraphicsContext* FlagshipStatusContext;

// Clears the record (keeping `SoundFlags`) and the activity word (keeping
// its abort flag).
void ResetGameGlobals(void);

int ReplaceCharInString(char* text, char from, char to);

// Queue sizes of a game.
constexpr unsigned SHIP_STORE_SIZE = 200;
constexpr unsigned ESCORT_QUEUE_SIZE = 12;
constexpr unsigned NPC_SHIP_QUEUE_SIZE = 14;
constexpr unsigned IP_GROUP_QUEUE_SIZE = 32;
constexpr unsigned ENCOUNTER_QUEUE_SIZE = 16;
constexpr uint16_t IP_GROUP_LINK_SIZE = 64;  // room for an IpGroup (ip_group.h)
// Saved games store an encounter as 92 bytes; in memory its record holds
// pointers and is larger.
constexpr uint16_t ENCOUNTER_LINK_SIZE = 112;
