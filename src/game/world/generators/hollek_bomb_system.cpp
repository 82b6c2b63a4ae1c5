// The HOLLEK home (plot 36), a water world in ruins that the HOLLEK guard,
// and the bomb system (plot 22), whose moon holds the HOLLEK bomb under
// the guard of the HOLLEK and the HARNASK; nothing else flies there until
// the bomb is taken.
#include "core/options/option_globals.h"
#include "game/world/generators/artifact_sets.h"
#include "game/world/ip_groups.h"
#include "game/world/special_systems.h"
#include "game/world/system_generation.h"
#include "game/world/battle_groups.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_globals.h"
#include "game/state/game_state.h"
#include "game/state/kernel_globals.h"
#include "game/state/link_queue.h"

namespace {

// Joins a home plot and a bomb plot in one set of hooks, told apart by AtHome and AtBombMoon. The
// HOLLEK_BOMB state drives the second: while it is unset the system is emptied of ships, the moon
// is guarded and holds one node, and taking the node sets it, after which the moon gets default
// data. HollekMakePlanets must have chosen the special planet and moon before the other hooks can
// recognise them.
constexpr uint8_t kBombPlot = 22, kHomePlot = 36;
constexpr uint8_t kWater = 42;
constexpr int kHollekHomeName = 445;

bool AtHome(const SystemVisit* v, const WorldDesc* w) { return CurrentPlotId() == kHomePlot && AtSpecialPlanet(v, w); }
bool AtBombMoon(const SystemVisit* v, const WorldDesc* w) { return CurrentPlotId() == kBombPlot && AtSpecialMoon(v, w); }
bool BombThere(void) { return !HasKey("HOLLEK_BOMB"); }

int HollekSetUpGroups(SystemVisit* v)
{
    if (CurrentPlotId() == kBombPlot && BombThere()) {
        // No stored group and an empty queue: the guards are met through HollekMakeWorldData
        // instead of as ships in the system.
        GlobData.battleGroupRef = 0;
        ReinitQueue(&GlobData.ipGroupQueue);
        if (g_spaceMusicOn)
            FindSystemOwnerRace();
        return 1;
    }
    return SetUpDefaultGroups(v);
}

int HollekMakePlanets(SystemVisit* v)
{
    const uint8_t plot = CurrentPlotId();
    if (plot == kHomePlot) {
        MakeDefaultPlanets(v);
        if (IsSeeded())
            MakeTemperateSpecial(v);
        else
            MakeFixedSpecial(v, kWater, 1, 890);
        return 1;
    }
    if (plot != kBombPlot)
        return MakeDefaultPlanets(v);
    // Index 1 is the second moon, so the planet needs at least two.
    const uint8_t specialMoon = 1;
    v->sun.specialMoon = specialMoon;
    if (!IsSeeded()) {
        MakeDefaultPlanets(v);
    } else {
        // Gives 6, 7 or 8 planets, so index 5 below is in range for any draw.
        const uint8_t count = uint8_t(6 + SystemDraw() % 3);
        v->sun.moonCount = count;
        FillOrbits(v, count, v->planets, 0);
        v->sun.specialPlanet = 5;
        if (g_optSeedType >= 2)
            MakeGasGiantSpecial(v);
        else
            v->planets[5].type = RandomPlanetType(16);
        AssignMoonCounts(v);
    }
    // The bomb's moon must exist, in the fixed layout too.
    KeepSpecialPlanet(v, IsSeeded() ? v->sun.specialPlanet : 5, specialMoon + 1);
    return 1;
}

int HollekMakeName(SystemVisit* v, WorldDesc* planet)
{
    MakeDefaultName(v, planet);
    // This home's bit is 0x80, bit 7; the other bits of KNOW_HOMEWORLD do not matter here.
    if (AtHome(v, planet) && (getGameState("KNOW_HOMEWORLD") & 0x80))
        SetSpecialPlanetName(planet, kHollekHomeName);
    return 1;
}

int HollekMakeWorldData(SystemVisit* v, WorldDesc* world)
{
    const bool home = AtHome(v, world);
    // With the bomb gone, the moon falls through to the default world data.
    const bool bomb = AtBombMoon(v, world) && BombThere();
    if (!home && !bomb)
        return MakeDefaultWorldData(v, world);
    // HOLLEK_HAVE_QUARREX lifts the HOLLEK guard from the bomb moon but not from the home. This
    // encounter ends the visit whatever its outcome.
    if ((home || !HasKey("HOLLEK_HAVE_QUARREX")) && StartRaceTracking(RACE_HOLLEK)) {
        RunGuardEncounter(v, GuardEncounter{RACE_HOLLEK, 0, true, true, home ? AT_HOMEWORLD : AT_SPECIAL_WORLD,
                                            RACE_HOLLEK});
        v->noOrbit = 1;
        return 1;
    }
    if (bomb) {
        // The second guard is reached only when the first did not apply. Its ship count depends on
        // difficulty, with 5, 4 and 14 as the choices.
        if (!HasKey("BOMB_UNPROTECTED") && StartRaceTracking(RACE_HARNASK)) {
            const uint16_t ships = ByDifficulty(5, 4, 14);
            const GuardEncounter g{RACE_HARNASK, ships, false, true, AT_SPECIAL_WORLD, RACE_HARNASK};
            if (RunGuardEncounter(v, g) == GUARDS_STOPPED_US) {
                v->noOrbit = 1;
                return 1;
            }
            v->bevelStale = 1;
            // Recorded so that a return visit, before the bomb is taken, does not face the HARNASK
            // again.
            setGameState("BOMB_UNPROTECTED", 1);
        }
        PrepareArtifact(v, "graphics.hollekbomb", "text.hollekbomb", 0);
    } else {
        PrepareRuins(v, "text.ruins", 0);
    }
    MakeDefaultWorldData(v, world);
    // Only the home is softened; the bomb moon keeps its generated hazards.
    if (home)
        SoftenHazards(v, 1, 1);
    return 1;
}

uint16_t HollekMakeEnergyNodes(SystemVisit* v, WorldDesc* world, uint16_t n, SurfaceNode* node)
{
    if (AtHome(v, world))
        return MakeSixteenEnergyNodes(v, world, n, node);
    // Once the bomb is taken this falls through to 0, so no node is offered on a later landing.
    if (AtBombMoon(v, world) && BombThere())
        return MakeOneEnergyNode(v, world, n, node);
    return 0;
}

int HollekTakeEnergy(SystemVisit* v, WorldDesc* world, uint16_t)
{
    if (AtHome(v, world))
        return TakeRuinsPage(v);
    if (!AtBombMoon(v, world))
        return 0;
    TakeArtifact(v, "HOLLEK_BOMB", "HOLLEK_BOMB_ON_SHIP");
    // Taking the bomb also changes how the HARNASK stand: their manner becomes 1 and both visit
    // counters start again from 0.
    setGameState("HARNASK_MANNER", 1);
    setGameState("HARNASK_VISITS", 0);
    setGameState("HARNASK_HOME_VISITS", 0);
    return 1;
}

}  // namespace

const SystemGeneratorSet HollekBombGeneratorSet = {
    HollekSetUpGroups, RestoreDefaultGroups, SaveDefaultGroups,   HollekMakePlanets,     MakeDefaultMoons,
    HollekMakeName,    HollekMakeWorldData,  MakeDefaultMinerals, HollekMakeEnergyNodes, MakeDefaultLife,
    KeepNode,          HollekTakeEnergy,     KeepNode,
};
