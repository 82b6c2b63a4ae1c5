// A manual clock for tests: time moves only when the test advances it, and a
// delay advances it by the delay (so sleeps return at once).
#pragma once

#include <cstdint>

namespace fakes {

// Installs the manual clock at `startMs` while alive; restores the default clock
// when destroyed. Only one may be alive at a time.
class ManualClock {
public:
    explicit ManualClock(uint32_t startMs = 1000);
    ~ManualClock();
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    void advanceMs(uint32_t ms);
    void setMs(uint32_t ms);
    uint32_t nowMs() const;
    // Total of all delays asked for since construction.
    uint64_t delayedMs() const;
    // Each later delay lasts this much longer than asked, as a busy machine's
    // sleeps do.
    void setOversleepMs(uint32_t ms);
};

}  // namespace fakes
