/*
 * Moves a context-relative rectangle to screen coordinates on a copy, evens its y and has that
 * area restored from the extra screen; null does nothing.
 */
#include "game/ui/screen_restore.h"

#include "graphics/drawing/drawing_api.h"
#include "graphics/frames/context.h"

void RestoreScreenRect(const Rect* rect)
{
    if (!rect)
        return;
    Rect clip{};
    GetClipRect(&clip);
    Rect r = *rect;
    r.corner.x = int16_t(r.corner.x + clip.corner.x);
    r.corner.y = int16_t(r.corner.y + clip.corner.y);
    // Parity is tested after the offset: y 4 with a clip corner at 9 gives 13, so the row becomes
    // 12 and a height of 10 becomes 11.
    if (r.corner.y & 1) {
        r.corner.y = int16_t(r.corner.y - 1);
        r.extent.height = int16_t(r.extent.height + 1);
    }
    RestoreFromExtraScreen(&r);
}
