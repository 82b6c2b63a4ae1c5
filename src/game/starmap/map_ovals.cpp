/*
 * Draws outlined and filled ovals and filled tilted ellipses, limited to the map window. Upright
 * ovals go through MidpointSteps, which walks a single quarter; the callers mirror each step into
 * the other quarters or into two rows. Tilted ellipses are sampled by angle and filled with
 * horizontal lines. Output goes through g_ovalDrawOps, so the drawing calls can be swapped.
 * Upright ovals are computed in 64 bits and cut to 16 only when a primitive is made, because a
 * zoomed oval can be far larger than the screen.
 */
#include "game/starmap/map_ovals.h"

#include <cmath>
#include <cstdint>

#include "core/startup/startup_globals.h"
#include "game/battle/space_graphics.h"
#include "graphics/drawing/drawing_api.h"
#include "graphics/drawing/primitive_list.h"
#include "graphics/frames/context.h"

OvalDrawOps DefaultOvalDrawOps(void) { return OvalDrawOps{DrawPrimitiveList, DrawLineSegment}; }
OvalDrawOps g_ovalDrawOps = DefaultOvalDrawOps();

namespace {

// Hides a list entry for one step while it stays linked, so the chain need not be rebuilt.
constexpr uint8_t KIND_NONE = 8;

int16_t Clamp16(int64_t v) { return int16_t(v < -32768 ? -32768 : (v > 32767 ? 32767 : v)); }

void DrawLine32(Point32 a, Point32 b)
{
    const Line line{{Clamp16(a.x), Clamp16(a.y)}, {Clamp16(b.x), Clamp16(b.y)}};
    g_ovalDrawOps.drawLine(&line, 1);
}

// The degenerate oval: a line from the corner to the far corner.
void DrawDegenerate(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    Point32 a{x1, y1};
    // A size of 0 puts the far corner before the near one: x1 = 10 with width 0 gives x2 = 9,
    // which is raised to 10 so the line never runs backwards.
    Point32 b{x2 > x1 ? x2 : x1, y2 > y1 ? y2 : y1};
    ClampOvalCorner(&a);
    ClampOvalCorner(&b);
    DrawLine32(a, b);
}

// Both ranges include their ends, so merely touching the window edge counts as overlap.
bool Overlaps(int64_t lo, int64_t hi, int64_t limit) { return hi >= 0 && lo <= limit; }

int64_t ClampTo(int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// The four quadrant bits, in list order: upper right, upper left, lower
// left, lower right.
constexpr unsigned kQuadBits[4] = {1, 2, 4, 8};

// Tells which quarters of the outline can show in the window. 0 means none; 0x1F means the whole
// oval is inside, where the extra bit 0x10 lets the caller skip the test of each point.
unsigned QuadrantMask(int64_t x1, int64_t y1, int64_t x2, int64_t y2)
{
    const MapWindow m = GetMapWindow();
    Point32 c1{int32_t(ClampTo(x1, INT32_MIN, INT32_MAX)), int32_t(ClampTo(y1, INT32_MIN, INT32_MAX))};
    Point32 c2{int32_t(ClampTo(x2, INT32_MIN, INT32_MAX)), int32_t(ClampTo(y2, INT32_MIN, INT32_MAX))};
    if (IsPointInMapWindow(&c1) && IsPointInMapWindow(&c2))
        return 0x1F;
    // The box from one quarter to three quarters of each side lies wholly inside the oval, so a
    // window within it sees no outline. With x1 = -300 and x2 = 500 it spans -100 to 300, which
    // covers a window 242 wide.
    const int64_t q = (x2 - x1) >> 2, s = (y2 - y1) >> 2;
    const int64_t ix1 = x1 + q, ix3 = x1 + 3 * q, iy1 = y1 + s, iy3 = y1 + 3 * s;
    if (ix1 < 0 && iy1 < 0 && ix3 > m.wpx && iy3 > m.hpx)
        return 0;
    const int64_t cx = (x1 + x2) >> 1, cy = (y1 + y2) >> 1;
    const int64_t ha = (x2 - x1) >> 1, hb = (y2 - y1) >> 1;
    const double big = double(ha > hb ? ha : hb), small = double(ha > hb ? hb : ha);
    const double A = big * big, B = small * small;
    auto test = [&](int64_t x, int64_t y) {
        const double dy = double(y - cy), dx = double(x - cx);
        return (B > 0 ? dy * dy / B : 0.0) + (A > 0 ? dx * dx / A : 0.0);
    };
    const bool left = Overlaps(x1, cx, m.wpx), right = Overlaps(cx, x2, m.wpx);
    const bool upper = Overlaps(y1, cy, m.hpx), lower = Overlaps(cy, y2, m.hpx);
    if (!left && !right)
        return 0;
    // Clamping the centre gives the window point closest to it: a centre at x = -50 gives 0.
    const int64_t ccx = ClampTo(cx, 0, m.wpx), ccy = ClampTo(cy, 0, m.hpx);
    const bool centreInside = test(ccx, ccy) <= 1.0;
    unsigned mask = 0;
    struct Quad {
        bool halves, covered;
        int64_t ax, ay, bx, by;  // the quadrant's two axis end points
        int64_t wx, wy;          // the window corner on its side
    };
    // The order must match kQuadBits, since both are indexed by i. `covered` means the inner box
    // reaches past the window on this quarter's side, which leaves its arc out of view.
    const Quad quads[4] = {
        {right && upper, ix3 > m.wpx && iy1 < 0, cx, y1, x2, cy, m.wpx, 0},
        {left && upper, ix1 < 0 && iy1 < 0, cx, y1, x1, cy, 0, 0},
        {left && lower, ix1 < 0 && iy3 > m.hpx, cx, y2, x1, cy, 0, m.hpx},
        {right && lower, ix3 > m.wpx && iy3 > m.hpx, cx, y2, x2, cy, m.wpx, m.hpx},
    };
    for (int i = 0; i < 4; ++i) {
        const Quad& qd = quads[i];
        if (!qd.halves || qd.covered)
            continue;
        const bool endVisible = IsOvalPointVisible(int32_t(ClampTo(qd.ax, INT32_MIN, INT32_MAX)),
                                                   int32_t(ClampTo(qd.ay, INT32_MIN, INT32_MAX))) ||
                                IsOvalPointVisible(int32_t(ClampTo(qd.bx, INT32_MIN, INT32_MAX)),
                                                   int32_t(ClampTo(qd.by, INT32_MIN, INT32_MAX)));
        if (endVisible || (test(qd.wx, qd.wy) >= 1.0 && centreInside))
            mask |= kQuadBits[i];
    }
    return mask;
}

// Midpoint stepping of the ellipse with half-axes a, b; `step` gets
// (X, Y) for every step of both regions.
template <typename F>
void MidpointSteps(int64_t a, int64_t b, F&& step)
{
    const int64_t A2 = a * a, B2 = b * b;
    int64_t X = 0, Y = b, px = 0, py = 2 * A2 * b;
    int64_t p = B2 - (py >> 1) + ((2 * A2) >> 3);
    while (px < py) {
        step(X, Y, p > 0, 1);
        if (p > 0) {
            Y -= 1;
            py -= 2 * A2;
            p -= py;
        }
        X += 1;
        px += 2 * B2;
        p += B2 + px;
    }
    // From here the choice is between two X values instead of two Y values, so the decision value
    // is moved to the other midpoint.
    p += (((3 * (A2 - B2)) >> 1) - (px + py)) >> 1;
    int64_t k = 3 * A2 - py;
    while (Y >= 0) {
        step(X, Y, true, 2);
        if (p < 0) {
            X += 1;
            px += 2 * B2;
            p += px;
        }
        Y -= 1;
        p += k;
        k += 2 * A2;
    }
}

}  // namespace

bool IsOvalPointVisible(int32_t x, int32_t y)
{
    const MapWindow m = GetMapWindow();
    const int32_t margin = m.f == 2 ? 5 : 0;
    // At f 2 a point up to 5 pixels left of or above the window still counts: -5 is visible, -6 is
    // not. The sum is 64 bits wide because callers may pass INT32_MAX.
    return int64_t(x) + margin >= 0 && x <= m.wpx && int64_t(y) + margin >= 0 && y <= m.hpx;
}

bool IsPointInMapWindow(const Point32* p)
{
    const MapWindow m = GetMapWindow();
    return p->x >= 0 && p->x <= m.wpx && p->y >= 0 && p->y <= m.hpx;
}

// Only coordinates that do not fit 16 bits are moved to the window edge. 40000 becomes wpx, while
// 300 stays as it is even if it lies outside the window.
void ClampOvalCorner(Point32* p)
{
    const MapWindow m = GetMapWindow();
    if (p->x > 32767)
        p->x = m.wpx;
    else if (p->x < -32768)
        p->x = 0;
    if (p->y > 32767)
        p->y = m.hpx;
    else if (p->y < -32768)
        p->y = 0;
}

// Draws the outline as up to four primitives per step, one for each quarter that QuadrantMask
// kept. The far corner is inclusive, so a width or height of 1 or less has no area and becomes a
// line.
void DrawClippedOval(const Rect32* r, int spacing, int thick)
{
    const int64_t x1 = r->x, y1 = r->y, x2 = x1 + r->w - 1, y2 = y1 + r->h - 1;
    if (x2 <= x1 || y2 <= y1) {
        DrawDegenerate(r->x, r->y, int32_t(ClampTo(x2, INT32_MIN, INT32_MAX)), int32_t(ClampTo(y2, INT32_MIN, INT32_MAX)));
        return;
    }
    const unsigned mask = QuadrantMask(x1, y1, x2, y2);
    if ((mask & 0xF) == 0)
        return;
    const bool stamps = thick || spacing >= 2;
    const Color colour = GetForegroundColor();
    Frame* dot = stamps ? LastStarFrame() : nullptr;

    BatchPrimitive list[4] = {};
    uint16_t order[4];
    int drawn = 0;
    for (int i = 0; i < 4; ++i)
        if (mask & kQuadBits[i])
            order[drawn++] = uint16_t(i);
    for (int i = 0; i < 4; ++i) {
        list[i].colour = colour;
        list[i].kind = KIND_NONE;
        list[i].links = uint32_t(PRIM_END_OF_LIST) << 16;
    }
    // The upper 16 bits of `links` hold the index of the next entry. If only quarters 0 and 3 are
    // kept, entry 0 points to 3 and entry 3 keeps the end mark.
    for (int n = 0; n + 1 < drawn; ++n)
        list[order[n]].links = uint32_t(order[n + 1]) << 16;

    const int64_t a = int64_t(r->w) >> 1, b = int64_t(r->h) >> 1;
    const int64_t cx = r->x + a, cy = r->y + b;
    int counter = 0;
    MidpointSteps(a, b, [&](int64_t X, int64_t Y, bool, int) {
        if (counter != 0) {
            --counter;
            return;
        }
        // `spacing` steps are left out after each drawn one: a spacing of 2 draws steps 0, 3, 6
        // and so on.
        counter = spacing;
        // The four mirror images stand in the order of kQuadBits, so the quarter's index picks its
        // point.
        const int64_t px[4] = {cx + X, cx - X, cx - X, cx + X};
        const int64_t py[4] = {cy - Y, cy - Y, cy + Y, cy + Y};
        bool any = false;
        for (int n = 0; n < drawn; ++n) {
            const int i = order[n];
            BatchPrimitive& prim = list[i];
            const bool visible = (mask & 0x10) ||
                                 IsOvalPointVisible(int32_t(ClampTo(px[i], INT32_MIN, INT32_MAX)),
                                                    int32_t(ClampTo(py[i], INT32_MIN, INT32_MAX)));
            if (!visible) {
                prim.kind = KIND_NONE;
                continue;
            }
            any = true;
            const Point pt{Clamp16(px[i]), Clamp16(py[i])};
            if (stamps) {
                prim.kind = PRIM_STAMPFILL;
                prim.shape.stamp = Stamp{pt, dot};
            } else {
                prim.kind = PRIM_POINT;
                prim.shape.point = pt;
            }
        }
        if (any && drawn > 0)
            g_ovalDrawOps.drawList(list, order[0], 0);
    });
}

// Fills the oval with pairs of rows, one above and one below the centre, mirrored from the same
// steps as the outline.
void DrawClippedFilledOval(const Rect32* r)
{
    if (r->w <= 1 || r->h <= 1) {
        const int64_t x2 = int64_t(r->x) + r->w - 1, y2 = int64_t(r->y) + r->h - 1;
        DrawDegenerate(r->x, r->y, int32_t(ClampTo(x2, INT32_MIN, INT32_MAX)), int32_t(ClampTo(y2, INT32_MIN, INT32_MAX)));
        return;
    }
    const MapWindow m = GetMapWindow();
    const Color colour = GetForegroundColor();
    const int64_t a = int64_t(r->w) >> 1, b = int64_t(r->h) >> 1;
    const int64_t cx = r->x + a, cy = r->y + b;
    // Whole rows outside the window are never stepped through one by one:
    // the rows are culled before any primitive is made.
    BatchPrimitive rows[2] = {};
    rows[0].links = uint32_t(1) << 16;
    rows[1].links = uint32_t(PRIM_END_OF_LIST) << 16;
    MidpointSteps(a, b, [&](int64_t X, int64_t Y, bool stepping, int region) {
        // In region 1 several steps share a row, and only the last, widest one is drawn. For a =
        // 4, b = 2 the steps (0,2) and (1,2) are skipped and (2,2) draws the row.
        if (region == 1 && !stepping)
            return;
        int64_t left = cx - X, right = cx + X + 1;
        if (left < 0)
            left = 0;
        if (right > m.wpx)
            right = m.wpx;
        const int64_t ys[2] = {cy - Y, cy + Y};
        bool any = false;
        for (int i = 0; i < 2; ++i) {
            rows[i].colour = colour;
            // A row wholly beside the window ends up with left greater than right: with wpx 242, a
            // left of 300 stays while right is cut to 242.
            if (ys[i] < 0 || ys[i] > m.hpx || left > right) {
                rows[i].kind = KIND_NONE;
                continue;
            }
            any = true;
            rows[i].kind = PRIM_LINE;
            rows[i].shape.line = Line{{Clamp16(left), Clamp16(ys[i])}, {Clamp16(right), Clamp16(ys[i])}};
        }
        if (any)
            g_ovalDrawOps.drawList(rows, 0, 0);
    });
}

namespace {
// The result keeps its fraction and relies on a later cast to cut it off: 2.6 becomes 3.6 and then
// 3, while 2.4 stays and becomes 2.
double RoundUp(double v) { return double(int64_t(v + 0.5)) > v ? v + 1 : v; }
}  // namespace

// Takes the point at parameter t of an unrotated ellipse, turns it by `angle`, moves it to the
// centre and converts it from universe to pixel coordinates. The limits keep both casts to int32_t
// in range.
Point GetTiltedEllipsePoint(double a, double b, double t, Point centre, double angle)
{
    const double xp = RoundUp(a * std::cos(t)), yp = RoundUp(b * std::sin(t));
    const double X = std::fmin(32767.0, std::fmax(-32768.0, RoundUp(centre.x + xp * std::cos(angle) - yp * std::sin(angle))));
    const double Y = std::fmin(32767.0, std::fmax(-32768.0, RoundUp(centre.y + yp * std::cos(angle) + xp * std::sin(angle))));
    const int32_t ux = int32_t(X), uy = int32_t(Y);
    const MapWindow m = GetMapWindow();
    if (m.f == 2) {
        // The transform over the pixel size, without the final shift.
        const int64_t sx = int64_t(ux - g_mapViewCenter.x) * (int64_t(1) << g_mapZoom) * m.wpx;
        // The difference is reversed compared with x, because universe y grows upwards and pixel y
        // downwards.
        const int64_t sy = int64_t(g_mapViewCenter.y - uy) * (int64_t(1) << g_mapZoom) * m.hpx;
        const int64_t px = ((m.wpx - 1) >> 1) + MapRoundDiv(sx, 10000 + 10000 / m.wpx);
        const int64_t py = ((m.hpx - 1) >> 1) + MapRoundDiv(sy, 10001);
        return Point{Clamp16(px), Clamp16(py)};
    }
    const Point32 p = UniverseToPixel32(ux, uy);
    return Point{Clamp16(p.x), Clamp16(p.y)};
}

// Rejects a segment only if both ends lie beyond the same side, so a slanted one that passes a
// corner can still be accepted. A nonzero anyX or anyY leaves out the test on that axis.
bool IsSegmentInMapWindow(const Segment16* s, int anyX, int anyY)
{
    const MapWindow m = GetMapWindow();
    if (!anyX) {
        if (!(s->x1 >= 0 || s->x2 >= 0))
            return false;
        if (!(s->x1 < m.wpx || s->x2 < m.wpx))
            return false;
    }
    if (!anyY) {
        if (!(s->y1 >= 0 || s->y2 >= 0))
            return false;
        if (s->y1 >= m.hpx && !(s->y2 < m.hpx))
            return false;
    }
    return true;
}

// The first pass finds the lowest and highest outline points on the screen; the second draws a row
// from each outline point to the chord between those two. The points on either side of the chord
// fill their own half.
void FillTiltedEllipse(double a, double b, Point centre, double angle, double step)
{
    const MapWindow m = GetMapWindow();
    constexpr double kTwoPi = 6.283185307179586;
    // The angle would never reach the full turn, so the loops would not end.
    if (step <= 0)
        return;
    Point pmax{0, -1}, pmin{int16_t(m.wpx), int16_t(m.hpx)}, last{0, 0};
    for (double t = 0; t < kTwoPi; t += step) {
        const Point p = GetTiltedEllipsePoint(a, b, t, centre, angle);
        if (p.y > pmax.y)
            pmax = p;
        if (p.y < pmin.y)
            pmin = p;
        last = p;
    }
    // Equal rows have to be turned away here, since the slope below divides by their difference.
    if (!(pmax.y >= 0 || pmin.y < m.hpx) || pmax.y == pmin.y)
        return;
    const double slope = double(pmax.x - pmin.x) / double(pmax.y - pmin.y);
    // Starting from the last sample closes the outline: the gap between it and the first one is
    // filled like the others.
    Point prev = last;
    // With pmax (100, 60) and pmin (80, 20) the slope is 0.5, so row 40 meets the chord at x = 90.
    auto chordX = [&](double y) { return int32_t(pmax.x - (pmax.y - y) * slope); };
    auto row = [&](int32_t x, int32_t y) {
        const Segment16 seg{Clamp16(x), Clamp16(y), Clamp16(chordX(y)), Clamp16(y)};
        if (IsSegmentInMapWindow(&seg, 0, 0)) {
            const Line line{{seg.x1, seg.y1}, {seg.x2, seg.y2}};
            g_ovalDrawOps.drawLine(&line, 1);
        }
    };
    for (double t = 0; t < kTwoPi; t += step) {
        const Point p = GetTiltedEllipsePoint(a, b, t, centre, angle);
        row(p.x, p.y);
        const int dy = p.y - prev.y;
        // Neighbouring samples can be several rows apart, which would leave stripes. Between y =
        // 10 and y = 14 the rows 11, 12 and 13 are added, with x interpolated.
        if (dy > 1 || dy < -1) {
            const Segment16 span{p.x, p.y, prev.x, prev.y};
            // x is not tested, because a row may cross the window on its way to the chord even
            // when the outline there is outside.
            if (IsSegmentInMapWindow(&span, 1, 0)) {
                // The rows strictly between, only those inside the window.
                int32_t lo = (p.y < prev.y ? p.y : prev.y) + 1, hi = (p.y < prev.y ? prev.y : p.y) - 1;
                if (lo < 0)
                    lo = 0;
                if (hi > m.hpx)
                    hi = m.hpx;
                for (int32_t y = lo; y <= hi; ++y) {
                    const double x = p.x + double(prev.x - p.x) * double(y - p.y) / double(prev.y - p.y);
                    row(int32_t(x), y);
                }
            }
        }
        prev = p;
    }
}
