/*
 * Makes a rectangle of a context pulse through the cycle off, fade in, on, fade out. Flash_start
 * copies the screen under the rectangle; repeated calls of Flash_process then move the phase by
 * the clock, and DrawCurrentStep turns phase and time into a step, renders it from that copy,
 * caches it and stamps it. Changing the rectangle, highlight or factors of a started flash puts
 * the old background back first, so that the new copy does not contain the flash itself. The
 * render context and the outline colour are shared by all flashes.
 */
#include "game/ui/flash_effect.h"

#include <algorithm>

#include "core/runtime/log.h"
#include "core/runtime/memory.h"
#include "core/startup/startup_globals.h"
#include "game/ui/bevel_box.h"
#include "game/state/game_activity.h"
#include "graphics/drawing/draw_batch.h"
#include "graphics/drawing/drawing_api.h"
#include "graphics/frames/context.h"
#include "graphics/frames/drawable.h"

namespace {

GraphicsContext* g_flashRenderContext = nullptr;

constexpr Color kOutlineColours[8] = {
    {0x24, 0x00, 0x45, 255}, {0x38, 0x00, 0x65, 255}, {0x4D, 0x00, 0x8A, 255}, {0x61, 0x00, 0xAA, 255},
    {0x79, 0x00, 0xCF, 255}, {0x96, 0x00, 0xFF, 255}, {0xA6, 0x34, 0xFF, 255}, {0xB6, 0x55, 0xFF, 255},
};
// Shared between flashes, so outlines drawn at the same time have the same colour.
int g_outlineIndex = 0;
TimeCount g_outlineChanged = 0;

Color OutlineColour(void)
{
    const TimeCount now = TimeCount_now();
    // Moves on by one colour at a time, however long ago the last change was.
    if (now - g_outlineChanged >= 46) {
        g_outlineIndex = (g_outlineIndex + 1) % 8;
        g_outlineChanged = now;
    }
    return kOutlineColours[g_outlineIndex];
}

FlashContext* Create(GraphicsContext* context, int32_t kind)
{
    auto* f = static_cast<FlashContext*>(HCalloc(sizeof(FlashContext)));
    f->context = context;
    f->kind = kind;
    // These factors run from 0 to 1, which Flash_stepFactor turns into 0 to 255 over the nine
    // steps; step 4 gives 255 * 4 / 8 = 127.
    f->startFactor = 0;
    f->endFactor = 1;
    f->denominator = 1;
    f->onTime = 105;
    f->offTime = 105;
    f->phase = FLASH_OFF;
    f->stepCount = 9;
    f->lastStep = -1;
    // Made with the first flash and then reused; Flash_terminate leaves it in place for the
    // others.
    if (!g_flashRenderContext)
        g_flashRenderContext = CreateGraphicsContext();
    return f;
}

uint32_t PhaseLength(const FlashContext* f, int32_t phase)
{
    switch (phase) {
    case FLASH_FADE_IN: return f->fadeInTime;
    case FLASH_ON: return f->onTime;
    case FLASH_FADE_OUT: return f->fadeOutTime;
    default: return f->offTime;
    }
}

void SkipEmptyPhases(FlashContext* f)
{
    // Four tries at most, so that a flash whose phases all have length 0 ends where it began
    // instead of looping forever.
    for (int i = 0; i < 4 && PhaseLength(f, f->phase) == 0; ++i)
        f->phase = (f->phase + 1) % 4;
}

void FreeFrame(Frame** frame)
{
    // The frames made here are the first frames of drawables of their own, so the parent is what
    // has to be deleted. The highlight frame is not freed this way, as it comes from the caller.
    if (*frame)
        DeleteDrawable(GetFrameParent(*frame));
    *frame = nullptr;
}

// Empties the cache but keeps the array. Needed whenever the background, highlight or factors
// change, since the cached pictures were rendered from the old ones.
void DropSteps(FlashContext* f)
{
    if (!f->stepCache)
        return;
    for (int i = 0; i < f->stepCount; ++i)
        FreeFrame(&f->stepCache[i]);
}

// Whatever is on the screen now becomes the background, so a step still showing there must be
// removed beforehand. With an empty rectangle or no context the background stays null, and
// RenderStep and StampOver then do nothing.
void Capture(FlashContext* f)
{
    FreeFrame(&f->background);
    if (!f->context || f->rect.extent.width <= 0 || f->rect.extent.height <= 0)
        return;
    GraphicsContext* old = SetGraphicsContext(f->context);
    Drawable* d = CaptureContextRect(&f->rect);
    f->background = d ? GetFirstFrame(d) : nullptr;
    SetGraphicsContext(old);
    // A copy of the screen is made by the renderer, in the order of the draw
    // queue; the steps are rendered from it at once, so it must hold what
    // was drawn before (the menu's labels) by then.
    if (d && (d->flags & DRAWABLE_SCREEN_COPY))
        WaitForDrawQueue();
}

void StampOver(FlashContext* f, Frame* frame)
{
    if (!f->context || !frame)
        return;
    GraphicsContext* old = SetGraphicsContext(f->context);
    Stamp s{f->rect.corner, frame};
    PutStamp(&s);
    SetGraphicsContext(old);
}

// Builds the picture for step s of t in a new drawable, which the caller must free or cache. An
// overlay adds the background to black, scaled by the factor; a highlight keeps the background as
// it is and adds the highlight frame, scaled by the factor.
Frame* RenderStep(FlashContext* f, int s, int t)
{
    if (!f->background || !g_flashRenderContext)
        return nullptr;
    // An opaque frame: the background copy covers it whole, and the canvas
    // blends additively only into frames without an alpha channel.
    Drawable* d = NewDrawable(0, f->rect.extent.width, f->rect.extent.height, 1);
    if (!d)
        return nullptr;
    Frame* frame = GetFirstFrame(d);
    const int factor = Flash_stepFactor(f, s, t);
    GraphicsContext* old = SetGraphicsContext(g_flashRenderContext);
    SetForegroundFrame(frame);
    SetClipRect(nullptr);
    const DrawMode oldMode = GetDrawMode();
    Stamp bg{{0, 0}, f->background};
    if (f->kind == FLASH_OVERLAY) {
        SetBackgroundColor(Color{0, 0, 0, 0});
        ClearDrawableArea();
        SetDrawMode(MakeDrawMode(DRAWMODE_ADDITIVE, factor));
        PutStamp(&bg);
    } else {
        SetDrawMode(DRAWMODE_DEFAULT);
        PutStamp(&bg);
        if (f->highlight) {
            SetDrawMode(MakeDrawMode(DRAWMODE_ADDITIVE, factor));
            // Placing the frame at its own hot spot puts its top left corner at 0, 0, which
            // matches f->rect, the frame's bounds.
            Stamp hl{f->highlight->hotSpot, f->highlight};
            PutStamp(&hl);
        }
    }
    SetDrawMode(oldMode);
    // Detaches the frame, so that the shared context does not keep pointing to it after it is
    // freed.
    SetForegroundFrame(nullptr);
    SetGraphicsContext(old);
    return frame;
}

// Gives the brightness as a fraction n / d from 0 to 1. A fade-in that began 30 ticks ago with a
// length of 105 gives 30 / 105, and a late call is held at the end value. A length of 0 becomes 0
// / 1, so d can be divided by.
void Brightness(const FlashContext* f, TimeCount now, uint32_t* n, uint32_t* d)
{
    const uint32_t elapsed = now - f->phaseStart;
    switch (f->phase) {
    case FLASH_OFF: *n = 0; *d = 1; break;
    case FLASH_ON: *n = 1; *d = 1; break;
    case FLASH_FADE_IN: *d = f->fadeInTime; *n = std::min(*d, elapsed); break;
    default: *d = f->fadeOutTime; *n = *d - std::min(*d, elapsed); break;
    }
    if (*d == 0) {
        *n = 0;
        *d = 1;
    }
}

void DrawCurrentStep(FlashContext* f)
{
    uint32_t n = 0, d = 1;
    Brightness(f, TimeCount_now(), &n, &d);
    // Without fixed steps the exact fraction is rendered afresh each time, stamped and thrown
    // away.
    if (f->stepCount == 0) {
        Frame* temp = RenderStep(f, static_cast<int>(n), static_cast<int>(d));
        StampOver(f, temp);
        FreeFrame(&temp);
        return;
    }
    const int step = Flash_stepOf(f, n, d);
    if (f->stepCache && !f->stepCache[step])
        f->stepCache[step] = RenderStep(f, step, f->stepCount - 1);
    // The step is already on the screen. Setting lastStep to -1 gets past this check and forces a
    // redraw.
    if (step == f->lastStep)
        return;
    if (!f->outlineMode) {
        StampOver(f, f->stepCache ? f->stepCache[step] : nullptr);
    } else if (!f->paused && f->context) {
        const int u = 1 << ResolutionFactor;
        const Color c = OutlineColour();
        GraphicsContext* old = SetGraphicsContext(f->context);
        DrawBevelBox(&f->rect, u, c, c, false, c, false, BEVEL_CORNER_MARKER);
        SetGraphicsContext(old);
    }
    f->lastStep = static_cast<int16_t>(step);
}

}  // namespace

