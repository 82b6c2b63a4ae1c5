/*
 * Supplies each side's battle input from a human, the computer pilot or a network peer. A context
 * pairs a player number with a table of functions, so the battle code can call any kind of player
 * the same way. Ship picking goes through hooks in g_pickShipSteps, and network play through hooks
 * in g_battlePeers; both may be unset, and each wrapper then falls back to a fixed answer. The
 * computer pilot works on the shared random state, which is swapped out around its call while
 * peers are present.
 */
#include "game/battle/battle_input.h"

#include "core/runtime/log.h"
#include "core/runtime/memory.h"
#include "core/runtime/random.h"
#include "core/runtime/timing.h"
#include "game/battle/battle_peers.h"
#include "game/battle/computer_pilot.h"
#include "game/battle/ship_descriptor.h"
#include "game/battle/starship.h"
#include "game/battle/battle_input_buffers.h"
#include "game/state/game_activity.h"
#include "game/ui/input_loop.h"
#include "game/battle/player_input.h"

namespace {

int AlwaysReady(PlayerInputContext*) { return 1; }

// The pilots' own random generators (one per side), used while netplay
// peers share the battle.
uint32_t g_pilotRandomState[2];

// The computer pilot's input. In a netplay battle only this machine runs
// this side's pilot, so its random draws must not advance the battle's
// generator, which both machines step alike: they come from the side's own
// generator instead.
uint8_t PilotInput(PlayerInputContext* context, StarShip* ship)
{
    if (BattlePeerCount() == 0)
        return ShipIntelligence(context, ship);
    uint32_t& own = g_pilotRandomState[context->player & 1];
    const uint32_t battle = g_randomState;
    // 0 marks a generator not yet started, which then begins from the battle's current state.
    if (own == 0)
        own = battle;
    // ShipIntelligence draws from the global state, so the side's own state stands in for the
    // call. Afterwards the advanced value is saved and the battle's value put back, leaving the
    // battle's sequence as if no draw had happened.
    g_randomState = own;
    const uint8_t input = ShipIntelligence(context, ship);
    own = g_randomState;
    g_randomState = battle;
    return input;
}
}  // namespace

// All hooks start null, and a pick step without its hook gives 0.
PickShipSteps g_pickShipSteps = {};

namespace {

int HumanPickStep(PlayerInputContext* c, void* s) { return g_pickShipSteps.human ? g_pickShipSteps.human(c, s) : 0; }

int ComputerPickStep(PlayerInputContext* c, void* s)
{
    return g_pickShipSteps.computer ? g_pickShipSteps.computer(c, s) : 0;
}

int NetworkPickStep(PlayerInputContext* c, void* s)
{
    return g_pickShipSteps.network ? g_pickShipSteps.network(c, s) : 0;
}

}  // namespace

const PlayerInputOps HumanInputOps = {HumanFrameInput, HumanPickStep, AlwaysReady, DeletePlayerInputContext};
const PlayerInputOps ComputerInputOps = {computer_intelligence, ComputerPickStep, AlwaysReady, DeletePlayerInputContext};
const PlayerInputOps NetworkInputOps = {NetworkFrameInput, NetworkPickStep, NetworkBattleEndReady, DeletePlayerInputContext};

// Keeps the ops pointer without copying the table, so the table must outlive the context.
void InitPlayerInputContext(PlayerInputContext* context, const PlayerInputOps* ops, uint16_t player)
{
    context->ops = ops;
    context->player = player;
}

namespace {

PlayerInputContext* NewContext(const PlayerInputOps* ops, uint16_t player)
{
    auto* c = static_cast<PlayerInputContext*>(HMalloc(sizeof(PlayerInputContext)));
    InitPlayerInputContext(c, ops, player);
    return c;
}

}  // namespace

PlayerInputContext* NewHumanInputContext(uint16_t player) { return NewContext(&HumanInputOps, player); }
PlayerInputContext* NewComputerInputContext(uint16_t player) { return NewContext(&ComputerInputOps, player); }
PlayerInputContext* NewNetworkInputContext(uint16_t player) { return NewContext(&NetworkInputOps, player); }
// Frees with HFree, so it may only be given contexts that came from HMalloc, as those of
// NewContext do.
void DeletePlayerInputContext(PlayerInputContext* context) { HFree(context); }

uint8_t HumanFrameInput(PlayerInputContext* context, StarShip* ship)
{
    // Without a ship there is no facing, and -1 is passed in its place.
    return BattleInputFromHeldKeys(context->player, ship ? int(ship->facing) : -1);
}

uint8_t computer_intelligence(PlayerInputContext* context, StarShip* ship)
{
    const uint8_t activity = CurrentActivity();
    if (activity == ACTIVITY_FINAL_BATTLE)
        return 0;
    // No ship means there is nothing to fly. If the computer picks for this side and no activity
    // is running, the call blocks for the sleep and then presses the weapon button; other
    // activities only log a warning.
    if (!ship) {
        if (!(g_playerControl[context->player & 1] & CONTROL_COMPUTER_PICKS))
            return 0;
        if (activity == ACTIVITY_NONE) {
            Thread_sleep(420);
            return BATTLE_WEAPON;
        }
        LogMessage(log_Warning, "Warning: Unexpected state in computer_intelligence().");
        return 0;
    }
    if (ship->control & CONTROL_COMPUTER_FLIES) {
        uint8_t input = PilotInput(context, ship);
        // While the computer flies for player 0, the held keys still count, but only for the
        // escape bit; other keys are masked out.
        if (context->player == 0)
            input |= BattleInputFromHeldKeys(0, -1) & BATTLE_ESCAPE;
        return input;
    }
    // A ship the computer does not fly is steered by the held keys, even through this context.
    return BattleInputFromHeldKeys(context->player, -1);
}

uint8_t NetworkFrameInput(PlayerInputContext* context, StarShip*)
{
    return g_battlePeers.waitForInput ? g_battlePeers.waitForInput(context->player) : 0;
}

// The || binds tighter than the conditional, so a missing hook gives 1 and otherwise the hook's
// answer becomes 1 or 0.
int NetworkBattleEndReady(PlayerInputContext* context)
{
    // Without a peer there is no end to agree on.
    return !g_battlePeers.battleEndReady || g_battlePeers.battleEndReady(context->player & 1) ? 1 : 0;
}
