// The program clock (840 ticks a second), pauses and sleeps.
#pragma once

#include <cstdint>

typedef uint32_t TimeCount;
constexpr TimeCount ONE_SECOND = 840;

// Where the time comes from. The default reads SDL's millisecond counter
// and delays with SDL_Delay; tests install a manual clock instead.
struct ClockSource {
    uint32_t (*getTicksMs)(void);
    void (*delayMs)(uint32_t ms);
};

// Installs a clock source; null restores the SDL clock.
void Clock_setSource(const ClockSource* source);
uint32_t Clock_getTicksMs(void);
void Clock_delayMs(uint32_t ms);

void InitTimeSystem(void);
void UninitTimeSystem(void);

TimeCount TimeCount_now(void);
void Thread_pause(TimeCount ticks);
void Thread_pauseUntil(TimeCount wakeTime);
void Thread_yield(void);
TimeCount Thread_sleep(TimeCount ticks);
TimeCount Thread_sleepUntil(TimeCount wakeTime);
