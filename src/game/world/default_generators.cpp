// The generator set of every star without a plot, and the lookup of a
// star's set by its plot id.
#include <cstring>

#include "core/runtime/random.h"
#include "game/world/ip_groups.h"
#include "game/world/system_generation.h"
#include "game/state/game_globals.h"
#include "game/state/game_state.h"
#include "game/state/kernel_globals.h"

namespace {
constexpr int kFirstPlanetNameString = 421;
}

int MakeDefaultPlanets(SystemVisit* v)
{
    FillOrbits(v, 255, v->planets, 0);
    AssignMoonCounts(v);
    return 1;
}

int MakeDefaultMoons(SystemVisit* v, WorldDesc* planet)
{
    FillOrbits(v, planet->moonCount, v->moons, 0);
    return 1;
}

int MakeDefaultName(SystemVisit* v, WorldDesc* planet)
{
    // The planet number is added to string 421, so planet number 2 reads string 423.
    const char* name = GameString(kFirstPlanetNameString + PlanetNumber(v, planet));
    char* out = GlobData.sis.planetName;
    // The copy stops one byte short of the buffer and the last byte is then set to zero, because
    // strncpy writes no terminator when the name fills the space. A null name becomes an empty
    // one.
    std::strncpy(out, name ? name : "", sizeof GlobData.sis.planetName - 1);
    out[sizeof GlobData.sis.planetName - 1] = '\0';
    setGameState("BATTLE_PLANET", planet->type);
    return 1;
}

int MakeDefaultWorldData(SystemVisit* v, WorldDesc* world)
{
    WorldData* d = &v->worldData;
    GenerateWorldData(d, world);
    // The seed is stored before GenerateLife runs, since MakeDefaultLife later calls GenerateLife
    // again on the same WorldData for single nodes.
    d->lifeSeed = RandomGen_getSeed(g_systemRandom);
    GenerateLife(d, ALL_NODES, nullptr);
    // Read after the life pass, and one value serves both minerals and energy. Moving this read
    // above GenerateLife could change both seeds.
    const uint32_t s = RandomGen_getSeed(g_systemRandom);
    d->mineralSeed = s;
    GenerateMinerals(d, ALL_NODES, nullptr);
    d->energySeed = s;
    return 1;
}

uint16_t MakeDefaultMinerals(SystemVisit* v, WorldDesc*, uint16_t n, SurfaceNode* node)
{
    return GenerateMinerals(&v->worldData, n, node);
}

uint16_t MakeDefaultLife(SystemVisit* v, WorldDesc*, uint16_t n, SurfaceNode* node)
{
    return GenerateLife(&v->worldData, n, node);
}

uint16_t MakeNoNodes(SystemVisit*, WorldDesc*, uint16_t, SurfaceNode*) { return 0; }
int KeepNode(SystemVisit*, WorldDesc*, uint16_t) { return 1; }
int TakeNoNode(SystemVisit*, WorldDesc*, uint16_t) { return 0; }

// Entries are positional: minerals, energy and life makers follow the world data, and the three
// node-taking functions at the end keep that order.
const SystemGeneratorSet DefaultGeneratorSet = {
    SetUpDefaultGroups, RestoreDefaultGroups, SaveDefaultGroups, MakeDefaultPlanets, MakeDefaultMoons,
    MakeDefaultName,    MakeDefaultWorldData, MakeDefaultMinerals, MakeNoNodes,      MakeDefaultLife,
    KeepNode,           TakeNoNode,           KeepNode,
};

// The special systems' sets by plot, filled in by their registrations; a
// plot without one is made like any other star.
const SystemGeneratorSet* SpecialGeneratorSets[69] = {};

const SystemGeneratorSet* GetSystemGeneratorSet(uint8_t plotId)
{
    // Plots count from 1 and slots from 0, so plot 69 uses slot 68. Plot 0 and numbers above 69
    // fail the range test before the table is indexed.
    if (plotId >= 1 && plotId <= 69 && SpecialGeneratorSets[plotId - 1])
        return SpecialGeneratorSets[plotId - 1];
    return &DefaultGeneratorSet;
}
