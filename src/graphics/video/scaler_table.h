// The software scalers the scaled back end calls, reached through a table
// so that the scaler set can be exchanged.
#pragma once

#include <SDL.h>

#include <cstdint>

// Doubles the source into the destination inside the rectangle (source
// pixels), which it may first grow in place by its margin.
typedef void (*ScalerFunc)(SDL_Surface* source, SDL_Surface* dest, SDL_Rect* rect);

struct KMX_ScalerTable {
    void (*buildYuvTables)(void);
    // The scaler for the driver flags and the doubled surfaces' format.
    ScalerFunc (*prepPlatform)(uint32_t flags, const SDL_PixelFormat* format);
};

extern KMX_ScalerTable KMX_Scalers;
