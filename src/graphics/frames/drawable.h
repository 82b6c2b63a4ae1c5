// Drawables (ordered sets of frames) and frames: creation, deletion, hot
// spots, derived frames, pixel access and the wrap-around accessors.
#pragma once

#include <cstdint>

#include "graphics/frames/geometry.h"

struct KMX_DrawImage;
struct Drawable;

// The drawing primitives test for FRAME_SCREEN alone: such a frame gets queued commands, while a
// frame of either other type is drawn into at once through its image.
enum : uint16_t {
    FRAME_FILE_IMAGE = 0,
    FRAME_MEMORY_IMAGE = 1,
    FRAME_SCREEN = 2,
};

enum : uint16_t {
    DRAWABLE_FLAG_1 = 0x01,
    DRAWABLE_FLAG_2 = 0x02,
    DRAWABLE_SCREEN_COPY = 0x04,  // may receive copies of the screen
    DRAWABLE_ALPHA = 0x08,        // its canvases have an alpha channel
};

struct Frame {
    uint16_t type;
    uint16_t index;
    // KMX_Prim_Stamp and KMX_Prim_StampFill copy this into the image, under the image lock, just
    // before they draw, so a change made here shows from the next stamp on.
    Point hotSpot;
    Extent extent;
    // May be null. The primitives test it before use: a stamp whose frame has no image is logged
    // and skipped, and a non-screen target without one receives no drawing.
    KMX_DrawImage* image;
    Drawable* parent;
};

struct Drawable {
    uint16_t flags;
    // A drawable with one frame holds 0 here, so a loop over the frames must run while i <=
    // maxIndex, and a count of zero cannot be expressed. The largest value, 65535, stands for
    // 65536 frames, which needs a type wider than uint16_t to count.
    uint16_t maxIndex;  // frame count - 1
    Frame* frames;
};

Drawable* AllocDrawable(int count);
Drawable* NewDrawable(uint16_t flags, int width, int height, int count);
Frame* NewFrameLike(Frame* frame, int width, int height);
Drawable* NewPalettedDrawable(const Color* palette, int width, int height);
Drawable* CreateScreenDrawable(uint16_t flags, int16_t* outWidth, int16_t* outHeight);
bool DeleteDrawable(Drawable* drawable);
bool FreeDrawable(Drawable* drawable);

bool GetFrameBounds(const Frame* frame, Rect* out);
Point SetFrameHotSpot(Frame* frame, Point hotSpot);
Point GetFrameHotSpot(const Frame* frame);

Drawable* MakeRotatedFrame(Frame* frame, int degrees);
Drawable* ExtractFrameRect(Frame* frame, const Rect* rect);
Drawable* DuplicateFrame(Frame* frame);
Drawable* ResizeFrame(Frame* frame, int width, int height);
Drawable* ScaleFrameByPercent(Frame* frame, float percent);

void SetFrameColorKey(Frame* frame, Color colour);
Color ReadFramePixel(Frame* frame, Point point);
// RGBA blocks, under the image lock.
void GetFrameColorBlock(Frame* frame, uint8_t* bytes, int rowLength, int rowCount);
void PutFrameColorBlock(Frame* frame, const uint8_t* bytes, int rowLength, int rowCount);
void GetFrameIndexRows(Frame* frame, uint8_t* bytes, int length, int rows, int enabled);
void PutFrameIndexRows(Frame* frame, const uint8_t* bytes, int length, int rows);
bool IsFramePaletted(const Frame* frame);

Drawable* LoadDisplayPixmap(const Rect* rect, Frame* frame);

Drawable* GetFrameParent(const Frame* frame);
Drawable* GetOwningDrawable(const Frame* frame);
Frame* GetFirstFrame(Drawable* drawable);
int CountFrames(const Frame* frame);
int GetFrameNumber(const Frame* frame);
Frame* GetFrameAt(const Frame* frame, uint16_t index);
Frame* GetFrameAtOffset(const Frame* frame, int16_t offset);
Frame* GetMatchingFrame(const Frame* frame, const Frame* other);
Frame* GetNextFrame(const Frame* frame);
Frame* GetPrevFrame(const Frame* frame);
