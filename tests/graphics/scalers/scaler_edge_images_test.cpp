// Every scaler on the small edge pictures: a checkerboard, a one-pixel
// diagonal line and single pixels in the corners, with the blocks each
// scaler's rules give.
#include <gtest/gtest.h>

#include <functional>

#include "scaler_test_support.h"

namespace scaler_edge_images_test {

namespace {

using namespace scaletest;

constexpr uint32_t kHalf = 0x7F7F7F00u;  // avg2(black, white)

Image Checkerboard(int n)
{
    Image img(n, n, kBlack);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            if ((x + y) % 2)
                img.at(x, y) = kWhite;
    return img;
}

Image Diagonal(int n)
{
    Image img(n, n, kBlack);
    for (int i = 0; i < n; ++i)
        img.at(i, i) = kWhite;
    return img;
}

Image Corners(int n)
{
    Image img(n, n, kBlack);
    img.at(0, 0) = img.at(n - 1, 0) = img.at(0, n - 1) = img.at(n - 1, n - 1) = kWhite;
    return img;
}

struct Case {
    const char* what;
    ScalerFunc f;
    std::function<Image()> picture;
    int x, y;
    Block want;
};

TEST(ScalerEdgeImages, KnownBlocks)
{
    const Block black{kBlack, kBlack, kBlack, kBlack}, white{kWhite, kWhite, kWhite, kWhite};
    auto board = [] { return Checkerboard(6); };
    auto diagonal = [] { return Diagonal(6); };
    auto corners = [] { return Corners(5); };
    std::vector<Case> cases = {
        {"nearest board", Scale_Nearest_C, board, 2, 2, black},
        {"nearest corner", Scale_Nearest_C, corners, 4, 4, white},
        // 6/16 white: generic halving 0x60, exact 0x5F.
        {"bilinear board", Scale_Bilinear_C, board, 2, 2, {0x60606000u, 0x9F9F9F00u, 0x9F9F9F00u, 0x60606000u}},
        // The last pixel repeats itself: generic halving loses a unit.
        {"bilinear last corner", Scale_Bilinear_C, corners, 4, 4,
         {0xFEFEFE00u, 0xFEFEFE00u, 0xFEFEFE00u, 0xFEFEFE00u}},
        {"bilinear first corner", Scale_Bilinear_C, corners, 0, 0, {0x8F8F8F00u, 0x30303000u, 0x30303000u, 0x10101000u}},
        // Crossing diagonals with a tied vote: the average.
        {"biadapt board", Scale_Biadapt, board, 2, 2, {kBlack, kHalf, kHalf, kHalf}},
        {"biadapt diagonal", Scale_Biadapt, diagonal, 2, 2, {kWhite, kHalf, kHalf, kWhite}},
        {"biadapt corner", Scale_Biadapt, corners, 4, 4, white},
        {"biadv diagonal", Scale_Biadv_C, diagonal, 2, 2, {kWhite, kHalf, kHalf, kWhite}},
        {"biadv corner", Scale_Biadv_C, corners, 4, 4, white},
        // U = D everywhere on a checkerboard: copied.
        {"triscan board", Scale_Triscan_C, board, 2, 2, black},
        // Rule C, 6:1:1 with the alike w2 and w4 (+2 in every byte).
        {"hq2x board black", Scale_Hq2x_C, board, 2, 2,
         {0x40404002u, 0x40404002u, 0x40404002u, 0x40404002u}},
        {"hq2x board white", Scale_Hq2x_C, board, 3, 2,
         {0xC0C0C002u, 0xC0C0C002u, 0xC0C0C002u, 0xC0C0C002u}},
#if defined(__SSE2__)
        {"nearest SSE board", Scale_Nearest_SSE, board, 2, 2, black},
        {"bilinear SSE board", Scale_Bilinear_SSE, board, 2, 2,
         {0x5F5F5F00u, 0x9F9F9F00u, 0x9F9F9F00u, 0x5F5F5F00u}},
        {"bilinear SSE last corner", Scale_Bilinear_SSE, corners, 4, 4, white},
        {"bilinear SSE first corner", Scale_Bilinear_SSE, corners, 0, 0,
         {0x8F8F8F00u, 0x2F2F2F00u, 0x2F2F2F00u, 0x0F0F0F00u}},
        {"biadv SSE diagonal", Scale_Biadv_SSE, diagonal, 2, 2, {kWhite, kHalf, kHalf, kWhite}},
        {"triscan SSE board", Scale_Triscan_SSE, board, 2, 2, black},
        {"hq2x SSE board black", Scale_Hq2x_SSE, board, 2, 2,
         {0x40404002u, 0x40404002u, 0x40404002u, 0x40404002u}},
#endif
    };
    for (const Case& c : cases) {
        Image src = c.picture();
        Image dst = RunAll(c.f, src);
        EXPECT_EQ(BlockAt(dst, c.x, c.y), c.want) << c.what;
    }
}

// The edge-adaptive scalers keep the source pixel in every block's top-left
// corner, on every edge picture.
TEST(ScalerEdgeImages, TopLeftIsTheSourcePixel)
{
    std::vector<NamedScaler> keepers = {{"biadapt", Scale_Biadapt, false}, {"biadv", Scale_Biadv_C, false}};
#if defined(__SSE2__)
    keepers.push_back({"biadv SSE", Scale_Biadv_SSE, true});
#endif
    for (const NamedScaler& s : keepers)
        for (Image (*make)(int) : {Checkerboard, Diagonal, Corners})
            for (int n : {1, 2, 5, 8}) {
                Image src = make(n);
                Image dst = RunAll(s.func, src);
                for (int y = 0; y < n; ++y)
                    for (int x = 0; x < n; ++x)
                        ASSERT_EQ(BlockAt(dst, x, y).tl, src.at(x, y)) << s.name << " n " << n << " " << x << "," << y;
            }
}

}  // namespace

}  // namespace scaler_edge_images_test
