/*
 * Manages images that pair a canvas with copies derived from it: a rescaled one, a filled one and
 * an opacity mask, plus a shared mipmap. Drawing operations lock the images, hand the work to the
 * canvas functions and then call KMX_DrawImage_MarkDrawn on the target. That only sets flags;
 * KMX_DrawImage_Rescale and the collision test refresh their own copies when they next need them.
 * Operations on two images lock the first or source image before the other, and lock only once
 * when both are the same.
 */
#include "graphics/frames/draw_image.h"

#include "core/runtime/log.h"
#include "core/runtime/memory.h"
#include "core/runtime/sync.h"
#include "graphics/canvas/canvas.h"
#include "graphics/canvas/canvas_ops.h"
#include "graphics/canvas/canvas_rescale.h"
#include "graphics/canvas/opacity_mask.h"
#include "graphics/frames/color_map.h"

// Dereferences the image at once, so callers must rule out null before making a guard.
ImageLock::ImageLock(KMX_DrawImage* image) : image_(image) { Mutex_lock(image_->lock); }
ImageLock::~ImageLock() { Mutex_unlock(image_->lock); }

// The record takes over the canvas, which KMX_DrawImage_Delete later frees. The canvas must not be
// null, since its size is read here.
static KMX_DrawImage* NewRecord(KMX_Canvas* canvas)
{
    KMX_DrawImage* image = static_cast<KMX_DrawImage*>(HCalloc(sizeof(KMX_DrawImage)));
    image->normal = canvas;
    image->colorMapIndex = -1;
    // No scaling has been done yet; this value goes to the scale target function as the previous
    // type on the first rescale.
    image->lastScaleType = -1;
    image->extent = Extent{int16_t(canvas->w), int16_t(canvas->h)};
    image->lock = Mutex_create("image lock", 4);
    return image;
}

KMX_DrawImage* KMX_DrawImage_New(KMX_Canvas* canvas)
{
    // Paletted canvases are kept as they are so that their colour indexes survive; others are
    // replaced by their screen format version. Callers should go on with image->normal rather than
    // the canvas they passed in.
    if (!KMX_DrawCanvas_IsPaletted(canvas))
        canvas = KMX_DrawCanvas_ToScreenFormat(canvas);
    return NewRecord(canvas);
}

KMX_DrawImage* KMX_DrawImage_New_ForScreen(int width, int height, int alpha)
{
    return NewRecord(KMX_DrawCanvas_New_ForScreen(width, height, alpha));
}

KMX_DrawImage* KMX_DrawImage_New_Rotated(KMX_DrawImage* image, int degrees)
{
    if (!image || !image->normal) {
        LogMessage(log_Warning, "KMX_DrawImage_New_Rotated: source canvas is NULL! Failing.");
        return nullptr;
    }
    KMX_Canvas* target;
    {
        // The source stays locked only while it is measured and rotated. The guard also unlocks it
        // on the early return below, and the new image is built after the block has let go.
        ImageLock lock(image);
        Extent size;
        KMX_DrawCanvas_GetRotatedExtent(image->normal, degrees, &size);
        target = KMX_DrawCanvas_New_RotationTarget(image->normal, degrees);
        if (!target) {
            LogMessage(log_Warning, "KMX_DrawImage_New_Rotated: rotation target canvas not created! Failing.");
            return nullptr;
        }
        KMX_DrawCanvas_Rotate(image->normal, target, degrees, size);
    }
    return KMX_DrawImage_New(target);
}

static void DropMipmap(KMX_DrawImage* image)
{
    if (image->mipmap)
        SDL_FreeSurface(image->mipmap);  // our reference only
    image->mipmap = nullptr;
}

// Passing the image as its own mipmap removes the current mipmap, while passing null changes
// nothing.
void KMX_DrawImage_SetMipmap(KMX_DrawImage* image, KMX_DrawImage* mipmap, int hotX, int hotY)
{
    if (!image || !mipmap)
        return;
    ImageLock first(image);
    // Tested before the second guard, because both guards would otherwise take the same lock.
    if (mipmap == image) {
        DropMipmap(image);
        return;
    }
    ImageLock second(mipmap);
    KMX_Canvas* m = mipmap->normal;
    const bool mipPaletted = KMX_DrawCanvas_IsPaletted(m);
    // A paletted mipmap is accepted only for a paletted image with the same colour map index: 3
    // with 3 passes, 3 with -1 does not. A mipmap that is not paletted is accepted for either kind
    // of image.
    const bool usable = !mipPaletted || (KMX_DrawCanvas_IsPaletted(image->normal) &&
                                         image->colorMapIndex == mipmap->colorMapIndex);
    // The old mipmap goes even when the new one is refused. Setting the same mipmap again is fine:
    // its count drops from 2 to 1 and returns to 2, because the mipmap image still holds its own
    // reference.
    DropMipmap(image);
    if (!usable)
        return;
    ++m->refcount;
    image->mipmap = m;
    image->mipmapHotSpot = Point{int16_t(hotX), int16_t(hotY)};
}

