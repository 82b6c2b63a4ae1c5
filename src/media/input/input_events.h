// The input side of the main thread's event pump.
#pragma once

#include <SDL.h>

// Hands one SDL event to the input layer: keeps SDL's text input in step
// with the text mode, queues typed text and passes the event to the
// bindings. Events before initKeyConfig has finished are ignored.
void HandleInputEvent(const SDL_Event* event);

// Before each drain of the event queue: SDL's text input follows the text
// mode even when no event came since the mode changed, so that the first
// key typed into a field that has just opened types its character (SDL
// makes a key's text when it reads the key, before the key is handed on).
void SyncInputModes(void);

// The main thread's work before each drain of the event queue: the text
// mode above, and the stick directions that have come to rest inside their
// dead zones let go (no event comes while a stick rests).
void BeforeInputEvents(void);
