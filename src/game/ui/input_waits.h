// Waits for input with a deadline: each polls every 21 ticks (running
// callbacks and alarms while it sleeps) and stops early, with result 0, at
// the deadline, on the abort or load flag of the activity word or on a quit
// request.
#pragma once

#include "core/runtime/timing.h"

constexpr TimeCount WAIT_NO_DEADLINE = ~TimeCount{0};

int AwaitInputReleaseUntil(TimeCount deadline, bool flush);
int AwaitAnyInputUntil(bool fresh, TimeCount deadline, bool flush);
int AwaitActionInputUntil(bool fresh, TimeCount deadline, bool flush);
// Timeouts in ticks from now; -1 for none.
int AwaitAnyInput(bool fresh, int timeout, bool flush);
int AwaitActionInput(bool fresh, int timeout, bool flush);
int AwaitInputRelease(int timeout, bool flush);
