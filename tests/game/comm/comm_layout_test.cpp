// Wrapping subtitle and response lines, and the dialogue screen's layout.
#include <gtest/gtest.h>

#include <string>

#include "core/options/option_globals.h"
#include "core/startup/startup_globals.h"
#include "fakes/manual_clock.h"
#include "game/comm/comm_layout.h"
#include "game/comm/conversation_data.h"
#include "game/state/kernel_globals.h"
#include "graphics/frames/context.h"
#include "graphics/frames/draw_image.h"
#include "graphics/frames/drawable.h"
#include "graphics/test_support.h"
#include "graphics/text/font.h"
#include "graphics/text/font_fixtures.h"
#include "graphics/text/text_run.h"

namespace comm_layout_test {

namespace {

// Every glyph 4 pixels wide with 1 pixel of spacing.
class WrapTextLineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SelectFont returns the font that was selected before; it is kept so that TearDown can
        // put it back.
        font_ = MakeAscii();
        old_ = SelectFont(font_);
    }
    void TearDown() override
    {
        // The old font goes back first, so that the selected font is not one that has been freed.
        SelectFont(old_);
        FreeFont(font_);
    }
    // Only the blank, '!', ',', '.' and a to z have glyphs here, so the texts of these tests keep
    // to those characters and line breaks.
    static Font* MakeAscii()
    {
        // The fixture takes an initializer list: build the printable range.
        return fonttest::MakeFont({{32, 4, 6, 6}, {33, 4, 6, 6}, {44, 4, 6, 6}, {46, 4, 6, 6}, {97, 4, 6, 6},
                                   {98, 4, 6, 6},  {99, 4, 6, 6}, {100, 4, 6, 6}, {101, 4, 6, 6}, {102, 4, 6, 6},
                                   {103, 4, 6, 6}, {104, 4, 6, 6}, {105, 4, 6, 6}, {106, 4, 6, 6}, {107, 4, 6, 6},
                                   {108, 4, 6, 6}, {109, 4, 6, 6}, {110, 4, 6, 6}, {111, 4, 6, 6}, {112, 4, 6, 6},
                                   {113, 4, 6, 6}, {114, 4, 6, 6}, {115, 4, 6, 6}, {116, 4, 6, 6}, {117, 4, 6, 6},
                                   {118, 4, 6, 6}, {119, 4, 6, 6}, {120, 4, 6, 6}, {121, 4, 6, 6}, {122, 4, 6, 6}});
    }
    // The lines the text wraps into at the width.
    static std::vector<std::string> Lines(const char* text, int width)
    {
        std::vector<std::string> out;
        const char* p = text;
        // Empty text gives no lines at all. The guard ends the loop after 1000 lines, so a wrap
        // that makes no progress fails the comparison instead of hanging the test.
        for (int guard = 0; p && *p && guard < 1000; ++guard) {
            TextRun run{{0, 0}, p, ALIGN_LEFT, 0xFFFF};
            const char* next = nullptr;
            const bool last = WrapTextLine(&run, &next, width, 0xFFFF);
            // The line is the run's count of characters from p, copied before p moves on. In
            // "ab\ncd" the count is 2 and the next line starts behind the line break, which
            // therefore appears in neither line.
            out.emplace_back(p, run.count);
            if (last)
                break;
            p = next;
        }
        return out;
    }
    Font* font_ = nullptr;
    Font* old_ = nullptr;
};

