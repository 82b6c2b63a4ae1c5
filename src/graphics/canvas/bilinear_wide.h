// The bilinear filter of an alpha source into an alpha target eight target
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
    int target[4];          // target byte lane of red, green, blue, alpha (whole bytes)
};

// Writes runs * 8 target pixels from out on: target pixel j filters the
// block whose top left pixel is at column x[j] of row0 (the next row pitch
// bytes on), with the column weights 255 - fx in the low and fx in the high
// 16 bits of columns[j]. Every block must lie inside the source.
using WideBilinearFn = void (*)(const uint8_t* row0, ptrdiff_t pitch, const int* x, const uint32_t* columns, int runs,
                                const WideBilinearRow& row, uint32_t* out);

// The filter for a source whose alpha is in byte lane alphaLane (0 to 3);
// null without AVX2.
WideBilinearFn PickWideBilinear(int alphaLane);
