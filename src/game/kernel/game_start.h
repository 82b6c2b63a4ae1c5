// Starting a game: the star map, the race queue, the flagship's state from
// the start options, the escort and ship queues and the game's graphics; and
// taking them down again.
#pragma once

int InitGameStructures(void);
void UninitGameStructures(void);
void InitRaceQueue(void);
// Frees the race queue (with the handles its last race owns) and makes it
// anew from the master ship list: a loaded game's fleets point at the list
// the load left in place.
void RebuildRaceQueue(void);
int InitGlobalGraphics(void);
void FreeGlobalGraphics(void);
void ApplyDeviceAndUpgradeOptions(void);
// The lander-upgrade choices that put modules on sale; a new game applies
// them again after setting the base prices, so that they are not lost.
void ApplyModulePriceOptions(void);
