/*
 * Computes rectangle intersections and unions on 16-bit coordinates, and clips lines to a
 * rectangle without changing which pixels they set. Rectangles are turned into left, top, right
 * and bottom edges, compared edge by edge, and turned back into corner and extent. Line clipping
 * instead replays the Bresenham steps and records where the run inside the rectangle begins and
 * ends. The functions share no state and write their results through the caller's pointers.
 */
#include "graphics/frames/geometry.h"

#include <cstdlib>

// Reads both rectangles into locals before writing, which is what lets out alias an input. On a
// tie the edge counts as b's, yet a still counts as whole, so two equal non-empty rectangles give
// 0x8F. Example: a at (0,0) and b at (5,0), both 10x10, give corner (5,0), extent 5x10 and flags
// 0x0B: left, top and bottom come from b, right from a.
uint8_t IntersectRects(const Rect* a, const Rect* b, Rect* out)
{
    const int16_t ax = a->corner.x, ay = a->corner.y;
    const int16_t aw = a->extent.width, ah = a->extent.height;
    const int16_t bx = b->corner.x, by = b->corner.y;
    const int16_t bw = b->extent.width, bh = b->extent.height;
    const int16_t aRight = int16_t(ax + aw), aBottom = int16_t(ay + ah);
    const int16_t bRight = int16_t(bx + bw), bBottom = int16_t(by + bh);

    uint8_t flags = RECT_A_WHOLE;
    int16_t left, top, right, bottom;
    if (ax <= bx) {
        left = bx;
        flags |= RECT_LEFT_IS_B;
        if (ax < bx)
            flags &= ~RECT_A_WHOLE;
    } else {
        left = ax;
    }
    if (ay <= by) {
        top = by;
        flags |= RECT_TOP_IS_B;
        if (ay < by)
            flags &= ~RECT_A_WHOLE;
    } else {
        top = ay;
    }
    if (aRight >= bRight) {
        right = bRight;
        flags |= RECT_RIGHT_IS_B;
        if (aRight > bRight)
            flags &= ~RECT_A_WHOLE;
    } else {
        right = aRight;
    }
    if (aBottom >= bBottom) {
        bottom = bBottom;
        flags |= RECT_BOTTOM_IS_B;
        if (aBottom > bBottom)
            flags &= ~RECT_A_WHOLE;
    } else {
        bottom = aBottom;
    }
    const int16_t w = int16_t(right - left), h = int16_t(bottom - top);
    out->corner.x = left;
    out->corner.y = top;
    out->extent.width = w;
    out->extent.height = h;
    // out has already been written here, so after a return of 0 it may hold a zero or negative
    // extent.
    if (w <= 0 || h <= 0)
        return 0;
    return flags;
}

// Empty rectangles are not skipped: a 0x0 rectangle at (50,50) joined with a 10x10 one at (0,0)
// gives 50x50. The edges are computed before out is written, so out may alias an input here too.
void UnionRects(const Rect* a, const Rect* b, Rect* out)
{
    const int16_t x = a->corner.x < b->corner.x ? a->corner.x : b->corner.x;
    const int16_t y = a->corner.y < b->corner.y ? a->corner.y : b->corner.y;
    const int16_t aRight = int16_t(a->corner.x + a->extent.width);
    const int16_t bRight = int16_t(b->corner.x + b->extent.width);
    const int16_t aBottom = int16_t(a->corner.y + a->extent.height);
    const int16_t bBottom = int16_t(b->corner.y + b->extent.height);
    out->corner.x = x;
    out->corner.y = y;
    out->extent.width = int16_t((aRight > bRight ? aRight : bRight) - x);
    out->extent.height = int16_t((aBottom > bBottom ? aBottom : bBottom) - y);
}

// Walks the line the way the line primitive steps it and keeps the run of
// pixels that falls inside the rectangle. A Bresenham line meets a rectangle
// in one unbroken run, so the run's ends (and the error term at the first)
// describe the clipped line exactly.
uint8_t ClipLine(const ClipRect32* rect, LineClipRecord* line)
{
    int32_t x1 = line->x1, y1 = line->y1, x2 = line->x2, y2 = line->y2;
    line->swapped = 0;
    if (x1 > x2) {
        int32_t t = x1; x1 = x2; x2 = t;
        t = y1; y1 = y2; y2 = t;
        line->swapped = 1;
    }
    const int32_t dx = x2 - x1, dy = y2 - y1;
    const int32_t ax = 2 * std::abs(dx), ay = 2 * std::abs(dy);
    const int32_t sy = dy < 0 ? -1 : 1;
    line->twiceAbsDx = int16_t(ax);
    line->twiceDy = int16_t(2 * dy);

    // 64-bit edges keep x + width - 1 from overflowing. A width of 0 puts right below left, so no
    // pixel is inside and the line misses.
    const int64_t left = rect->x, top = rect->y;
    const int64_t right = int64_t(rect->x) + rect->width - 1;
    const int64_t bottom = int64_t(rect->y) + rect->height - 1;
    auto inside = [&](int32_t x, int32_t y) { return x >= left && x <= right && y >= top && y <= bottom; };

    bool found = false;
    int32_t fx = 0, fy = 0, fd = 0, lx = 0, ly = 0;
    int32_t x = x1, y = y1;
    const bool xMajor = ax > ay;
    // The error term starts at twice the minor distance less the major one. Line (0,0)-(4,2) has
    // ax 8, ay 4 and d 0, and visits (0,0), (1,1), (2,1), (3,2), (4,2). Clipped to x 1..3 and y
    // 0..2 it becomes (1,1)-(3,2) with errorTerm -4 and result 5. A 45-degree line takes the
    // y-major branch.
    int32_t d = xMajor ? ay - (ax >> 1) : ax - (ay >> 1);
    for (;;) {
        if (inside(x, y)) {
            if (!found) {
                found = true;
                fx = x; fy = y; fd = d;
            }
            lx = x; ly = y;
        } else if (found) {
            break;
        }
        if (xMajor) {
            if (x == x2)
                break;
            if (d >= 0) { y += sy; d -= ax; }
            x += 1;
            d += ay;
        } else {
            if (y == y2)
                break;
            if (d >= 0) { x += 1; d -= ay; }
            y += sy;
            d += ax;
        }
    }
    if (!found) {
        // On a miss the end points keep the caller's values and order, although swapped,
        // twiceAbsDx and twiceDy have already been set.
        line->result = 0;
        return 0;
    }
    uint8_t result = 0;
    for (int end = 0; end < 2; ++end) {
        const int32_t px = end ? x2 : x1, py = end ? y2 : y1;
        const int32_t cx = end ? lx : fx, cy = end ? ly : fy;
        // An end that was not moved lies inside and adds no bits; a moved one lies outside and
        // adds at least one. So result stays 0 only when nothing was cut, and 0x80 then tells that
        // case from a miss.
        if (px == cx && py == cy)
            continue;
        if (px < left) result |= 1;
        if (py < top) result |= 2;
        if (px > right) result |= 4;
        if (py > bottom) result |= 8;
    }
    line->x1 = int16_t(fx);
    line->y1 = int16_t(fy);
    line->x2 = int16_t(lx);
    line->y2 = int16_t(ly);
    line->errorTerm = int16_t(fd);
    line->result = result ? result : 0x80;
    return line->result;
}
