#include "graphics/video/event_wait.h"

#include <cstring>

#include "core/runtime/main_wake.h"
#include "graphics/drawing/crossfade.h"
#include "graphics/frames/screen_fade.h"

namespace {

// While a fade moves, the idle renderer presents about this often.
constexpr uint32_t kAnimationStepMs = 10;
// Drivers without input of their own (dummy, offscreen) are pumped this
// often, for the quit request that a signal turns into an event.
constexpr uint32_t kHeadlessPollMs = 250;
// Drivers whose events SDL cannot wait for, and controllers (which SDL polls),
// are pumped this often.
constexpr uint32_t kInputPollMs = 16;
// Where SDL wakes for events itself, the loop still looks round this often.
constexpr uint32_t kEventWaitMs = 1000;

Uint32 g_wakeEvent = 0;

void EventWait(uint32_t ms) { SDL_WaitEventTimeout(nullptr, int(ms)); }

void EventWake(void)
{
    SDL_Event e{};
    e.type = g_wakeEvent;
    SDL_PushEvent(&e);
}

// On X11 a present costs the main thread two sleeps, and only the first is
// ours: this wait, which the game thread ends once per published frame (one
// pushed event; posts while the main thread is busy fold into one). The
// second is inside SDL's window-surface update, which follows its
// shared-memory put with a round trip to the X server before it returns, so
// that the image is not written again while the server still reads it. That
// round trip cannot be dropped from here without risking torn frames.
const MainWakeWaiter kEventWaiter = {EventWait, EventWake};

bool DriverIs(const char* driver, const char* name) { return driver && std::strcmp(driver, name) == 0; }

// Drivers whose event wait SDL blocks in (and wakes from another thread);
// on the others SDL_WaitEventTimeout polls every millisecond.
bool DriverWaitsForEvents(const char* driver)
{
    return DriverIs(driver, "x11") || DriverIs(driver, "wayland") || DriverIs(driver, "windows") ||
           DriverIs(driver, "cocoa");
}

}  // namespace

uint32_t KMX_IdleWaitLimit(void)
{
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool controllers = SDL_WasInit(SDL_INIT_JOYSTICK) && SDL_NumJoysticks() > 0;
    const bool eventWait = DriverWaitsForEvents(driver) && !controllers;
    if (eventWait && g_wakeEvent == 0) {
        g_wakeEvent = SDL_RegisterEvents(1);
        if (g_wakeEvent == Uint32(-1))
            g_wakeEvent = 0;
    }
    MainWake_setWaiter(eventWait && g_wakeEvent ? &kEventWaiter : nullptr);

    if (IsScreenFadeMoving() || TransitionAmount.load() < 255)
        return kAnimationStepMs;
    if (eventWait && g_wakeEvent)
        return kEventWaitMs;
    if (!driver || DriverIs(driver, "dummy") || DriverIs(driver, "offscreen"))
        return controllers ? kInputPollMs : kHeadlessPollMs;
    return kInputPollMs;
}

bool KMX_IsWakeEvent(const SDL_Event* event) { return g_wakeEvent != 0 && event->type == g_wakeEvent; }
