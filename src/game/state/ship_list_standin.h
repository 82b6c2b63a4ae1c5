// Stand-in for the race records' view of the species until every species
// module exists: 25 species with plain numbers, and ship module 28. The
// master ship list itself is the battle engine's (ship_descriptor.h).
#pragma once

#include <cstdint>

struct StringEntry;
struct Drawable;
struct RaceFleet;

struct MasterShipInfo {
    uint32_t speciesId;
    uint32_t shipIdWord;
    const char* shipId;  // the descriptor's class word
    uint16_t crew;
    uint16_t maxCrew;
    uint8_t maxEnergy;
    uint16_t fleetStrength;
    int16_t homeX, homeY;
    uint16_t meleeCost;
    StringEntry* raceStrings;
    Drawable* icons;
    Drawable* meleeIcons;
};

const MasterShipInfo* FindMasterShipInfo(uint32_t speciesId);
// Loads a ship module's descriptor and copies its values; false when the
// module cannot be loaded.
bool LoadShipInfo(uint32_t module, MasterShipInfo* out);
// Frees the handles a race record owns (the module-28 race's).
void FreeShipInfoHandles(RaceFleet* race);
uint16_t MasterShipSpeciesById(const char* shipId);

// Test hook: make the next module loads fail.
extern bool g_standinShipModulesFail;
