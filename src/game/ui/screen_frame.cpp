/*
 * Draws the fixed surroundings of the space window: grey bands, two blue boxes along the top, edge
 * lines, and a border picture where one applies. ScreenFrameItems computes the geometry as a list
 * of fills and bevels without drawing, and DrawScreenFrame paints that list below resolution
 * factor 2; at factor 2 it paints a black area instead. DrawBorderPiece then stamps piece 0 on
 * top. DrawScreenFrame ends by selecting the space window's context, while DrawSpaceWindowBevel
 * and DrawBorderPiece give back the context they found.
 */
#include "game/ui/screen_frame.h"

#include "core/options/option_globals.h"
#include "core/startup/startup_globals.h"
#include "game/ui/bevel_box.h"
#include "game/state/kernel_globals.h"
#include "game/ui/flagship_panel.h"
#include "graphics/drawing/draw_batch.h"
#include "graphics/drawing/drawing_api.h"
#include "graphics/frames/context.h"
#include "graphics/frames/drawable.h"

namespace {

constexpr Color kGrey{0x52, 0x52, 0x52, 255};
constexpr Color kLight{0x84, 0x84, 0x84, 255};
constexpr Color kDark{0x42, 0x42, 0x42, 255};
constexpr Color kBlack{0, 0, 0, 255};

Rect R(int x, int y, int w, int h)
{
    return Rect{{static_cast<int16_t>(x), static_cast<int16_t>(y)},
                {static_cast<int16_t>(w), static_cast<int16_t>(h)}};
}

// Collects items in drawing order. Once the array is full nothing more is written, but count still
// grows, so the caller gets the number of items needed and must limit its own reading to the
// capacity.
struct Builder {
    FrameItem* out;
    int capacity;
    int count = 0;
    void fill(Color c, int x, int y, int w, int h)
    {
        if (count < capacity)
            out[count] = FrameItem{FrameItem::Fill, R(x, y, w, h), c, {}, {}};
        ++count;
    }
    void bevel(Color light, Color dark, Color fillColour, int x, int y, int w, int h)
    {
        if (count < capacity)
            out[count] = FrameItem{FrameItem::Bevel, R(x, y, w, h), fillColour, light, dark};
        ++count;
    }
};

}  // namespace

// Makes the space window the drawing target, with the clip set to its rectangle. Without a
// SpaceContext the current context stays as it is.
void SetSpaceWindowContext(void)
{
    if (!SpaceContext)
        return;
    SetGraphicsContext(SpaceContext);
    SetForegroundFrame(ScreenFrame);
    const Rect r = SpaceWindowRect();
    SetClipRect(&r);
}

// Later items paint over earlier ones, so the order matters: bands first, then bevels, then the
// one-pixel lines. The present code yields 26 items for any window type.
int ScreenFrameItems(FrameItem* out, int capacity)
{
    const int u = 1 << ResolutionFactor;
    const int s = ScreenWidth, h = ScreenHeight;
    const bool t1 = WindowType == 1;
    const bool t0 = WindowType == 0;
    Builder b{out, capacity};
    // Type 1 moves everything right and down by 17U and narrows by 16U.
    const int rp = t1 ? 87 : 71;   // right part starts at S - rp U
    const int top = t1 ? 26 : 9;   // top band height + 1
    const int left = t1 ? 23 : 6;  // left band width + 1
    const int bot = t1 ? 19 : 4;   // bottom band
    const int panel = t1 ? 80 : 64;
    const int mark = t1 ? 16 * u + 139 : 139;
    // The four bands meet without a gap. At 320 by 200, factor 0 and window type 0 the top band is
    // 250 by 8, the left one is 5 wide, the bottom one covers rows 197 to 199, and the right one
    // starts at x 250 and is 70 wide.
    b.fill(kGrey, 0, 0, s - rp * u + 1, top * u - 1);
    b.fill(kGrey, 0, 0, left * u - 1, h - bot * u + 1);
    b.fill(kGrey, 0, h - bot * u + 1, s - rp * u + 1, h - (h - bot * u + 1));
    b.fill(kGrey, s - rp * u + 1, 0, rp * u - 1, h);
    const Rect sw = SpaceWindowRect();
    b.bevel(kLight, kDark, kBlack, sw.corner.x - 1, sw.corner.y - 1, sw.extent.width + 2, sw.extent.height + 2);
    const Color barLight{0, 0, 0x73, 255}, barDark{0, 0x08, 0xE7, 255}, barFill{0, 0, 0xA5, 255};
    if (t1) {
        b.bevel(barLight, barDark, barFill, 23 * u, 0, s - 179 * u, 26 * u);
        b.bevel(barLight, barDark, barFill, s - 144 * u, 0, 57 * u, 26 * u);
    } else {
        // At width 320 and factor 0 the boxes span x 6 to 179 and 192 to 248. The 12 units between
        // them get a dark top line further down, at s - div * u.
        b.bevel(barLight, barDark, barFill, 6 * u, 0, s - 146 * u, 9 * u);
        b.bevel(barLight, barDark, barFill, s - 128 * u, 0, 57 * u, 9 * u);
    }
    b.fill(kBlack, s - panel * u - 1, 0, 1, h);
    b.fill(kBlack, s - panel * u, mark, 1, 1);
    b.fill(kBlack, s - 1, mark, 1, 1);
    const int barH = t1 ? 24 : 8;
    const int msgX = t1 ? 144 : 128;
    b.fill(kLight, left * u - 1, 1, 1, barH * u);
    b.fill(kLight, s - msgX * u - 1, 1, 1, barH * u);
    b.fill(kLight, 0, h - 1, s - panel * u - 1, 1);
    b.fill(kLight, s - panel * u - 2, 0, 1, h - 1);
    b.fill(kLight, s - 1, 0, 1, mark);
    b.fill(kLight, s - panel * u, h - 1, panel * u, 1);
    b.fill(kLight, s - 1, mark + 1, 1, h - mark - 2);
    const int div = t1 ? 156 : 140;
    b.fill(kDark, s - div * u, 1, 1, t1 ? 24 * u : (t0 ? 8 * u - 1 : 8 * u));
    b.fill(kDark, s - rp * u, 1, 1, t1 ? 24 * u + 1 : (t0 ? 8 * u : 8 * u + 1));
    b.fill(kDark, s - rp * u, 0, 7 * u - 2, 1);
    b.fill(kDark, 0, 0, left * u, 1);
    b.fill(kDark, s - div * u, 0, 12 * u, 1);
    b.fill(kDark, 0, 1, 1, h - 2);
    b.fill(kDark, s - panel * u, 0, 1, mark);
    b.fill(kDark, s - panel * u + 1, mark, 64 * u - 2, 1);
    b.fill(kDark, s - panel * u, mark + 1, 1, h - mark - 1);
    return b.count;
}

