// The OMBERLUX home (plot 20): a red gas giant where they speak from their
// laboratories; the flagship never orbits it.
#include "core/options/option_globals.h"
#include "game/world/generators/special_sets.h"
#include "game/world/ip_groups.h"
#include "game/world/special_systems.h"
#include "game/world/system_generation.h"
#include "game/state/game_hooks.h"
#include "game/state/game_state.h"

namespace {

constexpr uint8_t kRedGas = 56;
constexpr int kOmberluxHomeName = 441;

int OmberluxMakePlanets(SystemVisit* v)
{
    MakeDefaultPlanets(v);
    if (v->sun.moonCount == 0)
        return 1;
    if (IsSeeded()) {
        // MakeGasGiantSpecial does the whole choice for seeded games; the index, type and moon
        // count below apply to the fixed layout alone.
        MakeGasGiantSpecial(v);
        return 1;
    }
    // Prefers index 3, the fourth planet, and takes the outermost one in smaller systems: 6
    // planets give 3, while 2 give 1. The check for no planets above keeps moonCount - 1 from
    // dropping below 0.
    const uint8_t special = uint8_t(v->sun.moonCount > 3 ? 3 : v->sun.moonCount - 1);
    v->sun.specialPlanet = special;
    v->planets[special].type = kRedGas;
    v->planets[special].moonCount = 1;
    return 1;
}

int OmberluxMakeName(SystemVisit* v, WorldDesc* planet)
{
    MakeDefaultName(v, planet);
    if (AtSpecialPlanet(v, planet) && getGameState("OMBERLUX_HOME_VISITS"))
        SetSpecialPlanetName(planet, kOmberluxHomeName);
    return 1;
}

int OmberluxMakeWorldData(SystemVisit* v, WorldDesc* world)
{
    if (!AtSpecialPlanet(v, world))
        return MakeDefaultWorldData(v, world);
    // The talk replaces the orbit, so no world data is made for the home. This fits the generator
    // set below, which uses MakeNoNodes and TakeNoNode.
    Hook_startConversation(CONVERSATION_OMBERLUX_HOME);
    v->noOrbit = 1;
    return 1;
}

}  // namespace

const SystemGeneratorSet OmberluxGeneratorSet = {
    SetUpDefaultGroups, RestoreDefaultGroups,  SaveDefaultGroups,   OmberluxMakePlanets, MakeDefaultMoons,
    OmberluxMakeName,   OmberluxMakeWorldData, MakeDefaultMinerals, MakeNoNodes,         MakeDefaultLife,
    KeepNode,           TakeNoNode,            KeepNode,
};
