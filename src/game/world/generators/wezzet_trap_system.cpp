// The WEZZET trap (plot 54): a pleasant telluric world where the WEZZET
// lie in wait.
#include "core/options/option_globals.h"
#include "game/world/generators/artifact_sets.h"
#include "game/world/ip_groups.h"
#include "game/world/special_systems.h"
#include "game/world/system_generation.h"

namespace {

constexpr uint8_t kTelluric = 43;

// The default planets must exist before either helper picks the special one. A seeded game takes a
// temperate world, otherwise a telluric planet is fixed in place.
int TrapMakePlanets(SystemVisit* v)
{
    MakeDefaultPlanets(v);
    if (IsSeeded())
        MakeTemperateSpecial(v);
    else
        MakeFixedSpecial(v, kTelluric, 1, 1039);
    return 1;
}

// The default data is made first for each world, so the values set afterwards for the special
// planet are not overwritten.
int TrapMakeWorldData(SystemVisit* v, WorldDesc* world)
{
    MakeDefaultWorldData(v, world);
    if (!AtSpecialPlanet(v, world))
        return 1;
    // A seeded game keeps the air and temperature it was given; the hazards are softened in both
    // cases.
    if (!IsSeeded()) {
        v->worldData.atmosphere = 100;
        v->worldData.temperature = 35;
    }
    SoftenHazards(v, 1, 3);
    return 1;
}

}  // namespace

const SystemGeneratorSet WezzetTrapGeneratorSet = {
    SetUpDefaultGroups, RestoreDefaultGroups, SaveDefaultGroups,   TrapMakePlanets, MakeDefaultMoons,
    MakeDefaultName,    TrapMakeWorldData,    MakeDefaultMinerals, MakeNoNodes,     MakeDefaultLife,
    KeepNode,           TakeNoNode,           KeepNode,
};
