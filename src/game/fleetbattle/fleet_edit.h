// Editing the fleets on the fleet battle screen: the fleet cursor, the
// ship grid a ship is chosen from, and the browser of teams.
#pragma once

#include <cstdint>

struct DuelvaneMenuState;
struct MenuLoopState;

constexpr uint16_t FLEET_NAME_ROW = 2;
// A team name typed on the screen: 30 bytes and the terminator.
constexpr int TEAM_NAME_EDIT_BUFFER = 31;
constexpr int BROWSER_VISIBLE = 5;

int FleetEditInput(MenuLoopState* state);
int ShipGridInput(MenuLoopState* state);
int TeamBrowserInput(MenuLoopState* state);
bool ChooseShipFromGrid(DuelvaneMenuState* state);

// A slot or a team name changed on this machine or by a peer: set and
// redrawn (the ship information too when the cursor is on that slot);
// true when it changed.
bool SetFleetShip(DuelvaneMenuState* state, int team, int slot, uint8_t ship);
bool SetFleetTeamName(DuelvaneMenuState* state, int team, const char* text);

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
// Fills the five visible slots from browserTop and draws them; files that
// cannot be read are dropped from the list. Sets browserEnd.
void FillTeamBrowser(DuelvaneMenuState* state);
void BrowserPageDown(DuelvaneMenuState* state);
void BrowserPageUp(DuelvaneMenuState* state);
void BrowserLineDown(DuelvaneMenuState* state);
void BrowserLineUp(DuelvaneMenuState* state);
