// Fonts built in memory for the text tests: solid rectangular glyphs of
// chosen sizes, one page per font.
#pragma once

#include <cstring>
#include <initializer_list>

#include "core/runtime/memory.h"
#include "graphics/text/font.h"

namespace fonttest {

struct GlyphSpec {
    uint32_t code;
    int width, height, hotY;
};

// Every glyph fully covered; classes all 0xFF (no kerning) unless changed.
inline Font* MakeFont(std::initializer_list<GlyphSpec> glyphs, uint8_t spacing = 1, uint8_t leading = 10)
{
    auto* f = static_cast<Font*>(HCalloc(sizeof(Font)));
    std::memset(f->kernClasses, KERN_NO_CLASSES, sizeof f->kernClasses);
    f->charSpacing = spacing;
    f->leading = leading;
    uint32_t lo = 0xFFFFFFFF, hi = 0;
    for (const GlyphSpec& g : glyphs) {
        lo = g.code < lo ? g.code : lo;
        hi = g.code > hi ? g.code : hi;
    }
    auto* page = static_cast<GlyphPage*>(HCalloc(sizeof(GlyphPage)));
    page->pageBase = lo & GLYPH_PAGE_MASK;
    page->firstCode = lo;
    page->glyphCount = hi - lo + 1;
    page->glyphs = static_cast<Glyph*>(HCalloc(sizeof(Glyph) * page->glyphCount));
    f->pages = page;
    for (const GlyphSpec& s : glyphs) {
        Glyph& g = page->glyphs[s.code - lo];
        g.width = g.advance = int16_t(s.width);
        g.height = g.displayHeight = int16_t(s.height);
        g.hotY = int16_t(s.hotY);
        g.pitch = s.width;
        g.pixels = static_cast<uint8_t*>(HMalloc(size_t(s.width * s.height)));
        std::memset(g.pixels, 255, size_t(s.width * s.height));
        if (s.width > f->maxWidth)
            f->maxWidth = int16_t(s.width);
        if (s.height > f->maxHeight)
            f->maxHeight = int16_t(s.height);
    }
    return f;
}

}  // namespace fonttest
