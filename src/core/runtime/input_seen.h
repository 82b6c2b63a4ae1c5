// How far in time the game thread's view of the keys reaches. The main
// thread drains the window system's events; a key that went up is known to
// be up only once a drain has read its release. While the main thread is
// busy between drains (drawing a large batch, saving a screenshot, or
// simply kept off the processor by other work), a key tapped just before
// still reads as held, although nothing is known of it after the last
// drain. Key repeat measures a held key against this time, so that a tap is
// never taken for a hold because the drain of its release came late.
#pragma once

#include "core/runtime/timing.h"

// Main thread: the main loop runs (or ends); while it does not, InputSeenUntil
// is the time now.
void InputSeen_setMainLoop(bool running);
// Main thread: a drain of the events ended at `now`.
void InputSeen_drained(TimeCount now);
// Main thread: it waits for work (`idle` true; any event wakes it, so the
// keys are as they read), or it woke (false). The keys read as they are
// until the next drain is stamped (InputSeen_drained).
void InputSeen_setIdle(bool idle);
// Any thread: the time up to which the keys are known, `now` at most: `now`
// while the main loop waits for events or does not run, else the end of its
// last drain.
TimeCount InputSeenUntil(TimeCount now);
