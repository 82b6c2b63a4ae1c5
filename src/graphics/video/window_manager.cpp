#include "graphics/video/window_manager.h"

#include <SDL_syswm.h>

#if defined(VRN_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// The window a running window manager names in the root window's
// _NET_SUPPORTING_WM_CHECK property (and names again in its own), or None.
Window SupportingWindow(Display* display, Window of, Atom check)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Window found = None;
    if (XGetWindowProperty(display, of, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) ==
            Success &&
        type == XA_WINDOW && format == 32 && count == 1 && data)
        found = *reinterpret_cast<Window*>(data);
    if (data)
        XFree(data);
    return found;
}

// A stale property of a window manager that has gone names a window that no
// longer exists: the X error it raises is swallowed here.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

bool X11WindowManagerRuns(Display* display)
{
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None)
        return false;
    XSync(display, False);
    int (*previous)(Display*, XErrorEvent*) = XSetErrorHandler(IgnoreXError);
    const Window wm = SupportingWindow(display, DefaultRootWindow(display), check);
    const bool runs = wm != None && SupportingWindow(display, wm, check) == wm;
    XSync(display, False);
    XSetErrorHandler(previous);
    return runs;
}

}  // namespace
#endif

bool KMX_FullscreenPossible(SDL_Window* window)
{
    if (!window)
        return false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info))
        return true;
#if defined(VRN_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
    if (info.subsystem == SDL_SYSWM_X11)
        return X11WindowManagerRuns(info.info.x11.display);
#endif
    return true;
}
