#include "game/ui/save_notices.h"

#include "core/options/option_globals.h"
#include "core/startup/startup_globals.h"
#include "game/state/kernel_globals.h"
#include "game/ui/bevel_box.h"
#include "game/ui/input_waits.h"
#include "game/ui/panel_draw.h"
#include "game/ui/screen_frame.h"
#include "graphics/drawing/draw_batch.h"
#include "graphics/drawing/drawing_api.h"
#include "graphics/frames/context.h"
#include "graphics/frames/drawable.h"
#include "graphics/text/font.h"

namespace {

const char* Str(int n)
{
    const char* s = GameString(n);
    return s ? s : "";
}

Color NoticeTextColour(void) { return g_optTextGradients == 2 ? Rgb(255, 255, 255) : Rgb(165, 165, 165); }

// The boxed text centred at (cx, cy): the box is the text grown by four
// units on every side.
Rect NoticeBox(Font* font, const char* text, int cx, int cy)
{
    const int u = PanelUnit();
    int16_t height = 8;
    if (font) {
        Font* old = SelectFont(font);
        GetFontMaxHeight(&height);
        SelectFont(old);
    }
    const int w = TextWidth(font, text);
    return MakeRect(cx - w / 2 - 4 * u, cy + 3 * u - height - 4 * u, w + 8 * u, height + 8 * u);
}

void DrawNoticeBox(const Rect& box, Font* font, const char* text, int cx, int cy)
{
    const int u = PanelUnit();
    DrawBevelBox(&box, 2 * u, Rgb(132, 132, 132), Rgb(66, 66, 66), true, Rgb(82, 82, 82), true,
                 BEVEL_CORNER_MARKER);
    TextAt(font, NoticeTextColour(), cx, cy + 3 * u, 1, text);
}

Frame* Capture(const Rect& box, NoticeCapture* capture)
{
    Frame* f = CaptureScreenRect(&box);
    if (capture)
        *capture = NoticeCapture{f, box.corner.x, box.corner.y};
    return f;
}

}  // namespace

void DrawSaveLoadNotice(NoticeCapture* capture)
{
    if (!ScreenContext)
        return;
    ContextScope scope(ScreenContext);
    const char* text = Str(capture ? 560 : 561);
    Font* font = KernelFonts[FONT_KELVAST];
    const int cx = ScreenWidth / 2, cy = ScreenHeight / 2;
    const Rect box = NoticeBox(font, text, cx, cy);
    if (capture)
        Capture(box, capture);
    BatchScope batch;
    DrawNoticeBox(box, font, text, cx, cy);
}

void RestoreNoticeArea(NoticeCapture* capture)
{
    if (!capture || !capture->frame)
        return;
    if (ScreenContext) {
        ContextScope scope(ScreenContext);
        Stamp back{{int16_t(capture->x), int16_t(capture->y)}, capture->frame};
        // A capture's hot spot is its top-left corner.
        PutStamp(&back);
    }
    DeleteDrawable(GetFrameParent(capture->frame));
    capture->frame = nullptr;
}

namespace {

// A box with the text in the middle of the space window until a key is
// pressed; the covered area comes back.
void ShowNoticeUntilKey(const char* text)
{
    if (!ScreenContext)
        return;
    Font* font = KernelFonts[FONT_KELVAST];
    const Rect space = SpaceWindowRect();
    const int cx = space.corner.x + space.extent.width / 2, cy = space.corner.y + space.extent.height / 2;
    NoticeCapture saved{};
    {
        ContextScope scope(ScreenContext);
        const Rect box = NoticeBox(font, text, cx, cy);
        Capture(box, &saved);
        BatchScope batch;
        DrawNoticeBox(box, font, text, cx, cy);
    }
    AwaitAnyInput(true, -1, true);
    // The key that closed the box is let go before the screen under it
    // takes input again: there it would count as a fresh press.
    AwaitInputRelease(-1, true);
    RestoreNoticeArea(&saved);
}

}  // namespace

void ShowSaveFailedBox(void) { ShowNoticeUntilKey(Str(562)); }

const char* LoadFailedText(void)
{
    const char* text = GameString(LOAD_FAILED_STRING);
    return text && *text ? text : "This saved game is damaged and cannot be loaded.";
}

const char* DamagedSlotTag(void)
{
    const char* tag = GameString(DAMAGED_SLOT_STRING);
    return tag && *tag ? tag : "(damaged)";
}

void ShowLoadFailedBox(void) { ShowNoticeUntilKey(LoadFailedText()); }
