// The discovery report as it is drawn: a page typed with the default
// content's lander font and cell pictures into an off-screen map area, the
// empty cells dark green, the text bright green. The picture is written to
// the build directory (discovery_report_page.png) to be looked at.
#include <gtest/gtest.h>

#include <string>

#include "fakes/manual_clock.h"
#include "fakes/scripted_input.h"
#include "game/battle/battle_harness.h"
#include "game/orbit/discovery_report.h"
#include "game/solarsys/system_view.h"
#include "game/state/game_activity.h"
#include "graphics/files/gfx_resources.h"
#include "graphics/files/png_file.h"
#include "graphics/frames/context.h"
#include "graphics/frames/draw_image.h"
#include "graphics/frames/drawable.h"
#include "graphics/test_support.h"
#include "graphics/text/font.h"

namespace discovery_report_picture_test {

namespace {

class DiscoveryReportPicture : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!battletest::OpenBattleContent())
            GTEST_SKIP() << "no default content";
        savedActivity_ = GameActivity.load();
        savedObjects_ = g_orbitObjects;
        GameActivity = ACTIVITY_SOLAR_SYSTEM;
        ResetMenuRepeatDelay();
        ResetInputSnapshots();
        objects_ = static_cast<Drawable*>(LoadGfxResource("graphics.orbitbackground"));
        font_ = static_cast<Font*>(LoadGfxResource("font.lander"));
        ASSERT_NE(objects_, nullptr);
        ASSERT_NE(font_, nullptr);
        g_orbitObjects = GetFirstFrame(objects_);
        context_ = CreateGraphicsContext();
        area_ = NewDrawable(0, 243, 67, 1);
        oldContext_ = SetGraphicsContext(context_);
        SetForegroundFrame(&area_->frames[0]);
        oldFont_ = SelectFont(font_);
    }
    void TearDown() override
    {
        ResetInputSnapshots();
        if (!context_)
            return;
        SelectFont(oldFont_);
        SetGraphicsContext(oldContext_);
        DestroyGraphicsContext(context_);
        DeleteDrawable(area_);
        DeleteFont(font_);
        DeleteDrawable(objects_);
        g_orbitObjects = savedObjects_;
        GameActivity = savedActivity_;
    }
    Color Pixel(int x, int y) { return gfxtest::At(area_->frames[0].image->normal, x, y); }
    // Pixels of the colour inside the rectangle.
    int Count(int x0, int y0, int x1, int y1, Color c)
    {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const Color p = Pixel(x, y);
                n += p.r == c.r && p.g == c.g && p.b == c.b;
            }
        return n;
    }

    GraphicsContext* context_ = nullptr;
    GraphicsContext* oldContext_ = nullptr;
    Drawable* area_ = nullptr;
    Drawable* objects_ = nullptr;
    Font* font_ = nullptr;
    Font* oldFont_ = nullptr;
    Frame* savedObjects_ = nullptr;
    uint16_t savedActivity_ = 0;
};

TEST_F(DiscoveryReportPicture, APageIsTypedIntoItsCells)
{
    const std::string text = "RUINS REPORT.\nThe lander has found the ruins of a city!";
    {
        fakes::ManualClock clock(1000);
        fakes::ScriptedInput input;
        input.add({{20000, MenuCell(KEY_MENU_SELECT), true}});
        TypeReportText(nullptr, text.c_str(), text.size());
    }
    SDL_Surface* page = area_->frames[0].image->normal;
    const std::string shot = std::string(VRN_BINARY_DIR) + "/discovery_report_page.png";
    KMX_sdl_to_png(page, SDL_RWFromFile(shot.c_str(), "wb"), 1);

    // PC lander style: 34 cells of 5 + 1 pixels from x = 2 + 1, rows of
    // 5 + 1 from y = 1.
    constexpr Color kCell{0, 57, 0, 255}, kText{0, 255, 0, 255};
    auto cellX = [](int col) { return 3 + 6 * col; };
    auto cellY = [](int row) { return 1 + 6 * row; };
    // Inside the cells (the font's glyphs stand a pixel taller than a cell):
    // row 0 holds "RUINS REPORT." in cells 0-12 and nothing after, row 1
    // the second line, row 2 its last words; rows 4 and on are empty.
    auto textIn = [&](int row, int col0, int col1) {
        return Count(cellX(col0), cellY(row), cellX(col1), cellY(row) + 5, kText);
    };
    EXPECT_GT(textIn(0, 0, 13), 20);
    EXPECT_EQ(textIn(0, 14, 34), 0);
    EXPECT_GT(textIn(1, 0, 34), 20);
    EXPECT_GT(textIn(2, 0, 8), 5);
    EXPECT_EQ(Count(0, cellY(4), 243, 67, kText), 0);
    // The empty cells: 34 of 25 pixels on row 5, black between them.
    EXPECT_EQ(Count(0, cellY(5), 243, cellY(5) + 5, kCell), 34 * 25);
    EXPECT_EQ(Count(0, cellY(6) - 1, 243, cellY(6), Color{0, 0, 0, 255}), 243);
}

}  // namespace

}  // namespace discovery_report_picture_test
