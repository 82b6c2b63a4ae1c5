/*
 * Drains SDL's queue in one pass, offering each event but the wake events to the input handler
 * before acting on quit and window changes itself.
 */
#include "graphics/video/event_pump.h"

#include "core/runtime/timing.h"

#include "graphics/video/event_wait.h"
#include "graphics/video/video_driver.h"

void (*KMX_InputEventHandler)(const SDL_Event* event);
void (*KMX_BeforeEventsHook)(void);

void KMX_PumpEvents(void)
{
    if (KMX_BeforeEventsHook)
        KMX_BeforeEventsHook();
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        // A wake event has done its work by ending the wait; passed on, it would also wake the
        // game thread as if input had come.
        if (KMX_IsWakeEvent(&event))
            continue;
        if (KMX_InputEventHandler)
            KMX_InputEventHandler(&event);
        // The game thread may be waiting for input on a still screen.
        InputWake_post();
        if (event.type == SDL_QUIT)
            QuitRequested = 1;
        else if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED)
            KMX_SwapBuffers(2);
        else if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            KMX_WindowSizeChanged(event.window.data1, event.window.data2);
    }
}
