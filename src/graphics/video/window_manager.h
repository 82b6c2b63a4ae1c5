// Whether the window system can give a window the full screen. SDL asks a
// window manager for it on X11; with no window manager (a bare X server) the
// request is lost while SDL believes it succeeded, and the picture is drawn
// for a screen-sized window that is not there.
#pragma once

#include <SDL.h>

// False when the window's video driver can be seen to lack what full screen
// needs (X11 without a window manager that speaks the extended window
// manager hints); true otherwise, SDL's own answer standing.
bool KMX_FullscreenPossible(SDL_Window* window);
