#include "game/ships/ship_modules.h"

#include "game/battle/ship_descriptor.h"

// SHIP codes 0..27; the species not built yet have no init, and loading
// them yields nothing.
const ShipModuleInit ShipModuleInitTable[SHIP_MODULE_COUNT] = {
    Tessarine_init,  // 0
    Quendel_init,    // 1
};