// Runs in a straight line from startFactor at s = 0 to endFactor at s = t, both over the
// denominator and scaled to 255. From 1 to 3 over 2, step 4 of 8 gives 255 * 16 / 16 = 255. The
// products are in 64 bits because s and t can also be tick counts, when stepCount is 0.
int Flash_stepFactor(const FlashContext* f, int s, int t)
{
    if (t == 0 || f->denominator == 0)
        return 255 * f->startFactor / (f->denominator ? f->denominator : 1);
    const int64_t num = 255LL * (static_cast<int64_t>(s) * f->endFactor - static_cast<int64_t>(f->startFactor) * (s - t));
    return static_cast<int>(num / (static_cast<int64_t>(t) * f->denominator));
}

int Flash_stepOf(const FlashContext* f, uint32_t n, uint32_t d)
{
    if (d == 0 || f->stepCount == 0)
        return 0;
    // Rounds to the nearest step: with 9 steps, 30 / 105 gives (52 + 240) / 105 = 2.
    const uint32_t step = (d / 2 + (f->stepCount - 1u) * n) / d;
    return static_cast<int>(std::min<uint32_t>(step, f->stepCount - 1u));
}

FlashContext* Flash_createOverlay(GraphicsContext* context, const Rect* rect)
{
    FlashContext* f = Create(context, FLASH_OVERLAY);
    if (rect)
        f->rect = *rect;
    return f;
}