TEST_F(WrapTextLineTest, LinesBreakAtBlanksThatFit)
{
    // The blank a line breaks at stays at that line's end. At width 40 the 8 characters of "abc
    // def " fit and the whole text, 11 characters, does not; at 25 even "abc def" is too wide, so
    // each word gets its own line.
    struct Case {
        const char* text;
        int width;
        std::vector<std::string> lines;
    };
    // "abc " is 4 characters, 5 pixels each.
    const std::vector<Case> cases = {
        {"abc def ghi", 100, {"abc def ghi"}},
        {"abc def ghi", 40, {"abc def ", "ghi"}},
        {"abc def ghi", 25, {"abc ", "def ", "ghi"}},
        {"ab\ncd", 100, {"ab", "cd"}},
        {"", 100, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Lines(c.text, c.width), c.lines) << c.text << " at " << c.width;
}

// A word wider than the line used to make no progress; it is broken where
// it stops fitting.
TEST_F(WrapTextLineTest, WordWiderThanTheLineIsBroken)
{
    // Five glyphs take 25 of the 26 pixels and a sixth does not fit.
    EXPECT_EQ(Lines("abcdefghij", 26), (std::vector<std::string>{"abcde", "fghij"}));
    // Six glyphs fit in 31 pixels. The long word starts on a line of its own and fills two
    // exactly, so the blank after it has no room left and opens the last line.
    EXPECT_EQ(Lines("ab abcdefghijkl cd", 31), (std::vector<std::string>{"ab ", "abcdef", "ghijkl", " cd"}));
    // Even a line narrower than one glyph takes one character per line.
    EXPECT_EQ(Lines("abc", 2).size(), 3u);
}

TEST_F(WrapTextLineTest, LongSubtitleEndsInBoundedSteps)
{
    std::string text;
    // Every seventh word has 36 letters, more than the 24 characters that fit in 120 pixels at 5
    // pixels each, so breaks at blanks and breaks inside words both occur.
    for (int i = 0; i < 400; ++i)
        text += i % 7 == 0 ? "abcdefghijklmnopqrstuvwxyzabcdefghij " : "word ";
    const std::vector<std::string> lines = Lines(text.c_str(), 120);
    size_t total = 0;
    for (const std::string& l : lines) {
        EXPECT_LE(l.size(), 24u);
        total += l.size();
    }
    // With no line breaks in the text, the lines must add up to all of it. A lost or repeated
    // character shows here, and so does a wrap stopped by the guard in Lines.
    EXPECT_EQ(total, text.size());
}

TEST(CommLayout, RectanglesFollowTheWindowType)
{
    // The layout is computed from these globals, which other tests share. The checks below are
    // EXPECT, not ASSERT, so a failed one still reaches the lines that restore them.
    const int savedType = WindowType, savedRes = ResolutionFactor, savedW = ScreenWidth, savedH = ScreenHeight;
    const int32_t savedSmooth = g_optSmoothScroll;
    ScreenWidth = 320;
    ScreenHeight = 240;
    ResolutionFactor = 0;
    g_optSmoothScroll = 1;
    WindowType = 0;
    ComputeCommLayout();
    EXPECT_EQ(g_commLayout[4].corner.x, 6);
    // Area 4 starts at 116 and is 4 high; area 5 gets the 116 rows that 240 - 13 - 107 - 4 leaves.
    EXPECT_EQ(g_commLayout[4].corner.y, 9 + 107);
    EXPECT_EQ(g_commLayout[4].extent.width, 320 - 77);
    EXPECT_EQ(g_commLayout[4].extent.height, 4);
    EXPECT_EQ(g_commLayout[5].extent.height, 240 - 13 - 107 - 4);
    WindowType = 1;
    ResolutionFactor = 1;
    ScreenWidth = 640;
    ScreenHeight = 480;
    // Changing the globals does not move the rectangles by itself; they are computed again here.
    // For this window x0 is 46 and A is 420, so area 2 starts at 466.
    ComputeCommLayout();
    const CommGeometry g = GetCommGeometry();
    EXPECT_EQ(g.x0, 12 + 2 + 32);
    EXPECT_EQ(g.A, 640 - 128 - 26 - 2 - 64);
    EXPECT_EQ(g_commLayout[2].corner.x, g.x0 + g.A);
    ResetCommLayout(false);
    EXPECT_EQ(g_commLayout[0].extent.width, 0);
    WindowType = savedType;
    ResolutionFactor = savedRes;
    ScreenWidth = savedW;
    ScreenHeight = savedH;
    g_optSmoothScroll = savedSmooth;
}

// Without speech and with the 3DO scrolling, clearing the response area
// frames it on the screen and draws the status panel's activity label 15:
// the captain's name box.
TEST(CommLayout, FramedResponseAreaDrawsTheActivityLabel)
{
    const int savedType = WindowType, savedRes = ResolutionFactor, savedW = ScreenWidth, savedH = ScreenHeight;
    const int32_t savedSmooth = g_optSmoothScroll, savedSpeech = g_optSpeech;
    GraphicsContext* const savedContexts[3] = {ScreenContext, StatusContext, SpaceContext};
    ScreenWidth = 320;
    ScreenHeight = 240;
    ResolutionFactor = 0;
    WindowType = 2;
    g_optSpeech = 0;
    Drawable* screen = NewDrawable(0, 320, 240, 1);
    Drawable* panel = NewDrawable(0, 64, 240, 1);
    Drawable* space = NewDrawable(0, 320, 240, 1);
    // SetForegroundFrame takes no context and works on the current one, so the new context is made
    // current for that call and the previous one is put back afterwards.
    auto surface = [](Drawable* d) {
        GraphicsContext* c = CreateGraphicsContext();
        GraphicsContext* old = SetGraphicsContext(c);
        SetForegroundFrame(&d->frames[0]);
        SetGraphicsContext(old);
        return c;
    };
    ScreenContext = surface(screen);
    StatusContext = surface(panel);
    SpaceContext = surface(space);
    // A colour that differs from the name box's 0, 0, 0xA5, so one pixel tells whether the panel
    // was drawn on.
    const Color ground{0xFF, 0x00, 0xFF, 0xFF};
    for (int32_t smooth : {1, 2}) {
        SCOPED_TRACE(smooth);
        g_optSmoothScroll = smooth;
        ComputeCommLayout();
        // Filled again on each pass, so that the pixel read below comes from this pass's call
        // alone.
        gfxtest::Fill(panel->frames[0].image->normal, ground);
        ClearResponseArea();
        const Color box = gfxtest::At(panel->frames[0].image->normal, 4, 11);
        if (smooth == 2)
            EXPECT_TRUE(box.r == 0 && box.g == 0 && box.b == 0xA5) << "no captain's name box";
        else
            EXPECT_TRUE(box.r == ground.r && box.g == ground.g && box.b == ground.b) << "the panel was drawn on";
    }
    for (GraphicsContext* c : {ScreenContext, StatusContext, SpaceContext})
        DestroyGraphicsContext(c);
    // The current context could be one of those just destroyed, so it is cleared before the saved
    // pointers return. The drawables go last, after the contexts that draw into them.
    SetGraphicsContext(nullptr);
    ScreenContext = savedContexts[0];
    StatusContext = savedContexts[1];
    SpaceContext = savedContexts[2];
    DeleteDrawable(screen);
    DeleteDrawable(panel);
    DeleteDrawable(space);
    ResetCommLayout(false);
    WindowType = savedType;
    ResolutionFactor = savedRes;
    ScreenWidth = savedW;
    ScreenHeight = savedH;
    g_optSmoothScroll = savedSmooth;
    g_optSpeech = savedSpeech;
}

}  // namespace

