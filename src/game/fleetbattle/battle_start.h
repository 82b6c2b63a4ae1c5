// What a battle of the fleet battle mode asks of the fleet screens: both
// first ships picked at once, lost ships marked in the picker, the wait
// for a key after the battle.
#pragma once

#include "game/battle/battle_loop.h"
#include "game/battle/starship.h"

// `base` with the fleet battle mode's services filled in.
BattleServices FleetBattleServices(const BattleServices& base);

// For its lifetime the battle engine runs a fleet battle: the fleet
// services and the fleet picker of the next ship are in place. Afterwards
// what was there before (the adventure's pick-ship screen) is put back.
class FleetBattleScope {
public:
    FleetBattleScope();
    ~FleetBattleScope();
    FleetBattleScope(const FleetBattleScope&) = delete;
    FleetBattleScope& operator=(const FleetBattleScope&) = delete;

private:
    BattleServices services_;
    NextShipPicker picker_;
};
