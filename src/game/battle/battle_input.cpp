#include "game/battle/battle_input.h"

#include "core/runtime/log.h"
#include "core/runtime/memory.h"
#include "core/runtime/random.h"
#include "core/runtime/timing.h"
#include "game/battle/computer_pilot.h"
#include "game/battle/ship_descriptor.h"
#include "game/battle/starship.h"
#include "game/battle/battle_input_buffers.h"
#include "game/fleetbattle/netplay/peer_protocols.h"
#include "game/fleetbattle/netplay/peer_registry.h"
#include "game/fleetbattle/ship_picker.h"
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
    if (CountNetplayPeers() == 0)
        return ShipIntelligence(context, ship);
    uint32_t& own = g_pilotRandomState[context->player & 1];
    const uint32_t battle = g_randomState;
    if (own == 0)
        own = battle;
    g_randomState = own;
    const uint8_t input = ShipIntelligence(context, ship);
    own = g_randomState;
    g_randomState = battle;
    return input;
}
}  // namespace

const PlayerInputOps HumanInputOps = {HumanFrameInput, HumanPickShipStep, AlwaysReady, DeletePlayerInputContext};
const PlayerInputOps ComputerInputOps = {computer_intelligence, ComputerPickShipStep, AlwaysReady, DeletePlayerInputContext};
const PlayerInputOps NetworkInputOps = {NetworkFrameInput, NetworkPickShipStep, NetworkBattleEndReady, DeletePlayerInputContext};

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
void DeletePlayerInputContext(PlayerInputContext* context) { HFree(context); }

uint8_t HumanFrameInput(PlayerInputContext* context, StarShip* ship)
{
    return BattleInputFromHeldKeys(context->player, ship ? int(ship->facing) : -1);
}

uint8_t computer_intelligence(PlayerInputContext* context, StarShip* ship)
{
    const uint8_t activity = CurrentActivity();
    if (activity == ACTIVITY_FINAL_BATTLE)
        return 0;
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
        if (context->player == 0)
            input |= BattleInputFromHeldKeys(0, -1) & BATTLE_ESCAPE;
        return input;
    }
    return BattleInputFromHeldKeys(context->player, -1);
}

uint8_t NetworkFrameInput(PlayerInputContext* context, StarShip*) { return WaitForNetworkInput(context->player); }

int NetworkBattleEndReady(PlayerInputContext* context)
{
    // Without a peer there is no end to agree on.
    NetplayPeer* peer = g_netplayPeers[context->player & 1];
    return !peer || PeerBattleEndReady(peer) ? 1 : 0;
}
