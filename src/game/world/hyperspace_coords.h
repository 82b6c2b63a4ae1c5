// The coordinate systems of hyperspace flight: universe units (0..9999, y
// north), log units (the flagship's position, y south, 16 << factor per
// universe unit), the world units of the space window and the radar.
#pragma once

#include <cstdint>

#include "graphics/frames/geometry.h"

// Log units per universe unit.
int32_t HyperspaceUnit(void);
// The log position of a universe point.
int32_t UniverseToLogX(int32_t ux);
int32_t UniverseToLogY(int32_t uy);
// A log position as a universe position, rounded to the nearest unit.
Point ToStarMapPosition(int32_t logX, int32_t logY);
// The flagship's universe position.
Point FlagshipUniversePosition(void);
// Half-widths of the area around the flagship whose stars become elements.
int32_t ElementAreaHalfWidth(void);
int32_t ElementAreaHalfHeight(void);
// The radar position of a universe point, the flagship at the radar centre.
Point RadarPosition(int32_t x, int32_t y, Point flagship);
// Radar size in pixels.
int32_t RadarWidth(void);
int32_t RadarHeight(void);
