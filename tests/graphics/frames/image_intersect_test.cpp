// The collision test of two images answers from packed opacity masks kept
// with the images; it must give the canvas test's answer for every kind of
// canvas, offset and width, and follow every change of the pictures.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "graphics/canvas/canvas.h"
#include "graphics/canvas/canvas_ops.h"
#include "graphics/canvas/surface_helpers.h"
#include "graphics/frames/draw_image.h"
#include "graphics/test_support.h"

namespace image_intersect_test {

namespace {

// The ways a canvas says a pixel is empty.
enum class Kind { Alpha, Keyed, Plain, Paletted };
const Kind kKinds[] = {Kind::Alpha, Kind::Keyed, Kind::Plain, Kind::Paletted};
const char* Name(Kind k)
{
    switch (k) {
    case Kind::Alpha: return "alpha";
    case Kind::Keyed: return "colour-keyed";
    case Kind::Plain: return "plain";
    case Kind::Paletted: return "paletted";
    }
    return "?";
}

constexpr int kKeyIndex = 7;
const Color kKeyColour{255, 0, 255, 255};

// Sets one pixel opaque or empty in the kind's own terms. The opaque values
// are the ones a careless test would count as empty: alpha 1, pixel value 0
// beside a colour key, palette index 0 beside a transparent index.
void Set(KMX_Canvas* c, Kind k, int x, int y, bool opaque)
{
    SDL_Rect r{x, y, 1, 1};
    switch (k) {
    case Kind::Alpha:
        SDL_FillRect(c, &r, opaque ? SDL_MapRGBA(c->format, 0, 0, 0, 1) : SDL_MapRGBA(c->format, 200, 10, 10, 0));
        break;
    case Kind::Keyed:
        SDL_FillRect(c, &r, opaque ? 0 : SDL_MapRGB(c->format, kKeyColour.r, kKeyColour.g, kKeyColour.b));
        break;
    case Kind::Plain:
        SDL_FillRect(c, &r, opaque ? SDL_MapRGB(c->format, 1, 2, 3) : 0);
        break;
    case Kind::Paletted:
        SDL_FillRect(c, &r, opaque ? 0 : kKeyIndex);
        break;
    }
}

struct Picture {
    int w, h;
    std::vector<bool> opaque;
};

KMX_DrawImage* MakeImage(Kind k, const Picture& p)
{
    KMX_Canvas* c = k == Kind::Paletted ? gfxtest::NewPaletted(p.w, p.h) : gfxtest::NewCanvas(p.w, p.h, k == Kind::Alpha);
    if (k == Kind::Keyed)
        KMX_DrawCanvas_SetTransparentColor(c, kKeyColour, 0);
    if (k == Kind::Paletted)
        KMX_DrawCanvas_SetTransparentIndex(c, kKeyIndex, 0);
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x)
            Set(c, k, x, y, p.opaque[size_t(y * p.w + x)]);
    return KMX_DrawImage_New(c);
}

Picture Dot(int w, int h, int x, int y)
{
    Picture p{w, h, std::vector<bool>(size_t(w * h), false)};
    p.opaque[size_t(y * w + x)] = true;
    return p;
}

int Reference(KMX_DrawImage* a, Point pa, KMX_DrawImage* b, Point pb, const Rect& r)
{
    return KMX_DrawCanvas_Intersect(a->normal, pa, b->normal, pb, &r);
}

Point P(int x, int y) { return Point{int16_t(x), int16_t(y)}; }
Rect R(int x, int y, int w, int h) { return Rect{P(x, y), Extent{int16_t(w), int16_t(h)}}; }

// A lone opaque pixel at the end of the second word of a 130-wide row, and
// one at the last column of a 67-wide picture, placed against each other.
TEST(ImageIntersect, PinnedEdgeCasesOfEveryCanvasKind)
{
    struct Case {
        const char* what;
        Point cornerA, cornerB;
        Rect rect;
        bool meet;
    };
    const Case cases[] = {
        {"the two pixels on one position", P(0, 0), P(61, 1), R(61, 1, 67, 2), true},
        {"side by side", P(0, 0), P(62, 1), R(62, 1, 67, 2), false},
        {"diagonal neighbours", P(0, 0), P(62, 0), R(62, 0, 67, 2), false},
        {"one above the other", P(0, 0), P(61, 0), R(61, 0, 67, 2), false},
        {"the shared position outside the rectangle", P(0, 0), P(61, 1), R(61, 1, 66, 2), false},
        {"only the shared column inside the rectangle", P(0, 0), P(61, 1), R(127, 1, 1, 1), true},
        {"at odd negative corners", P(-93, -5), P(61 - 93, 1 - 5), R(61 - 93, 1 - 5, 67, 2), true},
        {"at odd negative corners, apart", P(-93, -5), P(61 - 92, 1 - 5), R(61 - 92, 1 - 5, 67, 2), false},
    };
    for (Kind ka : kKinds)
        for (Kind kb : kKinds) {
            KMX_DrawImage* a = MakeImage(ka, Dot(130, 3, 127, 1));
            KMX_DrawImage* b = MakeImage(kb, Dot(67, 2, 66, 0));
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(Name(ka)) + " with " + Name(kb) + ": " + c.what);
                EXPECT_EQ(KMX_DrawImage_Intersect(a, c.cornerA, b, c.cornerB, &c.rect), c.meet);
                EXPECT_EQ(KMX_DrawImage_Intersect(b, c.cornerB, a, c.cornerA, &c.rect), c.meet) << "swapped";
                EXPECT_EQ(Reference(a, c.cornerA, b, c.cornerB, c.rect), int(c.meet)) << "the canvas test";
            }
            KMX_DrawImage_Delete(a);
            KMX_DrawImage_Delete(b);
        }
}

