// How long the main loop may sleep between passes, and the wait that wakes
// for window and input events as well as for posted wakes (core/runtime/
// main_wake.h). Main thread only.
#pragma once

#include <SDL.h>

#include <cstdint>

// The main loop's limit for one wait, in milliseconds: short while a screen
// fade or a crossfade moves (the idle renderer presents each step), long
// where SDL can wait for events itself, and a polling interval where it
// cannot. Also installs or removes the event wait to suit the video driver
// and the controllers attached.
uint32_t KMX_IdleWaitLimit(void);

// True for the event by which another thread woke the event wait; the event
// pump drops it.
bool KMX_IsWakeEvent(const SDL_Event* event);