void KMX_DrawImage_Delete(KMX_DrawImage* image)
{
    if (!image) {
        LogMessage(log_Warning, "INTERNAL ERROR: Tried to delete a null image!");
        return;
    }
    // Waits for an operation that another thread is running on this image. The lock must be
    // released before it is destroyed, and the record that holds it goes last.
    Mutex_lock(image->lock);
    if (image->normal)
        KMX_DrawCanvas_Delete(image->normal);
    if (image->scaled)
        KMX_DrawCanvas_Delete(image->scaled);
    if (image->filled)
        KMX_DrawCanvas_Delete(image->filled);
    DropMipmap(image);
    delete image->opacity;
    Mutex_unlock(image->lock);
    Mutex_destroy(image->lock);
    HFree(image);
}

void KMX_DrawImage_Rescale(KMX_DrawImage* image, int scale, int type)
{
    if (!image->dirty && image->scaled && scale == image->lastScale && type == image->lastScaleType)
        return;
    // Type 1 is nearest and 2 is bilinear; any other value means trilinear, which blends with the
    // mipmap. Without a mipmap it falls back to bilinear, so a request for type 3 is carried out
    // and recorded as 2.
    if (type != 1 && type != 2 && !image->mipmap)
        type = 2;
    if (image->dirty && image->filled) {
        // The picture was drawn into: the filled shape made from it is stale.
        KMX_DrawCanvas_Delete(image->filled);
        image->filled = nullptr;
    }
    image->dirty = 0;
    // Needs the type of the previous scaling along with the old canvas, so lastScaleType must not
    // be updated until after this call.
    image->scaled = KMX_DrawCanvas_New_ScaleTarget(image->normal, image->scaled, type, image->lastScaleType);
    if (type == 1)
        KMX_DrawCanvas_Rescale_Nearest(image->normal, image->scaled, scale, &image->hotSpot, &image->extent,
                                       &image->lastScaledHotSpot);
    else if (type == 2)
        KMX_DrawCanvas_Rescale_Bilinear(image->normal, image->scaled, scale, &image->hotSpot, &image->extent,
                                        &image->lastScaledHotSpot);
    else
        KMX_DrawCanvas_Rescale_Trilinear(image->normal, image->mipmap, image->scaled, scale, &image->hotSpot,
                                         &image->mipmapHotSpot, &image->extent, &image->lastScaledHotSpot);
    image->lastScaleType = type;
    image->lastScale = scale;
}

// Two flags are needed because two readers clear them separately: Rescale resets dirty and
// CurrentOpacity resets opacityStale. With a single flag, whichever ran first would hide the
// change from the other.
void KMX_DrawImage_MarkDrawn(KMX_DrawImage* image)
{
    image->dirty = 1;
    image->opacityStale = 1;
}

// The opacity mask of the normal canvas as it is now; caller holds the lock.
static const KMX_OpacityMask* CurrentOpacity(KMX_DrawImage* image)
{
    if (!image->opacity)
        image->opacity = new KMX_OpacityMask;
    // A newly made mask is not flagged as stale here, so it is the match test that has to send it
    // to the build.
    if (image->opacityStale || !KMX_OpacityMask_Matches(image->opacity, image->normal)) {
        KMX_OpacityMask_Build(image->opacity, image->normal);
        image->opacityStale = 0;
    }
    return image->opacity;
}

// The canvas test's result, from the images' cached opacity masks: a battle
// tests the same frames many times per frame.
bool KMX_DrawImage_Intersect(KMX_DrawImage* a, Point cornerA, KMX_DrawImage* b, Point cornerB, const Rect* rect)
{
    ImageLock la(a);
    // An image tested against itself at two positions uses one lock and one mask for both sides.
    if (a == b) {
        const KMX_OpacityMask* m = CurrentOpacity(a);
        return KMX_OpacityMask_Intersect(m, cornerA, m, cornerB, rect) != 0;
    }
    ImageLock lb(b);
    return KMX_OpacityMask_Intersect(CurrentOpacity(a), cornerA, CurrentOpacity(b), cornerB, rect) != 0;
}

