// Painting the star map: background, fuel ranges, grid, species spheres
// and their names, the overlays of the five views, stars and markers, the
// portal, the autopilot line and the cursor; and the small pieces the map
// screen and the sphere animation redraw on their own.
#pragma once

#include <cstdint>

#include "core/runtime/timing.h"
#include "game/starmap/map_ovals.h"
#include "graphics/frames/geometry.h"

struct RaceFleet;
struct Color;

constexpr uint16_t PAINT_PLAIN = 0xFFFF;
constexpr uint16_t PAINT_NAME_AT_ONCE = 0x20;
constexpr uint16_t PAINT_NAME_WHITE = 0x40;
constexpr uint16_t PAINT_NAME_GREY = 0x80;
// The area value of the first drawing: the whole window, not saved, no
// cursor.
extern const Rect* const PAINT_ENTRY_AREA;

enum MapMarker { MARKER_DESTINATION = 0, MARKER_HOMEWORLD = 1, MARKER_PLAYER = 2 };

void PaintStarMap(uint16_t flags, const Rect* area);
void DrawMapMarker(Point universe, int kind);
void BlinkShipMarker(const Point* universe, int force);
// When the flagship's marker takes its next shade.
TimeCount ShipMarkerNextBlink(void);
void ResetShipMarker(void);
// The sphere's pixel rectangle and the rectangle of sphere and name.
void MeasureSphereArea(const RaceFleet* race, Rect* sphere, Rect* area);
void RedrawSphereArea(uint16_t flags, Rect* previous, const Rect* current);
void GetFuelCircleRect(Rect32* out, int32_t diameter, Point centre);
bool IsHomeworldMarked(uint8_t plotId);
Color GetSphereColor(int race);
void ClampLabelRect(Rect* label, Point* text);
int16_t LabelOverlap(const Rect* label, const Rect* other);

// The constellation lines: segments of universe points, ended by a
// segment at (19998, 19998).
struct ConstellationSegment {
    int16_t x1, y1, x2, y2;
};
extern const ConstellationSegment* g_constellations;
const ConstellationSegment* DefaultConstellations(void);

// How many draw calls the last PaintStarMap made (the benchmark's count of
// the queue's load).
extern uint32_t g_mapPaintCalls;
