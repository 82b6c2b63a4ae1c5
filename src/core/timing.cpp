/*
 * Derives the program's tick clock from a replaceable millisecond source. Pauses convert ticks
 * back to milliseconds and delay once, while sleeps repeat pauses until the clock reaches the wake
 * time.
 */
#include "core/timing.h"

#include <SDL.h>

#include <atomic>

static uint32_t SdlTicks(void) { return SDL_GetTicks(); }
static void SdlDelay(uint32_t ms) { SDL_Delay(ms); }

static const ClockSource kSdlClock = {SdlTicks, SdlDelay};
static std::atomic<const ClockSource*> g_clock{&kSdlClock};

// Only the pointer is kept, so the source must outlive its use.
void Clock_setSource(const ClockSource* source) { g_clock.store(source ? source : &kSdlClock); }
uint32_t Clock_getTicksMs(void) { return g_clock.load()->getTicksMs(); }
void Clock_delayMs(uint32_t ms) { g_clock.load()->delayMs(ms); }

void InitTimeSystem(void) {}
void UninitTimeSystem(void) {}

TimeCount TimeCount_now(void)
{
    uint32_t m = Clock_getTicksMs();
    // Whole seconds are converted apart so the product fits 32 bits; 2500 ms gives 1680 + 420 =
    // 2100 ticks.
    return m / 1000 * ONE_SECOND + (m % 1000) * ONE_SECOND / 1000;
}

void Thread_pause(TimeCount ticks) { Clock_delayMs(ticks * 1000 / ONE_SECOND); }

void Thread_pauseUntil(TimeCount wakeTime)
{
    TimeCount now = TimeCount_now();
    if (now < wakeTime)
        Clock_delayMs((wakeTime - now) * 1000 / ONE_SECOND);
    else
        Clock_delayMs(1);
}

void Thread_yield(void) { Clock_delayMs(1); }

TimeCount Thread_sleep(TimeCount ticks) { return Thread_sleepUntil(TimeCount_now() + ticks); }

TimeCount Thread_sleepUntil(TimeCount wakeTime)
{
    // Pauses round down to whole milliseconds and may end early, hence the recheck.
    for (;;) {
        TimeCount now = TimeCount_now();
        if (now >= wakeTime)
            return now;
        Thread_pauseUntil(wakeTime);
    }
}
