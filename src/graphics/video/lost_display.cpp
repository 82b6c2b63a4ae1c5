/*
 * Replaces Xlib's I/O error handler when SDL runs on x11; builds without X11 get an empty
 * function.
 */
#include "graphics/video/lost_display.h"

#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "core/runtime/log.h"

#if defined(VRN_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>

namespace {

int EndAtOnce(Display*)
{
    LogMessage(log_Error, "The connection to the X server is lost; the program ends.");
    // _exit does not flush stdio, so buffered output would be lost without these two calls.
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(1);
}

}  // namespace

void KMX_EndAtOnceOnLostDisplay(void)
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::strcmp(driver, "x11") == 0)
        XSetIOErrorHandler(EndAtOnce);
}

#else

void KMX_EndAtOnceOnLostDisplay(void) {}

#endif
