#include "game/ships/ship_modules.h"

#include "game/battle/ship_descriptor.h"

// SHIP codes 0..27; the species not built yet have no init, and loading
// them yields nothing.
const ShipModuleInit ShipModuleInitTable[SHIP_MODULE_COUNT] = {
    Tessarine_init,  // 0
    Quendel_init,    // 1
    Temurak_init,    // 2
    Bortaxi_init,    // 3
    Vyllix_init,     // 4
    Harnask_init,    // 5
    Earthling_init,  // 6
    Gostrane_init,   // 7
    Sorvane_init,    // 8
    Kliptak_init,    // 9
    Wezzet_init,     // 10
    Plim_init,       // 11
};