namespace {

// Dark mode on the manual clock: a step at most every 56 ticks, the text
// colours of steps 1..15 from the two tables, then the text stays as step 15
// left it; leaving dark mode turns the response area's darkening off too.
TEST(CommDarkMode, TheTextFadesStepByStep)
{
    // Time moves only through advanceMs, so two calls in a row happen at the same tick.
    fakes::ManualClock clock(1000);
    const ConversationData saved = CurrentConversation;
    // An empty record keeps colours left by an earlier talk out of the fade.
    CurrentConversation = ConversationData{};
    SetCommDarkMode(true);
    struct Step {
        int step;
        Color text, outline;
    };
    const Step expected[] = {
        {1, {0, 255, 32, 255}, {210, 135, 20, 255}},
        {8, {24, 255, 144, 255}, {112, 72, 7, 255}},
        {15, {85, 255, 255, 255}, {0, 0, 0, 255}},
        {16, {85, 255, 255, 255}, {0, 0, 0, 255}},
    };
    int step = 0;
    for (const Step& e : expected) {
        // Steps between the rows are walked too: reaching row 8 from row 1 takes seven passes. The
        // first call of a pass makes the step, and the second must change nothing.
        while (step < e.step) {
            StepCommDarkFade();
            // Not again before 56 ticks have passed.
            const Color before = CurrentConversation.textColor;
            StepCommDarkFade();
            // Blue shows an extra step well, as it climbs from 32 at step 1 to 144 at step 8.
            EXPECT_EQ(CurrentConversation.textColor.b, before.b);
            // 67 ms covers the 56 ticks, so the first call of the next pass may step again.
            clock.advanceMs(67);
            ++step;
        }
        SCOPED_TRACE(e.step);
        EXPECT_EQ(CurrentConversation.textColor.r, e.text.r);
        EXPECT_EQ(CurrentConversation.textColor.g, e.text.g);
        EXPECT_EQ(CurrentConversation.textColor.b, e.text.b);
        EXPECT_EQ(CurrentConversation.textBackColor.r, e.outline.r);
        EXPECT_EQ(CurrentConversation.textBackColor.g, e.outline.g);
        EXPECT_EQ(CurrentConversation.textBackColor.b, e.outline.b);
    }
    // Switched on by hand, so that finding it off below proves that leaving dark mode cleared it.
    SetDarkResponseArea(true);
    SetCommDarkMode(false);
    EXPECT_FALSE(IsCommDarkMode());
    EXPECT_FALSE(IsDarkResponseArea());
    CurrentConversation = saved;
}

}  // namespace

}  // namespace comm_layout_test
