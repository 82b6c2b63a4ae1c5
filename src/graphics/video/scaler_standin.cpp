// Stand-in for the screen scaler set until it is built: every scaler flag
// gets a plain nearest-neighbour doubler, which has no margin.
#include "graphics/video/scaler_table.h"

#include <cstring>

// Each source pixel becomes a 2 x 2 block: pixel (3, 5) fills columns 6 and 7 of rows 10 and 11.
// Nothing is clipped, so the rectangle must lie inside the source, both surfaces must hold 32-bit
// pixels and the destination must be at least twice as large each way.
static void StandinScale_Nearest(SDL_Surface* source, SDL_Surface* dest, SDL_Rect* rect)
{
    SDL_LockSurface(source);
    SDL_LockSurface(dest);
    for (int y = rect->y; y < rect->y + rect->h; ++y) {
        // The pitch counts bytes, so rows are found on byte pointers before the cast to pixels.
        const uint32_t* in = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(source->pixels) +
                                                              size_t(y) * size_t(source->pitch));
        uint32_t* out0 = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(dest->pixels) +
                                                     size_t(2 * y) * size_t(dest->pitch));
        uint32_t* out1 = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(out0) + dest->pitch);
        for (int x = rect->x; x < rect->x + rect->w; ++x) {
            out0[2 * x] = out0[2 * x + 1] = in[x];
            out1[2 * x] = out1[2 * x + 1] = in[x];
        }
    }
    SDL_UnlockSurface(dest);
    SDL_UnlockSurface(source);
}

static void StandinScale_BuildYuvTables(void) {}

static ScalerFunc StandinScale_PrepPlatform(uint32_t, const SDL_PixelFormat*) { return StandinScale_Nearest; }

KMX_ScalerTable KMX_Scalers = {StandinScale_BuildYuvTables, StandinScale_PrepPlatform};
