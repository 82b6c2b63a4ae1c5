// Our software draw paths against pixman (and memset for the opaque fill, SDL
// for sprites) on the same 640x480 surfaces in one process; sprites are timed
// through the image draw the renderer makes. Repetitions run interleaved in a
// random order; at the end a table gives the median Mpixel/s of each side and
// their ratio per operation.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "graphics/canvas/canvas_ops.h"
#include "graphics/canvas/canvas_rescale.h"
#include "graphics/canvas/rotozoom.h"
#include "graphics/frames/draw_image.h"
#include "graphics/frames/geometry.h"
#include "graphics/pixels/draw_modes.h"
#include "graphics/pixels/pixel_draw.h"

namespace {

// Times each drawing operation as separate benchmarks for our code and its peers, then compares
// them by name. A benchmark prepares its pictures untimed, repeats one operation and reports its
// pixel rate through SetRate. RateCollector stores that rate for each repetition, and main prints
// the medians of the pairs listed in kRows once all benchmarks have run. The names registered in
// main must match those in kRows, since a row lacking either rate is left out of the table.
constexpr int kW = 640, kH = 480;

// One picture seen both as an SDL surface and as a pixman image.
struct Shared {
    // Both views point into this buffer, so it must not be resized while they exist. As a member
    // it is destroyed after the destructor body has released them.
    std::vector<uint32_t> pixels;
    SDL_Surface* surface = nullptr;
    pixman_image_t* image = nullptr;

    Shared(int w, int h, bool alpha)
        : pixels(size_t(w) * size_t(h))
    {
        // SDL does not copy the pixels or take them over. The masks describe the same layout as
        // pixman's a8r8g8b8 and x8r8g8b8, so a picture painted once reads the same through both
        // views.
        surface = SDL_CreateRGBSurfaceFrom(pixels.data(), w, h, 32, w * 4, 0x00FF0000, 0x0000FF00, 0x000000FF,
                                           alpha ? 0xFF000000 : 0);
        image = pixman_image_create_bits(alpha ? PIXMAN_a8r8g8b8 : PIXMAN_x8r8g8b8, w, h, pixels.data(), w * 4);
    }
    ~Shared()
    {
        pixman_image_unref(image);
        SDL_FreeSurface(surface);
    }
    // A copy would release both handles twice, and its views would still point at the other
    // object's pixels.
    Shared(const Shared&) = delete;
    Shared& operator=(const Shared&) = delete;
};

// A sprite-like picture: a soft disc (alpha falling to 0 at its rim) over
// a colour gradient, transparent outside.
void PaintSprite(Shared& s)
{
    const int w = s.surface->w, h = s.surface->h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The distance from the centre is scaled by half the width and height, so it reaches 1
            // at the edges whatever the size.
            const double dx = (x - w / 2.0) / (w / 2.0), dy = (y - h / 2.0) / (h / 2.0);
            const double d = std::sqrt(dx * dx + dy * dy);
            // The slope of 400 is cut off at 255, which leaves an opaque core out to about d =
            // 0.36, a soft ring and transparent corners. At d = 0.75 the alpha is 0.25 * 400 =
            // 100.
            const int a = d >= 1.0 ? 0 : std::min(255, int((1.0 - d) * 400));
            // The colours are stored straight, not multiplied by alpha.
            s.pixels[size_t(y) * w + x] = uint32_t(a) << 24 | uint32_t(x * 255 / w) << 16 | uint32_t(y * 255 / h) << 8 | 90u;
        }
}

void PaintScreen(Shared& s)
{
    // The multiplier scatters neighbouring indices, so adjacent pixels differ strongly, yet the
    // picture is the same on every run.
    for (size_t i = 0; i < s.pixels.size(); ++i)
        s.pixels[i] = 0xFF000000u | uint32_t((i * 2654435761u) >> 8 & 0xFFFFFF);
}

