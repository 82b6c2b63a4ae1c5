// Stand-in for the starbase, the setup menu and the credits until they
// exist: the fleet cost limit is off.
#pragma once

#include <cstdint>

#include "core/runtime/timing.h"

struct RaceFleet;

void VisitStarbase(void);
void CompleteBombInstallation(void);
bool FitsEscortCostLimit(const RaceFleet* race);
uint32_t GetSpeciesShipValue(uint8_t raceIndex);

// The credits do not roll yet.
void ShowCredits(bool afterWonGame);
// The "not available yet" pop-up of the stand-ins; blankFirst clears the
// screen and undoes a fade to black first.
void ShowNotAvailable(const char* text, bool blankFirst);
