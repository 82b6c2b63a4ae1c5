// Pictures with their own alpha drawn the way a replace-mode draw of them
// always looked (SDL's blended surface blit), through the vector row loops.
#pragma once

#include "graphics/canvas/canvas_types.h"

// Blends source (its own alpha) onto target with the clipping and the
// result, byte for byte, of SDL_UpperBlit with the source's blend mode.
// Returns false, drawing nothing, where it does not cover the case: other
// blend or modulation settings, a colour key, run-length encoding, layouts
// other than 32-bit ones with the same whole-byte colour masks, a canvas
// drawn onto itself, or an SDL whose blend this machine's check found to
// differ. The caller then blits with SDL.
bool KMX_BlitPictureOver(KMX_Canvas* source, const SDL_Rect* sourceRect, KMX_Canvas* target, SDL_Rect targetRect);
