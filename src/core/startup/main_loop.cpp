#include "core/startup/main_loop.h"

#include <atomic>

#include "core/content/content_dirs.h"
#include "core/runtime/memory.h"
#include "core/runtime/alarms.h"
#include "core/runtime/callbacks.h"
#include "core/runtime/input_seen.h"
#include "core/runtime/log.h"
#include "core/runtime/main_wake.h"
#include "core/runtime/tasks.h"
#include "core/startup/startup_globals.h"
#include "core/startup/startup_services.h"
#include "core/runtime/threads.h"

namespace {

std::atomic<bool> g_renderingStopRequested{false};
std::atomic<bool> g_renderingStopped{false};
thread_local bool t_isMainLoopThread = false;

// The main loop stops here for good once an exit elsewhere asked it to: the
// process ends under it.
void ParkIfRenderingStopped(void)
{
    if (!g_renderingStopRequested.load())
        return;
    g_renderingStopped = true;
    for (;;)
        Thread_pause(1000);
}

}  // namespace

void StopMainLoopForExit(void)
{
    g_renderingStopRequested = true;
    if (t_isMainLoopThread || !g_mainLoopRunning.load())
        return;
    MainWake_post();
    // The main loop stops at its next pass; a pass drawing a large batch is
    // given two seconds.
    for (int i = 0; i < 2000 && !g_renderingStopped.load() && g_mainLoopRunning.load(); ++i)
        Thread_pause(1);
}

void RunMainLoopPass(void)
{
    ParkIfRenderingStopped();
    const StartupServices& s = StartupServices_current();
    if (s.pumpEvents) {
        s.pumpEvents();
        InputSeen_drained(TimeCount_now());
    }
    CallIfSet(s.pollGlobalHotkeys);
    ProcessThreadLifecycle();
    CallIfSet(s.processDrawQueue);
}

// Sleeps until another thread gives the loop work (draws to present, a
// thread to create or join, a fade to show), an event arrives or the graphics'
// limit passes. Passes after a quit request keep a 1 ms pace, so that their
// limit gives the game thread about two seconds to end.
static void WaitForWork(bool quitting)
{
    const StartupServices& s = StartupServices_current();
    if (!s.idleWaitLimit)
        return;
    const uint32_t limit = s.idleWaitLimit();
    InputSeen_setIdle(true);
    MainWake_wait(quitting && limit > QUIT_PASS_WAIT_MS ? QUIT_PASS_WAIT_MS : limit);
    InputSeen_setIdle(false);
}

std::atomic<bool> g_mainLoopRunning{false};

bool RunMainLoop(void)
{
    t_isMainLoopThread = true;
    g_mainLoopRunning = true;
    InputSeen_setMainLoop(true);
    struct Done {
        ~Done()
        {
            InputSeen_setMainLoop(false);
            g_mainLoopRunning = false;
        }
    } done;
    int quitPasses = 0;
    while (!g_gameThreadDone.load()) {
        if (QuitRequested.load()) {
            CallIfSet(StartupServices_current().requestGameAbort);
            ++quitPasses;
            RunMainLoopPass();
            if (quitPasses >= QUIT_PASS_LIMIT)
                break;
            if (!g_gameThreadDone.load())
                WaitForWork(true);
            continue;
        }
        if (!g_applicationActive.load())
            Thread_pause(INACTIVE_PAUSE);
        RunMainLoopPass();
        if (!g_gameThreadDone.load())
            WaitForWork(false);
    }
    return g_gameThreadDone.load() != 0;
}

// The game thread sets its done flag as its last act, a moment before it
// returns and queues itself to be joined; the thread system must not go away
// in that moment. Serves joins until every thread is joined, for a bounded
// time.
static bool JoinEndedThreads(void)
{
    for (int i = 0; Thread_pendingCount() > 0 && i < THREAD_JOIN_PASSES; ++i) {
        ProcessThreadLifecycle();
        if (Thread_pendingCount() > 0)
            Thread_yield();
    }
    return Thread_pendingCount() == 0;
}

void ShutDownSubsystems(void)
{
    const StartupServices& s = StartupServices_current();
    CallIfSet(s.uninitKeyConfig);
    CallIfSet(s.stopAudioDriver);
    CallIfSet(s.uninitDialogueEngine);
    CallIfSet(s.discardDrawQueue);
    CallIfSet(s.uninitColorMaps);
    CallIfSet(s.closeGraphics);
    CallIfSet(s.netManagerTeardown);
    CallIfSet(s.stopSockets);
    Callback_uninit();
    Alarm_uninit();
    CallIfSet(s.luaUninit);
    UninitTaskSystem();
    UninitTimeSystem();
    CloseStartupDirs();
    CallIfSet(s.closeContentRoot);
    if (!JoinEndedThreads()) {
        // A thread still runs: the thread system and memory stay up for it.
        LogMessage(log_Warning, "Warning: %d thread(s) still running at shut-down.", Thread_pendingCount());
        return;
    }
    UninitThreadSystem();
    MemUninit();
}
