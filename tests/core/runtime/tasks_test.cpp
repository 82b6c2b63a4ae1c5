#include "core/runtime/tasks.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "core/runtime/log.h"
#include "core/runtime/threads.h"
#include "core/runtime/timing.h"
#include "fakes/thread_system_fixture.h"

namespace tasks_test {

namespace {

using fakes::WaitFor;

class TaskTest : public fakes::ThreadSystemTest {
protected:
    void SetUp() override
    {
        ThreadSystemTest::SetUp();
        SetLogLevel(log_Debug);
        InitTaskSystem();
    }
    void TearDown() override
    {
        EXPECT_TRUE(WaitFor([] { return Thread_pendingCount() == 0; })) << "threads left unjoined";
        UninitTaskSystem();
        ThreadSystemTest::TearDown();
    }
};

std::atomic<int> g_sawExitAtStart;
std::atomic<int> g_started;

// Runs until asked to stop.
int Worker(Task* task)
{
    if (Task_readState(task, TASK_EXIT))
        g_sawExitAtStart.fetch_add(1);
    g_started.fetch_add(1);
    while (!Task_readState(task, TASK_EXIT))
        SDL_Delay(1);
    FinishTask(task);
    return 0;
}

TEST_F(TaskTest, SixtyFifthTaskIsRefused)
{
    g_sawExitAtStart = 0;
    g_started = 0;
    std::vector<Task*> tasks;
    for (int i = 0; i < MAX_TASKS; ++i) {
        Task* t = StartTask(Worker, 0, "worker");
        ASSERT_NE(t, nullptr) << i;
        tasks.push_back(t);
    }
    EXPECT_EQ(StartTask(Worker, 0, "one too many"), nullptr);
    EXPECT_NE(Logged().find("Task error!  Task array exhausted.  Check for thread leaks."), std::string::npos);
    ASSERT_TRUE(WaitFor([] { return g_started.load() == MAX_TASKS; }));
    for (Task* t : tasks) {
        StopTask(t);
        ProcessThreadLifecycle();  // at most 8 ended threads may wait to be joined
    }
    EXPECT_TRUE(WaitFor([&] {
        for (Task* t : tasks)
            if (Task_readState(t, TASK_INUSE))
                return false;
        return true;
    }));
    EXPECT_EQ(g_sawExitAtStart.load(), 0);
}

TEST_F(TaskTest, NewTaskInAStoppedSlotDoesNotSeeTheOldExitRequest)
{
    g_sawExitAtStart = 0;
    g_started = 0;
    Task* first = StartTask(Worker, 0, "first");
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(WaitFor([] { return g_started.load() == 1; }));
    StopTask(first);
    EXPECT_EQ(Task_readState(first, TASK_EXIT), TASK_EXIT) << "the request stays in the finished slot";
    Task* second = StartTask(Worker, 0, "second");
    ASSERT_EQ(second, first) << "the slot is reused";
    EXPECT_STREQ(Task_name(second), "second");
    ASSERT_TRUE(WaitFor([] { return g_started.load() == 2; }));
    StopTask(second);
    EXPECT_EQ(g_sawExitAtStart.load(), 0);
}

int FinishesTwice(Task* task)
{
    FinishTask(task);
    FinishTask(task);
    return 0;
}

TEST_F(TaskTest, FinishingTwiceIsReportedOnce)
{
    Task* t = StartTask(FinishesTwice, 0, "twice");
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(WaitFor([] { return Thread_pendingCount() == 0; }));
    EXPECT_EQ(CountLogged("Task error!  Attempted to FinishTask 'twice'... but it was already done!"), 1);
    // StopTask of a finished task returns at once and asks nothing.
    StopTask(t);
    EXPECT_EQ(Task_readState(t, TASK_EXIT), 0u);
}

TEST_F(TaskTest, StateBitsReturnTheirPreviousValues)
{
    Task* t = StartTask(Worker, 0, "bits");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(Task_setState(t, 0x10 | TASK_INUSE), TASK_INUSE);
    EXPECT_EQ(Task_readState(t, 0x10), 0x10u);
    EXPECT_EQ(Task_toggleState(t, 0x30), 0x10u);
    EXPECT_EQ(Task_readState(t, 0x30), 0x20u);
    EXPECT_EQ(Task_clearState(t, 0x30), 0x20u);
    EXPECT_EQ(Task_readState(t, 0x30), 0u);
    StopTask(t);
}

// An owner that tears the task's slot down right after StopTask returns
// must find the task done with it: the slot already free, nothing of it
// still held by the finishing thread. StopTask here polls without sleeping,
// so it would catch a finishing thread half way.
TEST_F(TaskTest, StopTaskReturnsOnlyAfterTheTaskHasLeftItsSlot)
{
    static const ClockSource busyClock{[] { return static_cast<uint32_t>(SDL_GetTicks()); }, [](uint32_t) {}, nullptr};
    Clock_setSource(&busyClock);
    struct Restore {
        ~Restore() { Clock_setSource(nullptr); }
    } restore;
    int stillInUse = 0;
    for (int i = 0; i < 200; ++i) {
        g_started = 0;
        Task* t = StartTask(Worker, 0, "short");
        ASSERT_NE(t, nullptr);
        ASSERT_TRUE(WaitFor([] { return g_started.load() == 1; }));
        StopTask(t);
        if (Task_readState(t, TASK_INUSE))
            ++stillInUse;
        ASSERT_TRUE(WaitFor([] { return Thread_pendingCount() == 0; }));
    }
    EXPECT_EQ(stillInUse, 0) << "StopTask returned while the task still held its slot";
}

// A task asked to stop and woken by its owner (one that waits for work
// without a time-out) may leave before StopTask is called; StopTask must
// still return only after the task has let go of its slot's lock, so the
// owner may tear the task system down (the thread sanitizer's run of this
// suite sees the unlock and the teardown race otherwise).
TEST_F(TaskTest, StopTaskAfterTheTaskLeftOnItsOwnStillWaitsForItsLock)
{
    g_started = 0;
    Task* t = StartTask(Worker, 0, "asked early");
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(WaitFor([] { return g_started.load() == 1; }));
    Task_setState(t, TASK_EXIT);
    ASSERT_TRUE(WaitFor([t] { return Task_readState(t, TASK_INUSE) == 0; }));
    StopTask(t);
    // The owner's teardown, before the thread is joined.
    UninitTaskSystem();
    InitTaskSystem();
}

}  // namespace

}  // namespace tasks_test