FlashContext* Flash_createHighlight(GraphicsContext* context, const Point* point, Frame* frame)
{
    FlashContext* f = Create(context, FLASH_HIGHLIGHT);
    if (point && frame)
        Flash_setHighlightFrame(f, point, frame, false);
    return f;
}

// Accepts null. The background is put back only for a started flash and not during an abort, while
// the memory is freed in either case.
void Flash_terminate(FlashContext* f)
{
    if (!f)
        return;
    if (f->started && !ActivityFlagsSet(CHECK_ABORT))
        StampOver(f, f->background);
    DropSteps(f);
    HFree(f->stepCache);
    FreeFrame(&f->background);
    HFree(f);
}

void Flash_setSpeed(FlashContext* f, uint32_t fadeIn, uint32_t on, uint32_t fadeOut, uint32_t off)
{
    // A length of 0 leaves that phase out of the cycle.
    f->fadeInTime = fadeIn;
    f->onTime = on;
    f->fadeOutTime = fadeOut;
    f->offTime = off;
}

void Flash_setFrameTime(FlashContext* f, uint32_t ticks) { f->frameTime = ticks; }
void Flash_setOutlineMode(FlashContext* f, bool on) { f->outlineMode = on ? 1 : 0; }
bool Flash_getOutlineMode(const FlashContext* f) { return f->outlineMode != 0; }
void Flash_pause(FlashContext* f) { f->paused = 1; }
void Flash_continue(FlashContext* f) { f->paused = 0; }

void Flash_restoreBackground(FlashContext* f)
{
    if (!f->started)
        return;
    StampOver(f, f->background);
    DropSteps(f);
}

// Meant to follow Flash_restoreBackground, which clears the screen and the cache. The reset of
// lastStep makes the step appear even if its number has not changed.
void Flash_recaptureAndRedraw(FlashContext* f)
{
    if (!f->started)
        return;
    Capture(f);
    f->lastStep = -1;
    DrawCurrentStep(f);
}

void Flash_recapture(FlashContext* f)
{
    Capture(f);
    WaitForDrawQueue();
}

