// RGBA pictures written as PNG bytes for the generated content.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct RgbaPicture {
    int w, h;
    std::vector<uint8_t> rgba;  // w * h * 4 bytes, rows top down
    RgbaPicture(int width, int height) : w(width), h(height), rgba(static_cast<size_t>(width * height * 4), 0) {}
    void set(int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
    {
        if (x < 0 || y < 0 || x >= w || y >= h)
            return;
        uint8_t* p = &rgba[static_cast<size_t>((y * w + x) * 4)];
        p[0] = r, p[1] = g, p[2] = b, p[3] = a;
    }
};

// Empty on failure.
std::vector<uint8_t> EncodeRgbaPng(const RgbaPicture& picture);
// w x h palette indexes (rows top down) with a palette of 256 colours (red,
// green, blue); the index `transparent` is see-through.
std::vector<uint8_t> EncodeIndexedPng(int w, int h, const uint8_t* indexes, const uint8_t* palette, int transparent);
// The same for w x h pixels of four bytes (red, green, blue, alpha), rows
// top down.
std::vector<uint8_t> EncodeRgbaPng(int w, int h, const uint8_t* rgba);
