// The pick-ship window over the generated content, drawn into an off-screen
// space window: with its frame it is the victory tally's panel, the fleet's
// picture under it.
#include <gtest/gtest.h>

#include <string>

#include "battle_harness.h"
#include "core/startup/startup_globals.h"
#include "game/battle/pick_ship.h"
#include "graphics/frames/context.h"
#include "graphics/frames/drawable.h"
#include "graphics/frames/draw_image.h"
#include "graphics/test_support.h"

namespace {

class PickShipWindow : public ::testing::Test {
protected:
    static constexpr int kWidth = 256, kHeight = 240;  // the space window at factor 0
    void SetUp() override
    {
        ASSERT_TRUE(battletest::OpenBattleContent());
        savedRes_ = ResolutionFactor;
        savedColour_ = g_optFlagshipColor;
        ResolutionFactor = 0;
        g_optFlagshipColor = 1;
        context_ = CreateGraphicsContext();
        drawable_ = NewDrawable(0, kWidth, kHeight, 1);
        old_ = SetGraphicsContext(context_);
        SetForegroundFrame(&drawable_->frames[0]);
    }
    void TearDown() override
    {
        FreePickShipGraphics();
        SetGraphicsContext(old_);
        DestroyGraphicsContext(context_);
        DeleteDrawable(drawable_);
        ResolutionFactor = savedRes_;
        g_optFlagshipColor = savedColour_;
    }
    std::string Pixel(int x, int y) { return gfxtest::Str(gfxtest::At(drawable_->frames[0].image->normal, x, y)); }

    GraphicsContext* context_ = nullptr;
    GraphicsContext* old_ = nullptr;
    Drawable* drawable_ = nullptr;
    int savedRes_ = 0;
    int32_t savedColour_ = 0;
};

TEST_F(PickShipWindow, WithItsFrameTheTallyHasAPanelOfItsOwnAboveTheFleet)
{
    Frame* picture = LoadPickShipGraphics();
    ASSERT_NE(picture, nullptr);
    Rect frame{}, pic{};
    GetFrameBounds(GetFrameAt(picture, 1), &frame);
    GetFrameBounds(picture, &pic);
    Rect below{};
    DrawPickShipWindow(1, &below);
    const Point o = PickShipOrigin();

    // The frame is centred and is the window's corner; the picture lies
    // under it.
    EXPECT_EQ(o.x, (kWidth - frame.extent.width) / 2);
    EXPECT_EQ(o.y, (kHeight - frame.extent.height) / 2);
    EXPECT_EQ(below.corner.y, o.y + frame.extent.height);
    EXPECT_EQ(below.extent.width, frame.extent.width);

    // Every place the tally draws at, from its origin (the window's width
    // W for the total's box), falls on the frame and off the picture.
    const int W = below.extent.width;
    struct Spot {
        const char* what;
        int x, y;
    } spots[] = {
        {"first icon of the row", 2, 12},           {"fifth icon of the row", 2 + 4 * 17 + 15, 12 + 15},
        {"row cleared after five", 10 + 121, 27},   {"total's box", W - 44, 9},
        {"total's box, far corner", W - 11, 30},    {"large icon", 32, 56},
        {"large icon, far corner", 32 + 31, 56 + 31}, {"first fading line", 100, 45},
        {"second fading line", 100, 56},            {"fade cleared", 100 + 49, 45 + 13},
        {"the ship's name", 100, 68},               {"'destroyed'", 100, 74 + 4},
    };
    for (const Spot& s : spots) {
        EXPECT_LT(s.x, frame.extent.width) << s.what;
        EXPECT_LT(s.y, frame.extent.height) << s.what;
    }

    // The lines of text fade in over the frame's plain grey, not over the
    // picture's boxes.
    const std::string grey = "(80,80,80,255)";
    for (const Spot& s : {Spot{"", 100, 45}, Spot{"", 100, 56}, Spot{"", 100, 68}, Spot{"", 100, 74}})
        EXPECT_EQ(Pixel(o.x + s.x, o.y + s.y), grey) << s.x << "," << s.y;
    // The picture's name box, black, is under the frame.
    EXPECT_EQ(Pixel(below.corner.x + 10, below.corner.y + 6), "(0,0,0,255)");
}

TEST_F(PickShipWindow, WithoutItsFrameThePictureIsCentredAndTheCorner)
{
    Frame* picture = LoadPickShipGraphics();
    ASSERT_NE(picture, nullptr);
    Rect pic{};
    GetFrameBounds(picture, &pic);
    Rect out{};
    DrawPickShipWindow(0, &out);
    EXPECT_EQ(out.corner.x, (kWidth - pic.extent.width) / 2);
    EXPECT_EQ(out.corner.y, (kHeight - pic.extent.height) / 2);
    EXPECT_EQ(PickShipOrigin().x, out.corner.x);
    EXPECT_EQ(PickShipOrigin().y, out.corner.y);
}

}  // namespace
