// The hyperspace menu on the fire key: star map, devices, cargo, roster,
// game menu, return to flight.
#pragma once

struct MenuLoopState;

void RunHyperspaceMenu(void);
int HyperspaceMenuInput(MenuLoopState* state);
