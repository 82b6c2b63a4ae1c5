// Names with letters beyond ASCII are drawn whole with the default content's
// fonts: "Alpha Ångbrå" in each font that writes names (the title bar, the
// star map, the save list, the team and flagship names, the conversations)
// shows its Å and å, and every letter of Latin-1 and Latin Extended-A has an
// inked glyph on the font's own baseline and height.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/startup/startup_globals.h"
#include "game/battle/battle_harness.h"
#include "graphics/files/gfx_resources.h"
#include "graphics/frames/context.h"
#include "graphics/frames/draw_image.h"
#include "graphics/frames/drawable.h"
#include "graphics/test_support.h"
#include "graphics/text/font.h"
#include "graphics/text/text_run.h"

namespace latin_letters_test {

namespace {

constexpr Color kBlack{0, 0, 0, 255};
constexpr Color kRed{255, 0, 0, 255};
constexpr int kWidth = 400, kHeight = 80;

// The fonts that draw names and texts a player reads.
const char* const kFontKeys[] = {"font.kelvast",        "font.tiny",           "font.tiny.bold",
                                 "font.tiny.condensed", "font.micro",          "font.label",
                                 "font.player",         "font.playmenu",       "font.button",
                                 "font.melee.title",    "font.slab",           "font.lander",
                                 "comm.commander.font", "comm.computer.font",  "credits.font.pt13"};

class LatinLetters : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(battletest::OpenBattleContent());
        oldFactor_ = ResolutionFactor;
        ResolutionFactor = 0;
        context_ = CreateGraphicsContext();
        oldContext_ = SetGraphicsContext(context_);
        drawable_ = NewDrawable(0, kWidth, kHeight, 1);
        SetForegroundFrame(GetFirstFrame(drawable_));
        SetBackgroundColor(kBlack);
        oldFont_ = SelectFont(nullptr);
    }
    void TearDown() override
    {
        SelectFont(oldFont_);
        for (Font* f : fonts_)
            DeleteFont(f);
        SetForegroundFrame(nullptr);
        SetGraphicsContext(oldContext_);
        DestroyGraphicsContext(context_);
        DeleteDrawable(drawable_);
        ResolutionFactor = oldFactor_;
    }
    Font* load(const char* key)
    {
        Font* f = static_cast<Font*>(LoadGfxResource(key));
        if (f)
            fonts_.push_back(f);
        return f;
    }
    void clear()
    {
        const Rect all{{0, 0}, {kWidth, kHeight}};
        KMX_DrawImage_Rect(&all, kBlack, DRAWMODE_DEFAULT, drawable_->frames[0].image);
    }
    // The inked (not black) pixels in columns [x0, x1), from x0.
    std::vector<std::string> inkIn(int x0, int x1)
    {
        std::vector<std::string> out;
        for (int y = 0; y < kHeight; ++y)
            for (int x = std::max(0, x0); x < std::min(kWidth, x1); ++x)
                if (const Color c = gfxtest::At(drawable_->frames[0].image->normal, x, y); c.r || c.g || c.b)
                    out.push_back(std::to_string(x - x0) + "," + std::to_string(y) + ":" + std::to_string(c.r));
        return out;
    }
    int oldFactor_ = 0;
    GraphicsContext* context_ = nullptr;
    GraphicsContext* oldContext_ = nullptr;
    Drawable* drawable_ = nullptr;
    Font* oldFont_ = nullptr;
    std::vector<Font*> fonts_;
};

TEST_F(LatinLetters, AStarsNameIsDrawnWithEachOfItsLetters)
{
    const char* const name = "Alpha \xC3\x85ngbr\xC3\xA5";  // "Alpha Ångbrå"
    constexpr int kLetters = 12, kBigA = 0, kRingA = 6, kSmallA = 4, kSmallRingA = 11;
    for (const char* key : kFontKeys) {
        SCOPED_TRACE(key);
        Font* font = load(key);
        ASSERT_NE(font, nullptr);
        SelectFont(font);
        clear();
        SetForegroundColor(kRed);
        TextRun run{{4, 50}, name, ALIGN_LEFT, 0xFFFF};
        Rect rect{};
        uint8_t advances[kLetters] = {};
        ASSERT_TRUE(GetTextExtent(&run, &rect, advances, kLetters));
        ASSERT_EQ(run.count, kLetters);
        for (int i = 0; i < kLetters; ++i)
            EXPECT_GT(advances[i], 0) << "letter " << i << " takes no room";
        DrawTextRun(&run);
        // Each letter's columns, from its advance.
        int left[kLetters + 1] = {rect.corner.x};
        for (int i = 0; i < kLetters; ++i)
            left[i + 1] = left[i] + advances[i];
        const auto ink = [&](int i) { return inkIn(left[i], left[i + 1]); };
        EXPECT_FALSE(ink(kRingA).empty()) << "the \xC3\x85 is not drawn";
        EXPECT_FALSE(ink(kSmallRingA).empty()) << "the \xC3\xA5 is not drawn";
        // They are letters of their own, not their plain forms again.
        EXPECT_NE(ink(kRingA), ink(kBigA));
        EXPECT_NE(ink(kSmallRingA), ink(kSmallA));
    }
}

TEST_F(LatinLetters, EveryLetterOfLatin1AndLatinExtendedAIsInkedOnTheFontsBaseline)
{
    for (const char* key : kFontKeys) {
        SCOPED_TRACE(key);
        Font* font = load(key);
        ASSERT_NE(font, nullptr);
        const Glyph* a = FindGlyph(font, 'A');
        ASSERT_NE(a, nullptr);
        for (uint32_t code = 0xA1; code <= 0x17F; ++code) {
            if (code == 0xAD)  // the soft hyphen may be blank
                continue;
            const Glyph* g = FindGlyph(font, code);
            ASSERT_NE(g, nullptr) << std::hex << "U+" << code;
            EXPECT_GT(g->advance, 0) << std::hex << "U+" << code;
            bool inked = false;
            for (int i = 0; i < g->height * g->pitch && !inked; ++i)
                inked = g->pixels[i] != 0;
            EXPECT_TRUE(inked) << std::hex << "U+" << code;
            EXPECT_EQ(g->height, a->height) << std::hex << "U+" << code;
            EXPECT_EQ(g->hotY, a->hotY) << std::hex << "U+" << code;
        }
    }
}

}  // namespace

}  // namespace latin_letters_test
