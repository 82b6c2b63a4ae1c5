// The system of the final-battle platform (plot 29): sixteen XANDREL and
// TEMU-RAK battle groups on a ring around the platform's planet until the
// XANDREL are messed up, the talk at the platform, and the final battle
// once its defenders are gone. The same set serves, in the extended game,
// the six bases of the XANDREL and TEMU-RAK (plots 55-60) and the destroyed
// starbase (plot 61).
#include "core/options/option_globals.h"
#include "core/runtime/random.h"
#include "core/startup/startup_globals.h"
#include "game/state/velocity.h"
#include "game/world/generators/special_sets.h"
#include "game/world/ip_geometry.h"
#include "game/world/ip_groups.h"
#include "game/world/special_systems.h"
#include "game/world/system_generation.h"
#include "game/world/battle_groups.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_activity.h"
#include "game/state/game_globals.h"
#include "game/state/game_hooks.h"
#include "game/state/game_state.h"
#include "game/state/ip_group.h"
#include "game/state/kernel_globals.h"
#include "game/state/link_queue.h"

namespace {

constexpr uint8_t kPlatformPlot = 29;
// The base plots must stay one unbroken run, 55 to 57 and then 58 to 60: IsBasePlot tests only the
// two ends, and PlatformMakeWorldData picks the report page by comparing with kFirstTemurakBase.
constexpr uint8_t kFirstXandrelBase = 55, kFirstTemurakBase = 58, kLastTemurakBase = 60;
constexpr uint8_t kDestroyedStarbasePlot = 61;
constexpr uint8_t kPlatformMoon = 254;
constexpr uint8_t kBaseMoon = 253;
constexpr uint8_t kPlatformPlanet = 4;
constexpr uint16_t kGuardShips = 14;
constexpr int kGuardRing = 1600;
constexpr int kPushAway = 3000;
constexpr uint8_t kGuardTask = 7;
constexpr uint16_t kCorvathRebels = 25;
constexpr uint16_t kHardGuardsWon = 0x80;  // "HM_ENCOUNTERS": the CORVATH took the DRAVVI in

bool Has(const char* key) { return getGameState(key) != 0; }
uint8_t Plot(void) { return CurrentPlotId(); }
bool IsBasePlot(uint8_t plot) { return plot >= kFirstXandrelBase && plot <= kLastTemurakBase; }
// The platform counts in both kinds of game; the bases and the destroyed starbase count only in
// the extended one.
bool HasSpecialWorld(uint8_t plot)
{
    return plot == kPlatformPlot || (IsExtendedGame() && (IsBasePlot(plot) || plot == kDestroyedStarbasePlot));
}

// Capped at MAX_PLANETS, so that indices below this count stay inside the planets array even if
// moonCount is larger.
int PlanetCount(const SystemVisit* v) { return v->sun.moonCount < MAX_PLANETS ? v->sun.moonCount : MAX_PLANETS; }

}  // namespace

uint16_t PlatformMainRace(void)
{
    return Has("TEMU_RAK_FRENZY") ? RACE_TEMURAK : RACE_XANDREL;
}

// Before the frenzy the second race is TEMU-RAK. During it the two races swap places in the normal
// game, while in the extended game both functions return TEMU-RAK and all sixteen groups are of
// that race.
uint16_t PlatformSecondRace(void)
{
    return Has("TEMU_RAK_FRENZY") && !IsExtendedGame() ? RACE_XANDREL : RACE_TEMURAK;
}

// In the normal game the XANDREL conversation is kept even during the frenzy, although
// PlatformMainRace then returns TEMU-RAK. Do not replace one function with the other.
uint16_t PlatformConversation(void)
{
    return IsExtendedGame() && Has("TEMU_RAK_FRENZY") ? RACE_TEMURAK : RACE_XANDREL;
}

