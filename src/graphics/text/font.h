// Font records and the font queries the drawing state needs.
#pragma once

#include <cstdint>

// One character image: coverage bytes 0 (transparent) .. 255 (opaque).
struct Glyph {
    int16_t width, height;
    int16_t advance;
    int16_t displayHeight;
    int16_t hotX, hotY;
    uint8_t* pixels;
    int32_t pitch;
};

struct GlyphPage {
    GlyphPage* next;
    uint32_t pageBase;
    uint32_t firstCode;
    uint32_t glyphCount;
    Glyph* glyphs;
};

struct Font {
    uint8_t leading;
    GlyphPage* pages;
    int16_t maxWidth;
    int16_t maxHeight;
    char name[260];
    uint8_t charSpacing;
    uint8_t kernAmount;
    uint8_t kernClasses[65535];
    int8_t baseline;
    uint32_t hasKernFile;
};

// The font selected for text.
extern Font* CurrentFont;

// Makes the font current (and the current context's font) and returns the
// previous one.
Font* SelectFont(Font* font);
// Write the current font's largest glyph width / height and return 1;
// without a current font write 0 and return 0.
int GetFontMaxWidth(int16_t* out);
int GetFontMaxHeight(int16_t* out);
