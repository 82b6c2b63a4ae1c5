/*
 * Runs callbacks at set times on the millisecond clock. Pending alarms sit in one shared min-heap
 * ordered by due time, so a look at the first tells whether anything is due. An alarm stays in the
 * heap until it is popped and run, cancelled or dropped at shutdown, and is freed in each case.
 * Async_process ties this to the callback queue.
 */
#include "core/runtime/alarms.h"

#include "core/runtime/callbacks.h"
#include "core/runtime/heap.h"
#include "core/runtime/memory.h"
#include "core/runtime/timing.h"

struct Alarm {
    uint32_t heapIndex;  // kept by the heap; must stay the first field
    uint32_t due;
    AlarmCallback callback;
    void* arg;
};

static Heap* g_alarmHeap;

// Compares instead of subtracting, since a 32-bit difference can have the wrong sign as an int.
static int CompareAlarmDue(const void* a, const void* b)
{
    uint32_t da = static_cast<const Alarm*>(a)->due;
    uint32_t db = static_cast<const Alarm*>(b)->due;
    return da < db ? -1 : (da > db ? 1 : 0);
}

void Alarm_init(void)
{
    if (!g_alarmHeap)
        g_alarmHeap = Heap_new(CompareAlarmDue, 4, 4, 0.8);
}

void Alarm_uninit(void)
{
    if (!g_alarmHeap)
        return;
    while (Heap_hasMore(g_alarmHeap))
        HFree(Heap_pop(g_alarmHeap));
    Heap_delete(g_alarmHeap);
    g_alarmHeap = nullptr;
}

Alarm* Alarm_addAt(uint32_t dueMs, AlarmCallback callback, void* arg)
{
    Alarm* alarm = static_cast<Alarm*>(HMalloc(sizeof(Alarm)));
    alarm->heapIndex = 0;
    alarm->due = dueMs;
    alarm->callback = callback;
    alarm->arg = arg;
    Alarm_init();  // an alarm set before start-up finished still lands in a heap
    Heap_add(g_alarmHeap, alarm);
    return alarm;
}

Alarm* Alarm_addAfter(uint32_t delayMs, AlarmCallback callback, void* arg)
{
    return Alarm_addAt(Clock_getTicksMs() + delayMs, callback, arg);
}

void Alarm_cancel(Alarm* alarm)
{
    if (!g_alarmHeap)
        return;
    Heap_remove(g_alarmHeap, alarm);
    HFree(alarm);
}

bool Alarm_runOneDue(void)
{
    if (!g_alarmHeap || !Heap_hasMore(g_alarmHeap))
        return false;
    const Alarm* first = static_cast<const Alarm*>(Heap_first(g_alarmHeap));
    if (Clock_getTicksMs() < first->due)
        return false;
    Alarm* alarm = static_cast<Alarm*>(Heap_pop(g_alarmHeap));
    // The alarm is out of the heap by now, so the callback may add alarms, but it must not cancel
    // this one, which is freed right after.
    alarm->callback(alarm->arg);
    HFree(alarm);
    return true;
}

uint32_t Alarm_nextDueTime(void)
{
    if (!g_alarmHeap || !Heap_hasMore(g_alarmHeap))
        return 0xFFFFFFFFu;
    return static_cast<const Alarm*>(Heap_first(g_alarmHeap))->due;
}

int Alarm_count(void) { return g_alarmHeap ? static_cast<int>(Heap_count(g_alarmHeap)) : 0; }

void Async_process(void)
{
    do {
        Callback_process();
    } while (Alarm_runOneDue());
}

uint32_t Async_nextDueTime(void)
{
    // Queued callbacks are due at once, so a time near the clock's start stands for them.
    if (Callback_havePending())
        return 1;
    return Alarm_nextDueTime();
}
