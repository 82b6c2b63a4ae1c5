// The crossfade from the picture on the transition screen to the main
// screen, and the transition amount the renderer shows it with.
#pragma once

#include <atomic>

#include "graphics/frames/geometry.h"

// 255 when no transition is shown; a crossfade raises it from 0 to 255.
// Written by the game thread, read by the renderer.
extern std::atomic<int> TransitionAmount;

// Kind 2 does nothing; any other kind fades the old picture out over 434
// ticks. rect is passed on to the back end (which uploads the whole screen).
void CrossfadeScreen(int kind, const Rect* rect);
