// The HARNASK home (plot 21): a dust world, innermost in the fixed layout,
// whose ruins hold the rosy sphere once the HARNASK are gone.
#include "core/options/option_globals.h"
#include "game/world/generators/special_sets.h"
#include "game/world/ip_groups.h"
#include "game/world/planet_side_state.h"
#include "game/world/special_systems.h"
#include "game/world/system_generation.h"
#include "game/state/game_state.h"

namespace {

// Builds the system around one special planet and hands out its single treasure.
// HarnaskMakePlanets records that planet in v->sun.specialPlanet, which the name, world data and
// energy hooks test. ROSY_SPHERE is passed to ArriveAtRuinedHome on arrival and set by
// HarnaskTakeEnergy at the first pickup.
constexpr uint8_t kDust = 23;
constexpr int kHarnaskHomeName = 446;

int HarnaskMakePlanets(SystemVisit* v)
{
    MakeDefaultPlanets(v);
    if (IsSeeded()) {
        if (v->sun.moonCount == 0)
            return 1;
        uint8_t special = PlaceTemperatePlanet(v);
        // Guards the array access below: with 3 planets, an index of 3 or more becomes 0.
        if (special >= v->sun.moonCount)
            special = 0;
        v->sun.specialPlanet = special;
        v->planets[special].type = RandomDustType();
        return 1;
    }
    v->sun.specialPlanet = 0;
    // Done before slot 0 is changed, so the dust type, moon count and orbit go to the planet that
    // ends up first.
    InsertPlanetCopyFirst(v);
    WorldDesc* p = &v->planets[0];
    p->type = kDust;
    p->moonCount = 0;
    PlaceAtAngle(p, 256, 24);
    return 1;
}

int HarnaskMakeName(SystemVisit* v, WorldDesc* planet)
{
    MakeDefaultName(v, planet);
    // KNOW_HOMEWORLD is read as a set of bits; this home's is 0x400, bit 10. Until it is set the
    // default name stays.
    if (AtSpecialPlanet(v, planet) && (getGameState("KNOW_HOMEWORLD") & 0x400))
        SetSpecialPlanetName(planet, kHarnaskHomeName);
    return 1;
}

int HarnaskMakeWorldData(SystemVisit* v, WorldDesc* world)
{
    if (!AtSpecialPlanet(v, world))
        return MakeDefaultWorldData(v, world);
    // False stops the visit before any world data is made.
    if (!ArriveAtRuinedHome(v, RACE_HARNASK, "text.sphere", "ROSY_SPHERE"))
        return 1;
    MakeDefaultWorldData(v, world);
    SoftenHazards(v, 2, 3);
    return 1;
}

uint16_t HarnaskMakeEnergyNodes(SystemVisit* v, WorldDesc* world, uint16_t n, SurfaceNode* node)
{
    return AtSpecialPlanet(v, world) ? MakeSixteenEnergyNodes(v, world, n, node) : 0;
}

int HarnaskTakeEnergy(SystemVisit* v, WorldDesc* world, uint16_t)
{
    if (!AtSpecialPlanet(v, world))
        return 0;
    ShowReportPage(v);
    // Later nodes still show their page, but neither call for takeoff nor set the states a second
    // time.
    if (!getGameState("ROSY_SPHERE")) {
        RequestLanderTakeoff();
        setGameState("ROSY_SPHERE", 1);
        setGameState("ROSY_SPHERE_ON_SHIP", 1);
    }
    return 0;
}

}  // namespace

const SystemGeneratorSet HarnaskGeneratorSet = {
    SetUpDefaultGroups, RestoreDefaultGroups, SaveDefaultGroups,   HarnaskMakePlanets,     MakeDefaultMoons,
    HarnaskMakeName,    HarnaskMakeWorldData, MakeDefaultMinerals, HarnaskMakeEnergyNodes, MakeDefaultLife,
    KeepNode,           HarnaskTakeEnergy,    KeepNode,
};
