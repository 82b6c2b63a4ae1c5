/*
 * Lays out and draws one run of text that switches between the current font and an alternate one
 * at a given switch character. Measuring and drawing both go through Walk, so they apply the same
 * glyph choice, spacing and kerning; the first starts the pen at 0, the second at the left edge of
 * the measured rectangle. Measuring must come first, because it also cuts the run's count to the
 * characters really there. The font state goes in as an argument and comes back as a result; the
 * outlined form alone keeps it in AltFontActive.
 */
#include "graphics/text/alt_font_text.h"

#include <algorithm>
#include <cmath>

#include "core/startup/startup_globals.h"
#include "core/text/utf8.h"
#include "graphics/frames/context.h"
#include "graphics/frames/draw_image.h"
#include "graphics/frames/primitives.h"
#include "graphics/queue/draw_queue.h"
#include "graphics/text/font.h"
#include "graphics/text/text_run.h"

uint8_t AltFontActive;

namespace {

// A glyph with zero advance counts as missing, so such a character is not drawn and adds no
// spacing or kerning.
const Glyph* PresentGlyph(const Font* font, uint32_t code)
{
    const Glyph* g = FindGlyph(font, code);
    return g && g->advance != 0 ? g : nullptr;
}

// Walks the taken characters of the run in two fonts. For each character,
// on(index, glyph or null, glyph from the alternate font, pen before it) runs
// before the pen moves. The switch character toggles the state and is itself
// a glyph of the alternate font: it is measured and drawn when that font has
// a glyph for it. (The dialogue screen's description of the outlined form
// says the switch character is never drawn; the text layer's own rule, kept
// here, draws it when the alternate font has it, and a font without that
// glyph gives the same result as never drawing it.) The spacing and kerning
// after it are those of the font in effect after the toggle. Gives the final
// state; *pen is the pen after the last character.
template <typename OnChar>
uint8_t Walk(const TextRun* run, uint8_t state, uint32_t switchChar, const Font* main, const Font* alt,
             int16_t* pen, uint16_t* taken, OnChar on)
{
    const char* cursor = run->text;
    uint32_t c = Utf8_decodeNext(&cursor);
    uint16_t n = 0;
    while (c != 0 && n < run->count) {
        // Looks one character ahead for kerning, but not past the count: with a count of 3, next
        // is 0 at n = 2, which ends the loop and leaves the last character unkerned.
        const uint32_t next = n + 1 < run->count ? Utf8_decodeNext(&cursor) : 0;
        const Glyph* g;
        bool fromAlt;
        if (c == switchChar) {
            g = PresentGlyph(alt, c);
            fromAlt = true;
            state ^= 1;
        } else {
            g = PresentGlyph(state ? alt : main, c);
            fromAlt = state != 0;
        }
        // With spacing 1 in the main font and 2 in the alternate, a switch glyph of advance 5
        // moves the pen by 7 on the way into the alternate font and by 6 on the way back.
        const Font* after = state ? alt : main;
        on(n, g, fromAlt, *pen);
        if (g) {
            *pen = int16_t(*pen + after->charSpacing + g->advance);
            if (next && KernsPair(after, c, next))
                *pen = int16_t(*pen - after->kernAmount);
        }
        ++n;
        c = next;
    }
    *taken = n;
    return state;
}

}  // namespace

// On success the count holds the characters measured and the rectangle is placed for the run's
// alignment. On failure the rectangle stays empty at the baseline, though the count may already
// have been cut.
bool GetAltFontTextExtent(TextRun* run, Rect* rect, uint8_t* advances, size_t capacity, uint8_t state,
                          uint32_t switchChar, const Font* altFont)
{
    const Font* main = CurrentFont;
    *rect = Rect{run->baseline, {0, 0}};
    if (!main || !altFont || run->count == 0 || !run->text)
        return false;
    uint8_t own[TEXT_DEFAULT_ADVANCES];
    if (!advances) {
        advances = own;
        capacity = TEXT_DEFAULT_ADVANCES;
    }
    if (capacity == 0)
        return false;
    // Walk reports at most count characters, so this keeps the writes to advances inside the
    // array.
    if (run->count > capacity)
        run->count = uint16_t(capacity);
    // Tests for empty text on a separate cursor; Walk decodes again from the start.
    const char* probe = run->text;
    if (Utf8_decodeNext(&probe) == 0)
        return false;

    int16_t width = 0, top = 0, bottom = 0;
    uint16_t taken = 0;
    int16_t lastBefore = 0;
    bool lastPresent = false;
    const uint8_t end = Walk(run, state, switchChar, main, altFont, &width, &taken,
                             [&](uint16_t i, const Glyph* g, bool, int16_t before) {
                                 // The callback runs before the pen moves, so a character's
                                 // advance is known when the next one arrives. With pens 0, 7 and
                                 // 12, index 1 stores 7 for character 0 and index 2 stores 5 for
                                 // character 1; the last advance is filled in after the walk.
                                 if (i > 0)
                                     advances[i - 1] = lastPresent ? uint8_t(uint8_t(before) - uint8_t(lastBefore)) : 0;
                                 lastBefore = before;
                                 lastPresent = g != nullptr;
                                 if (g) {
                                     // Both limits start at 0, so the rectangle always touches the
                                     // baseline. A glyph with hotY 12 and display height 16 gives
                                     // top -12, bottom 4 and height 16.
                                     top = std::min<int16_t>(top, int16_t(-g->hotY));
                                     bottom = std::max<int16_t>(bottom, int16_t(g->displayHeight - g->hotY));
                                 }
                             });
    if (taken > 0)
        advances[taken - 1] = lastPresent ? uint8_t(uint8_t(width) - uint8_t(lastBefore)) : 0;
    run->count = taken;
    if (width <= 0 || bottom - top <= 0)
        return false;
    if (taken > 0 && advances[taken - 1] != 0) {
        --advances[taken - 1];
        // The spacing after the last character is not part of the width. The end state tells which
        // font's spacing Walk added there.
        width = int16_t(width - (end ? altFont : main)->charSpacing);
    }
    int offset = 0;
    const int r = ResolutionFactor;
    // Centring halves the width in steps of 1 << r pixels, so the text stays on that grid: with r
    // = 1 a width of 23 becomes 11, then 5, and the offset is -10.
    if (run->align == ALIGN_CENTER)
        offset = -(((width >> r) >> 1) << r);
    else if (run->align != ALIGN_LEFT)
        offset = -width;
    *rect = Rect{{int16_t(run->baseline.x + offset), int16_t(run->baseline.y + top)},
                 {width, int16_t(bottom - top)}};
    return true;
}

