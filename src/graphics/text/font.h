// Fonts: glyph pages of one coverage image per character code, with the
// spacing and class kerning of the font's kerning file; the current font and
// the font queries. Fonts are used on the game thread; the renderer reads
// glyph pixels through queued font-character commands.
#pragma once

#include <atomic>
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

// Glyphs of at most 0x800 consecutive codes sharing the high bits.
struct GlyphPage {
    GlyphPage* next;
    uint32_t pageBase;
    uint32_t firstCode;
    uint32_t glyphCount;
    Glyph* glyphs;
};

constexpr uint32_t GLYPH_PAGE_MASK = ~uint32_t(0x7FF);
constexpr uint8_t KERN_NO_CLASSES = 0xFF;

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
// The main game font, loaded and owned by the game kernel; null until then.
// The renderer's frame-rate overlay reads it on the main thread.
extern std::atomic<Font*> KelvastFont;

// Makes the font current (and the current context's font) and returns the
// previous one.
Font* SelectFont(Font* font);
// Unselects the font when it is current, then frees it; 0 for null.
int DeleteFont(Font* font);
// Frees the font; each glyph's pixels go through the draw-command queue, so
// that commands queued before still find them. 1, or 0 for null.
int FreeFont(Font* font);

// The current font's values; without a current font they write 0 and
// return 0.
int GetFontLeading(uint16_t* out);
int GetFontMaxHeight(int16_t* out);
int GetFontMaxWidth(int16_t* out);
int GetFontBaseline(int8_t* out);

// The glyph of a code, or null (no page, outside the page, no pixels).
const Glyph* FindGlyph(const Font* font, uint32_t code);
// The class byte of a code; KERN_NO_CLASSES above 0xFFFE.
uint8_t KernClasses(const Font* font, uint32_t code);
// Whether the pen moves back by the kerning amount between c and its
// follower n.
bool KernsPair(const Font* font, uint32_t c, uint32_t n);

// For the renderer's frames-per-second overlay: the game font's glyph
// (null while not loaded or the game is aborting), whether the game font can
// be used, and its largest glyph size.
const Glyph* GetGameFontGlyph(uint32_t code);
bool IsGameFontReady(void);
void GetGameFontMaxExtent(int16_t* width, int16_t* height);
