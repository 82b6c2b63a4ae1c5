// Stand-in for the menus, presentations, starbase and saved games until
// they exist: the title screen only runs its work function, nothing is
// saved or loaded, and the fleet cost limit is off.
#pragma once

#include <cstdint>

#include "core/runtime/timing.h"

struct RaceFleet;

void ShowTitleScreen(void (*work)(TimeCount deadline));
void StepLoadingBar(void);
void ShowLogoSlides(void);
void ShowDefeatSlides(int kind);
void QuickSave(void);
bool QuickLoad(void);
void RequestQuickLoad(void);
void VisitStarbase(void);
void CompleteBombInstallation(void);
bool FitsEscortCostLimit(const RaceFleet* race);
uint32_t GetSpeciesShipValue(uint8_t raceIndex);
bool IsSaveLoadMenuUp(void);
bool IsSetupMenuOpen(void);
void ShowIntroSlides(void);
void ShowEndingSlides(void);
void ShowDrumallSlides(void);
void ShowReloadSlides(void);
void ShowCredits(bool afterWonGame);
void RunSetupMenu(void);
int RunGameOptionsMenu(void);
void ShowSaveFailedBox(void);
// Set while the starbase screens are up (2 outfit, 3 shipyard), and while
// the saved-game screens draw a summary.
extern uint8_t g_starbaseScreenMarker;
extern bool g_drawingSaveSummary;
