// Ovals and ellipses clipped to the star map's window: outlines of dotted
// or solid points, filled ovals by rows, and the filled tilted ellipse of
// the return range. Integer midpoint stepping in 64 bits, so that ellipses
// far larger than the window stay exact; whatever cannot touch the window
// is culled before it reaches the draw queue.
#pragma once

#include <cstdint>

#include "game/starmap/starmap_view.h"
#include "graphics/frames/geometry.h"

struct BatchPrimitive;

struct Rect32 {
    int32_t x, y, w, h;
};

struct Segment16 {
    int16_t x1, y1, x2, y2;
};

// Where the oval routines draw: one primitive list per call, and single
// lines. Tests install recorders.
struct OvalDrawOps {
    void (*drawList)(const BatchPrimitive* list, uint16_t first, uint32_t flags);
    void (*drawLine)(const Line* line, uint8_t thickness);
};
extern OvalDrawOps g_ovalDrawOps;
OvalDrawOps DefaultOvalDrawOps(void);

void DrawClippedOval(const Rect32* r, int spacing, int thick);
void DrawClippedFilledOval(const Rect32* r);
bool IsOvalPointVisible(int32_t x, int32_t y);
bool IsPointInMapWindow(const Point32* p);
void ClampOvalCorner(Point32* p);
Point GetTiltedEllipsePoint(double a, double b, double t, Point centre, double angle);
bool IsSegmentInMapWindow(const Segment16* s, int anyX, int anyY);
// Fills the tilted ellipse with half-axes a and b about `centre` (universe
// units), turned by `angle`, walking its outline in steps of `step`.
void FillTiltedEllipse(double a, double b, Point centre, double angle, double step);
