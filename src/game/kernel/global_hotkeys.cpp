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

int PollGlobalHotkeys(void)
{
    if (ImmediateInputState[MenuCell(KEY_ABORT)].load()) {
        SetLogExitBox(false, false);
        std::exit(0);
    }
    if (ImmediateInputState[MenuCell(KEY_FULLSCREEN)].load()) {
        int flags = ToggleFullscreenFlags(static_cast<int>(GfxFlags), ResolutionFactor);
        RequestInputFlush();
        KMX_QueueReinitVideo(KMX_VideoDriver, static_cast<uint32_t>(flags), WindowWidth, WindowHeight);
    }
    if (ImmediateInputState[MenuCell(KEY_MENU_SCREENSHOT)].load()) {
        RequestInputFlush();
        KMX_SaveScreenshot();
    }
    return 0;
}
