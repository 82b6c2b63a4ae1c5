// Nearest, bilinear, biadapt and triscan on the small pictures whose results
// are known.
#include <gtest/gtest.h>

#include "graphics/scalers/scale_tables.h"
#include "scaler_test_support.h"

namespace scale_plain_test {

namespace {

using namespace scaletest;

std::vector<ScalerFunc> Family(ScalerFunc c, [[maybe_unused]] ScalerFunc simd)
{
#if defined(__SSE2__)
    return {c, simd};
#else
    return {c};
#endif
}

TEST(ScaleNearest, CopiesEachPixelIntoItsBlockAndNothingElse)
{
    for (ScalerFunc f : Family(Scale_Nearest_C, Scale_Nearest_SSE)) {
        Image src = FromRows({{kRed, kGreen, kBlue, kWhite, kBlack, 1, 2}, {3, 4, 5, 6, 7, 8, 9}});
        Image dst = RunOn(f, src, SDL_Rect{1, 0, 5, 2});
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 7; ++x) {
                uint32_t p = (x >= 1 && x < 6) ? src.at(x, y) : kSentinel;
                EXPECT_EQ(BlockAt(dst, x, y), (Block{p, p, p, p})) << x << "," << y;
            }
        SDL_Rect zero{1, 0, 0, 2};
        Image untouched = RunOn(f, src, zero);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 14; ++x)
                EXPECT_EQ(untouched.at(x, y), kSentinel);
    }
}

TEST(ScaleBilinear, SinglePixelWhite)
{
    Image src(1, 1, 0xFFFFFFFFu);
    // The generic halving loses a unit per channel; the SIMD sums are exact.
    Image generic = RunAll(Scale_Bilinear_C, src);
    EXPECT_EQ(BlockAt(generic, 0, 0),
              (Block{0xFEFEFEFEu, 0xFEFEFEFEu, 0xFEFEFEFEu, 0xFEFEFEFEu}));
#if defined(__SSE2__)
    Image simd = RunAll(Scale_Bilinear_SSE, src);
    EXPECT_EQ(BlockAt(simd, 0, 0), (Block{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}));
#endif
}

TEST(ScaleBilinear, RedGreenBlueBlack)
{
    struct Expect {
        ScalerFunc f;
        Block red, green;
    };
    std::vector<Expect> cases = {
        {Scale_Bilinear_C, {0x8F303000u, 0, 0, 0}, {0x00BE0000u, 0x00BE0000u, 0x003F0000u, 0x003F0000u}},
#if defined(__SSE2__)
        {Scale_Bilinear_SSE, {0x8F2F2F00u, 0, 0, 0}, {0x00BF0000u, 0x00BF0000u, 0x003F0000u, 0x003F0000u}},
#endif
    };
    for (const Expect& e : cases) {
        Image src = FromRows({{kRed, kGreen}, {kBlue, kBlack}});
        SDL_Rect r{0, 0, 1, 1};
        Image dst(4, 4, kSentinel);
        e.f(src.get(), dst.get(), &r);
        EXPECT_EQ(r.x, 0);
        EXPECT_EQ(r.y, 0);
        EXPECT_EQ(r.w, 2);
        EXPECT_EQ(r.h, 2);
        EXPECT_EQ(BlockAt(dst, 0, 0).tl, e.red.tl);
        EXPECT_EQ(BlockAt(dst, 1, 0), e.green);
    }
}

// The SIMD family's exact sums, checked against a direct per-channel formula
// on a wider picture (so the vector loop runs, with its edges).
TEST(ScaleBilinear, SimdMatchesTheExactWeightsEverywhere)
{
#if defined(__SSE2__)
    Image src(11, 3, 0);
    uint32_t seed = 7;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 11; ++x)
            src.at(x, y) = seed = seed * 1664525u + 1013904223u;
    Image dst = RunAll(Scale_Bilinear_SSE, src);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 11; ++x) {
            uint32_t a = src.at(x, y), b = src.at(std::min(x + 1, 10), y);
            uint32_t c = src.at(x, std::min(y + 1, 2)), d = src.at(std::min(x + 1, 10), std::min(y + 1, 2));
            Block want{0, 0, 0, 0};
            for (int s = 0; s < 32; s += 8) {
                uint32_t A = a >> s & 255, B = b >> s & 255, C = c >> s & 255, D = d >> s & 255;
                want.tl |= (9 * A + 3 * B + 3 * C + D) / 16 << s;
                want.tr |= (3 * A + 9 * B + C + 3 * D) / 16 << s;
                want.bl |= (3 * A + B + 9 * C + 3 * D) / 16 << s;
                want.br |= (A + 3 * B + 3 * C + 9 * D) / 16 << s;
            }
            EXPECT_EQ(BlockAt(dst, x, y), want) << x << "," << y;
        }
#else
    GTEST_SKIP();
#endif
}

// Black with white pixels at (2, 1) and (1, 2): two diagonals cross in the
// block of (1, 1).
Image CrossedDiagonals(uint32_t ground, uint32_t line)
{
    Image img(4, 4, ground);
    img.at(2, 1) = line;
    img.at(1, 2) = line;
    return img;
}

