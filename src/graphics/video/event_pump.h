// The SDL event pump of the main thread.
#pragma once

#include <SDL.h>

// Every event goes first to the input layer's handler when one is set.
extern void (*KMX_InputEventHandler)(const SDL_Event* event);
// Called at the start of each drain, before SDL reads the window system's
// queue, when set.
extern void (*KMX_BeforeEventsHook)(void);

// Drains SDL's event queue: a quit request sets QuitRequested, an exposed
// window is presented again at once, a resized one is scaled anew.
void KMX_PumpEvents(void);
