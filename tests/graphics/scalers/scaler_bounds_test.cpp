// Every scaler, on rectangles touching each edge of small surfaces (some with
// padded rows): it reads only inside the source buffer, writes only inside
// the destination buffer (both exact-size, so the sanitizers catch a stray
// access), and writes exactly the blocks of the rectangle it grew.
#include <gtest/gtest.h>

#include "graphics/scalers/scale_tables.h"
#include "scaler_test_support.h"

namespace scaler_bounds_test {

namespace {

using namespace scaletest;

// A busy source: every pixel differs from its neighbours in some way.
Image Busy(int w, int h, int pad)
{
    Image img(w, h, 0, pad);
    uint32_t seed = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            seed = seed * 1103515245u + 12345u;
            uint32_t v = (x + y) % 3 == 0 ? kWhite : (seed >> 8);
            img.at(x, y) = v;
        }
    for (int y = 0; y < h; ++y)
        for (int x = w; x < w + pad; ++x)
            img.at(x, y) = kSentinel;
    return img;
}

TEST(ScalerBounds, EdgeRectanglesStayInside)
{
    Scale_BuildYuvTables();
    const struct {
        int w, h, pad;
    } sizes[] = {{1, 1, 0}, {1, 6, 0}, {6, 1, 0}, {2, 2, 0}, {5, 4, 1}, {13, 7, 0}, {17, 9, 3}};
    for (const NamedScaler& s : AllScalers()) {
        for (auto sz : sizes) {
            const int w = sz.w, h = sz.h;
            const SDL_Rect rects[] = {
                {0, 0, w, h},         {0, 0, 1, 1},      {w - 1, h - 1, 1, 1}, {w - 1, 0, 1, h},
                {0, h - 1, w, 1},     {0, 0, 1, h},      {0, 0, w, 1},         {w / 2, h / 2, 1, 1},
                {-4, -4, w + 8, h + 8}, {w, h, 3, 3},    {-5, 0, 3, h},
            };
            for (SDL_Rect rect : rects) {
                Image src = Busy(w, h, sz.pad);
                Image dst(2 * w, 2 * h, kSentinel, 2 * sz.pad);
                SDL_Rect r = rect;
                s.func(src.get(), dst.get(), &r);
                // What the scaler was allowed to write: its grown rectangle,
                // clipped to the surface.
                int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
                int x1 = std::min(r.x + std::max(r.w, 0), w), y1 = std::min(r.y + std::max(r.h, 0), h);
                for (int y = 0; y < 2 * h; ++y)
                    for (int x = 0; x < 2 * w + 2 * sz.pad; ++x) {
                        bool inside = x < 2 * w && x / 2 >= x0 && x / 2 < x1 && y / 2 >= y0 && y / 2 < y1;
                        bool untouched = dst.at(x, y) == kSentinel;
                        ASSERT_EQ(untouched, !inside)
                            << s.name << " " << w << "x" << h << " pad " << sz.pad << " rect {" << rect.x << ","
                            << rect.y << "," << rect.w << "," << rect.h << "} at " << x << "," << y;
                    }
                for (int y = 0; y < h; ++y)
                    for (int x = w; x < w + sz.pad; ++x)
                        ASSERT_EQ(src.at(x, y), kSentinel);
            }
        }
    }
}

TEST(ScalerBounds, MissingOrMismatchedSurfacesAreLeftAlone)
{
    for (const NamedScaler& s : AllScalers()) {
        Image src(4, 4, kWhite);
        Image small(5, 3, kSentinel);  // less than twice the source
        SDL_Rect r{0, 0, 4, 4};
        s.func(src.get(), small.get(), &r);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                if (x >= 4 || y >= 2) {
                    ASSERT_EQ(small.at(x, y), kSentinel) << s.name << " " << x << "," << y;
                }
        r = SDL_Rect{0, 0, 4, 4};
        s.func(nullptr, small.get(), &r);
        s.func(src.get(), nullptr, &r);
        SDL_Surface* paletted = SDL_CreateRGBSurface(0, 8, 8, 8, 0, 0, 0, 0);
        s.func(src.get(), paletted, &r);
        SDL_FreeSurface(paletted);
    }
}

}  // namespace

}  // namespace scaler_bounds_test
