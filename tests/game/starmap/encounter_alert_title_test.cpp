// The red alert before a meeting names where the meeting is in the title
// box over the space window, with the real fonts and game strings.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "core/resources/string_table_resources.h"
#include "core/startup/startup_globals.h"
#include "core/text/string_table.h"
#include "game/battle/battle_harness.h"
#include "game/state/game_activity.h"
#include "game/state/game_state.h"
#include "game/state/kernel_globals.h"
#include "game/hyperspace/encounter_alert.h"
#include "game/ui/sis_title_box.h"
#include "graphics/files/gfx_resources.h"
#include "graphics/frames/context.h"
#include "graphics/frames/draw_image.h"
#include "graphics/frames/drawable.h"
#include "graphics/test_support.h"
#include "graphics/text/font.h"

namespace encounter_alert_title_test {

namespace {

// Draws the alert into a drawable in memory that stands in for the screen, using the game's own
// strings and fonts. SetUp points the global screen, contexts, fonts and strings at objects the
// fixture owns; TearDown puts the old ones back and frees its own.
class EncounterAlertTitle : public ::testing::Test {
protected:
    static constexpr int kWidth = 320, kHeight = 240;
    void SetUp() override
    {
        ASSERT_TRUE(battletest::OpenBattleContent());
        saved_ = {ScreenWidth, ScreenHeight, ResolutionFactor, WindowType};
        // Tiny, tiny bold, micro: TearDown restores by these indices, so both places must keep the
        // same order.
        savedFonts_ = {KernelFonts[FONT_TINY], KernelFonts[FONT_TINY_BOLD], KernelFonts[FONT_MICRO]};
        savedStrings_ = GameStrings;
        savedOff_ = OffScreenContext;
        savedSpace_ = SpaceContext;
        savedFrame_ = ScreenFrame;
        savedActivity_ = GameActivity.load();
        savedSide_ = getGameState("QUENDEL_SPACE_SIDE");
        ScreenWidth = kWidth;
        ScreenHeight = kHeight;
        ResolutionFactor = 0;
        WindowType = 0;

        table_ = LoadStringTableResource("text.kelvast");
        ASSERT_NE(table_, nullptr);
        // GameStrings points into the table, which therefore has to live until TearDown has
        // restored the old pointer.
        GameStrings = StringTable_firstEntry(table_);
        const char* const keys[] = {"font.tiny", "font.tiny.bold", "font.micro"};
        // Runs parallel to keys: the font loaded from keys[i] goes into slot slots[i].
        const int slots[] = {FONT_TINY, FONT_TINY_BOLD, FONT_MICRO};
        for (int i = 0; i < 3; ++i) {
            fonts_[i] = static_cast<Font*>(LoadGfxResource(keys[i]));
            ASSERT_NE(fonts_[i], nullptr) << keys[i];
            KernelFonts[slots[i]] = fonts_[i];
        }

        // One frame of 320 by 240, which both contexts draw into and TitleTextPixels later reads.
        screen_ = NewDrawable(0, kWidth, kHeight, 1);
        ScreenFrame = &screen_->frames[0];
        off_ = CreateGraphicsContext();
        space_ = CreateGraphicsContext();
        // The frame and clip calls act on the current context, so each context is made current
        // before it is set up, and the earlier one is put back at the end.
        GraphicsContext* old = SetGraphicsContext(off_);
        SetForegroundFrame(ScreenFrame);
        SetGraphicsContext(space_);
        SetForegroundFrame(ScreenFrame);
        // The space window, 243 by 227 at (6, 9). Only the space context is clipped to it; the
        // off-screen one gets no clip here.
        const Rect window{{6, 9}, {243, 227}};
        SetClipRect(&window);
        SetGraphicsContext(old);
        OffScreenContext = off_;
        SpaceContext = space_;
    }
    void TearDown() override
    {
        // No context may be current while the two are destroyed below.
        SetGraphicsContext(nullptr);
        OffScreenContext = savedOff_;
        SpaceContext = savedSpace_;
        ScreenFrame = savedFrame_;
        DestroyGraphicsContext(off_);
        DestroyGraphicsContext(space_);
        // A failed assertion in SetUp skips the test body but still leads here, so the screen, the
        // fonts or the table may not have been created.
        if (screen_)
            DeleteDrawable(screen_);
        KernelFonts[FONT_TINY] = savedFonts_[0];
        KernelFonts[FONT_TINY_BOLD] = savedFonts_[1];
        KernelFonts[FONT_MICRO] = savedFonts_[2];
        // Done after the kernel slots have their old fonts back, so that no slot is left pointing
        // at a deleted font.
        for (Font* f : fonts_)
            if (f)
                DeleteFont(f);
        GameStrings = savedStrings_;
        if (table_)
            StringTable_destroy(table_);
        setGameState("QUENDEL_SPACE_SIDE", savedSide_);
        GameActivity.store(savedActivity_);
        ScreenWidth = saved_[0];
        ScreenHeight = saved_[1];
        ResolutionFactor = saved_[2];
        WindowType = saved_[3];
    }
    // The title box's pixels in the title's text colour.
    int TitleTextPixels()
    {
        // Asked of the game rather than written out, so the count follows the box if the layout
        // moves.
        const Rect box = SisTitleBoxRect();
        int n = 0;
        for (int y = box.corner.y; y < box.corner.y + box.extent.height; ++y)
            for (int x = box.corner.x; x < box.corner.x + box.extent.width; ++x)
                n += gfxtest::Str(gfxtest::At(ScreenFrame->image->normal, x, y)) == "(222,0,222,255)";
        return n;
    }

    // Created in SetUp and owned by the fixture; null until then.
    Drawable* screen_ = nullptr;
    GraphicsContext* off_ = nullptr;
    GraphicsContext* space_ = nullptr;
    StringTable* table_ = nullptr;
    std::array<Font*, 3> fonts_{};

private:
    // Screen width, screen height, resolution factor and window type, in the order TearDown reads
    // them.
    std::array<int, 4> saved_{};
    std::array<Font*, 3> savedFonts_{};
    StringEntry* savedStrings_ = nullptr;
    GraphicsContext* savedOff_ = nullptr;
    GraphicsContext* savedSpace_ = nullptr;
    Frame* savedFrame_ = nullptr;
    uint16_t savedActivity_ = 0;
    uint32_t savedSide_ = 0;
};

// Met in hyperspace, the title box says so ("HyperSpace", game string
// 518), as it does in flight: the box is not left empty.
TEST_F(EncounterAlertTitle, TheTitleBoxNamesHyperspace)
{
    GameActivity.store(ACTIVITY_HYPERSPACE);
    setGameState("QUENDEL_SPACE_SIDE", 0);
    // Checks the string itself first, null before its first character, so that a missing text is
    // not mistaken for a title that was not drawn.
    ASSERT_NE(GameString(518), nullptr);
    ASSERT_NE(GameString(518)[0], '\0');
    // The alert is drawn with the space context current, and the previous context is put back
    // before the pixels are counted.
    GraphicsContext* old = SetGraphicsContext(SpaceContext);
    DrawEncounterAlertText(115);
    SetGraphicsContext(old);
    // More than 20 pixels asks for real lettering, not a few stray dots.
    EXPECT_GT(TitleTextPixels(), 20) << "the title box is empty";
}

}  // namespace

}  // namespace encounter_alert_title_test
