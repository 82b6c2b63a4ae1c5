#include "game/battle/battle_input.h"

#include "core/runtime/log.h"
#include "core/runtime/memory.h"
#include "core/runtime/timing.h"
#include "game/battle/computer_pilot.h"
#include "game/battle/ship_descriptor.h"
#include "game/battle/starship.h"
#include "game/fleetbattle/netplay/battle_input_buffers.h"
#include "game/fleetbattle/netplay/peer_protocols.h"
#include "game/fleetbattle/netplay/peer_registry.h"
#include "game/fleetbattle/ship_picker.h"
#include "game/kernel/game_activity.h"
#include "game/kernel/input_loop.h"
#include "game/kernel/player_input.h"

namespace {

int AlwaysReady(PlayerInputContext*) { return 1; }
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
        uint8_t input = ShipIntelligence(context, ship);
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
