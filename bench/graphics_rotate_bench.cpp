// Rotating a 64x64 sprite: a new rotated image (target made and filled) and
// the rotation loop alone into a prepared target.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include "graphics/canvas/canvas.h"
#include "graphics/frames/draw_image.h"
#include "graphics/canvas/rotozoom.h"

namespace {

// Times the rotation of one opaque, single-colour 64x64 image in two ways. The first asks for a
// new image on each pass and must delete it again; the second writes into one canvas that is
// reused, at a fixed angle, with smoothing off or on.
KMX_DrawImage* Sprite()
{
    KMX_Canvas* c = KMX_DrawCanvas_New_ForScreen(64, 64, 1);
    SDL_FillRect(c, nullptr, SDL_MapRGBA(c->format, 200, 100, 50, 255));
    return KMX_DrawImage_New(c);
}

void BM_NewRotatedImage(benchmark::State& state)
{
    KMX_DrawImage* image = Sprite();
    int degrees = 0;
    for (auto _ : state) {
        // 23 and 360 share no factor, so the angle visits all 360 whole degrees before it repeats:
        // 23, 46, up to 345, then 8.
        degrees = (degrees + 23) % 360;
        KMX_DrawImage* turned = KMX_DrawImage_New_Rotated(image, degrees);
        benchmark::DoNotOptimize(turned);
        KMX_DrawImage_Delete(turned);
    }
    KMX_DrawImage_Delete(image);
}

void BM_RotateSurfaceInto(benchmark::State& state)
{
    const int smooth = int(state.range(0));
    KMX_DrawImage* image = Sprite();
    // The diagonal of a 64x64 square is about 90.5 pixels, so 92 holds it at any angle.
    KMX_Canvas* target = KMX_DrawCanvas_New_ForScreen(92, 92, 1);
    for (auto _ : state)
        RotateSurfaceInto(image->normal, target, 37.0, smooth);
    KMX_DrawCanvas_Delete(target);
    KMX_DrawImage_Delete(image);
}

}  // namespace

BENCHMARK(BM_NewRotatedImage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RotateSurfaceInto)->ArgName("smooth")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
