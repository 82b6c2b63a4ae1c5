/*
 * Creates, copies, transforms and frees Drawables, each an array of frames whose parent pointers
 * lead back to it. Functions that derive a picture build a new Drawable, fill its first frame
 * under the source image's lock and return it for the caller to delete. Images are released
 * through the draw queue instead of being freed directly. DeleteDrawable first clears the current
 * frame if it belongs to the Drawable, so that the drawing state does not keep a pointer into
 * freed memory. The lookups at the end move between sibling frames by index, wrapping at the ends.
 */
#include "graphics/frames/drawable.h"

#include <cmath>

#include "core/runtime/log.h"
#include "core/runtime/memory.h"
#include "core/runtime/sync.h"
#include "graphics/canvas/canvas.h"
#include "graphics/canvas/canvas_rescale.h"
#include "graphics/frames/context.h"
#include "graphics/frames/draw_image.h"
#include "graphics/queue/draw_queue.h"
#include "graphics/video/video_driver.h"

// The count is not recorded here. A caller asking for more than one frame must set maxIndex
// itself, because freeing and counting frames depend on it.
Drawable* AllocDrawable(int count)
{
    if (count <= 0)
        count = 1;
    Drawable* d = static_cast<Drawable*>(HCalloc(sizeof(Drawable)));
    d->frames = static_cast<Frame*>(HCalloc(sizeof(Frame) * size_t(count)));
    for (int i = 0; i < count; ++i)
        d->frames[i].parent = d;
    return d;
}

// An empty size gives null, so a frame can exist with an extent but no image, and users of
// frame->image must check for that.
static KMX_DrawImage* NewFrameImage(int width, int height, bool alpha)
{
    if (width <= 0 || height <= 0)
        return nullptr;
    return KMX_DrawImage_New(KMX_DrawCanvas_New_ForScreen(width, height, alpha));
}

Drawable* NewDrawable(uint16_t flags, int width, int height, int count)
{
    // The max index is 16-bit: a Drawable holds 1 to 65536 frames.
    if (count < 1)
        count = 1;
    else if (count > 0x10000)
        count = 0x10000;
    Drawable* d = AllocDrawable(count);
    // Stores the last index rather than the count, so that 65536 frames still fit in 16 bits as
    // 65535.
    d->maxIndex = uint16_t(count - 1);
    d->flags = flags & 0x0F;
    for (int i = 0; i < count; ++i) {
        Frame& f = d->frames[i];
        f.type = FRAME_MEMORY_IMAGE;
        f.index = uint16_t(i);
        f.extent = Extent{int16_t(width), int16_t(height)};
        f.image = NewFrameImage(width, height, (flags & DRAWABLE_ALPHA) != 0);
    }
    return d;
}

// Returns the frame, not the Drawable; the new Drawable is reached and later deleted through its
// parent pointer. The hot spot is not copied, so callers that need it set it themselves.
Frame* NewFrameLike(Frame* frame, int width, int height)
{
    if (!frame)
        return nullptr;
    uint16_t flags = frame->parent ? (frame->parent->flags & 0x0F) : 0;
    // An alpha channel in the actual canvas overrules the parent's flags and replaces them all,
    // rather than adding one bit.
    if (frame->image && frame->image->normal && frame->image->normal->format->Amask)
        flags = DRAWABLE_ALPHA;
    Drawable* d = AllocDrawable(1);
    d->flags = flags;
    Frame& f = d->frames[0];
    f.type = FRAME_MEMORY_IMAGE;
    f.extent = Extent{int16_t(width), int16_t(height)};
    f.image = NewFrameImage(width, height, (flags & DRAWABLE_ALPHA) != 0);
    return &f;
}

Drawable* NewPalettedDrawable(const Color* palette, int width, int height)
{
    if (width <= 0 || height <= 0)
        return nullptr;
    Drawable* d = AllocDrawable(1);
    d->flags = DRAWABLE_FLAG_2;
    Frame& f = d->frames[0];
    f.type = FRAME_MEMORY_IMAGE;
    f.extent = Extent{int16_t(width), int16_t(height)};
    f.image = KMX_DrawImage_New(KMX_DrawCanvas_New_Paletted(width, height, palette, -1));
    return d;
}

