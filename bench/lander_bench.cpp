// The lander's surface frame at resolution factor 2: the surface step (the
// lander, 32 nodes of which half are creatures that roam and chase it, the
// hazards of a violent world) and the drawing of the view (the surface
// picture with its wrap, every object, the lander), against the 20-tick
// frame budget of 23.8 ms.
#include <benchmark/benchmark.h>

#include "game/hyperspace/hyperspace_harness.h"
#include "core/runtime/random.h"
#include "game/lander/lander_resources.h"
#include "game/ui/worlds/orbit_drawing.h"
#include "game/lander/planet_side.h"
#include "game/lander/surface_world.h"
#include "game/ui/worlds/world_render.h"
#include "graphics/drawing/drawing_api.h"
#include "graphics/frames/context.h"
#include "graphics/frames/drawable.h"

namespace {

void SurfaceFrameFactorTwo(benchmark::State& state)
{
    if (!hypertest::StartGame(2)) {
        state.SkipWithError("no content");
        return;
    }
    LoadLanderGraphics();
    const int f = 2;
    SurfaceRules rules;
    rules.factor = f;
    rules.width = SurfaceWidth(false, 0, f);
    rules.height = SurfaceHeight(f);
    rules.mapWidth = rules.width / 4;
    rules.viewWidth = ScreenWidth - (77 << f);
    rules.viewHeight = ScreenHeight - (85 << f);
    rules.godMode = 2;  // the lander lives on for every iteration
    SurfaceWorld w;
    SeedGlobalRandom(99);
    SurfaceWorld_init(&w, rules, SurfaceHooks{}, HazardChancesOf(5, 5, 400, false), 100, rules.width / 2,
                      rules.height / 2, 3);
    for (int i = 0; i < 12; ++i)
        ChangeLanderCrew(&w, 1, 0);
    w.state.inTransit = 0;
    for (int n = 0; n < 32; ++n) {
        const int32_t x = (rules.width / 2 + (n % 8 - 4) * 90 + rules.width) % rules.width;
        const int32_t y = rules.height / 2 + (n / 8 - 2) * 110;
        if (n % 2)
            SurfaceWorld_add(&w, SurfaceNodeObject(SURFACE_LIFE, n, x, y, (n * 7) % 26, 68, 0));
        else
            SurfaceWorld_add(&w, SurfaceNodeObject(SURFACE_MINERAL, n, x, y, 20 + n, n, 0));
    }
    for (SurfaceObject& o : w.objects)
        o.mind.aware = true;

    // The zoomed surface picture and a view of the 3DO window's size.
    WorldRender render;
    render.landerSurface = NewDrawable(0, int(rules.width), int(rules.height), 1);
    GraphicsContext* context = CreateGraphicsContext();
    GraphicsContext* old = SetGraphicsContext(context);
    SetForegroundFrame(GetFirstFrame(render.landerSurface));
    SetForegroundColor(Color{120, 80, 60, 255});
    DrawFilledRectXYWH(0, 0, rules.width, rules.height);
    Drawable* view = NewDrawable(0, rules.viewWidth, rules.viewHeight, 1);
    SetForegroundFrame(GetFirstFrame(view));
    SetClipRect(nullptr);
    WorldRender* savedWorld = g_orbitWorld;
    g_orbitWorld = &render;

    const LanderInput drive{false, true, true, true, false};
    int frame = 0;
    for (auto _ : state) {
        // Circling and firing: turning, moving, shots and creatures in view.
        SurfaceWorld_input(&w, frame % 40 < 20 ? drive : LanderInput{false, false, true, true, false});
        DrawSurfaceView(&w, rules.viewWidth, rules.viewHeight, 0);
        ++frame;
    }
    state.counters["objects"] = double(w.objects.size());
    state.counters["budget_us"] = 23810;

    g_orbitWorld = savedWorld;
    SetGraphicsContext(old);
    DestroyGraphicsContext(context);
    DeleteDrawable(view);
    DeleteDrawable(render.landerSurface);
    render.landerSurface = nullptr;
    FreeLanderGraphics();
    hypertest::EndGame();
}

}  // namespace

BENCHMARK(SurfaceFrameFactorTwo)->Unit(benchmark::kMillisecond);
