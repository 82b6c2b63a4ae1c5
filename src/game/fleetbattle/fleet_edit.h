// Editing the fleets on the fleet battle screen: the fleet cursor, the
// ship grid a ship is chosen from, and the browser of teams.
#pragma once

#include <cstdint>

struct DuelvaneMenuState;
struct MenuLoopState;

constexpr int FLEET_COLUMNS = 7;
constexpr uint16_t FLEET_NAME_ROW = 2;
constexpr int BROWSER_VISIBLE = 5;

int FleetEditInput(MenuLoopState* state);
int ShipGridInput(MenuLoopState* state);
int TeamBrowserInput(MenuLoopState* state);
bool ChooseShipFromGrid(DuelvaneMenuState* state);

// The cursor moves of the fleets: team, row and column after a key
// (left, right, up, down as battle-style bits of the menu keys).
enum FleetMove : uint8_t { MOVE_LEFT = 1, MOVE_RIGHT = 2, MOVE_UP = 4, MOVE_DOWN = 8 };
void MoveFleetCursor(DuelvaneMenuState* state, uint8_t moves);
// After a pick or a delete: one cell on, wrapping to the next row, staying
// on the last cell.
void AdvanceFleetCursor(DuelvaneMenuState* state);
// The grid's cursor: 5 x 5 with wrap-around in rows and columns.
uint32_t MoveGridCursor(uint32_t ship, uint8_t moves);

// The browser: the entries are the built-in teams, then the team files.
uint16_t BrowserCount(const DuelvaneMenuState* state);
// Fills the five visible slots from browserTop; files that cannot be read
// are dropped from the list. Sets browserEnd.
void FillTeamBrowser(DuelvaneMenuState* state);
void BrowserPageDown(DuelvaneMenuState* state);
void BrowserPageUp(DuelvaneMenuState* state);
void BrowserLineDown(DuelvaneMenuState* state);
void BrowserLineUp(DuelvaneMenuState* state);
