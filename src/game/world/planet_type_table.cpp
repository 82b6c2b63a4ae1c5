// The planet-type table that drives world generation, and the cargo
// category of every element.
#include "game/world/system_visit.h"

// clang-format off
const PlanetType PlanetTypeTable[NUM_PLANET_TYPES] = {
    {0x84, 40, 0x24, {{66, 0x14}, {67, 0x14}, {68, 0x14}, {69, 0x14}, {70, 0x14}, {45, 0x14}, {46, 0x14}, {76, 0x14}}, "planet.oolite.colortable", "planet.oolite.translatetable", {230, 2, 200, 150}},  // 0 oolite
    {0x84, 40, 0x14, {{69, 0x28}, {38, 0x28}, {255, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 0}}, "planet.yttric.colortable", "planet.yttric.translatetable", {250, 2, 80, 200}},  // 1 yttric
    {0x10, 80, 0xF4, {{118, 0x14}, {255, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 0}}, "planet.quasidegenerate.colortable", "planet.quasidegenerate.translatetable", {500, 1, 0, 160}},  // 2 quasidegenerate
    {0x54, 140, 0x04, {{56, 0x14}, {57, 0x14}, {58, 0x14}, {59, 0x14}, {60, 0x14}, {61, 0x14}, {63, 0x14}, {64, 0x14}}, "planet.lanthanide.colortable", "planet.lanthanide.translatetable", {250, 2, 80, 200}},  // 3 lanthanide
    {0x50, 0, 0x05, {{45, 0x24}, {46, 0x24}, {46, 0x24}, {76, 0x24}, {78, 0x24}, {77, 0x24}, {255, 0}, {255, 0}}, "planet.treasure.colortable", "planet.treasure.translatetable", {500, 1, 0, 160}},  // 4 treasure
    {0x54, 140, 0x22, {{98, 0x04}, {105, 0x14}, {255, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 0}}, "planet.urea.colortable", "planet.urea.translatetable", {230, 2, 200, 150}},  // 5 urea
    {0x24, 40, 0x24, {{25, 0x28}, {27, 0x24}, {22, 0x14}, {46, 0x14}, {91, 0x24}, {15, 0x14}, {28, 0x24}, {255, 0}}, "planet.metal.colortable", "planet.metal.translatetable", {230, 2, 200, 150}},  // 6 metal
    {0x24, 0, 0x05, {{84, 0x14}, {86, 0x14}, {87, 0x14}, {88, 0x14}, {89, 0x14}, {90, 0x14}, {255, 0}, {255, 0}}, "planet.radioactive.colortable", "planet.radioactive.translatetable", {250, 2, 80, 200}},  // 7 radioactive
    {0x64, 40, 0xF2, {{61, 0x04}, {63, 0x04}, {17, 0x04}, {2, 0x04}, {13, 0x04}, {32, 0x04}, {255, 0}, {255, 0}}, "planet.opalescent.colortable", "planet.opalescent.translatetable", {400, 1, 100, 190}},  // 8 opalescent
    {0x10, 0, 0x01, {{106, 0x28}, {255, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 0}}, "planet.cyanic.colortable", "planet.cyanic.translatetable", {500, 1, 0, 160}},  // 9 cyanic
    {0x14, 40, 0x03, {{100, 0x24}, {101, 0x24}, {103, 0x24}, {102, 0x24}, {104, 0x24}, {132, 0x24}, {255, 0}, {255, 0}}, "planet.acid.colortable", "planet.acid.translatetable", {250, 2, 80, 200}},  // 10 acid
    {0x14, 40, 0x13, {{19, 0x14}, {55, 0x14}, {37, 0x14}, {255, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 0}}, "planet.alkali.colortable", "planet.alkali.translatetable", {250, 2, 80, 200}},  // 11 alkali
    {0x14, 0, 0x02, {{8, 0x14}, {34, 0x14}, {34, 0x14}, {84, 0x14}, {52, 0x14}, {255, 0}, {255, 0}, {255, 0}}, "planet.halide.colortable", "planet.halide.translatetable", {250, 2, 80, 200}},  // 12 halide
    {0x14, 80, 0x23, {{58, 0x24}, {59, 0x24}, {255, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 0}}, "planet.green.colortable", "planet.green.translatetable", {230, 2, 200, 150}},  // 13 green
    {0x10, 0, 0x14, {{28, 0x28}, {28, 0x28}, {255, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 0}}, "planet.copper.colortable", "planet.copper.translatetable", {500, 1, 0, 160}},  // 14 copper
    {0x34, 40, 0x03, {{5, 0x24}, {5, 0x24}, {5, 0x24}, {255, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 0}}, "planet.carbide.colortable", "planet.carbide.translatetable", {400, 1, 100, 190}},  // 15 carbide
    {0x04, 0, 0x21, {{35, 0x14}, {26, 0x14}, {66, 0x14}, {255, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 0}}, "planet.ultramarine.colortable", "planet.ultramarine.translatetable", {200, 2, 100, 100}},  // 16 ultramarine
    {0x04, 0, 0x01, {{9, 0x04}, {85, 0x04}, {17, 0x04}, {35, 0x04}, {53, 0x04}, {1, 0x04}, {255, 0}, {255, 0}}, "planet.noble.colortable", "planet.noble.translatetable", {250, 2, 80, 200}},  // 17 noble
    {0x04, 80, 0x12, {{48, 0x04}, {41, 0x04}, {22, 0x04}, {255, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 0}}, "planet.azure.colortable", "planet.azure.translatetable", {230, 2, 200, 150}},  // 18 azure
    {0x74, 140, 0xF3, {{108, 0x24}, {95, 0x24}, {255, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 0}}, "planet.chondrite.colortable", "planet.chondrite.translatetable", {500, 1, 100, 190}},  // 19 chondrite
    {0x74, 40, 0x02, {{74, 0x14}, {47, 0x14}, {255, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 0}}, "planet.purple.colortable", "planet.purple.translatetable", {230, 2, 200, 150}},  // 20 purple
    {0x70, 140, 0x25, {{81, 0x14}, {75, 0x14}, {255, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 0}}, "planet.superdense.colortable", "planet.superdense.translatetable", {500, 1, 0, 160}},  // 21 superdense
    {0x74, 0, 0x02, {{130, 0x01}, {255, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 0}}, "planet.pellucid.colortable", "planet.pellucid.translatetable", {400, 1, 100, 190}},  // 22 pellucid
    {0x34, 40, 0x12, {{82, 0x04}, {12, 0x04}, {18, 0x04}, {255, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 0}}, "planet.dust.colortable", "planet.dust.translatetable", {250, 2, 80, 200}},  // 23 dust
    {0x34, 0, 0x23, {{55, 0x04}, {4, 0x04}, {3, 0x04}, {82, 0x04}, {34, 0x04}, {255, 0}, {255, 0}, {255, 0}}, "planet.crimson.colortable", "planet.crimson.translatetable", {230, 2, 200, 150}},  // 24 crimson
    {0x30, 40, 0xF4, {{99, 0x14}, {98, 0x14}, {107, 0x14}, {2, 0x14}, {255, 0}, {255, 0}, {255, 0}, {255, 0}}, "planet.cimmerian.colortable", "planet.cimmerian.translatetable", {500, 1, 0, 160}},  // 25 cimmerian
    {0x34, 40, 0x23, {{79, 0x24}, {255, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 0}}, "planet.infrared.colortable", "planet.infrared.translatetable", {400, 1, 100, 190}},  // 26 infrared
    {0x44, 0, 0x02, {{25, 0x04}, {12, 0x04}, {19, 0x14}, {255, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 0}}, "planet.selenic.colortable", "planet.selenic.translatetable", {230, 2, 200, 150}},  // 27 selenic
    {0x50, 0, 0x14, {{78, 0x28}, {78, 0x28}, {78, 0x28}, {255, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 0}}, "planet.auric.colortable", "planet.auric.translatetable", {500, 1, 0, 160}},  // 28 auric
    {0x85, 40, 0x04, {{42, 0x28}, {9, 0x28}, {85, 0x04}, {18, 0x04}, {255, 0}, {255, 0}, {255, 0}, {255, 0}}, "planet.fluorescent.colortable", "planet.fluorescent.translatetable", {400, 1, 100, 190}},  // 29 fluorescent
    {0x85, 80, 0x24, {{83, 0x28}, {78, 0x28}, {14, 0x28}, {20, 0x14}, {255, 0}, {255, 0}, {255, 0}, {255, 0}}, "planet.ultraviolet.colortable", "planet.ultraviolet.translatetable", {250, 2, 80, 200}},  // 30 ultraviolet
    {0x55, 40, 0x24, {{3, 0x28}, {4, 0x28}, {56, 0x14}, {84, 0x14}, {86, 0x14}, {21, 0x04}, {57, 0x14}, {255, 0}}, "planet.plutonic.colortable", "planet.plutonic.translatetable", {250, 2, 80, 200}},  // 31 plutonic
    {0x51, 0, 0x02, {{88, 0x24}, {89, 0x24}, {90, 0x24}, {92, 0x24}, {93, 0x24}, {94, 0x28}, {94, 0x28}, {255, 0}}, "planet.rainbow.colortable", "planet.rainbow.translatetable", {500, 1, 20, 100}},  // 32 rainbow
    {0x25, 200, 0xF3, {{45, 0x28}, {76, 0x28}, {42, 0x28}, {83, 0x28}, {10, 0x28}, {24, 0x28}, {23, 0x28}, {255, 0}}, "planet.shattered.colortable", "planet.shattered.translatetable", {500, 1, 0, 185}},  // 33 shattered
    {0x61, 0, 0xF2, {{129, 0x28}, {119, 0x14}, {255, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 0}}, "planet.sapphire.colortable", "planet.sapphire.translatetable", {80, 1, 0, 128}},  // 34 sapphire
    {0x61, 80, 0x03, {{95, 0x24}, {105, 0x24}, {5, 0x24}, {96, 0x24}, {255, 0}, {255, 0}, {255, 0}, {255, 0}}, "planet.organic.colortable", "planet.organic.translatetable", {500, 1, 0, 160}},  // 35 organic
    {0x65, 40, 0x13, {{12, 0x28}, {77, 0x04}, {31, 0x01}, {255, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 0}}, "planet.xenolithic.colortable", "planet.xenolithic.translatetable", {400, 1, 100, 190}},  // 36 xenolithic
    {0x15, 40, 0x03, {{34, 0x14}, {7, 0x14}, {8, 0x14}, {15, 0x14}, {16, 0x14}, {52, 0x14}, {39, 0x04}, {255, 0}}, "planet.redux.colortable", "planet.redux.translatetable", {500, 1, 0, 190}},  // 37 redux
    {0x15, 200, 0x23, {{54, 0x14}, {55, 0x14}, {36, 0x14}, {99, 0x28}, {98, 0x28}, {255, 0}, {255, 0}, {255, 0}}, "planet.primordial.colortable", "planet.primordial.translatetable", {250, 2, 10, 200}},  // 38 primordial
    {0x11, 0, 0xF2, {{120, 0x28}, {127, 0x14}, {255, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 0}}, "planet.emerald.colortable", "planet.emerald.translatetable", {80, 1, 0, 128}},  // 39 emerald
    {0x15, 140, 0x03, {{16, 0x24}, {16, 0x24}, {101, 0x24}, {101, 0x24}, {29, 0x04}, {30, 0x01}, {255, 0}, {255, 0}}, "planet.chlorine.colortable", "planet.chlorine.translatetable", {500, 1, 0, 190}},  // 40 chlorine
    {0x15, 140, 0xF4, {{29, 0x24}, {27, 0x14}, {117, 0x01}, {40, 0x04}, {25, 0x24}, {255, 0}, {255, 0}, {255, 0}}, "planet.magnetic.colortable", "planet.magnetic.translatetable", {400, 1, 100, 190}},  // 41 magnetic
    {0x05, 40, 0x13, {{25, 0x04}, {12, 0x04}, {49, 0x04}, {81, 0x04}, {91, 0x01}, {41, 0x01}, {255, 0}, {255, 0}}, "planet.water.colortable", "planet.water.translatetable", {500, 1, 0, 190}},  // 42 water
    {0x05, 40, 0x23, {{76, 0x14}, {43, 0x14}, {80, 0x14}, {255, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 0}}, "planet.telluric.colortable", "planet.telluric.translatetable", {250, 2, 80, 200}},  // 43 telluric
    {0x01, 40, 0x03, {{125, 0x28}, {82, 0x04}, {72, 0x01}, {255, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 0}}, "planet.hydrocarbon.colortable", "planet.hydrocarbon.translatetable", {500, 1, 0, 160}},  // 44 hydrocarbon
    {0x15, 80, 0x12, {{52, 0x24}, {11, 0x04}, {73, 0x01}, {255, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 0}}, "planet.iodine.colortable", "planet.iodine.translatetable", {230, 2, 200, 150}},  // 45 iodine
    {0x75, 40, 0xF3, {{21, 0x04}, {32, 0x04}, {18, 0x04}, {74, 0x04}, {255, 0}, {255, 0}, {255, 0}, {255, 0}}, "planet.vinylogous.colortable", "planet.vinylogous.translatetable", {400, 1, 100, 190}},  // 46 vinylogous
    {0x31, 0, 0x02, {{130, 0x28}, {116, 0x14}, {255, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 0}}, "planet.ruby.colortable", "planet.ruby.translatetable", {80, 1, 0, 128}},  // 47 ruby
    {0x31, 200, 0x04, {{81, 0x04}, {27, 0x04}, {25, 0x04}, {255, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 0}}, "planet.magma.colortable", "planet.magma.translatetable", {500, 1, 0, 160}},  // 48 magma
    {0x35, 0, 0x12, {{54, 0x14}, {13, 0x14}, {14, 0x14}, {44, 0x14}, {47, 0x14}, {255, 0}, {255, 0}, {255, 0}}, "planet.maroon.colortable", "planet.maroon.translatetable", {230, 2, 200, 150}},  // 49 maroon
    {0x0A, 0, 0x20, {{255, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 0}}, "planet.bluegas.colortable", "planet.bluegas.translatetable", {10, 2, 8, 29}},  // 50 bluegas
    {0x6A, 0, 0x20, {{255, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 0}}, "planet.cyangas.colortable", "planet.cyangas.translatetable", {10, 2, 8, 29}},  // 51 cyangas
    {0x1A, 0, 0x20, {{255, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 0}}, "planet.greengas.colortable", "planet.greengas.translatetable", {10, 2, 8, 29}},  // 52 greengas
    {0x4A, 0, 0x20, {{255, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 0}}, "planet.greygas.colortable", "planet.greygas.translatetable", {10, 2, 8, 29}},  // 53 greygas
    {0x2A, 0, 0x20, {{255, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 0}}, "planet.orangegas.colortable", "planet.orangegas.translatetable", {10, 2, 8, 29}},  // 54 orangegas
    {0x7A, 0, 0x20, {{255, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 0}}, "planet.purplegas.colortable", "planet.purplegas.translatetable", {10, 2, 8, 29}},  // 55 purplegas
    {0x3A, 0, 0x20, {{255, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 0}}, "planet.redgas.colortable", "planet.redgas.translatetable", {10, 2, 8, 29}},  // 56 redgas
    {0x8A, 0, 0x20, {{255, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 0}}, "planet.violetgas.colortable", "planet.violetgas.translatetable", {10, 2, 8, 29}},  // 57 violetgas
    {0x5A, 0, 0x20, {{255, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 0}}, "planet.yellowgas.colortable", "planet.yellowgas.translatetable", {10, 2, 8, 29}},  // 58 yellowgas
};

