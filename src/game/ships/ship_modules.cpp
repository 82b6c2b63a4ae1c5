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
    nullptr,         // 12
    nullptr,         // 13
    nullptr,         // 14
    nullptr,         // 15
    nullptr,         // 16
    nullptr,         // 17
    nullptr,         // 18
    nullptr,         // 19
    nullptr,         // 20
    nullptr,         // 21
    nullptr,         // 22
    nullptr,         // 23
    nullptr,         // 24
    Valdecor_init,   // 25
};