void SetRate(benchmark::State& state, double pixels)
{
    // RateCollector looks this counter up by its exact name; a change here must be made there too.
    state.counters["Mpix/s"] = benchmark::Counter(double(state.iterations()) * pixels / 1e6, benchmark::Counter::kIsRate);
}

// ---- blend and additive with each pixel's own alpha, through the blit ----

void BlitOurs(benchmark::State& state, int kind)
{
    // The screen is painted once, so later passes work on the result of earlier ones.
    Shared screen(kW, kH, false), sprite(kW, kH, true);
    PaintScreen(screen);
    PaintSprite(sprite);
    for (auto _ : state)
        KMX_DrawCanvas_Blit(sprite.surface, nullptr, screen.surface, SDL_Rect{0, 0, 0, 0}, kind, DRAWMODE_FACTOR_PIXEL_ALPHA);
    SetRate(state, kW * kH);
}

// pixman's ADD has its fast path onto an a8r8g8b8 target; OVER onto
// x8r8g8b8.
void BlitPixman(benchmark::State& state, pixman_op_t op)
{
    Shared screen(kW, kH, op == PIXMAN_OP_ADD), sprite(kW, kH, true);
    PaintScreen(screen);
    PaintSprite(sprite);
    for (auto _ : state)
        pixman_image_composite32(op, sprite.image, nullptr, screen.image, 0, 0, 0, 0, 0, 0, kW, kH);
    SetRate(state, kW * kH);
}

// Our additive multiplies each channel of the source by the pixel's own
// alpha before the saturating add; pixman's ADD adds a premultiplied source
// as it is. pixman with the same rule: the sprite through its own alpha as
// the mask, then ADD.
void AdditiveAlphaPixman(benchmark::State& state)
{
    Shared screen(kW, kH, true), sprite(kW, kH, true);
    PaintScreen(screen);
    PaintSprite(sprite);
    for (auto _ : state)
        pixman_image_composite32(PIXMAN_OP_ADD, sprite.image, sprite.image, screen.image, 0, 0, 0, 0, 0, 0, kW, kH);
    SetRate(state, kW * kH);
}

// ---- sprites as the renderer draws them ----
//
// The renderer draws a picture with its own alpha through
// KMX_DrawCanvas_Image in replace mode: the screen's layout (red in the high
// byte, no alpha) and the pictures' (the same with alpha in the low byte).
// pixman gets its own fastest pair for OVER, a8r8g8b8 onto x8r8g8b8; SDL its
// blit of the renderer's layouts.

constexpr uint32_t kScreenR = 0xFF000000, kScreenG = 0x00FF0000, kScreenB = 0x0000FF00, kPictureA = 0x000000FF;

struct RendererPair {
    SDL_Surface* screen;
    SDL_Surface* picture;
    RendererPair(int w, int h)
    {
        screen = SDL_CreateRGBSurface(0, kW, kH, 32, kScreenR, kScreenG, kScreenB, 0);
        picture = SDL_CreateRGBSurface(0, w, h, 32, kScreenR, kScreenG, kScreenB, kPictureA);
        // The pictures are painted in the layout that the Paint functions write and are then
        // converted by SDL. These temporaries are gone when the constructor returns.
        Shared argb(w, h, true), xrgb(kW, kH, false);
        PaintSprite(argb);
        PaintScreen(xrgb);
        // The same pictures, moved to the renderer's layouts.
        SDL_SetSurfaceBlendMode(argb.surface, SDL_BLENDMODE_NONE);
        // A surface with an alpha channel starts in blend mode. With that mode switched off, the
        // copy carries the sprite's alpha across; otherwise it would be mixed into the empty
        // picture.
        SDL_BlitSurface(argb.surface, nullptr, picture, nullptr);
        SDL_BlitSurface(xrgb.surface, nullptr, screen, nullptr);
    }
    ~RendererPair()
    {
        SDL_FreeSurface(screen);
        // SDL_FreeSurface accepts null, which SpriteOurs relies on after giving the picture away.
        SDL_FreeSurface(picture);
    }
    RendererPair(const RendererPair&) = delete;
    RendererPair& operator=(const RendererPair&) = delete;
};

