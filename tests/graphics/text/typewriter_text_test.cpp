/*
 * Draws typewriter text into a small off-screen frame and checks what it leaves behind: red
 * pixels, typing sounds, the skip flag and the queued image deletions. The fixture installs hooks
 * that count polls and sounds in file-level counters and can report a cancel, while a manual clock
 * records the delays. Three tests call DrawTypewriterText directly; the last one reaches the text
 * drawing through a primitive list.
 */
#include "graphics/text/typewriter_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/startup/startup_globals.h"
#include "fakes/manual_clock.h"
#include "graphics/drawing/primitive_list.h"
#include "graphics/frames/context.h"
#include "graphics/frames/draw_image.h"
#include "graphics/frames/drawable.h"
#include "graphics/queued_commands.h"
#include "graphics/test_support.h"
#include "graphics/text/font.h"
#include "graphics/text/font_fixtures.h"
#include "graphics/text/text_hooks.h"
#include "graphics/text/text_run.h"

namespace typewriter_text_test {

namespace {

using fonttest::MakeFont;
using gfxtest::At;
using gfxtest::Str;

constexpr Color kBlack{0, 0, 0, 255};
constexpr Color kRed{255, 0, 0, 255};

// The hook lambdas capture nothing, so what they count has to live at file level.
int g_sounds;
int g_polls;
// Negative means never cancelled. Otherwise the cancel hook answers true once g_polls exceeds this
// value: with 1, the first poll still reads false and the second true.
int g_cancelAfterPolls;

// Typing into an off-screen 40x30 frame with a font of 2x2 glyphs 'A'-'D'
// (leading 6) and a 3-wide space; the sleeps run on a manual clock.
class TypewriterTest : public testing::Test {
protected:
    void SetUp() override
    {
        // These outlive each fixture object, so counts from the test before would leak in without
        // the reset.
        g_sounds = g_polls = 0;
        g_cancelAfterPolls = -1;
        TextGameHooks_install(TextGameHooks{
            nullptr, [] { ++g_polls; }, [] { return g_cancelAfterPolls >= 0 && g_polls > g_cancelAfterPolls; },
            [](int sound) {
                EXPECT_EQ(sound, 5);
                ++g_sounds;
            }});
        font_ = MakeFont({{' ', 3, 1, 0}, {'A', 2, 2, 1}, {'B', 2, 2, 1}, {'C', 2, 2, 1}, {'D', 2, 2, 1}}, 1, 6);
        context_ = CreateGraphicsContext();
        oldContext_ = SetGraphicsContext(context_);
        drawable_ = NewDrawable(0, 40, 30, 1);
        SetForegroundFrame(GetFirstFrame(drawable_));
        SetBackgroundColor(kBlack);
        SetForegroundColor(kRed);
        oldFont_ = SelectFont(font_);
        const Rect all{{0, 0}, {40, 30}};
        // Starts from solid black, so a red pixel found by lit() can only come from the text.
        KMX_DrawImage_Rect(&all, kBlack, DRAWMODE_DEFAULT, drawable_->frames[0].image);
    }
    void TearDown() override
    {
        // The font and frame are deselected before they are freed below, and while the test's own
        // context is still current.
        SelectFont(oldFont_);
        SetForegroundFrame(nullptr);
        SetGraphicsContext(oldContext_);
        DestroyGraphicsContext(context_);
        DeleteDrawable(drawable_);
        FreeFont(font_);
        queue_.clear();
        // Puts default hooks back so that later tests don't count into these globals.
        TextGameHooks_install(TextGameHooks{});
    }
    // Scans row by row from the top, so expected lists must be ordered by y, then x: "8,4" comes
    // before "4,5".
    std::vector<std::string> lit()
    {
        std::vector<std::string> out;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                if (Str(At(drawable_->frames[0].image->normal, x, y)) == Str(kRed))
                    out.push_back(std::to_string(x) + "," + std::to_string(y));
        return out;
    }

