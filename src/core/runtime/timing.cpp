#include "core/runtime/timing.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "core/runtime/alarms.h"

// Milliseconds from the first reading. The start is set once, whichever
// thread reads first: SDL's own counter sets its start lazily and, read first
// by two threads at once, can hand one of them the wall-clock time, which
// puts a task's next wake-up weeks away.
static uint32_t SteadyTicks(void)
{
    static const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}
static void SdlDelay(uint32_t ms) { SDL_Delay(ms); }

// Set by the first input wake since the last wait; only that post touches
// the semaphore, so a burst of events costs one atomic exchange each.
static std::atomic<bool> g_inputPosted{false};

static SDL_sem* InputSemaphore(void)
{
    // Created by whichever thread gets here first; lives as long as the process.
    static SDL_sem* const sem = SDL_CreateSemaphore(0);
    return sem;
}

static void SemaphoreWait(uint32_t ms)
{
    if (SDL_sem* sem = InputSemaphore())
        SDL_SemWaitTimeout(sem, ms);
    else
        SDL_Delay(ms);
}

static const ClockSource kDefaultClock = {SteadyTicks, SdlDelay, SemaphoreWait};
static std::atomic<const ClockSource*> g_clock{&kDefaultClock};
// Counted per thread: only the thread's own sleeps say that its work slept.
static thread_local uint32_t g_delays = 0;
// The waits the thread really served (a sleep to a time already passed
// counts in g_delays alone).
static thread_local uint32_t g_waits = 0;
static thread_local uint32_t g_yields = 0;

void Clock_setSource(const ClockSource* source) { g_clock.store(source ? source : &kDefaultClock); }
uint32_t Clock_getTicksMs(void) { return g_clock.load()->getTicksMs(); }
void Clock_delayMs(uint32_t ms)
{
    ++g_delays;
    ++g_waits;
    g_clock.load()->delayMs(ms);
}
uint32_t Clock_delayCount(void) { return g_delays; }
uint32_t Clock_waitCount(void) { return g_waits; }

void InputWake_post(void)
{
    if (!g_inputPosted.exchange(true))
        if (SDL_sem* sem = InputSemaphore())
            SDL_SemPost(sem);
}

// Takes a posted wake, and the semaphore counts that posts left behind.
static bool TakeInputWake(void)
{
    const bool posted = g_inputPosted.exchange(false);
    if (posted)
        if (SDL_sem* sem = InputSemaphore())
            while (SDL_SemTryWait(sem) == 0) {
            }
    return posted;
}

bool InputWake_take(void) { return TakeInputWake(); }

void InitTimeSystem(void) { (void)Clock_getTicksMs(); }
void UninitTimeSystem(void) {}

TimeCount MsToTimeCount(uint32_t ms) { return ms / 1000 * ONE_SECOND + (ms % 1000) * ONE_SECOND / 1000; }

uint32_t TimeCountToFirstMs(TimeCount ticks)
{
    return ticks / ONE_SECOND * 1000 + ((ticks % ONE_SECOND) * 1000 + ONE_SECOND - 1) / ONE_SECOND;
}

static uint32_t TicksToMs(TimeCount ticks)
{
    return static_cast<uint32_t>(static_cast<uint64_t>(ticks) * 1000 / ONE_SECOND);
}

TimeCount TimeCount_now(void) { return MsToTimeCount(Clock_getTicksMs()); }

void Thread_pause(TimeCount ticks) { Clock_delayMs(TicksToMs(ticks)); }

// To the first millisecond that reads the wake time, in one sleep (the
// ticks' length in milliseconds, cut short, woke a millisecond early and
// slept a second time).
void Thread_pauseUntil(TimeCount wakeTime)
{
    const uint32_t nowMs = Clock_getTicksMs();
    if (MsToTimeCount(nowMs) < wakeTime)
        Clock_delayMs(TimeCountToFirstMs(wakeTime) - nowMs);
    else
        Clock_delayMs(1);
}

void Thread_yield(void) { Clock_delayMs(1); }

void Thread_yieldNow(void)
{
    ++g_yields;
    std::this_thread::yield();
}

uint32_t Clock_yieldCount(void) { return g_yields; }

static uint32_t TicksToMsUp(TimeCount ticks)
{
    return static_cast<uint32_t>((static_cast<uint64_t>(ticks) * 1000 + ONE_SECOND - 1) / ONE_SECOND);
}

bool Thread_sleepUntilInput(TimeCount wakeTime)
{
    for (;;) {
        Async_process();
        if (TakeInputWake())
            return true;
        const TimeCount now = TimeCount_now();
        if (now >= wakeTime)
            return false;
        // Never past the next alarm (with callbacks queued, a millisecond):
        // once it has run, the caller looks at what it changed.
        const TimeCount due = MsToTimeCount(Async_nextDueTime());
        const bool alarmFirst = due < wakeTime;
        const TimeCount until = alarmFirst ? due : wakeTime;
        const uint32_t ms = until > now ? TicksToMsUp(until - now) : 1;
        ++g_delays;
        ++g_waits;
        const ClockSource* clock = g_clock.load();
        if (clock->waitForWakeMs)
            clock->waitForWakeMs(ms);
        else
            clock->delayMs(ms);
        if (alarmFirst) {
            Async_process();
            return TakeInputWake();
        }
    }
}

TimeCount Thread_sleep(TimeCount ticks) { return Thread_sleepUntil(TimeCount_now() + ticks); }

TimeCount Thread_sleepUntil(TimeCount wakeTime)
{
    // A caller that sleeps to its own frame time keeps its own pace: a frame
    // that ran late and reaches its time already passed has still had its
    // wait, and a loop that adds an idle wait to passes that never waited
    // must not add one to it (that would hold every later frame late too).
    bool waited = false;
    for (;;) {
        Async_process();
        TimeCount now = TimeCount_now();
        if (now >= wakeTime) {
            if (!waited)
                ++g_delays;
            return now;
        }
        waited = true;
        // Wake for the next alarm or, with callbacks queued (due time 1 ms,
        // 0 ticks), after a single millisecond.
        TimeCount due = MsToTimeCount(Async_nextDueTime());
        Thread_pauseUntil(due < wakeTime ? due : wakeTime);
    }
}
