// How the main thread's loop sleeps while it has nothing to serve, and how
// other threads wake it: any thread that gives the main thread work (draws
// published in the draw-command queue, a thread to create or to join, a
// screen fade begun) posts a wake; the main loop, once a pass is done, waits
// until a wake was posted or a time limit has passed. A wake posted while the
// main thread is busy makes its next wait return at once, so none is lost.
#pragma once

#include <cstdint>

// A way of waiting that serves more than posted wakes (the video driver's
// event wait, which also returns for window and input events): wait(ms)
// blocks until wake() was called or ms milliseconds have passed; wake() is
// called from any thread.
struct MainWakeWaiter {
    void (*wait)(uint32_t ms);
    void (*wake)(void);
};

// Any thread: the main loop has something to serve.
void MainWake_post(void);
// Main thread: returns at once when a wake was posted since the last call,
// else waits up to ms milliseconds for one. Returns whether one was posted
// before it returned (a wait that ended by its time limit returns false).
bool MainWake_wait(uint32_t ms);
// Installs a waiter; null restores the plain one (a semaphore).
void MainWake_setWaiter(const MainWakeWaiter* waiter);
