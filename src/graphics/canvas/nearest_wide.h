// One row of the nearest-pixel rescaler for 32-bit pixels, eight target
// pixels at a time with AVX2 gathers.
#pragma once

#include <cstdint>

// Writes count target pixels: out[j] = row[columns[j]].
using WideNearestFn = void (*)(const uint32_t* row, const int* columns, int count, uint32_t* out);

// Null without AVX2.
WideNearestFn PickWideNearest();
