// The operations of the graphics, media and game subsystems that start-up, the
// main loop and shut-down call. The core sits below those subsystems, so it
// reaches them through this table, which the program's entry fills before
// start-up. Every slot starts empty and an empty slot is skipped (an empty
// game thread counts as finished at once).
#pragma once

#include "core/runtime/threads.h"

struct StartupServices {
    // Graphics
    void (*initBaseSdl)(void);
    int (*openGraphics)(int driver, int flags, const char* renderer, int width, int height,
                        int* resolutionFactor, int* windowType);
    void (*pumpEvents)(void);
    // How long the main loop may wait for a wake between passes, in
    // milliseconds (core/runtime/main_wake.h); empty: it does not wait.
    uint32_t (*idleWaitLimit)(void);
    void (*processDrawQueue)(void);
    void (*discardDrawQueue)(void);
    void (*closeGraphics)(void);
    bool (*setWindowGamma)(float gamma);  // false when the window has no gamma
    void (*initColorMaps)(void);
    void (*uninitColorMaps)(void);

    // Input and audio
    void (*setInputVectors)(void);  // registers the menu and flight control cells
    int (*initKeyConfig)(void);
    void (*uninitKeyConfig)(void);
    void (*stopAudioDriver)(void);

    // Game kernel
    int (*openContentRoot)(void);
    void (*closeContentRoot)(void);
    int (*luaInit)(void);
    void (*luaUninit)(void);
    void (*requestGameAbort)(void);
    int (*pollGlobalHotkeys)(void);
    ThreadFunction gameThread;

    // Fleet battle network
    int (*startSockets)(void);
    void (*stopSockets)(void);
    void (*netManagerSetup)(void);
    void (*netManagerTeardown)(void);

    // Dialogue
    void (*initDialogueEngine)(void);
    void (*uninitDialogueEngine)(void);
};

// The table with every slot empty.
StartupServices DefaultStartupServices(void);

void StartupServices_install(const StartupServices& services);
const StartupServices& StartupServices_current(void);

// Calls a slot of the table when it is filled; an empty slot is skipped.
template <typename F, typename... Args>
void CallIfSet(F fn, Args... args)
{
    if (fn)
        fn(args...);
}