TEST(ScaleBiadapt, TheRarerColourKeepsItsDiagonal)
{
    const uint32_t half = 0x7F7F7F00u;  // avg2(black, white)
    Image src = CrossedDiagonals(kBlack, kWhite);
    SDL_Rect r{1, 1, 1, 1};
    Image dst(8, 8, kSentinel);
    Scale_Biadapt(src.get(), dst.get(), &r);
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.w, 4);
    EXPECT_EQ(r.h, 4);
    EXPECT_EQ(BlockAt(dst, 1, 1), (Block{kBlack, half, half, kWhite}));

    Image inverse = CrossedDiagonals(kWhite, kBlack);
    Image dst2 = RunAll(Scale_Biadapt, inverse);
    EXPECT_EQ(BlockAt(dst2, 1, 1), (Block{kWhite, half, half, kBlack}));
}

TEST(ScaleBiadapt, UniformAndBorderPictures)
{
    Image flat(5, 3, 0x12345678u);
    Image out = RunAll(Scale_Biadapt, flat);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(out.at(x, y), 0x12345678u);
    // Last row: a step to the right is softened, nothing below.
    Image row = FromRows({{kBlack, kWhite}});
    Image dst = RunAll(Scale_Biadapt, row);
    EXPECT_EQ(BlockAt(dst, 0, 0), (Block{kBlack, 0x7F7F7F00u, kBlack, kBlack}));
    EXPECT_EQ(BlockAt(dst, 1, 0), (Block{kWhite, kWhite, kWhite, kWhite}));
    // Last column: a step below is softened in both lower corners.
    Image col = FromRows({{kBlack}, {kWhite}});
    Image dst3 = RunAll(Scale_Biadapt, col);
    EXPECT_EQ(BlockAt(dst3, 0, 0), (Block{kBlack, kBlack, 0x7F7F7F00u, 0x7F7F7F00u}));
}

TEST(ScaleTriscan, CornerBetweenTwoEdgesIsRounded)
{
    // White above and to the left of black P; black right of and below it.
    Image src = FromRows({
        {kBlack, kWhite, kBlack},
        {kWhite, kBlack, kBlack},
        {kBlack, kBlack, kBlack},
    });
    for (ScalerFunc f : Family(Scale_Triscan_C, Scale_Triscan_SSE)) {
        Image dst = RunAll(f, src);
        EXPECT_EQ(BlockAt(dst, 1, 1), (Block{0xFEFEFE00u, kBlack, kBlack, kBlack}));
    }
}

uint32_t Grey(uint32_t v) { return v << 24 | v << 16 | v << 8; }

TEST(ScaleTriscan, LimitOfSameness)
{
    // P at (1, 1) of a grey A ground, with grey B above and to the left: the
    // corner is rounded only when A and B differ.
    const struct {
        uint32_t ground, edge;
        bool roundedC, roundedSimd;
    } cases[] = {
        {0x80, 0xB0, false, false},
        {0x80, 0xB8, true, true},
        // The generic distance is measured U to D (lighter to darker here is
        // 100, not above the limit); the 5-bit distance 96.
        {0x80, 0xB2, false, false},
        {0xB2, 0x80, true, false},
    };
    for (auto c : cases) {
        uint32_t g = Grey(c.ground), e = Grey(c.edge);
        Image src = FromRows({{g, e, g}, {e, g, g}, {g, g, g}});
        Image dc = RunAll(Scale_Triscan_C, src);
        EXPECT_EQ(BlockAt(dc, 1, 1).tl != g, c.roundedC) << std::hex << c.ground << "/" << c.edge;
#if defined(__SSE2__)
        Image ds = RunAll(Scale_Triscan_SSE, src);
        EXPECT_EQ(BlockAt(ds, 1, 1).tl != g, c.roundedSimd) << std::hex << c.ground << "/" << c.edge;
#endif
    }
}

TEST(ScaleTriscan, FlatAndSingleRowPicturesAreRepeated)
{
    for (ScalerFunc f : Family(Scale_Triscan_C, Scale_Triscan_SSE)) {
        Image row = FromRows({{kBlack, kWhite, kBlack, kWhite, kRed, kBlack, kWhite, kBlue, kGreen, kWhite}});
        Image dst = RunAll(f, row);
        for (int x = 0; x < 10; ++x) {
            uint32_t p = row.at(x, 0);
            EXPECT_EQ(BlockAt(dst, x, 0), (Block{p, p, p, p})) << x;
        }
    }
}

// The vector loop and the per-pixel path agree on a busy picture.
TEST(ScaleTriscan, SimdLoopAgreesWithPerPixelDecisions)
{
#if defined(__SSE2__)
    Image src(19, 6, kBlack);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 19; ++x)
            if ((x * 7 + y * 3) % 5 < 2)
                src.at(x, y) = kWhite;
    Image whole = RunAll(Scale_Triscan_SSE, src);
    Image bits(38, 12, kSentinel);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 19; ++x) {
            SDL_Rect one{x, y, 1, 1};  // grows by 1 but rewrites the same values
            Scale_Triscan_SSE(src.get(), bits.get(), &one);
        }
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 38; ++x)
            EXPECT_EQ(whole.at(x, y), bits.at(x, y)) << x << "," << y;
    // The generic version agrees on a black and white picture.
    Image generic = RunAll(Scale_Triscan_C, src);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 38; ++x)
            EXPECT_EQ(whole.at(x, y), generic.at(x, y)) << x << "," << y;
#else
    GTEST_SKIP();
#endif
}

}  // namespace

}  // namespace scale_plain_test
