// A font made in memory for the text benchmarks: ASCII glyphs of one size
// with a diagonal coverage pattern, the baseline at row hotY.
#pragma once

#include <cstdint>
#include <cstring>

#include "core/runtime/memory.h"
#include "graphics/text/font.h"

namespace bench {

inline Font* MakeBenchFont(int width, int height, int hotY, int spacing, int leading)
{
    auto* f = static_cast<Font*>(HCalloc(sizeof(Font)));
    std::memset(f->kernClasses, KERN_NO_CLASSES, sizeof f->kernClasses);
    f->charSpacing = spacing;
    f->leading = leading;
    f->maxWidth = width;
    f->maxHeight = height;
    auto* page = static_cast<GlyphPage*>(HCalloc(sizeof(GlyphPage)));
    page->firstCode = 0x20;
    page->glyphCount = 0x7F - 0x20;
    page->glyphs = static_cast<Glyph*>(HCalloc(sizeof(Glyph) * page->glyphCount));
    for (uint32_t i = 0; i < page->glyphCount; ++i) {
        Glyph& g = page->glyphs[i];
        g.width = g.advance = g.pitch = width;
        g.height = g.displayHeight = height;
        g.hotY = hotY;
        g.pixels = static_cast<uint8_t*>(HMalloc(size_t(width) * size_t(height)));
        for (int p = 0; p < width * height; ++p)
            g.pixels[p] = uint8_t(((p + int(i)) % 5) * 60);
    }
    f->pages = page;
    return f;
}

}  // namespace bench
