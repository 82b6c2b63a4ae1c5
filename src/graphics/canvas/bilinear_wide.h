// The bilinear and trilinear filters of alpha sources into an alpha target
// eight target pixels at a time in 256-bit registers, on processors that have
// AVX2. They give exactly the results of the plain filter (see
// canvas_filter.h): the weights, the alpha sum and the integer averages of
// the shown samples, and the trilinear mix of two such filters.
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

// The same for two target rows at once, out0 and out1, whose source rows
// follow each other: row0 and the next for the first (with first.fy), the
// next two for the second (with second.fy).
using WideBilinearTwoFn = void (*)(const uint8_t* row0, ptrdiff_t pitch, const int* x, const uint32_t* columns,
                                   int runs, const WideBilinearRow& first, const WideBilinearRow& second,
                                   uint32_t* out0, uint32_t* out1);
WideBilinearTwoFn PickWideBilinearTwoRows(int alphaLane);

// One picture of the trilinear filter on a target row: its two source rows,
// the row's fraction and the left columns and column weights of the blocks
// (as for the bilinear filter).
struct WideSource {
    const uint8_t* row0;
    ptrdiff_t pitch;
    int fy;
    const int* x;
    const uint32_t* columns;
};

struct WideTrilinearRow {
    WideBilinearRow row;  // the key, threshold and layouts (fy unused)
    int t;                // the source's share, 0 to 256
};

// Writes runs * 8 target pixels mixing the filter of the source s with that
// of the mipmap m (both of the layout described by row.source) at t. Every
// block must lie inside its picture.
using WideTrilinearFn = void (*)(const WideSource& s, const WideSource& m, int runs, const WideTrilinearRow& row,
                                 uint32_t* out);

// The mixing filter for pictures whose alpha is in byte lane alphaLane; null
// without AVX2.
WideTrilinearFn PickWideTrilinear(int alphaLane);
