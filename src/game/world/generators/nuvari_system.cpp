// The NUVARI home (plot 37): a water world with two moons whose ruins hold
// the quarrex once the NUVARI are gone.
#include "core/options/option_globals.h"
#include "game/world/generators/special_sets.h"
#include "game/world/ip_groups.h"
#include "game/world/planet_side_state.h"
#include "game/world/special_systems.h"
#include "game/world/system_generation.h"
#include "game/state/game_state.h"

namespace {

constexpr uint8_t kWater = 42;
constexpr int kNuvariHomeName = 443;

int NuvariMakePlanets(SystemVisit* v)
{
    MakeDefaultPlanets(v);
    if (v->sun.moonCount == 0)
        return 1;
    if (IsSeeded()) {
        uint8_t special = PlaceTemperatePlanet(v);
        // As the index must lie below the planet count, anything else falls back to planet 0,
        // which the check above has shown to exist.
        if (special >= v->sun.moonCount)
            special = 0;
        v->sun.specialPlanet = special;
        v->planets[special].type = RandomTemperateType();
    } else {
        // The fixed layout sets type, moon count and orbit itself. The seeded branch changes only
        // the type and keeps the moons that MakeDefaultPlanets gave.
        v->sun.specialPlanet = 0;
        WorldDesc* p = &v->planets[0];
        p->type = kWater;
        p->moonCount = 2;
        PlaceOnFixedOrbit(p, 778, false);
    }
    return 1;
}

int NuvariMakeName(SystemVisit* v, WorldDesc* planet)
{
    MakeDefaultName(v, planet);
    // The name appears once the counter reaches 3; at 0, 1 or 2 the planet keeps its default name.
    if (AtSpecialPlanet(v, planet) && getGameState("NUVARI_STACK1") > 2)
        SetSpecialPlanetName(planet, kNuvariHomeName);
    return 1;
}

int NuvariMakeWorldData(SystemVisit* v, WorldDesc* world)
{
    // A zero result from ArriveAtRuinedHome means that the arrival is finished, so no world data
    // is made. Otherwise the home goes through the same default path as other worlds.
    if (AtSpecialPlanet(v, world) && !ArriveAtRuinedHome(v, RACE_NUVARI, "text.quarrex", "QUARREX_CONDITION"))
        return 1;
    return MakeDefaultWorldData(v, world);
}

uint16_t NuvariMakeEnergyNodes(SystemVisit* v, WorldDesc* world, uint16_t n, SurfaceNode* node)
{
    return AtSpecialPlanet(v, world) ? MakeSixteenEnergyNodes(v, world, n, node) : 0;
}

int NuvariTakeEnergy(SystemVisit* v, WorldDesc* world, uint16_t)
{
    if (!AtSpecialPlanet(v, world))
        return 0;
    ShowReportPage(v);
    // The report page is shown at each pickup, but the takeoff is requested only at the first one,
    // because QUARREX_CONDITION is set along with it.
    if (!getGameState("QUARREX_CONDITION")) {
        RequestLanderTakeoff();
        setGameState("QUARREX_CONDITION", 1);
    }
    return 0;
}

}  // namespace

const SystemGeneratorSet NuvariGeneratorSet = {
    SetUpDefaultGroups, RestoreDefaultGroups, SaveDefaultGroups,   NuvariMakePlanets,     MakeDefaultMoons,
    NuvariMakeName,     NuvariMakeWorldData,  MakeDefaultMinerals, NuvariMakeEnergyNodes, MakeDefaultLife,
    KeepNode,           NuvariTakeEnergy,     KeepNode,
};
