// The custom border of the default content on the 320 x 240 screen: each
// border picture is stamped over the whole screen at (0, 0) right after its
// part has been drawn, so it may touch only that part; the menu box and its
// help line are drawn with the border in place of their fill, and the
// menu's list box with the border's bevel pieces stays inside its box.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "core/options/option_globals.h"
#include "core/startup/startup_globals.h"
#include "game/battle/battle_harness.h"
#include "game/state/game_activity.h"
#include "game/state/kernel_globals.h"
#include "game/ui/bevel_box.h"
#include "game/ui/panel_draw.h"
#include "game/ui/panel_menus.h"
#include "game/ui/screen_frame.h"
#include "game/ui/sis_title_box.h"
#include "graphics/files/gfx_resources.h"
#include "graphics/frames/context.h"
#include "graphics/frames/draw_image.h"
#include "graphics/frames/drawable.h"
#include "graphics/test_support.h"
#include "graphics/text/font.h"

namespace custom_border_test {

namespace {

struct Box {
    int x, y, w, h;
    bool has(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

Box FromRect(const Rect& r) { return Box{r.corner.x, r.corner.y, r.extent.width, r.extent.height}; }

std::string Where(int x, int y) { return "(" + std::to_string(x) + ", " + std::to_string(y) + ")"; }

// A colour no border picture uses, to tell what a stamp touched.
constexpr Color kUntouched{0x12, 0x34, 0x56, 255};

class CustomBorder : public ::testing::Test {
protected:
    static constexpr int kWidth = 320, kHeight = 240;
    void SetUp() override
    {
        ASSERT_TRUE(battletest::OpenBattleContent());
        saved_ = {ScreenWidth, ScreenHeight, ResolutionFactor, WindowType, g_optCustomBorder, g_optTextMenu,
                  g_optSubmenu};
        savedFrames_ = {KernelFrames[FRAME_BORDER], KernelFrames[FRAME_CUST_BEVEL]};
        savedFont_ = KernelFonts[FONT_PLAYMENU];
        savedScreen_ = ScreenContext;
        savedStatus_ = StatusContext;
        savedActivity_ = GameActivity.load();
        ScreenWidth = kWidth;
        ScreenHeight = kHeight;
        ResolutionFactor = 0;
        WindowType = 0;
        g_optCustomBorder = 1;
        g_optSubmenu = 0;
        GameActivity.store(0);

        border_ = static_cast<Drawable*>(LoadGfxResource("graphics.border"));
        bevel_ = static_cast<Drawable*>(LoadGfxResource("graphics.cust.bevel"));
        playMenu_ = static_cast<Font*>(LoadGfxResource("font.playmenu"));
        ASSERT_NE(border_, nullptr);
        ASSERT_NE(bevel_, nullptr);
        ASSERT_NE(playMenu_, nullptr);
        KernelFrames[FRAME_BORDER] = border_;
        KernelFrames[FRAME_CUST_BEVEL] = bevel_;
        KernelFonts[FONT_PLAYMENU] = playMenu_;

        // The screen and the status panel's context on one off-screen
        // picture, the panel's origin at the right edge as on the screen.
        screen_ = NewDrawable(0, kWidth, kHeight, 1);
        screenContext_ = CreateGraphicsContext();
        statusContext_ = CreateGraphicsContext();
        GraphicsContext* old = SetGraphicsContext(screenContext_);
        SetForegroundFrame(&screen_->frames[0]);
        SetGraphicsContext(statusContext_);
        SetForegroundFrame(&screen_->frames[0]);
        const Rect panel{{int16_t(kWidth - 64), 0}, {64, int16_t(kHeight)}};
        SetClipRect(&panel);
        SetGraphicsContext(old);
        ScreenContext = screenContext_;
        StatusContext = statusContext_;
        Clear();
    }
    void TearDown() override
    {
        ScreenContext = savedScreen_;
        StatusContext = savedStatus_;
        SetGraphicsContext(nullptr);
        DestroyGraphicsContext(screenContext_);
        DestroyGraphicsContext(statusContext_);
        if (screen_)
            DeleteDrawable(screen_);
        KernelFrames[FRAME_BORDER] = savedFrames_[0];
        KernelFrames[FRAME_CUST_BEVEL] = savedFrames_[1];
        KernelFonts[FONT_PLAYMENU] = savedFont_;
        if (border_)
            DeleteDrawable(border_);
        if (bevel_)
            DeleteDrawable(bevel_);
        if (playMenu_)
            DeleteFont(playMenu_);
        ScreenWidth = saved_[0];
        ScreenHeight = saved_[1];
        ResolutionFactor = saved_[2];
        WindowType = saved_[3];
        g_optCustomBorder = saved_[4];
        g_optTextMenu = saved_[5];
        g_optSubmenu = saved_[6];
        GameActivity.store(savedActivity_);
    }
    void Clear()
    {
        GraphicsContext* old = SetGraphicsContext(screenContext_);
        FillRectIn(kUntouched, 0, 0, kWidth, kHeight);
        SetGraphicsContext(old);
    }
    Color At(int x, int y) { return gfxtest::At(screen_->frames[0].image->normal, x, y); }
    bool Touched(int x, int y)
    {
        const Color c = At(x, y);
        return c.r != kUntouched.r || c.g != kUntouched.g || c.b != kUntouched.b;
    }
    int HelpLineHeight()
    {
        Font* old = SelectFont(playMenu_);
        uint16_t leading = 0;
        GetFontLeading(&leading);
        SelectFont(old);
        return leading;
    }

    Drawable* border_ = nullptr;
    Drawable* bevel_ = nullptr;
    Font* playMenu_ = nullptr;
    Drawable* screen_ = nullptr;
    GraphicsContext* screenContext_ = nullptr;
    GraphicsContext* statusContext_ = nullptr;

private:
    std::array<int, 7> saved_{};
    std::array<Drawable*, 2> savedFrames_{};
    Font* savedFont_ = nullptr;
    GraphicsContext* savedScreen_ = nullptr;
    GraphicsContext* savedStatus_ = nullptr;
    uint16_t savedActivity_ = 0;
};

// Each border piece stamped alone touches only the part it belongs to; the
// pieces drawn instead of a fill cover their part whole.
TEST_F(CustomBorder, EachPieceTouchesOnlyItsPart)
{
    const Box space = FromRect(SpaceWindowRect());
    const Box title = FromRect(SisTitleBoxRect()), message = FromRect(SisMessageBoxRect());
    const Box panel{kWidth - 64, 0, 64, kHeight};
    const Box menu{panel.x + 2, kHeight - 57 - 3, 60, 59};
    struct Part {
        int piece;
        const char* what;
        Box box;
        bool covers;
    } const parts[] = {
        {1, "flagship picture", {panel.x + 2, 20, 60, 109}, false},
        {2, "value box", {panel.x + 2, 20, 60, 109}, true},
        {3, "ship name", {panel.x + 2, 20, 60, 7}, false},
        {5, "title box", title, false},
        {6, "message box", message, false},
        {7, "panel heading", {panel.x + 3, 3, 58, 7}, false},
        {8, "captain name", {panel.x + 3, 10, 58, 7}, false},
        {9, "status text", {panel.x + 2, 130, 60, 7}, false},
        {10, "menu box", menu, true},
        {11, "menu help line", {panel.x + 2, menu.y + 2, 60, HelpLineHeight()}, true},
        {12, "space window bevel", {space.x - 1, space.y - 1, space.w + 2, space.h + 2}, false},
    };
    ASSERT_GE(border_->maxIndex, 12);
    for (const Part& p : parts) {
        Clear();
        DrawBorderPiece(p.piece);
        int touched = 0, strays = 0, holes = 0;
        std::string firstStray, firstHole;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const bool inside = p.box.has(x, y);
                const bool t = Touched(x, y);
                touched += t;
                if (t && !inside && strays++ == 0)
                    firstStray = Where(x, y);
                if (!t && inside && p.covers && holes++ == 0)
                    firstHole = Where(x, y);
                // Only the bevel's ring around the space window, never
                // inside it.
                if (p.piece == 12 && t && space.has(x, y) && strays++ == 0)
                    firstStray = Where(x, y);
            }
        EXPECT_GT(touched, 0) << p.what;
        EXPECT_EQ(strays, 0) << p.what << ": piece " << p.piece << " touches " << firstStray;
        EXPECT_EQ(holes, 0) << p.what << ": piece " << p.piece << " leaves " << firstHole;
    }
    // The whole frame's piece keeps to the grey bands: clear of the space
    // window and its bevel, the title and message boxes and the panel.
    Clear();
    DrawBorderPiece(0);
    const Box keepOut[] = {{space.x - 1, space.y - 1, space.w + 2, space.h + 2}, title, message, panel};
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            for (const Box& b : keepOut) {
                if (b.has(x, y)) {
                    ASSERT_FALSE(Touched(x, y)) << "the whole frame's piece at " << Where(x, y);
                }
            }
}

// The menu box is drawn with the border in place of its grey fill: what an
// earlier screen left there (a save screen's text, say) is gone.
TEST_F(CustomBorder, TheMenuBoxCoversWhatWasThereBefore)
{
    const int menuY = kHeight - 57 - 3;
    for (int textMenu : {1, 2}) {
        g_optTextMenu = textMenu;
        Clear();
        DrawMenuItems(18, 0);  // the red alert's menu: talk, fight, game menu
        for (int y = menuY; y < menuY + 56; ++y)
            for (int x = kWidth - 62; x < kWidth - 2; ++x)
                ASSERT_TRUE(Touched(x, y)) << "text menu " << textMenu << ": left over at " << Where(x, y);
    }
}

// The list box of the text menu, framed with the border's bevel pieces,
// stays inside its box (3, top, 58, 8 n + 3) of the panel, and its blue
// reaches the lines' text from 2 units inside.
TEST_F(CustomBorder, TheStampedListBoxStaysInsideItsBox)
{
    const Box box{kWidth - 64 + 3, 190, 58, 8 * 3 + 3};
    Clear();
    {
        GraphicsContext* old = SetGraphicsContext(statusContext_);
        const Rect r{{int16_t(box.x - (kWidth - 64)), int16_t(box.y)}, {int16_t(box.w), int16_t(box.h)}};
        DrawStampedBevelBox(&r, true, Color{0x00, 0x00, 0xAD, 255}, 1, true);
        SetGraphicsContext(old);
    }
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            ASSERT_EQ(Touched(x, y), box.has(x, y)) << Where(x, y);
    // Where the lines' text starts (inner left + 2 units), the box is blue.
    for (int y = box.y + 2; y < box.y + box.h - 2; ++y) {
        const Color c = At(box.x + 3, y);
        EXPECT_EQ(gfxtest::Str(c), "(0,0,173,255)") << Where(box.x + 3, y);
    }
}

}  // namespace

}  // namespace custom_border_test
