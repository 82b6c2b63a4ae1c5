// Lists of drawing primitives in caller-owned arrays, drawn in one batch:
// the way game screens draw a whole display.
#pragma once

#include <cstdint>

#include "graphics/frames/geometry.h"

enum : uint8_t {
    PRIM_POINT = 0,
    PRIM_STAMP = 1,
    PRIM_STAMPFILL = 2,
    PRIM_LINE = 3,
    PRIM_TEXT = 4,
    PRIM_RECT = 5,
    PRIM_FILLRECT = 6,
    PRIM_BIGPOINT = 7,
};

enum : uint8_t {
    PRIM_FLAG_UNSCALED = 1,        // stamps drawn unscaled
    PRIM_FLAG_GREEN_NEGATIVE = 2,  // stamp in draw mode 8 with the pixels' alpha
    PRIM_FLAG_OVERLAY = 4,         // filled stamp in draw mode 4 with the pixels' alpha
};

constexpr uint16_t PRIM_END_OF_LIST = 0xFFFF;

// The text of a text primitive: held for the text layer, which draws it.
struct PrimitiveTextStorage {
    alignas(8) unsigned char bytes[32];
};

struct BatchPrimitive {
    uint32_t links;  // next primitive's index in the high 16 bits
    uint8_t kind;
    Color colour;
    union {
        Point point;
        Stamp stamp;
        Line line;
        Rect rect;
        PrimitiveTextStorage text;
    } shape;
    uint8_t flags;
};

constexpr uint16_t GetSuccLink(uint32_t links) { return uint16_t(links >> 16); }

// Draws a text primitive at the origin; set by the text layer. While it is
// empty, text primitives are skipped.
extern void (*KMX_PrimitiveTextDrawer)(const PrimitiveTextStorage* text, Point origin);

// Draws the list from the first index (0xFFFF = empty list); flag 1 clears
// the visible area first.
void DrawPrimitiveList(const BatchPrimitive* primitives, uint16_t first, uint32_t flags);
