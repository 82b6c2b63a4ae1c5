/*
 * Defines the variables that start-up, the main loop and the game thread share; their first values
 * describe an unscaled 320 x 240 screen, an active program and no quit request.
 */
#include "core/startup/startup_globals.h"

int ResolutionFactor;
int WindowType = 2;
int ScreenWidth = 320;
int ScreenHeight = 240;
int g_requestedWindowWidth;
int g_requestedWindowHeight;

int32_t g_optLoresBlowupScale = 1;
int32_t g_optKeepAspectRatio;
float g_optGamma = 1.0f;

std::atomic<int> g_gameThreadDone{0};
std::atomic<int> g_gameThreadFailed{0};
std::atomic<int> QuitRequested{0};
std::atomic<int> g_applicationActive{1};

std::atomic<int> SoundReloadPending{0};
std::atomic<int> GraphicsReloadPending{0};

int32_t PlayerControlMap[2] = {0, 1};
