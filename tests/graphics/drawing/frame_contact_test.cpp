/*
 * Checks the search for the first time unit at which opaque pixels of two moving frames overlap.
 * Hand-made cases fix the return value, the reported end points and the limit. A random test then
 * compares the search with a slow reference that replays each movement and tests each pixel pair.
 * Both sides use the same masks: the reference reads the bit vector, while the search sees a
 * drawable whose alpha is painted from it.
 */
#include "graphics/drawing/frame_contact.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "core/startup/startup_globals.h"
#include "graphics/frames/context.h"
#include "graphics/frames/draw_image.h"
#include "graphics/frames/drawable.h"
#include "graphics/test_support.h"

namespace frame_contact_test {

namespace {

// A frame with an alpha mask: opaque where the mask is set.
struct Mask {
    // Bits are stored row by row, with pixel (x, y) at y * w + x. Size, bits and hot spot have to
    // be set before the mask is realised, and copies share the same drawable.
    int w, h;
    std::vector<bool> bits;
    Point hot;
    Drawable* drawable = nullptr;

    Frame* frame() { return &drawable->frames[0]; }
    // Points outside the box count as clear, so the reference can ask about an offset pixel
    // without checking bounds first.
    bool at(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h && bits[size_t(y * w + x)]; }
};

// Allocates the drawable and paints it from the bits: alpha 0 everywhere, then opaque white where
// a bit is set. The mask does not free it; the fixture's list does.
void Realise(Mask& m)
{
    m.drawable = NewDrawable(DRAWABLE_ALPHA, m.w, m.h, 1);
    SDL_Surface* s = m.drawable->frames[0].image->normal;
    gfxtest::Fill(s, BuildColor(0, 0, 0, 0));
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x)
            if (m.at(x, y))
                gfxtest::Put(s, x, y, BuildColor(255, 255, 255, 255));
    m.drawable->frames[0].hotSpot = m.hot;
}

Mask Solid(int w, int h, Point hot = {0, 0})
{
    Mask m{w, h, std::vector<bool>(size_t(w * h), true), hot};
    Realise(m);
    return m;
}

// The reference: every time unit is tested pixel by pixel, each object's
// position replayed from its start with the stepping rule.
struct Walk {
    // Holds the start point and the total displacement, not the end point.
    int x, y, dx, dy;
};

// Replays the movement from the start. The longer axis sets the step count n, and each axis moves
// when its counter drops below 1. For dx = 4 and dy = 2, n is 4: x moves on each step, while y's
// counter runs 4, 2, 0 and moves on steps 2 and 4.
Point PositionAt(const Walk& w, int t, int factor)
{
    const int n = std::max(std::abs(w.dx), std::abs(w.dy));
    // At most one step is taken per time unit. With n = 300, unit 256 would ask for 300 steps but
    // gets 256, so a long movement stops short of its end.
    const int steps = std::min(t, int(int64_t(t) * n / 256));
    int x = w.x, y = w.y, ex = n, ey = n;
    for (int k = 0; k < steps; ++k) {
        ex -= std::abs(w.dx);
        if (ex < 1) {
            x += (w.dx < 0 ? -1 : 1) << factor;
            ex += n;
        }
        ey -= std::abs(w.dy);
        if (ey < 1) {
            y += (w.dy < 0 ? -1 : 1) << factor;
            ey += n;
        }
    }
    return Point{int16_t(x), int16_t(y)};
}

// A result of 0 means no contact, and the end points then keep their zeros.
struct Reference {
    int result = 0;
    Point endA{}, endB{};
};

Reference BruteForce(const Mask& a, Walk wa, const Mask& b, Walk wb, int limit, int factor)
{
    Reference r;
    // Units run from 0 to 256, where unit 0 is the start position, which makes 257 the largest
    // useful limit.
    const int units = std::min(limit, 257);
    for (int t = 0; t < units; ++t) {
        const Point pa = PositionAt(wa, t, factor), pb = PositionAt(wb, t, factor);
        // Box corners: the point minus the hot spot.
        const int ax = pa.x - a.hot.x, ay = pa.y - a.hot.y, bx = pb.x - b.hot.x, by = pb.y - b.hot.y;
        // Each pixel of a is moved to the common plane through a's corner and back into b's box
        // through b's corner. The result is t + 1, so contact at the very start gives 1 and stays
        // distinct from 0.
        for (int y = 0; y < a.h && !r.result; ++y)
            for (int x = 0; x < a.w && !r.result; ++x)
                if (a.at(x, y) && b.at(ax + x - bx, ay + y - by))
                    r.result = t + 1;
        if (r.result) {
            // The end points are the positions one unit before the contact, or the start points if
            // the frames already touch at unit 0.
            r.endA = t ? PositionAt(wa, t - 1, factor) : Point{int16_t(wa.x), int16_t(wa.y)};
            r.endB = t ? PositionAt(wb, t - 1, factor) : Point{int16_t(wb.x), int16_t(wb.y)};
            return r;
        }
    }
    return r;
}

// Takes an absolute end point, unlike the displacement in a walk, so callers add the two.
CollisionControl Control(Mask& m, int x, int y, int endX, int endY)
{
    CollisionControl c{};
    c.stamp.origin = Point{int16_t(x), int16_t(y)};
    c.stamp.frame = m.frame();
    c.end = Point{int16_t(endX), int16_t(endY)};
    return c;
}

class FrameContactTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        context = CreateGraphicsContext();
        SetGraphicsContext(context);
        // The factor is a global that some tests change, so it is saved here and restored on
        // teardown.
        savedFactor = ResolutionFactor;
    }
    void TearDown() override
    {
        ResolutionFactor = savedFactor;
        SetGraphicsContext(nullptr);
        DestroyGraphicsContext(context);
        for (Drawable* d : drawables)
            DeleteDrawable(d);
    }
    // Registers the drawable for deletion on teardown and passes the mask through.
    Mask Keep(Mask m)
    {
        drawables.push_back(m.drawable);
        return m;
    }
    GraphicsContext* context;
    int savedFactor;
    std::vector<Drawable*> drawables;
};

