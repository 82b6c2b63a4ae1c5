/*
 * Routes the mode's entry point to the shared pop-up for unavailable features.
 */
#include "game/fleetbattle/fleet_battle_standin.h"

#include "game/menus/menus_standin.h"

void EnterDuelvaneMode(void) { ShowNotAvailable("The fleet battle mode is not available yet.", true); }
