/*
 * Counts pixels in a region of a surface, by colour, by brightness or by change between two
 * surfaces. Each count first turns the region into whole pixel bounds, then walks them row by row.
 * Colour tests work on decoded red, green and blue, while the plain difference compares stored
 * values.
 */
#include "fakes/screen_regions.h"

#include <cstring>

namespace fakes {

namespace {

// The region's pixel bounds in a picture of this size.
struct Bounds {
    int x0, y0, x1, y1;
};

// From a 640-wide reference, x 320 in a 1280-wide picture becomes 320 * 1280 / 640 = 640.
// Fractions are cut off, and nothing clamps the result, so the region must lie within its
// reference size.
Bounds BoundsIn(const SDL_Surface* s, Region r)
{
    return Bounds{int(r.x0 * s->w / r.width), int(r.y0 * s->h / r.height), int(r.x1 * s->w / r.width),
                  int(r.y1 * s->h / r.height)};
}

bool SameSize(const SDL_Surface* a, const SDL_Surface* b) { return a && b && a->w == b->w && a->h == b->h; }

void Colour(const SDL_Surface* s, int x, int y, int* c)
{
    uint8_t r, g, b;
    SDL_GetRGB(PixelValue(s, x, y), s->format, &r, &g, &b);
    c[0] = r, c[1] = g, c[2] = b;
}

}  // namespace

uint32_t PixelValue(const SDL_Surface* s, int x, int y)
{
    // Rows are pitch bytes apart, which can be more than width times pixel size.
    const auto* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
    uint32_t v = 0;
    // Copies just the pixel's own bytes; the rest of v stays zero.
    std::memcpy(&v, p, s->format->BytesPerPixel);
    return v;
}

int CountPixels(const SDL_Surface* s, Region r, ColourTest test)
{
    if (!s)
        return -1;
    const Bounds b = BoundsIn(s, r);
    int n = 0;
    int c[3];
    for (int y = b.y0; y < b.y1; ++y)
        for (int x = b.x0; x < b.x1; ++x) {
            Colour(s, x, y, c);
            n += test(c[0], c[1], c[2]);
        }
    return n;
}

int LitPixels(const SDL_Surface* s, Region r, int minSum)
{
    if (!s)
        return -1;
    const Bounds b = BoundsIn(s, r);
    int n = 0;
    int c[3];
    for (int y = b.y0; y < b.y1; ++y)
        for (int x = b.x0; x < b.x1; ++x) {
            Colour(s, x, y, c);
            n += c[0] + c[1] + c[2] > minSum;
        }
    return n;
}

int DifferingPixels(const SDL_Surface* a, const SDL_Surface* b, Region r)
{
    if (!SameSize(a, b))
        return -1;
    // Equal sizes make these bounds fit both pictures.
    const Bounds at = BoundsIn(a, r);
    int n = 0;
    for (int y = at.y0; y < at.y1; ++y)
        for (int x = at.x0; x < at.x1; ++x)
            n += PixelValue(a, x, y) != PixelValue(b, x, y);
    return n;
}

int DifferingMaskPixels(const SDL_Surface* a, const SDL_Surface* b, Region r, ColourTest test)
{
    if (!SameSize(a, b))
        return -1;
    const Bounds at = BoundsIn(a, r);
    int n = 0;
    int ca[3], cb[3];
    for (int y = at.y0; y < at.y1; ++y)
        for (int x = at.x0; x < at.x1; ++x) {
            Colour(a, x, y, ca);
            Colour(b, x, y, cb);
            // A changed colour counts only if it changes the test's outcome.
            n += test(ca[0], ca[1], ca[2]) != test(cb[0], cb[1], cb[2]);
        }
    return n;
}

}  // namespace fakes
