#include "game/ships/ship_modules.h"

#include "game/battle/ship_descriptor.h"

namespace {

struct ModuleRow {
    unsigned code;
    ShipModuleInit init;
};

// One row per species module, by SHIP code; a code without a row is a
// species not built yet, and loading it yields nothing.
constexpr ModuleRow kModuleRows[] = {
    {0, Tessarine_init},
    {1, Quendel_init},
    {12, Dravvi_init},
    {13, Rindak_init},
    {14, Omberlux_init},
    {15, Kessik_init},
    {16, Nuvari_init},
    {17, Lyssane_init},
    {18, Brogmash_init},
    {19, Zibbit_init},
    {20, Xandrel_init},
    {21, Hollek_init},
    {22, Ganz_init},
    {23, Corvath_init},
    {24, Fenlimbop_init},
    {26, Flagship_init},
    {27, XandrelProbe_init},
};

struct InitSlots {
    ShipModuleInit at[SHIP_MODULE_COUNT];
};

constexpr InitSlots BuildSlots(void)
{
    InitSlots s{};
    for (const ModuleRow& row : kModuleRows)
        s.at[row.code] = row.init;
    return s;
}

constexpr InitSlots kSlots = BuildSlots();

}  // namespace

// SHIP codes 0..27.
const ShipModuleInit ShipModuleInitTable[SHIP_MODULE_COUNT] = {
    kSlots.at[0],  kSlots.at[1],  kSlots.at[2],  kSlots.at[3],  kSlots.at[4],  kSlots.at[5],  kSlots.at[6],
    kSlots.at[7],  kSlots.at[8],  kSlots.at[9],  kSlots.at[10], kSlots.at[11], kSlots.at[12], kSlots.at[13],
    kSlots.at[14], kSlots.at[15], kSlots.at[16], kSlots.at[17], kSlots.at[18], kSlots.at[19], kSlots.at[20],
    kSlots.at[21], kSlots.at[22], kSlots.at[23], kSlots.at[24], kSlots.at[25], kSlots.at[26], kSlots.at[27],
};
