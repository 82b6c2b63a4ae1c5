// The screen frame's geometry at resolution factor 0.
#include <gtest/gtest.h>

#include "core/options/option_globals.h"
#include "core/startup/startup_globals.h"
#include "game/ui/screen_frame.h"

namespace screen_frame_test {

namespace {

class ScreenFrameGeometry : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_[0] = ScreenWidth;
        saved_[1] = ScreenHeight;
        saved_[2] = ResolutionFactor;
        saved_[3] = WindowType;
        ScreenWidth = 320;
        ScreenHeight = 240;
        ResolutionFactor = 0;
    }
    void TearDown() override
    {
        ScreenWidth = saved_[0];
        ScreenHeight = saved_[1];
        ResolutionFactor = saved_[2];
        WindowType = saved_[3];
    }
    int saved_[4] = {};
};

bool Is(const Rect& r, int x, int y, int w, int h)
{
    return r.corner.x == x && r.corner.y == y && r.extent.width == w && r.extent.height == h;
}

TEST_F(ScreenFrameGeometry, WindowTypeZeroAtFactorZero)
{
    WindowType = 0;
    const Rect sw = SpaceWindowRect();
    EXPECT_TRUE(Is(sw, 6, 9, 243, 227));
    FrameItem items[48];
    const int n = ScreenFrameItems(items, 48);
    ASSERT_EQ(n, 26);
    // The space window's bevel frame one pixel outside it, filled black.
    EXPECT_EQ(items[4].kind, FrameItem::Bevel);
    EXPECT_TRUE(Is(items[4].rect, 5, 8, 245, 229));
    // The status panel starts at x 256: the black divider just left of it.
    EXPECT_TRUE(Is(items[7].rect, 255, 0, 1, 240));
    // Every band lies on the screen.
    for (int i = 0; i < n; ++i) {
        const Rect& r = items[i].rect;
        EXPECT_GE(r.corner.x, 0) << i;
        EXPECT_GE(r.corner.y, 0) << i;
        EXPECT_LE(r.corner.x + r.extent.width, 320) << i;
        EXPECT_LE(r.corner.y + r.extent.height, 240) << i;
        EXPECT_GT(r.extent.width, 0) << i;
        EXPECT_GT(r.extent.height, 0) << i;
    }
    // The one difference of type 0 and 2: the dark message-box divider.
    EXPECT_TRUE(Is(items[17].rect, 180, 1, 1, 7));
    WindowType = 2;
    ScreenFrameItems(items, 48);
    EXPECT_TRUE(Is(items[17].rect, 180, 1, 1, 8));
}

TEST_F(ScreenFrameGeometry, WindowTypeOneMovesTheSpaceWindow)
{
    WindowType = 1;
    EXPECT_TRUE(Is(SpaceWindowRect(), 23, 26, 210, 195));
}

TEST_F(ScreenFrameGeometry, NoBorderPiecesWithoutCustomBorderAtFactorZero)
{
    g_optCustomBorder = 0;
    DrawBorderPiece(0);  // nothing loaded, nothing drawn, no crash
    SUCCEED();
}

}  // namespace

}  // namespace screen_frame_test