// The screen frame gets no image. Functions that need frame->image return early for it, and its
// pixels are fetched through LoadDisplayPixmap.
Drawable* CreateScreenDrawable(uint16_t flags, int16_t* outWidth, int16_t* outHeight)
{
    Drawable* d = AllocDrawable(1);
    d->flags = flags & 0x03;
    Frame& f = d->frames[0];
    f.type = FRAME_SCREEN;
    f.extent = Extent{int16_t(ScreenWidth), int16_t(ScreenHeight)};
    *outWidth = f.extent.width;
    *outHeight = f.extent.height;
    return d;
}

// Does not check whether one of the frames is current; DeleteDrawable does that first. Calling it
// directly suits a Drawable that was never handed out, as in MakeRotatedFrame.
bool FreeDrawable(Drawable* drawable)
{
    if (!drawable)
        return false;
    // Both values are read before the Drawable is freed, because the loop still needs them.
    Frame* frames = drawable->frames;
    const int count = drawable->maxIndex + 1;
    HFree(drawable);
    for (int i = 0; i < count; ++i) {
        KMX_QueueDeleteImage(frames[i].image);
        frames[i].image = nullptr;
    }
    HFree(frames);
    return true;
}

bool DeleteDrawable(Drawable* drawable)
{
    if (!drawable)
        return false;
    // CurrentDrawFrame is used because the frame is kept even while no context is current, when
    // GetForegroundFrame would return null. This must come before the frames are freed, since it
    // reads the frame's parent.
    Frame* current = CurrentDrawFrame();
    if (current && current->parent == drawable)
        ForgetForegroundFrame();
    return FreeDrawable(drawable);
}

// The bounds are relative to the hot spot: a 16x12 frame with hot spot (8, 6) has its corner at
// (-8, -6).
bool GetFrameBounds(const Frame* frame, Rect* out)
{
    if (!frame)
        return false;
    *out = Rect{{int16_t(-frame->hotSpot.x), int16_t(-frame->hotSpot.y)}, frame->extent};
    return true;
}

Point SetFrameHotSpot(Frame* frame, Point hotSpot)
{
    if (!frame)
        return Point{0, 0};
    const Point old = frame->hotSpot;
    frame->hotSpot = hotSpot;
    return old;
}

Point GetFrameHotSpot(const Frame* frame) { return frame ? frame->hotSpot : Point{0, 0}; }

Drawable* MakeRotatedFrame(Frame* frame, int degrees)
{
    if (!frame)
        return nullptr;
    Drawable* d = AllocDrawable(1);
    d->flags = DRAWABLE_FLAG_2;
    Frame& f = d->frames[0];
    f.type = FRAME_MEMORY_IMAGE;
    f.image = KMX_DrawImage_New_Rotated(frame->image, degrees);
    if (!f.image) {
        FreeDrawable(d);
        return nullptr;
    }
    // A new image's extent is the size of its canvas, which here is the enlarged or turned
    // rotation target.
    f.extent = f.image->extent;
    // The hot spot is taken as an offset from the old centre, turned in polar form and added to
    // the new centre, since rotation can change the extent.
    const int dx = int16_t(frame->hotSpot.x - frame->extent.width / 2);
    const int dy = int16_t(frame->hotSpot.y - frame->extent.height / 2);
    const double r = std::sqrt(double(dx) * dx + double(dy) * dy);
    const int cx = f.extent.width / 2, cy = f.extent.height / 2;
    if (int(r) == 0) {
        f.hotSpot = Point{int16_t(cx + dx), int16_t(cy + dy)};
    } else {
        // Screen y grows downwards, so dy is negated here and the sine is negated again below;
        // positive degrees turn the hot spot counter-clockwise. For a 20x10 frame with hot spot
        // (15, 5), dx is 5 and dy is 0; at 90 degrees the result is (cx, cy - 5), straight above
        // the new centre.
        const double phi = std::atan2(double(-dy), double(dx)) + degrees * M_PI / 180.0;
        f.hotSpot = Point{int16_t(cx + int(r * std::cos(phi))), int16_t(cy + int(-r * std::sin(phi)))};
    }
    return d;
}

Drawable* ExtractFrameRect(Frame* frame, const Rect* rect)
{
    if (!frame)
        return nullptr;
    Frame* f = NewFrameLike(frame, rect->extent.width, rect->extent.height);
    // With no image on either side the copy is skipped, and the caller still gets a Drawable, only
    // without copied pixels.
    if (frame->image && f->image)
        KMX_DrawImage_CopyRect(frame->image, rect, f->image, Point{0, 0});
    return f->parent;
}

