#include "game/comm/dialogue_standin.h"

#include "game/state/escort_fleet.h"
#include "game/state/game_activity.h"
#include "game/state/game_globals.h"
#include "game/state/game_state.h"
#include "game/starmap/encounter_alert.h"
#include "game/starmap/encounter_battle.h"
#include "game/starmap/hyperspace_encounters.h"

namespace {

// The group the flagship met: the head of the encounter queue, when the
// meeting came from hyperspace.
Encounter* MetGroup(void)
{
    if (!GlobData.encounterQueue.pool || !GlobData.encounterQueue.head)
        return nullptr;
    return EncounterOf(GlobData.encounterQueue.head);
}

}  // namespace

void ConverseWithEncounter(void)
{
    Encounter* group = MetGroup();
    if (!group || !GlobData.npcShipQueue.pool)
        return;
    ReinitQueue(&GlobData.npcShipQueue);
    for (int i = 0; i < group->shipCount && i < MAX_ENCOUNTER_SHIPS; ++i)
        AddShipToQueue(group->ships[i].raceIndex, &GlobData.npcShipQueue, group->ships[i].crew);

    // Without conversations every meeting is hostile: the red alert offers
    // the fight; talking lets the group go its way.
    setGameState("BATTLE_SEGUE", 1);
    BuildBattleSide(1);
    bool fight = false;
    if (getGameState("BATTLE_SEGUE"))
        fight = RunEncounterAlert() == 1;
    if (fight && !ActivityFlagsSet(CHECK_ABORT | CHECK_LOAD)) {
        BuildBattleSide(0);
        RunEncounterBattle();
    } else {
        setGameState("BATTLE_SEGUE", 0);
    }
    EndEncounter();

    // What is left of the group goes back into it: it reappears after a
    // while, or leaves for good when it was talked to.
    int n = 0;
    for (QueueLink* l = GlobData.npcShipQueue.head; l && n < MAX_ENCOUNTER_SHIPS; l = l->succ, ++n) {
        const ShipFragment* f = LinkAs<ShipFragment>(l);
        group->ships[n].raceIndex = f->raceIndex;
        group->ships[n].crew = f->crew;
    }
    group->shipCount = uint8_t(n);
    group->encounterFlags |= ENCOUNTER_MET;
    if (!fight)
        group->encounterFlags |= ENCOUNTER_ONE_SHOT;
    ReinitQueue(&GlobData.npcShipQueue);
}

int StartConversation(int) { return 0; }
bool IsConversationRunning(void) { return false; }
void DelayCommAnimations(uint32_t) {}
