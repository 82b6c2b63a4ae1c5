/*
 * Draws frames, border bars and a value box, with sizes scaled by u, which is 1 shifted left by
 * ResolutionFactor. A frame is built either from filled strips in a light and a dark colour or
 * from stamped pieces of a kernel frame set; DrawRadarFrame and DrawPanelValueBox choose by the
 * custom border option and a ResolutionFactor of 2. Fill leaves its colour set in the current
 * context, so the functions that call it save the foreground colour and put it back.
 */
#include "game/ui/bevel_box.h"

#include <cstdlib>

#include "core/options/option_globals.h"
#include "core/startup/startup_globals.h"
#include "game/state/kernel_globals.h"
#include "game/ui/screen_frame.h"
#include "graphics/drawing/draw_batch.h"
#include "graphics/drawing/drawing_api.h"
#include "graphics/frames/context.h"
#include "graphics/frames/drawable.h"
#include "graphics/text/font.h"
#include "graphics/text/text_run.h"

namespace {

bool IsGrey(Color c) { return c.r == c.g && c.g == c.b; }

void Fill(int x, int y, int w, int h, Color c)
{
    SetForegroundColor(c);
    DrawFilledRectXYWH(x, y, w, h);
}

void StampPiece(Drawable* pieces, int index, int x, int y)
{
    // A missing set or a piece number outside it draws nothing; maxIndex is the last valid index.
    if (!pieces || index < 0 || index > pieces->maxIndex)
        return;
    Stamp s{{static_cast<int16_t>(x), static_cast<int16_t>(y)}, &pieces->frames[index]};
    PutStamp(&s);
}

}  // namespace

Color BevelCornerColor(Color light, Color dark, Color cornerColour)
{
    if (!SameColor(cornerColour, BEVEL_CORNER_MARKER) || !IsGrey(light) || !IsGrey(dark))
        return cornerColour;
    if (light.r == dark.r)
        return light;
    // The corner takes the difference of the two greys, unless that equals one of them; then it
    // takes their average. 0x73 and 0x31 give 0x42, while 0x84 and 0x42 differ by the dark grey
    // itself, so the corner becomes 0x63.
    int diff = std::abs(light.r - dark.r);
    if (diff == light.r || diff == dark.r)
        diff = (light.r + dark.r) / 2;
    const auto g = static_cast<uint8_t>(diff);
    return Color{g, g, g, static_cast<uint8_t>(g ? 255 : 0)};
}

void DrawBevelBox(const Rect* rect, int width, Color light, Color dark, bool fill, Color fillColour, bool corners,
                  Color cornerColour)
{
    const int u = 1 << ResolutionFactor;
    if (width == 0)
        width = 2 * u;
    // Only a width of exactly 2u adds the inner ring; any other value draws a single one.
    const bool second = width == 2 * u;
    const int x = rect->corner.x, y = rect->corner.y, w = rect->extent.width, h = rect->extent.height;
    const Color old = GetForegroundColor();
    BeginDrawBatch();
    if (fill)
        Fill(x, y, w, h, fillColour);
    Fill(x, y, w, u, light);
    Fill(x, y, u, h, light);
    if (second) {
        Fill(x + u, y + u, w - 2 * u, u, light);
        Fill(x + u, y + u, u, h - 2 * u, light);
    }
    // Starts one strip down, which leaves the top right corner light, while the bottom strip
    // covers the bottom left corner. The optional corner squares must come after both.
    Fill(x + w - u, y + u, u, h - u, dark);
    Fill(x, y + h - u, w, u, dark);
    if (second) {
        Fill(x + w - 2 * u, y + 2 * u, u, h - 3 * u, dark);
        Fill(x + u, y + h - 2 * u, w - 3 * u, u, dark);
    }
    if (corners) {
        const Color c = BevelCornerColor(light, dark, cornerColour);
        Fill(x, y + h - u, u, u, c);
        Fill(x + w - u, y, u, u, c);
        if (second) {
            Fill(x + u, y + h - 2 * u, u, u, c);
            Fill(x + w - 2 * u, y + u, u, u, c);
        }
    }
    EndDrawBatch();
    SetForegroundColor(old);
}

