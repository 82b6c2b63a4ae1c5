// Pinned results of the three rescalers and of rotation and zoom: seeded
// random pictures of odd sizes in several layouts and transparency rules,
// drawn into canvases with unaligned rows, hashed byte for byte.
#include <gtest/gtest.h>


#include "graphics/canvas/canvas_rescale.h"
#include "graphics/canvas/rotozoom.h"
#include "graphics/golden_support.h"

namespace rescale_golden_test {

namespace {

using golden::Canvas;
using golden::Layout;
using golden::Rng;

// The rows of any surface (no padding): for surfaces made by the code under test.
uint64_t SurfaceHash(SDL_Surface* s, uint64_t h)
{
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
        const uint8_t* p = static_cast<const uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch);
        // Counts the bytes of the pixels, not the pitch, so that whatever lies between the rows
        // cannot change the hash.
        for (int i = 0; i < s->w * s->format->BytesPerPixel; ++i) {
            h ^= p[i];
            h *= 0x100000001B3ull;
        }
    }
    SDL_UnlockSurface(s);
    // The size goes in as well, width in the upper half and height in the lower: a 2 by 6 and a 3
    // by 4 surface with the same bytes still hash differently.
    h ^= uint64_t(s->w) << 32 | uint64_t(s->h);
    return h * 0x100000001B3ull;
}

// Folds one number into a running hash. A negative value, such as a hot spot left of the picture,
// wraps to a large unsigned one and still counts. The result depends on the order of the calls, so
// nested calls must keep theirs.
uint64_t Mix(uint64_t h, int64_t v)
{
    h ^= uint64_t(v);
    return h * 0x100000001B3ull;
}

// A source picture: its pixel layout, and whether Prepare gives it a transparent key.
struct Picture {
    Layout layout;
    bool keyed;
};

// Fills a picture with random pixels and then, if it is keyed, scatters the key over them; the
// other way round the random fill would wipe the key out. Paletted pictures use index 3, others a
// random colour without alpha bits. That colour takes one more number from rng, so a change here
// shifts whatever is drawn from rng later and with it the pinned hashes.
void Prepare(Canvas& c, const Picture& p, Rng& rng)
{
    c.randomise(rng);
    if (p.keyed)
        c.sprinkleKey(rng, c.s->format->BytesPerPixel == 1 ? 3u : rng.next() & ~c.s->format->Amask);
}

// A target differs from a Picture in how its key is used: the tests set a random colour key on the
// surface but scatter no key pixels over it.
struct Target {
    Layout layout;
    bool keyed;
};

// The position in these tables goes into the random seeds and the order of the hashing, so
// inserting or moving an entry changes the pinned results.
const Picture kSources[] = {
    {golden::kHighRed, false},
    {golden::WithoutAlpha(golden::kHighRed), true},
    {golden::WithoutAlpha(golden::kHighRed), false},
    {golden::kAbgr, false},
    {golden::kPaletted, true},
    {golden::kPaletted, false},
};
const Target kTargets[] = {
    {golden::kHighRed, false},
    {golden::WithoutAlpha(golden::kHighRed), true},
    {golden::kXrgb, false},
    {golden::kAbgr, false},
};
// Covers shrinking, the half and full sizes, the step just below full size, and enlarging. At 300
// a 37 by 23 source comes to about 43 by 27, which fits the 61 by 41 targets.
const int kScales[] = {0, 77, 128, 192, 255, 256, 300};