void PlaceGuardRing(uint32_t planetLocation, uint8_t specialPlanet)
{
    // A full circle is 64 steps. The first twelve angles leave out 0, 16, 32 and 48, which come
    // last, so the four groups of the second race stand at the quarter points with three main-race
    // groups between each pair. The table relies on the queue holding groups 1 to 16 in order.
    static const uint8_t kRingAngles[16] = {4, 8, 12, 20, 24, 28, 36, 40, 44, 52, 56, 60, 0, 16, 32, 48};
    const IpPoint at = UnpackIpLocation(planetLocation);
    int i = 0;
    for (QueueLink* l = GlobData.ipGroupQueue.head; l && i < 16; l = l->succ, ++i) {
        IpGroup* g = LinkAs<IpGroup>(l);
        const int a = kRingAngles[i];
        g->sysLoc = 0;
        g->task = kGuardTask;
        // Stored as the index plus one, so planet 0 becomes 1 and cannot be mistaken for the 0
        // that PlatformRestoreGroups writes.
        g->dest = uint8_t(specialPlanet + 1);
        g->counter = 0;
        // x reads the sine table a quarter turn ahead of y, and & 63 wraps the index: angle 52
        // reads entry 68 & 63 = 4. The shift by 14 undoes the table's scale, in which 16384 stands
        // for the full radius.
        g->locX = int16_t(at.x + ((SineTable[(a + 16) & 63] * kGuardRing) >> 14));
        g->locY = int16_t(at.y + ((SineTable[a & 63] * kGuardRing) >> 14));
        // All angles are multiples of 4, so both forms give a / 4: angle 60 gives 62 / 4 = 15 and
        // angle 48 gives 12. Each group thus gets its own position from 0 to 15.
        g->orbitPos = uint8_t(i < 12 ? (a + 2) / 4 : a / 4);
    }
}

uint32_t PushedAwayFrom(uint32_t planetLocation, uint32_t flagshipLocation)
{
    const IpPoint l = UnpackIpLocation(planetLocation);
    const IpPoint p = UnpackIpLocation(flagshipLocation);
    // Only the direction from the planet to the flagship is kept, not the distance. The result
    // lies kPushAway, 3000, from the planet on the flagship's own side, well outside the guard
    // ring at 1600.
    const int a = AngleFromDelta(p.x - l.x, p.y - l.y) & 63;
    return PackIpLocation(l.x + SineTable[(a + 16) & 63] * kPushAway / 16384,
                          l.y + SineTable[a] * kPushAway / 16384);
}

