/*
 * Turns heights and shade indexes into the colour indexes of a flat sphere. The thresholds, the
 * band mask and the lookup are prepared first. Each rotation step then only adds its column to the
 * stored offsets, so turning needs no trigonometry. The lookup must be made with the finished
 * mask's width and height, because a tilt can raise that height.
 */
#include "game/ui/worlds/dos_sphere.h"

#include <algorithm>
#include <cmath>

#include "game/state/velocity.h"

BandThresholds ReadBandThresholds(const uint8_t* xlat)
{
    BandThresholds b{};
    // The cast to 16 bits keeps the sign: bytes 0xFF 0xF6 read as -10, not 65526.
    for (int i = 0; i < 3; ++i)
        b.t[i] = static_cast<int16_t>(uint16_t(xlat[2 * i] << 8 | xlat[2 * i + 1]));
    return b;
}

int ElevationBand(int index, const BandThresholds& b)
{
    // Tested from the top down, so the thresholds must rise: with 10, 50 and 90, index 60 fails
    // the first test and gets band 2.
    if (index >= b.t[2])
        return 3;
    if (index >= b.t[1])
        return 2;
    if (index >= b.t[0])
        return 1;
    return 0;
}

BandMask MakeBandMask(const uint8_t* colourIndex, int W, int H, const BandThresholds& thresholds, int sphereWidth,
                      int tilt)
{
    BandMask m;
    if (W <= 0 || H <= 0 || sphereWidth < 0)
        return m;
    const int wide = W + sphereWidth;
    std::vector<uint8_t> flat(static_cast<size_t>(wide) * H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < wide; ++x)
            flat[size_t(y) * wide + x] = uint8_t(ElevationBand(colourIndex[size_t(y) * W + x % W], thresholds));
    m.width = wide;
    m.height = H;
    if (tilt != 0) {
        // A tilted window reaches further up and down: stretch the rows.
        const double pi = 3.14159265358979323846;
        // fabs lets the height only grow, whichever way the world tilts: H 67, width 75 and tilt
        // 30 give 67 + 4 = 71 rows.
        const int tall = H + int(std::lround(std::fabs(std::sin(tilt * pi / 180) * (sphereWidth - H))));
        if (tall != H && tall > 0) {
            std::vector<uint8_t> stretched(static_cast<size_t>(wide) * tall);
            for (int y = 0; y < tall; ++y) {
                const int from = int(int64_t(y) * H / tall);
                std::copy_n(&flat[size_t(from) * wide], wide, &stretched[size_t(y) * wide]);
            }
            flat.swap(stretched);
            m.height = tall;
        }
    }
    m.bands.swap(flat);
    return m;
}

std::vector<int32_t> MakeBandLookup(int side, int maskWidth, int maskHeight, int tilt)
{
    std::vector<int32_t> lookup(static_cast<size_t>(side) * side, -1);
    if (side <= 0 || maskWidth < side || maskHeight <= 0)
        return lookup;
    const double pi = 3.14159265358979323846;
    const double a = tilt * pi / 180, c = std::cos(a), s = std::sin(a);
    // The window (side columns by maskHeight rows) turned about its centre
    // and centred on the picture.
    const double wcx = (side - 1) / 2.0, wcy = (maskHeight - 1) / 2.0, pc = (side - 1) / 2.0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // Without tilt the rows are only centred: side 75 and mask height 67 put mask row 0 at
            // picture row 4.
            int sx = x, sy = y - int(pc - wcy);
            if (tilt != 0) {
                const double dx = x - pc, dy = y - pc;
                sx = int(std::floor(wcx + dx * c + dy * s + 0.5));
                sy = int(std::floor(wcy - dx * s + dy * c + 0.5));
            }
            // Limiting sx to the window keeps the later column shift inside the same mask row.
            if (sx >= 0 && sx < side && sy >= 0 && sy < maskHeight)
                lookup[size_t(y) * side + x] = sy * maskWidth + sx;
        }
    return lookup;
}

void RenderDosSphereIndexes(const BandMask& mask, const std::vector<int32_t>& lookup, int column, const uint8_t* shade,
                            int side, uint8_t* out)
{
    const size_t n = static_cast<size_t>(side) * side;
    // If the window doesn't fit the mask, every pixel falls back to band 0 instead of reading past
    // it.
    const bool banded = !mask.bands.empty() && lookup.size() == n && column >= 0 && column + side <= mask.width;
    for (size_t i = 0; i < n; ++i) {
        const uint8_t s = shade[i];
        if (s == 255) {
            out[i] = 255;
            continue;
        }
        int band = 0;
        if (banded && lookup[i] >= 0)
            band = mask.bands[size_t(lookup[i]) + size_t(column)];
        out[i] = uint8_t(band << 5 | (s & 31));
    }
}

int DosSphereFrameFor(int32_t x, int32_t y)
{
    const uint16_t angle = AngleFromDelta(x, y);
    // Angle 13 gives 3, then frame 2; angle 62 gives 16, which the mask wraps to frame 0.
    const int a = angle == NO_ANGLE ? 0 : (angle + 2) >> 2;
    return a & 14;
}
