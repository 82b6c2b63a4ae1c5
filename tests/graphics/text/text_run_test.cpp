/*
 * Checks the measuring and drawing of text runs with a tiny font of solid rectangles and an
 * off-screen frame whose pixels are read back. GetTextExtent is tested for the rectangle, the
 * advances and the character count it writes into the run; plain, outlined, shadowed and
 * alternate-font drawing is tested by the pixels it colours. The fixture installs its own font,
 * graphics context and foreground frame, then puts the old state back. GetTextExtent may shorten a
 * run's count, so a run is rebuilt where its full text is needed again. The last case checks the
 * order in which FreeFont queues the release of glyph memory.
 */
#include "graphics/text/text_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/startup/startup_globals.h"
#include "graphics/frames/context.h"
#include "graphics/frames/draw_image.h"
#include "graphics/frames/drawable.h"
#include "graphics/queued_commands.h"
#include "graphics/test_support.h"
#include "graphics/text/alt_font_text.h"
#include "graphics/text/font.h"
#include "graphics/text/font_fixtures.h"

namespace text_run_test {

namespace {

using fonttest::MakeFont;
using gfxtest::At;
using gfxtest::Str;

constexpr Color kBlack{0, 0, 0, 255};
constexpr Color kRed{255, 0, 0, 255};
constexpr Color kBlue{0, 0, 255, 255};
constexpr Color kGreen{0, 255, 0, 255};

TextRun MakeRun(const char* text, int x = 0, int y = 0, int align = ALIGN_LEFT, uint16_t count = 0xFFFF)
{
    return TextRun{{int16_t(x), int16_t(y)}, text, align, count};
}

std::string RectStr(const Rect& r)
{
    return std::to_string(r.corner.x) + "," + std::to_string(r.corner.y) + " " + std::to_string(r.extent.width) +
           "x" + std::to_string(r.extent.height);
}

// A context drawing into an off-screen 40x20 frame cleared to black, with a
// font of 'A' (3 wide), 'B' (4 wide), '.' (1x1 on the baseline row) and ' '.
class TextTest : public testing::Test {
protected:
    void SetUp() override
    {
        oldFactor_ = ResolutionFactor;
        ResolutionFactor = 0;
        // Each entry is code, width, height and hotY, the number of rows above the baseline row;
        // the spacing is MakeFont's default of 1. The letters x, y and z lie past the page's last
        // code 'B' and serve as missing glyphs.
        font_ = MakeFont({{'A', 3, 5, 4}, {'B', 4, 6, 4}, {'.', 1, 1, 0}, {' ', 2, 1, 0}});
        context_ = CreateGraphicsContext();
        oldContext_ = SetGraphicsContext(context_);
        drawable_ = NewDrawable(0, 40, 20, 1);
        SetForegroundFrame(GetFirstFrame(drawable_));
        SetBackgroundColor(kBlack);
        oldFont_ = SelectFont(font_);
        clear();
    }
    void TearDown() override
    {
        // The old font is selected again before font_ is freed, and the frame is let go before its
        // drawable is deleted. FreeFont queues deletions, so the queue is emptied after it.
        SelectFont(oldFont_);
        SetForegroundFrame(nullptr);
        SetGraphicsContext(oldContext_);
        DestroyGraphicsContext(context_);
        DeleteDrawable(drawable_);
        FreeFont(font_);
        queue_.clear();
        ResolutionFactor = oldFactor_;
    }
    void clear()
    {
        const Rect all{{0, 0}, {40, 20}};
        KMX_DrawImage_Rect(&all, kBlack, DRAWMODE_DEFAULT, drawable_->frames[0].image);
    }
    Color pixel(int x, int y) { return At(drawable_->frames[0].image->normal, x, y); }
    // Lit pixels (not black) as a set of "x,y" strings, in row order.
    std::vector<std::string> lit(Color colour)
    {
        std::vector<std::string> out;
        // Matches are exact, so red text and its blue outline can be listed apart. Rows form the
        // outer loop, which fixes the order of the expected lists.
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 40; ++x)
                if (Str(pixel(x, y)) == Str(colour))
                    out.push_back(std::to_string(x) + "," + std::to_string(y));
        return out;
    }

