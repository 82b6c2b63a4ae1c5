// The colour tables the edge-detecting scalers consult, and the two colour
// distances built on them.
//
// All rest on 14-bit fixed-point weights (value / 16384), by source channel
// and YUV component: the Y column is twice the BT.601 luma weights, U and V
// the colour differences Cb and Cr.
#pragma once

#include <cstdint>

// Weights by channel (red, green, blue) and component (Y, U, V).
inline constexpr int32_t kScaleYuvWeights[3][3] = {
    {9794, -2764, 8192},
    {19224, -5428, -6853},
    {3749, 8192, -1339},
};

// Indexed by r5 << 10 | g5 << 5 | b5: Y << 16 | U << 8 | V with the luma at
// full scale and U, V at half scale biased by 64.
extern uint32_t Scale_YuvTable[32768];
// Per channel (red, green, blue): (Y weight * v) >> 14.
extern int32_t Scale_LumaTable[3][256];
// Nine tables (channel, component) in the order red->Y, red->U, red->V,
// green->Y, ..., blue->V; entry d + 255 holds (weight * d) >> 14.
extern int16_t Scale_YuvDiffTable[9][512];

// Fills the three tables (once; later calls do nothing).
void Scale_BuildYuvTables(void);

// A pixel's channels by their shifts in the pixel format.
struct ScaleShifts {
    int r, g, b;
};

inline uint32_t Scale_YuvIndex(uint32_t p, ScaleShifts s)
{
    return ((p >> (s.r + 3)) & 31u) << 10 | ((p >> (s.g + 3)) & 31u) << 5 | ((p >> (s.b + 3)) & 31u);
}

inline uint32_t Scale_YuvOf(uint32_t p, ScaleShifts s) { return Scale_YuvTable[Scale_YuvIndex(p, s)]; }

// The difference-table distance of a to b: |dY| + |dU| + |dV| of the channel
// differences a - b. Not quite symmetric (rounding).
int Scale_TableDistance(uint32_t a, uint32_t b, ScaleShifts s);
// Whether the difference-table distance of a to b is below `limit`; stops
// summing once the limit is reached.
bool Scale_TableDistanceBelow(uint32_t a, uint32_t b, ScaleShifts s, int limit);
// The 5-bit distance: 2 * the sum of the absolute differences of the Y, U
// and V fields of the two colours' table entries. Symmetric.
int Scale_Yuv5Distance(uint32_t a, uint32_t b, ScaleShifts s);