// Copies this one frame, not its siblings. The hot spot is set separately because ExtractFrameRect
// does not carry it over.
Drawable* DuplicateFrame(Frame* frame)
{
    if (!frame)
        return nullptr;
    const Rect whole{{0, 0}, frame->extent};
    Drawable* d = ExtractFrameRect(frame, &whole);
    d->frames[0].hotSpot = frame->hotSpot;
    return d;
}

Drawable* ResizeFrame(Frame* frame, int width, int height)
{
    if (!frame || !frame->image || width <= 0 || height <= 0)
        return nullptr;
    KMX_DrawImage* src = frame->image;
    Frame* f;
    {
        ImageLock lock(src);
        // A paletted source needs a target with the same palette, because NewFrameLike makes its
        // image in screen format. The size was checked above, so NewPalettedDrawable does not
        // return null here.
        if (KMX_DrawCanvas_IsPaletted(src->normal)) {
            Color* palette = KMX_DrawCanvas_ExtractPalette(src->normal);
            Drawable* d = NewPalettedDrawable(palette, width, height);
            HFree(palette);
            f = &d->frames[0];
        } else {
            f = NewFrameLike(frame, width, height);
        }
        // Guards the divisions below against an empty extent.
        const int sw = frame->extent.width ? frame->extent.width : 1;
        const int sh = frame->extent.height ? frame->extent.height : 1;
        // Multiplying before dividing keeps the precision: going from 32 to 64 wide, a hot spot x
        // of 8 becomes 64 * 8 / 32 = 16.
        f->hotSpot = Point{int16_t(width * frame->hotSpot.x / sw), int16_t(height * frame->hotSpot.y / sh)};
        Extent size;
        Point hot;
        // Nearest sampling picks existing pixels, so palette indexes are never blended. The hot
        // spot was already worked out above, so none is passed and the returned values are
        // dropped.
        KMX_DrawCanvas_Rescale_Nearest(src->normal, f->image->normal, -1, nullptr, &size, &hot);
    }
    f->image->dirty = 1;
    return f->parent;
}

Drawable* ScaleFrameByPercent(Frame* frame, float percent)
{
    if (!frame || !frame->image)
        return nullptr;
    // A 1x1 frame is not scaled; null here means there is no new Drawable, and the source frame is
    // unchanged.
    if (frame->extent.width == 1 && frame->extent.height == 1)
        return nullptr;
    const float f = percent / 100.0f;
    // Sizes are truncated: 33 pixels at 50 percent give 16, and 3 pixels at 25 percent give 0,
    // which is refused below.
    const int w = int(f * frame->extent.width), h = int(f * frame->extent.height);
    if (w <= 0 || h <= 0)
        return nullptr;
    // Bilinear scaling mixes colours, so the result is in screen format even when the source is
    // paletted.
    Frame* nf = NewFrameLike(frame, w, h);
    nf->hotSpot = Point{int16_t(int(frame->hotSpot.x * f)), int16_t(int(frame->hotSpot.y * f))};
    {
        ImageLock lock(frame->image);
        Extent size;
        Point hot;
        KMX_DrawCanvas_Rescale_Bilinear(frame->image->normal, nf->image->normal, -1, nullptr, &size, &hot);
    }
    nf->image->dirty = 1;
    return nf->parent;
}

void SetFrameColorKey(Frame* frame, Color colour)
{
    if (!frame || !frame->image)
        return;
    ImageLock lock(frame->image);
    KMX_DrawCanvas_SetTransparentColor(frame->image->normal, colour, 0);
}

// A frame without an image reads as {0, 0, 0, 0}, which a caller cannot tell from a real pixel of
// that value. The point is passed straight to the canvas, with no hot spot added.
Color ReadFramePixel(Frame* frame, Point point)
{
    if (!frame || !frame->image)
        return Color{0, 0, 0, 0};
    ImageLock lock(frame->image);
    return KMX_DrawCanvas_GetPixel(frame->image->normal, point.x, point.y);
}

// Both block transfers take the image lock: the renderer may be drawing the
// same image on the main thread.
void GetFrameColorBlock(Frame* frame, uint8_t* bytes, int rowLength, int rowCount)
{
    if (!frame || !frame->image)
        return;
    ImageLock lock(frame->image);
    KMX_DrawCanvas_GetPixels(frame->image->normal, bytes, rowLength, rowCount);
}

