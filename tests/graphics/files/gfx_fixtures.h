// Small content fixtures for the graphics file tests: PNG glyphs and
// pictures written into the test content directory.
#pragma once

#include <string>

#include "graphics/files/png_fixtures.h"

namespace gfxfiles {

// A w x h RGBA picture of one colour, with a clear top-left pixel.
inline std::string RgbaPng(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255)
{
    pngtest::PngSpec s;
    s.width = w;
    s.height = h;
    s.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    for (int i = 0; i < w * h; ++i)
        s.pixels.insert(s.pixels.end(), {r, g, b, uint8_t(i == 0 ? 0 : a)});
    return pngtest::MakePng(s);
}

inline std::string RgbPng(int w, int h, uint8_t r, uint8_t g, uint8_t b)
{
    pngtest::PngSpec s;
    s.width = w;
    s.height = h;
    for (int i = 0; i < w * h; ++i)
        s.pixels.insert(s.pixels.end(), {r, g, b});
    return pngtest::MakePng(s);
}

// A paletted picture of 8 colours, pixel i of index i % 8.
inline std::string PalettedPng(int w, int h)
{
    pngtest::PngSpec s;
    s.width = w;
    s.height = h;
    s.colorType = PNG_COLOR_TYPE_PALETTE;
    for (int i = 0; i < 8; ++i)
        s.palette.push_back(png_color{uint8_t(30 * i), uint8_t(20 * i), uint8_t(10 * i)});
    for (int i = 0; i < w * h; ++i)
        s.pixels.push_back(uint8_t(i % 8));
    return pngtest::MakePng(s);
}

}  // namespace gfxfiles