TEST(RescaleGolden, Nearest)
{
    uint64_t h = 0xCBF29CE484222325ull;
    const Layout layouts[] = {golden::kHighRed, golden::kPaletted};
    for (size_t l = 0; l < std::size(layouts); ++l)
        for (int scale : kScales) {
            // A seed for each case makes its pictures independent of the cases before it: layout 1
            // at scale 77 starts from 7 + 77 = 84.
            Rng rng(7 * l + uint64_t(scale));
            Canvas src(layouts[l], 37, 23);
            src.randomise(rng);
            Canvas dst(layouts[l], 61, 41);
            // The target is random before the draw and hashed whole, so a write outside the scaled
            // picture changes the result too.
            dst.randomise(rng);
            const Point hot{18, 11};
            Extent size{};
            Point outHot{};
            KMX_DrawCanvas_Rescale_Nearest(src.s, dst.s, scale, &hot, &size, &outHot);
            // The hash continues from the case before, which lets one constant pin all 14
            // combinations together with their sizes and hot spots. A mismatch therefore doesn't
            // tell which case moved.
            h = Mix(Mix(Mix(Mix(dst.hash(h), size.width), size.height), outHot.x), outHot.y);
        }
    EXPECT_EQ(h, 0x393E5B6B212CF00Cull) << std::hex << "0x" << h;
}

// The loop sets: the fast ones with the widest registers the processor has,
// the fast ones kept to 128-bit registers, and the plain C++ ones.
enum class Loops { Fast, Narrow, Portable };

// Sets both switches on every call, so the result doesn't depend on the earlier choice: Fast is
// not portable and wide, Narrow is neither, Portable is portable and not wide. The choice outlives
// the call, and a test that changes it has to go back to Fast.
void UseLoops(Loops loops)
{
    CanvasRescaleUsePortableLoops(loops == Loops::Portable);
    CanvasRescaleUseWideVectors(loops == Loops::Fast);
}

// Every loop set gives the pinned results.
class RescaleLoopsTest : public ::testing::TestWithParam<Loops> {
protected:
    void SetUp() override { UseLoops(GetParam()); }
    // Back to the fast loops, so that later tests that pick no loop set, such as
    // RescaleGolden.Nearest, don't run with the one used here.
    void TearDown() override { UseLoops(Loops::Fast); }
};

INSTANTIATE_TEST_SUITE_P(RescaleGolden, RescaleLoopsTest, ::testing::Values(Loops::Fast, Loops::Narrow, Loops::Portable),
                         [](const ::testing::TestParamInfo<Loops>& info) {
                             // googletest requires these names to be unique and made of letters,
                             // digits or underscores; they become the last part of the test name.
                             return info.param == Loops::Fast ? "fast" : info.param == Loops::Narrow ? "narrow" : "portable";
                         });

TEST_P(RescaleLoopsTest, Bilinear)
{
    uint64_t h = 0xCBF29CE484222325ull;
    for (size_t s = 0; s < std::size(kSources); ++s)
        for (size_t t = 0; t < std::size(kTargets); ++t)
            for (int scale : kScales) {
                // The draws from rng must keep their order: picture, target, key if there is one,
                // then hot spot. Taking one more or one fewer gives other pictures and another
                // hash.
                Rng rng(1000 * s + 100 * t + uint64_t(scale));
                Canvas src(kSources[s].layout, 37, 23);
                Prepare(src, kSources[s], rng);
                Canvas dst(kTargets[t].layout, 61, 41);
                dst.randomise(rng);
                if (kTargets[t].keyed)
                    SDL_SetColorKey(dst.s, SDL_TRUE, rng.next());
                // Braces evaluate from left to right, so x is drawn before y with any compiler and
                // the pinned hash stays the same everywhere. The point lies within the source, 0
                // to 36 and 0 to 22.
                const Point hot{int16_t(rng.below(37)), int16_t(rng.below(23))};
                Extent size{};
                Point outHot{};
                KMX_DrawCanvas_Rescale_Bilinear(src.s, dst.s, scale, &hot, &size, &outHot);
                h = Mix(Mix(Mix(Mix(dst.hash(h), size.width), size.height), outHot.x), outHot.y);
            }
    // The same constant holds for the three loop sets, which ties them to each other as well as to
    // the pinned result.
    EXPECT_EQ(h, 0x6656439EA70B027Aull) << std::hex << "0x" << h;
}

