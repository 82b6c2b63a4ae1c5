// Reading image files (PNG) from the virtual file system into SDL surfaces.
#pragma once

#include <SDL.h>

struct qio_DirHandle;

// The image as a new surface, or null with the reason in SDL_GetError.
SDL_Surface* KMX_LoadImageFile(qio_DirHandle* dir, const char* fileName);
