/*
 * Types a run out glyph by glyph on the calling thread, sleeping as it goes, so the call returns
 * only once the run is done. DrawTypewriterText checks the drawing area, measures a copy of the
 * run and hands box and copy to TypewriteTextGlyphs, which walks the UTF-8 text with one character
 * of lookahead for kerning and line breaks. Input is polled between glyphs through the game hooks.
 * Once the skip flag is nonzero nothing here clears it, and the remaining glyphs are drawn in the
 * foreground colour alone, without sound or pause.
 */
#include "graphics/text/typewriter_text.h"

#include "core/runtime/timing.h"
#include "core/text/utf8.h"
#include "graphics/drawing/draw_batch.h"
#include "graphics/frames/context.h"
#include "graphics/frames/draw_image.h"
#include "graphics/frames/drawable.h"
#include "graphics/frames/primitives.h"
#include "graphics/queue/draw_queue.h"
#include "graphics/text/font.h"
#include "graphics/text/text_hooks.h"
#include "graphics/text/text_run.h"

namespace {

constexpr int kMenuSoundTyping = 5;
// Slept once for each glyph drawn while skip is 0, so ten such glyphs add up to 520.
constexpr TimeCount kGlyphPause = 52;

// A glyph with advance 0 counts as missing: its character is taken but neither drawn nor given any
// width.
const Glyph* PresentGlyph(const Font* font, uint32_t code)
{
    const Glyph* g = FindGlyph(font, code);
    return g && g->advance != 0 ? g : nullptr;
}

// The three glyph colour images, released through the queue at the end.
struct TypewriterImages {
    KMX_DrawImage* background;  // the context's background colour
    KMX_DrawImage* foreground;  // the context's foreground colour
    KMX_DrawImage* piece;       // pieces of the background frame

    TypewriterImages(int w, int h)
    {
        // The font's largest glyph size, so that one set of images serves the whole run.
        const Rect all{{0, 0}, {int16_t(w), int16_t(h)}};
        background = KMX_DrawImage_New_ForScreen(w, h, 1);
        KMX_DrawImage_Rect(&all, GetBackgroundColor(), DRAWMODE_DEFAULT, background);
        foreground = KMX_DrawImage_New_ForScreen(w, h, 1);
        KMX_DrawImage_Rect(&all, GetForegroundColor(), DRAWMODE_DEFAULT, foreground);
        piece = KMX_DrawImage_New_ForScreen(w, h, 1);
    }
    // Deletion goes through the draw queue because glyph draws queued earlier may still use these
    // images.
    ~TypewriterImages()
    {
        KMX_QueueDeleteImage(background);
        KMX_QueueDeleteImage(foreground);
        KMX_QueueDeleteImage(piece);
    }
    TypewriterImages(const TypewriterImages&) = delete;
    TypewriterImages& operator=(const TypewriterImages&) = delete;
};

// Polls first so that the held state is fresh. Hooks that are not set are passed over, and the
// flag is only ever raised.
void PollSkip(int* skip)
{
    const TextGameHooks& h = TextGameHooks_current();
    if (h.pollInput)
        h.pollInput();
    if ((h.cancelHeld && h.cancelHeld()) || (h.abortRequested && h.abortRequested()))
        *skip = 1;
}

}  // namespace

void TypewriteTextGlyphs(const Rect* textRect, const TextRun* run, Point origin, Frame* background, int* skip)
{
    const Font* font = CurrentFont;
    if (!font || !run->text || font->maxWidth <= 0 || font->maxHeight <= 0)
        return;
    int localSkip = 0;
    if (!skip)
        skip = &localSkip;
    TypewriterImages images(font->maxWidth, font->maxHeight);
    const DrawMode mode = GetDrawMode();
    const TextGameHooks& hooks = TextGameHooks_current();
    Rect area = *textRect;
    int16_t x = area.corner.x;
    int16_t y = run->baseline.y;
    const char* cursor = run->text;
    uint32_t c = Utf8_decodeNext(&cursor);
    uint16_t taken = 0;
    // Counts the current character and decodes the following one; the 0 it gives at the count's
    // limit ends the loop as a NUL would.
    auto take = [&]() -> uint32_t {
        ++taken;
        return taken < run->count ? Utf8_decodeNext(&cursor) : 0;
    };
    while (c != 0 && taken < run->count) {
        if (c == ' ') {
            // Spaces move the pen without drawing, sound, pause or polling.
            const Glyph* space = PresentGlyph(font, ' ');
            while (c == ' ') {
                if (space)
                    x = int16_t(x + font->charSpacing + space->advance);
                c = take();
            }
            continue;
        }
        // This moves the cursor past next, so next must become c or be counted as taken below.
        const uint32_t next = taken + 1 < run->count ? Utf8_decodeNext(&cursor) : 0;
        if (const Glyph* g = PresentGlyph(font, c)) {
            const Rect box{{int16_t(x - g->hotX), int16_t(y - g->hotY)}, {g->advance, g->displayHeight}};
            Rect overlap;
            if (IntersectRects(&box, &area, &overlap)) {
                const Point at{x, y};
                if (*skip == 0) {
                    KMX_Prim_FontChar(at, g, images.background, mode, origin);
                    if (hooks.playMenuEffect)
                        hooks.playMenuEffect(kMenuSoundTyping);
                    Thread_sleep(kGlyphPause);
                }
                BeginDrawBatch();
                if (*skip == 0 && background && background->image) {
                    // Shifting the frame by minus the box's corner brings the part behind the
                    // glyph to the piece's corner: a box at (120, 40) lands on (0, 0).
                    KMX_DrawImage_Image(background->image, -box.corner.x, -box.corner.y, 0, 0, nullptr,
                                        DRAWMODE_DEFAULT, images.piece);
                    KMX_Prim_FontChar(at, g, images.piece, MakeDrawMode(DRAWMODE_GREY_OVERLAY, 255), origin);
                }
                KMX_Prim_FontChar(at, g, images.foreground, mode, origin);
                EndDrawBatch();
            }
            // For A, CR, LF, B the CR moves down one leading; the LF then becomes c and moves
            // nothing unless the font has a glyph for it.
            if (next == '\n' || next == '\r') {
                y = int16_t(y + font->leading);
                // The box grows with the pen, or the overlap test could drop glyphs on the lower
                // lines.
                area.extent.height = int16_t(area.extent.height + font->leading);
                x = area.corner.x;
                ++taken;  // the line break is taken, not drawn
                c = take();
                PollSkip(skip);
                continue;
            }
            x = int16_t(x + font->charSpacing + g->advance);
            if (next && KernsPair(font, c, next))
                x = int16_t(x - font->kernAmount);
        }
        ++taken;
        c = next;
        PollSkip(skip);
    }
}

void DrawTypewriterText(const TextRun* run, Frame* background, int* skip)
{
    Point origin;
    if (!TextDrawArea(&origin))
        return;
    RefreshFontBacking();
    // Measuring lowers the count, so it works on a copy. Without an advances array that count is
    // at most 100, and a longer text is typed only that far.
    TextRun copy = *run;
    Rect rect;
    if (GetTextExtent(&copy, &rect, nullptr, 0))
        TypewriteTextGlyphs(&rect, &copy, origin, background, skip);
}
