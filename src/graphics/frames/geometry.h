// Small value types of the graphics library (points, extents, rectangles,
// lines, stamps, colours, draw modes) and the rectangle operations.
#pragma once

#include <cstdint>

#include "core/color.h"

struct Frame;

struct Point {
    int16_t x, y;
};

struct Extent {
    int16_t width, height;
};

// As a clip, width 0 means no clip (the whole frame).
struct Rect {
    Point corner;
    Extent extent;
};

struct Line {
    Point first, second;
};

// A frame placed at a point.
struct Stamp {
    Point origin;
    Frame* frame;
};

// Color (bytes r, g, b, a in memory order; as a word r is the low byte) is
// shared with the resource index.

constexpr Color BuildColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a) { return Color{r, g, b, a}; }
constexpr uint32_t ColorToWord(Color c)
{
    return uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16 | uint32_t(c.a) << 24;
}
constexpr Color ColorFromWord(uint32_t w)
{
    return Color{uint8_t(w), uint8_t(w >> 8), uint8_t(w >> 16), uint8_t(w >> 24)};
}
constexpr bool SameColor(Color a, Color b) { return ColorToWord(a) == ColorToWord(b); }

enum DrawModeKind : uint8_t {
    DRAWMODE_REPLACE = 0,
    DRAWMODE_ADDITIVE = 1,
    DRAWMODE_ALPHA = 2,
    DRAWMODE_MULTIPLY = 3,
    DRAWMODE_OVERLAY = 4,
    DRAWMODE_SCREEN = 5,
    DRAWMODE_GREY_OVERLAY = 6,
    DRAWMODE_LINEAR_BURN = 7,
    DRAWMODE_GREEN_NEGATIVE = 8,
    DRAWMODE_DESATURATE = 9,
};
constexpr int DRAWMODE_KIND_COUNT = 10;
constexpr int DRAWMODE_FACTOR_FULL = 255;
// The blit and mask paths replace this factor by each source pixel's alpha.
constexpr int DRAWMODE_FACTOR_PIXEL_ALPHA = 0x7FFF;

// Packed in 32 bits: kind in the low byte, factor in the high 16 bits.
struct DrawMode {
    uint8_t kind;
    int16_t factor;
};

constexpr uint32_t DrawModeToWord(DrawMode m) { return uint32_t(m.kind) | uint32_t(uint16_t(m.factor)) << 16; }
constexpr DrawMode DrawModeFromWord(uint32_t w) { return DrawMode{uint8_t(w), int16_t(uint16_t(w >> 16))}; }
constexpr DrawMode MakeDrawMode(uint8_t kind, int factor) { return DrawMode{kind, int16_t(factor)}; }
constexpr DrawMode DRAWMODE_DEFAULT = {DRAWMODE_REPLACE, DRAWMODE_FACTOR_FULL};

// Flag bits of IntersectRects.
enum : uint8_t {
    RECT_LEFT_IS_B = 0x01,
    RECT_TOP_IS_B = 0x02,
    RECT_RIGHT_IS_B = 0x04,
    RECT_BOTTOM_IS_B = 0x08,
    RECT_A_WHOLE = 0x80,
};

// Writes the intersection of a and b into out; 0 when empty, else the flag
// byte above. out may alias a or b.
uint8_t IntersectRects(const Rect* a, const Rect* b, Rect* out);
// The smallest rect holding both.
void UnionRects(const Rect* a, const Rect* b, Rect* out);

// A rectangle with 32-bit corner and size, for ClipLine.
struct ClipRect32 {
    int32_t x, y, width, height;
};

// The line record of ClipLine: ends ordered so that x1 <= x2.
struct LineClipRecord {
    int16_t x1, y1, x2, y2;
    int16_t twiceAbsDx, twiceDy;
    int16_t errorTerm;  // Bresenham error at the first end
    uint8_t swapped;
    uint8_t result;
};

// Clips a line so that it sets the same pixels inside the rectangle as the
// whole line would. 0 = misses, 0x80 = nothing cut, else the edges that cut
// it (1 left, 2 top, 4 right, 8 bottom).
uint8_t ClipLine(const ClipRect32* rect, LineClipRecord* line);