void PutFrameColorBlock(Frame* frame, const uint8_t* bytes, int rowLength, int rowCount)
{
    if (!frame || !frame->image)
        return;
    ImageLock lock(frame->image);
    KMX_DrawCanvas_SetPixels(frame->image->normal, bytes, rowLength, rowCount);
    // Marked while the lock is still held, so the renderer cannot take the lock between the write
    // and the mark and use an outdated scaled copy.
    KMX_DrawImage_MarkDrawn(frame->image);
}

void GetFrameIndexRows(Frame* frame, uint8_t* bytes, int length, int rows, int enabled)
{
    // When not enabled, the caller's buffer is left as it was.
    if (!frame || !frame->image || !enabled)
        return;
    ImageLock lock(frame->image);
    KMX_DrawCanvas_GetPixelIndexes(frame->image->normal, bytes, length, rows);
}

void PutFrameIndexRows(Frame* frame, const uint8_t* bytes, int length, int rows)
{
    if (!frame || !frame->image)
        return;
    ImageLock lock(frame->image);
    KMX_DrawCanvas_SetPixelIndexes(frame->image->normal, bytes, length, rows);
    KMX_DrawImage_MarkDrawn(frame->image);
}

bool IsFramePaletted(const Frame* frame)
{
    return frame && frame->image && KMX_DrawCanvas_IsPaletted(frame->image->normal);
}

// With a null frame a new Drawable is made to fit the rectangle; otherwise the copy goes into the
// given frame and its parent is returned.
Drawable* LoadDisplayPixmap(const Rect* rect, Frame* frame)
{
    Drawable* d;
    Frame* target;
    if (!frame) {
        d = NewDrawable(0x06, rect->extent.width, rect->extent.height, 1);
        target = &d->frames[0];
    } else {
        d = frame->parent;
        target = &d->frames[frame->index];
    }
    Frame* current = CurrentDrawFrame();
    // The copy is made only from a current screen frame into a frame that is not the screen and
    // whose Drawable has the screen copy flag. It is queued, so the pixels may not be there yet on
    // return. The Drawable is returned in the other cases too, so a non-null result does not prove
    // that a copy was queued.
    if (current && current->type == FRAME_SCREEN && target->type != FRAME_SCREEN && (d->flags & DRAWABLE_SCREEN_COPY))
        KMX_QueueCopyToImage(target->image, rect, 0);
    else
        LogMessage(log_Warning, "Unimplemented function activated: LoadDisplayPixmap()");
    return d;
}

Drawable* GetFrameParent(const Frame* frame) { return frame ? frame->parent : nullptr; }
Drawable* GetOwningDrawable(const Frame* frame) { return GetFrameParent(frame); }
Frame* GetFirstFrame(Drawable* drawable) { return drawable ? &drawable->frames[0] : nullptr; }

int CountFrames(const Frame* frame)
{
    return frame && frame->parent ? frame->parent->maxIndex + 1 : 0;
}

int GetFrameNumber(const Frame* frame) { return frame ? frame->index : 0; }

Frame* GetFrameAt(const Frame* frame, uint16_t index)
{
    if (!frame || !frame->parent)
        return nullptr;
    // An index past the end wraps: index 5 among 4 frames gives frame 1. The count is at least 1
    // here, so the modulo cannot divide by zero.
    return &frame->parent->frames[index % CountFrames(frame)];
}

Frame* GetFrameAtOffset(const Frame* frame, int16_t offset)
{
    if (!frame || !frame->parent)
        return nullptr;
    const int count = CountFrames(frame);
    int o = offset;
    // The remainder of a negative number is not positive in C++, so the offset is raised to zero
    // or above first. From frame 0 of 4, an offset of -1 becomes 3 and gives the last frame.
    while (o < 0)
        o += count;
    return &frame->parent->frames[(frame->index + o) % count];
}

Frame* GetMatchingFrame(const Frame* frame, const Frame* other)
{
    if (!frame || !other)
        return nullptr;
    // Uses the other frame's index in this frame's Drawable, wrapped if that has fewer frames:
    // index 7 among 4 frames gives frame 3.
    return GetFrameAt(frame, other->index);
}

// In a Drawable with a single frame, both next and previous return that same frame.
Frame* GetNextFrame(const Frame* frame) { return GetFrameAtOffset(frame, 1); }
Frame* GetPrevFrame(const Frame* frame) { return GetFrameAtOffset(frame, -1); }
