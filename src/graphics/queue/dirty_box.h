// The dirty box: the part of the main screen the renderer touched in the
// current pass, clamped to the current screen clip. The back end uploads it.
#pragma once

#include "graphics/frames/geometry.h"

struct KMX_DirtyBoxState {
    int valid;  // 0 = nothing touched in this pass
    Rect box;
    Rect clip;
    int widthLimit, heightLimit;
};

extern KMX_DirtyBoxState KMX_DirtyBox;

void KMX_DirtyBox_SetLimits(int width, int height);
void KMX_DirtyBox_Reset(void);
// Null = the whole screen; a negative corner is moved to 0 (the extent
// stays) and the extent is cut at the limits.
void KMX_DirtyBox_SetClip(const Rect* rect);
void KMX_DirtyBox_AddPoint(int x, int y);
void KMX_DirtyBox_AddRect(const Rect* rect);
// A canvas of width x height placed at (x, y).
void KMX_DirtyBox_AddArea(int x, int y, int width, int height);
