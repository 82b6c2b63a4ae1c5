// The LYSSANE home (plot 18): a shielded water world with its ruins and a
// station moon where the LYSSANE speak, or whose report tells of them once
// they are gone.
#include "core/options/option_globals.h"
#include "core/startup/startup_globals.h"
#include "game/world/generators/special_sets.h"
#include "game/world/ip_groups.h"
#include "game/world/special_systems.h"
#include "game/world/system_generation.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_hooks.h"
#include "game/state/game_state.h"

namespace {

constexpr uint8_t kWater = 42;
// LyssaneMakeMoons picks between these two station types with IsRaceDead(RACE_LYSSANE), so the
// moon matches what LyssaneMakeWorldData does on arrival: a report when they are dead, a talk when
// they are not.
constexpr uint8_t kDeadBase = 253, kLiveBase = 255;
constexpr int kLyssaneHomeName = 444;

int LyssaneMakePlanets(SystemVisit* v)
{
    MakeDefaultPlanets(v);
    v->sun.specialMoon = 0;
    // The sun's moonCount is its number of planets. With none there is no planets[0] to fall back
    // on, so the special planet stays unset here.
    if (v->sun.moonCount == 0)
        return 1;
    if (IsSeeded()) {
        uint8_t special = PlaceTemperatePlanet(v);
        // An index at or past the planet count names a slot outside this system, so planet 0 is
        // used instead: with 4 planets, a result of 4 or more becomes 0.
        if (special >= v->sun.moonCount)
            special = 0;
        v->sun.specialPlanet = special;
        WorldDesc* p = &v->planets[special];
        p->type = RandomTemperateType();
        // specialMoon is 0, so one moon is enough to give the station a place. A planet that
        // already has moons keeps its count.
        if (p->moonCount == 0)
            p->moonCount = 1;
    } else {
        v->sun.specialPlanet = 0;
        v->planets[0].type = kWater;
        v->planets[0].moonCount = 1;
    }
    // The shield bit is added after both branches have assigned the type, because a later plain
    // assignment would wipe it out.
    if (!IsRaceDead(RACE_LYSSANE))
        v->planets[v->sun.specialPlanet].type |= SHIELDED_WORLD;
    return 1;
}

int LyssaneMakeMoons(SystemVisit* v, WorldDesc* planet)
{
    MakeDefaultMoons(v, planet);
    if (!AtSpecialPlanet(v, planet) || v->sun.specialMoon >= planet->moonCount)
        return 1;
    WorldDesc* moon = &v->moons[v->sun.specialMoon];
    moon->type = IsRaceDead(RACE_LYSSANE) ? kDeadBase : kLiveBase;
    // Seed type 1 keeps the orbit made by MakeDefaultMoons. The others get a fixed spot straight
    // along x, at 35 for a ResolutionFactor of 0 and 140 for a factor of 2.
    if (g_optSeedType != 1) {
        const int radius = 35 << ResolutionFactor;
        moon->orbitRadius = int16_t(radius);
        moon->x = int16_t(radius);
        moon->y = 0;
        SetOrbitSpeed(moon, 1, uint16_t(moon->seed >> 16));
    }
    return 1;
}

int LyssaneMakeName(SystemVisit* v, WorldDesc* planet)
{
    MakeDefaultName(v, planet);
    if (AtSpecialPlanet(v, planet) &&
        (getGameState("LYSSANE_HOME_VISITS") || getGameState("LYSSANE_KNOW_ABOUT_WEZZET")))
        SetSpecialPlanetName(planet, kLyssaneHomeName);
    return 1;
}

int LyssaneMakeWorldData(SystemVisit* v, WorldDesc* world)
{
    if (AtSpecialPlanet(v, world)) {
        PrepareRuins(v, "text.ruins", 0);
        MakeDefaultWorldData(v, world);
        // These fixed values are written after the default data so that they are the ones left
        // standing.
        v->worldData.temperature = 19;
        v->worldData.atmosphere = 45;
        SoftenHazards(v, 0, 0);
        return 1;
    }
    if (AtSpecialMoon(v, world)) {
        if (IsRaceDead(RACE_LYSSANE)) {
            ShowArrivalReport(v, "text.lyssanebase", 0);
        } else {
            // The talk takes the place of an orbit: no world data is made on this path, and
            // noOrbit tells the caller so.
            Hook_startConversation(RACE_LYSSANE);
            v->noOrbit = 1;
        }
        return 1;
    }
    return MakeDefaultWorldData(v, world);
}

uint16_t LyssaneMakeEnergyNodes(SystemVisit* v, WorldDesc* world, uint16_t n, SurfaceNode* node)
{
    return AtSpecialPlanet(v, world) ? MakeSixteenEnergyNodes(v, world, n, node) : 0;
}

int LyssaneTakeEnergy(SystemVisit* v, WorldDesc* world, uint16_t)
{
    return AtSpecialPlanet(v, world) ? TakeRuinsPage(v) : 0;
}

}  // namespace

const SystemGeneratorSet LyssaneGeneratorSet = {
    SetUpDefaultGroups, RestoreDefaultGroups,  SaveDefaultGroups,   LyssaneMakePlanets,     LyssaneMakeMoons,
    LyssaneMakeName,    LyssaneMakeWorldData,  MakeDefaultMinerals, LyssaneMakeEnergyNodes, MakeDefaultLife,
    KeepNode,           LyssaneTakeEnergy,     KeepNode,
};
