/*
 * Packs which pixels of a canvas are opaque into rows of 64-bit words, so that a collision test
 * can compare 64 pixels with one AND. Build fills a mask and records the canvas properties it came
 * from, which Matches later compares to tell whether the mask still applies. Intersect needs only
 * the two masks, not the canvases, and goes pixel by pixel only where coordinates would leave 16
 * bits.
 */
#include "graphics/canvas/opacity_mask.h"

#include <algorithm>

#include "graphics/canvas/canvas.h"
#include "graphics/canvas/surface_helpers.h"
#include "graphics/pixels/pixel_access.h"

namespace {

uint32_t EmptyKey(KMX_Canvas* canvas)
{
    // With an alpha mask the key plays no part, so 0 keeps the comparison in Matches stable.
    // Without alpha and without a key, 0 also becomes the empty pixel value.
    uint32_t key = 0;
    if (canvas->format->Amask || KMX_GetColorKey(canvas, &key) != 0)
        return 0;
    return key;
}

const uint64_t* Row(const KMX_OpacityMask* m, int y) { return m->bits.data() + size_t(y) * size_t(m->wordsPerRow); }

bool Opaque(const KMX_OpacityMask* m, int x, int y)
{
    // Pixels outside the canvas count as empty, so callers may pass any coordinates.
    if (x < 0 || y < 0 || x >= m->width || y >= m->height)
        return false;
    return (Row(m, y)[x >> 6] >> (x & 63)) & 1;
}

// The 64 pixels of a row from x on (0 <= x < width).
inline uint64_t BitsFrom(const uint64_t* row, int x)
{
    const int word = x >> 6, shift = x & 63;
    const uint64_t low = row[word] >> shift;
    // At x = 70 the word is 1 and the shift 6: 58 bits come from word 1 and 6 from word 2. A shift
    // of 0 is kept apart because shifting a 64-bit value by 64 is undefined.
    return shift ? low | (row[word + 1] << (64 - shift)) : low;
}

// Whether first .. first + count - 1 stay inside 16 bits, where the canvas
// test's coordinates would wrap.
bool Within16(int first, int count) { return first >= INT16_MIN && first + count - 1 <= INT16_MAX; }

// The canvas test pixel by pixel, 16-bit wrap-around included.
int IntersectByPixel(const KMX_OpacityMask* a, Point pointA, const KMX_OpacityMask* b, Point pointB, const Rect* rect)
{
    for (int i = 0; i < rect->extent.height; ++i)
        for (int j = 0; j < rect->extent.width; ++j) {
            // The cast wraps an offset of 65541 to 5, which may land inside the canvas again.
            const int ax = int16_t(rect->corner.x - pointA.x + j), ay = int16_t(rect->corner.y - pointA.y + i);
            const int bx = int16_t(rect->corner.x - pointB.x + j), by = int16_t(rect->corner.y - pointB.y + i);
            if (Opaque(a, ax, ay) && Opaque(b, bx, by))
                return 1;
        }
    return 0;
}

}  // namespace

bool KMX_OpacityMask_Matches(const KMX_OpacityMask* mask, KMX_Canvas* canvas)
{
    return mask->canvas == canvas && mask->width == canvas->w && mask->height == canvas->h &&
           mask->pitch == canvas->pitch && mask->format == canvas->format->format &&
           mask->amask == canvas->format->Amask && mask->key == EmptyKey(canvas);
}

void KMX_OpacityMask_Build(KMX_OpacityMask* mask, KMX_Canvas* canvas)
{
    mask->canvas = canvas;
    mask->width = canvas->w;
    mask->height = canvas->h;
    mask->pitch = canvas->pitch;
    mask->format = canvas->format->format;
    mask->amask = canvas->format->Amask;
    mask->key = EmptyKey(canvas);
    mask->wordsPerRow = (canvas->w + 63) / 64 + 1;
    // Clears bits left from an earlier build, as the loop below only ever sets them.
    mask->bits.assign(size_t(mask->wordsPerRow) * size_t(canvas->h), 0);
    const GetPixelFn get = CanvasGetPixelFunc(canvas);
    if (!get)
        return;  // a format the canvas test cannot read: nothing is opaque
    SurfaceLock lock(canvas);
    for (int y = 0; y < canvas->h; ++y) {
        uint64_t* row = mask->bits.data() + size_t(y) * size_t(mask->wordsPerRow);
        for (int x = 0; x < canvas->w; ++x) {
            const uint32_t p = get(canvas, x, y);
            // With an alpha mask, even the faintest non-zero alpha counts as opaque.
            if (mask->amask ? (p & mask->amask) != 0 : p != mask->key)
                row[x >> 6] |= uint64_t(1) << (x & 63);
        }
    }
}

int KMX_OpacityMask_Intersect(const KMX_OpacityMask* a, Point pointA, const KMX_OpacityMask* b, Point pointB,
                              const Rect* rect)
{
    const int w = rect->extent.width, h = rect->extent.height;
    if (w <= 0 || h <= 0)
        return 0;
    // Rectangle column j is column ax + j of A and bx + j of B; rows alike.
    const int ax = rect->corner.x - pointA.x, ay = rect->corner.y - pointA.y;
    const int bx = rect->corner.x - pointB.x, by = rect->corner.y - pointB.y;
    if (!Within16(ax, w) || !Within16(bx, w) || !Within16(ay, h) || !Within16(by, h))
        return IntersectByPixel(a, pointA, b, pointB, rect);
    // The columns and rows inside both canvases.
    const int j0 = std::max({0, -ax, -bx}), j1 = std::min({w, a->width - ax, b->width - bx});
    const int i0 = std::max({0, -ay, -by}), i1 = std::min({h, a->height - ay, b->height - by});
    for (int i = i0; i < i1; ++i) {
        const uint64_t* rowA = Row(a, ay + i);
        const uint64_t* rowB = Row(b, by + i);
        for (int j = j0; j < j1; j += 64) {
            // The limits j0 and j1 keep both start columns inside their canvases, as BitsFrom
            // requires.
            uint64_t both = BitsFrom(rowA, ax + j) & BitsFrom(rowB, bx + j);
            // The last word may hold pixels past j1. With j = 10 and j1 = 60 only the low 50 bits
            // stay; a full 64 skips this, since that shift would be undefined.
            if (j1 - j < 64)
                both &= (uint64_t(1) << (j1 - j)) - 1;
            if (both)
                return 1;
        }
    }
    return 0;
}
