#include "graphics/files/clipboard.h"

#include "core/runtime/log.h"

int KMX_CopySurfaceToClipboard(SDL_Surface* surface)
{
    if (!surface)
        return -1;
    LogMessage(log_Debug, "Screenshot not copied to the clipboard: no picture clipboard on this system");
    return 1;
}
