// The pick-ship window over the generated content, drawn into an off-screen
// space window: with its frame it is the victory tally's panel, the fleet's
// picture under it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "battle_harness.h"
#include "core/startup/startup_globals.h"
#include "core/options/option_globals.h"
#include "game/battle/pick_ship.h"
#include "game/state/game_globals.h"
#include "game/state/kernel_globals.h"
#include "game/ui/sis_flashes.h"
#include "graphics/files/gfx_resources.h"
#include "graphics/frames/context.h"
#include "graphics/frames/drawable.h"
#include "graphics/frames/draw_image.h"
#include "graphics/test_support.h"
#include "graphics/text/font.h"

namespace pick_ship_window_test {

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
        SetSisFlashRect(nullptr, 0);  // the picker's cursor flash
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

    // The lines of text fade in over the frame's pale plate (their dark
    // greys read on it), not over the picture's boxes.
    const std::string plate = "(222,222,222,255)";
    for (const Spot& s : {Spot{"", 100, 45}, Spot{"", 100, 56}, Spot{"", 100, 68}, Spot{"", 100, 74}})
        EXPECT_EQ(Pixel(o.x + s.x, o.y + s.y), plate) << s.x << "," << s.y;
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

// The flagship's name stays whole when the picker clears its two info
// boxes for the ship under the cursor: it lies inside the picture, on none
// of the boxes and none of the ship places.
TEST_F(PickShipWindow, FlagshipNameIsWholeAndClearOfTheInfoBoxesAndThePlaces)
{
    Frame* picture = LoadPickShipGraphics();
    ASSERT_NE(picture, nullptr);
    // The lettering, the text look and the flagship's name, put back after.
    struct Restore {
        Font* font = KernelFonts[FONT_KELVAST];
        int32_t gradients = g_optTextGradients;
        DurUruru sis = GlobData.sis;
        ~Restore()
        {
            if (KernelFonts[FONT_KELVAST] != font)
                DeleteFont(KernelFonts[FONT_KELVAST]);
            KernelFonts[FONT_KELVAST] = font;
            g_optTextGradients = gradients;
            GlobData.sis = sis;
        }
    } restore;
    KernelFonts[FONT_KELVAST] = static_cast<Font*>(LoadGfxResource("font.kelvast"));
    ASSERT_NE(KernelFonts[FONT_KELVAST], nullptr);
    g_optTextGradients = 1;  // the name in plain grey
    std::snprintf(GlobData.sis.shipName, sizeof GlobData.sis.shipName, "%s", "Intrepid Dawnrunner");

    Rect pic{};
    DrawPickShipWindow(0, &pic);
    // The name's pixels, in the name's grey, found anywhere in the window.
    const std::string grey = "(148,148,148,255)";
    auto namePixels = [&](std::vector<Point>* at) {
        int n = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (Pixel(x, y) == grey) {
                    ++n;
                    if (at)
                        at->push_back(Point{int16_t(x), int16_t(y)});
                }
        return n;
    };
    std::vector<Point> drawn;
    const int before = namePixels(&drawn);
    ASSERT_GT(before, 100) << "a name of 19 letters";

    // The first pass of the picker clears both info boxes.
    PickShipState state{};
    state.origin = PickShipOrigin();
    state.column = 3;
    PickShipInput(&state.base);
    EXPECT_EQ(namePixels(nullptr), before) << "part of the name was cleared with the info boxes";

    const Point o = PickShipOrigin();
    auto inside = [](Point p, int x, int y, int w, int h) { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; };
    for (Point p : drawn) {
        const Point q{int16_t(p.x - o.x), int16_t(p.y - o.y)};
        ASSERT_TRUE(inside(q, 0, 0, pic.extent.width, pic.extent.height)) << "outside the picker: " << q.x << "," << q.y;
        ASSERT_FALSE(inside(q, 5, 4, 56, 7) || inside(q, 91, 4, 56, 7)) << "on an info box: " << q.x << "," << q.y;
        ASSERT_FALSE(inside(q, 3, 14, 140, 40)) << "on the ship places or the cursor: " << q.x << "," << q.y;
    }

}

}  // namespace

}  // namespace pick_ship_window_test
