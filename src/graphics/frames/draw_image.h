// KMX_DrawImage: the picture behind every frame. A canvas with a cache of its
// last rescaled copy, an optional mipmap, the colour map it is drawn through
// and the "image lock" that the game thread and the renderer share.
#pragma once

#include <cstdint>

#include "graphics/canvas/canvas_types.h"
#include "graphics/frames/geometry.h"

struct Mutex;
struct ColorMap;
struct Glyph;
struct KMX_OpacityMask;

struct KMX_DrawImage {
    KMX_Canvas* normal;
    KMX_Canvas* scaled;
    // Shared with the mipmap image: this image holds its own reference to
    // the surface (SDL's surface reference count), so the pixels stay alive
    // until both images let go of them.
    KMX_Canvas* mipmap;
    KMX_Canvas* filled;
    int32_t colorMapIndex;  // -1 = none
    int32_t colorMapVersion;
    Point hotSpot;
    Point mipmapHotSpot;
    Point lastScaledHotSpot;
    int32_t lastScale;
    int32_t lastScaleType;
    Color lastFillColor;
    Extent extent;
    Mutex* lock;
    int32_t dirty;
    // The opacity of the normal canvas for collision tests, built on first
    // use; stale once the normal canvas is drawn into.
    KMX_OpacityMask* opacity;
    int32_t opacityStale;
};

KMX_DrawImage* KMX_DrawImage_New(KMX_Canvas* canvas);
KMX_DrawImage* KMX_DrawImage_New_ForScreen(int width, int height, int alpha);
KMX_DrawImage* KMX_DrawImage_New_Rotated(KMX_DrawImage* image, int degrees);
void KMX_DrawImage_SetMipmap(KMX_DrawImage* image, KMX_DrawImage* mipmap, int hotX, int hotY);
void KMX_DrawImage_Delete(KMX_DrawImage* image);
// Brings the scaled cache up to date; caller holds the image lock.
void KMX_DrawImage_Rescale(KMX_DrawImage* image, int scale, int type);
// Records that the normal canvas was drawn into: the scaled copy and the
// opacity mask are stale. Caller holds the image lock.
void KMX_DrawImage_MarkDrawn(KMX_DrawImage* image);
bool KMX_DrawImage_Intersect(KMX_DrawImage* a, Point cornerA, KMX_DrawImage* b, Point cornerB, const Rect* rect);
void KMX_DrawImage_CopyRect(KMX_DrawImage* source, const Rect* rect, KMX_DrawImage* target, Point point);

// Direct drawing into an image, under its lock.
void KMX_DrawImage_Line(int x1, int y1, int x2, int y2, Color colour, DrawMode mode, KMX_DrawImage* target, uint8_t thickness);
void KMX_DrawImage_Rect(const Rect* rect, Color colour, DrawMode mode, KMX_DrawImage* target);
void KMX_DrawImage_Image(KMX_DrawImage* image, int x, int y, int scale, int scaleMode, ColorMap* colorMap, DrawMode mode,
                         KMX_DrawImage* target);
void KMX_DrawImage_FilledImage(KMX_DrawImage* image, int x, int y, int scale, int scaleMode, Color colour, DrawMode mode,
                               KMX_DrawImage* target);
void KMX_DrawImage_FontChar(const Glyph* glyph, KMX_DrawImage* backing, int x, int y, DrawMode mode, KMX_DrawImage* target);
void KMX_DrawImage_Mask(KMX_DrawImage* layer, DrawMode mode, KMX_DrawImage* target, const Color* colour);

// Guard for an image lock.
class ImageLock {
public:
    explicit ImageLock(KMX_DrawImage* image);
    ~ImageLock();
    ImageLock(const ImageLock&) = delete;
    ImageLock& operator=(const ImageLock&) = delete;
private:
    KMX_DrawImage* image_;
};