void KMX_DrawImage_CopyRect(KMX_DrawImage* source, const Rect* rect, KMX_DrawImage* target, Point point)
{
    ImageLock ls(source);
    // Copying within one image is allowed, but its lock is taken only once.
    if (source == target) {
        KMX_DrawCanvas_CopyRect(source->normal, rect, target->normal, point);
        KMX_DrawImage_MarkDrawn(target);
        return;
    }
    ImageLock lt(target);
    KMX_DrawCanvas_CopyRect(source->normal, rect, target->normal, point);
    KMX_DrawImage_MarkDrawn(target);
}

void KMX_DrawImage_Line(int x1, int y1, int x2, int y2, Color colour, DrawMode mode, KMX_DrawImage* target, uint8_t thickness)
{
    ImageLock lock(target);
    KMX_DrawCanvas_Line(x1, y1, x2, y2, colour, mode, target->normal, thickness);
    KMX_DrawImage_MarkDrawn(target);
}

void KMX_DrawImage_Rect(const Rect* rect, Color colour, DrawMode mode, KMX_DrawImage* target)
{
    ImageLock lock(target);
    KMX_DrawCanvas_Rect(rect, colour, mode, target->normal);
    KMX_DrawImage_MarkDrawn(target);
}

// An image cannot be drawn into itself: its lock is held for both ends.
static bool Distinct(const void* a, KMX_DrawImage* target, const char* what)
{
    // A null source differs from the target and passes, so each caller handles null after this
    // test.
    if (a != target)
        return true;
    LogMessage(log_Warning, "ERROR: %s: an image cannot be drawn into itself", what);
    return false;
}

// The four below lock the source image before the target, the order every
// operation on two images keeps. A missing source goes to the canvas
// operation unlocked, which reports it.

void KMX_DrawImage_Image(KMX_DrawImage* image, int x, int y, int scale, int scaleMode, ColorMap* colorMap, DrawMode mode,
                         KMX_DrawImage* target)
{
    if (!Distinct(image, target, "KMX_DrawImage_Image")) {
        // No canvas operation receives the colour map on this path, so it has to be released here.
        ReleaseColorMap(colorMap);
        return;
    }
    if (!image) {
        KMX_DrawCanvas_Image(nullptr, x, y, scale, scaleMode, colorMap, mode, target->normal);
        return;
    }
    ImageLock source(image);
    ImageLock lock(target);
    // The Held variants expect the locks to be taken already. They get the whole source image
    // rather than just its canvas, so the source lock must cover the entire call.
    KMX_DrawCanvas_ImageHeld(image, x, y, scale, scaleMode, colorMap, mode, target->normal);
    KMX_DrawImage_MarkDrawn(target);
}

void KMX_DrawImage_FilledImage(KMX_DrawImage* image, int x, int y, int scale, int scaleMode, Color colour, DrawMode mode,
                               KMX_DrawImage* target)
{
    if (!Distinct(image, target, "KMX_DrawImage_FilledImage"))
        return;
    if (!image) {
        KMX_DrawCanvas_FilledImage(nullptr, x, y, scale, scaleMode, colour, mode, target->normal);
        return;
    }
    ImageLock source(image);
    ImageLock lock(target);
    KMX_DrawCanvas_FilledImageHeld(image, x, y, scale, scaleMode, colour, mode, target->normal);
    KMX_DrawImage_MarkDrawn(target);
}

void KMX_DrawImage_FontChar(const Glyph* glyph, KMX_DrawImage* backing, int x, int y, DrawMode mode, KMX_DrawImage* target)
{
    if (!Distinct(backing, target, "KMX_DrawImage_FontChar"))
        return;
    // Either a missing glyph or a missing backing takes the unlocked path, and the target is not
    // marked as drawn.
    if (!glyph || !backing) {
        KMX_DrawCanvas_FontChar(glyph, backing, x, y, mode, target->normal);
        return;
    }
    ImageLock source(backing);
    ImageLock lock(target);
    KMX_DrawCanvas_FontCharHeld(glyph, backing, x, y, mode, target->normal);
    KMX_DrawImage_MarkDrawn(target);
}

void KMX_DrawImage_Mask(KMX_DrawImage* layer, DrawMode mode, KMX_DrawImage* target, const Color* colour)
{
    if (!Distinct(layer, target, "KMX_DrawImage_Mask"))
        return;
    // Unlike the three functions above, a missing layer still goes to the Held operation, with the
    // target locked and marked as drawn afterwards.
    if (!layer) {
        ImageLock lock(target);
        KMX_DrawCanvas_MaskHeld(nullptr, mode, target->normal, colour);
        KMX_DrawImage_MarkDrawn(target);
        return;
    }
    ImageLock source(layer);
    ImageLock lock(target);
    KMX_DrawCanvas_MaskHeld(layer, mode, target->normal, colour);
    KMX_DrawImage_MarkDrawn(target);
}
