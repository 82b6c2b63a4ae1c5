// The devices screen: the artifacts on board, five to a page in the status
// panel; the selected one is used.
#pragma once

#include <cstdint>

#include "game/world/device_use.h"
#include "game/ui/input_loop.h"

struct DevicesMenuState {
    MenuLoopState base;
    uint8_t devices[NUM_DEVICES];
    uint16_t count;
    uint16_t pageTop;
    uint16_t selected;
};

constexpr uint16_t DEVICES_PER_PAGE = 5;

// False (0) when there is no device, the game ended or an abort is pending,
// or a portal opened or an encounter started; else 1.
int RunDevicesScreen(void);
int DevicesInput(MenuLoopState* state);
// old above 28 redraws the page.
void DrawDevicesPanel(const DevicesMenuState* state, uint16_t oldIndex, uint16_t newIndex);
void DrawDeviceRow(uint8_t device, uint16_t row, bool selected);
