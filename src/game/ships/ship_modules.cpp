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
    Dravvi_init,     // 12
    Rindak_init,     // 13
    Omberlux_init,   // 14
    Kessik_init,     // 15
    Nuvari_init,     // 16
    Lyssane_init,    // 17
    Brogmash_init,   // 18
    Zibbit_init,     // 19
    Xandrel_init,    // 20
    Hollek_init,     // 21
    Ganz_init,       // 22
    Corvath_init,    // 23
    Fenlimbop_init,  // 24
    Valdecor_init,   // 25
    Flagship_init,   // 26
    XandrelProbe_init,  // 27
};
