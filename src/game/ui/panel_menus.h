// The flagship's menus in the menu box at the bottom of the status panel:
// one picture per item ('3do' layout) or a text list with the current item
// highlighted ('pc' text menus), moved by the menu keys; and the cargo
// submenu in the upper part of the panel.
#pragma once

#include <cstddef>
#include <cstdint>

// The text-layout item that stands for "back to the main menu".
constexpr uint8_t PC_MENU_BACK = 128;

void DrawMenuItems(int menu, int item);
// Moves *currentItem by the pulsed menu keys and redraws; true when the
// state changed.
bool StepMenuSelection(uint8_t* currentItem, int menu);
// A graphical state as a text-layout state; false (and a logged message)
// for an unknown state.
bool MapMenuToPcMenu(int* menu, int* item);
int MenuLastItem(int menu);
int MenuItemVariant(int item);
// The help line of an item, or null.
const char* MenuHelpText(int item);
// The text-layout line of an item (prices for fuel and crew).
// The text of line `line` (0-6) of the settings menu in the text layout,
// for the sound flags `soundFlags`: the settings, the captain's and the
// ship's name lines (game strings 531, 532) and back.
void SettingsLineText(char* out, size_t size, int line, uint8_t soundFlags);
void MenuItemText(char* out, size_t size, int item);
// The item number of a text-layout position 44..58; -1 outside.
int PcMenuReverse(int position);
void DrawMenuPicture(int item, int stamp);
void DrawSubmenuIfEnabled(void);
void DrawMineralSubmenu(void);
// What redraws the screen under the menus after a sub-screen (null: none).
void SetOptionsRedrawHook(void (*hook)(void));
void (*OptionsRedrawHook(void))(void);
// "%.0f%%" at exactly 100, "%.1f%%" above 9, "%.2f%%" otherwise, "---"
// without storage.
void FormatCargoFill(char* out, size_t size, unsigned mass, unsigned capacity);
