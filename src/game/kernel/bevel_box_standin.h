// Stand-in for the bevelled boxes and the status panel's value box until
// the boxes are drawn: each call draws nothing.
#pragma once

#include "graphics/frames/geometry.h"

// Corner colour marker: asks DrawBevelBox to derive the corner colour.
constexpr Color BEVEL_CORNER_MARKER = {0x50, 0x50, 0x50, 0};

void DrawBevelBox(const Rect* rect, int width, Color light, Color dark, bool fill, Color fillColour, bool corners,
                  Color cornerColour);
void DrawStampedBevelBox(const Rect* rect, bool fill, Color fillColour, int firstFrame, bool customSet);
void DrawPanelValueBox(const char* text);