// The whole screen in one picture, or 64x64 sprites (a ship's size at 4x)
// in a grid over it: the same pixels, drawn by 75 image draws.
constexpr int kSpriteSide = 64;

void SpriteOurs(benchmark::State& state, bool small)
{
    RendererPair pair(small ? kSpriteSide : kW, small ? kSpriteSide : kH);
    KMX_DrawImage* image = KMX_DrawImage_New(pair.picture);
    pair.picture = nullptr;  // the image owns it
    for (auto _ : state) {
        if (!small) {
            KMX_DrawCanvas_Image(image, 0, 0, 0, 0, nullptr, DRAWMODE_DEFAULT, pair.screen);
            continue;
        }
        // Only whole sprites are drawn: 10 columns by 7 rows, covering 640x448 and leaving the
        // bottom 32 rows alone.
        for (int y = 0; y + kSpriteSide <= kH; y += kSpriteSide)
            for (int x = 0; x + kSpriteSide <= kW; x += kSpriteSide)
                KMX_DrawCanvas_Image(image, x, y, 0, 0, nullptr, DRAWMODE_DEFAULT, pair.screen);
    }
    KMX_DrawImage_Delete(image);
    // The small case counts just the area the grid covers, 640 * 448 = 286,720 pixels.
    SetRate(state, small ? double(kW / kSpriteSide * kSpriteSide) * (kH / kSpriteSide * kSpriteSide) : kW * kH);
}

void SpriteSdl(benchmark::State& state, bool small)
{
    // The picture keeps SDL's default blend mode for surfaces with alpha, so the blits below blend
    // rather than copy.
    RendererPair pair(small ? kSpriteSide : kW, small ? kSpriteSide : kH);
    for (auto _ : state) {
        if (!small) {
            SDL_Rect at{0, 0, 0, 0};
            SDL_UpperBlit(pair.picture, nullptr, pair.screen, &at);
            continue;
        }
        for (int y = 0; y + kSpriteSide <= kH; y += kSpriteSide)
            for (int x = 0; x + kSpriteSide <= kW; x += kSpriteSide) {
                // SDL writes the clipped rectangle back into this argument, so each blit gets a
                // new one. Its width and height are ignored on input.
                SDL_Rect at{x, y, 0, 0};
                SDL_UpperBlit(pair.picture, nullptr, pair.screen, &at);
            }
    }
    SetRate(state, small ? double(kW / kSpriteSide * kSpriteSide) * (kH / kSpriteSide * kSpriteSide) : kW * kH);
}

void SpritePixman(benchmark::State& state, bool small)
{
    const int side = small ? kSpriteSide : 0;
    Shared screen(kW, kH, false), sprite(small ? side : kW, small ? side : kH, true);
    PaintScreen(screen);
    PaintSprite(sprite);
    // pixman's OVER wants premultiplied colours.
    for (uint32_t& p : sprite.pixels) {
        // The alpha is read before the pixel is overwritten. A red of 200 at alpha 128 becomes 200
        // * 128 / 255 = 100, and a transparent pixel becomes 0 in all channels.
        const uint32_t a = p >> 24;
        p = a << 24 | ((p >> 16 & 0xFF) * a / 255) << 16 | ((p >> 8 & 0xFF) * a / 255) << 8 | (p & 0xFF) * a / 255;
    }
    for (auto _ : state) {
        if (!small) {
            pixman_image_composite32(PIXMAN_OP_OVER, sprite.image, nullptr, screen.image, 0, 0, 0, 0, 0, 0, kW, kH);
            continue;
        }
        for (int y = 0; y + side <= kH; y += side)
            for (int x = 0; x + side <= kW; x += side)
                pixman_image_composite32(PIXMAN_OP_OVER, sprite.image, nullptr, screen.image, 0, 0, 0, 0, x, y, side,
                                         side);
    }
    // side is 0 for the full-screen case; the divisions by it are evaluated only when small is
    // true.
    SetRate(state, small ? double(kW / side * side) * (kH / side * side) : kW * kH);
}

