#include "core/runtime/timing.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

#include "fakes/manual_clock.h"

namespace timing_test {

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

// The program clock's first readings, taken by several threads at once as a
// process starts (the sound tasks and the game thread do just that), all
// count from one start: none runs ahead of a reading taken after them. Each
// child process is a fresh start.
TEST(ProgramClock, FirstReadingsFromManyThreadsAtOnceShareOneStart)
{
    constexpr int kProcesses = 40;
    constexpr int kThreads = 4;
    int bad = 0;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::atomic<bool> go{false};
            uint32_t readings[kThreads] = {};
            std::vector<std::thread> threads;
            for (int t = 0; t < kThreads; ++t)
                threads.emplace_back([&, t] {
                    while (!go.load()) {
                    }
                    readings[t] = Clock_getTicksMs();
                });
            go.store(true);
            for (std::thread& t : threads)
                t.join();
            const uint32_t after = Clock_getTicksMs();
            for (uint32_t r : readings)
                if (r > after)
                    _exit(1);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            ++bad;
    }
    EXPECT_EQ(bad, 0) << "of " << kProcesses << " starts, " << bad << " had a reading from another clock";
}

}  // namespace timing_test
