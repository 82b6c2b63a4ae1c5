// The program clock (840 ticks a second), pauses and sleeps.
#pragma once

#include <cstdint>

typedef uint32_t TimeCount;
constexpr TimeCount ONE_SECOND = 840;

// Where the time comes from. The default counts milliseconds on the steady
// clock from its first reading and delays with SDL_Delay; tests install a
// manual clock instead.
struct ClockSource {
    uint32_t (*getTicksMs)(void);
    void (*delayMs)(uint32_t ms);
    // Blocks up to ms milliseconds, returning early once an input wake was
    // posted (InputWake_post); null waits the whole time through delayMs.
    void (*waitForWakeMs)(uint32_t ms);
};

// Installs a clock source; null restores the default clock.
void Clock_setSource(const ClockSource* source);
uint32_t Clock_getTicksMs(void);
void Clock_delayMs(uint32_t ms);

void InitTimeSystem(void);
void UninitTimeSystem(void);

// m milliseconds as ticks: m / 1000 * 840 + (m % 1000) * 840 / 1000.
TimeCount MsToTimeCount(uint32_t ms);
// The first clock millisecond at which TimeCount_now() reads `ticks`: the
// due time for an alarm that serves something kept in ticks (rounded down,
// it would fall due a millisecond before its tick, find nothing to do and
// ask for the same time again for the rest of that millisecond).
uint32_t TimeCountToFirstMs(TimeCount ticks);
TimeCount TimeCount_now(void);
// The time a paced loop's next frame is due, given the time this one was due
// and the time its sleep ended: a frame late by less than a period keeps the
// schedule, so sleeps that overrun do not slow the rate; one a whole period
// late (or the first, due at 0) starts the schedule again from now.
constexpr TimeCount NextFrameDue(TimeCount due, TimeCount now, TimeCount period)
{
    return (now - due < period) ? due + period : now + period;
}
void Thread_pause(TimeCount ticks);
void Thread_pauseUntil(TimeCount wakeTime);
void Thread_yield(void);
// Gives the processor to any other thread ready to run, and returns at once
// when there is none: for a loop whose frames run late, which must let the
// renderer and the mixer in without falling further behind. Not a delay
// (neither count below moves): it takes no time on any clock.
void Thread_yieldNow(void);
// How many times the calling thread has called Thread_yieldNow.
uint32_t Clock_yieldCount(void);
// The sleeps run deferred work (queued callbacks and due alarms, through
// Async_process) before every wait, never wait past the next alarm, and wait
// single milliseconds while callbacks are queued. They return the TimeCount
// reached.
TimeCount Thread_sleep(TimeCount ticks);
TimeCount Thread_sleepUntil(TimeCount wakeTime);

// How many delays the clock has served on the calling thread: a caller that
// sees the count unchanged across some work knows that the work never slept
// and kept no pace of its own. Thread_sleep and Thread_sleepUntil count one
// even when their time had already passed: their caller keeps its own pace.
uint32_t Clock_delayCount(void);
// How many times the calling thread really waited: Clock_delayCount less
// the sleeps whose time had already passed. A count unchanged across work
// whose delay count moved tells a late frame, which never gave up the
// processor.
uint32_t Clock_waitCount(void);

// Any thread: input arrived for the game (a key, a button, typed text, a
// window event). Wakes a thread in Thread_sleepUntilInput.
void InputWake_post(void);
// Like Thread_sleepUntil, but returns as soon as an input wake is posted;
// a wake posted since the last call makes it return at once. Returns
// whether input woke it.
bool Thread_sleepUntilInput(TimeCount wakeTime);
// Takes an input wake posted since the last wait: true when there was one.
// For a wait of another kind (a socket poll), which input cannot end.
bool InputWake_take(void);
