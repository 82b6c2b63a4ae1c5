/*
 * Runs the event and drawing loop until the game thread is done, and afterwards shuts the
 * subsystems down. Platform steps are callbacks from StartupServices, and an unset one is skipped.
 */
#include "core/main_loop.h"

#include "core/content_dirs.h"
#include "core/memory.h"
#include "core/runtime_startup.h"
#include "core/startup_globals.h"
#include "core/startup_services.h"
#include "core/threads.h"

template <typename F, typename... Args>
static void CallIfSet(F fn, Args... args)
{
    if (fn)
        fn(args...);
}

void RunMainLoopPass(void)
{
    const StartupServices& s = StartupServices_current();
    CallIfSet(s.pumpEvents);
    CallIfSet(s.pollGlobalHotkeys);
    ProcessThreadLifecycle();
    CallIfSet(s.processDrawQueue);
}

// After a quit request each pass asks the game to abort again. After QUIT_PASS_LIMIT such passes
// the loop gives up, and the result is false if the game thread is still running.
bool RunMainLoop(void)
{
    int quitPasses = 0;
    while (!g_gameThreadDone.load()) {
        if (QuitRequested.load()) {
            CallIfSet(StartupServices_current().requestGameAbort);
            ++quitPasses;
            RunMainLoopPass();
            if (quitPasses >= QUIT_PASS_LIMIT)
                break;
            continue;
        }
        // Slows the loop while the application is inactive.
        if (!g_applicationActive.load())
            Thread_pause(INACTIVE_PAUSE);
        RunMainLoopPass();
    }
    return g_gameThreadDone.load() != 0;
}

// The order matters: directories close before the content root, and threads and memory go last.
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
    StopTimedCallbackServices();
    CallIfSet(s.luaUninit);
    StopTaskServices();
    UninitTimeSystem();
    CloseStartupDirs();
    CallIfSet(s.closeContentRoot);
    UninitThreadSystem();
    MemUninit();
}