TEST_F(FrameContactTest, StationaryFrames)
{
    Mask a = Keep(Solid(4, 4)), b = Keep(Solid(4, 4, Point{1, 1}));
    // The hot spot (1, 1) puts b's box at (2, 2), so it shares pixels 2 and 3 on both axes with
    // the 4x4 box at the origin.
    CollisionControl ca = Control(a, 0, 0, 0, 0), cb = Control(b, 3, 3, 3, 3);
    EXPECT_EQ(FindFrameContact(&ca, &cb, 257), 1) << "overlapping at the start";
    EXPECT_EQ(ca.end.x, 0);
    EXPECT_EQ(cb.end.x, 3);

    ca = Control(a, 0, 0, 0, 0), cb = Control(b, 10, 10, 10, 10);
    // A leftover time must be reset to 0 when no contact is found.
    ca.time = cb.time = 7;
    EXPECT_EQ(FindFrameContact(&ca, &cb, 257), 0) << "apart";
    EXPECT_EQ(ca.time, 0);
    EXPECT_EQ(cb.time, 0);

    SetGraphicsContext(nullptr);
    // The same overlapping placement as above, so the missing context alone explains the 0.
    ca = Control(a, 0, 0, 0, 0), cb = Control(b, 3, 3, 3, 3);
    EXPECT_EQ(FindFrameContact(&ca, &cb, 257), 0) << "no context";
    SetGraphicsContext(context);
    EXPECT_EQ(FindFrameContact(&ca, &cb, 0), 0) << "limit 0";
    ca.stamp.frame = nullptr;
    EXPECT_EQ(FindFrameContact(&ca, &cb, 257), 0) << "no frame";
}

TEST_F(FrameContactTest, MovingFrameMeetsAStationaryOneAtUnit128)
{
    Mask a = Keep(Solid(1, 1)), b = Keep(Solid(1, 1));
    // 256 pixels in 256 units is one pixel per unit: a reaches x = 128 at unit 128, which returns
    // 129 and reports time 128.
    CollisionControl ca = Control(a, 0, 0, 256, 0), cb = Control(b, 128, 0, 128, 0);
    EXPECT_EQ(FindFrameContact(&ca, &cb, 257), 129);
    EXPECT_EQ(ca.end.x, 127) << "its position at its last step before the contact";
    EXPECT_EQ(ca.end.y, 0);
    EXPECT_EQ(cb.end.x, 128) << "the stationary frame's start point";
    EXPECT_EQ(ca.time, 128);

    // Limit 1 tests only the start positions.
    ca = Control(a, 0, 0, 256, 0), cb = Control(b, 128, 0, 128, 0);
    EXPECT_EQ(FindFrameContact(&ca, &cb, 1), 0);
    // A limit short of the meeting point finds nothing.
    EXPECT_EQ(FindFrameContact(&ca, &cb, 128), 0);
    // Limit 128 covers units 0 to 127 and misses by one, while 129 includes unit 128. The controls
    // are reused after the misses, so a miss must not spoil their end points.
    EXPECT_EQ(FindFrameContact(&ca, &cb, 129), 129);
}

