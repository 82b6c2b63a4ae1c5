// The colony world of the start (plot 4): a shielded water world with a
// XANDREL ship waiting over it.
#include "core/options/option_globals.h"
#include "game/world/generators/special_sets.h"
#include "game/world/ip_groups.h"
#include "game/world/special_systems.h"
#include "game/world/system_generation.h"
#include "game/state/game_globals.h"
#include "game/state/ip_group.h"
#include "game/state/link_queue.h"

namespace {

// Supplies the hooks that build one system, gathered in ColonyGeneratorSet at the end.
// ColonyMakePlanets picks the special planet and leaves its index in v->sun.specialPlanet. The
// moon, name and world data hooks find that planet again through AtSpecialPlanet, and
// ColonySetUpGroups reads the index to station the ship, so the planets must be made first.
constexpr uint8_t kShieldedWater = 170;
constexpr int kColonyName = 438;

int ColonySetUpGroups(SystemVisit* v)
{
    GlobData.battleGroupRef = StoreDefinedGroup("COLONY_GRPOFFS", RACE_XANDREL, 0, 0);
    SetUpDefaultGroups(v);
    // The waiting ship is the queue's head, so it is stationed only when a group was stored and
    // the queue is not empty.
    if (GlobData.battleGroupRef != 0 && GlobData.ipGroupQueue.head) {
        // The ship waits at the colony.
        IpGroup* g = LinkAs<IpGroup>(GlobData.ipGroupQueue.head);
        g->task = 0;
        g->locX = 0;
        g->locY = 0;
        // Locations are one above the planet index, so special planet 0 becomes location 1.
        // Setting dest to the same value keeps the ship from having anywhere else to go.
        g->sysLoc = uint8_t(v->sun.specialPlanet + 1);
        g->dest = uint8_t(v->sun.specialPlanet + 1);
        g->counter = 0;
    }
    return 1;
}

int ColonyMakePlanets(SystemVisit* v)
{
    v->sun.specialPlanet = 0;
    // Drawn before the orbits are filled though used only for the moon count below; moving it
    // would shift the draws that follow.
    const uint32_t r = IsSeeded() ? SystemDraw() : 0;
    FillOrbits(v, 255, v->planets, 0);
    for (WorldDesc& p : v->planets)
        p.moonCount = 0;
    if (IsSeeded()) {
        uint8_t special = PlaceTemperatePlanet(v);
        if (special >= v->sun.moonCount)
            special = 0;
        v->sun.specialPlanet = special;
        v->planets[special].type = uint8_t(RandomTemperateType() | SHIELDED_WORLD);
        AssignMoonCounts(v);
        // Set after AssignMoonCounts so that this count stands. A draw of 10 gives two moons, 11
        // gives one.
        v->planets[special].moonCount = r % 5 == 0 ? 2 : 1;
    } else {
        WorldDesc* p = &v->planets[0];
        p->type = kShieldedWater;
        PlaceOnFixedOrbit(p, 588, false);
        if (IsExtendedGame())
            p->moonCount = 1;
    }
    return 1;
}

int ColonyMakeMoons(SystemVisit* v, WorldDesc* planet)
{
    MakeDefaultMoons(v, planet);
    // The count check keeps moons[0] from being typed when the planet has no moon.
    if (!IsSeeded() && IsExtendedGame() && AtSpecialPlanet(v, planet) && planet->moonCount > 0)
        v->moons[0].type = 27;
    return 1;
}

int ColonyMakeName(SystemVisit* v, WorldDesc* planet)
{
    MakeDefaultName(v, planet);
    if (AtSpecialPlanet(v, planet))
        SetSpecialPlanetName(planet, kColonyName);
    return 1;
}

int ColonyMakeWorldData(SystemVisit* v, WorldDesc* world)
{
    if (!AtSpecialPlanet(v, world))
        return MakeDefaultWorldData(v, world);
    WorldData* d = &v->worldData;
    GenerateWorldData(d, world);
    // These values must follow GenerateWorldData, which fills the same record.
    d->tectonics = 0;
    d->weather = 0;
    d->atmosphere = 49;
    d->temperature = 28;
    return 1;
}

}  // namespace

const SystemGeneratorSet ColonyGeneratorSet = {
    ColonySetUpGroups, RestoreDefaultGroups, SaveDefaultGroups,   ColonyMakePlanets, ColonyMakeMoons,
    ColonyMakeName,    ColonyMakeWorldData,  MakeDefaultMinerals, MakeNoNodes,       MakeDefaultLife,
    KeepNode,          TakeNoNode,           KeepNode,
};
