// The crew roster: the escorts as small pictures in two columns of the
// status panel; the player picks one and moves crew between it and the
// flagship.
#pragma once

#include <cstdint>

#include "core/runtime/timing.h"
#include "graphics/frames/geometry.h"
#include "game/ui/input_loop.h"

struct Frame;

struct RosterMenuState {
    MenuLoopState base;
    Point points[12];  // the occupied slot points in navigation order
    uint8_t count;
    Point selected;
    Frame* picture;
    uint8_t index;
    bool transfer;
    Color blink;
    TimeCount nextBlink;
    // At resolution factor 2: what lay under the selected ship (its alpha
    // edges leave a fringe when only the picture is stamped back).
    Frame* background;
};

// 1, or 0 when there are no escorts.
int RunRosterScreen(void);
int RosterInput(MenuLoopState* state);
// Moves `delta` crew from the flagship to the selected escort (negative:
// back); 1 when done.
int ChangeShipCrew(RosterMenuState* state, int16_t delta);
void FindRosterPicture(RosterMenuState* state);
void DrawRosterShip(int x, int y, Frame* picture, bool filled);
void BlinkSelectedShip(RosterMenuState* state);
// At resolution factor 2 the screen under the selected ship is kept (the
// previous capture freed); elsewhere nothing.
void SaveRosterBackground(RosterMenuState* state);
// The selected ship as it was: the kept background, else its plain picture.
void RestoreRosterShip(const RosterMenuState* state);
// Frees the kept background.
void FreeRosterBackground(RosterMenuState* state);
// Left column top to bottom, then the right column.
bool CompareRosterPoints(const Point& a, const Point& b);
// Builds the state for the escorts on board; false without escorts.
bool InitRosterState(RosterMenuState* state);
