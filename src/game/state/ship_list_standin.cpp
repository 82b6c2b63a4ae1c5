/*
 * Builds a table of 25 species records on first use and answers look-ups in it by species number
 * or by ship id. Both look-ups call Build themselves, so no set-up call is needed, and the static
 * table keeps returned pointers valid. Module 28 is not in the table: LoadShipInfo writes its
 * record straight into the caller's.
 */
#include "game/state/ship_list_standin.h"

#include <cstring>

namespace {

constexpr const char* kShipIds[25] = {
    "quendel", "vyllix",  "human",    "plim",   "dravvi",   "rindak",    "kessik",  "nuvari",    "brogmash",
    "hollek",  "ganz",    "corvath",  "sorvane", "harnask", "gostrane",  "wezzet",  "omberlux",  "zibbit",
    "xandrel", "fenlimbop", "lyssane", "temurak", "tessarine", "bortaxi", "kliptak",
};

MasterShipInfo g_ships[25];
bool g_built = false;

void Build(void)
{
    if (g_built)
        return;
    for (uint32_t i = 0; i < 25; ++i) {
        MasterShipInfo& m = g_ships[i];
        // Leaves the string and drawable pointers null, as nothing below sets them.
        m = MasterShipInfo{};
        m.speciesId = i + 1;
        m.shipIdWord = i + 1;
        m.shipId = kShipIds[i];
        m.crew = static_cast<uint16_t>(10 + i);
        m.maxCrew = static_cast<uint16_t>(20 + i);
        m.maxEnergy = static_cast<uint8_t>(10 + i);
        m.fleetStrength = static_cast<uint16_t>(100 + 10 * i);
        m.homeX = static_cast<int16_t>(400 * i);
        m.homeY = static_cast<int16_t>(9999 - 400 * i);
        m.meleeCost = static_cast<uint16_t>(5 + i);
    }
    g_built = true;
}

}  // namespace

bool g_standinShipModulesFail = false;

const MasterShipInfo* FindMasterShipInfo(uint32_t speciesId)
{
    Build();
    // Species numbers start at 1: species 1 is entry 0, while 0 and 26 give null.
    return speciesId >= 1 && speciesId <= 25 ? &g_ships[speciesId - 1] : nullptr;
}

bool LoadShipInfo(uint32_t module, MasterShipInfo* out)
{
    // On failure out is left untouched.
    if (g_standinShipModulesFail || module != 28)
        return false;
    *out = MasterShipInfo{};
    out->speciesId = 28;
    out->shipIdWord = 28;
    out->shipId = "drone";
    out->crew = 1;
    out->maxCrew = 1;
    out->maxEnergy = 1;
    out->fleetStrength = 0;
    return true;
}

void FreeShipInfoHandles(RaceFleet*) {}


uint16_t MasterShipSpeciesById(const char* shipId)
{
    Build();
    for (const MasterShipInfo& m : g_ships)
        if (std::strcmp(m.shipId, shipId) == 0)
            return static_cast<uint16_t>(m.speciesId);
    return 0xFFFF;
}