TEST_F(FrameContactTest, StepsAreOneResolutionUnitLong)
{
    ResolutionFactor = 1;
    Mask a = Keep(Solid(1, 1)), b = Keep(Solid(1, 1));
    CollisionControl ca = Control(a, 0, 0, 128, 0), cb = Control(b, 100, 0, 100, 0);
    // 128 steps of 2 pixels: x = 2 * floor(t / 2) reaches 100 at t = 100.
    EXPECT_EQ(FindFrameContact(&ca, &cb, 257), 101);
    // At unit 99, 49 steps of 2 pixels have been made, which gives 98.
    EXPECT_EQ(ca.end.x, 98);
}

TEST_F(FrameContactTest, AgreesWithBruteForceOnRandomMasks)
{
    // The fixed seed repeats the same rounds on each run, so a reported round number can be
    // reproduced.
    std::mt19937 rng(20261214);
    auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    int contacts = 0;
    for (int round = 0; round < 400; ++round) {
        const int factor = round % 5 == 4 ? 1 : 0;
        ResolutionFactor = factor;
        Mask m[2];
        for (Mask& k : m) {
            k.w = uniform(1, 12);
            k.h = uniform(1, 12);
            k.bits.resize(size_t(k.w * k.h));
            // A percentage of set pixels. Sparse masks leave holes that a test of the boxes alone
            // would take for contact.
            const int density = uniform(5, 60);
            for (size_t i = 0; i < k.bits.size(); ++i)
                k.bits[i] = uniform(0, 99) < density;
            k.hot = Point{int16_t(uniform(0, k.w - 1)), int16_t(uniform(0, k.h - 1))};
            Realise(k);
            // Recorded at once, because a failed assertion below leaves the test early and
            // teardown still has to free it.
            drawables.push_back(k.drawable);
        }
        // The shift mixes fast and slow movements: 300 >> 4 is 18. Values above 256 also exercise
        // the cap of one step per unit.
        const Walk wa{uniform(0, 40), uniform(0, 40), uniform(-300, 300) >> uniform(0, 4), uniform(-40, 40)};
        const Walk wb{uniform(0, 40), uniform(0, 40), uniform(-40, 40), uniform(-300, 300) >> uniform(0, 4)};
        // About one round in ten uses a shorter limit, so cut-off searches are compared too.
        const int limit = uniform(0, 9) == 0 ? uniform(1, 256) : 257;
        CollisionControl ca = Control(m[0], wa.x, wa.y, wa.x + wa.dx, wa.y + wa.dy);
        CollisionControl cb = Control(m[1], wb.x, wb.y, wb.x + wb.dx, wb.y + wb.dy);
        const Reference want = BruteForce(m[0], wa, m[1], wb, limit, factor);
        const int got = FindFrameContact(&ca, &cb, limit);
        ASSERT_EQ(got, want.result) << "round " << round;
        if (got) {
            ++contacts;
            EXPECT_EQ(ca.end.x, want.endA.x) << "round " << round;
            EXPECT_EQ(ca.end.y, want.endA.y) << "round " << round;
            EXPECT_EQ(cb.end.x, want.endB.x) << "round " << round;
            EXPECT_EQ(cb.end.y, want.endB.y) << "round " << round;
        }
    }
    // These bounds keep contacts and misses above roughly a tenth of the 400 rounds each, so
    // neither outcome goes nearly untested.
    EXPECT_GT(contacts, 40) << "too few contacts to say much";
    EXPECT_LT(contacts, 360) << "too few misses to say much";
}

}  // namespace

}  // namespace frame_contact_test
