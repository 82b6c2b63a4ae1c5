// PNG images: decoding a stream into a new SDL surface and encoding a
// surface into a stream, with libpng. Both report on standard error.
#pragma once

#include <SDL.h>

// The decoded image, or null (also for a null stream). Paletted and grey
// images give 8-bit surfaces with a palette (a palette transparency of only
// fully clear and fully opaque entries, at most one clear, becomes the colour
// key; any other palette transparency gives 32-bit RGBA); RGB gives 24 bits
// (a transparency colour becomes the colour key); grey with alpha, grey with
// a transparency colour and RGBA give 32-bit RGBA. Channel bytes are in the
// order red, green, blue, alpha. A failed read leaves the stream where it was.
SDL_Surface* KMX_LoadPngFromStream(SDL_RWops* src);

// Writes the surface as a PNG image; 0 on success, -1 on failure. With a
// nonzero close flag the stream is closed when writing ends, whichever way
// it ends. The surface stays the caller's.
int KMX_sdl_to_png(SDL_Surface* surface, SDL_RWops* dst, int close);
