/*
 * Turns latched presses of three program-wide keys into a quit, a display mode change or a
 * screenshot. One poll first collects and clears the latches, then acts on the keys in a fixed
 * order, quitting first.
 */
#include "game/kernel/global_hotkeys.h"

#include <cstdlib>

#include "core/runtime/log.h"
#include "core/startup/startup_globals.h"
#include "game/ui/input_loop.h"
#include "graphics/files/screenshot.h"
#include "graphics/queue/draw_queue.h"
#include "graphics/video/video_driver.h"

int ToggleFullscreenFlags(int flags, int resolutionFactor)
{
    if (flags & 0x100)
        flags &= ~(0x100 | 0x001);
    else
        flags ^= 0x001;
    if (resolutionFactor == 2)
        flags ^= 0x008;
    return flags;
}

uint32_t TakeGlobalHotkeyPresses(void)
{
    uint32_t pressed = 0;
    // fetch_and clears the latch and returns the old cell in one atomic step, so a press latched
    // at the same moment is either taken now or left for the next poll.
    for (int key : {KEY_ABORT, KEY_FULLSCREEN, KEY_MENU_SCREENSHOT})
        if (ImmediateInputState[MenuCell(key)].fetch_and(~CONTROL_PRESS_LATCH) & CONTROL_PRESS_LATCH)
            pressed |= 1u << key;
    return pressed;
}

int PollGlobalHotkeys(void)
{
    const uint32_t pressed = TakeGlobalHotkeyPresses();
    if (pressed & (1u << KEY_ABORT)) {
        SetLogExitBox(false, false);
        std::exit(0);
    }
    if (pressed & (1u << KEY_FULLSCREEN)) {
        int flags = ToggleFullscreenFlags(static_cast<int>(GfxFlags), ResolutionFactor);
        RequestInputFlush();
        KMX_QueueReinitVideo(KMX_VideoDriver, static_cast<uint32_t>(flags), WindowWidth, WindowHeight);
    }
    if (pressed & (1u << KEY_MENU_SCREENSHOT)) {
        RequestInputFlush();
        KMX_SaveScreenshot();
    }
    return 0;
}
