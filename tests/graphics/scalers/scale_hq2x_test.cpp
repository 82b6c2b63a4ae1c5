#include <gtest/gtest.h>

#include "graphics/scalers/hq2x_rules.h"
#include "graphics/scalers/scale_pixel_ops.h"
#include "scaler_test_support.h"

namespace scale_hq2x_test {

namespace {

using namespace scaletest;

std::vector<NamedScaler> Hq2xFamilies()
{
    std::vector<NamedScaler> v = {{"C", Scale_Hq2x_C, false}};
#if defined(__SSE2__)
    v.push_back({"SSE", Scale_Hq2x_SSE, true});
#endif
    return v;
}

uint32_t Grey(uint32_t v) { return v << 24 | v << 16 | v << 8; }

TEST(ScaleHq2x, UniformAreas)
{
    const struct {
        uint32_t in, out;
    } cases[] = {
        {kWhite, 0xFDFDFD00u},  // 2:1:1 of equal colours loses up to two units
        {0x80808000u, 0x80808000u},
        {kBlack, kBlack},
    };
    for (const NamedScaler& f : Hq2xFamilies())
        for (auto c : cases) {
            Image src(5, 4, c.in);
            Image dst = RunAll(f.func, src);
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 10; ++x)
                    ASSERT_EQ(dst.at(x, y), c.out) << f.name << " " << x << "," << y;
        }
}

TEST(ScaleHq2x, SinglePixelSurfaceBlendsWithItself)
{
    for (const NamedScaler& f : Hq2xFamilies()) {
        Image src(1, 1, 0x10203040u);
        Image dst = RunAll(f.func, src);
        uint32_t p = 0x10203040u;
        uint32_t want = Scale_Half(p) + 2 * Scale_Quarter(p);
        EXPECT_EQ(BlockAt(dst, 0, 0), (Block{want, want, want, want})) << f.name;
    }
}

// The top-left output of the centre of a 3x3 grey picture whose upper
// neighbour w2 is another grey: with w2 alike the blend is 2:1:1 (w5; w2,
// w4), with w2 differing it is 2:1:1 (w5; w1, w4).
TEST(ScaleHq2x, WhatCountsAsDifferent)
{
    const struct {
        uint32_t centre, w2;
        bool differs;
    } cases[] = {
        {0x00, 0x40, false}, {0x00, 0x48, true}, {0x80, 0xBF, false}, {0x80, 0xC0, true},
        {0x80, 0x87, false},  // only the low three bits: the same table entry
    };
    for (const NamedScaler& f : Hq2xFamilies())
        for (auto c : cases) {
            uint32_t g = Grey(c.centre), e = Grey(c.w2);
            Image src = FromRows({{g, e, g}, {g, g, g}, {g, g, g}});
            Image dst = RunAll(f.func, src);
            uint32_t alike = Scale_Half(g) + Scale_Quarter(e) + Scale_Quarter(g);
            uint32_t differ = Scale_Half(g) + Scale_Quarter(g) + Scale_Quarter(g);
            EXPECT_EQ(BlockAt(dst, 1, 1).tl, c.differs ? differ : alike)
                << f.name << " " << std::hex << c.centre << "/" << c.w2;
        }
}

TEST(ScaleHq2x, RuleTableFollowsTheTopLeftRules)
{
    // A few patterns spelled out: nothing differs; w4 only; rule A with S
    // {w8}; rule D with both w3 and w7.
    const HqRule none = Hq2x_Rule(0x00, HQ_TOP_LEFT);
    EXPECT_EQ(none.ca, 0);
    EXPECT_EQ(none.alike.kind, HqBlend::Mix211);
    EXPECT_EQ(none.alike.a, 2);
    EXPECT_EQ(none.alike.b, 4);
    const HqRule w4 = Hq2x_Rule(0x08, HQ_TOP_LEFT);
    EXPECT_EQ(w4.alike.a, 1);
    EXPECT_EQ(w4.alike.b, 2);
    const HqRule a = Hq2x_Rule(0x01 | 0x08 | 0x40, HQ_TOP_LEFT);
    EXPECT_EQ(a.ca, 4);
    EXPECT_EQ(a.cb, 8);
    EXPECT_EQ(a.alike.kind, HqBlend::Mix521);
    EXPECT_EQ(a.differ.kind, HqBlend::Mix31);
    const HqRule d = Hq2x_Rule(0x01 | 0x02 | 0x08 | 0x04 | 0x20, HQ_TOP_LEFT);
    EXPECT_EQ(d.alike.kind, HqBlend::Mix1411);
    EXPECT_EQ(d.differ.kind, HqBlend::Copy);
    // The top-right output of w6 alone differing is the top-left rule of w4
    // alone, mirrored: 2:1:1 (w5; w3, w2).
    const HqRule tr = Hq2x_Rule(0x10, HQ_TOP_RIGHT);
    EXPECT_EQ(tr.alike.kind, HqBlend::Mix211);
    EXPECT_EQ(tr.alike.a, 3);
    EXPECT_EQ(tr.alike.b, 2);
}

// A picture of a few colours, some close to each other.
Image Patchwork(int w, int h, uint32_t seed)
{
    const uint32_t colours[] = {kBlack, kWhite, Grey(0x80), Grey(0x84), Grey(0xC0), 0xC0202000u, 0x2040E000u};
    Image img(w, h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            seed = seed * 1103515245u + 12345u;
            img.at(x, y) = colours[(seed >> 16) % 7];
        }
    return img;
}

// hq2x treats the eight symmetries of the square alike: scaling a mirrored
// or transposed picture gives the mirrored or transposed result.
TEST(ScaleHq2x, MirrorAndDiagonalSymmetry)
{
    for (const NamedScaler& f : Hq2xFamilies())
        for (uint32_t seed : {1u, 2u, 3u}) {
            const int w = 9, h = 9;
            Image src = Patchwork(w, h, seed);
            Image flipX(w, h, 0), flipY(w, h, 0), trans(w, h, 0);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    flipX.at(w - 1 - x, y) = src.at(x, y);
                    flipY.at(x, h - 1 - y) = src.at(x, y);
                    trans.at(y, x) = src.at(x, y);
                }
            Image out = RunAll(f.func, src), outX = RunAll(f.func, flipX), outY = RunAll(f.func, flipY),
                  outT = RunAll(f.func, trans);
            for (int y = 0; y < 2 * h; ++y)
                for (int x = 0; x < 2 * w; ++x) {
                    ASSERT_EQ(outX.at(2 * w - 1 - x, y), out.at(x, y)) << f.name << " seed " << seed << " x-mirror";
                    ASSERT_EQ(outY.at(x, 2 * h - 1 - y), out.at(x, y)) << f.name << " seed " << seed << " y-mirror";
                    ASSERT_EQ(outT.at(y, x), out.at(x, y)) << f.name << " seed " << seed << " transpose";
                }
        }
}

