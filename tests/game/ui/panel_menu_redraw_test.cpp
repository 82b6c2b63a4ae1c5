// The status panel's menu box in the picture layout, drawn with the default
// content (the menu pictures, "font.playmenu" and the game strings' help
// lines) through the draw-command queue onto the screen, the status panel
// clipped to its place as the kernel sets it up: moving from one item to
// the next leaves the box, and the rows above it, as a fresh drawing of
// the new item shows them. No dots of the last item's help line or of its
// shadow stay behind.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "core/options/option_globals.h"
#include "core/resources/string_table_resources.h"
#include "core/startup/startup_globals.h"
#include "core/text/string_table.h"
#include "fakes/queued_screens_fixture.h"
#include "game/battle/battle_harness.h"
#include "game/state/game_activity.h"
#include "game/state/game_globals.h"
#include "game/state/kernel_globals.h"
#include "game/ui/panel_draw.h"
#include "game/ui/panel_menus.h"
#include "graphics/files/gfx_resources.h"
#include "graphics/frames/context.h"
#include "graphics/frames/drawable.h"
#include "graphics/text/font.h"

namespace panel_menu_redraw_test {

namespace {

// Big enough for either resolution factor.
constexpr int kWidth = 640, kHeight = 480;
// The help line's letters, (74, 74, 74), as a pixel of the screen.
constexpr uint32_t kHelpLetters = 0x74747400;

class PanelMenuRedraw : public fakes::QueuedScreensTest {
public:
    PanelMenuRedraw() : QueuedScreensTest(kWidth, kHeight) {}

protected:
    void SetUp() override
    {
        // The content's colour maps first, so that the screens' fixture
        // leaves them to it.
        const bool content = battletest::OpenBattleContent();
        fakes::QueuedScreensTest::SetUp();
        ASSERT_TRUE(content);
        saved_ = {ResolutionFactor, WindowType, g_optTextMenu, g_optCustomBorder, g_optSubmenu};
        savedStatus_ = StatusContext;
        savedFont_ = KernelFonts[FONT_PLAYMENU];
        savedStrings_ = GameStrings;
        savedPictures_ = g_playMenuFrame;
        savedActivity_ = GameActivity.load();
        savedSoundFlags_ = GlobData.SoundFlags;
        restore_ = true;
        GameActivity.store(0);
        GlobData.SoundFlags = 0;
        g_optTextMenu = 1;  // the picture layout
        g_optCustomBorder = 0;
        g_optSubmenu = 0;

        strings_ = LoadStringTableResource("text.kelvast");
        ASSERT_NE(strings_, nullptr);
        GameStrings = StringTable_firstEntry(strings_);
        pictures_ = static_cast<Drawable*>(LoadGfxResource("graphics.playmenu"));
        ASSERT_NE(pictures_, nullptr);
        g_playMenuFrame = pictures_;

        int16_t w = 0, h = 0;
        screen_ = CreateScreenDrawable(0, &w, &h);
        status_ = CreateGraphicsContext();
        GraphicsContext* old = SetGraphicsContext(status_);
        SetForegroundFrame(GetFirstFrame(screen_));
        SetGraphicsContext(old);
        StatusContext = status_;
    }
    void TearDown() override
    {
        KMX_DiscardDrawQueue();
        SetGraphicsContext(nullptr);
        ForgetForegroundFrame();
        if (restore_) {
            ResolutionFactor = saved_[0];
            WindowType = saved_[1];
            g_optTextMenu = saved_[2];
            g_optCustomBorder = saved_[3];
            g_optSubmenu = saved_[4];
            StatusContext = savedStatus_;
            KernelFonts[FONT_PLAYMENU] = savedFont_;
            GameStrings = savedStrings_;
            g_playMenuFrame = savedPictures_;
            GameActivity.store(savedActivity_);
            GlobData.SoundFlags = savedSoundFlags_;
        }
        if (status_)
            DestroyGraphicsContext(status_);
        if (screen_)
            DeleteDrawable(screen_);
        if (pictures_)
            DeleteDrawable(pictures_);
        if (font_)
            DeleteFont(font_);
        if (strings_)
            StringTable_destroy(strings_);
        fakes::QueuedScreensTest::TearDown();
    }

    // The resolution factor and window type, the status panel placed for
    // them (64 units wide, at the right; 16 units in and down in window
    // type 1) and filled with the panel's grey, as the screen frame leaves
    // it.
    void SetLook(int factor, int window)
    {
        ResolutionFactor = factor;
        WindowType = window;
        // The font as the game loads it at this factor.
        if (font_)
            DeleteFont(font_);
        font_ = static_cast<Font*>(LoadGfxResource("font.playmenu"));
        ASSERT_NE(font_, nullptr);
        KernelFonts[FONT_PLAYMENU] = font_;
        const int u = 1 << factor, e = window == 1 ? 16 * u : 0;
        panel_ = Area{kWidth - 64 * u - e, e, 64 * u, kHeight - e};
        GraphicsContext* old = SetGraphicsContext(status_);
        const Rect clip{{int16_t(panel_.x), int16_t(panel_.y)}, {int16_t(panel_.w), int16_t(kHeight)}};
        SetClipRect(&clip);
        SetGraphicsContext(old);
    }
    void ClearPanel(void)
    {
        GraphicsContext* old = SetGraphicsContext(status_);
        FillRectIn(kPanelGrey, 0, 0, panel_.w, kHeight);
        SetGraphicsContext(old);
    }