TEST_P(RescaleLoopsTest, Trilinear)
{
    uint64_t h = 0xCBF29CE484222325ull;
    // Source and mipmap layouts, mostly mixed on purpose. A paletted mipmap appears only beside a
    // paletted source, because the rescaler refuses it with any other; a paletted source with a
    // 32-bit mipmap is allowed.
    const Picture pairs[][2] = {
        {{golden::kHighRed, false}, {golden::kHighRed, false}},
        {{golden::WithoutAlpha(golden::kHighRed), true}, {golden::kHighRed, false}},
        {{golden::kAbgr, false}, {golden::WithoutAlpha(golden::kHighRed), false}},
        {{golden::kPaletted, true}, {golden::kPaletted, true}},
        {{golden::kPaletted, false}, {golden::kHighRed, false}},
    };
    const int scales[] = {0, 128, 150, 192, 255, 256};
    for (size_t p = 0; p < std::size(pairs); ++p)
        for (size_t t = 0; t < std::size(kTargets); ++t)
            for (int scale : scales) {
                Rng rng(1000 * p + 100 * t + uint64_t(scale));
                Canvas src(pairs[p][0].layout, 37, 23);
                Prepare(src, pairs[p][0], rng);
                // Half of 37 by 23, rounded up. The mipmap hot spot below is half of (18, 11), cut
                // to (9, 5).
                Canvas mip(pairs[p][1].layout, 19, 12);
                Prepare(mip, pairs[p][1], rng);
                Canvas dst(kTargets[t].layout, 61, 41);
                dst.randomise(rng);
                if (kTargets[t].keyed)
                    SDL_SetColorKey(dst.s, SDL_TRUE, rng.next());
                const Point hot{18, 11}, mipHot{9, 5};
                Extent size{};
                Point outHot{};
                KMX_DrawCanvas_Rescale_Trilinear(src.s, mip.s, dst.s, scale, &hot, &mipHot, &size, &outHot);
                h = Mix(Mix(Mix(Mix(dst.hash(h), size.width), size.height), outHot.x), outHot.y);
            }
    EXPECT_EQ(h, 0xD220376FEBF0C27Bull) << std::hex << "0x" << h;
}

// Larger pictures at many scales: the fast loops agree with the plain ones on
// every pixel.
TEST(RescaleLoops, FastAndPortableAgree)
{
    Rng rng(77);
    for (int round = 0; round < 24; ++round) {
        // Sources change each round and targets every sixth, so the 24 rounds meet each of the 6 *
        // 4 pairs once: round 13 takes source 1 and target 2.
        const Picture source = kSources[size_t(round) % std::size(kSources)];
        const Target target = kTargets[size_t(round / 6) % std::size(kTargets)];
        const int w = 20 + rng.below(90), h = 20 + rng.below(60);
        Canvas src(source.layout, w, h);
        Prepare(src, source, rng);
        Canvas mip(source.layout, w / 2, h / 2);
        Prepare(mip, source, rng);
        // Every other picture has a wholly transparent band, as sprites do
        // around their shape (colour bits left in place).
        if (round % 2 && src.s->format->Amask)
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w / 3; ++x)
                    reinterpret_cast<uint32_t*>(src.row(y))[x] &= ~src.s->format->Amask;
        // 129 to 328, always above half size. The largest picture, 109 by 79, grows to about 140
        // by 102 and fits the 200 by 150 canvases.
        const int scale = 129 + rng.below(200);
        const Point hot{int16_t(rng.below(w)), int16_t(rng.below(h))}, mipHot{int16_t(hot.x / 2), int16_t(hot.y / 2)};
        // Drawn once, outside the loop over the loop sets, so that all three draw onto the same
        // key.
        const uint32_t key = rng.next();
        uint64_t hashes[3][2];
        for (int loops = 0; loops < 3; ++loops) {
            UseLoops(Loops(loops));
            Canvas a(target.layout, 200, 150), b(target.layout, 200, 150);
            if (target.keyed) {
                SDL_SetColorKey(a.s, SDL_TRUE, key);
                SDL_SetColorKey(b.s, SDL_TRUE, key);
            }
            Extent size{};
            Point outHot{};
            KMX_DrawCanvas_Rescale_Bilinear(src.s, a.s, scale, &hot, &size, &outHot);
            // The scale is capped at 256, where trilinear scaling reaches the source itself; the
            // bilinear draw above covers the enlargements.
            KMX_DrawCanvas_Rescale_Trilinear(src.s, mip.s, b.s, scale > 256 ? 256 : scale, &hot, &mipHot, &size, &outHot);
            hashes[loops][0] = a.hash();
            hashes[loops][1] = b.hash();
        }
        UseLoops(Loops::Fast);
        // Index 2 is the portable set and serves as the reference for the other two. This relies
        // on the order of the values in Loops.
        for (int loops = 0; loops < 2; ++loops) {
            EXPECT_EQ(hashes[loops][0], hashes[2][0]) << "bilinear, loops " << loops << ", round " << round;
            EXPECT_EQ(hashes[loops][1], hashes[2][1]) << "trilinear, loops " << loops << ", round " << round;
        }
    }
}

