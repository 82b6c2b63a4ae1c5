// Stand-in for the menus, starbase and saved games until they exist:
// nothing is saved or loaded, and the fleet cost limit is off.
#pragma once

#include <cstdint>

#include "core/runtime/timing.h"

struct RaceFleet;

void QuickSave(void);
bool QuickLoad(void);
void RequestQuickLoad(void);
void VisitStarbase(void);
void CompleteBombInstallation(void);
bool FitsEscortCostLimit(const RaceFleet* race);
uint32_t GetSpeciesShipValue(uint8_t raceIndex);
bool IsSaveLoadMenuUp(void);
bool IsSetupMenuOpen(void);
