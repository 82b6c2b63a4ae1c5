// The ZIBBIT home (plot 16): the ZIBBIT guard it, the talking pet speaks
// once they are zombies, their ruins lie open once they are gone, and a
// hypnotised captain is carried off to the XANDREL in hyperspace.
#include <cstdlib>
#include <cstring>

#include "core/options/option_globals.h"
#include "core/startup/startup_globals.h"
#include "game/world/generators/special_sets.h"
#include "game/world/ip_groups.h"
#include "game/world/special_systems.h"
#include "game/world/system_generation.h"
#include "game/world/battle_groups.h"
#include "game/world/fleet_seeding.h"
#include "game/world/hyperspace_groups.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_activity.h"
#include "game/state/game_clock.h"
#include "game/state/game_globals.h"
#include "game/state/game_hooks.h"
#include "game/state/game_state.h"
#include "game/state/link_queue.h"
#include "game/state/star_data.h"
#include "core/runtime/random.h"

namespace {

constexpr uint8_t kTelluric = 43;
constexpr unsigned kZibbitPlot = 29;  // where the ZIBBIT fleet stands off
constexpr uint16_t kHypnosisDays = 15;
constexpr uint32_t kHypnosisFadeTicks = 1680;

bool Has(const char* key) { return getGameState(key) != 0; }

int ZibbitMakePlanets(SystemVisit* v)
{
    MakeDefaultPlanets(v);
    // Without planets there is no slot to make special, so the system stays as it is.
    if (v->sun.moonCount == 0)
        return 1;
    if (IsSeeded()) {
        uint8_t special = PlaceTemperatePlanet(v);
        // An index past the last planet falls back to the first, which exists because the empty
        // system was left above.
        if (special >= v->sun.moonCount)
            special = 0;
        v->sun.specialPlanet = special;
        v->planets[special].type = RandomTemperateType();
    } else {
        v->sun.specialPlanet = 0;
        v->planets[0].type = kTelluric;
        PlaceOnFixedOrbit(&v->planets[0], 1044, false);
    }
    return 1;
}

// The whole part of the square root, found bit by bit without floating point. For 10 the first bit
// that fits is 4, leaving 6 with r at 4; then 1 fits, as 6 is at least 5, and r becomes 2 + 1 = 3.
// Zero shifts the bit away entirely and returns 0.
uint32_t IntegerRoot(uint64_t n)
{
    uint64_t r = 0, bit = uint64_t(1) << 62;
    while (bit > n)
        bit >>= 2;
    while (bit) {
        if (n >= r + bit) {
            n -= r + bit;
            r = (r >> 1) + bit;
        } else {
            r >>= 1;
        }
        bit >>= 2;
    }
    return uint32_t(r);
}

// Only the ruins case makes a surface on the special planet. In the others the ship is kept out of
// orbit, the system's groups are put aside while the planet is hailed, and they are loaded back at
// the end.
int ZibbitMakeWorldData(SystemVisit* v, WorldDesc* world)
{
    if (!AtSpecialPlanet(v, world))
        return MakeDefaultWorldData(v, world);
    const bool zombies = Has("ZIBBIT_ZOMBIE_BLOBBIES");
    if (!zombies && Has("TALKING_PET") && !StartRaceTracking(RACE_ZIBBIT)) {
        PrepareRuins(v, "text.ruins", 0);
        MakeDefaultWorldData(v, world);
        // Cleared after the default data is made, which would otherwise set the weather again.
        v->worldData.weather = 0;
        return 1;
    }
    v->noOrbit = 1;
    // The groups get their order before they are stored, so the stored copy carries it, and they
    // are stored before the queue is emptied, or they would be lost.
    SetGroupsTask(RACE_ZIBBIT, GROUP_ORDER_RETURN);
    StoreSystemGroups(0, 255);
    ReinitQueue(&GlobData.ipGroupQueue);
    const bool tracked = StartRaceTracking(RACE_ZIBBIT);
    if (tracked) {
        SetActivityFlags(START_INTERPLANETARY);
        setGameState("GLOBAL_FLAGS_AND_DATA", AT_HOMEWORLD);
        if (zombies) {
            // The zombies meet the ship with ten separate ships, and the talking pet speaks for
            // them; a living race is queued with its whole fleet's crew instead.
            for (int i = 0; i < 10; ++i)
                AddShipToQueue(RACE_ZIBBIT, &GlobData.npcShipQueue, 0);
            Hook_startConversation(CONVERSATION_TALKING_PET);
        } else {
            AddShipToQueue(RACE_ZIBBIT, &GlobData.npcShipQueue, WHOLE_FLEET_CREW);
            Hook_startConversation(RACE_ZIBBIT);
        }
        // A load or an abort leaves at once: the hypnosis, the pet's speech and the reloading of
        // the groups below are all skipped.
        if (ActivityFlagsSet(CHECK_LOAD | CHECK_ABORT))
            return 1;
    }
    ClearActivityFlags(START_INTERPLANETARY);
    // Tested after the conversation, so a key set during it takes effect on this visit. It also
    // takes precedence over the pet's speech.
    if (Has("PLAYER_HYPNOTIZED")) {
        // The screen goes black; the captain wakes in hyperspace before a
        // XANDREL group, half a month and a long flight later.
        Hook_fadeToBlack(kHypnosisFadeTicks);
        CarryHypnotisedFlagshipOff();
        v->carriedOff = 1;
    } else if ((zombies && !GlobData.npcShipQueue.head) || !tracked) {
        // Reached when no zombie ship is left in the queue after the meeting, or when the race
        // cannot be tracked and no conversation was held above.
        Hook_startConversation(CONVERSATION_TALKING_PET);
    }
    // The ship queue is emptied before the groups are loaded, so no ship from this meeting is left
    // in it.
    ReinitQueue(&GlobData.npcShipQueue);
    LoadSystemGroups(0, 0);
    return 1;
}

uint16_t ZibbitMakeEnergyNodes(SystemVisit* v, WorldDesc* world, uint16_t n, SurfaceNode* node)
{
    return AtSpecialPlanet(v, world) ? MakeSixteenEnergyNodes(v, world, n, node) : 0;
}

int ZibbitTakeEnergy(SystemVisit* v, WorldDesc* world, uint16_t)
{
    return AtSpecialPlanet(v, world) ? TakeRuinsPage(v) : 0;
}

}  // namespace

