/*
 * Keeps the current font and answers glyph and kerning lookups for the text code. A font is a
 * linked list of glyph pages; lookups find the page by the high bits of the code and then index
 * its array. Memory that queued draw commands may still read is released through the draw queue,
 * the rest at once.
 */
#include "graphics/text/font.h"

#include "core/runtime/memory.h"
#include "core/startup/startup_globals.h"
#include "graphics/frames/context.h"
#include "graphics/queue/draw_queue.h"
#include "graphics/text/text_hooks.h"

Font* CurrentFont;
std::atomic<Font*> KelvastFont;

Font* SelectFont(Font* font)
{
    Font* old = CurrentFont;
    CurrentFont = font;
    SetContextFont(font);
    return old;
}

int FreeFont(Font* font)
{
    if (!font)
        return 0;
    for (GlyphPage* page = font->pages; page;) {
        // Read before the page is freed, since the link lives in the page itself.
        GlyphPage* next = page->next;
        for (uint32_t i = 0; i < page->glyphCount; ++i)
            if (page->glyphs[i].pixels)
                KMX_QueueDeleteData(page->glyphs[i].pixels);
        // Queued font-character commands point into the glyph array itself,
        // so it goes through the queue too, after every command that uses it.
        KMX_QueueDeleteData(page->glyphs);
        HFree(page);
        page = next;
    }
    HFree(font);
    return 1;
}

int DeleteFont(Font* font)
{
    if (!font)
        return 0;
    // Clears the selection first, so that neither CurrentFont nor the context's font is left
    // pointing at freed memory.
    if (font == CurrentFont) {
        CurrentFont = nullptr;
        if (CurrentContext)
            SetContextFont(nullptr);
    }
    return FreeFont(font);
}

template <typename T, typename V>
static int Query(T* out, V value)
{
    *out = CurrentFont ? static_cast<T>(value(CurrentFont)) : T(0);
    return CurrentFont ? 1 : 0;
}

int GetFontLeading(uint16_t* out) { return Query(out, [](Font* f) { return f->leading; }); }
int GetFontMaxHeight(int16_t* out) { return Query(out, [](Font* f) { return f->maxHeight; }); }
int GetFontMaxWidth(int16_t* out) { return Query(out, [](Font* f) { return f->maxWidth; }); }
int GetFontBaseline(int8_t* out) { return Query(out, [](Font* f) { return f->baseline; }); }

const Glyph* FindGlyph(const Font* font, uint32_t code)
{
    if (!font)
        return nullptr;
    // Code 0x941 has base 0x800.
    const uint32_t base = code & GLYPH_PAGE_MASK;
    for (const GlyphPage* page = font->pages; page; page = page->next) {
        if (page->pageBase != base)
            continue;
        // The lower bound is tested first because the unsigned subtraction would wrap. One page
        // covers a base, so a miss here ends the search.
        if (code < page->firstCode || code - page->firstCode >= page->glyphCount)
            return nullptr;
        const Glyph* g = &page->glyphs[code - page->firstCode];
        // A page also has slots for codes without an image; these have null pixels.
        return g->pixels ? g : nullptr;
    }
    return nullptr;
}

uint8_t KernClasses(const Font* font, uint32_t code)
{
    return code > 0xFFFE ? KERN_NO_CLASSES : font->kernClasses[code];
}

bool KernsPair(const Font* font, uint32_t c, uint32_t n)
{
    if (n > 0xFFFE)
        return false;
    const uint8_t cb = KernClasses(font, c);
    if (cb == KERN_NO_CLASSES)
        return false;
    // Tests the follower's left class against the right class of c; sharing no bit means kerning.
    // Right class 1 before left class 2 kerns (2 & 1 is 0), before left class 3 it does not (3 & 1
    // is 1).
    return ((font->kernClasses[n] >> 2) & cb) == 0;
}

static bool Aborting()
{
    const TextGameHooks& h = TextGameHooks_current();
    return h.abortRequested && h.abortRequested();
}

const Glyph* GetGameFontGlyph(uint32_t code)
{
    // Loads the pointer once, so the null test and the lookup see the same font.
    const Font* font = KelvastFont.load();
    if (!font || Aborting())
        return nullptr;
    return FindGlyph(font, code);
}

bool IsGameFontReady(void) { return KelvastFont.load() && !Aborting() && GraphicsReloadPending == 0; }

void GetGameFontMaxExtent(int16_t* width, int16_t* height)
{
    const Font* font = KelvastFont.load();
    *width = font ? font->maxWidth : 0;
    *height = font ? font->maxHeight : 0;
}
