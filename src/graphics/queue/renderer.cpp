/*
 * Executes queued draw commands and presents the result. KMX_ProcessDrawQueue runs one pass: it
 * pops commands until none is published, lets Execute dispatch each by kind, updates the
 * frame-rate digits, swaps buffers and finally wakes waiting producers. Drawing on screen 0 also
 * grows the dirty box, which is reset at the start of a pass. When nothing is published the pass
 * only presents a changed fade or transition. KMX_DiscardDrawQueue empties the queue without
 * drawing but still frees and signals what the commands carry.
 */
#include "graphics/queue/renderer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/runtime/log.h"
#include "core/runtime/memory.h"
#include "core/runtime/sync.h"
#include "core/runtime/timing.h"
#include "core/startup/startup_globals.h"
#include "graphics/canvas/canvas_ops.h"
#include "graphics/drawing/crossfade.h"
#include "graphics/frames/color_map.h"
#include "graphics/frames/draw_image.h"
#include "graphics/frames/screen_fade.h"
#include "graphics/queue/command_ring.h"
#include "graphics/queue/dirty_box.h"
#include "graphics/queue/draw_command.h"
#include "graphics/text/font.h"
#include "graphics/video/video_driver.h"

KMX_FpsOverlayState KMX_FpsOverlay = {0, 0, 0, -1, 0};