// Expects the rectangle and count that GetAltFontTextExtent produced. The horizontal start comes
// from the rectangle, which includes the alignment, and the vertical position from the run's
// baseline.
uint8_t DrawAltFontTextGlyphs(const Rect* textRect, const TextRun* run, Point origin, uint8_t state,
                              const Font* altFont, uint32_t switchChar)
{
    const Font* main = CurrentFont;
    if (!main || !CurrentContext || !CurrentContext->fontBacking || !altFont || altFont->maxWidth == 0 ||
        altFont->maxHeight == 0 || !run->text)
        return 0;
    KMX_DrawImage* backing = CurrentContext->fontBacking;
    // The context's backing image serves the main font, so the alternate font gets a temporary one
    // of its largest glyph size, filled with the foreground colour. That colour must therefore be
    // set before this call.
    KMX_DrawImage* altBacking = KMX_DrawImage_New_ForScreen(altFont->maxWidth, altFont->maxHeight, 1);
    const Rect whole{{0, 0}, {altFont->maxWidth, altFont->maxHeight}};
    KMX_DrawImage_Rect(&whole, GetForegroundColor(), DRAWMODE_DEFAULT, altBacking);
    const DrawMode mode = GetDrawMode();
    // Alternate glyphs are shifted down by the difference in leading: 20 against 16 puts them 4
    // pixels lower.
    const int16_t lower = int16_t(uint8_t(altFont->leading - main->leading));
    int16_t pen = textRect->corner.x;
    uint16_t taken = 0;
    const uint8_t end = Walk(run, state, switchChar, main, altFont, &pen, &taken,
                             [&](uint16_t, const Glyph* g, bool fromAlt, int16_t x) {
                                 if (!g)
                                     return;
                                 const int16_t y = int16_t(run->baseline.y + (fromAlt ? lower : 0));
                                 const Rect box{{int16_t(x - g->hotX), int16_t(y - g->hotY)},
                                                {g->advance, g->displayHeight}};
                                 Rect overlap;
                                 // A glyph outside the text rectangle is skipped, but Walk still
                                 // moves the pen past it.
                                 if (IntersectRects(&box, textRect, &overlap))
                                     KMX_Prim_FontChar(Point{x, y}, g, fromAlt ? altBacking : backing, mode, origin);
                             });
    // Queued font-character commands may still use this image, so its deletion is queued behind
    // them.
    KMX_QueueDeleteImage(altBacking);
    return end;
}

uint8_t DrawAltFontText(const TextRun* run, uint8_t state, const Font* altFont, uint32_t switchChar)
{
    Point origin;
    if (!TextDrawArea(&origin))
        return 0;
    RefreshFontBacking();
    // Measuring changes the count, so it works on a copy and the caller's run stays as it was.
    TextRun copy = *run;
    Rect rect;
    if (!GetAltFontTextExtent(&copy, &rect, nullptr, 0, state, switchChar, altFont))
        return 0;
    return DrawAltFontTextGlyphs(&rect, &copy, origin, state, altFont, switchChar);
}

void DrawOutlinedAltFontText(TextRun* run, Color textColour, Color outlineColour, const Font* altFont,
                             uint32_t switchChar)
{
    const Color old = SetForegroundColor(outlineColour);
    const Point at = run->baseline;
    const int radius = 1 << ResolutionFactor;
    for (int dx = -radius; dx <= radius; ++dx)
        for (int dy = -radius; dy <= radius; ++dy) {
            // Keeps the offsets within a disc: radius 1 leaves 5 passes and radius 2 leaves 13,
            // the centre included.
            if (std::hypot(double(dx), double(dy)) > radius)
                continue;
            run->baseline = Point{int16_t(at.x + dx), int16_t(at.y + dy)};
            // The returned state is dropped on purpose: storing it would start the next pass in
            // the wrong font whenever the run holds an odd number of switch characters.
            DrawAltFontText(run, AltFontActive, altFont, switchChar);
        }
    run->baseline = at;
    SetForegroundColor(textColour);
    // Drawn last so that the text covers the outline. When nothing can be drawn the stored state
    // becomes 0.
    AltFontActive = DrawAltFontText(run, AltFontActive, altFont, switchChar);
    SetForegroundColor(old);
}
