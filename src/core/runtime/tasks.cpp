#include "core/runtime/tasks.h"

#include <atomic>

#include "core/runtime/log.h"
#include "core/runtime/sync.h"
#include "core/runtime/threads.h"
#include "core/runtime/timing.h"

struct Task {
    Mutex* lock;  // "task manager lock"
    std::atomic<uint32_t> state;
    const char* name;
    TaskFunction func;
    // The thread running the task; null when none. While StartTask waits for
    // the spawn it holds kStarting, so a task that finishes before StartTask
    // returns is not given its (already ended) thread afterwards.
    std::atomic<Thread*> thread;
};

namespace {

Task g_tasks[MAX_TASKS];
char g_startingMarker;
Thread* const kStarting = reinterpret_cast<Thread*>(&g_startingMarker);

int TaskEntry(void* data)
{
    Task* task = static_cast<Task*>(data);
    return task->func(task);
}

template <typename Op>
uint32_t ChangeState(Task* task, uint32_t bits, Op op)
{
    MutexGuard guard(task->lock);
    uint32_t old = task->state.load();
    task->state.store(op(old));
    return old & bits;
}

}  // namespace

void InitTaskSystem(void)
{
    for (Task& task : g_tasks) {
        task.lock = Mutex_create("task manager lock", 9);
        task.state.store(0);
        task.name = nullptr;
        task.func = nullptr;
        task.thread.store(nullptr);
    }
}

void UninitTaskSystem(void)
{
    for (Task& task : g_tasks) {
        Mutex_destroy(task.lock);
        task.lock = nullptr;
    }
}

Task* StartTask(TaskFunction func, uint32_t stackSize, const char* name)
{
    for (Task& task : g_tasks) {
        if (Task_setState(&task, TASK_INUSE))
            continue;
        // An exit request left from the slot's previous task is dropped.
        ChangeState(&task, TASK_INUSE, [](uint32_t s) { return s & TASK_INUSE; });
        task.name = name;
        task.func = func;
        task.thread.store(kStarting);
        Thread* thread = SpawnThread(TaskEntry, &task, stackSize, name);
        Thread* expected = kStarting;
        task.thread.compare_exchange_strong(expected, thread);
        if (!thread) {
            LogMessage(log_Error, "Task error!  Could not start the thread of task '%s'.", name);
            Task_clearState(&task, TASK_INUSE);
            return nullptr;
        }
        return &task;
    }
    LogMessage(log_Error, "Task error!  Task array exhausted.  Check for thread leaks.");
    return nullptr;
}

void FinishTask(Task* task)
{
    // The slot is freed and its thread forgotten in one step under the slot's
    // lock: StopTask waits for the thread to be forgotten, and once it has
    // seen that, the finishing thread no longer touches the slot.
    uint32_t wasInUse;
    {
        MutexGuard guard(task->lock);
        wasInUse = task->state.load() & TASK_INUSE;
        task->state.store(task->state.load() & ~TASK_INUSE);
        task->thread.store(nullptr);
    }
    if (!wasInUse)
        LogMessage(log_Debug, "Task error!  Attempted to FinishTask '%s'... but it was already done!", task->name);
}

void StopTask(Task* task)
{
    // Read under the lock too: a task that was asked to stop and woken
    // before this call may have finished already, and must have let go of
    // its slot's lock before this returns.
    Thread* original;
    {
        MutexGuard guard(task->lock);
        original = task->thread.load();
    }
    if (!original)
        return;
    Task_setState(task, TASK_EXIT);
    // A task that does not end is a fault worth naming in the log: the wait
    // goes on, but whoever reads the log sees which task holds it up.
    const TimeCount warnAt = TimeCount_now() + 5 * ONE_SECOND;
    bool warned = false;
    for (;;) {
        if (!warned && static_cast<int32_t>(TimeCount_now() - warnAt) >= 0) {
            warned = true;
            LogMessage(log_Warning, "Task '%s' has not ended 5 seconds after it was asked to stop.", task->name);
        }
        {
            // Read under the lock, so the finishing thread has let go of it
            // before this returns and the caller tears anything down.
            MutexGuard guard(task->lock);
            if (task->thread.load() != original)
                return;
        }
        Thread_yield();
    }
}

uint32_t Task_setState(Task* task, uint32_t bits)
{
    return ChangeState(task, bits, [bits](uint32_t s) { return s | bits; });
}

uint32_t Task_clearState(Task* task, uint32_t bits)
{
    return ChangeState(task, bits, [bits](uint32_t s) { return s & ~bits; });
}

uint32_t Task_toggleState(Task* task, uint32_t bits)
{
    return ChangeState(task, bits, [bits](uint32_t s) { return s ^ bits; });
}

uint32_t Task_readState(Task* task, uint32_t bits) { return task->state.load() & bits; }

const char* Task_name(const Task* task) { return task->name; }
