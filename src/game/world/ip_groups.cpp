/*
 * Runs the alien groups inside a solar system: their speed, the orders given to a whole race, and
 * their loading and storing as the system is entered and left. Peaceful partings are kept as one
 * bit per race and hold for a single view. The groups live in the shared group queue, which has to
 * be stored before it is emptied.
 */
#include "game/world/ip_groups.h"

#include "core/options/option_globals.h"
#include "core/runtime/random.h"
#include "game/world/battle_groups.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_globals.h"
#include "game/state/game_state.h"
#include "game/state/kernel_globals.h"

uint8_t g_groupOrder = 0;

namespace {

// Bit n for race index n (races past 31 never part in peace).
uint32_t g_peacefulRaces = 0;
uint8_t g_peacefulView = 0;

uint32_t RaceBit(unsigned race) { return race < 32 ? uint32_t(1) << race : 0; }

constexpr uint16_t kRaceSpeeds[NUM_IP_RACES] = {80, 54, 48, 80, 80, 70, 96, 80, 56, 60, 42, 60, 80, 40,
                                                50, 54, 120, 36, 60, 80, 72, 60, 48, 54, 100, 60, 180};

}  // namespace

uint16_t IpGroupSpeed(unsigned race)
{
    if (race >= NUM_IP_RACES)
        return 0;
    // The shuffled fleet's place in the race queue chooses the row; if there is none, the race's
    // own speed is used.
    if (g_optShipSeed) {
        const RaceFleet* shuffled = GetRaceFleetShuffled(uint16_t(race));
        if (shuffled) {
            const unsigned index = GetLinkIndex(&GlobData.raceQueue, &shuffled->link);
            if (index < NUM_IP_RACES)
                return kRaceSpeeds[index];
        }
    }
    return kRaceSpeeds[race];
}

void NotePeacefulParting(unsigned race, uint8_t view)
{
    // Must come before the new view is noted. Otherwise the two views would be equal and partings
    // from the old view would survive.
    KeepPeacefulPartingsIn(view);
    g_peacefulView = view;
    g_peacefulRaces |= RaceBit(race);
}

void ForgetPeacefulParting(unsigned race) { g_peacefulRaces &= ~RaceBit(race); }

void ForgetPeacefulPartings(void) { g_peacefulRaces = 0; }

void KeepPeacefulPartingsIn(uint8_t view)
{
    if (view != g_peacefulView)
        g_peacefulRaces = 0;
}

bool PartedInPeace(unsigned race) { return (g_peacefulRaces & RaceBit(race)) != 0; }

// Changes each group of the race in the queue. Pursue and return move the same value between dest
// and orbitPos, so a group sent after the ship can later be sent back; any other order clears dest
// and sets task 6.
void SetGroupsTask(uint16_t race, uint8_t order)
{
    if (!GlobData.ipGroupQueue.pool)
        return;
    for (QueueLink* l = GlobData.ipGroupQueue.head; l; l = l->succ) {
        IpGroup* g = LinkAs<IpGroup>(l);
        if (g->race != race)
            continue;
        if (order == GROUP_ORDER_PURSUE) {
            g->task &= uint8_t(~IP_TASK_DISENGAGED);
            g->orbitPos = g->dest;
            g->dest = 0;
        } else if (order == GROUP_ORDER_RETURN) {
            g->task |= IP_TASK_DISENGAGED;
            // A group that already has a destination keeps it, so repeating the order does not
            // overwrite it.
            if (g->dest == 0) {
                g->dest = g->orbitPos;
                g->orbitPos = uint8_t(GlobalRandom() & 15);
            }
            // A running timer keeps its counter. Otherwise task 1 waits 0, 16, 32, 48 or 64, and
            // the other tasks start at 0.
            if (!(g->task & IP_TASK_TIMER))
                g->counter = (g->task & IP_TASK_MASK) == 1 ? uint16_t((GlobalRandom() % 5) * 16) : 0;
        } else {
            g->dest = 0;
            g->task = uint8_t((g->task & IP_TASK_TIMER) | 6);
        }
    }
}

int SetUpDefaultGroups(SystemVisit*)
{
    // When no stored groups can be loaded the old reference is cleared before new ones are made.
    if (!LoadSystemGroups(int32_t(GlobData.battleGroupRef), 255)) {
        GlobData.battleGroupRef = 0;
        GenerateRandomGroups();
    }
    if (g_spaceMusicOn)
        FindSystemOwnerRace();
    return 1;
}

int RestoreDefaultGroups(SystemVisit*)
{
    LoadSystemGroups(0, 0);
    if (getGameState("CORVATH_CIVIL_WAR") != 0 && g_lastEncounterRace < 0 && GlobData.ipGroupQueue.pool) {
        for (QueueLink* l = GlobData.ipGroupQueue.head; l; l = l->succ) {
            IpGroup* g = LinkAs<IpGroup>(l);
            // During the civil war, returning groups of race 11 are given task 6 and lose their
            // destination; only the timer flag is kept.
            if (g->race == 11 && (g->task & IP_TASK_DISENGAGED)) {
                g->dest = 0;
                g->task = uint8_t((g->task & IP_TASK_TIMER) | 6);
            }
        }
    }
    return 1;
}

// The groups are written out before the queues are emptied, since storing reads them from there.
int SaveDefaultGroups(SystemVisit*)
{
    StoreSystemGroups(0, 255);
    ReinitQueue(&GlobData.npcShipQueue);
    ReinitQueue(&GlobData.ipGroupQueue);
    return 1;
}
