// Words that start-up writes and the rest of the program reads: the screen
// geometry, the cross-thread run flags and the setup menu's reload flags.
#pragma once

#include <atomic>
#include <cstdint>

// High-resolution shift (0, 1 or 2); every screen-space constant is shifted
// left by it.
extern int ResolutionFactor;
// Effective window type: 0 DOS, 1 3DO, 2 the program's own.
extern int WindowType;
// The logical screen in pixels.
extern int ScreenWidth;
extern int ScreenHeight;
// The window size before the aspect-ratio correction (the setup menu reads it).
extern int g_requestedWindowWidth;
extern int g_requestedWindowHeight;

extern int32_t g_optLoresBlowupScale;
extern int32_t g_optKeepAspectRatio;
extern float g_optGamma;

// Shared between threads without a lock: one writer each, readers test for 0.
extern std::atomic<int> g_gameThreadDone;     // set by the game thread as its last act
extern std::atomic<int> g_gameThreadFailed;   // set by a game thread whose start failed
extern std::atomic<int> QuitRequested;        // set by the event pump on a window close
extern std::atomic<int> g_applicationActive;  // 1; while 0 the main loop pauses each pass

extern std::atomic<int> SoundReloadPending;
extern std::atomic<int> GraphicsReloadPending;

// Flight-control set used by battle side 0 and side 1.
extern int32_t PlayerControlMap[2];
