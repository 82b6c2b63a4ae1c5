// Stand-in for the flash effects until they are built: a FlashContext keeps
// its settings and phase timing, and nothing is drawn.
#pragma once

#include <cstdint>

#include "core/runtime/timing.h"
#include "graphics/frames/geometry.h"

// Declares a flash effect's context and the calls that work on it; the context holds all the
// state, so several flashes can exist side by side.
struct GraphicsContext;

struct FlashContext {
    GraphicsContext* context;
    Rect rect;
    int32_t startFactor, endFactor, denominator;
    uint32_t fadeInTime, onTime, fadeOutTime, offTime, frameTime;
    // Only 1 selects onTime for the next deadline; other values select offTime.
    uint32_t phase;
    // Stamped by Flash_start alone: pausing and continuing leave it unchanged.
    TimeCount phaseStart;
    int32_t started;
    int32_t paused;
    int32_t outlineMode;
};

// A null rect leaves the context's own at its initial value. The caller owns the result and hands
// it to Flash_terminate.
FlashContext* Flash_createOverlay(GraphicsContext* context, const Rect* rect);
void Flash_terminate(FlashContext* flash);
void Flash_setSpeed(FlashContext* flash, uint32_t fadeIn, uint32_t on, uint32_t fadeOut, uint32_t off);
void Flash_setFrameTime(FlashContext* flash, uint32_t ticks);
void Flash_setMergeFactors(FlashContext* flash, int32_t start, int32_t end, int32_t denominator);
void Flash_setOutlineMode(FlashContext* flash, int32_t on);
int32_t Flash_getOutlineMode(const FlashContext* flash);
// Copies the rectangle; null sets an empty one.
void Flash_setRect(FlashContext* flash, const Rect* rect);
void Flash_pause(FlashContext* flash);
void Flash_continue(FlashContext* flash);
void Flash_start(FlashContext* flash);
void Flash_process(FlashContext* flash);
TimeCount Flash_nextServiceTime(const FlashContext* flash);
void Flash_restoreBackground(FlashContext* flash);
void Flash_recaptureAndRedraw(FlashContext* flash);