// Sprites whose shown pixels are few and faint: the averages divide by the
// smallest weight sums, and many blocks are wholly transparent.
TEST(RescaleLoops, SparseSpritesAgree)
{
    Rng rng(4242);
    const Layout layouts[] = {golden::kHighRed, golden::kArgb, golden::kAbgr};
    for (int round = 0; round < 18; ++round) {
        // Nine pairs of layouts, each met twice in 18 rounds. Nine is odd, so one meeting falls on
        // an even round with a random scale and the other on an odd round at full size: rounds 0
        // and 9 use the same pair.
        const Layout& source = layouts[size_t(round) % std::size(layouts)];
        const Layout& target = layouts[size_t(round / 3) % std::size(layouts)];
        const int w = 40 + rng.below(80), h = 10 + rng.below(30);
        // The mipmap gets random pixels of its own and is no reduction of the source; the loops
        // only have to agree on the result, not make a sensible picture.
        Canvas src(source, w, h), mip(source, w / 2, h / 2);
        for (Canvas* c : {&src, &mip}) {
            c->randomise(rng);
            const uint32_t amask = c->s->format->Amask;
            const int ashift = c->s->format->Ashift;
            for (int y = 0; y < c->s->h; ++y)
                for (int x = 0; x < c->s->w; ++x) {
                    uint32_t& p = reinterpret_cast<uint32_t*>(c->row(y))[x];
                    const int pick = rng.below(8);
                    // Mostly transparent (colour bits kept), else alpha 1..4 or opaque.
                    const uint32_t a = pick < 5 ? 0u : pick < 7 ? uint32_t(1 + rng.below(4)) : 255u;
                    p = (p & ~amask) | a << ashift;
                }
        }
        const int scale = round % 2 ? 256 : 129 + rng.below(300);
        const Point hot{int16_t(rng.below(w)), int16_t(rng.below(h))}, mipHot{int16_t(hot.x / 2), int16_t(hot.y / 2)};
        uint64_t hashes[3][2];
        for (int loops = 0; loops < 3; ++loops) {
            UseLoops(Loops(loops));
            // The largest case, 119 by 39 at scale 428, comes to about 199 by 65 and stays within
            // the canvas.
            Canvas a(target, 260, 90), b(target, 260, 90);
            Extent size{};
            Point outHot{};
            KMX_DrawCanvas_Rescale_Bilinear(src.s, a.s, scale, &hot, &size, &outHot);
            KMX_DrawCanvas_Rescale_Trilinear(src.s, mip.s, b.s, scale > 256 ? 256 : scale, &hot, &mipHot, &size, &outHot);
            hashes[loops][0] = a.hash();
            hashes[loops][1] = b.hash();
        }
        UseLoops(Loops::Fast);
        for (int k = 0; k < 2; ++k) {
            EXPECT_EQ(hashes[0][k], hashes[2][k]) << (k ? "trilinear" : "bilinear") << ", wide, round " << round;
            EXPECT_EQ(hashes[1][k], hashes[2][k]) << (k ? "trilinear" : "bilinear") << ", narrow, round " << round;
        }
    }
}

