/*
 * Keeps the settings and run state of a flash effect without drawing it. Flash_createOverlay
 * allocates a context with default timing, the setters change it, and Flash_start stamps the time
 * from which Flash_nextServiceTime works out the next deadline. Flash_terminate frees the context.
 */
#include "game/kernel/flash_standin.h"

#include "core/runtime/memory.h"

FlashContext* Flash_createOverlay(GraphicsContext* context, const Rect* rect)
{
    auto* f = static_cast<FlashContext*>(HCalloc(sizeof(FlashContext)));
    f->context = context;
    if (rect)
        f->rect = *rect;
    f->endFactor = 1;
    f->denominator = 1;
    f->onTime = 105;
    f->offTime = 105;
    f->phase = 3;
    return f;
}

void Flash_terminate(FlashContext* flash) { HFree(flash); }

void Flash_setSpeed(FlashContext* f, uint32_t fadeIn, uint32_t on, uint32_t fadeOut, uint32_t off)
{
    f->fadeInTime = fadeIn;
    f->onTime = on;
    f->fadeOutTime = fadeOut;
    f->offTime = off;
}

void Flash_setFrameTime(FlashContext* f, uint32_t ticks) { f->frameTime = ticks; }

void Flash_setMergeFactors(FlashContext* f, int32_t start, int32_t end, int32_t denominator)
{
    f->startFactor = start;
    f->endFactor = end;
    f->denominator = denominator;
}

void Flash_setOutlineMode(FlashContext* f, int32_t on) { f->outlineMode = on; }
int32_t Flash_getOutlineMode(const FlashContext* f) { return f->outlineMode; }
void Flash_setRect(FlashContext* f, const Rect* rect) { f->rect = rect ? *rect : Rect{}; }
void Flash_pause(FlashContext* f) { f->paused = 1; }
void Flash_continue(FlashContext* f) { f->paused = 0; }

void Flash_start(FlashContext* f)
{
    f->started = 1;
    f->paused = 0;
    f->phaseStart = TimeCount_now();
}

void Flash_process(FlashContext*) {}

TimeCount Flash_nextServiceTime(const FlashContext* f)
{
    // The largest 32-bit time stands for no service due.
    if (!f->started || f->paused)
        return 0xFFFFFFFFu;
    // The phase stays at the 3 set on creation, so offTime counts: with the default timing the
    // deadline is 105 ticks after the start.
    return f->phaseStart + (f->phase == 1 ? f->onTime : f->offTime);
}

void Flash_restoreBackground(FlashContext*) {}
void Flash_recaptureAndRedraw(FlashContext*) {}
