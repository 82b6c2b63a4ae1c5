// Restoring a rectangle of the screen from the extra screen, where a
// screen saved what lies under a cursor or an animation.
#pragma once

#include "graphics/frames/geometry.h"

// `rect` is in the current context's coordinates (offset by its clip
// corner); its y is made even, an odd y moving one row up with the height
// one row taller.
void RestoreScreenRect(const Rect* rect);
