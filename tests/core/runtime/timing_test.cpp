#include "core/runtime/timing.h"

#include <gtest/gtest.h>

#include "fakes/manual_clock.h"

TEST(TimeCount, ConvertsMillisecondsToTicks)
{
    struct Case { uint32_t ms; TimeCount ticks; };
    const Case cases[] = {{0, 0}, {1, 0}, {2, 1}, {1000, 840}, {1500, 1260}, {2999, 2519}};
    fakes::ManualClock clock(0);
    for (const Case& c : cases) {
        clock.setMs(c.ms);
        EXPECT_EQ(TimeCount_now(), c.ticks) << c.ms << " ms";
    }
}
