// The star map's state (zoom, view centre, cursor, view, title) and its
// geometry: the map window in the space window, and the transforms between
// universe units and the window's logical and pixel positions.
#pragma once

#include <cstdint>

#include "graphics/frames/geometry.h"

struct Frame;

extern int g_mapZoom;            // 0..4: the scale doubles per level
extern Point g_mapViewCenter;    // universe point at the window's centre
extern Point g_mapCursor;        // universe point under the cursor
extern int g_mapDisplayMode;     // 0 plain, 1 seeded fleets, 2 constellations, 3 homeworlds, 4 rainbow worlds
extern Frame* g_mapCursorFrame;  // frame 48 of "graphics.miscdata"
extern int g_mapTransitionPending;
extern char g_mapTitleText[256];

constexpr int MAP_ZOOM_MAX = 4;
constexpr Point MAP_HOME_CENTER = {4999, 4999};

struct Point32 {
    int32_t x, y;
};

struct MapWindow {
    int f;         // resolution factor
    int32_t wpx;   // pixel width and height
    int32_t hpx;
    int32_t w;     // logical width and height (pixels >> f)
    int32_t h;
};
MapWindow GetMapWindow(void);

// Rounded division of the map transform: (n + d/2) / d, symmetric for
// negative n; 5000 in place of d/2 for d = 10001.
int64_t MapRoundDiv(int64_t n, int64_t d);

// Universe to logical window positions (32-bit, never shifted).
int32_t UniverseToLogicalX(int32_t ux);
int32_t UniverseToLogicalY(int32_t uy);
// Universe to window pixels: the logical position times 1 << f.
Point32 UniverseToPixel32(int32_t ux, int32_t uy);
// The same clamped to the 16-bit range of drawing points.
Point UniverseToPixel(Point universe);
// Logical window positions back to universe units.
int32_t LogicalToUniverseX(int32_t lx);
int32_t LogicalToUniverseY(int32_t ly);

// The flagship's universe position: its hyperspace point in hyperspace or
// quasispace, the current star's position in a solar system.
Point StarMapFlagshipPosition(void);
// The flagship's hyperspace point whatever the activity.
Point FlagshipHyperspacePoint(void);
bool InQuasispace(void);
