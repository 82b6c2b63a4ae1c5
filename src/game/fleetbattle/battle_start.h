// What a battle of the fleet battle mode asks of the fleet screens: both
// first ships picked at once, lost ships marked in the picker, the wait
// for a key after the battle.
#pragma once

#include "game/battle/battle_loop.h"

// `base` with the fleet battle mode's services filled in.
BattleServices FleetBattleServices(const BattleServices& base);