// Nearest rescales of many sizes and scales, paletted and 32-bit: every
// loop set gives the same pixels (odd widths leave gathered rows a tail).
TEST(RescaleLoops, NearestAgrees)
{
    Rng rng(515);
    const Layout layouts[] = {golden::kHighRed, golden::kArgb, golden::kPaletted};
    for (int round = 0; round < 30; ++round) {
        const Layout& layout = layouts[size_t(round) % std::size(layouts)];
        Canvas src(layout, 1 + rng.below(90), 1 + rng.below(40));
        src.randomise(rng);
        // Every fifth round passes scale 0; the others run from 20 to 619, from strong shrinking
        // to more than double size.
        const int scale = round % 5 == 0 ? 0 : 20 + rng.below(600);
        const Point hot{int16_t(rng.below(src.s->w)), int16_t(rng.below(src.s->h))};
        // The seed is kept rather than the pixels: each loop set starts a new generator from it
        // and so draws over an identical target. Otherwise pixels outside the picture would make
        // the hashes differ.
        const uint64_t backdrop = rng.next();
        uint64_t hashes[3];
        for (int loops = 0; loops < 3; ++loops) {
            UseLoops(Loops(loops));
            Canvas dst(layout, 1 + 3 * 90 * 600 / 256 / 3, 1 + 40 * 600 / 256);
            Rng backdropRng(backdrop);
            dst.randomise(backdropRng);
            Extent size{};
            Point outHot{};
            KMX_DrawCanvas_Rescale_Nearest(src.s, dst.s, scale, &hot, &size, &outHot);
            hashes[loops] = dst.hash();
        }
        UseLoops(Loops::Fast);
        EXPECT_EQ(hashes[0], hashes[2]) << "wide, round " << round << ", scale " << scale;
        EXPECT_EQ(hashes[1], hashes[2]) << "narrow, round " << round << ", scale " << scale;
    }
}

// Smoothed turns of many sizes, angles and zooms: the eight-pixel and the
// four-pixel loops agree with the plain one on every pixel.
TEST(RotateLoops, FastAndPortableAgree)
{
    Rng rng(99);
    const Layout layouts[] = {golden::kArgb, golden::kHighRed};
    for (int round = 0; round < 60; ++round) {
        // Every fourth picture is large, 60 to 199 by 40 to 139. The others go down to a single
        // pixel, where a row is too short for a whole vector step.
        const bool large = round % 4 == 3;
        Canvas src(layouts[size_t(round) % std::size(layouts)], (large ? 60 : 1) + rng.below(large ? 140 : 70),
                   (large ? 40 : 1) + rng.below(large ? 100 : 50));
        src.randomise(rng);
        // Whole turns, quarter turns and their neighbours as well as any angle.
        const int kind = rng.below(4);
        // Kind 0 lands on a quarter turn or 0.01 degrees to either side of it, between -360.01 and
        // 360.01. The other kinds take any tenth of a degree from -360 to 359.9.
        const double angle = kind == 0 ? 90.0 * (rng.below(9) - 4) + (rng.below(3) - 1) * 0.01
                                       : rng.below(7200) / 10.0 - 360.0;
        // Kind 1 shrinks strongly, to between 0.05 and 0.34; the other kinds range from 0.3 to
        // 3.29.
        const double zoom = kind == 1 ? 0.05 + rng.below(30) / 100.0 : 0.3 + rng.below(300) / 100.0;
        int w = 0, h = 0;
        GetRotatedSize(src.s->w, src.s->h, angle, 1.0, &w, &h);
        const uint64_t backdrop = rng.next();
        uint64_t hashes[3];
        for (int loops = 0; loops < 3; ++loops) {
            // Rotation has its own pair of switches, which UseLoops doesn't touch: 0 is wide, 1
            // narrow and 2 portable.
            RotozoomUsePortableLoops(loops == 2);
            RotozoomUseWideVectors(loops == 0);
            // The same backdrop each time: pixels off the turned picture stay.
            Canvas dst(layouts[size_t(round) % std::size(layouts)], w + 5, h + 2);
            Rng backdropRng(backdrop);
            dst.randomise(backdropRng);
            uint64_t hash = 0xCBF29CE484222325ull;
            // If the turn is refused, the hash keeps its starting value, so the loop sets must
            // agree on success or failure as well as on pixels.
            if (RotateSurfaceInto(src.s, dst.s, angle, 1) == 0)
                hash = dst.hash(hash);
            SDL_Surface* turned = RotozoomSurface(src.s, angle, zoom, 1);
            // The surface is made by the call, so its size is part of what is compared. It has to
            // be freed here in every pass.
            hash = SurfaceHash(turned, hash);
            SDL_FreeSurface(turned);
            hashes[loops] = hash;
        }
        RotozoomUsePortableLoops(false);
        RotozoomUseWideVectors(true);
        EXPECT_EQ(hashes[0], hashes[2]) << "wide, round " << round << ", angle " << angle << ", zoom " << zoom;
        EXPECT_EQ(hashes[1], hashes[2]) << "narrow, round " << round << ", angle " << angle << ", zoom " << zoom;
    }
}

