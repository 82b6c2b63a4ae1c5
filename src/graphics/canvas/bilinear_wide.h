// The bilinear filter of an alpha source into an alpha target sixteen target
// pixels at a time in 256-bit registers, on processors that have AVX2. It
// gives exactly the results of the plain filter (see canvas_filter.h): the
// weights, the alpha sum and the integer averages of the shown samples.
#pragma once

#include <cstddef>
#include <cstdint>

struct WideBilinearRow {
    int fy;                 // the row's 8-bit fraction
    int threshold;          // target pixels with alpha sum at most this are the key
    uint32_t key;
    uint32_t alphaMask;     // of the source
    int source[4];          // source byte lane of red, green, blue, alpha
    int target[4];          // target byte lane of red, green, blue, alpha
};

// Writes runs * 16 target pixels from out on: target pixel j filters the
// block whose top left pixel is at column x[j] of row0 (the next row pitch
// bytes on), with the column weights left[j] and right[j]: 255 - fx and fx
// of column j in the low 16 bits and of column j + 8 in the high 16 bits.
// Every block must lie inside the source.
using WideBilinearFn = void (*)(const uint8_t* row0, ptrdiff_t pitch, const int* x, const uint32_t* left,
                                const uint32_t* right, int runs, const WideBilinearRow& row, uint32_t* out);

// The filter for a source whose alpha is in byte lane alphaLane; same: the
// target keeps every channel in the source's lane. Null without AVX2.
WideBilinearFn PickWideBilinear(int alphaLane, bool same);