    gfxtest::QueuedCommands queue_;
    Font* font_ = nullptr;
    Font* oldFont_ = nullptr;
    GraphicsContext* context_ = nullptr;
    GraphicsContext* oldContext_ = nullptr;
    Drawable* drawable_ = nullptr;
    int oldFactor_ = 0;
};

TEST_F(TextTest, ExtentsAndAdvances)
{
    // The row "two glyphs" works out like this: A advances 3 + 1 and B, as the last character, 4
    // without spacing, so the width is 8; the top is 8 - 4 = 4. Right alignment starts at 10 - 8 =
    // 2, centring at 10 - 4 = 6. In "Ax" the A is not last and keeps its spacing, hence the width
    // 4.
    struct Case {
        const char* name;
        TextRun run;
        bool ok;
        const char* rect;
        std::vector<int> advances;
        uint16_t count;
    };
    // A: 3 wide, top 4 above the baseline, 1 below; B: 4 wide, 2 below.
    const Case cases[] = {
        {"two glyphs", MakeRun("AB", 10, 8), true, "10,4 8x6", {4, 4}, 2},
        {"missing glyph takes no room", MakeRun("AxB", 10, 8), true, "10,4 8x6", {4, 0, 4}, 3},
        {"count cuts", MakeRun("ABAB", 0, 8, ALIGN_LEFT, 1), true, "0,4 3x5", {3}, 1},
        {"right", MakeRun("AB", 10, 8, ALIGN_RIGHT), true, "2,4 8x6", {4, 4}, 2},
        {"other value aligns right", MakeRun("AB", 10, 8, 7), true, "2,4 8x6", {4, 4}, 2},
        {"centre", MakeRun("AB", 10, 8, ALIGN_CENTER), true, "6,4 8x6", {4, 4}, 2},
        {"ends with a missing glyph", MakeRun("Ax", 0, 8), true, "0,4 4x5", {4, 0}, 2},
        {"count 0", MakeRun("AB", 3, 4, ALIGN_LEFT, 0), false, "3,4 0x0", {}, 0},
        {"empty", MakeRun("", 3, 4), false, "3,4 0x0", {}, 0},
        {"only missing glyphs", MakeRun("xyz", 3, 4), false, "3,4 0x0", {0, 0, 0}, 3},
    };
    for (const Case& c : cases) {
        // A copy, since the call writes the count it used into the run.
        TextRun run = c.run;
        // The filler shows that a failing call also writes the rectangle: empty, at the run's
        // baseline point.
        Rect rect{{99, 99}, {99, 99}};
        uint8_t adv[8];
        std::memset(adv, 0xEE, sizeof adv);
        EXPECT_EQ(GetTextExtent(&run, &rect, adv, sizeof adv), c.ok) << c.name;
        EXPECT_EQ(RectStr(rect), c.rect) << c.name;
        for (size_t i = 0; i < c.advances.size(); ++i)
            EXPECT_EQ(adv[i], c.advances[i]) << c.name << " advance " << i;
        if (c.ok) {
            EXPECT_EQ(run.count, c.count) << c.name;
        }
    }
    SelectFont(nullptr);
    TextRun run = MakeRun("AB", 5, 6);
    Rect rect;
    EXPECT_FALSE(GetTextExtent(&run, &rect, nullptr, 0));
    EXPECT_EQ(RectStr(rect), "5,6 0x0");
}

// Without an array the limit is 100 characters; with one it is the capacity passed. So capacity 0
// fails for a real array, but is accepted together with a null one.
TEST_F(TextTest, CountIsBoundByTheAdvancesCapacity)
{
    const std::string text(150, 'A');
    TextRun run = MakeRun(text.c_str());
    Rect rect;
    ASSERT_TRUE(GetTextExtent(&run, &rect, nullptr, 0));
    EXPECT_EQ(run.count, 100);
    EXPECT_EQ(rect.extent.width, 100 * 4 - 1);

    // The caller's array is never written past its capacity.
    std::vector<uint8_t> advances(12, 0xEE);
    run = MakeRun(text.c_str());
    ASSERT_TRUE(GetTextExtent(&run, &rect, advances.data(), 10));
    EXPECT_EQ(run.count, 10);
    // The tenth A is the last one counted and has no spacing after it: 3, not 4. The two bytes
    // behind it are guards.
    EXPECT_EQ(advances[9], 3);
    EXPECT_EQ(advances[10], 0xEE);
    EXPECT_EQ(advances[11], 0xEE);
    EXPECT_FALSE(GetTextExtent(&run, &rect, advances.data(), 0));

    // Drawing 150 characters shows the first 100.
    const Rect wide = MeasureTextRun(&(run = MakeRun(text.c_str())));
    EXPECT_EQ(wide.extent.width, 399);
}

TEST_F(TextTest, CentringRoundsToTheResolutionStep)
{
    Font* wide = MakeFont({{'W', 13, 2, 1}}, 0);
    SelectFont(wide);
    struct Case {
        int factor, offset;
    };
    // Half of 13 is 6. The step is 1 << factor: 6 is a multiple of 1 and of 2 and stays, but at
    // factor 2 it drops to 4, so the glyph starts at 16 instead of 14.
    for (const Case& c : {Case{0, -6}, Case{1, -6}, Case{2, -4}}) {
        ResolutionFactor = c.factor;
        wide->charSpacing = 0;
        TextRun run = MakeRun("W", 20, 5, ALIGN_CENTER);
        Rect rect;
        ASSERT_TRUE(GetTextExtent(&run, &rect, nullptr, 0));
        EXPECT_EQ(rect.extent.width, 13);
        EXPECT_EQ(rect.corner.x - 20, c.offset) << "factor " << c.factor;
    }
    SelectFont(font_);
    FreeFont(wide);
}

TEST_F(TextTest, KerningMovesThePenBack)
{
    font_->kernAmount = 2;
    font_->kernClasses['A'] = 0;  // kerns before anything
    TextRun run = MakeRun("AB");
    Rect rect;
    uint8_t adv[2];
    ASSERT_TRUE(GetTextExtent(&run, &rect, adv, 2));
    EXPECT_EQ(adv[0], 4 - 2);
    EXPECT_EQ(rect.extent.width, 8 - 2);
    SetForegroundColor(kRed);
    DrawTextRun(&(run = MakeRun("AB", 0, 8)));
    // B starts at 1 + 3 - 2 = 2: it overlaps A's last column.
    EXPECT_EQ(Str(pixel(2, 8)), Str(kRed));
    EXPECT_EQ(Str(pixel(5, 8)), Str(kRed));
    EXPECT_EQ(Str(pixel(6, 8)), Str(kBlack));
}

TEST_F(TextTest, DrawsGlyphsInTheForegroundColour)
{
    SetForegroundColor(kRed);
    TextRun run = MakeRun("A.B", 2, 10);
    const Rect r = MeasureTextRun(&run);
    // The width is 4 + 2 + 4 = 10. The rows run from A's top at 10 - 4 = 6 down to B's last row,
    // 11.
    EXPECT_EQ(RectStr(r), "2,6 10x6");
    EXPECT_EQ(run.count, 0xFFFF);  // the caller's run is not changed
    DrawTextRun(&run);
    // A: x 2-4, rows 6-10; '.': x 6, row 10; B: x 8-11, rows 6-11.
    EXPECT_EQ(Str(pixel(2, 6)), Str(kRed));
    EXPECT_EQ(Str(pixel(4, 10)), Str(kRed));
    EXPECT_EQ(Str(pixel(5, 10)), Str(kBlack));
    EXPECT_EQ(Str(pixel(6, 10)), Str(kRed));
    EXPECT_EQ(Str(pixel(6, 9)), Str(kBlack));
    EXPECT_EQ(Str(pixel(11, 11)), Str(kRed));
    EXPECT_EQ(Str(pixel(12, 11)), Str(kBlack));
    // 3 * 5 for A, 1 for the dot and 4 * 6 for B, so nothing beyond the glyphs may be coloured.
    EXPECT_EQ(lit(kRed).size(), size_t(15 + 1 + 24));

    // A clip moves the origin to its corner.
    clear();
    const Rect clip{{20, 2}, {20, 18}};
    SetClipRect(&clip);
    SetForegroundColor(kBlue);
    DrawTextRun(&(run = MakeRun(".", 1, 3)));
    EXPECT_EQ(lit(kBlue), std::vector<std::string>{"21,5"});
    SetClipRect(nullptr);

    // Without a frame nothing is measured or drawn.
    SetForegroundFrame(nullptr);
    EXPECT_EQ(RectStr(MeasureTextRun(&run)), "0,0 0x0");
    DrawTextRun(&run);
}

TEST_F(TextTest, OutlineAndShadow)
{
    TextRun run = MakeRun(".", 10, 10);
    DrawOutlinedText(&run, kRed, kBlue);
    EXPECT_EQ(lit(kRed), std::vector<std::string>{"10,10"});
    EXPECT_EQ(lit(kBlue), (std::vector<std::string>{"10,9", "9,10", "11,10", "10,11"}));
    EXPECT_EQ(run.baseline.x, 10);
    // This case has set no colour itself, so white is the context's starting colour, which the
    // call must put back after using red and blue.
    EXPECT_EQ(Str(GetForegroundColor()), Str(Color{255, 255, 255, 255}));

    clear();
    ResolutionFactor = 1;
    DrawOutlinedText(&run, kRed, kBlue);
    // The 13 are the centre, 4 at distance 1, 4 diagonals and 4 at distance 2.
    EXPECT_EQ(lit(kBlue).size(), 12u);  // 13 positions within radius 2, the centre overdrawn
    ResolutionFactor = 0;

    struct Case {
        int direction;
        std::vector<std::string> shadow;
    };
    // Directions run clockwise from 0, straight up: 3 is lower right and 6 is left. 9 gives no
    // shadow, and 0x107 acts like its low byte 7, upper left.
    const Case cases[] = {
        {0, {"10,9"}}, {3, {"11,11"}}, {6, {"9,10"}}, {9, {}}, {0x107, {"9,9"}},
    };
    for (const Case& c : cases) {
        clear();
        // Green differs from both drawn colours, so a colour left behind by the call would show.
        SetForegroundColor(kGreen);
        DrawTextWithShadow(&run, c.direction, kRed, kBlue);
        EXPECT_EQ(lit(kBlue), c.shadow) << c.direction;
        EXPECT_EQ(lit(kRed), std::vector<std::string>{"10,10"}) << c.direction;
        EXPECT_EQ(Str(GetForegroundColor()), Str(kGreen));
    }
}

TEST_F(TextTest, AlternateFont)
{
    // The alternate font: 'b' 5 wide and 4 high, no '*'; its leading is 3
    // more, so its glyphs sit 3 rows lower.
    Font* alt = MakeFont({{'b', 5, 4, 3}, {'c', 6, 4, 3}}, 2, 13);
    // The leading of 10 against 13 gives the 3 rows. This font has a '*' of its own, yet the
    // switch character is expected to take no room.
    Font* main = MakeFont({{'a', 1, 1, 0}, {'b', 2, 1, 0}, {'c', 3, 1, 0}, {'*', 1, 1, 0}}, 1, 10);
    SelectFont(main);
    TextRun run = MakeRun("a*b*c", 0, 5);
    Rect rect;
    uint8_t adv[5];
    ASSERT_TRUE(GetAltFontTextExtent(&run, &rect, adv, 5, 0, '*', alt));
    // a: 1 + 1; '*' toggles without room; b from the alternate font: 2 + 5;
    // '*' toggles back; c: 1 + 3, no trailing spacing.
    EXPECT_EQ(std::vector<int>(adv, adv + 5), (std::vector<int>{2, 0, 7, 0, 3}));
    EXPECT_EQ(rect.extent.width, 2 + 7 + 3);

    SetForegroundColor(kRed);
    // The result is the state after the text: two switches lead back to 0.
    EXPECT_EQ(DrawAltFontText(&(run = MakeRun("a*b*c", 0, 5)), 0, alt, '*'), 0);
    EXPECT_EQ(Str(pixel(0, 5)), Str(kRed));                 // a on the baseline
    EXPECT_EQ(Str(pixel(2, 8)), Str(kRed));                 // b of the alternate font, 3 lower
    EXPECT_EQ(Str(pixel(6, 7)), Str(kRed));
    EXPECT_EQ(Str(pixel(1, 5)), Str(kBlack));                // the spacing after a
    EXPECT_EQ(Str(pixel(2, 4)), Str(kBlack));                // b starts 3 rows lower
    EXPECT_EQ(Str(pixel(9, 5)), Str(kRed));                 // c of the current font
    EXPECT_EQ(Str(pixel(11, 5)), Str(kRed));
    EXPECT_EQ(Str(pixel(9, 8)), Str(kBlack));

    // A switch character the alternate font has is drawn with its glyph.
    Font* alt2 = MakeFont({{'*', 2, 1, 0}, {'b', 5, 2, 1}}, 2, 10);
    run = MakeRun("a*b", 0, 5);
    ASSERT_TRUE(GetAltFontTextExtent(&run, &rect, adv, 5, 0, '*', alt2));
    EXPECT_EQ(std::vector<int>(adv, adv + 3), (std::vector<int>{2, 4, 6}));

    // The outlined form carries the state to its next call.
    AltFontActive = 0;
    // The state lives in the global AltFontActive: the single '*' here leaves it at 1, and the
    // next call starts from there.
    DrawOutlinedAltFontText(&(run = MakeRun("a*b", 0, 5)), kRed, kBlue, alt, '*');
    EXPECT_EQ(AltFontActive, 1);
    clear();
    DrawOutlinedAltFontText(&(run = MakeRun("c", 0, 5)), kRed, kBlue, alt, '*');
    // The alternate c is 6 wide and reaches column 5; the current font's c is 3 wide and one row
    // high, so it could not colour this pixel.
    EXPECT_EQ(Str(pixel(5, 8)), Str(kRed));  // c in the alternate font
    EXPECT_EQ(AltFontActive, 1);
    AltFontActive = 0;

    EXPECT_EQ(DrawAltFontText(&(run = MakeRun("a*b", 0, 5)), 1, nullptr, '*'), 0);
    // The font main is still selected here, so the selection moves back to font_ before the local
    // fonts are freed.
    SelectFont(font_);
    FreeFont(alt);
    FreeFont(alt2);
    FreeFont(main);
}

TEST_F(TextTest, FontGlyphsAreFreedAfterTheCommandsThatUseThem)
{
    queue_.clear();
    // The slot for 'b' between the two codes has no pixels, and the exact comparison at the end
    // also demands that no deletion is queued for it.
    Font* f = MakeFont({{'a', 1, 1, 0}, {'c', 2, 1, 0}});
    std::vector<const void*> pixels;
    // Collected before FreeFont, since the font cannot be searched afterwards. Ascending codes
    // match the order in which the pixels are released.
    for (uint32_t code : {'a', 'c'})
        pixels.push_back(FindGlyph(f, code)->pixels);
    // The page's glyph array itself follows its glyphs' pixels: font-character
    // commands point into it.
    pixels.push_back(FindGlyph(f, 'a'));
    EXPECT_EQ(FreeFont(f), 1);
    std::vector<const void*> deleted;
    for (const DrawCommand& c : queue_.commands())
        if (c.kind == DCQ_DELETEDATA)
            deleted.push_back(c.deleteData);
    EXPECT_EQ(deleted, pixels);  // freed when the renderer reaches them, not before
    EXPECT_EQ(FreeFont(nullptr), 0);
}

}  // namespace

}  // namespace text_run_test
