/*
 * Keeps the draw scale and scale mode in two statics; each setter returns the previous value, so a
 * caller can restore it.
 */
#include "graphics/drawing/draw_scale.h"

static int g_drawScale = 256;
static int g_drawScaleMode = 1;

int SetDrawScale(int scale)
{
    const int old = g_drawScale;
    // Zero selects 256, so the stored scale is never zero.
    g_drawScale = scale == 0 ? 256 : scale;
    return old;
}

int GetDrawScale(void) { return g_drawScale; }

int SetDrawScaleMode(int mode)
{
    const int old = g_drawScaleMode;
    g_drawScaleMode = mode;
    return old;
}

int GetDrawScaleMode(void) { return g_drawScaleMode; }
