// Reading a region of a screenshot: how many of its pixels have a colour,
// and how many changed between two shots. The X-server walks check what
// the program shows with these.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace fakes {

// A rectangle of a picture, from (x0, y0) up to but not including (x1, y1).
// By default in fractions of the picture's size; with a reference size, in
// pixels of a screen of that size (see ScreenPixels), scaled to the picture.
struct Region {
    double x0, y0, x1, y1;
    double width = 1, height = 1;
};

// A region in pixels of the 640 x 480 screen.
constexpr Region ScreenPixels(int x0, int y0, int x1, int y1)
{
    return Region{double(x0), double(y0), double(x1), double(y1), 640, 480};
}

// A test of a pixel's colour, given as red, green and blue.
using ColourTest = bool (*)(int r, int g, int b);

// The stored value of the pixel at (x, y), in the picture's own format.
uint32_t PixelValue(const SDL_Surface* s, int x, int y);

// The pixels of `r` whose colour passes `test`; -1 without a picture.
int CountPixels(const SDL_Surface* s, Region r, ColourTest test);

// The pixels of `r` brighter than `minSum` (red, green and blue added up).
int LitPixels(const SDL_Surface* s, Region r, int minSum);

// The pixels of `r` whose stored values differ between two pictures; -1
// when either is missing or their sizes differ.
int DifferingPixels(const SDL_Surface* a, const SDL_Surface* b, Region r);

// The pixels of `r` where `test` holds in one picture and not in the
// other; -1 when either is missing or their sizes differ.
int DifferingMaskPixels(const SDL_Surface* a, const SDL_Surface* b, Region r, ColourTest test);

}  // namespace fakes
