// Two homes that their race guards while it lives, with plain ruins once
// it is gone: the CORVATH home (plot 38) and the GOSTRANE home (plot 52).
#include "core/options/option_globals.h"
#include "game/world/generators/special_sets.h"
#include "game/world/ip_groups.h"
#include "game/world/special_systems.h"
#include "game/world/system_generation.h"

namespace {

// Gives two plots the same behaviour from two small records. MakeHomePlanets places the home and
// stores its index in v->sun.specialPlanet; the world data hooks then let ArriveAtRuinedHome
// decide whether the visit goes on, and RuinsNodes and RuinsPage serve the ruins on that planet
// for both sets. Planets elsewhere in the system get default world data and no energy nodes.
constexpr uint8_t kWater = 42, kPrimordial = 38;

// The fixed layout of a home. MakeHomePlanets uses type, moons and radius only in an unseeded
// game.
struct Home {
    uint16_t race;
    uint8_t type;
    int moons;  // -1: as generated
    int radius;
};
constexpr Home kCorvath{RACE_CORVATH, kWater, 1, 542};
constexpr Home kGostrane{RACE_GOSTRANE, kPrimordial, -1, 1044};

int MakeHomePlanets(SystemVisit* v, const Home& home)
{
    MakeDefaultPlanets(v);
    // Without planets nothing below has a valid slot to write to.
    if (v->sun.moonCount == 0)
        return 1;
    if (IsSeeded()) {
        uint8_t special = PlaceTemperatePlanet(v);
        if (special >= v->sun.moonCount)
            special = 0;
        v->sun.specialPlanet = special;
        // A seeded home takes a random temperate type and keeps its generated moon count, whatever
        // the record says.
        v->planets[special].type = RandomTemperateType();
        return 1;
    }
    v->sun.specialPlanet = 0;
    WorldDesc* p = &v->planets[0];
    p->type = home.type;
    // A negative count leaves the default moons: GOSTRANE's -1 changes nothing, CORVATH's 1
    // replaces the count.
    if (home.moons >= 0)
        p->moonCount = uint8_t(home.moons);
    PlaceOnFixedOrbit(p, home.radius, false);
    return 1;
}

int CorvathMakePlanets(SystemVisit* v) { return MakeHomePlanets(v, kCorvath); }
int GostraneMakePlanets(SystemVisit* v) { return MakeHomePlanets(v, kGostrane); }

int CorvathMakeWorldData(SystemVisit* v, WorldDesc* world)
{
    if (AtSpecialPlanet(v, world) && !ArriveAtRuinedHome(v, RACE_CORVATH, "text.ruins", nullptr))
        return 1;
    return MakeDefaultWorldData(v, world);
}

int GostraneMakeWorldData(SystemVisit* v, WorldDesc* world)
{
    if (!AtSpecialPlanet(v, world))
        return MakeDefaultWorldData(v, world);
    // On false the world data is never made for this visit, so hazards are not softened either.
    if (!ArriveAtRuinedHome(v, RACE_GOSTRANE, "text.ruins", nullptr))
        return 1;
    MakeDefaultWorldData(v, world);
    // Softening adjusts data that the line before has just produced; swapped, the default making
    // would undo it.
    SoftenHazards(v, 3, 2);
    return 1;
}

uint16_t RuinsNodes(SystemVisit* v, WorldDesc* world, uint16_t n, SurfaceNode* node)
{
    return AtSpecialPlanet(v, world) ? MakeSixteenEnergyNodes(v, world, n, node) : 0;
}

// Pages are given on the same planet where RuinsNodes places its nodes, and 0 is returned
// elsewhere.
int RuinsPage(SystemVisit* v, WorldDesc* world, uint16_t) { return AtSpecialPlanet(v, world) ? TakeRuinsPage(v) : 0; }

}  // namespace

const SystemGeneratorSet CorvathGeneratorSet = {
    SetUpDefaultGroups, RestoreDefaultGroups, SaveDefaultGroups,   CorvathMakePlanets, MakeDefaultMoons,
    MakeDefaultName,    CorvathMakeWorldData, MakeDefaultMinerals, RuinsNodes,         MakeDefaultLife,
    KeepNode,           RuinsPage,            KeepNode,
};

const SystemGeneratorSet GostraneGeneratorSet = {
    SetUpDefaultGroups, RestoreDefaultGroups,  SaveDefaultGroups,   GostraneMakePlanets, MakeDefaultMoons,
    MakeDefaultName,    GostraneMakeWorldData, MakeDefaultMinerals, RuinsNodes,          MakeDefaultLife,
    KeepNode,           RuinsPage,             KeepNode,
};
