// Ship picking during a fleet battle: both teams become the battle queues,
// and each side picks the ship that enters the arena, by hand, by the
// computer or from the other machine.
#pragma once

#include <cstdint>

#include "core/runtime/timing.h"
#include "game/ui/input_loop.h"

struct StarShip;
struct DuelvaneSetup;
struct PlayerInputContext;
struct Drawable;

constexpr int PICKER_RANDOM_SLOT = -1;
constexpr uint16_t PICKER_COLUMNS = 8;  // 7 fleet columns, then random/leave
constexpr uint16_t PICKER_ROWS = 2;
// A computer side picks this long after the picker opened.
constexpr TimeCount COMPUTER_PICK_DELAY = 420;

struct ShipPickSide {
    TimeCount startTime;
    StarShip* chosenShip;
    int16_t chosenSlot;
    uint16_t row;
    uint16_t column;
    uint16_t remaining;
    uint16_t randomPick;
    uint32_t active;
    uint32_t done;
    void* flash;
    uint32_t remoteChosen;
};

struct ShipPickState {
    MenuLoopState loop;  // inputFunc = ShipPickerInput
    uint32_t initialized;
    ShipPickSide pickSides[2];
    uint32_t waitStartMs;  // program clock when the picker opened
};

// Fills both battle queues from the teams (team t fights as side 1 - t).
void BuildBattleFleets(DuelvaneSetup* setup);

// Opens the picker for the sides in `mask` (bit s: side s), in player
// order, drawing one random number per side whether it picks or not.
void BeginShipPick(ShipPickState* state, uint32_t mask, TimeCount now);

bool PickFirstBattleShips(StarShip* out[2]);
bool PickNextBattleShip(int side, StarShip** out);
// The next-ship picker the battle calls while the fleet battle mode runs.
StarShip* FleetNextShipPicker(int side, StarShip* oldShip);
bool RunShipPicker(uint32_t mask, StarShip* out[2]);
int ShipPickerInput(MenuLoopState* state);

// One step of a side's cursor with battle input bits; false ends the
// picker (the leave cell confirmed).
bool PickerStep(ShipPickState* state, int side, uint8_t bits);
// Chooses slot 0-13, or PICKER_RANDOM_SLOT; true when chosen.
bool PickerSelectShip(ShipPickState* state, int side, int slot, bool tell);

// The select-ship slots of the three battle input tables.
int HumanPickShipStep(PlayerInputContext* context, void* pickerState);
int ComputerPickShipStep(PlayerInputContext* context, void* pickerState);
int NetworkPickShipStep(PlayerInputContext* context, void* pickerState);

// A SelectShip packet from the peer; false rejects it.
bool ReceiveRemoteShipSelection(void* pickerState, uint32_t side, int slot);

void MarkShipLostInPicker(StarShip* ship);
// After a fleet battle: wait for a key (or, computer against computer, at
// most 3360 ticks).
void AwaitDuelvaneBattleEnd(void);
constexpr TimeCount BATTLE_END_WAIT = 3360;

// "graphics.meleepickship" while the fleet battle mode runs (null: the
// picker draws nothing).
extern Drawable* g_pickShipPanels;
void DrawPickerPanels(const ShipPickState* state, bool cursorOn);
