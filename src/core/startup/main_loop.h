// The main thread's loop after start-up, and the ordered shut-down.
#pragma once

#include <atomic>

#include "core/runtime/timing.h"

// Passes the loop still makes after a quit request while the game thread runs.
constexpr int QUIT_PASS_LIMIT = 2000;
// The longest wait between passes after a quit request, in milliseconds.
constexpr uint32_t QUIT_PASS_WAIT_MS = 1;
// Pause before each pass while the application is inactive.
constexpr TimeCount INACTIVE_PAUSE = 210;

// Shut-down waits at most this many 1 ms yields for ended threads to be joined.
constexpr int THREAD_JOIN_PASSES = 2000;

// One pass: pump events, poll the global hot keys, serve thread requests,
// execute the queued draw commands.
void RunMainLoopPass(void);

// Loops until the game thread has finished, or until QUIT_PASS_LIMIT passes
// after a quit request. Between passes it sleeps until it has work again
// (the idleWaitLimit service says for how long at most). Returns whether the
// game thread has finished.
bool RunMainLoop(void);

// Set while RunMainLoop runs.
extern std::atomic<bool> g_mainLoopRunning;

// For an exit from another thread (the exit handlers free what the
// renderer reads): asks the main loop to stop drawing and waits until it has
// stopped, at most two seconds. On the main thread it only marks the loop
// stopped.
void StopMainLoopForExit(void);

// Shuts every subsystem down in order; only once the game thread has finished.
// The thread system and memory stay up when a thread could not be joined.
void ShutDownSubsystems(void);
