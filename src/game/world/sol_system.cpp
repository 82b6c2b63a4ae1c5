/*
 * Builds the Sol system from fixed tables laid over the default generators, and supplies its
 * special places through one set of callbacks. Planets and moons come first; when a world is
 * entered, its data is generated and then overwritten by its table row. Stored game state ties the
 * callbacks together: the same flags decide whether an artifact is prepared, whether its node
 * appears on the surface, and what follows once it is taken. The captive's flag also opens the
 * separate castaway encounter. Random draws come from the shared system generator, so their order
 * is part of the result.
 */
#include "game/world/sol_system.h"

#include <cmath>
#include <cstring>

#include "core/options/option_globals.h"
#include "core/runtime/random.h"
#include "core/startup/startup_globals.h"
#include "game/state/velocity.h"
#include "game/world/system_place.h"
#include "game/world/ip_groups.h"
#include "game/world/planet_side_state.h"
#include "game/world/special_systems.h"
#include "game/world/system_generation.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_activity.h"
#include "game/state/game_globals.h"
#include "game/state/game_state.h"
#include "game/state/kernel_globals.h"
#include "game/state/game_hooks.h"

namespace {

constexpr uint32_t kSolSeed = 334241042;
constexpr int kPlanetCount = 9;
constexpr int kFirstNameString = 405;
constexpr uint8_t kStarbaseType = 255;
constexpr uint16_t kMoonBaseCreature = 24;
constexpr uint16_t kKessikRace = 6;
constexpr uint8_t kCastawayCaptain = 21;

struct SolPlanet {
    uint8_t type, moons;
    int16_t radius;
};
// The position in this list is the planet number, from 0. The moon count of the last entry is
// replaced when the planets are made.
constexpr SolPlanet kPlanets[kPlanetCount] = {
    {6, 0, 199},   {38, 0, 368},   {170, 2, 512},  {23, 0, 778},  {56, 4, 2560},
    {54, 1, 3840}, {52, 0, 5120},  {50, 1, 6400},  {22, 0, 7936},
};

struct SolMoon {
    int planet, moon;
    uint8_t type;
    double speed;
};
// The planet and moon numbers select the world, so the order of entries does not matter. An entry
// whose moon number is not below the planet's current moon count is ignored.
constexpr SolMoon kMoons[] = {
    {2, 0, kStarbaseType, 5.5846422338568935}, {2, 1, 27, 2.342606149341142},
    {4, 0, 7, 36.57142857142857},   {4, 1, 12, 18.285714285714285}, {4, 2, 9, 8.938547486033519},
    {4, 3, 22, 3.8323353293413174}, {5, 0, 11, 4.204993429697766},  {7, 0, 46, -10.90289608177172},
    {8, 0, 27, 10.031347962382446},
};

// A separate mark is needed because 0 and negative numbers are real values here; temperatures go
// down to -235.
constexpr int kKeep = -32768;  // an empty cell keeps the computed value
// The cells are plain int so that one type holds an atmosphere of 65535, negative temperatures and
// the keep mark; Apply narrows them to the field's type.
struct SolWorld {
    int planet, moon;  // moon -1: the planet
    int tilt, tectonics, weather, density, radius, temperature, dayLength, atmosphere, orbit;
    const char* mask;  // the surface picture the orbit shows
};
// The starbase, moon 0 of planet 2, has no row, since entering it never reaches the world data.
constexpr SolWorld kWorlds[] = {
    {0, -1, 3, 2, 0, 98, 38, 165, 14160, 0, kKeep, "graphics.mercurymask"},
    {1, -1, 177, 1, 7, 95, 95, 457, 58320, 4500, kKeep, "graphics.venusmask"},
    {2, -1, 23, 1, 1, 100, 100, 22, 240, 50, kKeep, "graphics.earthmask"},
    {3, -1, 24, 1, 1, 72, 53, -53, 246, 1, kKeep, "graphics.marsmask"},
    {4, -1, 3, 0, 7, 24, 1120, -143, 98, 65535, 2662, "graphics.jupitermask"},
    {5, -1, 27, 0, 7, 13, 945, -197, 102, 65535, 4874, "graphics.saturnmask"},
    {6, -1, 98, 0, 7, 21, 411, -217, 172, 65535, 9809, "graphics.uranusmask"},
    {7, -1, 30, 0, 7, 28, 396, -229, 182, 65535, 15354, "graphics.neptunemask"},
    {8, -1, 119, 0, 0, 33, 18, -235, 1533, 0, 20157, "graphics.plutomask"},
    {2, 1, 0, 0, 0, 60, 25, -18, 6960, 0, kKeep, "graphics.lunamask"},
    {4, 0, 0, 3, 0, 69, 25, -163, 390, 0, 2662, "graphics.iomask"},
    {4, 1, 0, 1, 0, 54, 25, -161, 840, 0, 2662, "graphics.europamask"},
    {4, 2, 0, 0, 0, 35, 41, -164, 1728, 0, 2662, "graphics.ganymedemask"},
    {4, 3, 0, 1, 0, 35, 38, -167, 4008, 0, 2662, "graphics.callistomask"},
    {5, 0, 0, 1, 2, 34, 40, -178, 3816, 160, 4874, "graphics.titanmask"},
    {7, 0, 0, 0, 1, 95, 27, -216, 4300, 10, 15354, "graphics.tritonmask"},
    {8, 0, 0, 0, 0, 1, 9, -220, 1533, 0, 20157, "graphics.charonmask"},
};

// Planets and moons are numbered from 0, and a moon number of 255 asks for the planet itself.
bool IsStarbase(const SystemVisit* v, const WorldDesc* w) { return MatchWorld(v, w, 2, 0); }
bool IsMoonBaseMoon(const SystemVisit* v, const WorldDesc* w) { return MatchWorld(v, w, 2, 1); }
bool IsCaptivePlanet(const SystemVisit* v, const WorldDesc* w) { return MatchWorld(v, w, 8, 255); }

// A full turn is 64 steps. The x coordinate reads the sine table 16 steps, a quarter turn, ahead
// of y, and the mask wraps the index: angle 56 reads entry 8 for x. The radius is 32 bits wide so
// that the product is formed before the division by 16384.
void PlaceOnOrbit(WorldDesc* w, int32_t radius)
{
    w->orbitRadius = static_cast<int16_t>(radius);
    w->x = static_cast<int16_t>(radius * SineTable[(w->angle + 16) & 63] / 16384);
    w->y = static_cast<int16_t>(radius * SineTable[w->angle & 63] / 16384);
}

// Until its message is delivered, the XANDREL probe waits at the third
// planet: the system's only group.
int SolSetUpGroups(SystemVisit* v)
{
    // Set before the flag is read below, so a head start counts as delivered on this very entry.
    if (g_optHeadStart)
        setGameState("PROBE_MESSAGE_DELIVERED", 1);
    GlobData.battleGroupRef = getGameState("XANDREL_PROBE_GRPOFFS");
    const bool delivered = getGameState("PROBE_MESSAGE_DELIVERED") != 0;
    if (GlobData.battleGroupRef == 0 && !delivered) {
        ReinitQueue(&GlobData.npcShipQueue);
        AddShipToQueue(26, &GlobData.npcShipQueue, 0);
        // The probe's ship is built in the shared ship queue just long enough to be stored. Only a
        // positive result is remembered, and later entries then load that same group instead of
        // making another.
        const int32_t at = StoreSystemGroups(-1, 1);
        ReinitQueue(&GlobData.npcShipQueue);
        if (at > 0) {
            setGameState("XANDREL_PROBE_GRPOFFS", at);
            GlobData.battleGroupRef = uint32_t(at);
        }
    }
    if (delivered) {
        // The probe has spoken and left: it never waits here again, even
        // when the flagship left the system before the probe did.
        GlobData.battleGroupRef = 0;
    }
    // If loading fails or yields no group, control falls through to the default setup.
    if (!delivered && GlobData.battleGroupRef != 0 && LoadSystemGroups(int32_t(GlobData.battleGroupRef), 255) &&
        GlobData.ipGroupQueue.head) {
        IpGroup* g = LinkAs<IpGroup>(GlobData.ipGroupQueue.head);
        g->sysLoc = 3;
        g->dest = 3;
        g->task = 0;
        g->locX = g->locY = 0;
        g->counter = 0;
        if (g_spaceMusicOn)
            FindSystemOwnerRace();
        return 1;
    }
    return SetUpDefaultGroups(v);
}

int SolRestoreGroups(SystemVisit* v)
{
    // Returns before the default restore, which would otherwise bring groups back.
    if (getGameState("VYLLIX_BOMB_STATE") == 3) {
        // The system is empty once the bomb is aboard.
        GlobData.battleGroupRef = 0;
        ReinitQueue(&GlobData.ipGroupQueue);
        return 1;
    }
    // The restore has to come first, because the check below looks at the head of the group queue.
    RestoreDefaultGroups(v);
    if (GlobData.battleGroupRef != 0 && GlobData.ipGroupQueue.pool && GlobData.ipGroupQueue.head) {
        IpGroup* g = LinkAs<IpGroup>(GlobData.ipGroupQueue.head);
        if (g->race == 26 && (g->task & IP_TASK_TIMER)) {
            // The probe met leaves, heeding the flagship no more: it keeps its
            // timer, and its race is not the one sent after the flagship when
            // the view is entered (that would turn it round to meet the
            // flagship again).
            g->task = uint8_t((g->task & IP_TASK_TIMER) | 6);
            g->dest = 0;
            if (g_lastEncounterRace == 26)
                g_lastEncounterRace = -1;
        }
    }
    return 1;
}

int SolMakePlanets(SystemVisit* v)
{
    // The custom seed counts only from seed type 2 up; types 0 and 1 share the fixed seed.
    uint32_t seed = kSolSeed;
    if (g_optSeedType >= 2)
        seed += static_cast<uint32_t>(g_optCustomSeed);
    RandomGen_seed(g_systemRandom, seed);
    v->sun.moonCount = kPlanetCount;
    for (int i = 0; i < kPlanetCount; ++i) {
        WorldDesc& p = v->planets[i];
        // One draw per planet, taken in order, so an extra draw inside this loop would change
        // every later planet.
        p.seed = RandomGen_next(g_systemRandom);
        p.angle = static_cast<uint16_t>((p.seed >> 8) & 63);
        p.type = kPlanets[i].type;
        p.moonCount = kPlanets[i].moons;
        // Mirrors the angle within the 64 steps: 10 becomes 54, and 0 stays 0.
        if (i == 1)
            p.angle = static_cast<uint16_t>((-static_cast<int>(p.angle)) & 63);
        // The last planet has its moon only in the extended game, and seed type 0 puts it at a
        // fixed angle whatever was drawn.
        if (i == 8) {
            p.moonCount = GlobData.sis.extended ? 1 : 0;
            if (g_optSeedType == 0)
                p.angle = 56;
        }
        PlaceOnOrbit(&p, kPlanets[i].radius);
        p.orbitSpeed = PlanetOrbitSpeed(kPlanets[i].radius);
    }
    return 1;
}

// The default moons are made first, then the table replaces type and speed. Worlds without an
// entry keep the defaults.
int SolMakeMoons(SystemVisit* v, WorldDesc* planet)
{
    MakeDefaultMoons(v, planet);
    const int number = PlanetNumber(v, planet);
    for (const SolMoon& m : kMoons) {
        // The count check drops the last planet's moon entry when the game is not extended.
        if (m.planet != number || m.moon >= planet->moonCount)
            continue;
        WorldDesc& moon = v->moons[m.moon];
        moon.type = m.type;
        moon.orbitSpeed = m.speed;
        if (m.planet == 2 && m.moon == 0) {
            // The starbase gets no random angle: it sits straight to the left of its planet, at x
            // -35 and y 0 when ResolutionFactor is 0.
            moon.orbitRadius = static_cast<int16_t>(35 << ResolutionFactor);
            moon.x = static_cast<int16_t>(-moon.orbitRadius);
            moon.y = 0;
        } else if (m.planet == 2 && m.moon == 1) {
            // This draw follows those of MakeDefaultMoons, so the angle depends on the generator
            // state left there.
            moon.angle = static_cast<uint16_t>(RandomGen_next(g_systemRandom) & 63);
            // With ResolutionFactor 0 the radius is 35 + 60 = 95, outside the starbase's 35.
            PlaceOnOrbit(&moon, (35 << ResolutionFactor) + 3 * (20 << ResolutionFactor));
        }
    }
    return 1;
}

int SolMakeName(SystemVisit* v, WorldDesc* planet)
{
    const char* name = GameString(kFirstNameString + PlanetNumber(v, planet));
    // strncpy writes no terminator when the name fills the limit, so the last byte is set
    // separately. A null name becomes an empty one.
    std::strncpy(GlobData.sis.planetName, name ? name : "", sizeof GlobData.sis.planetName - 1);
    GlobData.sis.planetName[sizeof GlobData.sis.planetName - 1] = '\0';
    setGameState("BATTLE_PLANET", planet->type);
    return 1;
}

// Uses -1 for the planet itself, as the table does, unlike the 255 taken by MatchWorld. Null means
// that the generated values stand.
const SolWorld* WorldRow(const SystemVisit* v, const WorldDesc* w)
{
    const bool moon = IsMoonWorld(v, w);
    const int planet = PlanetNumber(v, moon ? w->parent : w);
    const int number = moon ? MoonNumber(v, w) : -1;
    for (const SolWorld& row : kWorlds)
        if (row.planet == planet && row.moon == number)
            return &row;
    return nullptr;
}

void Apply(int value, int16_t* field)
{
    if (value != kKeep)
        *field = static_cast<int16_t>(value);
}
void Apply(int value, uint16_t* field)
{
    if (value != kKeep)
        *field = static_cast<uint16_t>(value);
}

// The starbase starts an encounter, or just shows a report in nomad mode, and leaves the world
// data untouched. Any other world is generated, corrected from its table row, given its artifact
// if that is still there, and then has its gravity computed.
int SolMakeWorldData(SystemVisit* v, WorldDesc* world)
{
    if (IsStarbase(v, world)) {
        if (GlobData.sis.nomad) {
            ShowArrivalReport(v, "text.earthbase", 0);
            return 1;
        }
        // The groups are saved before their queue is emptied; in the other order there would be
        // nothing left to save.
        SaveDefaultGroups(v);
        ReinitQueue(&GlobData.ipGroupQueue);
        // The visit is no meeting with a group: none of them comes along.
        g_encounterGroup = 0;
        SetActivityFlags(START_ENCOUNTER);
        setGameState("GLOBAL_FLAGS_AND_DATA", 255);
        return 1;
    }
    WorldData* d = &v->worldData;
    GenerateWorldData(d, world);
    // The seed is read before the mineral pass draws from the generator, so later passes can
    // repeat the same minerals.
    d->mineralSeed = RandomGen_getSeed(g_systemRandom);
    GenerateMinerals(d, ALL_NODES, nullptr);
    // Drawn for every world, though only the moon base's moon uses it, as its life seed.
    const uint32_t s = RandomGen_next(g_systemRandom);
    // Moons start from zero here and the table comes after, so a moon with weather or air of its
    // own gets it from its row.
    if (IsMoonWorld(v, world)) {
        d->tilt = 0;
        d->weather = 0;
        d->atmosphere = 0;
    }
    if (const SolWorld* row = WorldRow(v, world)) {
        Apply(row->tilt, &d->tilt);
        Apply(row->tectonics, &d->tectonics);
        Apply(row->weather, &d->weather);
        Apply(row->density, &d->density);
        Apply(row->radius, &d->radius);
        Apply(row->temperature, &d->temperature);
        Apply(row->dayLength, &d->dayLength);
        Apply(row->atmosphere, &d->atmosphere);
        if (row->orbit != kKeep)
            d->orbitRadius = row->orbit;
    }
    // The same test guards the energy node in SolMakeEnergy; the two must change together, or a
    // node could appear without its picture and text.
    if (IsCaptivePlanet(v, world) && !getGameState("FOUND_PLUTO_KESSIK"))
        PrepareArtifact(v, "graphics.bimble", "text.bimble", 0);
    if (IsMoonBaseMoon(v, world)) {
        d->lifeSeed = s;
        if (!getGameState("MOONBASE_DESTROYED"))
            PrepareArtifact(v, "graphics.moonbase", "text.moonbase", 0);
    }
    // Computed after the table row is applied; moved up, it would work from the generated values.
    d->gravity = ComputeGravity(&d->tilt);
    // The orbit shows the world's own surface: the home world's always,
    // the others' with the sphere option.
    if (const SolWorld* row = WorldRow(v, world); row && (MatchWorld(v, world, 2, 255) || g_optSphereType != 0))
        SetOrbitSurfacePicture(v, row->mask);
    return 1;
}

uint16_t SolMakeMinerals(SystemVisit* v, WorldDesc* world, uint16_t n, SurfaceNode* node)
{
    if (GlobData.sis.extended && MatchWorld(v, world, 8, 0))
        return GenerateMineralsWith(&v->worldData, n, node, 5, 128, 0);
    if (g_optSeedType != 0 && MatchWorld(v, world, 0, 255))
        return GenerateMineralsWith(&v->worldData, n, node, 5, 124, 0);
    return MakeDefaultMinerals(v, world, n, node);
}

// For n 0 it fills the node, if one is given, and returns 0. Any other n, including the request
// for the count, returns 1. The position is packed with x in the low 16 bits and y in the high 16:
// 20 and 59 give 3866644.
uint16_t OneNodeAt(int x, int y, uint16_t n, SurfaceNode* node)
{
    if (n == 0 && node)
        MakeNodeRecord(node, 0, 0, static_cast<uint32_t>(static_cast<uint16_t>(x)) |
                                       (static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16));
    return n == 0 ? 0 : 1;
}

// Before scaling, the width is 210 or 243, and 33 less unless the lander style is 1: 177 or 210.
int SurfaceMapWidth(void)
{
    int w = WindowType == 1 ? 210 : 243;
    if (g_optLanderStyle != 1)
        w -= 33;
    return w << ResolutionFactor;
}

uint16_t SolMakeEnergy(SystemVisit* v, WorldDesc* world, uint16_t n, SurfaceNode* node)
{
    const int f = ResolutionFactor;
    if (IsCaptivePlanet(v, world) && !getGameState("FOUND_PLUTO_KESSIK"))
        return OneNodeAt(20 << f, (67 << f) - (8 << f), n, node);
    // Three quarters across and one quarter down, in whole numbers: a width of 210 at
    // ResolutionFactor 0 gives x 157 and y 16.
    if (IsMoonBaseMoon(v, world) && !getGameState("MOONBASE_DESTROYED"))
        return OneNodeAt(SurfaceMapWidth() * 3 / 4, (67 << f) / 4, n, node);
    return 0;
}

uint16_t SolMakeLife(SystemVisit* v, WorldDesc* world, uint16_t n, SurfaceNode* node)
{
    if (IsMoonBaseMoon(v, world)) {
        // Ten creatures of one kind, closed by -1; the assertion keeps the literal in step with
        // the named constant.
        static const int8_t kCreatures[11] = {24, 24, 24, 24, 24, 24, 24, 24, 24, 24, -1};
        static_assert(kMoonBaseCreature == 24);
        return GenerateLifeOf(&v->worldData, kCreatures, n, node);
    }
    return MakeDefaultLife(v, world, n, node);
}

int SolTakeEnergy(SystemVisit* v, WorldDesc* world, uint16_t)
{
    // The captive on Pluto: his rescue costs eight hits; a lander with crew
    // left brings word of him back.
    if (IsCaptivePlanet(v, world)) {
        if (Hook_damageLanderRepeatedly(8, 42)) {
            // Removes the energy node on the next query and lets StartCastawayEncounter go ahead.
            setGameState("FOUND_PLUTO_KESSIK", 1);
            ShowReportAndFree(v);
            RequestLanderTakeoff();
        }
        return 0;
    }
    if (IsMoonBaseMoon(v, world)) {
        ShowReportAndFree(v);
        // In nomad mode the report is shown but no flag is set, so the base stays and can be met
        // again.
        if (GlobData.sis.nomad)
            return 0;
        RequestLanderTakeoff();
        setGameState("MOONBASE_DESTROYED", 1);
        setGameState("MOONBASE_ON_SHIP", 1);
        return 1;
    }
    return 0;
}

}  // namespace