namespace {

// More pending commands than this make the renderer hold the queue lock
// for the rest of the pass, stalling producers until it has caught up.
constexpr int kBacklogLock = 4096;
// Ticks over which the frame rate is averaged.
constexpr uint32_t kFpsInterval = 42;

FpsOverlayFont g_fpsFont = {IsGameFontReady, GetGameFontGlyph, GetGameFontMaxExtent};
// The fade and transition at the last idle present. Busy passes don't update them, so a change
// during those leads to one more present at the next idle step.
int g_idleFade = 255;
int g_idleTransition = 255;
// Start-up's first picture: the first present of a drawn screen that the
// fade lets be seen, logged once (bench/startup_time.sh waits for it).
bool g_screenDrawn = false;
bool g_firstPictureLogged = false;

// Must be called after a buffer swap, since it reports the picture as already presented.
void NoteFirstPicture(void)
{
    if (g_firstPictureLogged || !g_screenDrawn || GetScreenFadeAmount() == 0)
        return;
    g_firstPictureLogged = true;
    LogMessage(log_Debug, "First picture presented.");
}

// Reads the size and hot spot of the scaled copy when there is one, so it has to run after the
// draw, when they describe what was drawn. The hot spot is subtracted because x and y give its
// place on screen, not the image's corner.
void DirtyImage(KMX_DrawImage* image, int x, int y, int scale)
{
    ImageLock lock(image);
    if (scale != 0 && image->scaled)
        KMX_DirtyBox_AddArea(x - image->lastScaledHotSpot.x, y - image->lastScaledHotSpot.y, image->scaled->w,
                             image->scaled->h);
    else
        KMX_DirtyBox_AddArea(x - image->hotSpot.x, y - image->hotSpot.y, image->normal->w, image->normal->h);
}

void ReinitVideo(const DrawReinitVideoCommand& c)
{
    // The working settings are saved before the attempt so that a failed switch can go back to
    // them. If that fails too there is no screen left to draw on, and the program exits.
    const int oldDriver = KMX_VideoDriver;
    const uint32_t oldFlags = GfxFlags;
    const int oldWidth = WindowWidth, oldHeight = WindowHeight;
    if (KMX_ReinitVideo(c.driver, c.flags, c.width, c.height, &ResolutionFactor, &WindowType) != 0) {
        LogMessage(log_Error, "Could not provide requested mode: reverting to last known driver.");
        if (KMX_ReinitVideo(oldDriver, oldFlags, oldWidth, oldHeight, &ResolutionFactor, &WindowType) != 0) {
            LogMessage(log_Fatal, "Couldn't reinit at that point either. Your video has been somehow tied in knots.");
            std::exit(1);
        }
    }
    // The dirty box is clamped to the screen the new mode has.
    KMX_DirtyBox_SetLimits(ScreenWidth, ScreenHeight);
    // An area collected earlier in this pass refers to the old screen, so it is thrown away.
    KMX_DirtyBox_Reset();
    KMX_SwapBuffers(3);
}

void Execute(const DrawCommand& c)
{
    switch (c.kind) {
    case DCQ_LINE: {
        const DrawLineCommand& l = c.line;
        KMX_Canvas* target = KMX_GetScreenSurface(l.dest);
        if (!target)
            return;
        if (l.dest == 0) {
            // The ends may come in either order, so the smaller coordinates give the corner. Ends
            // at x = 10 and x = 4 with thickness 2 mark 4 + 6 + 2, that is pixels 4 to 11.
            const int x = l.x1 < l.x2 ? l.x1 : l.x2, y = l.y1 < l.y2 ? l.y1 : l.y2;
            KMX_DirtyBox_AddArea(x, y, std::abs(l.x1 - l.x2) + l.thickness, std::abs(l.y1 - l.y2) + l.thickness);
        }
        KMX_DrawCanvas_Line(l.x1, l.y1, l.x2, l.y2, l.colour, l.mode, target, l.thickness);
        return;
    }
    case DCQ_RECT: {
        KMX_Canvas* target = KMX_GetScreenSurface(c.rect.dest);
        if (!target)
            return;
        if (c.rect.dest == 0)
            KMX_DirtyBox_AddRect(&c.rect.rect);
        KMX_DrawCanvas_Rect(&c.rect.rect, c.rect.colour, c.rect.mode, target);
        return;
    }
    case DCQ_IMAGE:
    case DCQ_FILLEDIMAGE: {
        const DrawImageCommand& i = c.image;
        KMX_Canvas* target = KMX_GetScreenSurface(i.dest);
        if (!target) {
            // No draw call will take the map on this path, so the command's reference is given
            // back here.
            ReleaseColorMap(i.colorMap);
            return;
        }
        if (c.kind == DCQ_IMAGE)
            KMX_DrawCanvas_Image(i.image, i.x, i.y, i.scale, i.scaleMode, i.colorMap, i.mode, target);
        else
            KMX_DrawCanvas_FilledImage(i.image, i.x, i.y, i.scale, i.scaleMode, i.colour, i.mode, target);
        if (i.dest == 0 && i.image)  // a null image was logged and skipped
            DirtyImage(i.image, i.x, i.y, i.scale);
        return;
    }
    case DCQ_FONTCHAR: {
        const DrawFontCharCommand& f = c.fontChar;
        KMX_Canvas* target = KMX_GetScreenSurface(f.dest);
        if (!target)
            return;
        KMX_DrawCanvas_FontChar(f.glyph, f.backing, f.x, f.y, f.mode, target);
        if (f.dest == 0 && f.glyph)
            KMX_DirtyBox_AddArea(f.x - f.glyph->hotX, f.y - f.glyph->hotY, f.glyph->width, f.glyph->height);
        return;
    }
    case DCQ_COPY: {
        KMX_Canvas* source = KMX_GetScreenSurface(c.copy.source);
        KMX_Canvas* target = KMX_GetScreenSurface(c.copy.dest);
        if (c.copy.dest == 0)
            KMX_DirtyBox_AddRect(&c.copy.rect);
        KMX_DrawCanvas_CopyRect(source, &c.copy.rect, target, c.copy.rect.corner);
        return;
    }
    case DCQ_COPYTOIMAGE: {
        KMX_DrawImage* image = c.copyToImage.image;
        if (!image) {
            LogMessage(log_Debug, "DCQ ERROR: COPYTOIMAGE passed null image ptr");
            return;
        }
        // The image stays locked from the copy until it is marked as drawn, so others that take
        // the lock don't see new pixels without the mark.
        ImageLock lock(image);
        KMX_DrawCanvas_CopyRect(KMX_GetScreenSurface(c.copyToImage.source), &c.copyToImage.rect, image->normal,
                                Point{0, 0});
        KMX_DrawImage_MarkDrawn(image);
        return;
    }
    case DCQ_SCISSORON:
        KMX_DrawCanvas_SetClipRect(KMX_GetScreenSurface(0), &c.scissor.rect);
        // The dirty box gets the same clip as the canvas, so pixels the clip holds back aren't
        // counted as touched. Both apply to screen 0 only.
        KMX_DirtyBox_SetClip(&c.scissor.rect);
        return;
    case DCQ_SCISSOROFF:
        KMX_DrawCanvas_SetClipRect(KMX_GetScreenSurface(0), nullptr);
        KMX_DirtyBox_SetClip(nullptr);
        return;
    case DCQ_SETMIPMAP:
        KMX_DrawImage_SetMipmap(c.setMipmap.image, c.setMipmap.mipmap, c.setMipmap.hotX, c.setMipmap.hotY);
        return;
    case DCQ_DELETEIMAGE:
        KMX_DrawImage_Delete(c.deleteImage);
        return;
    case DCQ_DELETEDATA:
        HFree(c.deleteData);
        return;
    case DCQ_SIGNAL:
        // Everything queued earlier has been executed by now, but this pass has yet to swap
        // buffers, so the waiter may go on before the picture is shown.
        Semaphore_post(c.signal);
        return;
    case DCQ_REINITVIDEO:
        ReinitVideo(c.reinitVideo);
        return;
    case DCQ_CALLBACK:
        if (c.callback.function)
            c.callback.function(c.callback.argument);
        return;
    default:
        return;  // unknown kinds are skipped
    }
}

void MeasureFrameRate(void)
{
    KMX_FpsOverlayState& f = KMX_FpsOverlay;
    const uint32_t now = TimeCount_now();
    // Unsigned subtraction stays right when the tick counter wraps.
    const uint32_t elapsed = now - f.previousTime;
    f.previousTime = now;
    f.accumulated += elapsed;
    if (f.accumulated <= kFpsInterval)
        return;
    // Two passes within one tick have no rate of their own.
    const double rate = elapsed ? double(ONE_SECOND) / double(elapsed) : 0.0;
    // Averages over the whole interval: 10 frames in 50 ticks give a fifth of ONE_SECOND. The
    // product is taken in 64 bits so that it can't overflow.
    f.effective = int(uint64_t(f.frameCounter) * ONE_SECOND / f.accumulated);
    LogMessage(log_Debug, "fps %.2f, effective %d", rate, f.effective);
    f.accumulated = 0;
    f.frameCounter = 0;
}

void UpdateFpsOverlay(void)
{
    KMX_FpsOverlayState& f = KMX_FpsOverlay;
    if (!g_fpsFont.ready || !g_fpsFont.glyph || !g_fpsFont.maxExtent || !g_fpsFont.ready())
        return;
    if (f.effective == f.drawn)
        return;
    KMX_Canvas* surface = KMX_GetFpsSurface();
    if (!surface)
        return;
    // Noted before the drawing, so a font without a usable extent is not tried again until the
    // rate changes.
    f.drawn = f.effective;
    KMX_ClearFpsSurface();
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", f.effective);
    int16_t w = 0, h = 0;
    g_fpsFont.maxExtent(&w, &h);
    if (w <= 0 || h <= 0)
        return;
    // A plain green image of the font's largest extent serves as the colour source for each
    // digit's glyph.
    KMX_DrawImage* colour = KMX_DrawImage_New_ForScreen(w, h, 1);
    const Rect all{{0, 0}, {w, h}};
    KMX_DrawImage_Rect(&all, BuildColor(0, 255, 0, 255), DRAWMODE_DEFAULT, colour);
    const int factor = ResolutionFactor;
    int x = 14 << factor;
    const int y = 7 << factor;
    // Digits are placed from the last to the first, so the number stays aligned on the right. The
    // step left depends on the next digit, as a 1 is narrower: with factor 1, the 0 of "60" is at
    // 28 and the 6 at 28 - 12 = 16, while the 1 of "10" would be at 18.
    for (int i = int(std::strlen(digits)) - 1; i >= 0; --i) {
        const Glyph* g = g_fpsFont.glyph(uint8_t(digits[i]));
        if (!g)
            continue;
        KMX_DrawCanvas_FontChar(g, colour, x, y, MakeDrawMode(DRAWMODE_ALPHA, 255), surface);
        if (i > 0)
            x -= (digits[i - 1] == '1' ? 5 : 6) << factor;
    }
    KMX_DrawImage_Delete(colour);
}

void IdleStep(void)
{
    const int fade = GetScreenFadeAmount();
    const int transition = TransitionAmount.load();
    // An unchanged screen is not presented again. The main loop, not the
    // renderer, waits for the next thing to do (KMX_IdleWaitLimit).
    if (fade != g_idleFade || transition != g_idleTransition) {
        KMX_SwapBuffers(1);
        g_idleFade = fade;
        g_idleTransition = transition;
        NoteFirstPicture();
    }
    KMX_DCQ_BroadcastEmpty();
}

}  // namespace

