/*
 * Cuts lines, rectangles and blits down to a clip rectangle, writing the result back through the
 * caller's pointers. Edges are inclusive for lines, while rectangles and blits work on sizes. The
 * blit version must move source and target together so that the remaining pixels still land where
 * they did before.
 */
#include "graphics/pixels/pixel_clip.h"

// Cohen-Sutherland in floating point. The left, top and right edges are single
// precision, the points and intermediate values wider than that.
int CanvasClipLine(int* px1, int* py1, int* px2, int* py2, const SDL_Rect* clip)
{
    typedef long double Wide;
    const float left = float(clip->x);
    const float top = float(clip->y);
    // Last column inside the clip: x 10 and width 5 give 14.
    const float right = float(clip->x + clip->w - 1);
    const Wide bottom = Wide(clip->y) + clip->h - 1;

    Wide x1 = *px1, y1 = *py1, x2 = *px2, y2 = *py2;
    // Outside bits: 1 below, 2 above, 4 right, 8 left; 0 means inside.
    auto code = [&](Wide x, Wide y) {
        int c = 0;
        if (y > bottom)
            c = 1;
        else if (y < top)
            c = 2;
        if (x > right)
            c |= 4;
        else if (x < left)
            c |= 8;
        return c;
    };
    int c1 = code(x1, y1), c2 = code(x2, y2);
    for (;;) {
        if ((c1 | c2) == 0)
            break;
        // Both ends lie beyond the same edge, so no part can be inside.
        if (c1 & c2)
            return 0;
        const bool first = c1 != 0;
        const int c = first ? c1 : c2;
        Wide x, y;
        // The divisors cannot be zero: the other end lacks this bit, so the two ends differ on
        // that axis.
        if (c & 1) {
            x = x1 + (x2 - x1) * (bottom - y1) / (y2 - y1);
            y = bottom;
        } else if (c & 2) {
            x = x1 + (x2 - x1) * (Wide(top) - y1) / (y2 - y1);
            y = top;
        } else if (c & 4) {
            // From (0,0) to (20,10) with right 10: y = 0 + 10 * 10 / 20 = 5, so the end becomes
            // (10,5).
            y = y1 + (y2 - y1) * (Wide(right) - x1) / (x2 - x1);
            x = right;
        } else {
            y = y1 + (y2 - y1) * (Wide(left) - x1) / (x2 - x1);
            x = left;
        }
        if (first) {
            x1 = x; y1 = y;
            c1 = code(x1, y1);
        } else {
            x2 = x; y2 = y;
            c2 = code(x2, y2);
        }
    }
    *px1 = int(float(x1));
    *py1 = int(float(y1));
    *px2 = int(float(x2));
    *py2 = int(float(y2));
    return 1;
}

int CanvasClipRect(SDL_Rect* r, const SDL_Rect* clip)
{
    if (clip->x > r->x) {
        r->w -= clip->x - r->x;
        r->x = clip->x;
    }
    // Overshoot past the clip's right edge. For x 5, width 10 against x 8, width 4: the left cut
    // leaves width 7, e is 3, and width ends at 4.
    int e = r->x + r->w - clip->x - clip->w;
    if (e > 0)
        r->w -= e;
    if (clip->y > r->y) {
        r->h -= clip->y - r->y;
        r->y = clip->y;
    }
    e = r->y + r->h - clip->y - clip->h;
    if (e > 0)
        r->h -= e;
    if (r->w > 0 && r->h > 0)
        return 1;
    r->w = 0;
    r->h = 0;
    return 0;
}

// Checks the source only for a negative origin; its right and bottom limits are left to the
// caller. The size of d is neither read nor updated.
int CanvasClipBlitRects(SDL_Rect* s, SDL_Rect* d, const SDL_Rect* c)
{
    if (s->x < 0) {
        d->x -= s->x;
        s->w += s->x;
        s->x = 0;
    }
    if (s->y < 0) {
        d->y -= s->y;
        s->h += s->y;
        s->y = 0;
    }
    // Columns cut from the target's left are skipped in the source by the same amount.
    if (c->x > d->x) {
        const int k = c->x - d->x;
        d->x = c->x;
        s->w -= k;
        s->x += k;
    }
    int e = d->x + s->w - c->x - c->w;
    if (e > 0)
        s->w -= e;
    if (c->y > d->y) {
        const int k = c->y - d->y;
        d->y = c->y;
        s->h -= k;
        s->y += k;
    }
    e = d->y + s->h - c->y - c->h;
    if (e > 0)
        s->h -= e;
    if (s->w > 0 && s->h > 0)
        return 1;
    s->w = 0;
    s->h = 0;
    return 0;
}
