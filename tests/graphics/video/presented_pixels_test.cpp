// What the window last showed of the main screen, and the parts of a new
// frame that differ from it.
#include "graphics/video/presented_pixels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace presented_pixels_test {

namespace {

constexpr int kW = 64, kH = 48;

class PresentedPixels : public ::testing::Test {
protected:
    void SetUp() override
    {
        KMX_PresentedPixelsForget();
        screen_ = SDL_CreateRGBSurface(0, kW, kH, 32, 0xFF000000, 0x00FF0000, 0x0000FF00, 0);
        ASSERT_NE(screen_, nullptr);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                Set(x, y, uint32_t(x * 0x01020300 + y * 0x00030500));
        KMX_PresentedPixelsRecord(screen_, SDL_Rect{0, 0, kW, kH});
    }
    void TearDown() override
    {
        KMX_PresentedPixelsForget();
        SDL_FreeSurface(screen_);
    }
    void Set(int x, int y, uint32_t v) { static_cast<uint32_t*>(screen_->pixels)[y * kW + x] = v; }
    void Change(int x, int y) { Set(x, y, ~static_cast<uint32_t*>(screen_->pixels)[y * kW + x]); }
    static bool Inside(const SDL_Rect& r, int x, int y)
    {
        return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
    }

    SDL_Surface* screen_ = nullptr;
};

std::string Str(const SDL_Rect& r)
{
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) + "x" + std::to_string(r.h);
}

// Each case changes some pixels of a whole screen whose every pixel the
// window shows; the parts found hold each changed pixel, are as many as
// the changes' distances ask for, and once presented compare the same.
TEST_F(PresentedPixels, TheChangedPartsHoldEveryChangedPixelAndNoMore)
{
    struct Point {
        int x, y;
    };
    const struct {
        const char* what;
        std::vector<Point> changed;
        std::vector<SDL_Rect> parts;  // empty: only counted
        int count;
    } cases[] = {
        {"nothing", {}, {}, 0},
        {"one pixel", {{5, 7}}, {{5, 7, 1, 1}}, 1},
        {"the corners", {{0, 0}, {63, 47}}, {{0, 0, 1, 1}, {63, 47, 1, 1}}, 2},
        {"two pixels 7 apart in a row are one part", {{10, 10}, {17, 10}}, {{10, 10, 8, 1}}, 1},
        {"two pixels 20 apart in a row are two", {{10, 10}, {30, 10}}, {{10, 10, 1, 1}, {30, 10, 1, 1}}, 2},
        {"a diagonal pair near each other", {{20, 20}, {24, 26}}, {{20, 20, 5, 7}}, 1},
        {"parts that grow near each other become one", {{30, 1}, {40, 1}, {38, 2}, {33, 3}}, {{30, 1, 11, 3}}, 1},
        {"a ring of four far apart", {{2, 2}, {50, 2}, {2, 40}, {50, 40}}, {}, 4},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        for (const Point& p : c.changed)
            Change(p.x, p.y);
        SDL_Rect parts[8];
        const int n = KMX_PresentedPixelsChangedParts(screen_, SDL_Rect{0, 0, kW, kH}, parts, 8);
        EXPECT_EQ(n, c.count) << c.what;
        for (const Point& p : c.changed) {
            bool held = false;
            for (int i = 0; i < n; ++i)
                held = held || Inside(parts[i], p.x, p.y);
            EXPECT_TRUE(held) << c.what << ": " << p.x << "," << p.y;
        }
        if (!c.parts.empty() && n == int(c.parts.size()))
            for (int i = 0; i < n; ++i) {
                bool found = false;
                for (const SDL_Rect& want : c.parts)
                    found = found || Str(want) == Str(parts[i]);
                EXPECT_TRUE(found) << c.what << ": part " << Str(parts[i]);
            }
        EXPECT_EQ(KMX_PresentedPixelsChangedParts(screen_, SDL_Rect{0, 0, kW, kH}, parts, 8), 0)
            << c.what << ": once presented the parts compare the same";
    }
}

// Changes outside the rectangle asked about are not looked at; a rectangle
// reaching past the screen is cut to it.
TEST_F(PresentedPixels, OnlyTheRectangleAskedAboutIsCompared)
{
    Change(1, 1);
    Change(40, 30);
    SDL_Rect parts[4];
    ASSERT_EQ(KMX_PresentedPixelsChangedParts(screen_, SDL_Rect{32, 20, 100, 100}, parts, 4), 1);
    EXPECT_EQ(Str(parts[0]), Str(SDL_Rect{40, 30, 1, 1}));
    ASSERT_EQ(KMX_PresentedPixelsChangedParts(screen_, SDL_Rect{0, 0, kW, kH}, parts, 4), 1);
    EXPECT_EQ(Str(parts[0]), Str(SDL_Rect{1, 1, 1, 1}));
}

// More scattered changes than parts allowed: one box around all of them.
TEST_F(PresentedPixels, MoreChangesThanPartsGiveOneBoxAroundThemAll)
{
    for (int i = 0; i < 5; ++i)
        Change(3 + 12 * i, 4 + 9 * i);
    SDL_Rect parts[3];
    ASSERT_EQ(KMX_PresentedPixelsChangedParts(screen_, SDL_Rect{0, 0, kW, kH}, parts, 3), 1);
    EXPECT_EQ(Str(parts[0]), Str(SDL_Rect{3, 4, 49, 37}));
    EXPECT_EQ(KMX_PresentedPixelsChangedParts(screen_, SDL_Rect{0, 0, kW, kH}, parts, 3), 0);
}

// Without a record of the whole screen (nothing shown yet, another surface,
// a record forgotten) nothing is known: the rectangle is presented as it
// is, and the first whole one becomes the record.
TEST_F(PresentedPixels, WithoutAWholeRecordTheRectangleIsPresentedAsItIs)
{
    SDL_Rect parts[4];
    SDL_Surface* other = SDL_CreateRGBSurface(0, kW, kH, 32, 0xFF000000, 0x00FF0000, 0x0000FF00, 0);
    EXPECT_EQ(KMX_PresentedPixelsChangedParts(other, SDL_Rect{0, 0, 8, 8}, parts, 4), -1);
    EXPECT_EQ(KMX_PresentedPixelsChangedParts(other, SDL_Rect{0, 0, 8, 8}, parts, 4), -1)
        << "a part alone tells nothing of the rest";
    EXPECT_EQ(KMX_PresentedPixelsChangedParts(other, SDL_Rect{0, 0, kW, kH}, parts, 4), -1);
    EXPECT_EQ(KMX_PresentedPixelsChangedParts(other, SDL_Rect{0, 0, kW, kH}, parts, 4), 0);
    SDL_FreeSurface(other);
    KMX_PresentedPixelsForget();
    EXPECT_EQ(KMX_PresentedPixelsChangedParts(screen_, SDL_Rect{0, 0, kW, kH}, parts, 4), -1);
}

}  // namespace

}  // namespace presented_pixels_test
