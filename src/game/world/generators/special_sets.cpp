/*
 * Ties the numbered plots of the star map to the generator sets that build their systems. A
 * constant list pairs each plot with the address of a set, and several plots may share one.
 * Registration copies these addresses into the global table and then lets the artifact systems add
 * theirs, so it has to run before a special system is looked up there.
 */
#include "game/world/generators/special_sets.h"

#include "game/world/generators/artifact_sets.h"
#include "game/world/sol_system.h"
#include "game/world/system_generation.h"

namespace {

struct PlotSet {
    uint8_t plot;
    const SystemGeneratorSet* set;
};

// No plot appears twice, so the order is free; a repeated plot would take its later entry.
const PlotSet kPlotSets[] = {
    {1, &SolGeneratorSet},         {2, &RindakGeneratorSet},     {3, &GanzGeneratorSet},
    {28, &GanzGeneratorSet},       {39, &GanzGeneratorSet},      {4, &ColonyGeneratorSet},
    {5, &KessikGeneratorSet},      {67, &KessikGeneratorSet},    {68, &KessikGeneratorSet},
    {6, &FenlimbopGeneratorSet},   {63, &FenlimbopGeneratorSet}, {64, &FenlimbopGeneratorSet},
    {65, &FenlimbopGeneratorSet},  {66, &FenlimbopGeneratorSet}, {30, &FenlimbopScoutGeneratorSet},
    {16, &ZibbitGeneratorSet},     {17, &VyllixGeneratorSet},    {62, &VyllixGeneratorSet},
    {18, &LyssaneGeneratorSet},    {19, &QuolvaneseGeneratorSet}, {20, &OmberluxGeneratorSet},
    {21, &HarnaskGeneratorSet},    {35, &DravviGeneratorSet},    {37, &NuvariGeneratorSet},
    {38, &CorvathGeneratorSet},    {52, &GostraneGeneratorSet},  {53, &TessarineGeneratorSet},
    {69, &TessarineGeneratorSet},
    {29, &PlatformGeneratorSet},   {55, &PlatformGeneratorSet},  {56, &PlatformGeneratorSet},
    {57, &PlatformGeneratorSet},   {58, &PlatformGeneratorSet},  {59, &PlatformGeneratorSet},
    {60, &PlatformGeneratorSet},   {61, &PlatformGeneratorSet},
};

}  // namespace

void RegisterSpecialGeneratorSets(void)
{
    for (const PlotSet& p : kPlotSets)
        SpecialGeneratorSets[p.plot - 1] = p.set;
    RegisterArtifactGeneratorSets();
}
