// A battle side's input source: human keys, the computer pilot or a network
// peer, each an operations table.
#pragma once

#include <cstdint>

#include "game/ui/input_loop.h"

struct PlayerInputContext;
struct StarShip;

// The battle input byte: BattleInputBits of the input loop.

// Control byte bits of a side.
enum : uint8_t {
    CONTROL_HUMAN = 0x01,
    CONTROL_COMPUTER_FLIES = 0x02,
    CONTROL_COMPUTER_PICKS = 0x04,
    CONTROL_NETWORK = 0x08,
    CONTROL_HANDICAP_SPECIAL = 0x10,
    CONTROL_SHORT_RANGE = 0x20,
    CONTROL_NO_RANGE = 0x40,
};

struct PlayerInputOps {
    uint8_t (*frameInput)(PlayerInputContext* context, StarShip* ship);
    int (*selectShip)(PlayerInputContext* context, void* pickerState);
    int (*battleEndReady)(PlayerInputContext* context);
    void (*deleteContext)(PlayerInputContext* context);
};

struct PlayerInputContext {
    const PlayerInputOps* ops;
    uint16_t player;
};

// The ship picker's step for each kind of side, filled by the picker before
// anything runs; an empty slot makes no choice.
struct PickShipSteps {
    int (*human)(PlayerInputContext* context, void* pickerState);
    int (*computer)(PlayerInputContext* context, void* pickerState);
    int (*network)(PlayerInputContext* context, void* pickerState);
};
extern PickShipSteps g_pickShipSteps;

extern const PlayerInputOps HumanInputOps;
extern const PlayerInputOps ComputerInputOps;
extern const PlayerInputOps NetworkInputOps;

void InitPlayerInputContext(PlayerInputContext* context, const PlayerInputOps* ops, uint16_t player);
PlayerInputContext* NewHumanInputContext(uint16_t player);
PlayerInputContext* NewComputerInputContext(uint16_t player);
PlayerInputContext* NewNetworkInputContext(uint16_t player);
void DeletePlayerInputContext(PlayerInputContext* context);

uint8_t HumanFrameInput(PlayerInputContext* context, StarShip* ship);
uint8_t computer_intelligence(PlayerInputContext* context, StarShip* ship);
uint8_t NetworkFrameInput(PlayerInputContext* context, StarShip* ship);
int NetworkBattleEndReady(PlayerInputContext* context);
