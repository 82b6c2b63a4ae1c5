// Decodes the input as a PNG image and, when that works, encodes the
// surface again.
#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "graphics/files/png_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (!rw)  // SDL refuses an empty buffer
        return 0;
    SDL_Surface* s = KMX_LoadPngFromStream(rw);
    SDL_RWclose(rw);
    if (s) {
        if (s->w <= 4096 && s->h <= 4096) {
            std::vector<uint8_t> out(size_t(s->w) * size_t(s->h) * 4 + 4096);
            SDL_RWops* w = SDL_RWFromMem(out.data(), static_cast<int>(out.size()));
            KMX_sdl_to_png(s, w, 1);
        }
        SDL_FreeSurface(s);
    }
    return 0;
}
