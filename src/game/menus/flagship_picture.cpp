/*
 * Draws the skeleton and then three rows of fitted parts from `GlobData.sis` into a new frame with
 * a transparent ground. The drive and jet rows are stamped plainly, while the module row adds a
 * glow behind some parts. The drawing context, its foreground frame and its background colour are
 * swapped for the composition and put back after it. Both source drawables are loaded for the call
 * and deleted before it returns; without the parts the skeleton stands alone.
 */
#include "game/menus/flagship_picture.h"

#include "core/options/option_globals.h"
#include "core/startup/startup_globals.h"
#include "game/state/flagship_parts.h"
#include "game/state/game_globals.h"
#include "game/state/kernel_globals.h"
#include "graphics/drawing/draw_batch.h"
#include "graphics/drawing/drawing_api.h"
#include "graphics/files/gfx_resources.h"
#include "graphics/frames/context.h"
#include "graphics/frames/drawable.h"

namespace {

Frame* FrameOf(Drawable* d, int n)
{
    if (!d || n < 0 || n > d->maxIndex)
        return nullptr;
    return GetFrameAt(GetFirstFrame(d), static_cast<uint16_t>(n));
}

void StampPart(Frame* frame, int x, int y, bool filled)
{
    ::Stamp s{{static_cast<int16_t>(x), static_cast<int16_t>(y)}, frame};
    if (filled)
        PutFilledStamp(&s);
    else
        PutStamp(&s);
}

// A row of slots: fitted parts show the part picture of their kind.
void StampRow(Drawable* parts, const uint8_t* slots, int count, int x0, int base, bool modules)
{
    // `x0` comes already scaled by the resolution factor, `base` does not.
    const int f = ResolutionFactor;
    int x = x0;
    if (WindowType == 1)
        x += (3 << f) - (16 << f);
    int y = (base << f) - (79 << f) - (WindowType == 0 ? 21 << f : 0) - (f == 2 ? 33 : 0);
    for (int i = 0; i < count; ++i, x += 12 << f) {
        const int kind = slots[i];
        if (kind > PART_LAST_MODULE)
            continue;
        // Kinds count from 1 and frames from 0; kind 0 becomes -1, which FrameOf turns down, so
        // nothing is drawn.
        Frame* part = FrameOf(parts, kind - 1);
        if (!part)
            continue;
        if (modules && kind >= 14) {
            // Devices of the story glow.
            SetForegroundColor(Color{0, 0, 95, 255});
            // Painted from the outside in: dark blue copies 2 << f above and below, brighter ones
            // at 1 << f over them, the part itself last. With f = 1 that is 4 and 2 pixels.
            StampPart(part, x, y + (2 << f), true);
            StampPart(part, x, y - (2 << f), true);
            SetForegroundColor(Color{0, 7, 255, 255});
            StampPart(part, x, y - (1 << f), true);
            StampPart(part, x, y + (1 << f), true);
        }
        StampPart(part, x, y, false);
    }
}

}  // namespace

Frame* ComposeFlagshipPicture(void)
{
    Drawable* skeleton = static_cast<Drawable*>(LoadGfxResource("graphics.flagshipskeleton"));
    Drawable* parts = static_cast<Drawable*>(LoadGfxResource("graphics.outfitmodules"));
    Frame* base = FrameOf(skeleton, g_optFlagshipColor == 1 && skeleton && skeleton->maxIndex >= 1 ? 1 : 0);
    Frame* picture = nullptr;
    if (base) {
        Drawable* out = NewDrawable(DRAWABLE_ALPHA, base->extent.width, base->extent.height, 1);
        picture = out ? GetFirstFrame(out) : nullptr;
    }
    if (picture) {
        GraphicsContext* old = SetGraphicsContext(OffScreenContext);
        Frame* oldFrame = SetForegroundFrame(picture);
        SetClipRect(nullptr);
        const Color oldBack = SetBackgroundColor(Color{0, 0, 0, 0});
        ClearDrawableArea();
        StampPart(base, 0, 0, false);
        const DurUruru& sis = GlobData.sis;
        const int f = ResolutionFactor;
        StampRow(parts, sis.driveSlots, 11, 33 << f, 86, false);
        StampRow(parts, sis.jetSlots, 8, 70 << f, 94, false);
        StampRow(parts, sis.moduleSlots, 16, 17 << f, 117, true);
        SetBackgroundColor(oldBack);
        // The frame was set in the off-screen context, so it goes back before the context is
        // switched.
        SetForegroundFrame(oldFrame);
        SetGraphicsContext(old);
        SetFrameHotSpot(picture, Point{static_cast<int16_t>(picture->extent.width / 2),
                                       static_cast<int16_t>(picture->extent.height / 2)});
        // Drawing may still be queued, and the stamps refer to frames of the two drawables deleted
        // below.
        WaitForDrawQueue();
    }
    if (skeleton)
        DeleteDrawable(skeleton);
    if (parts)
        DeleteDrawable(parts);
    return picture;
}