// ---- fills ----

void OpaqueFillOurs(benchmark::State& state)
{
    Shared screen(kW, kH, false);
    // The fill takes a ready pixel value, so the colour is mapped to the surface's layout once,
    // outside the loop.
    const uint32_t colour = SDL_MapRGB(screen.surface->format, 200, 100, 50);
    for (auto _ : state) {
        // RenderPixel_Replace is passed in as the pixel function, unlike in OpaqueRectOurs, where
        // the draw mode selects the path.
        CanvasFillRect(0, 0, kW, kH, colour, RenderPixel_Replace, 255, screen.surface);
        benchmark::ClobberMemory();
    }
    SetRate(state, kW * kH);
}

// The renderer's opaque rectangle (draw mode replace), as a queued fill draws it.
void OpaqueRectOurs(benchmark::State& state)
{
    Shared screen(kW, kH, false);
    const Rect r{{0, 0}, {kW, kH}};
    for (auto _ : state) {
        KMX_DrawCanvas_Rect(&r, BuildColor(200, 100, 50, 255), MakeDrawMode(DRAWMODE_REPLACE, 255), screen.surface);
        benchmark::ClobberMemory();
    }
    SetRate(state, kW * kH);
}

void OpaqueFillPixman(benchmark::State& state)
{
    Shared screen(kW, kH, false);
    for (auto _ : state) {
        // The stride counts 32-bit words, hence kW and not kW * 4. The bytes C8, 64 and 32 are
        // 200, 100 and 50, the colour our fills use.
        pixman_fill(screen.pixels.data(), kW, 32, 0, 0, kW, kH, 0xFFC86432);
        benchmark::ClobberMemory();
    }
    SetRate(state, kW * kH);
}

void OpaqueFillMemset(benchmark::State& state)
{
    Shared screen(kW, kH, false);
    for (auto _ : state) {
        // memset can repeat only a single byte, so this writes a grey of 0x64 in place of the fill
        // colour. What matches the other fills is the amount written, 1,228,800 bytes.
        std::memset(screen.pixels.data(), 0x64, screen.pixels.size() * 4);
        benchmark::ClobberMemory();
    }
    SetRate(state, kW * kH);
}

void AlphaFillOurs(benchmark::State& state)
{
    Shared screen(kW, kH, false);
    PaintScreen(screen);
    const Rect r{{0, 0}, {kW, kH}};
    // The colour itself is opaque; the translucency comes from the draw mode's factor of 128.
    for (auto _ : state)
        KMX_DrawCanvas_Rect(&r, BuildColor(200, 100, 50, 255), MakeDrawMode(DRAWMODE_ALPHA, 128), screen.surface);
    SetRate(state, kW * kH);
}

void AlphaFillPixman(benchmark::State& state)
{
    Shared screen(kW, kH, false);
    PaintScreen(screen);
    // pixman takes 16 bits per channel, and repeating a byte widens it. Red is 200 * 128 / 255 =
    // 100 = 0x64, hence 0x6464; green gives 50 = 0x32 and blue 25 = 0x19.
    const pixman_color_t c{0x6464, 0x3232, 0x1919, 0x8080};  // premultiplied, alpha 128
    pixman_image_t* solid = pixman_image_create_solid_fill(&c);
    for (auto _ : state)
        pixman_image_composite32(PIXMAN_OP_OVER, solid, nullptr, screen.image, 0, 0, 0, 0, 0, 0, kW, kH);
    pixman_image_unref(solid);
    SetRate(state, kW * kH);
}

// ---- rescaling a 256x256 sprite to 192x192 ----

constexpr int kSprite = 256, kScaled = 192;

