// The frame that divides the game screen into the space window, the title
// and message boxes and the status panel; the space window's context and
// bevel; and the optional border pictures stamped over the frame.
#pragma once

#include "game/state/space_window.h"
#include "graphics/frames/geometry.h"

void SetSpaceWindowContext(void);
void DrawScreenFrame(void);
void DrawSpaceWindowBevel(void);
void DrawBorderPiece(int n);

// One drawing step of the screen frame, for tests: a filled rectangle or a
// bevel box (light, dark, fill).
struct FrameItem {
    enum Kind { Fill, Bevel } kind;
    Rect rect;
    Color colour;           // Fill
    Color light, dark;      // Bevel
};
// The items DrawScreenFrame draws below resolution factor 2, in order.
int ScreenFrameItems(FrameItem* out, int capacity);
