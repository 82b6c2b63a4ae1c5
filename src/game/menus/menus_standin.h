// Stand-in for the menus, starbase and saved games until they exist:
// nothing is saved or loaded.
#pragma once

#include <cstdint>

#include "core/runtime/timing.h"

struct RaceFleet;

void QuickSave(void);
bool QuickLoad(void);
void RequestQuickLoad(void);
bool IsSaveLoadMenuUp(void);
int RunGameOptionsMenu(void);
void ShowSaveFailedBox(void);

// The credits do not roll yet.
void ShowCredits(bool afterWonGame);
// The "not available yet" pop-up of the stand-ins; blankFirst clears the
// screen and undoes a fade to black first.
void ShowNotAvailable(const char* text, bool blankFirst);
// A new game goes ahead (true). Games cannot be loaded yet: that says so in
// a pop-up and gives false, so that the game thread goes back to the main
// menu.
bool PlayGameStandin(void);
