// One queued screen-drawing command: a kind and the values its execution
// needs, copied by value into and out of the command ring. Screen numbers in
// dest and source: 0 main, 1 extra, 2 transition.
#pragma once

#include <cstdint>

#include "graphics/frames/geometry.h"

struct KMX_DrawImage;
struct ColorMap;
struct Glyph;
struct Semaphore;

enum DrawCommandKind : uint32_t {
    DCQ_LINE = 0,
    DCQ_RECT = 1,
    DCQ_IMAGE = 2,
    DCQ_FILLEDIMAGE = 3,
    DCQ_FONTCHAR = 4,
    DCQ_COPY = 5,
    DCQ_COPYTOIMAGE = 6,
    DCQ_SCISSORON = 7,
    DCQ_SCISSOROFF = 8,
    DCQ_SETMIPMAP = 9,
    DCQ_DELETEIMAGE = 10,
    DCQ_DELETEDATA = 11,
    DCQ_SIGNAL = 12,
    DCQ_REINITVIDEO = 13,
    DCQ_CALLBACK = 14,
};
// Kinds up to this one draw on a screen and follow the context's clip.
constexpr uint32_t DCQ_LAST_DRAWING_KIND = DCQ_COPYTOIMAGE;
constexpr uint32_t DCQ_LAST_KIND = DCQ_CALLBACK;

struct DrawLineCommand {
    int32_t x1, y1, x2, y2;
    Color colour;
    DrawMode mode;
    int32_t dest;
    uint8_t thickness;
};

struct DrawRectCommand {
    Rect rect;
    Color colour;
    DrawMode mode;
    int32_t dest;
};

// IMAGE and FILLEDIMAGE; scale 0 = unscaled (256 is stored as 0).
struct DrawImageCommand {
    KMX_DrawImage* image;
    int32_t x, y;
    int32_t dest;
    ColorMap* colorMap;  // IMAGE: a counted reference, or null
    Color colour;        // FILLEDIMAGE
    DrawMode mode;
    int32_t scale;
    int32_t scaleMode;
};

struct DrawFontCharCommand {
    const Glyph* glyph;
    KMX_DrawImage* backing;
    int32_t x, y;
    DrawMode mode;
    int32_t dest;
};

struct DrawCopyCommand {
    Rect rect;
    int32_t source;
    int32_t dest;
};

struct DrawCopyToImageCommand {
    KMX_DrawImage* image;
    Rect rect;
    int32_t source;
};

struct DrawScissorCommand {
    Rect rect;
};

struct DrawSetMipmapCommand {
    KMX_DrawImage* image;
    KMX_DrawImage* mipmap;
    int32_t hotX, hotY;
};

struct DrawReinitVideoCommand {
    int32_t driver;
    uint32_t flags;
    int32_t width, height;
};

typedef void (*DrawCallbackFn)(void* argument);

struct DrawCallbackCommand {
    DrawCallbackFn function;
    void* argument;
};

// Pointers do not fit the 32-bit words of a packed command on a 64-bit
// machine, so each kind has its own record in a union.
struct DrawCommand {
    uint32_t kind;
    union {
        DrawLineCommand line;
        DrawRectCommand rect;
        DrawImageCommand image;
        DrawFontCharCommand fontChar;
        DrawCopyCommand copy;
        DrawCopyToImageCommand copyToImage;
        DrawScissorCommand scissor;
        DrawSetMipmapCommand setMipmap;
        KMX_DrawImage* deleteImage;
        void* deleteData;
        Semaphore* signal;
        DrawReinitVideoCommand reinitVideo;
        DrawCallbackCommand callback;
    };
};
