/*
 * Builds the colour lookup tables once and measures colour distances with them.
 * Scale_BuildYuvTables must run before any distance or entry lookup, because the tables are all
 * zero until then and every colour would look alike. One distance works on full 8-bit channel
 * differences, the other on the entries of colours reduced to 5 bits per channel.
 */
#include "graphics/scalers/scale_tables.h"

#include <cstdlib>

uint32_t Scale_YuvTable[32768];
int32_t Scale_LumaTable[3][256];
int16_t Scale_YuvDiffTable[9][512];

static bool tablesBuilt = false;

void Scale_BuildYuvTables(void)
{
    if (tablesBuilt)
        return;
    for (uint32_t i = 0; i < 32768; ++i) {
        // Each 5-bit channel widened to 8 bits as c << 3 | c >> 3.
        int32_t c5[3] = {static_cast<int32_t>(i >> 10 & 31), static_cast<int32_t>(i >> 5 & 31),
                         static_cast<int32_t>(i & 31)};
        int32_t c8[3];
        for (int k = 0; k < 3; ++k)
            c8[k] = c5[k] << 3 | c5[k] >> 3;
        int32_t comp[3];
        for (int j = 0; j < 3; ++j)
            comp[j] = (kScaleYuvWeights[0][j] * c8[0] + kScaleYuvWeights[1][j] * c8[1] +
                       kScaleYuvWeights[2][j] * c8[2]) >> 15;
        uint32_t y = static_cast<uint32_t>(comp[0]);
        // The bias keeps U and V positive, between 1 and 126, so neither spills into the next
        // byte. White has widened channels of 251 and gives Y 250, U 64 and V 64.
        uint32_t u = static_cast<uint32_t>(comp[1] + 64);
        uint32_t v = static_cast<uint32_t>(comp[2] + 64);
        Scale_YuvTable[i] = y << 16 | u << 8 | v;
    }
    for (int ch = 0; ch < 3; ++ch)
        for (int v = 0; v < 256; ++v)
            Scale_LumaTable[ch][v] = (kScaleYuvWeights[ch][0] * v) >> 14;
    // The shift rounds negative products down, so a red difference of 1 gives 0 for Y, while -1
    // gives -1.
    for (int ch = 0; ch < 3; ++ch)
        for (int comp = 0; comp < 3; ++comp)
            for (int d = -255; d <= 255; ++d)
                Scale_YuvDiffTable[ch * 3 + comp][d + 255] =
                    static_cast<int16_t>((kScaleYuvWeights[ch][comp] * d) >> 14);
    tablesBuilt = true;
}

static inline void ChannelDiffs(uint32_t a, uint32_t b, ScaleShifts s, int d[3])
{
    // Adding 255 moves the range -255 to 255 onto the table subscripts 0 to 510.
    d[0] = static_cast<int>(a >> s.r & 0xFF) - static_cast<int>(b >> s.r & 0xFF) + 255;
    d[1] = static_cast<int>(a >> s.g & 0xFF) - static_cast<int>(b >> s.g & 0xFF) + 255;
    d[2] = static_cast<int>(a >> s.b & 0xFF) - static_cast<int>(b >> s.b & 0xFF) + 255;
}

static inline int Component(const int d[3], int comp)
{
    // Tables for one component lie three apart, one per channel, so the sum is that component's
    // total difference.
    return Scale_YuvDiffTable[comp][d[0]] + Scale_YuvDiffTable[3 + comp][d[1]] + Scale_YuvDiffTable[6 + comp][d[2]];
}

int Scale_TableDistance(uint32_t a, uint32_t b, ScaleShifts s)
{
    int d[3];
    ChannelDiffs(a, b, s, d);
    return std::abs(Component(d, 0)) + std::abs(Component(d, 1)) + std::abs(Component(d, 2));
}

bool Scale_TableDistanceBelow(uint32_t a, uint32_t b, ScaleShifts s, int limit)
{
    int d[3];
    ChannelDiffs(a, b, s, d);
    int sum = std::abs(Component(d, 0));
    // The terms are never negative, so a sum that has reached the limit cannot fall back below it,
    // and stopping early gives the same answer as the full distance.
    if (sum >= limit)
        return false;
    sum += std::abs(Component(d, 1));
    if (sum >= limit)
        return false;
    sum += std::abs(Component(d, 2));
    return sum < limit;
}

int Scale_Yuv5Distance(uint32_t a, uint32_t b, ScaleShifts s)
{
    uint32_t ea = Scale_YuvOf(a, s), eb = Scale_YuvOf(b, s);
    int sum = 0;
    for (int shift = 0; shift <= 16; shift += 8)
        sum += std::abs(static_cast<int>(ea >> shift & 0xFF) - static_cast<int>(eb >> shift & 0xFF));
    // Table entries were shifted by 15 where the difference tables use 14, so doubling brings this
    // distance to the same scale.
    return 2 * sum;
}
