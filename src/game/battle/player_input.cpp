/*
 * Creates and deletes the input contexts that steer the two battle sides, one pointer per side in
 * PlayerInput. The low nibble of a side's control byte decides the kind of context, so
 * g_playerControl must be filled in before SetPlayerInput runs.
 */
#include "game/battle/player_input.h"

#include <cstdlib>

#include "core/runtime/log.h"
#include "game/battle/battle_input.h"

uint8_t g_playerControl[2] = {1, 2};
PlayerInputContext* PlayerInput[2] = {nullptr, nullptr};

bool SetPlayerInput(uint16_t side)
{
    side &= 1;
    PlayerInputContext* c = nullptr;
    switch (g_playerControl[side] & 0x0F) {
    case 1: c = NewHumanInputContext(side); break;
    case 2:
    case 6: c = NewComputerInputContext(side); break;
    case 8: c = NewNetworkInputContext(side); break;
    default:
        LogMessage(log_Fatal, "Invalid control method in SetPlayerInput().");
        std::exit(1);
    }
    PlayerInput[side] = c;
    return c != nullptr;
}

// A failure on side 0 leaves side 1 untouched; a failure on side 1 keeps side 0's context, which
// ClearPlayerInputAll can still delete.
bool SetPlayerInputAll(void)
{
    bool ok = SetPlayerInput(0);
    if (ok)
        ok = SetPlayerInput(1);
    return ok;
}

void ClearPlayerInput(uint16_t side)
{
    side &= 1;
    if (!PlayerInput[side]) {
        LogMessage(log_Debug, "ClearPlayerInput(): PlayerInput[%d] was NULL.", side);
        return;
    }
    PlayerInput[side]->ops->deleteContext(PlayerInput[side]);
    PlayerInput[side] = nullptr;
}

void ClearPlayerInputAll(void)
{
    ClearPlayerInput(0);
    ClearPlayerInput(1);
}