// Random pictures of widths around the word size, at odd offsets, with
// rectangles that reach outside the canvases.
TEST(ImageIntersect, AgreesWithTheCanvasTestAtEveryOffset)
{
    std::mt19937 rng(1214);
    auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const int widths[] = {1, 5, 63, 64, 65, 127, 130};
    int meetings = 0, tests = 0;
    for (int round = 0; round < 24; ++round) {
        const Kind ka = kKinds[round % 4], kb = kKinds[(round / 4) % 4];
        Picture pa{widths[uniform(0, 6)], uniform(1, 5), {}}, pb{widths[uniform(0, 6)], uniform(1, 5), {}};
        for (Picture* p : {&pa, &pb}) {
            p->opaque.resize(size_t(p->w * p->h));
            const int density = uniform(1, 12);
            for (size_t i = 0; i < p->opaque.size(); ++i)
                p->opaque[i] = uniform(0, 99) < density;
        }
        KMX_DrawImage* a = MakeImage(ka, pa);
        KMX_DrawImage* b = MakeImage(kb, pb);
        const Point cornerA = P(uniform(-40, 40), uniform(-3, 3));
        for (int dx = -pb.w - 1; dx <= pa.w + 1; dx += uniform(1, 3))
            for (int dy = -pb.h; dy <= pa.h; ++dy) {
                const Point cornerB = P(cornerA.x + dx, cornerA.y + dy);
                // The boxes' overlap as the frame contact passes it, or a
                // rectangle of its own that may reach past both canvases.
                Rect rect;
                const Rect boxA = R(cornerA.x, cornerA.y, pa.w, pa.h), boxB = R(cornerB.x, cornerB.y, pb.w, pb.h);
                if (uniform(0, 3) != 0) {
                    if (!IntersectRects(&boxA, &boxB, &rect))
                        continue;
                } else {
                    rect = R(cornerA.x + uniform(-70, 70), cornerA.y + uniform(-3, 3), uniform(0, 140), uniform(0, 6));
                }
                const int want = Reference(a, cornerA, b, cornerB, rect);
                ASSERT_EQ(KMX_DrawImage_Intersect(a, cornerA, b, cornerB, &rect), want != 0)
                    << Name(ka) << " " << pa.w << "x" << pa.h << " at (" << cornerA.x << "," << cornerA.y << ") with "
                    << Name(kb) << " " << pb.w << "x" << pb.h << " at (" << cornerB.x << "," << cornerB.y
                    << "), rect (" << rect.corner.x << "," << rect.corner.y << ") " << rect.extent.width << "x"
                    << rect.extent.height;
                meetings += want;
                ++tests;
            }
        KMX_DrawImage_Delete(a);
        KMX_DrawImage_Delete(b);
    }
    EXPECT_GT(meetings, tests / 20) << "too few meetings to say much";
    EXPECT_LT(meetings, tests - tests / 20) << "too few misses to say much";
}

