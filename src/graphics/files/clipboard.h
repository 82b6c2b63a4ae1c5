// Copying a picture to the system clipboard.
#pragma once

#include <SDL.h>

// 0 when copied, -1 on failure (also for null), 1 when this system has no
// picture clipboard that the program can reach (SDL's clipboard holds text
// only): nothing is copied and that is not an error.
int KMX_CopySurfaceToClipboard(SDL_Surface* surface);
