// The DRAVVI home (plot 35): a water world whose ruins hold the clear
// spindle once the DRAVVI are gone.
#include "core/options/option_globals.h"
#include "game/world/generators/special_sets.h"
#include "game/world/ip_groups.h"
#include "game/world/planet_side_state.h"
#include "game/world/special_systems.h"
#include "game/world/system_generation.h"
#include "game/state/game_state.h"

namespace {

// Builds the system and settles what a landing party finds on its special planet.
// DravviMakePlanets stores the planet's index in v->sun.specialPlanet, and the later hooks act on
// that planet alone, leaving others to the defaults or to no nodes. The CLEAR_SPINDLE state links
// arrival, where it is handed to ArriveAtRuinedHome, with pickup, where it is set.
constexpr uint8_t kWater = 42;

int DravviMakePlanets(SystemVisit* v)
{
    MakeDefaultPlanets(v);
    v->sun.specialPlanet = 0;
    // The sun's moonCount is its number of planets; with none there is no planets[0] to change.
    if (v->sun.moonCount == 0)
        return 1;
    if (g_optSeedType == 1) {
        PullInnerPlanetIn(v);
        v->planets[0].type = RandomTemperateType();
    } else if (g_optSeedType >= 2) {
        uint8_t special = PlaceTemperatePlanet(v);
        // An index past the last planet falls back to the first: with 4 planets, 4 or more becomes
        // 0.
        if (special >= v->sun.moonCount)
            special = 0;
        v->sun.specialPlanet = special;
        v->planets[special].type = RandomTemperateType();
    } else {
        WorldDesc* p = &v->planets[0];
        p->type = kWater;
        p->moonCount = 1;
        PlaceOnFixedOrbit(p, 532, false);
    }
    return 1;
}

int DravviMakeWorldData(SystemVisit* v, WorldDesc* world)
{
    // A false result ends the hook before the default world data is made; other planets skip the
    // check because of the short circuit.
    if (AtSpecialPlanet(v, world) && !ArriveAtRuinedHome(v, RACE_DRAVVI, "text.spindle", "CLEAR_SPINDLE"))
        return 1;
    return MakeDefaultWorldData(v, world);
}

uint16_t DravviMakeEnergyNodes(SystemVisit* v, WorldDesc* world, uint16_t n, SurfaceNode* node)
{
    return AtSpecialPlanet(v, world) ? MakeSixteenEnergyNodes(v, world, n, node) : 0;
}

int DravviTakeEnergy(SystemVisit* v, WorldDesc* world, uint16_t)
{
    if (!AtSpecialPlanet(v, world))
        return 0;
    ShowReportPage(v);
    // Each node shows a page, but the takeoff and both state changes happen only while the spindle
    // is untaken.
    if (!getGameState("CLEAR_SPINDLE")) {
        RequestLanderTakeoff();
        setGameState("CLEAR_SPINDLE", 1);
        setGameState("CLEAR_SPINDLE_ON_SHIP", 1);
    }
    return 0;
}

}  // namespace

const SystemGeneratorSet DravviGeneratorSet = {
    SetUpDefaultGroups, RestoreDefaultGroups, SaveDefaultGroups,   DravviMakePlanets,     MakeDefaultMoons,
    MakeDefaultName,    DravviMakeWorldData,  MakeDefaultMinerals, DravviMakeEnergyNodes, MakeDefaultLife,
    KeepNode,           DravviTakeEnergy,     KeepNode,
};