// The entries are matched by position. Several share a signature, so swapping the mineral and
// energy makers, for instance, would still compile.
const SystemGeneratorSet SolGeneratorSet = {
    SolSetUpGroups,   SolRestoreGroups, SaveDefaultGroups, SolMakePlanets, SolMakeMoons,
    SolMakeName,      SolMakeWorldData, SolMakeMinerals,   SolMakeEnergy,  SolMakeLife,
    KeepNode,         SolTakeEnergy,    KeepNode,
};

// Turns the captive's rescue into an encounter with a single ship. Returns false and changes
// nothing unless he was found and no abort or load is under way.
bool StartCastawayEncounter(void)
{
    if (getGameState("FOUND_PLUTO_KESSIK") != 1 || ActivityFlagsSet(CHECK_ABORT | CHECK_LOAD))
        return false;
    g_encounterGroup = 0;
    // Stored before the queue is emptied, so that the system's groups are not lost to the
    // encounter.
    StoreSystemGroups(0, 255);
    ReinitQueue(&GlobData.ipGroupQueue);
    ReinitQueue(&GlobData.npcShipQueue);
    // The captain is set only if the ship could be added; the encounter starts either way.
    if (ShipFragment* castaway = AddShipToQueue(kKessikRace, &GlobData.npcShipQueue, 1))
        castaway->captainIndex = kCastawayCaptain;
    NextActivity.fetch_or(CHECK_LOAD);
    SetActivityFlags(START_ENCOUNTER);
    SaveSolarSysLocation();
    return true;
}