    fakes::ManualClock clock_;
    gfxtest::QueuedCommands queue_;
    Font* font_ = nullptr;
    Font* oldFont_ = nullptr;
    GraphicsContext* context_ = nullptr;
    GraphicsContext* oldContext_ = nullptr;
    Drawable* drawable_ = nullptr;
};

TEST_F(TypewriterTest, LineBreaksStartTheNextLineOneLeadingLower)
{
    const TextRun run{{4, 5}, "AB\nCD", ALIGN_LEFT, 0xFFFF};
    int skip = 0;
    DrawTypewriterText(&run, nullptr, &skip);
    // Each glyph covers (x, y-1)..(x+1, y): A at 4, B at 7 on row 5; C at 4,
    // D at 7 on row 11.
    EXPECT_EQ(lit(), (std::vector<std::string>{"4,4", "5,4", "7,4", "8,4", "4,5", "5,5", "7,5", "8,5", "4,10",
                                               "5,10", "7,10", "8,10", "4,11", "5,11", "7,11", "8,11"}));
    // One sound for each glyph; the line break makes none.
    EXPECT_EQ(g_sounds, 4);
    // In integer arithmetic this is 208000 / 840 = 247, the least number of milliseconds for four
    // glyphs.
    EXPECT_EQ(clock_.delayedMs() >= 4 * 52 * 1000 / 840, true);
    EXPECT_EQ(skip, 0);
}

TEST_F(TypewriterTest, SpacesMoveWithoutSoundAndCancelShowsTheRestAtOnce)
{
    const TextRun run{{0, 5}, "A  BCD", ALIGN_LEFT, 0xFFFF};
    g_cancelAfterPolls = 1;  // held from the second poll on
    int skip = 0;
    DrawTypewriterText(&run, nullptr, &skip);
    // The flag works both ways: a cancel sets it here, and the next test passes it in already set.
    EXPECT_EQ(skip, 1);
    // A, then two spaces of 3 + 1, B at 3 + 8 = 11, C at 14, D at 17.
    const std::vector<std::string> shown = lit();
    for (const char* p : {"0,5", "11,5", "14,5", "17,5", "18,4"})
        EXPECT_NE(std::find(shown.begin(), shown.end(), std::string(p)), shown.end()) << p;
    EXPECT_EQ(g_sounds, 2);  // A and B were typed; C and D appeared at once
}

TEST_F(TypewriterTest, CountEndsTheTypingAndTheImagesGoThroughTheQueue)
{
    // The count of 3 takes in the space: "AB " is used up before C, which leaves two glyphs of 4
    // pixels.
    const TextRun run{{0, 5}, "AB CD", ALIGN_LEFT, 3};
    int skip = 1;  // everything at once
    DrawTypewriterText(&run, nullptr, &skip);
    EXPECT_EQ(g_sounds, 0);
    EXPECT_EQ(lit().size(), 8u);  // A and B only
    int deletions = 0;
    for (const DrawCommand& c : queue_.commands())
        deletions += c.kind == DCQ_DELETEIMAGE;
    EXPECT_EQ(deletions, 3);
}

TEST_F(TypewriterTest, TextPrimitivesOfAPrimitiveList)
{
    BatchPrimitive prims[1] = {};
    // The end marker sits in the upper 16 bits of links, making this a list of one.
    prims[0].links = uint32_t(PRIM_END_OF_LIST) << 16;
    prims[0].kind = PRIM_TEXT;
    const TextRun run{{2, 3}, "AB", ALIGN_LEFT, 0xFFFF};
    // The primitive holds the run as raw bytes, so TextRun must stay trivially copyable and fit in
    // that array.
    std::memcpy(prims[0].shape.text.bytes, &run, sizeof run);
    DrawPrimitiveList(prims, 0, 0);
    EXPECT_EQ(lit().size(), 8u);
    // With the run at 2,3 and glyphs reaching one row above it, A's top left pixel is 2,2.
    EXPECT_EQ(Str(At(drawable_->frames[0].image->normal, 2, 2)), Str(kRed));
}

}  // namespace

}  // namespace typewriter_text_test