TEST(ScaleHq2x, FamiliesAgree)
{
#if defined(__SSE2__)
    Image src = Patchwork(23, 11, 99);
    Image a = RunAll(Scale_Hq2x_C, src), b = RunAll(Scale_Hq2x_SSE, src);
    for (int y = 0; y < 22; ++y)
        for (int x = 0; x < 46; ++x)
            ASSERT_EQ(a.at(x, y), b.at(x, y)) << x << "," << y;
#else
    GTEST_SKIP();
#endif
}

TEST(ScaleHq2x, DiagonalLineAndCornerPixels)
{
    // A one-pixel white diagonal on black: the line's blocks keep white at
    // their centre corners and the ground next to the line is softened but
    // stays darker than the line.
    for (const NamedScaler& f : Hq2xFamilies()) {
        Image src(6, 6, kBlack);
        for (int i = 0; i < 6; ++i)
            src.at(i, i) = kWhite;
        Image dst = RunAll(f.func, src);
        for (int i = 1; i < 4; ++i) {
            Block b = BlockAt(dst, i, i);
            EXPECT_GT(b.tl >> 24, 0xE0u) << f.name << " " << i;
            EXPECT_GT(b.br >> 24, 0xE0u) << f.name << " " << i;
            // Right of the line: 2:1:1 of black with its two white
            // neighbours towards the line, black elsewhere.
            EXPECT_EQ(BlockAt(dst, i + 1, i), (Block{kBlack, kBlack, 0x7E7E7E00u, kBlack})) << f.name << " " << i;
        }
        // A single white pixel in each corner of a black picture.
        Image corners(5, 5, kBlack);
        corners.at(0, 0) = corners.at(4, 0) = corners.at(0, 4) = corners.at(4, 4) = kWhite;
        Image c = RunAll(f.func, corners);
        Block tl = BlockAt(c, 0, 0), br = BlockAt(c, 4, 4);
        EXPECT_EQ(tl.tl, c.at(9, 9));  // the corners mirror each other
        EXPECT_EQ(tl.br, br.tl);
        EXPECT_EQ(tl.tr, c.at(8, 0));
    }
}

}  // namespace

}  // namespace scale_hq2x_test
