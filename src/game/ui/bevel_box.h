// Bevelled boxes drawn from lines or stamped from picture pieces, the black
// bars around the 3DO-style window, the status panel's radar frame and big
// value box, and screen captures.
#pragma once

#include <cstdint>

#include "graphics/frames/geometry.h"

struct Frame;

// Corner colour marker: asks DrawBevelBox to derive the corner colour from
// the two edge greys.
constexpr Color BEVEL_CORNER_MARKER = {0x50, 0x50, 0x50, 0};

void DrawBevelBox(const Rect* rect, int width, Color light, Color dark, bool fill, Color fillColour, bool corners,
                  Color cornerColour);
// The corner colour DrawBevelBox uses for the marker with these edges.
Color BevelCornerColor(Color light, Color dark, Color cornerColour);
// Pieces from "graphics.cust.bevel" (customSet) or "graphics.def.bevel".
void DrawStampedBevelBox(const Rect* rect, bool fill, Color fillColour, int firstFrame, bool customSet);
void DrawBorderBars(int mode);
void DrawRadarFrame(void);
void DrawPanelValueBox(const char* text);
// A copy of the rectangle of the current context as the first frame of a
// new drawable (free it with DeleteDrawable on its parent).
Frame* CaptureScreenRect(const Rect* rect);