void DrawScreenFrame(void)
{
    if (!ScreenContext)
        return;
    GraphicsContext* old = SetGraphicsContext(ScreenContext);
    const Color oldColour = GetForegroundColor();
    const int u = 1 << ResolutionFactor;
    BeginDrawBatch();
    // At factor 2 the item list is not used: a black area one unit larger than the space window on
    // each side is laid down for the border picture to go over.
    if (ResolutionFactor == 2) {
        const Rect sw = SpaceWindowRect();
        SetForegroundColor(kBlack);
        DrawFilledRectXYWH(sw.corner.x - u, sw.corner.y - u, sw.extent.width + 2 * u, sw.extent.height + 2 * u);
    } else {
        FrameItem items[48];
        const int n = ScreenFrameItems(items, 48);
        // The second test keeps the loop inside the array should the list ever outgrow it, since n
        // counts items that did not fit as well.
        for (int i = 0; i < n && i < 48; ++i) {
            const FrameItem& it = items[i];
            if (it.kind == FrameItem::Fill) {
                SetForegroundColor(it.colour);
                DrawFilledRect(&it.rect);
            } else {
                DrawBevelBox(&it.rect, u, it.light, it.dark, true, it.colour, false, BEVEL_CORNER_MARKER);
            }
        }
    }
    EndDrawBatch();
    SetForegroundColor(oldColour);
    // Stamped after the batch so that the picture lies over the frame.
    DrawBorderPiece(0);
    SetGraphicsContext(old);
    // The caller's context is not what remains selected: when a SpaceContext exists, drawing after
    // this call goes to the space window.
    SetSpaceWindowContext();
    RefreshSisDisplay(8);
}

// Draws three sides, one unit thick: light on the left, dark on the right and at the bottom. The
// bottom strip comes after the left one and covers its lower end, so that corner is dark. Border
// piece 12 goes on top.
void DrawSpaceWindowBevel(void)
{
    if (!ScreenContext)
        return;
    const int u = 1 << ResolutionFactor;
    const int s = ScreenWidth, h = ScreenHeight;
    GraphicsContext* old = SetGraphicsContext(ScreenContext);
    const Color oldColour = GetForegroundColor();
    BeginDrawBatch();
    if (WindowType == 1) {
        SetForegroundColor(kLight);
        DrawFilledRectXYWH(22 * u, 25 * u, u, h - 43 * u);
        SetForegroundColor(kDark);
        DrawFilledRectXYWH(s - 87 * u, 25 * u, u, h - 43 * u);
        DrawFilledRectXYWH(22 * u, h - 19 * u, s - 110 * u, u);
    } else {
        SetForegroundColor(kLight);
        DrawFilledRectXYWH(5 * u, 8 * u, u, h - 11 * u);
        SetForegroundColor(kDark);
        DrawFilledRectXYWH(s - 71 * u, 8 * u, u, h - 11 * u);
        // At 320 by 200 and factor 0 this strip runs from x 5 to 248 in row 196 and meets the
        // right side at x 249.
        DrawFilledRectXYWH(5 * u, h - 4 * u, s - 76 * u, u);
    }
    EndDrawBatch();
    SetForegroundColor(oldColour);
    SetGraphicsContext(old);
    DrawBorderPiece(12);
}

void DrawBorderPiece(int n)
{
    Drawable* pictures = nullptr;
    // The custom border goes first, even at factor 2; if its pictures are not loaded, nothing is
    // stamped and the other set is not tried.
    if (g_optCustomBorder)
        pictures = KernelFrames[FRAME_BORDER];
    else if (ResolutionFactor == 2)
        pictures = KernelFrames[FRAME_HD_BORDER];
    // maxIndex is itself a valid piece, hence the test for greater than.
    if (!pictures || !ScreenContext || n < 0 || n > pictures->maxIndex)
        return;
    GraphicsContext* old = SetGraphicsContext(ScreenContext);
    Stamp st{{0, 0}, &pictures->frames[n]};
    PutStamp(&st);
    SetGraphicsContext(old);
}
