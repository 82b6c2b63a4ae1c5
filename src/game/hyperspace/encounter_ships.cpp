/*
 * Copies the ship records of the encounter at the head of its queue into the NPC ship queue, and
 * later back again. Both directions rely on DetachEncounterElements having moved the met group to
 * the head, and do nothing without a group or a ship pool.
 */
#include "game/hyperspace/encounter_ships.h"

#include "game/hyperspace/hyperspace_encounters.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_globals.h"

namespace {

// The group the flagship met: the head of the encounter queue.
Encounter* MetGroup(void)
{
    if (!GlobData.encounterQueue.pool || !GlobData.encounterQueue.head)
        return nullptr;
    return EncounterOf(GlobData.encounterQueue.head);
}

}  // namespace

void LoadEncounterShips(void)
{
    Encounter* group = MetGroup();
    if (!group || !GlobData.npcShipQueue.pool)
        return;
    ReinitQueue(&GlobData.npcShipQueue);
    for (int i = 0; i < group->shipCount && i < MAX_ENCOUNTER_SHIPS; ++i)
        AddShipToQueue(group->ships[i].raceIndex, &GlobData.npcShipQueue, group->ships[i].crew);
}

void StoreEncounterSurvivors(bool battle)
{
    Encounter* group = MetGroup();
    if (!group || !GlobData.npcShipQueue.pool)
        return;
    // Survivors are packed to the front. An empty queue leaves a count of 0, for which
    // UpdateHyperspaceEncounters drops the group instead of showing it again.
    int n = 0;
    for (QueueLink* l = GlobData.npcShipQueue.head; l && n < MAX_ENCOUNTER_SHIPS; l = l->succ, ++n) {
        const ShipFragment* f = LinkAs<ShipFragment>(l);
        group->ships[n].raceIndex = f->raceIndex;
        group->ships[n].crew = f->crew;
        group->ships[n].maxCrew = f->maxCrew;
        group->ships[n].maxEnergy = f->maxEnergy;
    }
    group->shipCount = uint8_t(n);
    group->encounterFlags |= ENCOUNTER_MET;
    if (!battle)
        group->encounterFlags |= ENCOUNTER_ONE_SHOT;
}
