#include "graphics/drawing/frame_contact.h"

#include <algorithm>
#include <cstdlib>

#include "core/startup/startup_globals.h"
#include "graphics/frames/context.h"
#include "graphics/frames/draw_image.h"
#include "graphics/frames/drawable.h"

namespace {

// One moving object: its box and its Bresenham walk from start to end.
struct Mover {
    int x, y;          // box corner now
    int w, h;
    int dx, dy;        // displacement in steps
    int n;             // steps over the whole path
    int errX, errY;
    int stepX, stepY;  // pixels per step, with sign
    int taken;         // steps taken so far
    int freeX, freeY;  // last contact-free box corner
    Point hot;

    void Start(const CollisionControl& c)
    {
        const Frame* f = c.stamp.frame;
        hot = f->hotSpot;
        x = c.stamp.origin.x - hot.x;
        y = c.stamp.origin.y - hot.y;
        w = f->extent.width;
        h = f->extent.height;
        dx = c.end.x - c.stamp.origin.x;
        dy = c.end.y - c.stamp.origin.y;
        n = std::max(std::abs(dx), std::abs(dy));
        errX = errY = n;
        const int unit = 1 << ResolutionFactor;
        stepX = dx < 0 ? -unit : unit;
        stepY = dy < 0 ? -unit : unit;
        taken = 0;
        freeX = x;
        freeY = y;
    }

    // Steps owed by time t: one per time unit at most, the rest carried.
    int StepsAt(int t) const { return std::min(t, int(int64_t(t) * n / 256)); }

    void Step()
    {
        errX -= std::abs(dx);
        if (errX < 1) {
            x += stepX;
            errX += n;
        }
        errY -= std::abs(dy);
        if (errY < 1) {
            y += stepY;
            errY += n;
        }
        ++taken;
    }

    // Advances to time t; true when it moved.
    bool AdvanceTo(int t)
    {
        const int want = StepsAt(t);
        const bool moved = want > taken;
        while (taken < want)
            Step();
        return moved;
    }

    Rect Box() const { return Rect{{int16_t(x), int16_t(y)}, {int16_t(w), int16_t(h)}}; }
    Point Corner() const { return Point{int16_t(x), int16_t(y)}; }
};

bool BoxesMeet(const Mover& a, const Mover& b, Rect* overlap)
{
    const Rect ra = a.Box(), rb = b.Box();
    return IntersectRects(&ra, &rb, overlap) != 0;
}

bool PixelsMeet(const Mover& a, KMX_DrawImage* ia, const Mover& b, KMX_DrawImage* ib)
{
    Rect overlap;
    if (!BoxesMeet(a, b, &overlap))
        return false;
    return KMX_DrawImage_Intersect(ia, a.Corner(), ib, b.Corner(), &overlap);
}

// The first and last time units in [0, limit) at which the boxes overlap;
// false when they never do. Stepping copies of the movers gives the exact
// positions, so no unit with overlapping boxes is left out.
bool BoxWindow(Mover a, Mover b, int limit, int* first, int* last)
{
    *first = -1;
    Rect overlap;
    for (int t = 0; t < limit; ++t) {
        a.AdvanceTo(t);
        b.AdvanceTo(t);
        if (BoxesMeet(a, b, &overlap)) {
            if (*first < 0)
                *first = t;
            *last = t;
        }
    }
    return *first >= 0;
}

Point StampPoint(const Mover& m, int x, int y) { return Point{int16_t(x + m.hot.x), int16_t(y + m.hot.y)}; }

}  // namespace

int FindFrameContact(CollisionControl* a, CollisionControl* b, int limit)
{
    a->time = 0;
    b->time = 0;
    if (!CurrentContext || limit == 0 || !a->stamp.frame || !b->stamp.frame)
        return 0;
    KMX_DrawImage* ia = a->stamp.frame->image;
    KMX_DrawImage* ib = b->stamp.frame->image;
    if (!ia || !ib)
        return 0;
    Mover ma, mb;
    ma.Start(*a);
    mb.Start(*b);
    int limitUnits = std::min(limit, 257);
    // Without relative motion the boxes keep their places relative to each
    // other: only the start positions count.
    if (ma.dx == mb.dx && ma.dy == mb.dy)
        limitUnits = 1;
    int first, last;
    if (!BoxWindow(ma, mb, limitUnits, &first, &last))
        return 0;
    if (first > 0) {
        ma.AdvanceTo(first - 1);
        mb.AdvanceTo(first - 1);
        ma.freeX = ma.x, ma.freeY = ma.y;
        mb.freeX = mb.x, mb.freeY = mb.y;
        a->time = b->time = uint16_t(first);
    }
    for (int t = first; t <= last; ++t) {
        const bool movedA = ma.AdvanceTo(t);
        const bool movedB = mb.AdvanceTo(t);
        if ((movedA || movedB || t == 0) && PixelsMeet(ma, ia, mb, ib)) {
            a->end = StampPoint(ma, ma.freeX, ma.freeY);
            b->end = StampPoint(mb, mb.freeX, mb.freeY);
            return t + 1;
        }
        if (movedA) {
            a->time = uint16_t(t + 1);
            ma.freeX = ma.x, ma.freeY = ma.y;
        }
        if (movedB) {
            b->time = uint16_t(t + 1);
            mb.freeX = mb.x, mb.freeY = mb.y;
        }
    }
    return 0;
}
