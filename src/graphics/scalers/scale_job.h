// What every scaler does before its loop: check the surfaces, grow the
// rectangle and clip the area it may write.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "graphics/scalers/scale_tables.h"

struct ScaleJob {
    const uint32_t* src;  // source pixels
    int srcPitch;         // in pixels
    uint32_t* dst;
    int dstPitch;
    int w, h;             // source surface size: neighbours clamp to it
    ScaleShifts shifts;   // channel shifts of the destination format
    int x0, y0, x1, y1;   // source pixels to scale: [x0, x1) x [y0, y1)

    const uint32_t* Row(int y) const { return src + static_cast<ptrdiff_t>(y) * srcPitch; }
    uint32_t* Out(int x, int y) const { return dst + static_cast<ptrdiff_t>(2 * y) * dstPitch + 2 * x; }
};

// Grows `rect` in place by `margin` (0: left as it is) and fills the job.
// False when there is nothing to do: a missing surface, pixels that are not
// 4 bytes, or an empty area. The written area is also kept inside a
// destination smaller than twice the source.
bool Scale_BeginJob(SDL_Surface* src, SDL_Surface* dst, SDL_Rect* rect, int margin, ScaleJob* job);

// Writes the 2x2 block of source pixel (x, y).
inline void Scale_PutBlock(const ScaleJob& j, int x, int y, uint32_t tl, uint32_t tr, uint32_t bl, uint32_t br)
{
    uint32_t* o = j.Out(x, y);
    o[0] = tl;
    o[1] = tr;
    o[j.dstPitch] = bl;
    o[j.dstPitch + 1] = br;
}
