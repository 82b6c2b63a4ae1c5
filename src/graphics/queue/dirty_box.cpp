/*
 * Keeps one global bounding box that grows with each area drawn. Rectangles and areas are reduced
 * to two opposite corners, and KMX_DirtyBox_AddPoint clamps each corner to the clip and stretches
 * the box to hold it. The limits must be set before a clip, which is cut to them, and a reset
 * starts the next box without changing clip or limits. Nothing here locks, so calls must not
 * overlap between threads.
 */
#include "graphics/queue/dirty_box.h"

KMX_DirtyBoxState KMX_DirtyBox;

void KMX_DirtyBox_SetLimits(int width, int height)
{
    KMX_DirtyBox.widthLimit = width;
    KMX_DirtyBox.heightLimit = height;
    KMX_DirtyBox.clip.extent = Extent{int16_t(width), int16_t(height)};
}

void KMX_DirtyBox_Reset(void) { KMX_DirtyBox.valid = 0; }

void KMX_DirtyBox_SetClip(const Rect* rect)
{
    KMX_DirtyBoxState& d = KMX_DirtyBox;
    if (!rect) {
        d.clip = Rect{{0, 0}, {int16_t(d.widthLimit), int16_t(d.heightLimit)}};
        return;
    }
    d.clip = *rect;
    // The corner is moved before the extent is cut, since the cut depends on it. With a limit of
    // 320, corner 300 and width 100 leave width 20.
    if (d.clip.corner.x < 0)
        d.clip.corner.x = 0;
    if (d.clip.corner.y < 0)
        d.clip.corner.y = 0;
    if (d.clip.corner.x + d.clip.extent.width > d.widthLimit)
        d.clip.extent.width = int16_t(d.widthLimit - d.clip.corner.x);
    if (d.clip.corner.y + d.clip.extent.height > d.heightLimit)
        d.clip.extent.height = int16_t(d.heightLimit - d.clip.corner.y);
}

void KMX_DirtyBox_AddPoint(int x, int y)
{
    KMX_DirtyBoxState& d = KMX_DirtyBox;
    // A point outside the clip is moved to its nearest edge, not dropped, so an area wholly
    // outside still marks pixels on that edge.
    if (x < d.clip.corner.x)
        x = d.clip.corner.x;
    if (x > d.clip.corner.x + d.clip.extent.width - 1)
        x = d.clip.corner.x + d.clip.extent.width - 1;
    if (y < d.clip.corner.y)
        y = d.clip.corner.y;
    if (y > d.clip.corner.y + d.clip.extent.height - 1)
        y = d.clip.corner.y + d.clip.extent.height - 1;
    if (!d.valid) {
        d.box = Rect{{int16_t(x), int16_t(y)}, {1, 1}};
        d.valid = 1;
        return;
    }
    Rect& b = d.box;
    if (x < b.corner.x) {
        // The width must grow before the corner moves, because it needs the old corner. A box at
        // 10 of width 1 that takes in x = 7 gets width 1 + 10 - 7 = 4 and covers 7 to 10; x = 15
        // then gives 15 - 7 + 1 = 9.
        b.extent.width = int16_t(b.extent.width + b.corner.x - x);
        b.corner.x = int16_t(x);
    } else if (x >= b.corner.x + b.extent.width) {
        b.extent.width = int16_t(x - b.corner.x + 1);
    }
    if (y < b.corner.y) {
        b.extent.height = int16_t(b.extent.height + b.corner.y - y);
        b.corner.y = int16_t(y);
    } else if (y >= b.corner.y + b.extent.height) {
        b.extent.height = int16_t(y - b.corner.y + 1);
    }
}

void KMX_DirtyBox_AddRect(const Rect* rect)
{
    KMX_DirtyBox_AddArea(rect->corner.x, rect->corner.y, rect->extent.width, rect->extent.height);
}

void KMX_DirtyBox_AddArea(int x, int y, int width, int height)
{
    KMX_DirtyBox_AddPoint(x, y);
    // Extents count pixels, so the last one lies at x + width - 1: x = 10 and width 5 end at 14.
    KMX_DirtyBox_AddPoint(x + width - 1, y + height - 1);
}
