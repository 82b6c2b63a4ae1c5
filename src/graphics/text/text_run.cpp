/*
 * Measures and draws runs of UTF-8 text in the current font, plain, outlined or with a shadow. A
 * draw finds the visible area and its origin, refreshes the font backing, measures a copy of the
 * run and then issues one font-character primitive per visible glyph. GetTextExtent supplies both
 * the rectangle and the corrected count that DrawTextGlyphs depends on. The outlined and shadowed
 * forms repeat the plain draw with a moved baseline and another foreground colour. At start-up the
 * file also installs the drawer for text held in primitive lists.
 */
#include "graphics/text/text_run.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/startup/startup_globals.h"
#include "core/text/utf8.h"
#include "graphics/drawing/primitive_list.h"
#include "graphics/frames/context.h"
#include "graphics/frames/drawable.h"
#include "graphics/frames/primitives.h"
#include "graphics/text/font.h"

namespace {

// Zero advance counts as no glyph, so measuring and drawing skip the same characters.
const Glyph* PresentGlyph(const Font* font, uint32_t code)
{
    const Glyph* g = FindGlyph(font, code);
    return g && g->advance != 0 ? g : nullptr;
}

// The text primitives of primitive lists: the run is measured and drawn at
// the list's origin.
static_assert(sizeof(TextRun) <= sizeof(PrimitiveTextStorage), "a text run fits a primitive's shape");
void DrawPrimitiveText(const PrimitiveTextStorage* storage, Point origin)
{
    TextRun run;
    // The storage is raw bytes, so the run is copied out into a properly typed object, which
    // measuring may then change.
    std::memcpy(&run, storage->bytes, sizeof run);
    RefreshFontBacking();
    Rect rect;
    if (GetTextExtent(&run, &rect, nullptr, 0))
        DrawTextGlyphs(&rect, &run, origin);
}

// Installed before main runs; the drawing layer below calls up through it.
const bool g_primitiveTextInstalled = [] {
    KMX_PrimitiveTextDrawer = DrawPrimitiveText;
    return true;
}();

}  // namespace

// Cuts the run's count to the array's capacity and to the characters present, and fills one
// advance byte for each character taken. On failure the rectangle stays empty at the baseline.
bool GetTextExtent(TextRun* run, Rect* rect, uint8_t* advances, size_t capacity)
{
    const Font* font = CurrentFont;
    *rect = Rect{run->baseline, {0, 0}};
    if (!font || run->count == 0 || !run->text)
        return false;
    uint8_t own[TEXT_DEFAULT_ADVANCES];
    if (!advances) {
        advances = own;
        capacity = TEXT_DEFAULT_ADVANCES;
    }
    if (capacity == 0)
        return false;
    if (run->count > capacity)
        run->count = uint16_t(capacity);

    const char* cursor = run->text;
    uint32_t c = Utf8_decodeNext(&cursor);
    if (c == 0)
        return false;
    int16_t width = 0, top = 0, bottom = 0;
    uint16_t taken = 0;
    int last = -1;
    while (c != 0 && taken < run->count) {
        // Decodes ahead for kerning, but not beyond the count; the 0 it gives otherwise also ends
        // the loop.
        const uint32_t next = taken + 1 < run->count ? Utf8_decodeNext(&cursor) : 0;
        const Glyph* g = PresentGlyph(font, c);
        if (!g) {
            advances[taken] = 0;
        } else {
            // Starting from 0, the limits always include the baseline, even if the glyphs all lie
            // above it.
            top = std::min<int16_t>(top, int16_t(-g->hotY));
            bottom = std::max<int16_t>(bottom, int16_t(g->displayHeight - g->hotY));
            const int16_t before = width;
            width = int16_t(width + font->charSpacing + g->advance);
            // With spacing 1, advance 6 and kerning 1, a kerned pair moves the pen by 6 instead of
            // 7.
            if (next && KernsPair(font, c, next))
                width = int16_t(width - font->kernAmount);
            advances[taken] = uint8_t(uint8_t(width) - uint8_t(before));
        }
        last = taken;
        ++taken;
        c = next;
    }
    run->count = taken;
    if (width <= 0 || bottom - top <= 0)
        return false;
    if (last >= 0 && advances[last] != 0) {
        --advances[last];
        // The spacing behind the last character does not belong to the text, so right-aligned text
        // ends at its last glyph's advance.
        width = int16_t(width - font->charSpacing);
    }
    int offset = 0;
    const int r = ResolutionFactor;
    // Halves the width in whole steps of 1 << r pixels: width 23 with r = 1 gives an offset of
    // -10. Any alignment other than centre or left shifts by the full width.
    if (run->align == ALIGN_CENTER)
        offset = -(((width >> r) >> 1) << r);
    else if (run->align != ALIGN_LEFT)
        offset = -width;
    *rect = Rect{{int16_t(run->baseline.x + offset), int16_t(run->baseline.y + top)},
                 {width, int16_t(bottom - top)}};
    return true;
}