// Coordinates are 16-bit: a rectangle at the top of the range reaches
// pixel 0 of an image placed at the bottom of it.
TEST(ImageIntersect, CoordinatesWrapAt16BitsAsTheCanvasTestsDo)
{
    for (Kind k : kKinds) {
        SCOPED_TRACE(Name(k));
        KMX_DrawImage* a = MakeImage(k, Dot(2, 1, 0, 0));
        KMX_DrawImage* b = MakeImage(k, Dot(2, 1, 0, 0));
        const Rect rect = R(32767, 0, 2, 1);
        EXPECT_EQ(Reference(a, P(-32768, 0), b, P(-32768, 0), rect), 1);
        EXPECT_TRUE(KMX_DrawImage_Intersect(a, P(-32768, 0), b, P(-32768, 0), &rect));
        EXPECT_FALSE(KMX_DrawImage_Intersect(a, P(-32768, 0), b, P(-32767, 0), &rect));
        KMX_DrawImage_Delete(a);
        KMX_DrawImage_Delete(b);
    }
}

// The cached opacity follows drawing into the image, copies into it and
// changes of its transparent colour or index.
TEST(ImageIntersect, FollowsChangesOfThePictures)
{
    const Rect rect = R(0, 0, 70, 2);
    const Point origin = P(0, 0);
    struct Change {
        const char* what;
        void (*apply)(Kind k, KMX_DrawImage* a);
    };
    const Change changes[] = {
        {"drawn into",
         [](Kind k, KMX_DrawImage* a) {
             const Rect pixel = R(3, 1, 1, 1);
             const Color opaque = k == Kind::Paletted ? Color{0, 0, 0, 255} : Color{9, 9, 9, 255};
             KMX_DrawImage_Rect(&pixel, opaque, DRAWMODE_DEFAULT, a);
         }},
        {"copied into",
         [](Kind k, KMX_DrawImage* a) {
             KMX_DrawImage* source = MakeImage(k, Dot(5, 5, 2, 4));
             const Rect from = R(2, 4, 1, 1);
             KMX_DrawImage_CopyRect(source, &from, a, P(3, 1));
             KMX_DrawImage_Delete(source);
         }},
        {"given a new transparent colour",
         [](Kind k, KMX_DrawImage* a) {
             // What was empty under the old key is opaque now.
             if (k == Kind::Keyed)
                 KMX_DrawCanvas_SetTransparentColor(a->normal, Color{1, 1, 1, 255}, 0);
             else if (k == Kind::Paletted)
                 KMX_DrawCanvas_SetTransparentIndex(a->normal, kKeyIndex + 1, 0);
         }},
    };
    for (Kind k : kKinds)
        for (const Change& c : changes) {
            if (c.apply == changes[2].apply && (k == Kind::Alpha || k == Kind::Plain))
                continue;
            SCOPED_TRACE(std::string(Name(k)) + ", " + c.what);
            KMX_DrawImage* a = MakeImage(k, Dot(70, 2, 69, 1));
            KMX_DrawImage* b = MakeImage(k, Dot(70, 2, 3, 1));
            EXPECT_FALSE(KMX_DrawImage_Intersect(a, origin, b, origin, &rect));
            EXPECT_TRUE(KMX_DrawImage_Intersect(a, origin, a, origin, &rect)) << "an image with itself";
            c.apply(k, a);
            ASSERT_NE(Reference(a, origin, b, origin, rect), 0) << "the change did not reach the canvas";
            EXPECT_TRUE(KMX_DrawImage_Intersect(a, origin, b, origin, &rect));
            EXPECT_TRUE(KMX_DrawImage_Intersect(b, origin, a, origin, &rect));
            KMX_DrawImage_Delete(a);
            KMX_DrawImage_Delete(b);
        }
}

}  // namespace

}  // namespace image_intersect_test
