// The game options menu of the flagship's panel (save, load, quit,
// settings, back) and its settings menu: sound, music, the two game
// settings kept in the sound-flags byte, and the captain's and flagship's
// names, which a new game asks for once.
#pragma once

#include <cstdint>

struct MenuLoopState;

// 1 when the caller's screen goes on; 0 when an abort or a load is pending.
int RunGameOptionsMenu(void);
int GameOptionsMenuInput(MenuLoopState* state);
void RunSettingsMenu(bool shipName);
int SettingsMenuInput(MenuLoopState* state);
// What the load screen opened from the main menu stands on: the whole
// screen black, the game's frame, and an empty status panel (no game runs
// yet: nothing to save, no flagship to show).
void DrawLoadFromMainMenuBackdrop(void);

// The settings item a select turns `item` into, changing the sound flags
// (the pure part of the settings menu, for its tests).
int ApplySettingsSelect(int item, uint8_t* soundFlags);
// The status-strip text of a settings item.
void SettingStatusText(int item, uint8_t soundFlags, char* out, unsigned size);
