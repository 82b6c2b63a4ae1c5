// One row of the nearest-pixel rescaler for 32-bit pixels, eight target
// pixels at a time with AVX2: picked out of two loads of the source where
// their columns lie close together, else gathered.
#pragma once

#include <cstdint>

// Writes count target pixels: out[j] = row[columns[j]], the columns rising
// and below rowWidth.
using WideNearestFn = void (*)(const uint32_t* row, int rowWidth, const int* columns, int count, uint32_t* out);

// Null without AVX2.
WideNearestFn PickWideNearest();