// Lets a caller put the game font back after KMX_SetFpsOverlayFont has set another.
const FpsOverlayFont KMX_GameFontForFps = {IsGameFontReady, GetGameFontGlyph, GetGameFontMaxExtent};

// A font with any null function is accepted and leaves the digits undrawn.
void KMX_SetFpsOverlayFont(const FpsOverlayFont& font) { g_fpsFont = font; }

void KMX_ProcessDrawQueue(void)
{
    // Only published commands count, so a batch still being filled is treated as idle.
    if (KMX_DCQ_Size() == 0) {
        IdleStep();
        return;
    }
    const bool showFps = (GfxFlags & 0x002) != 0;
    if (showFps)
        MeasureFrameRate();
    if (KMX_DCQ_FullSize() > DCQ_MAX)
        KMX_DCQ_UnbatchAll();
    bool locked = false;
    if (KMX_DCQ_Size() > kBacklogLock) {
        KMX_DCQ_LockForRoom(-1);
        locked = true;
    }
    KMX_DirtyBox_Reset();
    DrawCommand c;
    int popped = 0;
    while (KMX_DCQ_Pop(&c)) {
        ++popped;
        // Counting the popped commands as well bounds a pass that producers keep feeding: 1000
        // popped and 3097 waiting make 4097, and the lock is taken. From then on other threads
        // can't add commands, so the loop comes to an end.
        if (!locked && KMX_DCQ_Size() + popped > kBacklogLock) {
            KMX_DCQ_LockForRoom(-1);
            locked = true;
        }
        Execute(c);
    }
    // Released before the swap, so producers can queue the next frame while this one is presented.
    if (locked)
        KMX_DCQ_Unlock();
    if (showFps)
        UpdateFpsOverlay();
    // Stays true once a pass has touched screen 0, so a picture drawn under a full fade can still
    // be reported when the fade lifts.
    g_screenDrawn = g_screenDrawn || KMX_DirtyBox.valid;
    KMX_SwapBuffers(0);
    NoteFirstPicture();
    ++KMX_FpsOverlay.frameCounter;
    KMX_DCQ_BroadcastEmpty();
}

// Handles the kinds that own something or that a thread waits on; the rest are simply dropped.
// Commands of an open batch are not published, so they stay in the ring. The lock is held
// throughout, so other producers can't add to the queue meanwhile.
void KMX_DiscardDrawQueue(void)
{
    KMX_DCQ_LockForRoom(-1);
    DrawCommand c;
    while (KMX_DCQ_Pop(&c)) {
        switch (c.kind) {
        case DCQ_DELETEIMAGE:
            KMX_DrawImage_Delete(c.deleteImage);
            break;
        case DCQ_DELETEDATA:
            HFree(c.deleteData);
            break;
        case DCQ_SIGNAL:
            Semaphore_post(c.signal);
            break;
        case DCQ_IMAGE:
            ReleaseColorMap(c.image.colorMap);
            break;
        default:
            break;
        }
    }
    KMX_DCQ_Unlock();
}
