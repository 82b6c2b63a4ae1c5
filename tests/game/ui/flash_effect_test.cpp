// Flash effects: phase timing, the steps drawn and the brightness factors.
#include <gtest/gtest.h>

#include "fakes/log_capture.h"
#include "fakes/manual_clock.h"
#include "game/ui/flash_effect.h"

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
