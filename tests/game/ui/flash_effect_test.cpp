// Flash effects: phase timing, the steps drawn and the brightness factors.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "fakes/log_capture.h"
#include "fakes/manual_clock.h"
#include "game/ui/flash_effect.h"
#include "graphics/drawing/drawing_api.h"
#include "graphics/frames/context.h"
#include "graphics/frames/drawable.h"
#include "graphics/queue/draw_queue.h"
#include "graphics/frames/color_map.h"
#include "graphics/frames/screen_fade.h"
#include "graphics/queue/command_ring.h"
#include "graphics/video/render_backend.h"
#include "graphics/queue/dirty_box.h"
#include "graphics/queue/renderer.h"
#include "graphics/video/video_driver.h"
#include "fakes/queued_screens_fixture.h"

namespace flash_effect_test {

namespace {

TEST(FlashEffect, DefaultTimingAlternatesLastAndFirstStep)
{
    fakes::ManualClock clock(0);  // a new flash's phase began at time 0
    FlashContext* f = Flash_createOverlay(nullptr, nullptr);
    Flash_start(f);
    EXPECT_EQ(f->phase, FLASH_OFF);
    EXPECT_EQ(f->lastStep, 0);  // nothing stamped at the start
    const uint32_t startMs = clock.nowMs();
    // 105 ticks = 125 ms.
    clock.setMs(startMs + 124);
    Flash_process(f);
    EXPECT_EQ(f->phase, FLASH_OFF);
    clock.setMs(startMs + 125);
    Flash_process(f);  // off ends; the empty fade-in is skipped
    EXPECT_EQ(f->phase, FLASH_ON);
    EXPECT_EQ(f->lastStep, 8);
    clock.setMs(startMs + 250);
    Flash_process(f);
    EXPECT_EQ(f->phase, FLASH_OFF);
    EXPECT_EQ(f->lastStep, 0);
    EXPECT_EQ(Flash_nextServiceTime(f), f->phaseStart + 105);
    Flash_pause(f);
    EXPECT_EQ(Flash_nextServiceTime(f), 0xFFFFFFFFu);
    Flash_terminate(f);
}

TEST(FlashEffect, FadesStepThroughTheCache)
{
    fakes::ManualClock clock(0);
    FlashContext* f = Flash_createOverlay(nullptr, nullptr);
    Flash_setSpeed(f, 840, 105, 840, 105);
    Flash_setFrameTime(f, 52);
    Flash_start(f);
    Flash_setPhase(f, FLASH_FADE_IN, 0);
    EXPECT_EQ(f->lastStep, 0);
    clock.setMs(500);  // 420 of 840 ticks: the middle step
    Flash_process(f);
    EXPECT_EQ(f->lastStep, 4);
    clock.setMs(1000);
    Flash_process(f);  // fade-in over: on
    EXPECT_EQ(f->phase, FLASH_ON);
    EXPECT_EQ(f->lastStep, 8);
    Flash_terminate(f);
}

TEST(FlashEffect, MergeFactorsScaleTheStepBrightness)
{
    FlashContext* f = Flash_createOverlay(nullptr, nullptr);
    Flash_setMergeFactors(f, 3, 2, 2);
    EXPECT_EQ(Flash_stepFactor(f, 0, 8), 382);
    EXPECT_EQ(Flash_stepFactor(f, 8, 8), 255);
    Flash_setMergeFactors(f, -3, 3, 16);  // the main menu's highlight
    EXPECT_EQ(Flash_stepFactor(f, 0, 8), -47);
    EXPECT_EQ(Flash_stepFactor(f, 8, 8), 47);
    Flash_terminate(f);
}

TEST(FlashEffect, StartingTwiceWarnsAndKeepsRunning)
{
    fakes::ManualClock clock(0);
    LogCapture log;
    FlashContext* f = Flash_createOverlay(nullptr, nullptr);
    Flash_start(f);
    Flash_setPhase(f, FLASH_ON, 0);
    Flash_start(f);
    EXPECT_NE(log.text().find("Flash_start() called on already started FlashContext."), std::string::npos);
    EXPECT_EQ(f->phase, FLASH_ON);
    Flash_terminate(f);
}

}  // namespace

namespace {

// A flash over the screen, whose drawing goes through the draw-command
// queue: the queue runs only when someone waits on it, as it does when the
// renderer is behind. The first step must come from a copy that holds what
// was drawn before the flash started.
class FlashOnTheScreen : public fakes::QueuedScreensTest {
protected:
    void SetUp() override
    {
        fakes::QueuedScreensTest::SetUp();
        DrawOnScreen(nullptr);
    }
    void TearDown() override
    {
        StopDrawingOnScreen();
        fakes::QueuedScreensTest::TearDown();
    }
};

TEST_F(FlashOnTheScreen, TheFirstStepShowsWhatWasDrawnBeforeTheStart)
{
    fakes::ManualClock clock(0);
    // A label, queued and not yet on the screen.
    SetForegroundColor(BuildColor(0xFF, 0xFF, 0xFF, 0xFF));
    DrawFilledRectXYWH(4, 4, 6, 2);
    const Rect box{{2, 2}, {12, 8}};
    FlashContext* f = Flash_createOverlay(context_, &box);
    Flash_setMergeFactors(f, 1, 1, 1);  // every step the copy as it is
    Flash_start(f);
    ASSERT_NE(f->background, nullptr);
    ASSERT_NE(f->stepCache, nullptr);
    ASSERT_NE(f->stepCache[0], nullptr);
    // (5, 4) of the screen is (3, 2) of the flash's rectangle; (1, 1) is
    // outside the label.
    for (Frame* frame : {f->background, f->stepCache[0]}) {
        EXPECT_EQ(ColorToWord(ReadFramePixel(frame, Point{3, 2})), ColorToWord(BuildColor(0xFF, 0xFF, 0xFF, 0xFF)));
        EXPECT_EQ(ColorToWord(ReadFramePixel(frame, Point{1, 1})), ColorToWord(BuildColor(0, 0, 0, 0xFF)));
    }
    // On the screen, the first step shows the label too.
    KMX_ProcessDrawQueue();
    SDL_Surface* s = screen(0);
    uint8_t r = 0, g = 0, b = 0;
    SDL_GetRGB(static_cast<uint32_t*>(s->pixels)[4 * s->w + 5], s->format, &r, &g, &b);
    EXPECT_EQ(r, 0xFF);
    EXPECT_EQ(g, 0xFF);
    Flash_terminate(f);
}

}  // namespace

}  // namespace flash_effect_test
