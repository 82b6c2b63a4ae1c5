// The KESSIK home (plot 5): one water world with its pellucid moon where
// the ZIBBIT broadcasters lie, shielded once the KESSIK hide; the TUSKARI
// ruins (plot 67) and the KESSIK monument (plot 68) of the extended game.
#include "core/options/option_globals.h"
#include "core/runtime/random.h"
#include "core/startup/startup_globals.h"
#include "game/world/generators/special_sets.h"
#include "game/world/ip_groups.h"
#include "game/world/special_systems.h"
#include "game/world/system_generation.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_activity.h"
#include "game/state/game_state.h"

namespace {

// Serves a home plot and two extended-game plots, with CurrentPlotId choosing between them in each
// hook. KessikMakePlanets marks the special planet, and at home also moon 0, and later hooks
// recognise worlds by those marks. At home the moon carries an artifact while the planet carries
// only creatures, unless FrenzyCase adds ruins. KESSIK_SHIELDED_SELVES, ZIBBIT_BROADCASTERS and
// the frenzy state decide what is guarded, shielded or still to be found, so a change to one of
// them reaches several hooks.
constexpr uint8_t kHomePlot = 5, kTuskariPlot = 67, kMonumentPlot = 68;
constexpr uint8_t kWater = 42, kPellucid = 22;
constexpr int kKessikHomeName = 442;
constexpr int8_t kKessikCreature = 23;

bool Has(const char* key) { return getGameState(key) != 0; }

// The TEMU-RAK frenzy has left the KESSIK's own home in ruins.
bool FrenzyCase(void)
{
    // All four must hold, so outside the extended game the home never has ruins.
    return Has("TEMU_RAK_FRENZY") && Has("KESSIK_SHIELDED_SELVES") && IsRaceDead(RACE_PLIM) && IsExtendedGame();
}

int KessikMakePlanets(SystemVisit* v)
{
    const uint8_t plot = CurrentPlotId();
    if (plot == kHomePlot) {
        v->sun.specialPlanet = 0;
        v->sun.specialMoon = 0;
        // The home system has a single planet, set before the orbits are filled so that slot 0 is
        // the only one in use.
        v->sun.moonCount = 1;
        FillOrbits(v, 1, v->planets, 0);
        WorldDesc* p = &v->planets[0];
        if (IsSeeded()) {
            // The returned index is not needed, as planet 0 is the only one and already special.
            PlaceTemperatePlanet(v);
            p->type = RandomTemperateType();
        } else {
            p->type = kWater;
            PlaceOnFixedOrbit(p, 5888, false);
        }
        p->moonCount = 1;
        // The shield bit is added after the type is set, or the type would wipe it. The condition
        // amounts to shielded and not FrenzyCase, so the planet opens up exactly when its ruins
        // appear.
        if (Has("KESSIK_SHIELDED_SELVES") &&
            !(IsExtendedGame() && Has("TEMU_RAK_FRENZY") && IsRaceDead(RACE_PLIM)))
            p->type |= SHIELDED_WORLD;
        return 1;
    }
    MakeDefaultPlanets(v);
    if (!IsExtendedGame() || v->sun.moonCount == 0)
        return 1;
    uint8_t special = v->sun.specialPlanet;
    uint8_t type = 0;
    if (plot == kTuskariPlot) {
        // Seed types below 2 use index 3, the fourth planet; the check below brings it back when
        // there are fewer.
        special = g_optSeedType >= 2 ? PlaceTemperatePlanet(v) : 3;
        type = RandomTemperateType();
    } else if (plot == kMonumentPlot) {
        // The sun is passed as the parent body, so the moon index drawn is a planet index.
        special = RandomMoonIndex(&v->sun);
        type = RandomGemType();
    } else {
        return 1;
    }
    // Falls back to the last planet rather than the first: with 3 planets, index 3 becomes 2.
    if (special >= v->sun.moonCount)
        special = uint8_t(v->sun.moonCount - 1);  // fewer planets than the plot expects
    v->sun.specialPlanet = special;
    v->planets[special].type = type;
    return 1;
}

int KessikMakeMoons(SystemVisit* v, WorldDesc* planet)
{
    MakeDefaultMoons(v, planet);
    // A planet without moons leaves here, before moons[0] is written.
    if (CurrentPlotId() != kHomePlot || !AtSpecialPlanet(v, planet) || planet->moonCount == 0)
        return 1;
    WorldDesc* moon = &v->moons[0];
    if (IsSeeded()) {
        moon->type = RandomPlanetType(1);
    } else {
        const int f = ResolutionFactor;
        moon->type = kPellucid;
        // The distance scales with the resolution factor: 20 + 35 = 55 at f = 0 and 110 at f = 1.
        // The mask keeps the drawn angle within 0 to 63.
        PlaceMoonAtAngle(moon, (20 << f) + (35 << f), int(SystemDraw() & 63));
    }
    return 1;
}

int KessikMakeName(SystemVisit* v, WorldDesc* planet)
{
    MakeDefaultName(v, planet);
    // Bit 4, 0x10, of KNOW_HOMEWORLD marks this home as known.
    if (CurrentPlotId() == kHomePlot && AtSpecialPlanet(v, planet) && (getGameState("KNOW_HOMEWORLD") & 0x10))
        SetSpecialPlanetName(planet, kKessikHomeName);
    return 1;
}

int KessikMakeWorldData(SystemVisit* v, WorldDesc* world)
{
    const uint8_t plot = CurrentPlotId();
    WorldData* d = &v->worldData;
    if (plot == kHomePlot && AtSpecialMoon(v, world)) {
        // Once the KESSIK are shielded the moon is no longer guarded. Before that, an encounter
        // always ends with noOrbit set, so the broadcasters cannot be reached.
        if (!Has("KESSIK_SHIELDED_SELVES") && StartRaceTracking(RACE_KESSIK)) {
            RunGuardEncounter(v, GuardEncounter{RACE_KESSIK, 0, true, true, AT_HOMEWORLD, RACE_KESSIK});
            v->noOrbit = 1;
            return 1;
        }
        MakeDefaultWorldData(v, world);
        if (!IsHardDifficulty()) {
            d->tectonics = 0;
            d->weather = 0;
            d->temperature = 28;
        }
        // Prepared only while the broadcasters are still there; the last argument is 1 before the
        // shield and 0 after it.
        if (!Has("ZIBBIT_BROADCASTERS"))
            PrepareArtifact(v, "graphics.zibbitcaster", "text.zibbitcaster", Has("KESSIK_SHIELDED_SELVES") ? 0 : 1);
        return 1;
    }
    if (plot == kHomePlot && AtSpecialPlanet(v, world)) {
        // The home planet is built by hand instead of through MakeDefaultWorldData, so each seed
        // the surface needs must be set here.
        GenerateWorldData(d, world);
        d->mineralSeed = RandomGen_getSeed(g_systemRandom);
        GenerateMinerals(d, ALL_NODES, nullptr);
        // Read after the minerals are made; keep this order, since both seeds come from the same
        // generator.
        d->lifeSeed = RandomGen_getSeed(g_systemRandom);
        if (FrenzyCase()) {
            // Energy nodes exist here only in the frenzy case, and they share the life seed
            // instead of reading another.
            d->energySeed = d->lifeSeed;
            PrepareRuins(v, "text.ruins", 0);
        }
        // Replaces the generated size and gravity at every difficulty, unlike the milder hazards
        // below.
        d->radius = 120;
        d->gravity = 23;
        if (!IsHardDifficulty()) {
            d->tectonics = 0;
            d->weather = 0;
            d->temperature = 31;
        }
        return 1;
    }
    if (IsExtendedGame() && AtSpecialPlanet(v, world) && (plot == kTuskariPlot || plot == kMonumentPlot)) {
        if (plot == kTuskariPlot)
            PrepareRuins(v, "text.tuskariruins", 0);
        else
            PrepareArtifact(v, "graphics.kessikmonument", "text.kessikmonument", 0);
        MakeDefaultWorldData(v, world);
        if (plot == kTuskariPlot) {
            // Clears the air and weather the default making has just filled in; the monument's
            // world keeps its own.
            d->atmosphere = 0;
            d->weather = 0;
        }
        return 1;
    }
    return MakeDefaultWorldData(v, world);
}

uint16_t KessikMakeEnergyNodes(SystemVisit* v, WorldDesc* world, uint16_t n, SurfaceNode* node)
{
    const uint8_t plot = CurrentPlotId();
    // The count drops to 0 once the broadcasters are taken, in step with the artifact no longer
    // being prepared.
    if (plot == kHomePlot && AtSpecialMoon(v, world))
        return Has("ZIBBIT_BROADCASTERS") ? 0 : MakeOneEnergyNode(v, world, n, node);
    // Must use the same test as the world data and take hooks, or nodes would appear without a
    // prepared report.
    if (plot == kHomePlot && AtSpecialPlanet(v, world))
        return FrenzyCase() ? MakeEnergyNodes(v, 4, n, node) : 0;
    if (IsExtendedGame() && AtSpecialPlanet(v, world)) {
        if (plot == kTuskariPlot)
            return MakeEnergyNodes(v, 6, n, node);
        if (plot == kMonumentPlot)
            return MakeOneEnergyNode(v, world, n, node);
    }
    return 0;
}

uint16_t KessikMakeLifeNodes(SystemVisit* v, WorldDesc* world, uint16_t n, SurfaceNode* node)
{
    if (CurrentPlotId() == kHomePlot && AtSpecialPlanet(v, world)) {
        // Thirty-two creatures of one type, then the -1 that ends the list. KessikTakeLife counts
        // up to MAX_NODES, so the number listed and that constant must agree.
        static const int8_t kCreatures[MAX_NODES + 1] = {
            kKessikCreature, kKessikCreature, kKessikCreature, kKessikCreature, kKessikCreature, kKessikCreature,
            kKessikCreature, kKessikCreature, kKessikCreature, kKessikCreature, kKessikCreature, kKessikCreature,
            kKessikCreature, kKessikCreature, kKessikCreature, kKessikCreature, kKessikCreature, kKessikCreature,
            kKessikCreature, kKessikCreature, kKessikCreature, kKessikCreature, kKessikCreature, kKessikCreature,
            kKessikCreature, kKessikCreature, kKessikCreature, kKessikCreature, kKessikCreature, kKessikCreature,
            kKessikCreature, kKessikCreature, -1};
        return GenerateLifeOf(&v->worldData, kCreatures, n, node);
    }
    return MakeDefaultLife(v, world, n, node);
}

int KessikTakeEnergy(SystemVisit* v, WorldDesc* world, uint16_t)
{
    const uint8_t plot = CurrentPlotId();
    if (plot == kHomePlot && AtSpecialMoon(v, world))
        return TakeArtifact(v, "ZIBBIT_BROADCASTERS", "ZIBBIT_BROADCASTERS_ON_SHIP");
    if (plot == kHomePlot && AtSpecialPlanet(v, world))
        return FrenzyCase() ? TakeRuinsPage(v) : 0;
    // The monument is prepared as an artifact but read like ruins, with no state key passed for
    // it.
    if (IsExtendedGame() && AtSpecialPlanet(v, world) && (plot == kTuskariPlot || plot == kMonumentPlot))
        return TakeRuinsPage(v);
    return 0;
}

int KessikTakeLife(SystemVisit* v, WorldDesc* world, uint16_t n)
{
    if (CurrentPlotId() != kHomePlot || !AtSpecialPlanet(v, world))
        return 1;
    // Set by the first creature taken, and again harmlessly by later ones.
    setGameState("KESSIK_CREATURES_EXAMINED", 1);
    // The creatures taken before this one, whether or not the lander has
    // marked this one yet.
    uint32_t before = v->worldData.takenMask[LIFE_NODES];
    // Clears this creature's own bit so it is not counted twice: a mask of binary 0111 with n = 2
    // becomes 0011. The range check also keeps the shift within the mask's width.
    if (n < MAX_NODES)
        before &= ~(1u << n);
    int count = 0;
    // Each round removes the lowest set bit, so the loop runs once per creature: binary 0110
    // becomes 0100, then 0, for a count of 2.
    for (; before; before &= before - 1)
        ++count;
    // All but one were taken earlier, and this one is the last. With MAX_NODES at 32 that means a
    // count of 31.
    if (count == MAX_NODES - 1)
        setGameState("KESSIK_CREATURES_ELIMINATED", 1);
    return 1;
}

}  // namespace

const SystemGeneratorSet KessikGeneratorSet = {
    SetUpDefaultGroups, RestoreDefaultGroups, SaveDefaultGroups,   KessikMakePlanets,     KessikMakeMoons,
    KessikMakeName,     KessikMakeWorldData,  MakeDefaultMinerals, KessikMakeEnergyNodes, KessikMakeLifeNodes,
    KeepNode,           KessikTakeEnergy,     KessikTakeLife,
};
