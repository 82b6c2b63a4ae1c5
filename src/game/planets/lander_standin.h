// Stand-in for the lander's excursion until it exists: a landing shows a
// notice and the lander stays aboard.
#pragma once

#include "graphics/frames/geometry.h"

// The notice shown instead of an excursion.
extern const char* const kLanderNotReadyNotice;

void RunPlanetSide(Point landingPoint);
