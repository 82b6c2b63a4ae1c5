/*
 * Checks what a pass over the draw-command queue does to the screen surfaces, the dirty box and
 * the back end. A test queues commands, runs KMX_ProcessDrawQueue on the same thread, then reads
 * pixels or g_backend, where the recording back end keeps its calls and the dirty box it saw at
 * preprocess. The dirty box arithmetic is first tested without a queue. The frame rate tests add
 * an overlay surface, one-pixel digits and a manual clock, which makes the rates repeatable.
 */
#include "graphics/queue/renderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/runtime/log.h"
#include "core/runtime/memory.h"
#include "core/runtime/sync.h"
#include "fakes/manual_clock.h"
#include "graphics/drawing/crossfade.h"
#include "graphics/frames/color_map.h"
#include "graphics/frames/draw_image.h"
#include "graphics/queue/command_ring.h"
#include "graphics/queue/dirty_box.h"
#include "graphics/queue/draw_queue.h"
#include "graphics/queue/renderer_fixture.h"
#include "graphics/test_support.h"
#include "graphics/text/font.h"
#include "graphics/video/video_driver.h"

namespace renderer_test {

namespace {

using gfxtest::At;
using gfxtest::g_backend;
using gfxtest::Str;

const Color kRed = BuildColor(255, 0, 0, 255);

Rect R(int x, int y, int w, int h) { return Rect{{int16_t(x), int16_t(y)}, {int16_t(w), int16_t(h)}}; }

std::string BoxStr(const KMX_DirtyBoxState& d)
{
    if (!d.valid)
        return "none";
    return std::to_string(d.box.corner.x) + "," + std::to_string(d.box.corner.y) + " " +
           std::to_string(d.box.extent.width) + "x" + std::to_string(d.box.extent.height);
}

TEST(DirtyBox, PointsAreClampedToTheClipAndGrowTheBox)
{
    KMX_DirtyBox_SetLimits(320, 240);
    KMX_DirtyBox_Reset();
    const Rect clip = R(-5, 10, 100, 50);
    KMX_DirtyBox_SetClip(&clip);
    // Only the corner moves, so the clip covers columns 0-99 and rows 10-59. The point -3,0 then
    // lands on 0,10, and 500,500 on 99,59, which makes the box 100x50.
    EXPECT_EQ(KMX_DirtyBox.clip.corner.x, 0);
    EXPECT_EQ(KMX_DirtyBox.clip.extent.width, 100) << "a negative corner keeps the extent";
    KMX_DirtyBox_AddPoint(-3, 0);
    EXPECT_EQ(BoxStr(KMX_DirtyBox), "0,10 1x1");
    KMX_DirtyBox_AddPoint(500, 500);
    EXPECT_EQ(BoxStr(KMX_DirtyBox), "0,10 100x50");

    // 300 + 50 and 200 + 50 pass the limits of 320 and 240, leaving 20 columns and 40 rows.
    const Rect edge = R(300, 200, 50, 50);
    KMX_DirtyBox_SetClip(&edge);
    EXPECT_EQ(KMX_DirtyBox.clip.extent.width, 20) << "cut at the limits";
    EXPECT_EQ(KMX_DirtyBox.clip.extent.height, 40);

    KMX_DirtyBox_SetClip(nullptr);
    KMX_DirtyBox_Reset();
    KMX_DirtyBox_AddPoint(10, 10);
    KMX_DirtyBox_AddPoint(5, 20);
    KMX_DirtyBox_AddPoint(12, 3);
    EXPECT_EQ(BoxStr(KMX_DirtyBox), "5,3 8x18");
}

using RendererTest = gfxtest::RendererTest;

// Each command kind dirties what it touched of screen 0 and nothing of the
// other screens.
TEST_F(RendererTest, DirtyBoxOfOnePass)
{
    // These are static because the queueing lambdas must capture nothing to convert to plain
    // function pointers.
    static uint8_t coverage[6] = {255, 255, 255, 255, 255, 255};
    static const Glyph glyph = {3, 2, 4, 2, 1, 1, coverage, 3};
    static KMX_DrawImage* backing;
    backing = KMX_DrawImage_New_ForScreen(3, 2, 1);
    struct Case {
        const char* name;
        void (*queue)(void);
        const char* box;
    };
    // A box counts both end pixels: the line from 10,5 to 4,9 covers columns 4-10 and rows 5-9, so
    // 7x5. Two rects share one box, gap included: columns 2-21 and rows 2-31 give 20x30.
    const Case cases[] = {
        {"line", [] { KMX_QueueLine(10, 5, 4, 9, kRed, DRAWMODE_DEFAULT, 0, 1); }, "4,5 7x5"},
        {"thick line", [] { KMX_QueueLine(1, 1, 1, 1, kRed, DRAWMODE_DEFAULT, 0, 3); }, "1,1 3x3"},
        {"rect", [] { const Rect r = R(2, 3, 4, 5); KMX_QueueRect(&r, kRed, DRAWMODE_DEFAULT, 0); }, "2,3 4x5"},
        {"rect on screen 1", [] { const Rect r = R(2, 3, 4, 5); KMX_QueueRect(&r, kRed, DRAWMODE_DEFAULT, 1); },
         "none"},
        {"copy to screen 0", [] { const Rect r = R(8, 8, 2, 2); KMX_QueueCopy(&r, 1, 0); }, "8,8 2x2"},
        {"copy to screen 2", [] { KMX_QueueCopy(nullptr, 0, 2); }, "none"},
        {"glyph", [] { KMX_QueueFontChar(&glyph, backing, 10, 10, DRAWMODE_DEFAULT, 0); }, "9,9 3x2"},
        {"two rects", [] {
             const Rect a = R(2, 2, 1, 1), b = R(20, 30, 2, 2);
             KMX_QueueRect(&a, kRed, DRAWMODE_DEFAULT, 0);
             KMX_QueueRect(&b, kRed, DRAWMODE_DEFAULT, 0);
         }, "2,2 20x30"},
    };
    for (const Case& c : cases) {
        g_backend = gfxtest::BackendRecord{};
        c.queue();
        KMX_ProcessDrawQueue();
        // A pass that leaves screen 0 untouched does not reach preprocess, so "none" means no
        // entry at all, not an entry with an invalid box.
        ASSERT_EQ(g_backend.dirtyAtPreprocess.size(), c.box == std::string("none") ? 0u : 1u) << c.name;
        if (!g_backend.dirtyAtPreprocess.empty()) {
            EXPECT_EQ(BoxStr(g_backend.dirtyAtPreprocess[0]), c.box) << c.name;
        }
    }
    KMX_DrawImage_Delete(backing);
}

TEST_F(RendererTest, ScissorClipsTheScreenAndTheDirtyBox)
{
    DrawCommand on{};
    on.kind = DCQ_SCISSORON;
    on.scissor.rect = R(10, 10, 5, 5);
    // This must come before the rect, as a scissor applies to the commands behind it. No
    // SCISSOROFF follows; the fixture's next SetUp clears the dirty box's clip.
    KMX_DCQ_Push(&on);
    const Rect big = R(0, 0, 64, 48);
    KMX_QueueRect(&big, kRed, DRAWMODE_DEFAULT, 0);
    KMX_ProcessDrawQueue();
    EXPECT_EQ(Str(At(screen(0), 9, 9)), Str(BuildColor(0, 0, 0, 255)));
    EXPECT_EQ(Str(At(screen(0), 10, 10)), Str(kRed));
    ASSERT_EQ(g_backend.dirtyAtPreprocess.size(), 1u);
    EXPECT_EQ(BoxStr(g_backend.dirtyAtPreprocess[0]), "10,10 5x5");
}

TEST_F(RendererTest, IdlePassPresentsOnlyWhenTheTransitionMoves)
{
    KMX_ProcessDrawQueue();
    EXPECT_EQ(g_backend.presents(), 0);
    TransitionAmount = 100;
    KMX_ProcessDrawQueue();
    EXPECT_EQ(g_backend.presents(), 1);
    // The old picture gets the rest of the transition: 255 - 100 = 155.
    EXPECT_EQ(g_backend.calls[2], "layer 2 155") << "the old picture shows through";
    KMX_ProcessDrawQueue();
    EXPECT_EQ(g_backend.presents(), 1);
    TransitionAmount = 255;
    KMX_ProcessDrawQueue();
    EXPECT_EQ(g_backend.presents(), 2);
}

TEST_F(RendererTest, DiscardCarriesOutDeletionsAndSignals)
{
    // The count starts at 0, so the wait below returns only if the discard posted it. A dropped
    // signal would leave its waiter asleep, and a dropped delete command would leak its data.
    Semaphore* sem = Semaphore_create(0, "test", 0);
    DrawCommand signal{};
    signal.kind = DCQ_SIGNAL;
    signal.signal = sem;
    KMX_QueueDeleteImage(KMX_DrawImage_New_ForScreen(4, 4, 0));
    KMX_QueueDeleteData(HMalloc(16));
    KMX_QueueRect(nullptr, kRed, DRAWMODE_DEFAULT, 0);
    KMX_DCQ_Push(&signal);
    KMX_DiscardDrawQueue();
    Semaphore_wait(sem);  // posted, or this would hang
    Semaphore_destroy(sem);
    EXPECT_EQ(KMX_DCQ_FullSize(), 0);
    EXPECT_EQ(Str(At(screen(0), 0, 0)), Str(BuildColor(0, 0, 0, 255))) << "discarding draws nothing";
}

// --- Frames per second --------------------------------------------------------

uint8_t g_opaque = 255;
// Each digit is one opaque pixel, so the column of that pixel shows where the digit was placed.
Glyph g_digit = {1, 1, 6, 1, 0, 0, &g_opaque, 1};

const FpsOverlayFont kDigitFont = {
    [] { return true; },
    [](uint32_t code) -> const Glyph* { return code >= '0' && code <= '9' ? &g_digit : nullptr; },
    [](int16_t* w, int16_t* h) { *w = 1, *h = 1; },
};

class FpsTest : public RendererTest {
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        GfxFlags = GFX_SHOW_FPS;
        KMX_FpsSurface = SDL_CreateRGBSurface(0, 32, 16, 32, 0xFF000000, 0x00FF0000, 0x0000FF00, 0x000000FF);
        KMX_SetFpsOverlayFont(kDigitFont);
        // The overlay starts at the clock's present time, converted to units of 1/840 second, so
        // the first pass sees no time gone.
        KMX_FpsOverlay = KMX_FpsOverlayState{clock.nowMs() * 840 / 1000, 0, 0, -1, 0};
    }
    void TearDown() override
    {
        SDL_FreeSurface(KMX_FpsSurface);
        KMX_FpsSurface = nullptr;
        RendererTest::TearDown();
    }
    // The columns of row 7 that hold a digit.
    std::vector<int> DigitColumns()
    {
        std::vector<int> xs;
        for (int x = 0; x < KMX_FpsSurface->w; ++x)
            if (At(KMX_FpsSurface, x, 7).g == 255)
                xs.push_back(x);
        return xs;
    }
    void Pass()
    {
        // Gives the pass a command to carry out, on screen 1 so that screen 0 and its dirty box
        // stay as they are.
        KMX_QueueRect(nullptr, kRed, DRAWMODE_DEFAULT, 1);
        KMX_ProcessDrawQueue();
    }
    fakes::ManualClock clock;
};

TEST_F(FpsTest, DigitsAreDrawnRightToLeftWithNarrowOnes)
{
    const struct {
        int rate;
        std::vector<int> columns;
    } cases[] = {{47, {8, 14}}, {17, {9, 14}}, {111, {4, 9, 14}}, {5, {14}}};
    // The last digit sits at column 14 and the others go leftwards: a 1 lies 5 columns left of its
    // neighbour, the other digits here 6. So 47 gives 14 and 14 - 6 = 8, while 17 gives 14 and 14
    // - 5 = 9.
    for (const auto& c : cases) {
        KMX_FpsOverlay.effective = c.rate;
        Pass();
        EXPECT_EQ(DigitColumns(), c.columns) << c.rate;
    }
}

TEST_F(FpsTest, RateLineIsADebugLineAndSurvivesAPassWithNoTimeGone)
{
    // Ten frames in 50 units of 1/840 second make 10 * 840 / 50 = 168. The plain rate has no
    // elapsed time to divide by and is logged as 0.00.
    KMX_FpsOverlay.accumulated = 50;
    KMX_FpsOverlay.frameCounter = 10;
    Pass();  // no time has passed since the previous pass
    EXPECT_EQ(CountLogged("fps 0.00, effective 168"), 1);
    EXPECT_EQ(KMX_FpsOverlay.effective, 168);
    EXPECT_EQ(KMX_FpsOverlay.accumulated, 0u);

    // At the ring level of errors the line is not kept: it is level 5.
    SetLogCaptureLines(15);
    SetLogLevel(log_Error);
    char before[LOG_EXIT_TEXT_SIZE];
    BuildLogExitText(before, sizeof before, false);
    // The same amount produced a rate line above, so equal texts show that the line was kept out,
    // not that none was due.
    KMX_FpsOverlay.accumulated = 50;
    Pass();
    char after[LOG_EXIT_TEXT_SIZE];
    BuildLogExitText(after, sizeof after, false);
    EXPECT_STREQ(before, after) << "the fps line reached the exit box's ring";
    SetLogLevel(log_Debug);
}

}  // namespace

}  // namespace renderer_test
