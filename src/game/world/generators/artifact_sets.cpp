/*
 * Enters the special generator sets into SpecialGeneratorSets by plot and supplies small steps
 * that such sets share. Registration has to run before GetSystemGeneratorSet is asked for one of
 * these plots, or the default set is returned. The planet helpers rework planets that are already
 * filled in, so a set calls them after MakeDefaultPlanets, as HelixMakePlanets does.
 */
#include "game/world/generators/artifact_sets.h"

#include "game/world/special_systems.h"
#include "game/world/system_generation.h"
#include "game/world/battle_groups.h"
#include "game/state/game_activity.h"
#include "game/state/game_globals.h"
#include "game/state/game_state.h"

namespace {

struct PlotRange {
    uint8_t first, last;
    const SystemGeneratorSet* set;
};

// Both ends of a range are included. They must lie within 1..69, because the plot less one indexes
// the table unchecked.
const PlotRange kArtifactPlots[] = {
    {7, 15, &SorvaneGeneratorSet},     {22, 22, &HollekBombGeneratorSet},   {36, 36, &HollekBombGeneratorSet},
    {23, 23, &AquaHelixGeneratorSet},  {41, 41, &AquaHelixGeneratorSet},    {24, 24, &SunDeviceGeneratorSet},
    {31, 34, &SunDeviceGeneratorSet},  {25, 25, &MevvikGeneratorSet},       {40, 40, &MevvikGeneratorSet},
    {26, 26, &ShipVaultGeneratorSet},  {27, 27, &XandrelWreckGeneratorSet}, {42, 51, &RainbowGeneratorSet},
    {54, 54, &WezzetTrapGeneratorSet},
};

}  // namespace

void RegisterArtifactGeneratorSets(void)
{
    for (const PlotRange& p : kArtifactPlots)
        for (unsigned plot = p.first; plot <= p.last; ++plot)
            SpecialGeneratorSets[plot - 1] = p.set;
}

unsigned RainbowGroupCount(uint32_t random, uint32_t multiplier)
{
    // The multiplier grows with the OMBERLUX's spread; the groups are kept
    // within what one system holds, whatever it has reached.
    const uint64_t g = uint64_t(random % 3) + 2 * uint64_t(multiplier);
    // Returning here keeps the unsigned subtraction below from wrapping at 0. For random 5 and
    // multiplier 3, g is 2 + 6 = 8 and the count is 7, if the limit allows it.
    if (g <= 1)
        return 1;
    return g - 1 > MAX_IP_GROUPS ? MAX_IP_GROUPS : unsigned(g - 1);
}

bool HasKey(const char* key) { return getGameState(key) != 0; }

uint16_t ByDifficulty(uint16_t easy, uint16_t normal, uint16_t hard)
{
    switch (GlobData.sis.difficulty) {
    case 0: return easy;
    case 1: return normal;
    // Any difficulty other than 0 and 1 takes the hard value.
    default: return hard;
    }
}

bool EncounterInterrupted(void) { return ActivityFlagsSet(CHECK_LOAD | CHECK_ABORT); }

void SetKeyBits(const char* key, uint32_t bits) { setGameState(key, getGameState(key) | bits); }

void KeepSpecialPlanet(SystemVisit* v, uint8_t index, uint8_t minMoons)
{
    // Without planets there is no last one to fall back on, and the count less one would wrap to
    // 255.
    if (v->sun.moonCount == 0)
        return;
    if (index >= v->sun.moonCount)
        index = uint8_t(v->sun.moonCount - 1);
    v->sun.specialPlanet = index;
    WorldDesc* p = &v->planets[index];
    // Moons are only ever added: a planet that has more than minMoons keeps them.
    if (p->moonCount < minMoons)
        p->moonCount = minMoons;
}

void MakeTemperateSpecial(SystemVisit* v)
{
    if (v->sun.moonCount == 0)
        return;
    uint8_t special = PlaceTemperatePlanet(v);
    // An index past the planets falls back to planet 0, which exists because the empty system has
    // already returned.
    if (special >= v->sun.moonCount)
        special = 0;
    v->sun.specialPlanet = special;
    v->planets[special].type = RandomTemperateType();
}

void MakeFixedSpecial(SystemVisit* v, uint8_t type, int moons, int radius)
{
    if (v->sun.moonCount == 0)
        return;
    v->sun.specialPlanet = 0;
    WorldDesc* p = &v->planets[0];
    p->type = type;
    if (moons >= 0)
        p->moonCount = uint8_t(moons);
    // The orbit is set last, once the planet has its new type and moon count.
    PlaceOnFixedOrbit(p, radius, false);
}
