// Alarms: callbacks due at a time on the millisecond clock
// (Clock_getTicksMs), kept in a min-heap by due time. Alarms are added,
// cancelled and run on one thread (the game thread), which runs them from
// its sleeps; the heap has no lock.
#pragma once

#include <cstdint>

typedef void (*AlarmCallback)(void* arg);

struct Alarm;

void Alarm_init(void);
// Frees every pending alarm without running it, then the heap.
void Alarm_uninit(void);
Alarm* Alarm_addAt(uint32_t dueMs, AlarmCallback callback, void* arg);
// Due at the clock's milliseconds + delayMs (32-bit wrap-around).
Alarm* Alarm_addAfter(uint32_t delayMs, AlarmCallback callback, void* arg);
// Removes and frees an alarm that has not run yet.
void Alarm_cancel(Alarm* alarm);
// Runs the earliest alarm when it is due; true when one ran.
bool Alarm_runOneDue(void);
// Due time of the earliest alarm, or 0xFFFFFFFF when none is pending.
uint32_t Alarm_nextDueTime(void);
// The number of pending alarms.
int Alarm_count(void);

// Deferred work of both kinds: runs every queued callback, then one due
// alarm, and repeats while an alarm ran.
void Async_process(void);
// 1 when callbacks are queued, else Alarm_nextDueTime (milliseconds).
uint32_t Async_nextDueTime(void);