void RescaleOurs(benchmark::State& state, bool bilinear)
{
    // A scale of 256 stands for full size, so 192 gives 256 * 192 / 256 = 192 pixels a side. The
    // target has one spare row and column beyond that.
    Shared sprite(kSprite, kSprite, true), scaled(kScaled + 1, kScaled + 1, true);
    PaintSprite(sprite);
    const Point hot{kSprite / 2, kSprite / 2};
    Extent size{};
    Point outHot{};
    for (auto _ : state) {
        if (bilinear)
            KMX_DrawCanvas_Rescale_Bilinear(sprite.surface, scaled.surface, 192, &hot, &size, &outHot);
        else
            KMX_DrawCanvas_Rescale_Nearest(sprite.surface, scaled.surface, 192, &hot, &size, &outHot);
    }
    // The rate uses the size the rescaler reported, not that of the larger target.
    SetRate(state, double(size.width) * size.height);
}

// The same with the half-size mipmap mixed in (scale 192: half of each).
void TrilinearOurs(benchmark::State& state)
{
    Shared sprite(kSprite, kSprite, true), mip(kSprite / 2, kSprite / 2, true), scaled(kScaled + 1, kScaled + 1, true);
    PaintSprite(sprite);
    PaintSprite(mip);
    // Each hot spot is the centre of its own picture: 128 in the sprite and 64 in the mipmap of
    // half its size.
    const Point hot{kSprite / 2, kSprite / 2}, mipHot{kSprite / 4, kSprite / 4};
    Extent size{};
    Point outHot{};
    for (auto _ : state)
        KMX_DrawCanvas_Rescale_Trilinear(sprite.surface, mip.surface, scaled.surface, 192, &hot, &mipHot, &size, &outHot);
    SetRate(state, double(size.width) * size.height);
}

void RescalePixman(benchmark::State& state, bool bilinear)
{
    Shared sprite(kSprite, kSprite, true), scaled(kScaled, kScaled, true);
    PaintSprite(sprite);
    pixman_transform_t t;
    // pixman's transform leads from target to source, so shrinking needs a factor above 1: 256 /
    // 192 = 1.333 source pixels per target pixel.
    pixman_transform_init_scale(&t, pixman_double_to_fixed(double(kSprite) / kScaled),
                                pixman_double_to_fixed(double(kSprite) / kScaled));
    pixman_image_set_transform(sprite.image, &t);
    pixman_image_set_filter(sprite.image, bilinear ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST, nullptr, 0);
    // SRC overwrites the target without blending, so the loop measures the sampling and the store.
    for (auto _ : state)
        pixman_image_composite32(PIXMAN_OP_SRC, sprite.image, nullptr, scaled.image, 0, 0, 0, 0, 0, 0, kScaled, kScaled);
    SetRate(state, double(kScaled) * kScaled);
}

// ---- a 64x64 sprite turned by 30 degrees with smoothing ----

void RotateOurs(benchmark::State& state)
{
    Shared sprite(64, 64, true);
    PaintSprite(sprite);
    int w = 0, h = 0;
    // At 30 degrees the turned square spans about 64 * (0.866 + 0.5) = 87.4 pixels a side.
    // RotatePixman gets its size from the same call, so both sides fill equally large targets.
    GetRotatedSize(64, 64, 30.0, 1.0, &w, &h);
    Shared target(w, h, true);
    for (auto _ : state)
        RotateSurfaceInto(sprite.surface, target.surface, 30.0, 1);
    SetRate(state, double(w) * h);
}