// Gives false when there is no context or foreground frame, or when nothing of the frame is
// visible; callers then draw nothing.
bool TextDrawArea(Point* origin)
{
    Frame* frame = GetForegroundFrame();
    if (!CurrentContext || !frame)
        return false;
    // The visible area: the frame cut by the context's clip, its origin the
    // hot spot shifted by the clip corner.
    Rect area{{0, 0}, frame->extent};
    *origin = frame->hotSpot;
    // A clip of width 0 means no clip, so the whole frame counts.
    if (CurrentContext->clip.extent.width) {
        const Rect clip = CurrentContext->clip;
        if (!IntersectRects(&clip, &area, &area))
            return false;
        origin->x = int16_t(origin->x + clip.corner.x);
        origin->y = int16_t(origin->y + clip.corner.y);
    }
    return area.extent.width > 0 && area.extent.height > 0;
}

Rect MeasureTextRun(const TextRun* run)
{
    Point origin;
    if (!TextDrawArea(&origin))
        return Rect{{0, 0}, {0, 0}};
    RefreshFontBacking();
    TextRun copy = *run;
    Rect rect;
    // The result can be ignored, because the rectangle is set to an empty one at the baseline
    // before anything can fail.
    GetTextExtent(&copy, &rect, nullptr, 0);
    return rect;
}

void DrawTextRun(const TextRun* run)
{
    Point origin;
    if (!TextDrawArea(&origin))
        return;
    RefreshFontBacking();
    // Measuring may reduce the count and the caller's run is const, so a copy is used.
    TextRun copy = *run;
    Rect rect;
    if (GetTextExtent(&copy, &rect, nullptr, 0))
        DrawTextGlyphs(&rect, &copy, origin);
}

// Repeats the pen rules of GetTextExtent from the rectangle's left edge. The two loops must stay
// in step, or glyphs drift out of the measured rectangle.
void DrawTextGlyphs(const Rect* textRect, const TextRun* run, Point origin)
{
    const Font* font = CurrentFont;
    if (!font || !CurrentContext || !CurrentContext->fontBacking || !run->text)
        return;
    KMX_DrawImage* backing = CurrentContext->fontBacking;
    const DrawMode mode = GetDrawMode();
    int16_t x = textRect->corner.x;
    const int16_t y = run->baseline.y;
    const char* cursor = run->text;
    uint32_t c = Utf8_decodeNext(&cursor);
    for (uint16_t taken = 0; c != 0 && taken < run->count; ++taken) {
        const uint32_t next = taken + 1 < run->count ? Utf8_decodeNext(&cursor) : 0;
        if (const Glyph* g = PresentGlyph(font, c)) {
            const Rect box{{int16_t(x - g->hotX), int16_t(y - g->hotY)}, {g->advance, g->displayHeight}};
            Rect overlap;
            // A glyph outside the text rectangle is not queued, but the pen still moves past it.
            if (IntersectRects(&box, textRect, &overlap))
                KMX_Prim_FontChar(Point{x, y}, g, backing, mode, origin);
            x = int16_t(x + font->charSpacing + g->advance);
            if (next && KernsPair(font, c, next))
                x = int16_t(x - font->kernAmount);
        }
        c = next;
    }
}

void DrawOutlinedText(TextRun* run, Color textColour, Color outlineColour)
{
    const Color old = SetForegroundColor(outlineColour);
    const Point at = run->baseline;
    const int radius = 1 << ResolutionFactor;
    for (int dx = -radius; dx <= radius; ++dx)
        for (int dy = -radius; dy <= radius; ++dy) {
            // Drops the corners of the square: radius 1 leaves the centre and its 4 direct
            // neighbours.
            if (std::hypot(double(dx), double(dy)) > radius)
                continue;
            run->baseline = Point{int16_t(at.x + dx), int16_t(at.y + dy)};
            DrawTextRun(run);
        }
    // The passes moved the caller's own run, so its baseline is restored before the text is drawn
    // over the outline.
    run->baseline = at;
    SetForegroundColor(textColour);
    DrawTextRun(run);
    SetForegroundColor(old);
}

void DrawTextWithShadow(TextRun* run, int direction, Color textColour, Color shadowColour)
{
    // Direction 0 is up and the values go clockwise, with y growing downwards: 2 is right, 4 is
    // down.
    static constexpr int8_t kDx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    static constexpr int8_t kDy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
    // Only the low byte counts, so 258 acts as 2. Values from 8 to 255 give no offset, and the
    // shadow then lies exactly under the text.
    const unsigned d = unsigned(direction) & 0xFF;
    const int r = ResolutionFactor;
    // Direction 3 with r = 1 moves the shadow 2 pixels right and 2 down.
    const int dx = d < 8 ? kDx[d] * (1 << r) : 0;
    const int dy = d < 8 ? kDy[d] * (1 << r) : 0;
    const Point at = run->baseline;
    const Color old = SetForegroundColor(shadowColour);
    // The shadow is drawn first so that the text covers it where they overlap.
    run->baseline = Point{int16_t(at.x + dx), int16_t(at.y + dy)};
    DrawTextRun(run);
    run->baseline = at;
    SetForegroundColor(textColour);
    DrawTextRun(run);
    SetForegroundColor(old);
}
