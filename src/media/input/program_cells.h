// The program's live control cells, in the order the game's input snapshots
// use: the flight controls of two players (8 each), then 31 menu controls
// (the first 30 named, see control_names.h).
#pragma once

#include "media/input/control_names.h"
#include "media/input/vcontrol.h"

inline constexpr int kProgramPlayers = 2;
inline constexpr int kProgramMenuCells = 31;

struct ProgramInputCells {
    ControlState flight[kProgramPlayers][kFlightControlCount];
    ControlState menu[kProgramMenuCells];
};

extern ProgramInputCells g_inputCells;

// Registers g_inputCells with KMX_SetInputVectors (start-up).
void RegisterProgramInputCells(void);
