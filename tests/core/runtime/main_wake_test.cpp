// The main loop's sleep between passes: a posted wake is never lost, a wake
// from another thread ends the wait early, and a busy producer wakes the
// waiter once.
#include "core/runtime/main_wake.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace main_wake_test {

namespace {

using Clock = std::chrono::steady_clock;

struct MainWakeTest : testing::Test {
    void SetUp() override
    {
        MainWake_setWaiter(nullptr);
        MainWake_wait(0);  // forget a wake left by another test
    }
    void TearDown() override { MainWake_setWaiter(nullptr); }
};

TEST_F(MainWakeTest, AWakePostedBeforeTheWaitEndsItAtOnce)
{
    MainWake_post();
    const auto start = Clock::now();
    EXPECT_TRUE(MainWake_wait(5000));
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
}

TEST_F(MainWakeTest, WithoutAWakeTheWaitLastsItsLimit)
{
    const auto start = Clock::now();
    EXPECT_FALSE(MainWake_wait(30));
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(25));
}

TEST_F(MainWakeTest, AWakeFromAnotherThreadEndsALongWait)
{
    std::thread poster([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        MainWake_post();
    });
    const auto start = Clock::now();
    EXPECT_TRUE(MainWake_wait(10000));
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
    poster.join();
}

std::atomic<int> g_wakes{0};
std::vector<uint32_t> g_waits;

TEST_F(MainWakeTest, ManyPostsBetweenTwoWaitsWakeTheWaiterOnce)
{
    static const MainWakeWaiter recording = {[](uint32_t ms) { g_waits.push_back(ms); }, [] { ++g_wakes; }};
    g_wakes = 0;
    g_waits.clear();
    MainWake_setWaiter(&recording);
    for (int i = 0; i < 100; ++i)
        MainWake_post();
    EXPECT_EQ(g_wakes.load(), 1);
    EXPECT_TRUE(MainWake_wait(500));
    EXPECT_TRUE(g_waits.empty()) << "a posted wake needs no wait";
    EXPECT_FALSE(MainWake_wait(500));
    EXPECT_EQ(g_waits, std::vector<uint32_t>{500});
    MainWake_post();
    EXPECT_EQ(g_wakes.load(), 2);
}

}  // namespace

}  // namespace main_wake_test
