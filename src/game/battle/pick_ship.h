// The choice of the next ship of a battle side: the pick-ship window, in
// which the player chooses among the flagship and the escorts after a loss,
// and the automatic choice for the enemy, hyperspace and the fleet battle
// mode.
#pragma once

#include <cstdint>

#include "game/ui/input_loop.h"
#include "graphics/frames/geometry.h"

struct Frame;
struct StarShip;

// Set when the flagship is lost and no ship is left: the game is over.
extern bool g_gameOverFlag;

// The fleet battle mode's picker (null: the side's first unused ship).
extern bool (*g_pickNextBattleShip)(int side, StarShip** out);

StarShip* SelectNextStarShip(StarShip* last, int side);
// Makes SelectNextStarShip the battle engine's next-ship choice.
void InstallNextShipChoice(void);

Frame* LoadPickShipGraphics(void);
void FreePickShipGraphics(void);
// The window of the picker, in the current context: the picture centred;
// with `withFrame`, the window's frame centred and the picture under it.
// `out` receives the picture's rectangle, or with the frame the area below
// the frame.
void DrawPickShipWindow(int withFrame, Rect* out);
// The window's corner as last drawn: the picture's, or with the frame the
// frame's (the victory tally's origin).
Point PickShipOrigin(void);
// Where the flagship's name is written, from the picture's corner: centred
// on the flagship, on a strip below the info boxes and the ship places.
Point PickShipNameBaseline(void);
void DrawPickShipItem(const Rect* rect, int frameIndex);

struct PickShipState {
    MenuLoopState base;
    bool initialised;
    StarShip* choice;
    int8_t column;  // 0..6, 3 the flagship
    int8_t row;     // 0..1
    Rect cursor;
    Point origin;
};
// The picker's input function. Its first call draws the cursor; later ones
// move it by the pulsed keys or take the ship under it. Each time the cursor
// is drawn its place is logged: "The ship picker's cursor is at column <c>,
// row <r>: <the flagship | the escort's species name | no ship>."
int PickShipInput(MenuLoopState* state);

// The cursor's move by the pulsed directions (left wins over right, down
// over up); false when nothing moved.
bool MovePickCursor(int8_t* column, int8_t* row, bool left, bool right, bool up, bool down);
// The ship under the cursor: the flagship in column 3, else the escort with
// that grid place that is still on hand; null for an empty place.
StarShip* PickCursorShip(int column, int row);
