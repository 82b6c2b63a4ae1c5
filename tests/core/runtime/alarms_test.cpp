// Sleeps, alarms and queued callbacks on the manual clock.
#include "core/runtime/alarms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/runtime/callbacks.h"
#include "core/runtime/timing.h"
#include "fakes/manual_clock.h"

namespace alarms_test {

namespace {

class DeferredWork : public ::testing::Test {
protected:
    void SetUp() override
    {
        Alarm_init();
        Callback_init();
        trace.clear();
    }
    void TearDown() override
    {
        Alarm_uninit();
        Callback_uninit();
    }

    fakes::ManualClock clock{1000};
    static std::vector<std::string> trace;
    static uint32_t ranAtMs;

    // Callbacks that leave a mark in the trace.
    static void Mark(void* text) { trace.push_back(static_cast<const char*>(text)); }
    static void MarkTime(void* text)
    {
        Mark(text);
        ranAtMs = Clock_getTicksMs();
    }
};

std::vector<std::string> DeferredWork::trace;
uint32_t DeferredWork::ranAtMs;

TEST(Timing, PausesAskForTheRightDelays)
{
    fakes::ManualClock clock(1000);
    Thread_pause(840);
    EXPECT_EQ(clock.nowMs(), 2000u);
    Thread_pause(1);  // 1000/840 truncates to 1 ms
    EXPECT_EQ(clock.nowMs(), 2001u);
    Thread_pauseUntil(0);  // in the past: one millisecond
    EXPECT_EQ(clock.nowMs(), 2002u);
    Thread_yield();
    EXPECT_EQ(clock.nowMs(), 2003u);
    clock.setMs(3000);  // 2520 ticks
    Thread_pauseUntil(2520 + 84);
    EXPECT_EQ(clock.nowMs(), 3100u);
    // A frame of 20 ticks (23.8 ms) is one sleep that ends on the first
    // millisecond reading it, not 23 ms and then one more.
    const uint32_t delays = Clock_delayCount();
    Thread_sleepUntil(TimeCount_now() + 20);
    EXPECT_EQ(Clock_delayCount(), delays + 1);
    EXPECT_EQ(clock.nowMs(), 3124u);
    EXPECT_EQ(TimeCount_now(), 2604u + 20);
    EXPECT_EQ(MsToTimeCount(0xFFFFFFFFu), 3607772527u);
}

TEST(TimeCountConversion, FirstMillisecondOfATickIsTheFirstThatReadsIt)
{
    // Every tick of three seconds: at the millisecond given the clock reads
    // the tick, a millisecond earlier it does not yet.
    for (TimeCount t = 1; t < 3 * ONE_SECOND; ++t) {
        const uint32_t ms = TimeCountToFirstMs(t);
        ASSERT_GE(MsToTimeCount(ms), t) << t;
        ASSERT_LT(MsToTimeCount(ms - 1), t) << t;
    }
    EXPECT_EQ(TimeCountToFirstMs(0), 0u);
    EXPECT_EQ(TimeCountToFirstMs(891), 1061u);  // 1060 ms reads tick 890
    EXPECT_EQ(TimeCountToFirstMs(3607772527u), 0xFFFFFFFFu);  // the last tick the clock reaches
}

TEST_F(DeferredWork, SleepZeroRunsPendingWorkOnceAndReturns)
{
    Callback_add(Mark, const_cast<char*>("cb"));
    EXPECT_EQ(Thread_sleep(0), 840u);
    EXPECT_EQ(trace, std::vector<std::string>{"cb"});
    EXPECT_EQ(clock.delayedMs(), 0u);
}

TEST_F(DeferredWork, SleepWithNothingPendingWaitsItsOwnTime)
{
    EXPECT_EQ(Alarm_nextDueTime(), 0xFFFFFFFFu);
    EXPECT_EQ(Async_nextDueTime(), 0xFFFFFFFFu);
    TimeCount reached = Thread_sleep(840);
    EXPECT_EQ(reached, 1680u);
    EXPECT_EQ(clock.nowMs(), 2000u);
}

TEST_F(DeferredWork, AlarmRunsInsideTheSleepWhichStillLastsFully)
{
    Alarm_addAfter(50, MarkTime, const_cast<char*>("alarm"));
    EXPECT_EQ(Alarm_nextDueTime(), 1050u);
    TimeCount reached = Thread_sleep(ONE_SECOND);
    EXPECT_EQ(trace, std::vector<std::string>{"alarm"});
    EXPECT_EQ(ranAtMs, 1050u) << "the sleep wakes for the alarm, not later";
    EXPECT_GE(reached, 1680u);
    EXPECT_LE(clock.nowMs(), 2002u);
    EXPECT_EQ(Alarm_count(), 0);
}

TEST_F(DeferredWork, PendingCallbacksAreServedEveryMillisecond)
{
    // A callback that queues itself again waits for the next processing; the
    // sleep then wakes after single milliseconds for it, not at its target.
    static std::vector<uint32_t> times;
    times.clear();
    struct Again {
        static void Run(void*)
        {
            times.push_back(Clock_getTicksMs());
            if (times.size() < 4)
                Callback_add(Run, nullptr);
        }
    };
    Callback_add(Again::Run, nullptr);
    TimeCount reached = Thread_sleep(100);
    EXPECT_EQ(times, (std::vector<uint32_t>{1000, 1001, 1002, 1003}));
    EXPECT_EQ(reached, 940u) << "the sleep still waits out the rest";
    EXPECT_LE(clock.nowMs(), 1121u);
}

TEST_F(DeferredWork, EqualAlarmsRunInOnePassWithCallbacksBeforeEach)
{
    struct AlarmMark {
        static void Run(void* name)
        {
            Mark(name);
            // Its follow-up callback runs before the next alarm.
            Callback_add(Mark, const_cast<char*>(std::string(static_cast<const char*>(name)) == "A" ? "a" : "b"));
        }
    };
    Alarm_addAt(1200, AlarmMark::Run, const_cast<char*>("A"));
    Alarm_addAt(1200, AlarmMark::Run, const_cast<char*>("B"));
    Alarm_addAt(1201, AlarmMark::Run, const_cast<char*>("C"));
    Callback_add(Mark, const_cast<char*>("pre"));
    clock.setMs(1200);
    Async_process();
    const std::vector<std::string> ab = {"pre", "A", "a", "B", "b"};
    const std::vector<std::string> ba = {"pre", "B", "b", "A", "a"};
    EXPECT_TRUE(trace == ab || trace == ba);
    EXPECT_EQ(Alarm_count(), 1) << "the alarm due later waits";
    EXPECT_EQ(Alarm_nextDueTime(), 1201u);
}

TEST_F(DeferredWork, CancelledAlarmNeverRuns)
{
    Alarm* early = Alarm_addAt(1100, Mark, const_cast<char*>("early"));
    Alarm_addAt(1300, Mark, const_cast<char*>("late"));
    Alarm_addAt(1200, Mark, const_cast<char*>("middle"));
    Alarm_cancel(early);
    EXPECT_EQ(Alarm_nextDueTime(), 1200u);
    clock.setMs(5000);
    Async_process();
    EXPECT_EQ(trace, (std::vector<std::string>{"middle", "late"}));
    // Pending alarms are freed at uninit without running.
    Alarm_addAfter(10, Mark, const_cast<char*>("never"));
}

TEST_F(DeferredWork, AlarmTimeWrapsAround)
{
    clock.setMs(0xFFFFFFF0u);
    Alarm_addAfter(0x20, Mark, const_cast<char*>("x"));
    EXPECT_EQ(Alarm_nextDueTime(), 0x10u);
}

TEST_F(DeferredWork, CallbacksAddedWhileProcessingWaitForTheNextCall)
{
    Callback_add([](void*) {
        Mark(const_cast<char*>("first"));
        Callback_add(Mark, const_cast<char*>("added"));
    }, nullptr);
    Callback_add(Mark, const_cast<char*>("second"));
    EXPECT_EQ(Async_nextDueTime(), 1u);
    Callback_process();
    EXPECT_EQ(trace, (std::vector<std::string>{"first", "second"}));
    EXPECT_TRUE(Callback_havePending());
    Callback_process();
    EXPECT_EQ(trace, (std::vector<std::string>{"first", "second", "added"}));
    EXPECT_FALSE(Callback_havePending());
}

TEST_F(DeferredWork, NestedProcessingRunsOnlyWhatWasQueuedBeforeIt)
{
    Callback_add([](void*) {
        Mark(const_cast<char*>("A"));
        Callback_add(Mark, const_cast<char*>("C"));
        Callback_process();  // runs B and C
    }, nullptr);
    Callback_add([](void*) {
        Mark(const_cast<char*>("B"));
        Callback_add(Mark, const_cast<char*>("D"));  // after the inner call began
    }, nullptr);
    Callback_process();
    EXPECT_EQ(trace, (std::vector<std::string>{"A", "B", "C"}));
    Callback_process();
    EXPECT_EQ(trace, (std::vector<std::string>{"A", "B", "C", "D"}));
}

TEST_F(DeferredWork, RemoveFixesTailAndEndMarker)
{
    CallbackEntry* a = Callback_add(Mark, const_cast<char*>("a"));
    CallbackEntry* b = Callback_add(Mark, const_cast<char*>("b"));
    EXPECT_TRUE(Callback_remove(b));  // the tail
    EXPECT_FALSE(Callback_remove(b));
    Callback_add(Mark, const_cast<char*>("c"));
    EXPECT_TRUE(Callback_remove(a));  // the head
    Callback_process();
    EXPECT_EQ(trace, (std::vector<std::string>{"c"}));

    // Removing the last entry of a processing run in progress ends the run
    // at its predecessor.
    trace.clear();
    static CallbackEntry* last;
    Callback_add([](void*) {
        Mark(const_cast<char*>("x"));
        EXPECT_TRUE(Callback_remove(last));
    }, nullptr);
    Callback_add(Mark, const_cast<char*>("y"));
    last = Callback_add(Mark, const_cast<char*>("z"));
    Callback_process();
    EXPECT_EQ(trace, (std::vector<std::string>{"x", "y"}));
    EXPECT_FALSE(Callback_havePending());
    Callback_add(Mark, const_cast<char*>("w"));  // the tail is sound again
    Callback_process();
    EXPECT_EQ(trace, (std::vector<std::string>{"x", "y", "w"}));
}

TEST_F(DeferredWork, UninitFreesQueuedEntries)
{
    Callback_add(Mark, const_cast<char*>("dropped"));
    Callback_uninit();
    Callback_init();
    EXPECT_FALSE(Callback_havePending());
    Callback_process();
    EXPECT_TRUE(trace.empty());
}

}  // namespace

}  // namespace alarms_test