void RotatePixman(benchmark::State& state)
{
    Shared sprite(64, 64, true);
    PaintSprite(sprite);
    int w = 0, h = 0;
    GetRotatedSize(64, 64, 30.0, 1.0, &w, &h);
    Shared target(w, h, true);
    // Target centre -> origin, turn, origin -> source centre.
    pixman_transform_t t;
    pixman_transform_init_translate(&t, pixman_int_to_fixed(-w / 2), pixman_int_to_fixed(-h / 2));
    // The constant is pi / 180, which turns degrees into radians.
    const double rad = 30.0 * 0.017453292519943295;
    // Each further step is applied after the ones already in the transform, so the calls stand in
    // the order a target point passes through them. The target's centre goes to the origin, stays
    // there in the turn and ends at (32, 32).
    pixman_transform_rotate(&t, nullptr, pixman_double_to_fixed(std::cos(rad)), pixman_double_to_fixed(std::sin(rad)));
    pixman_transform_translate(&t, nullptr, pixman_int_to_fixed(32), pixman_int_to_fixed(32));
    // The transform belongs to the source picture, and pixman samples it through this for each
    // target pixel.
    pixman_image_set_transform(sprite.image, &t);
    pixman_image_set_filter(sprite.image, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    for (auto _ : state)
        pixman_image_composite32(PIXMAN_OP_SRC, sprite.image, nullptr, target.image, 0, 0, 0, 0, 0, 0, w, h);
    SetRate(state, double(w) * h);
}

// One line of the final table: the printed label and the registered names of the two benchmarks it
// compares.
struct Row {
    const char* name;
    const char* ours;
    const char* peer;
};

// One benchmark may serve several rows: sprite/ours is set against both pixman and SDL, and
// bilinear/pixman is also the peer of the trilinear rescale.
const Row kRows[] = {
    {"sprite as the renderer draws it, 640x480 (vs pixman OVER)", "sprite/ours", "sprite/pixman"},
    {"sprite as the renderer draws it, 640x480 (vs SDL blit)", "sprite/ours", "sprite/sdl"},
    {"64x64 sprites as the renderer draws them (vs pixman)", "sprites64/ours", "sprites64/pixman"},
    {"64x64 sprites as the renderer draws them (vs SDL)", "sprites64/ours", "sprites64/sdl"},
    {"blend, per-pixel alpha, through the draw-mode blit", "blend/ours", "blend/pixman"},
    {"solid fill through the per-pixel path (vs pixman)", "fill/ours", "fill/pixman"},
    {"solid fill through the per-pixel path (vs memset)", "fill/ours", "fill/memset"},
    {"opaque rectangle through the renderer's Rect (vs memset)", "rect/ours", "fill/memset"},
    {"opaque rectangle through the renderer's Rect (vs pixman)", "rect/ours", "fill/pixman"},
    {"fill with alpha 128", "alphafill/ours", "alphafill/pixman"},
    {"additive, per-pixel alpha (pixman ADD onto a8r8g8b8)", "additive/ours", "additive/pixman"},
    {"additive, per-pixel alpha (pixman ADD through the alpha)", "additive/ours", "additive/pixman-alpha"},
    {"bilinear rescale 256->192", "bilinear/ours", "bilinear/pixman"},
    {"trilinear rescale 256->192 (vs pixman's bilinear)", "trilinear/ours", "bilinear/pixman"},
    {"nearest rescale 256->192", "nearest/ours", "nearest/pixman"},
    {"smoothed rotation 64x64 by 30 degrees", "rotate/ours", "rotate/pixman"},
};

// Passes everything to the console and keeps each run's rate.
class RateCollector : public benchmark::ConsoleReporter {
public:
    std::map<std::string, std::vector<double>> rates;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            // With repetitions the library also reports aggregates such as the mean; those are
            // skipped so they do not enter the median as if they were measurements. Failed runs
            // are left out as well.
            if (r.run_type != Run::RT_Iteration || r.error_occurred)
                continue;
            const auto it = r.counters.find("Mpix/s");
            if (it != r.counters.end())
                rates[r.run_name.function_name].push_back(it->second.value);
        }
        // The base class still gets the full list, including the runs skipped above, so the normal
        // console output is complete.
        ConsoleReporter::ReportRuns(runs);
    }

    double median(const std::string& name) const
    {
        // find is used because the method is const and must not add an entry; an unknown name
        // gives 0, which main treats as no result.
        const auto it = rates.find(name);
        if (it == rates.end() || it->second.empty())
            return 0;
        // Sorting works on a copy, so the stored rates stay in the order they arrived.
        std::vector<double> v = it->second;
        std::sort(v.begin(), v.end());
        // With five repetitions this is index 2, the middle value. For an even count it is the
        // upper of the two middle values.
        return v[v.size() / 2];
    }
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::RegisterBenchmark("sprite/ours", SpriteOurs, false);
    benchmark::RegisterBenchmark("sprite/sdl", SpriteSdl, false);
    benchmark::RegisterBenchmark("sprite/pixman", SpritePixman, false);
    benchmark::RegisterBenchmark("sprites64/ours", SpriteOurs, true);
    benchmark::RegisterBenchmark("sprites64/sdl", SpriteSdl, true);
    benchmark::RegisterBenchmark("sprites64/pixman", SpritePixman, true);
    benchmark::RegisterBenchmark("blend/ours", BlitOurs, int(DRAWMODE_ALPHA));
    benchmark::RegisterBenchmark("blend/pixman", BlitPixman, PIXMAN_OP_OVER);
    benchmark::RegisterBenchmark("fill/ours", OpaqueFillOurs);
    benchmark::RegisterBenchmark("fill/pixman", OpaqueFillPixman);
    benchmark::RegisterBenchmark("fill/memset", OpaqueFillMemset);
    benchmark::RegisterBenchmark("rect/ours", OpaqueRectOurs);
    benchmark::RegisterBenchmark("alphafill/ours", AlphaFillOurs);
    benchmark::RegisterBenchmark("alphafill/pixman", AlphaFillPixman);
    benchmark::RegisterBenchmark("additive/ours", BlitOurs, int(DRAWMODE_ADDITIVE));
    benchmark::RegisterBenchmark("additive/pixman", BlitPixman, PIXMAN_OP_ADD);
    benchmark::RegisterBenchmark("additive/pixman-alpha", AdditiveAlphaPixman);
    benchmark::RegisterBenchmark("bilinear/ours", RescaleOurs, true);
    benchmark::RegisterBenchmark("bilinear/pixman", RescalePixman, true);
    benchmark::RegisterBenchmark("trilinear/ours", TrilinearOurs);
    benchmark::RegisterBenchmark("nearest/ours", RescaleOurs, false);
    benchmark::RegisterBenchmark("nearest/pixman", RescalePixman, false);
    benchmark::RegisterBenchmark("rotate/ours", RotateOurs);
    benchmark::RegisterBenchmark("rotate/pixman", RotatePixman);

    // Interleaved repetitions unless the command line says otherwise.
    std::vector<char*> args(argv, argv + argc);
    // The argument list holds pointers into these strings, so they are named objects that outlive
    // the call to Initialize.
    std::string reps = "--benchmark_repetitions=5", interleave = "--benchmark_enable_random_interleaving=true",
                minTime = "--benchmark_min_time=0.1";
    // The defaults go right after the program name and before the user's own options. Flags are
    // read in order and the last one wins, so a repetition count given on the command line
    // replaces the 5.
    args.insert(args.begin() + 1, {reps.data(), interleave.data(), minTime.data()});
    int n = int(args.size());
    // Initialize removes the flags it knows and lowers n; whatever remains is reported as an error
    // and ends the program with status 1.
    benchmark::Initialize(&n, args.data());
    if (benchmark::ReportUnrecognizedArguments(n, args.data()))
        return 1;
    RateCollector collector;
    // The collector replaces the usual console reporter, so the rates are gathered while the
    // results are printed.
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();

    std::printf("\n%-52s %12s %12s %8s\n", "operation (median Mpixel/s)", "ours", "peer", "ratio");
    for (const Row& row : kRows) {
        const double ours = collector.median(row.ours), peer = collector.median(row.peer);
        // A filter on the command line may leave one side unmeasured. Skipping such rows also
        // keeps the ratio from dividing by zero.
        if (ours <= 0 || peer <= 0)
            continue;
        // A ratio above 1 means our side is faster: 3000 against 2000 prints 1.50. The peer's name
        // follows because several rows share the same benchmark of ours.
        std::printf("%-52s %12.0f %12.0f %8.2f  (%s)\n", row.name, ours, peer, ours / peer, row.peer);
    }
    return 0;
}