void CarryHypnotisedFlagshipOff(void)
{
    // The location packs x in the low 16 bits and y in the high 16. If there is none, the ship is
    // put at universe point 0, 0.
    const uint32_t place = SeedFleetLocation(GetRaceFleet(RACE_ZIBBIT), g_plotMap, kZibbitPlot);
    const int32_t x = place == NO_FLEET_LOCATION ? 0 : int32_t(place & 0xFFFF);
    const int32_t y = place == NO_FLEET_LOCATION ? 0 : int32_t(place >> 16);
    const int32_t unit = 16 << ResolutionFactor;
    GlobData.sis.logX = x * unit;
    // Log y runs the other way from universe y: with a unit of 16, y 9999 gives 0 and y 9998 gives
    // 16.
    GlobData.sis.logY = (9999 - y) * unit;

    // The XANDREL wait there: a new entry at the head of the encounter
    // queue (the first one reused when the pool is spent; none without any).
    LinkQueue* q = &GlobData.encounterQueue;
    QueueLink* link = q->freeList ? AllocLink(q) : nullptr;
    if (!link && q->head) {
        link = q->head;
        RemoveLink(q, link);
    }
    if (link) {
        Encounter* e = EncounterOf(link);
        // Everything but the leading link is cleared. The link's own fields belong to the queue,
        // while the zeros mean no element is shown and the ships are not composed yet.
        std::memset(reinterpret_cast<char*>(e) + sizeof(QueueLink), 0, sizeof(Encounter) - sizeof(QueueLink));
        e->raceIndex = RACE_XANDREL;
        e->encounterFlags = ENCOUNTER_ONE_SHOT;
        e->x = int16_t(x);
        e->y = int16_t(y);
        e->logX = GlobData.sis.logX;
        e->logY = GlobData.sis.logY;
        InsertLink(q, link, q->head);
    }

    MoveGameClockDays(kHypnosisDays);
    // A plain assignment, so activity flags set earlier are dropped.
    GameActivity = uint16_t(START_ENCOUNTER | ACTIVITY_HYPERSPACE);
    PickBattlePlanet();
    int64_t dx = 0, dy = 0;
    // Without a current star the distance stays 0, and the flight costs only the fixed 50.
    if (g_currentStar) {
        dx = int64_t(g_currentStar->x) - x;
        dy = int64_t(g_currentStar->y) - y;
    }
    const uint32_t d = IntegerRoot(uint64_t(dx * dx + dy * dy));
    GlobData.sis.fuel = FuelAfterHypnosis(GlobData.sis.fuel, d, g_optInfiniteFuel != 0, GlobalRandom());
    GlobData.shipFacing = 6;
    GlobData.ipShipPointX = int16_t(x);
    GlobData.ipShipPointY = int16_t(y);
}

// The flight costs its distance plus 50, and what is left is never below 500. From 1000 fuel a
// distance of 300 leaves 650; from 600 it would leave 250, so 500, 600, 700, 800 or 900 is given
// instead. The floor applies with infinite fuel too.
uint32_t FuelAfterHypnosis(uint32_t fuel, uint32_t distance, bool infiniteFuel, uint32_t random)
{
    // Compared signed: a flight longer than the fuel left must not wrap
    // around to a full tank.
    const int64_t left = infiniteFuel ? int64_t(fuel) : int64_t(fuel) - (int64_t(distance) + 50);
    if (left < 500)
        return 500 + 100 * (random % 5);
    return uint32_t(left);
}

const SystemGeneratorSet ZibbitGeneratorSet = {
    SetUpDefaultGroups, RestoreDefaultGroups, SaveDefaultGroups,   ZibbitMakePlanets,     MakeDefaultMoons,
    MakeDefaultName,    ZibbitMakeWorldData,  MakeDefaultMinerals, ZibbitMakeEnergyNodes, MakeDefaultLife,
    KeepNode,           ZibbitTakeEnergy,     KeepNode,
};
