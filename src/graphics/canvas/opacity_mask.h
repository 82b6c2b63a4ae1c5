// The opacity of a canvas packed one bit per pixel, 64 pixels to a word, for
// the collision test: two masks meet where the AND of their rows, shifted by
// the offset between them, is not zero. Built once per picture and kept with
// image (KMX_DrawImage) until the picture changes.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/canvas/canvas_types.h"
#include "graphics/frames/geometry.h"

struct KMX_OpacityMask {
    // What the bits were built from: a canvas that no longer matches these
    // (another canvas, size, format or transparent colour) needs a new mask.
    const KMX_Canvas* canvas = nullptr;
    int width = 0, height = 0, pitch = 0;
    uint32_t format = 0;
    uint32_t amask = 0;
    uint32_t key = 0;  // the pixel value counted as empty without an alpha mask
    // Bit x % 64 of word x / 64 of a row is pixel x; each row has one spare
    // zero word so that reading the word after the last one stays inside.
    int wordsPerRow = 0;
    std::vector<uint64_t> bits;
};

// True when the mask was built from this canvas as it is now, pixels aside.
bool KMX_OpacityMask_Matches(const KMX_OpacityMask* mask, KMX_Canvas* canvas);
// Reads the canvas's opacity with the rule of KMX_DrawCanvas_Intersect.
void KMX_OpacityMask_Build(KMX_OpacityMask* mask, KMX_Canvas* canvas);
// The result KMX_DrawCanvas_Intersect gives for the canvases the masks were
// built from, with the same arguments.
int KMX_OpacityMask_Intersect(const KMX_OpacityMask* a, Point pointA, const KMX_OpacityMask* b, Point pointB,
                              const Rect* rect);
