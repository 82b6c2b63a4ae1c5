// The drawing of the fleet battle screen: the menu items and control
// buttons, both fleet panels with their names and values, the ship
// information box and the ship tooltips, the ship grid, the browser of teams
// and the status line. Every call draws on the screen when there is one and
// does nothing headless, so the screen's logic runs in tests.
#pragma once

#include <cstdint>

#include "graphics/frames/geometry.h"

struct DuelvaneMenuState;
struct DuelvaneSetup;

// The pictures and fonts of the screen, loaded on entering the mode.
void LoadFleetScreenGraphics(void);
void FreeFleetScreenGraphics(void);

// The layout option: the 3DO-style window narrows the fleets to six columns.
bool FleetLayoutNarrow(void);
int FleetColumns(void);

Rect FleetCellRect(int team, int row, int column);
// The team's name field and value field, below its ship rows.
Rect TeamNameFieldRect(int team);
Rect TeamValueFieldRect(int team);
// The ship-grid window while team `team` is edited (over the other team).
Rect ShipGridRect(int editedTeam);
// The screen rectangle of a frame of "graphics.meleemenu" (empty without it).
Rect MeleeMenuFrameRect(int frame);

// Modes of the name and value fields.
enum : int {
    FIELD_NORMAL = 0,
    FIELD_EDIT = 1,
    FIELD_HIGHLIGHT = 2,
    FIELD_ERASE = 4,
    FIELD_BLOCK_CURSOR = 8,  // with FIELD_EDIT: the cursor covers the next character
};

void DrawFleetCell(int team, int slot, uint8_t ship, bool highlighted);
void DrawCursorFleetCell(const DuelvaneMenuState* state, bool highlighted);
void DrawFleetSlot(const DuelvaneSetup* setup, int team, int slot);
void DrawTotalCost(const DuelvaneMenuState* state, int team, int mode);
void DrawTeamNameField(const DuelvaneMenuState* state, int team, int mode, const char* text);
// The rectangle of the text cursor in an edited name field: a thin bar
// before character `cursor`, or a block as wide as that character.
Rect NameCursorRect(const char* text, int cursor, bool block, int team);

void DrawShipGridCell(uint32_t ship, bool plain);
void DrawShipGridWindow(DuelvaneMenuState* state);

// The ship information box: the status block of the ship under the cursor,
// or two help lines when there is none.
void ShowShipInfo(DuelvaneMenuState* state, uint32_t ship);
void ShowCurrentCellInfo(DuelvaneMenuState* state);
// The game strings of the help lines: on a ship row or on the name row.
void ShipInfoHelpStrings(uint16_t row, int* first, int* second);
void DrawShipTooltip(uint32_t masterShip);
// The tooltip's lines for a ship: "<entry 0> <entry 3>", then the ship's
// last race string, one line per newline-separated part. At most `capacity`
// lines of `width` bytes each; returns the count.
int ShipTooltipLines(uint32_t masterShip, char (*lines)[64], int capacity);

void DrawMenuItem(int item, bool highlighted);
void DrawControlTypeBox(int player, bool highlighted);
// Redraws the part of the screen inside `rect` (null: all of it).
void DrawWholeDuelvaneMenu(const Rect* rect);
// Toggles the highlight of the current item when its time has come.
void BlinkMenuItem(DuelvaneMenuState* state);

void DrawTeamBrowser(const DuelvaneMenuState* state);
void DrawTeamBrowserCursor(const DuelvaneMenuState* state, bool highlighted);

// The status line; the last text shown stays readable for tests.
void ShowStatusText(const char* text);
const char* CurrentStatusText(void);
// Says in the battle's space window that the other side has paused the
// game; the next battle frame draws over it.
void DrawRemotePausedNotice(void);