namespace {

// The sixteen guards, rewritten at their stored offset on every fresh entry:
// twelve groups of the main race, four of the second.
void SetUpGuards(SystemVisit* v)
{
    uint32_t offset = getGameState("VALDECOR_GRPOFFS");
    ReinitQueue(&GlobData.npcShipQueue);
    for (uint16_t i = 0; i < kGuardShips; ++i)
        AddShipToQueue(PlatformMainRace(), &GlobData.npcShipQueue, 0);
    // An offset of 0 means that the groups have never been stored. The first call passes -1 and
    // gets back the offset to keep. On failure the state stays 0, so the next fresh entry tries
    // again.
    if (offset == 0) {
        const int32_t stored = StoreSystemGroups(-1, 1);
        if (stored <= 0) {  // the group file could not take them: no guards
            ReinitQueue(&GlobData.npcShipQueue);
            return;
        }
        offset = uint32_t(stored);
        setGameState("VALDECOR_GRPOFFS", offset);
    }
    GlobData.battleGroupRef = offset;
    // Group 1 is written again here even when the call above has just stored it. Rewriting all
    // groups on each entry lets the races follow the current state of the frenzy.
    for (unsigned g = 1; g <= 12; ++g)
        StoreSystemGroups(int32_t(offset), g);
    // The stored groups take their ships from npcShipQueue, so it must be emptied and refilled
    // with the second race before groups 13 to 16 are written.
    ReinitQueue(&GlobData.npcShipQueue);
    for (uint16_t i = 0; i < kGuardShips; ++i)
        AddShipToQueue(PlatformSecondRace(), &GlobData.npcShipQueue, 0);
    for (unsigned g = 13; g <= 16; ++g)
        StoreSystemGroups(int32_t(offset), g);
    ReinitQueue(&GlobData.npcShipQueue);
    // PlaceGuardRing walks ipGroupQueue, so the groups have to be loaded before they can be
    // placed.
    LoadSystemGroups(int32_t(offset), 255);
    if (v->sun.specialPlanet < PlanetCount(v))
        PlaceGuardRing(PlanetIpLocation(v->sun.specialPlanet), v->sun.specialPlanet);
}

int PlatformSetUpGroups(SystemVisit* v)
{
    // Stays 0 unless SetUpGuards gets a usable offset, so entries without guards do not keep a
    // reference to an earlier battle group.
    GlobData.battleGroupRef = 0;
    ReinitQueue(&GlobData.ipGroupQueue);
    if (Plot() != kPlatformPlot) {
        if (g_spaceMusicOn)
            FindSystemOwnerRace();
        return 1;
    }
    if (Has("XANDREL_MESSED_UP")) {
        StoreSystemGroups(0, 255);
        return 1;
    }
    SetUpGuards(v);
    return 1;
}

int PlatformRestoreGroups(SystemVisit* v)
{
    if (Plot() != kPlatformPlot)
        return 1;
    LoadSystemGroups(0, 0);
    g_encounterGroup = 0;
    g_lastEncounterRace = -1;
    if (!GlobData.ipGroupQueue.pool || !GlobData.ipGroupQueue.head)
        return 1;
    const bool messedUp = Has("XANDREL_MESSED_UP");
    bool returning = false;
    for (QueueLink* l = GlobData.ipGroupQueue.head; l; l = l->succ) {
        IpGroup* g = LinkAs<IpGroup>(l);
        if (messedUp) {
            g->dest = 0;
            // Keeps the timer bit and replaces the rest of the task with 6. Together with dest 0
            // this drops the guard task and the target planet given by PlaceGuardRing.
            g->task = uint8_t((g->task & IP_TASK_TIMER) | 6);
        } else if (g->task & IP_TASK_TIMER) {
            g->task = uint8_t(g->task & ~IP_TASK_TIMER);
            g->counter = 0;
            returning = true;
        }
    }
    // One group with its timer bit set is enough to move the flagship, and it moves once, however
    // many groups had the bit.
    if (returning && v->sun.specialPlanet < PlanetCount(v)) {
        SetFlagshipIpLocation(PushedAwayFrom(PlanetIpLocation(v->sun.specialPlanet), FlagshipIpLocation()));
        // The screen point is worked out from the location just changed, so this must come second.
        SetFlagshipIpPoint(IpToScreen(FlagshipIpLocation(), v->sun.orbitRadius));
    }
    return 1;
}

void MakePlatformPlanets(SystemVisit* v)
{
    const int count = PlanetCount(v);
    if (count == 0)
        return;
    if (!IsSeeded()) {
        // A star with fewer planets keeps the platform at its outermost one.
        const uint8_t special = count > kPlatformPlanet ? kPlatformPlanet : uint8_t(count - 1);
        v->sun.specialPlanet = special;
        v->sun.specialMoon = 0;
        v->planets[special].moonCount = 1;
        return;
    }
    const uint8_t special = RandomMoonIndex(&v->sun);
    WorldDesc* p = &v->planets[special];
    v->sun.specialPlanet = special;
    // The moon must be added before RandomMoonIndex draws one of the planet's moons below.
    if (p->moonCount == 0)
        p->moonCount = 1;
    v->sun.specialMoon = RandomMoonIndex(p);
    p->type = RandomPlanetType(2);
}

void MakeDestroyedStarbasePlanets(SystemVisit* v)
{
    const int count = PlanetCount(v);
    if (count == 0)
        return;
    uint8_t special = PlaceTemperatePlanet(v);
    if (special >= count)
        special = 0;
    v->sun.specialPlanet = special;
    WorldDesc* p = &v->planets[special];
    p->type = RandomTemperateType();
    // The planet is shielded only without the frenzy, and then if the QUENDEL are dead or the seed
    // type is 2 or more. The bit goes in after the type is assigned, which would otherwise erase
    // it.
    if (!Has("TEMU_RAK_FRENZY") && (IsRaceDead(RACE_QUENDEL) || g_optSeedType >= 2))
        p->type |= SHIELDED_WORLD;
    if (p->moonCount == 0)
        p->moonCount = 1;
    v->sun.specialMoon = RandomMoonIndex(p);
}

}  // namespace

