#include <gtest/gtest.h>

#include "graphics/scalers/scale_pixel_ops.h"
#include "scaler_test_support.h"

namespace scale_biadv_test {

namespace {

using namespace scaletest;

std::vector<NamedScaler> BiadvFamilies()
{
    std::vector<NamedScaler> v = {{"C", Scale_Biadv_C, false}};
#if defined(__SSE2__)
    v.push_back({"SSE", Scale_Biadv_SSE, true});
#endif
    return v;
}

TEST(ScaleBiadv, UniformAreaIsCopied)
{
    for (const NamedScaler& f : BiadvFamilies()) {
        Image src(6, 5, 0x336699AAu);
        Image dst = RunAll(f.func, src);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 12; ++x)
                ASSERT_EQ(dst.at(x, y), 0x336699AAu) << f.name;
    }
}

TEST(ScaleBiadv, HorizontalEdge)
{
    for (const NamedScaler& f : BiadvFamilies()) {
        Image src = FromRows({{kBlack, kBlack, kBlack, kBlack},
                              {kBlack, kBlack, kBlack, kBlack},
                              {kWhite, kWhite, kWhite, kWhite},
                              {kWhite, kWhite, kWhite, kWhite}});
        SDL_Rect r{1, 1, 1, 1};
        Image dst(8, 8, kSentinel);
        f.func(src.get(), dst.get(), &r);
        EXPECT_EQ(r.x, 0);
        EXPECT_EQ(r.y, 0);
        EXPECT_EQ(r.w, 4);
        EXPECT_EQ(r.h, 4);
        EXPECT_EQ(BlockAt(dst, 1, 1), (Block{kBlack, kBlack, 0x7F7F7F00u, 0x7E7E7E00u})) << f.name;
    }
}

TEST(ScaleBiadv, CrossingDiagonalsVote)
{
    for (const NamedScaler& f : BiadvFamilies()) {
        Image src(4, 4, kBlack);
        src.at(2, 1) = kWhite;
        src.at(1, 2) = kWhite;
        Image dst = RunAll(f.func, src);
        EXPECT_EQ(BlockAt(dst, 1, 1).tl, kBlack) << f.name;
        EXPECT_EQ(BlockAt(dst, 1, 1).br, kWhite) << f.name;
    }
}

TEST(ScaleBiadv, SmallCasesOfTheStart)
{
    for (const NamedScaler& f : BiadvFamilies()) {
        // P = D = R with DR different: bottom-right is avg2(P, P), P with
        // the lowest bit of every byte cleared.
        const uint32_t p = 0x11335577u;
        Image src = FromRows({{p, p}, {p, kWhite}});
        Image dst = RunAll(f.func, src);
        EXPECT_EQ(BlockAt(dst, 0, 0), (Block{p, p, p, 0x10325476u})) << f.name;
        // The last pixel of the surface: four copies.
        EXPECT_EQ(BlockAt(dst, 1, 1), (Block{kWhite, kWhite, kWhite, kWhite})) << f.name;
        // Every block's top-left is its source pixel.
        Image busy(7, 6, 0);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 7; ++x)
                busy.at(x, y) = ((x * 5 + y * 3) % 4) ? kWhite : (x + y) * 0x01020300u;
        Image out = RunAll(f.func, busy);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 7; ++x)
                ASSERT_EQ(BlockAt(out, x, y).tl, busy.at(x, y)) << f.name << " " << x << "," << y;
    }
}

// P black at (1, 1) with U, UR and L set to X, R, DL, DR and URR black, D
// white: when X matches P the bottom-left becomes avg2(D, P); when X clashes
// with P it stays P.
uint32_t BottomLeftWithNeighbour(ScalerFunc f, uint32_t x)
{
    Image src(4, 4, kBlack);
    src.at(1, 0) = src.at(2, 0) = src.at(0, 1) = x;
    src.at(1, 2) = kWhite;
    Image dst = RunAll(f, src);
    return BlockAt(dst, 1, 1).bl;
}

TEST(ScaleBiadv, SquaredDistanceLimit)
{
    const uint32_t softened = 0x7F7F7F00u;
    const uint32_t at8000 = 80u << 24 | 40u << 16;               // 80² + 40² = 8000
    const uint32_t at8001 = 80u << 24 | 40u << 16 | 1u << 8;     // 8001
    const uint32_t fourthByte = 0x0000005Au;                      // 90² in the byte without colour
    for (const NamedScaler& f : BiadvFamilies()) {
        EXPECT_EQ(BottomLeftWithNeighbour(f.func, at8000), softened) << f.name;
        EXPECT_EQ(BottomLeftWithNeighbour(f.func, at8001), kBlack) << f.name;
        // Only the SIMD family counts the fourth byte.
        EXPECT_EQ(BottomLeftWithNeighbour(f.func, fourthByte), f.simd ? kBlack : softened) << f.name;
    }
}

TEST(ScaleBiadv, FamiliesAgreeOnBlackAndWhite)
{
#if defined(__SSE2__)
    // Without colours near the limits both families decide alike.
    Image src(15, 9, kBlack);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 15; ++x)
            if ((x * x + 3 * y) % 7 < 3)
                src.at(x, y) = kWhite;
    Image a = RunAll(Scale_Biadv_C, src), b = RunAll(Scale_Biadv_SSE, src);
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 30; ++x)
            ASSERT_EQ(a.at(x, y), b.at(x, y)) << x << "," << y;
#else
    GTEST_SKIP();
#endif
}

}  // namespace

}  // namespace scale_biadv_test
