// Graphics contexts: the current drawing state (colours, draw mode, target
// frame, font, clip) and the one global current context. Game thread only.
#pragma once

#include <cstdint>

#include "graphics/frames/geometry.h"

struct Font;
struct Drawable;
struct KMX_DrawImage;

enum : uint16_t {
    CONTEXT_FLAG_FRAME_SET = 0x0800,  // status frame bit kept while not current
};

enum : uint16_t {
    FONT_FLAG_BACKING_STALE = 1,
    FONT_FLAG_EFFECT_FRAME = 2,
};

enum : uint8_t {
    DRAW_STATUS_CONTEXT = 0x04,
    DRAW_STATUS_FRAME = 0x08,
};

struct GraphicsContext {
    uint16_t flags;
    Color foreground;
    Color background;
    DrawMode drawMode;
    Frame* foregroundFrame;
    Font* font;
    Rect clip;  // width 0 = no clip
    Frame* fontEffectFrame;
    KMX_DrawImage* fontBacking;
    uint16_t fontFlags;
};

extern GraphicsContext* CurrentContext;

GraphicsContext* CreateGraphicsContext(void);
bool DestroyGraphicsContext(GraphicsContext* context);
GraphicsContext* SetGraphicsContext(GraphicsContext* context);

Color SetForegroundColor(Color colour);
Color GetForegroundColor(void);
Color SetBackgroundColor(Color colour);
Color GetBackgroundColor(void);
DrawMode SetDrawMode(DrawMode mode);
DrawMode GetDrawMode(void);
bool SetClipRect(const Rect* rect);
bool GetClipRect(Rect* out);
Point SetDrawOrigin(Point origin);
Frame* SetFontEffectFrame(Frame* frame);
Frame* SetForegroundFrame(Frame* frame);
Frame* GetForegroundFrame(void);
void RefreshFontBacking(void);
Drawable* CaptureContextRect(const Rect* rect);

// The drawing state the primitives read: the status byte (both bits must be
// set for drawing), the current frame (kept while no context is current)
// and the cached foreground colour.
uint8_t GetDrawStatus(void);
bool DrawingEnabled(void);
Frame* CurrentDrawFrame(void);
Color CurrentDrawColor(void);

// Called when the Drawable holding the current frame is deleted: clears the
// current frame, the frame-set bit and the current context's frame field.
void ForgetForegroundFrame(void);
// Stores a newly selected font in the current context and marks its font
// backing image stale (used by font selection).
void SetContextFont(Font* font);
