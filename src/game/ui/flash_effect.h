// Flash effects: a rectangle of the screen pulses in four timed phases
// (fade in, on, fade out, off), either as a brightened copy of what is there
// (overlay) or as a highlight picture added over it. The owner calls
// Flash_process often; a redraw happens only when the brightness step
// changes, and the rendered steps are cached.
#pragma once

#include <cstdint>

#include "core/runtime/timing.h"
#include "graphics/frames/geometry.h"

struct GraphicsContext;
struct Frame;

enum FlashKind : int32_t { FLASH_OVERLAY = 0, FLASH_HIGHLIGHT = 2 };
enum FlashPhase : int32_t { FLASH_FADE_IN = 0, FLASH_ON = 1, FLASH_FADE_OUT = 2, FLASH_OFF = 3 };

struct FlashContext {
    GraphicsContext* context;
    Rect rect;
    Frame* background;
    int32_t kind;
    Frame* highlight;
    int32_t startFactor;
    int32_t endFactor;
    int32_t denominator;
    uint32_t fadeInTime;
    uint32_t onTime;
    uint32_t fadeOutTime;
    uint32_t offTime;
    uint32_t frameTime;
    int32_t phase;
    TimeCount phaseStart;
    TimeCount lastStepTime;
    int32_t started;
    int32_t paused;
    int32_t outlineMode;
    Frame** stepCache;
    uint16_t stepCount;
    int16_t lastStep;
};

FlashContext* Flash_createOverlay(GraphicsContext* context, const Rect* rect);
FlashContext* Flash_createHighlight(GraphicsContext* context, const Point* point, Frame* frame);
void Flash_terminate(FlashContext* flash);
void Flash_setSpeed(FlashContext* flash, uint32_t fadeIn, uint32_t on, uint32_t fadeOut, uint32_t off);
void Flash_setFrameTime(FlashContext* flash, uint32_t ticks);
void Flash_setOutlineMode(FlashContext* flash, bool on);
bool Flash_getOutlineMode(const FlashContext* flash);
void Flash_pause(FlashContext* flash);
void Flash_continue(FlashContext* flash);
void Flash_setMergeFactors(FlashContext* flash, int32_t start, int32_t end, int32_t denominator);
void Flash_setRect(FlashContext* flash, const Rect* rect);
void Flash_setHighlightFrame(FlashContext* flash, const Point* point, Frame* frame, bool keepFrame);
void Flash_setPhase(FlashContext* flash, int32_t phase, uint32_t elapsed);
void Flash_start(FlashContext* flash);
void Flash_process(FlashContext* flash);
TimeCount Flash_nextServiceTime(const FlashContext* flash);
void Flash_restoreBackground(FlashContext* flash);
void Flash_recaptureAndRedraw(FlashContext* flash);
void Flash_recapture(FlashContext* flash);

// The additive factor (255 = unchanged) of step s of t.
int Flash_stepFactor(const FlashContext* flash, int s, int t);
// The step the brightness n / d falls on.
int Flash_stepOf(const FlashContext* flash, uint32_t n, uint32_t d);
