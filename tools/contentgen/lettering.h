// Text rendered from a font of the system into generated pictures.
#pragma once

#include <cstdint>

#include "png_writer.h"

struct Rgb {
    uint8_t r, g, b;
};

// Draws the text centred on cx with its top at y, blended over the picture.
// Nothing happens when the font cannot be opened (TTF_Init must have been
// called).
void Lettering(RgbaPicture* pic, const char* fontPath, int points, const char* text, int cx, int y, Rgb colour);
