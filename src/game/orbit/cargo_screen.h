// The cargo screen: the flagship's load of the eight element categories and
// of biological data, each with its worth, and the free room of the hold;
// units of a category are jettisoned one at a time.
#pragma once

#include <cstdint>

#include "game/ui/input_loop.h"
#include "graphics/frames/geometry.h"

struct CargoMenuState {
    MenuLoopState base;
    uint8_t row;  // selected category 0..7
};

int RunCargoScreen(void);
int CargoInput(MenuLoopState* state);
// oldRow above 8 draws the whole panel; newRow 255 highlights nothing.
void DrawCargoPanel(uint8_t oldRow, uint8_t newRow);
void DrawCargoRow(uint16_t row, bool highlighted);
void DrawCargoFreeSpace(void);
// Where a row's box (8 the bio data) and the free room's box lie on the
// status panel.
Rect CargoRowRect(unsigned row);
Rect CargoFreeSpaceRect(void);
// The trader's sale of rainbow-world locations: `amount` still to be paid.
void DrawRainbowSalePanel(uint16_t amount);
