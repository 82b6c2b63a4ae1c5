// The save/load screen: the slots with their dates and names over the space
// window, the summary of the slot under the cursor, naming a save, and
// saving or loading the chosen slot.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/saves/save_summary.h"
#include "graphics/frames/geometry.h"

// 1 when a slot was saved or loaded. `fromMainMenu` fades in from black
// and leaves the screen as it is after a load.
int RunSaveLoadScreen(bool save, bool fromMainMenu);
bool IsSaveLoadMenuUp(void);

// The slot the cursor starts on (the quick-save slot is kept as 0).
extern uint16_t g_lastSaveSlot;

// Rows per page of the slot list for the window type.
int SaveSlotRowsPerPage(void);
// The slot a key moves the cursor to (the last slot is 50 in load mode, 49
// in save mode); returns `cursor` when the key does not move it.
enum SlotMove { SLOT_UP, SLOT_DOWN, SLOT_PAGE_UP, SLOT_PAGE_DOWN };
uint16_t MoveSlotCursor(uint16_t cursor, SlotMove move, bool save, int rowsPerPage);

// Shortens text in place until its width in the font is at most `width`,
// replacing its end by "..." (dropped again with `dropEllipsis`).
void FitTextToWidth(char* text, size_t size, int width, bool dropEllipsis, int (*measure)(const char* text));

// The summary panel of one slot over the space window: the saved game's
// flagship, cargo, credits and place; meanwhile the status panel shows the
// saved flagship with its escorts and landers, the lander picture its
// shields and upgrades. With the bomb aboard, the bomb's picture and its
// texts stand in the cargo column instead of the lander and the resource
// units. An empty slot (year 0) shows the empty-slot text; one holding a
// file whose summary cannot be read (`damaged`) shows the damaged tag.
void DrawSaveSummary(const SaveSummary& summary, bool damaged = false);
// Frees the pictures the screen and its summaries loaded (the screen does
// so as it closes).
void FreeSaveSummaryPictures(void);

// The screen's pictures: the last frame is the space window's background,
// the one before it the heading picture shown over the slot list when the
// content gives no heading text (its hot spot stands at the list's top
// middle).
inline constexpr const char* kSaveScreenPicturesKey = "graphics.saveload";
// The whole screen over the space window for `summaries` (one per slot,
// NUM_SAVE_SLOTS of them) with the cursor on `cursor`: the background, the
// frame line and caption bars, the summary and the slot list. `damaged`
// (one per slot, or null for none) marks the slots the list tags as
// damaged.
// The summaries of every slot (a year of 0 where none can be read) and
// which slots hold a file the game would refuse: one whose summary cannot
// be read, and in load mode one whose game cannot.
void ReadSaveSlotList(bool save, SaveSummary* summaries, bool* damaged);
// The row of the slot being named: with flag 1 the typed text and the
// cursor before character `cursor`, else the slot's row plainly.
void DrawSaveNameEntry(const char* text, int cursor, int flags, uint16_t slot);
void DrawSaveLoadScreen(bool save, uint16_t cursor, const SaveSummary* summaries, const bool* damaged = nullptr);
// The width of the save-name editor, and whether the row's text with the
// typed name (after the date) ends inside the editor's box, clear of the
// outline on its right edge.
int SaveNameEditorWidth(void);
bool SaveNameFitsRow(const char* name);
// The line editor's box over the row of `slot` while its name is typed, in
// the screen context's coordinates; the flash pulses on its edge.
Rect SaveNameEditorBox(uint16_t slot);

// The two lines of a summary's location (for the screen and its tests).
void FormatSummaryLocation(const SaveSummary& summary, char* line1, size_t size1, char* line2, size_t size2);
