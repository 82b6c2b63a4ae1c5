// The MEVVIK protector (plot 25), kept on a gas giant's moon by the PLIM,
// and the PLIM home in ruins (plot 40).
#include "core/options/option_globals.h"
#include "game/world/generators/artifact_sets.h"
#include "game/world/ip_groups.h"
#include "game/world/special_systems.h"
#include "game/world/system_generation.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_globals.h"
#include "game/state/game_state.h"

namespace {

constexpr uint8_t kDevicePlot = 25, kHomePlot = 40;
constexpr uint8_t kWater = 42;
// Both are indices counted from 0, so the moon with index 2 needs a planet with three moons. That
// is why MevvikMakePlanets passes kDeviceMoon + 1 to KeepSpecialPlanet.
constexpr uint8_t kDevicePlanet = 1, kDeviceMoon = 2;

bool AtHome(const SystemVisit* v, const WorldDesc* w) { return CurrentPlotId() == kHomePlot && AtSpecialPlanet(v, w); }
bool AtDeviceMoon(const SystemVisit* v, const WorldDesc* w)
{
    return CurrentPlotId() == kDevicePlot && AtSpecialMoon(v, w);
}
// The key doubles as the record of the pickup: once it is set, the moon gets no guards, no
// artifact and no node, and is treated as an ordinary world.
bool DeviceThere(void) { return !HasKey("MEVVIK_PROTECTOR"); }

int MevvikMakePlanets(SystemVisit* v)
{
    const uint8_t plot = CurrentPlotId();
    if (plot == kHomePlot) {
        MakeDefaultPlanets(v);
        if (IsSeeded())
            MakeTemperateSpecial(v);
        else
            MakeFixedSpecial(v, kWater, 0, 798);
        return 1;
    }
    if (plot != kDevicePlot)
        return MakeDefaultPlanets(v);
    v->sun.specialPlanet = kDevicePlanet;
    v->sun.specialMoon = kDeviceMoon;
    if (!IsSeeded()) {
        MakeDefaultPlanets(v);
    } else {
        // Only seed type 1 draws its own planet count, 2 + draw % 7, which gives 2 to 8. A draw of
        // 13 gives 8, and even the lowest count leaves room for kDevicePlanet, index 1. Other seed
        // types pass 255 on to FillOrbits and leave moonCount alone here.
        uint8_t count = 255;
        if (g_optSeedType == 1) {
            count = uint8_t(2 + SystemDraw() % 7);
            v->sun.moonCount = count;
        }
        FillOrbits(v, count, v->planets, 0);
        if (g_optSeedType >= 2)
            MakeGasGiantSpecial(v);
        else
            v->planets[kDevicePlanet].type = RandomPlanetType(16);
        AssignMoonCounts(v);
    }
    // The protector's moon must exist, in the fixed layout too.
    KeepSpecialPlanet(v, v->sun.specialPlanet, kDeviceMoon + 1);
    return 1;
}

int MevvikMakeMoons(SystemVisit* v, WorldDesc* planet)
{
    MakeDefaultMoons(v, planet);
    if (IsExtendedGame() && CurrentPlotId() == kDevicePlot && AtSpecialPlanet(v, planet) &&
        v->sun.specialMoon < planet->moonCount)
        v->moons[v->sun.specialMoon].type = RandomGemType();
    return 1;
}

int MevvikMakeWorldData(SystemVisit* v, WorldDesc* world)
{
    const bool home = AtHome(v, world);
    const bool device = AtDeviceMoon(v, world) && DeviceThere();
    if (!home && !device)
        return MakeDefaultWorldData(v, world);
    // At the home the guards are tried on every arrival, whatever the flag says. At the device
    // moon they are tried only until MEVVIK_UNPROTECTED is set. If StartRaceTracking fails, the
    // arrival goes on as if there were no guards.
    if ((home || !HasKey("MEVVIK_UNPROTECTED")) && StartRaceTracking(RACE_PLIM)) {
        const GuardEncounter g{RACE_PLIM, uint16_t(home ? 0 : 14), true, true, home ? AT_HOMEWORLD : AT_SPECIAL_WORLD,
                               RACE_PLIM};
        // The flag is read a second time on purpose. At the moon it was unset on the way in, so
        // finding it set now means it changed during the encounter, and the arrival may go on to
        // the device even though the result was a stop. At the home a stop always ends the
        // arrival.
        if (RunGuardEncounter(v, g) == GUARDS_STOPPED_US &&
            (EncounterInterrupted() || home || !HasKey("MEVVIK_UNPROTECTED"))) {
            v->noOrbit = 1;
            return 1;
        }
        v->bevelStale = 1;
    }
    setGameState("MEVVIK_UNPROTECTED", 1);
    if (device)
        PrepareArtifact(v, "graphics.mevvikdevice", "text.mevvikdevice", 0);
    else
        PrepareRuins(v, "text.ruins", 0);
    MakeDefaultWorldData(v, world);
    if (device)
        SoftenHazards(v, 0, 0);
    else
        SoftenHazards(v, 1, 3);
    return 1;
}

uint16_t MevvikMakeEnergyNodes(SystemVisit* v, WorldDesc* world, uint16_t n, SurfaceNode* node)
{
    // The two places belong to different plots, so at most one of these tests can hold, and their
    // order does not matter.
    if (AtDeviceMoon(v, world) && DeviceThere())
        return MakeOneEnergyNode(v, world, n, node);
    if (AtHome(v, world))
        return MakeSixteenEnergyNodes(v, world, n, node);
    return 0;
}

int MevvikTakeEnergy(SystemVisit* v, WorldDesc* world, uint16_t)
{
    if (AtDeviceMoon(v, world))
        return TakeArtifact(v, "MEVVIK_PROTECTOR", "MEVVIK_PROTECTOR_ON_SHIP");
    if (AtHome(v, world))
        return TakeRuinsPage(v);
    return 0;
}

}  // namespace

const SystemGeneratorSet MevvikGeneratorSet = {
    SetUpDefaultGroups, RestoreDefaultGroups, SaveDefaultGroups,   MevvikMakePlanets,     MevvikMakeMoons,
    MakeDefaultName,    MevvikMakeWorldData,  MakeDefaultMinerals, MevvikMakeEnergyNodes, MakeDefaultLife,
    KeepNode,           MevvikTakeEnergy,     KeepNode,
};