// Takes the first planet with fewer than two moons, so moon counts of 2, 3, 0 choose index 2. With
// one moon the base uses that moon. With none, the count is drawn first, and a result above one
// also brings a new planet type and a random moon. The return value always equals the special
// planet stored in the sun.
uint8_t ChooseBasePlanet(SystemVisit* v)
{
    if (PlanetCount(v) == 0) {
        // A star without planets gets one, so that its base can be reached.
        v->sun.moonCount = 1;
        FillOrbits(v, 1, v->planets, 0);
    }
    const int count = PlanetCount(v);
    for (int i = 0; i < count; ++i) {
        WorldDesc* p = &v->planets[i];
        if (p->moonCount > 1)
            continue;
        v->sun.specialPlanet = uint8_t(i);
        if (p->moonCount == 1) {
            v->sun.specialMoon = 0;
            return uint8_t(i);
        }
        p->moonCount = uint8_t(RandomInRange(1, 4, RandomGen_getSeed(g_systemRandom)));
        if (p->moonCount == 1) {
            v->sun.specialMoon = 0;
        } else {
            p->type = RandomPlanetType(8);
            v->sun.specialMoon = RandomMoonIndex(p);
        }
        return uint8_t(i);
    }
    // Every planet has two or more moons: the base orbits the outermost
    // planet, at one of its moons.
    const uint8_t last = uint8_t(count - 1);
    v->sun.specialPlanet = last;
    v->sun.specialMoon = RandomMoonIndex(&v->planets[last]);
    return last;
}