void DrawStampedBevelBox(const Rect* rect, bool fill, Color fillColour, int firstFrame, bool customSet)
{
    const int x = rect->corner.x, y = rect->corner.y, w = rect->extent.width, h = rect->extent.height;
    if (w == 0 || h == 0)
        return;
    const int u = 1 << ResolutionFactor;
    // From firstFrame on, the set is read as four corners clockwise from the top left, then the
    // top, right, bottom and left edge pieces. Edges are repeated at each pixel, and the corners
    // are stamped last, on top of them.
    Drawable* pieces = KernelFrames[customSet ? FRAME_CUST_BEVEL : FRAME_DEF_BEVEL];
    BeginDrawBatch();
    if (fill) {
        const Color old = GetForegroundColor();
        if (firstFrame == 1)
            Fill(x + 4 * u, y + 4 * u, w - 8 * u, h - 8 * u, fillColour);
        else
            Fill(x, y, w, h, fillColour);
        SetForegroundColor(old);
    }
    // The set starting at 1 has its edge runs cut by 8u, as its fill is inset by 4u on each side.
    const int shorten = firstFrame == 1 ? 8 * u : 0;
    const int f = firstFrame;
    for (int i = 0; i < w - shorten; ++i) {
        StampPiece(pieces, f + 4, x + i, y);
        StampPiece(pieces, f + 6, x + i, y + h);
    }
    for (int i = 0; i < h - shorten; ++i) {
        StampPiece(pieces, f + 5, x + w, y + i);
        StampPiece(pieces, f + 7, x, y + i);
    }
    StampPiece(pieces, f, x, y);
    StampPiece(pieces, f + 1, x + w, y);
    StampPiece(pieces, f + 2, x + w, y + h);
    StampPiece(pieces, f + 3, x, y + h);
    EndDrawBatch();
}

void DrawBorderBars(int mode)
{
    if (WindowType != 1 || !ScreenContext)
        return;
    const int u = 1 << ResolutionFactor;
    const int s = ScreenWidth, h = ScreenHeight;
    // Modes 1 to 279 get side bars of 24u; the top and bottom bars stay at 16u.
    const int c = (mode >= 1 && mode <= 279) ? 24 * u : 16 * u;
    GraphicsContext* old = SetGraphicsContext(ScreenContext);
    const Color oldColour = GetForegroundColor();
    const Color bar = mode == 0 ? Color{0, 0, 0, 255} : Color{0x0C, 0x0C, 0x0C, 255};
    BeginDrawBatch();
    Fill(0, 0, s, 16 * u, bar);
    Fill(s - c, 0, c, h, bar);
    Fill(0, h - 16 * u, s, 16 * u, bar);
    Fill(0, 0, c, h, bar);
    EndDrawBatch();
    SetForegroundColor(oldColour);
    SetGraphicsContext(old);
}

void DrawRadarFrame(void)
{
    if (WindowType == 1 || !StatusContext)
        return;
    const int u = 1 << ResolutionFactor;
    GraphicsContext* old = SetGraphicsContext(StatusContext);
    // Anchored to the bottom of the screen: starting 58u up and 55u high, it ends 3u above the
    // edge.
    const Rect r{{static_cast<int16_t>(3 * u), static_cast<int16_t>(ScreenHeight - 58 * u)},
                 {static_cast<int16_t>(58 * u), static_cast<int16_t>(55 * u)}};
    if (ResolutionFactor == 2 || g_optCustomBorder)
        DrawStampedBevelBox(&r, false, Color{0, 0, 0, 0}, 9, g_optCustomBorder != 0);
    else
        DrawBevelBox(&r, u, Color{0x73, 0x73, 0x73, 255}, Color{0x31, 0x31, 0x31, 255}, false, BEVEL_CORNER_MARKER,
                     false, BEVEL_CORNER_MARKER);
    SetGraphicsContext(old);
}

void DrawPanelValueBox(const char* text)
{
    const int u = 1 << ResolutionFactor;
    const Rect box{{static_cast<int16_t>(2 * u), static_cast<int16_t>(20 * u)},
                   {static_cast<int16_t>(60 * u), static_cast<int16_t>(109 * u)}};
    if (g_optCustomBorder || ResolutionFactor == 2)
        DrawBorderPiece(2);
    else
        DrawBevelBox(&box, u, Color{0x84, 0x84, 0x84, 255}, Color{0x42, 0x42, 0x42, 255}, true,
                     Color{0, 0, 0xAA, 255}, false, BEVEL_CORNER_MARKER);
    // A null text leaves just the empty box. No context is selected here, so the caller's current
    // one is drawn in.
    if (!text)
        return;
    Font* oldFont = SelectFont(KernelFonts[FONT_KELVAST]);
    const Color old = SetForegroundColor(Color{0x55, 0xFF, 0xFF, 255});
    TextRun run{{static_cast<int16_t>(31 * u), static_cast<int16_t>(27 * u)}, text, ALIGN_CENTER, 0xFFFF};
    DrawTextRun(&run);
    SetForegroundColor(old);
    SelectFont(oldFont);
}

Frame* CaptureScreenRect(const Rect* rect)
{
    // A capture that yields no drawable gives null, so callers must test the result.
    Drawable* d = CaptureContextRect(rect);
    return d ? GetFirstFrame(d) : nullptr;
}