TEST(RotateGolden, RotationAndZoom)
{
    uint64_t h = 0xCBF29CE484222325ull;
    const double angles[] = {30.0, 137.5, -45.0, 90.0, 200.0, 0.0};
    for (double angle : angles)
        for (int smooth : {0, 1}) {
            // Adding 5000 keeps the seed positive, since converting a negative double to an
            // unsigned type is undefined: -45 degrees gives 4550. The smooth flag separates the
            // two runs of an angle.
            Rng rng(uint64_t(angle * 10 + 5000) + uint64_t(smooth));
            Canvas src(golden::kArgb, 33, 21);
            src.randomise(rng);
            int w = 0, h2 = 0;
            GetRotatedSize(33, 21, angle, 1.0, &w, &h2);
            // A few columns and a row more than the turned picture needs, so the untouched margin
            // is hashed too.
            Canvas dst(golden::kArgb, w + 3, h2 + 1);
            dst.randomise(rng);
            EXPECT_EQ(RotateSurfaceInto(src.s, dst.s, angle, smooth), 0);
            h = dst.hash(h);
            SDL_Surface* turned = RotozoomSurface(src.s, angle, 0.7, smooth);
            h = SurfaceHash(turned, h);
            SDL_FreeSurface(turned);
            // Enlarges one axis and shrinks the other in a single call, so a mix-up of the two
            // factors would show in the size.
            SDL_Surface* zoomed = ZoomSurface(src.s, 1.7, 0.6, smooth);
            h = SurfaceHash(zoomed, h);
            SDL_FreeSurface(zoomed);
        }
    // Paletted pictures run with smoothing off only. Their seeds start from 9000, clear of those
    // above: the lowest here is 8550 and the highest there 7001.
    for (double angle : angles) {
        Rng rng(uint64_t(angle * 10 + 9000));
        Canvas src(golden::kPaletted, 33, 21);
        Prepare(src, Picture{golden::kPaletted, true}, rng);
        int w = 0, h2 = 0;
        GetRotatedSize(33, 21, angle, 1.0, &w, &h2);
        Canvas dst(golden::kPaletted, w + 1, h2 + 2);
        dst.randomise(rng);
        EXPECT_EQ(RotateSurfaceInto(src.s, dst.s, angle, 0), 0);
        h = dst.hash(h);
        SDL_Surface* zoomed = ZoomSurface(src.s, 0.8, 1.9, 0);
        h = SurfaceHash(zoomed, h);
        SDL_FreeSurface(zoomed);
    }
    // The turn by 0 degrees copies its translucent pixels exactly.
    EXPECT_EQ(h, 0x22A0EC8F31E857A5ull) << std::hex << "0x" << h;
}

}  // namespace

}  // namespace rescale_golden_test