    struct Area {
        int x, y, w, h;
    };
    // The menu box the picture layout clears (from 3 units above the
    // panel's base in window type 0, 11 units in the others, to the
    // screen's bottom) and 4 units more above it, in screen coordinates.
    Area MenuArea(void) const
    {
        const int u = 1 << ResolutionFactor;
        const int base = kHeight - (WindowType == 1 ? 88 : 57) * u;
        const int top = panel_.y + base - (WindowType == 0 ? 3 : 11) * u - 4 * u;
        return Area{panel_.x, top, panel_.w, kHeight - top};
    }
    std::vector<uint32_t> Shot(void) const
    {
        KMX_ProcessDrawQueue();
        const Area a = MenuArea();
        std::vector<uint32_t> p;
        for (int y = a.y; y < a.y + a.h; ++y)
            for (int x = a.x; x < a.x + a.w; ++x)
                p.push_back(Pixel(0, x, y) & 0xFFFFFF00);  // red, green, blue
        return p;
    }
    // The pixels that differ, with the first of them; "" when none.
    std::string Differences(const std::vector<uint32_t>& shown, const std::vector<uint32_t>& fresh) const
    {
        const Area a = MenuArea();
        int n = 0;
        std::string first;
        for (size_t i = 0; i < shown.size(); ++i) {
            if (shown[i] == fresh[i])
                continue;
            if (n++ == 0) {
                char where[112];
                std::snprintf(where, sizeof where, " (the first at %d, %d, %d pixels above the box: %06x, fresh %06x)",
                              a.x + int(i) % a.w, a.y + int(i) / a.w, 4 * (1 << ResolutionFactor) - int(i) / a.w,
                              shown[i] >> 8, fresh[i] >> 8);
                first = where;
            }
        }
        return n ? std::to_string(n) + " pixels differ" + first : "";
    }

    Area panel_{};

private:
    std::array<int, 5> saved_{};
    GraphicsContext* savedStatus_ = nullptr;
    Font* savedFont_ = nullptr;
    StringEntry* savedStrings_ = nullptr;
    Drawable* savedPictures_ = nullptr;
    uint16_t savedActivity_ = 0;
    uint8_t savedSoundFlags_ = 0;
    bool restore_ = false;
    Font* font_ = nullptr;
    StringTable* strings_ = nullptr;
    Drawable* pictures_ = nullptr;
    Drawable* screen_ = nullptr;
    GraphicsContext* status_ = nullptr;
};

// The flagship's menus: each moves from every item to the next and back
// (long help lines to short ones and the other way), and what the box shows
// after the move is compared with the new item drawn on a fresh panel. In
// every window type, at resolution factors 0 and 1.
TEST_F(PanelMenuRedraw, MovingBetweenItemsLeavesNoHelpLineBehind)
{
    struct Menu {
        const char* name;
        int menu, first, last;
    } menus[] = {
        {"orbit", 0, 0, 6},  {"flight", 1, 1, 6},     {"scan", 7, 0, 5},
        {"game", 13, 0, 4},  {"red alert", 18, 0, 2}, {"settings", 28, 0, 15},
    };
    for (int factor : {0, 1}) {
        for (int window : {0, 1, 2}) {
            SetLook(factor, window);
            ASSERT_FALSE(HasFatalFailure());
            int helpPixels = 0;  // the help lines' letters, in all fresh drawings
            for (const Menu& m : menus) {
                for (int from = m.first; from <= m.last; ++from) {
                    for (int to : {from - 1, from + 1}) {
                        if (to < m.first || to > m.last)
                            continue;
                        ClearPanel();
                        DrawMenuItems(m.menu, to);
                        const std::vector<uint32_t> fresh = Shot();
                        for (uint32_t c : fresh)
                            helpPixels += c == kHelpLetters;
                        ClearPanel();
                        DrawMenuItems(m.menu, from);
                        DrawMenuItems(m.menu, to);
                        EXPECT_EQ(Differences(Shot(), fresh), "")
                            << "factor " << factor << ", window type " << window << ", " << m.name << " menu from "
                            << from << " to " << to;
                    }
                }
            }
            EXPECT_GT(helpPixels, 0) << "factor " << factor << ", window type " << window << ": no help line drawn";
        }
    }
}

}  // namespace

}  // namespace panel_menu_redraw_test
