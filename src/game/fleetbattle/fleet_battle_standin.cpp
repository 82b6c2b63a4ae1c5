#include "game/fleetbattle/fleet_battle_standin.h"

#include "game/kernel/popup_window.h"

void EnterDuelvaneMode(void) { ShowPopupWindow("The fleet battle mode is not available yet."); }
