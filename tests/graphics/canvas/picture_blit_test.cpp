// Pictures with their own alpha drawn in replace mode (how the renderer draws
// sprites) through the row loops: every byte as SDL's blended blit gives it,
// for every layout, placement, clip and row length, and pinned by a hash.
#include "graphics/canvas/picture_blit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "graphics/canvas/canvas_ops.h"
#include "graphics/frames/draw_image.h"
#include "graphics/golden_support.h"
#include "graphics/pixels/draw_modes.h"
#include "graphics/pixels/draw_rows.h"

namespace picture_blit_test {

namespace {

using golden::Canvas;
using golden::Layout;
using golden::Rng;

// Sprite-like contents: runs of transparent and of opaque pixels (long
// enough for whole vector steps of either) between soft edges.
void PaintSprite(Canvas& c, Rng& rng)
{
    const SDL_PixelFormat* f = c.s->format;
    for (int y = 0; y < c.s->h; ++y) {
        int x = 0;
        while (x < c.s->w) {
            const int kind = rng.below(3), run = 1 + rng.below(12);
            for (int i = 0; i < run && x < c.s->w; ++i, ++x) {
                uint32_t p = rng.next() & ~f->Amask;
                const uint32_t a = kind == 0 ? 0 : kind == 1 ? 255 : rng.next() & 0xFF;
                p |= (a << f->Ashift) & f->Amask;
                std::memcpy(c.row(y) + size_t(x) * 4, &p, 4);
            }
        }
    }
}

// The screen's layout without and with alpha, SDL's usual ones, and layouts
// the row loop leaves to SDL.
struct Pair {
    Layout source, target;
};

const Pair kPairs[] = {
    {golden::kHighRed, golden::WithoutAlpha(golden::kHighRed)},
    {golden::kHighRed, golden::kHighRed},
    {golden::kArgb, golden::kXrgb},
    {golden::kArgb, golden::kArgb},
    {golden::kAbgr, golden::WithoutAlpha(golden::kAbgr)},
    {golden::kArgb, golden::WithoutAlpha(golden::kHighRed)},  // other masks: SDL's own blit
    {golden::kWide, golden::kWide},
};

struct Placement {
    SDL_Rect source;  // w 0: the whole picture
    int x, y;
    SDL_Rect clip;  // w 0: none
};

const Placement kPlacements[] = {
    {{0, 0, 0, 0}, 3, 2, {0, 0, 0, 0}},       {{0, 0, 0, 0}, -5, -3, {0, 0, 0, 0}},
    {{0, 0, 0, 0}, 30, 9, {0, 0, 0, 0}},      {{-2, 1, 50, 9}, 3, -1, {0, 0, 0, 0}},
    {{5, 0, 31, 11}, 0, 2, {2, 1, 40, 9}},    {{0, 0, 0, 0}, 1, 1, {6, 3, 17, 5}},
    {{3, 2, 1, 1}, 7, 4, {0, 0, 0, 0}},       {{0, 0, 0, 0}, 50, 0, {0, 0, 0, 0}},
};

const int kWidths[] = {1, 3, 4, 7, 8, 9, 15, 16, 17, 33, 41};

// Draws every placement of every width through `draw` and hashes each
// target after each layout pair.
template <typename Draw>
uint64_t DrawAll(Draw draw)
{
    uint64_t h = 0xCBF29CE484222325ull;
    for (size_t p = 0; p < std::size(kPairs); ++p) {
        for (int w : kWidths) {
            Rng rng(97 * p + uint64_t(w));
            Canvas target(kPairs[p].target, 45, 13);
            target.randomise(rng);
            Canvas source(kPairs[p].source, w, 11);
            PaintSprite(source, rng);
            for (const Placement& at : kPlacements) {
                SDL_SetClipRect(target.s, at.clip.w ? &at.clip : nullptr);
                draw(source.s, at.source.w ? &at.source : nullptr, target.s, SDL_Rect{at.x, at.y, 0, 0});
            }
            h = target.hash(h);
        }
    }
    return h;
}

void BySdl(SDL_Surface* s, const SDL_Rect* r, SDL_Surface* t, SDL_Rect at) { SDL_UpperBlit(s, r, t, &at); }

void ByReplaceDraw(SDL_Surface* s, const SDL_Rect* r, SDL_Surface* t, SDL_Rect at)
{
    KMX_DrawCanvas_Blit(s, r, t, at, DRAWMODE_REPLACE, 255);
}

// The hash of the pictures as SDL's blit drew them before the row loops
// took over; it moves only if a drawn byte does.
constexpr uint64_t kPinned = 0xE987169535071E01ull;

TEST(PictureBlit, ReplaceDrawOfAnAlphaPictureIsSdlsBlendByteForByte)
{
    const uint64_t sdl = DrawAll(BySdl);
    EXPECT_EQ(DrawAll(ByReplaceDraw), sdl);
    EXPECT_EQ(sdl, kPinned) << std::hex << sdl;
}

TEST(PictureBlit, ScreenLayoutsTakeTheRowLoops)
{
    Rng rng(5);
    Canvas target(golden::WithoutAlpha(golden::kHighRed), 16, 4), source(golden::kHighRed, 8, 4);
    PaintSprite(source, rng);
    EXPECT_TRUE(KMX_BlitPictureOver(source.s, nullptr, target.s, SDL_Rect{0, 0, 0, 0}));
    Canvas wide(golden::kWide, 8, 4);
    EXPECT_FALSE(KMX_BlitPictureOver(wide.s, nullptr, target.s, SDL_Rect{0, 0, 0, 0})) << "other masks";
    EXPECT_FALSE(KMX_BlitPictureOver(target.s, nullptr, target.s, SDL_Rect{1, 0, 0, 0})) << "onto itself";
    SDL_SetSurfaceAlphaMod(source.s, 128);
    EXPECT_FALSE(KMX_BlitPictureOver(source.s, nullptr, target.s, SDL_Rect{0, 0, 0, 0})) << "alpha modulation";
    SDL_SetSurfaceAlphaMod(source.s, 255);
    SDL_SetSurfaceBlendMode(source.s, SDL_BLENDMODE_NONE);
    EXPECT_FALSE(KMX_BlitPictureOver(source.s, nullptr, target.s, SDL_Rect{0, 0, 0, 0})) << "a plain copy";
}

// Each loop this machine has, against SDL, over every alpha and both edges
// of a vector step.
TEST(PictureBlit, EveryRowLoopGivesSdlsBytes)
{
    struct Loop {
        const char* name;
        OverRowFn fn;
    };
    std::vector<Loop> loops = {{"portable", OverRowPortable}};
#if defined(__SSE2__)
    loops.push_back({"sse2", OverRowSse2});
#endif
    if (OverRowFn avx2 = Avx2OverRow())
        loops.push_back({"avx2", avx2});
    const Layout layouts[] = {golden::kHighRed, golden::kArgb, golden::kAbgr};
    for (const Layout& l : layouts) {
        Rng rng(11);
        Canvas source(l, 257, 8);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 257; ++x) {
                const uint32_t p = (rng.next() & ~l.a) | ((uint32_t(x + 31 * y) & 0xFF) << source.s->format->Ashift);
                std::memcpy(source.row(y) + size_t(x) * 4, &p, 4);
            }
        Canvas reference(golden::WithoutAlpha(l), 257, 8);
        Rng fill(12);
        reference.randomise(fill);
        std::vector<uint8_t> before(reference.bytes);
        std::memcpy(before.data(), reference.s->pixels, reference.bytes);
        SDL_UpperBlit(source.s, nullptr, reference.s, nullptr);
        for (const Loop& loop : loops) {
            Canvas target(golden::WithoutAlpha(l), 257, 8);
            std::memcpy(target.s->pixels, before.data(), target.bytes);
            for (int y = 0; y < 8; ++y)
                loop.fn(reinterpret_cast<uint32_t*>(target.row(y)), reinterpret_cast<const uint32_t*>(source.row(y)),
                        257, source.s->format->Ashift);
            EXPECT_EQ(std::memcmp(target.s->pixels, reference.s->pixels, target.bytes), 0) << loop.name << " " << l.name;
        }
    }
}

// The renderer's way in: an alpha image drawn at its hot spot in the
// default (replace) mode and in alpha mode at full strength.
TEST(PictureBlit, ImageDrawsMatchSdl)
{
    for (const DrawMode mode : {DRAWMODE_DEFAULT, MakeDrawMode(DRAWMODE_ALPHA, 255),
                                MakeDrawMode(DRAWMODE_ALPHA, DRAWMODE_FACTOR_PIXEL_ALPHA)}) {
        Rng rng(21);
        const Layout& l = golden::kHighRed;
        SDL_Surface* picture = SDL_CreateRGBSurface(0, 23, 17, 32, l.r, l.g, l.b, l.a);
        Canvas wrap(l, 23, 17);
        PaintSprite(wrap, rng);
        for (int y = 0; y < 17; ++y)
            std::memcpy(static_cast<uint8_t*>(picture->pixels) + y * picture->pitch, wrap.row(y), 23 * 4);
        KMX_DrawImage* image = KMX_DrawImage_New(picture);
        image->hotSpot = Point{5, 4};
        Canvas drawn(golden::WithoutAlpha(l), 40, 30), expected(golden::WithoutAlpha(l), 40, 30);
        drawn.randomise(rng);
        std::memcpy(expected.s->pixels, drawn.s->pixels, drawn.bytes);
        KMX_DrawCanvas_Image(image, 3, 20, 256, 1, nullptr, mode, drawn.s);
        SDL_Rect at{3 - 5, 20 - 4, 0, 0};
        SDL_UpperBlit(picture, nullptr, expected.s, &at);
        EXPECT_EQ(drawn.hash(), expected.hash()) << int(mode.kind) << " " << mode.factor;
        KMX_DrawImage_Delete(image);
    }
}

}  // namespace

}  // namespace picture_blit_test
