// The flat sphere style: elevation bands, the band mask, the tilted window
// and the colour indexes of a rotation step.
#include "game/ui/worlds/dos_sphere.h"

#include <gtest/gtest.h>

#include <vector>

namespace dos_sphere_test {

namespace {

TEST(DosSphere, BandsFollowTheTranslateTableThresholds)
{
    const uint8_t xlat[6] = {0x00, 96, 0x00, 150, 0x00, 200};
    const BandThresholds b = ReadBandThresholds(xlat);
    EXPECT_EQ(b.t[0], 96);
    EXPECT_EQ(b.t[2], 200);
    const struct {
        int index, band;
    } cases[] = {{0, 0}, {95, 0}, {96, 1}, {149, 1}, {150, 2}, {199, 2}, {200, 3}, {255, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(ElevationBand(c.index, b), c.band) << c.index;
    // Thresholds are signed, high byte first: -1 puts every index in band 3.
    const uint8_t low[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(ElevationBand(0, ReadBandThresholds(low)), 3);
}

TEST(DosSphere, MaskRepeatsItsFirstColumnsAndStretchesForATilt)
{
    const BandThresholds b{{10, 20, 30}};
    const int W = 6, H = 4;
    std::vector<uint8_t> index(W * H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            index[y * W + x] = uint8_t(x * 10 + 5);  // bands 0 1 2 3 3 3 across
    const BandMask m = MakeBandMask(index.data(), W, H, b, 3, 0);
    ASSERT_EQ(m.width, W + 3);
    ASSERT_EQ(m.height, H);
    const uint8_t row[9] = {0, 1, 2, 3, 3, 3, 0, 1, 2};
    for (int x = 0; x < 9; ++x)
        EXPECT_EQ(m.bands[size_t(2 * m.width + x)], row[x]) << x;

    // A 90-degree tilt needs the sphere's whole width in height.
    const BandMask tall = MakeBandMask(index.data(), W, H, b, 10, 90);
    EXPECT_EQ(tall.height, 10);
    EXPECT_EQ(MakeBandMask(index.data(), W, H, b, 10, 30).height, 7);  // 4 + round(0.5 x 6)
}

TEST(DosSphere, IndexesCombineBandAndShadeAndFollowTheColumn)
{
    // A 3 x 3 sphere over a mask whose column c holds band c % 4.
    const int side = 3, W = 8;
    BandMask m;
    m.width = W + side;
    m.height = side;
    m.bands.resize(size_t(m.width) * side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < m.width; ++x)
            m.bands[size_t(y * m.width + x)] = uint8_t((x % W) % 4);
    const std::vector<int32_t> lookup = MakeBandLookup(side, m.width, m.height, 0);
    const uint8_t shade[9] = {255, 7, 255, 40, 31, 0, 255, 3, 255};
    uint8_t out[9];
    RenderDosSphereIndexes(m, lookup, 0, shade, side, out);
    const uint8_t at0[9] = {255, 1 << 5 | 7, 255, 0 << 5 | 8, 1 << 5 | 31, 2 << 5 | 0, 255, 1 << 5 | 3, 255};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(out[i], at0[i]) << i;
    // One column on, every band moves one to the left.
    RenderDosSphereIndexes(m, lookup, 1, shade, side, out);
    EXPECT_EQ(out[4], 2 << 5 | 31);
    EXPECT_EQ(out[3], 1 << 5 | 8);
    // The last column reads the repeated first columns.
    RenderDosSphereIndexes(m, lookup, W - 1, shade, side, out);
    EXPECT_EQ(out[3], 3 << 5 | 8);
    EXPECT_EQ(out[4], 0 << 5 | 31);
}

TEST(DosSphere, ATiltTurnsTheWindowAboutTheCentre)
{
    const int side = 5;
    const std::vector<int32_t> straight = MakeBandLookup(side, 20, side, 0);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            EXPECT_EQ(straight[size_t(y * side + x)], y * 20 + x);
    // A quarter turn: the centre stays, the top middle reads a side column.
    const std::vector<int32_t> turned = MakeBandLookup(side, 20, side, 90);
    EXPECT_EQ(turned[12], 2 * 20 + 2);
    EXPECT_EQ(turned[2], 2 * 20 + 0);
    EXPECT_EQ(turned[10], 4 * 20 + 2);
}

TEST(DosSphere, TheLightAnglePicksAFramePair)
{
    const struct {
        int x, y, frame;
    } cases[] = {{0, -100, 0}, {100, 0, 4}, {0, 100, 8}, {-100, 0, 12}, {100, -100, 2}, {0, 0, 0}, {-100, -100, 14}};
    for (const auto& c : cases)
        EXPECT_EQ(DosSphereFrameFor(c.x, c.y), c.frame) << c.x << "," << c.y;
}

}  // namespace

}  // namespace dos_sphere_test