void Flash_setMergeFactors(FlashContext* f, int32_t start, int32_t end, int32_t denominator)
{
    if (f->started) {
        Flash_restoreBackground(f);
        f->startFactor = start;
        f->endFactor = end;
        f->denominator = denominator;
        Flash_recaptureAndRedraw(f);
    } else {
        f->startFactor = start;
        f->endFactor = end;
        f->denominator = denominator;
    }
}

void Flash_setRect(FlashContext* f, const Rect* rect)
{
    // The background must go back while f->rect still holds the old place, because StampOver
    // stamps at its corner.
    if (f->started)
        Flash_restoreBackground(f);
    f->rect = rect ? *rect : Rect{};
    f->lastStep = -1;
    if (f->started)
        Flash_recaptureAndRedraw(f);
}

// With keepFrame the `frame` argument is ignored and the present highlight only moves to the new
// point. Either way the old background is restored before f->rect changes.
void Flash_setHighlightFrame(FlashContext* f, const Point* point, Frame* frame, bool keepFrame)
{
    if (!keepFrame) {
        if (f->started)
            Flash_restoreBackground(f);
        f->highlight = frame;
    }
    Rect bounds{};
    if (f->highlight)
        GetFrameBounds(f->highlight, &bounds);
    if (point) {
        bounds.corner.x = static_cast<int16_t>(bounds.corner.x + point->x);
        bounds.corner.y = static_cast<int16_t>(bounds.corner.y + point->y);
    }
    if (keepFrame && f->started)
        Flash_restoreBackground(f);
    f->rect = bounds;
    f->lastStep = -1;
    if (f->started)
        Flash_recaptureAndRedraw(f);
}

void Flash_setPhase(FlashContext* f, int32_t phase, uint32_t elapsed)
{
    // Masking keeps the phase within 0 to 3. If that phase is empty, the elapsed time counts
    // towards the phase taken instead.
    f->phase = phase & 3;
    SkipEmptyPhases(f);
    const TimeCount now = TimeCount_now();
    f->lastStepTime = now;
    // Dating the start back shortens the phase: an elapsed time of 20 leaves 85 of 105 ticks.
    f->phaseStart = now - elapsed;
    if (f->started)
        DrawCurrentStep(f);
}

void Flash_start(FlashContext* f)
{
    if (f->started) {
        LogMessage(log_Warning, "Flash_start() called on already started FlashContext.\n");
        return;
    }
    f->stepCache = static_cast<Frame**>(HCalloc(sizeof(Frame*) * (f->stepCount ? f->stepCount : 1)));
    f->started = 1;
    f->paused = 0;
    Capture(f);
    // Treats step 0 as already shown, so a flash starting at step 0 caches that picture but does
    // not stamp it.
    f->lastStep = 0;
    SkipEmptyPhases(f);
    DrawCurrentStep(f);
}

void Flash_process(FlashContext* f)
{
    if (!f || !f->started || f->paused)
        return;
    const TimeCount now = TimeCount_now();
    if (f->phase == FLASH_ON || f->phase == FLASH_OFF) {
        // During on and off the picture stands still, so nothing is drawn until the time is up.
        if (now - f->phaseStart < PhaseLength(f, f->phase))
            return;
        f->phase = f->phase == FLASH_ON ? FLASH_FADE_OUT : FLASH_FADE_IN;
        SkipEmptyPhases(f);
        // The next phase is timed from now and not from the planned end, so a late call delays the
        // cycle and does not skip parts of it.
        f->phaseStart = now;
        DrawCurrentStep(f);
        return;
    }
    // A finished fade moves to its steady phase before drawing, so the last picture has exactly
    // full or zero brightness.
    if (now - f->phaseStart >= PhaseLength(f, f->phase)) {
        f->phase = f->phase == FLASH_FADE_IN ? FLASH_ON : FLASH_OFF;
        SkipEmptyPhases(f);
        f->phaseStart = now;
    }
    f->lastStepTime = now;
    DrawCurrentStep(f);
}

// Tells when Flash_process next has work: at the end of a steady phase, or one frameTime after the
// last step of a fade. A flash that is stopped or paused gives the largest value.
TimeCount Flash_nextServiceTime(const FlashContext* f)
{
    if (!f->started || f->paused)
        return 0xFFFFFFFFu;
    if (f->phase == FLASH_ON)
        return f->phaseStart + f->onTime;
    if (f->phase == FLASH_OFF)
        return f->phaseStart + f->offTime;
    return f->lastStepTime + f->frameTime;
}
