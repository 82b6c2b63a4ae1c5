// Copying a picture to the system clipboard.
#pragma once

#include <SDL.h>

// 0 when copied, -1 on failure (also for null), 1 when this system has no
// picture clipboard that the program can reach (SDL's clipboard holds text
// only): nothing is copied and that is not an error.
// The missing clipboard is noted in the log once a run, not at every picture.
int KMX_CopySurfaceToClipboard(SDL_Surface* surface);
// Forgets that the missing clipboard was noted (for tests).
void KMX_ResetClipboardNotice(void);
