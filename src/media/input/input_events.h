// The input side of the main thread's event pump.
#pragma once

#include <SDL.h>

// Hands one SDL event to the input layer: keeps SDL's text input in step
// with the text mode, queues typed text and passes the event to the
// bindings. Events before initKeyConfig has finished are ignored.
void HandleInputEvent(const SDL_Event* event);
