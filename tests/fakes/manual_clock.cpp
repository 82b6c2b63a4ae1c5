/*
 * Keeps the time, the delay total and the oversleep in file-wide atomics, since the clock source's
 * plain functions carry no object; the constructor resets all three before installing the source.
 */
#include "fakes/manual_clock.h"

#include <atomic>

#include "core/runtime/timing.h"

namespace fakes {

static std::atomic<uint32_t> g_nowMs{0};
static std::atomic<uint64_t> g_delayed{0};
static std::atomic<uint32_t> g_oversleep{0};

static uint32_t ManualTicks(void) { return g_nowMs.load(); }
static void ManualDelay(uint32_t ms)
{
    // With an oversleep of 3, a delay of 10 moves the clock by 13 but adds 10 to the total; a zero
    // delay moves nothing.
    g_nowMs.fetch_add(ms + (ms ? g_oversleep.load() : 0));
    g_delayed.fetch_add(ms);
}

static const ClockSource kManual = {ManualTicks, ManualDelay, nullptr};

ManualClock::ManualClock(uint32_t startMs)
{
    g_nowMs = startMs;
    g_delayed = 0;
    g_oversleep = 0;
    Clock_setSource(&kManual);
}

ManualClock::~ManualClock() { Clock_setSource(nullptr); }

void ManualClock::advanceMs(uint32_t ms) { g_nowMs.fetch_add(ms); }
void ManualClock::setMs(uint32_t ms) { g_nowMs = ms; }
uint32_t ManualClock::nowMs() const { return g_nowMs.load(); }
uint64_t ManualClock::delayedMs() const { return g_delayed.load(); }
void ManualClock::setOversleepMs(uint32_t ms) { g_oversleep = ms; }

}  // namespace fakes