// The element number is the index, counted from 0, and the values stand 19 to a row, so element n
// is in row n / 19 at column n % 19, both from 0. Element 78 is 4 * 19 + 2, which gives row 4,
// column 2 and category 5; element 120 is 6 * 19 + 6 and gives 7. All elements of the treasure row
// above (45, 46, 76, 77, 78) come out as 5, and those of the lanthanide row (56 to 61, 63, 64) as
// 4. A value added or dropped in the middle shifts the category of every later element.
const uint8_t ElementCategoryTable[NUM_ELEMENTS] = {
0, 0, 0, 2, 2, 0, 0, 1, 1, 3, 2, 2, 2, 0, 0, 1, 1, 3, 2,
2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 0, 0, 1, 3, 2, 2,
2, 2, 2, 2, 6, 2, 2, 5, 5, 2, 2, 2, 2, 2, 1, 3, 2, 2, 4,
4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 2, 2, 2, 2, 2,
5, 5, 5, 2, 2, 2, 2, 6, 6, 3, 6, 6, 6, 6, 6, 6, 6, 6, 0,
0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
0, 7, 7, 7, 7, 7, 7, 0, 0, 0, 6, 0, 0, 7, 7, 7, 7, 0, 0,
};
// clang-format on

const PlanetType* g_planetTypes = nullptr;
// Null until InitPlanetTables has run, like g_planetTypes, so a lookup through it before then
// dereferences null. It is indexed by element number, from 0 to 132 for the values listed. The 255
// that fills unused deposit slots in the planet rows is not an element number: used as an index
// here it would read beyond those 133 values, so a caller walking a planet's deposits has to leave
// such slots out first.
const uint8_t* g_elementCategories = nullptr;

// Publishes both tables by storing their addresses; nothing is copied or allocated. The tables
// have static storage, so the pointers stay valid for the whole run, need no release, and a second
// call just stores the same addresses again. It has to come before the first lookup through either
// pointer. Both are pointers to const, which means that code can point them at another table but
// cannot change a row through them.
void InitPlanetTables(void)
{
    // From here on a planet type number is a row index, and the number at the end of each row is
    // that index: type 6 is metal, type 42 is water. The rows run from 0 to 58, so inserting one
    // in the middle renumbers all later types, including those written as plain numbers in the Sol
    // system's lists. Not every type a world can carry is a row index as it stands: the Sol system
    // also stores 170 and 255, both beyond the last row. The pointer carries no length, so the
    // bound has to come from NUM_PLANET_TYPES.
    g_planetTypes = PlanetTypeTable;
    // The element numbers in the planet rows index this table directly. For example, the first
    // deposit of the emerald row is element 120, which gives category 7, and the first of the
    // radioactive row is element 84, which gives 6. The largest element number in those rows is
    // 132, in the acid row, and that is also the last value listed. A new element with a higher
    // number needs its category added at the end, because C++ sets array entries without an
    // initializer to 0 and reports nothing.
    g_elementCategories = ElementCategoryTable;
}