namespace {

int PlatformMakePlanets(SystemVisit* v)
{
    MakeDefaultPlanets(v);
    const uint8_t plot = Plot();
    if (plot == kPlatformPlot)
        MakePlatformPlanets(v);
    else if (!IsExtendedGame())
        return 1;
    else if (plot == kDestroyedStarbasePlot)
        MakeDestroyedStarbasePlanets(v);
    else if (IsBasePlot(plot))
        ChooseBasePlanet(v);
    return 1;
}

int PlatformMakeMoons(SystemVisit* v, WorldDesc* planet)
{
    MakeDefaultMoons(v, planet);
    const uint8_t plot = Plot();
    if (!HasSpecialWorld(plot) || !AtSpecialPlanet(v, planet) || v->sun.specialMoon >= planet->moonCount)
        return 1;
    WorldDesc* moon = &v->moons[v->sun.specialMoon];
    if (plot != kPlatformPlot) {
        moon->type = kBaseMoon;
        return 1;
    }
    moon->type = kPlatformMoon;
    if (!IsSeeded()) {
        const int f = ResolutionFactor;
        PlaceMoonAtAngle(moon, (35 << f) + (40 << f), int(SystemDraw() & 63));
    }
    return 1;
}

// The talk at the platform with its defenders; the final battle follows
// when none of them is left.
void ArriveAtPlatform(SystemVisit* v)
{
    const uint16_t c = PlatformConversation();
    // The groups are stored before the queues are emptied; LoadSystemGroups(0, 0) after the talk
    // brings them back.
    StoreSystemGroups(0, 255);
    ReinitQueue(&GlobData.ipGroupQueue);
    ReinitQueue(&GlobData.npcShipQueue);
    if (Has("XANDREL_MESSED_UP")) {
        static const int kPairs[3] = {3, 2, 5};
        // Difficulties 0, 1 and 2 give 3, 2 and 5 pairs, and larger values use entry 0. Each pair
        // adds two ships, so the fleet has 6, 4 or 10.
        const int pairs = kPairs[GlobData.sis.difficulty < 3 ? GlobData.sis.difficulty : 0];
        for (int i = 0; i < pairs; ++i) {
            AddShipToQueue(c, &GlobData.npcShipQueue, 0);
            AddShipToQueue(RACE_TEMURAK, &GlobData.npcShipQueue, 0);
        }
    } else {
        AddShipToQueue(c, &GlobData.npcShipQueue, WHOLE_FLEET_CREW);
    }
    SetActivityFlags(START_INTERPLANETARY);
    setGameState("GLOBAL_FLAGS_AND_DATA", AT_HOMEWORLD);
    setGameState("XANDREL_PROTECTING_VALDECOR", 1);
    Hook_startConversation(c);
    // After a load or an abort the function leaves at once and touches neither queues nor state,
    // as the game they belong to is being replaced or ended.
    if (ActivityFlagsSet(CHECK_LOAD | CHECK_ABORT))
        return;
    // Must be read before the queue is emptied below, since what is left in it tells how the
    // meeting ended.
    const bool shipsLeft = GlobData.npcShipQueue.head != nullptr;
    ClearActivityFlags(START_INTERPLANETARY);
    ReinitQueue(&GlobData.npcShipQueue);
    LoadSystemGroups(0, 0);
    // Defenders remain: the platform stays closed, and the protecting state set for the talk is
    // taken back. On the path to the final battle that state keeps its value of 1.
    if (shipsLeft) {
        setGameState("XANDREL_PROTECTING_VALDECOR", 0);
        v->noOrbit = 1;
        return;
    }
    // On the hard difficulty, once the CORVATH have taken the DRAVVI in, the
    // rebels have no DRAVVI to send: they stay away from the final battle.
    // The battle itself always starts: the bit, set when the civil war
    // begins, is never cleared, and arriving here is the only way into the
    // final battle, so holding the battle back would leave such a game
    // unwinnable.
    const bool rebelsStayAway = IsHardDifficulty() && (getGameState("HM_ENCOUNTERS") & kHardGuardsWon);
    g_encounterGroup = 0;
    g_lastEncounterRace = -1;
    // The whole activity word is replaced before the rebels are considered, so the battle starts
    // whether or not they come.
    ReplaceActivityWord(uint16_t(START_ENCOUNTER | ACTIVITY_FINAL_BATTLE));
    // The tests run left to right and stop at the first failure, so StartRaceTracking is called
    // only when the civil war has begun and the rebels are not staying away. Without escort room
    // the talk is skipped.
    if (!rebelsStayAway && Has("CORVATH_CIVIL_WAR") && StartRaceTracking(RACE_CORVATH) &&
        EscortRoomLeft(kCorvathRebels) != 0)
        Hook_startConversation(kCorvathRebels);
}

int PlatformMakeWorldData(SystemVisit* v, WorldDesc* world)
{
    const uint8_t plot = Plot();
    if (plot == kPlatformPlot) {
        if (!AtSpecialMoon(v, world))
            return MakeDefaultWorldData(v, world);
        ArriveAtPlatform(v);
        return 1;
    }
    if (!IsExtendedGame())
        return MakeDefaultWorldData(v, world);
    if (AtSpecialMoon(v, world)) {
        // The last argument selects the variant of the report: 0 while STARBASE_AVAILABLE is set,
        // 1 otherwise. For the bases below, plots 55 to 57 give 0 and 58 to 60 give 1.
        if (plot == kDestroyedStarbasePlot)
            ShowArrivalReport(v, "text.destroyedbase", Has("STARBASE_AVAILABLE") ? 0 : 1);
        else
            ShowArrivalReport(v, "text.xandrelbase", plot >= kFirstTemurakBase ? 1 : 0);
        return 1;
    }
    if (plot == kDestroyedStarbasePlot && AtSpecialPlanet(v, world))
        PrepareRuins(v, "text.ruins", 0);
    return MakeDefaultWorldData(v, world);
}

bool AtStarbaseRuins(const SystemVisit* v, const WorldDesc* world)
{
    // The energy handlers share this test, so nodes are offered and taken on the same world, and
    // the platform plot yields none.
    return Plot() == kDestroyedStarbasePlot && IsExtendedGame() && AtSpecialPlanet(v, world);
}

uint16_t PlatformMakeEnergyNodes(SystemVisit* v, WorldDesc* world, uint16_t n, SurfaceNode* node)
{
    return AtStarbaseRuins(v, world) ? MakeSixteenEnergyNodes(v, world, n, node) : 0;
}

int PlatformTakeEnergy(SystemVisit* v, WorldDesc* world, uint16_t)
{
    return AtStarbaseRuins(v, world) ? TakeRuinsPage(v) : 0;
}

}  // namespace

const SystemGeneratorSet PlatformGeneratorSet = {
    PlatformSetUpGroups,   PlatformRestoreGroups, SaveDefaultGroups,       PlatformMakePlanets, PlatformMakeMoons,
    MakeDefaultName,       PlatformMakeWorldData, MakeDefaultMinerals,     PlatformMakeEnergyNodes,
    MakeDefaultLife,       KeepNode,              PlatformTakeEnergy,      KeepNode,
};
