// The star map: a full repaint (background, fuel disc and return range, the
// grid, every species sphere with its name, the stars, the autopilot line
// and the cursor) queued as the game queues it onto the screen and put on
// the screen's surface by the renderer, at zoom 0 and 4 and resolution
// factors 0 and 2, against the 41.7 ms of one frame; the primitives a repaint and
// a single sphere outline put in the draw queue, against its 0x4000
// commands (each primitive is at least one command).
#include <benchmark/benchmark.h>

#include <memory>

#include "game/hyperspace/hyperspace_harness.h"
#include "bench_screen.h"
#include "game/battle/space_graphics.h"
#include "game/starmap/map_ovals.h"
#include "game/hyperspace/quasispace.h"
#include "game/starmap/starmap_drawing.h"
#include "game/starmap/starmap_view.h"
#include "game/state/kernel_globals.h"
#include "graphics/drawing/drawing_api.h"
#include "graphics/drawing/primitive_list.h"
#include "graphics/frames/context.h"
#include "graphics/frames/drawable.h"

namespace {

uint64_t g_primitives = 0;

void CountingList(const BatchPrimitive* list, uint16_t first, uint32_t flags)
{
    for (uint16_t i = first; i != PRIM_END_OF_LIST; i = GetSuccLink(list[i].links))
        g_primitives += list[i].kind < 8 ? 1 : 0;
    DrawPrimitiveList(list, first, flags);
}

void CountingLine(const Line* line, uint8_t thickness)
{
    ++g_primitives;
    DrawLineSegment(line, thickness);
}

struct MapScene {
    bool ok = false;
    std::unique_ptr<bench::GameScreen> screen;
    explicit MapScene(int factor)
    {
        if (!hypertest::StartGame(factor) || !LoadGlobalGraphics())
            return;
        // The stars' frames, as the kernel loads them before any activity:
        // the last is the dot of the outlines and the autopilot line at
        // factor 2 (a missing one would be a logged failure a dot, inside
        // the timed loop). The factor-2 pictures of a high-resolution pack
        // are not needed here.
        const uint16_t activity = GameActivity.load();
        ReplaceActivityWord(ACTIVITY_NONE);
        LoadSpaceGraphics();
        ReplaceActivityWord(activity);
        if (!LastStarFrame())
            return;
        // The map's window on the screen: the game's space context.
        screen = std::make_unique<bench::GameScreen>();
        // Every fleet known and shown at full strength.
        for (QueueLink* l = GlobData.raceQueue.head; l; l = l->succ) {
            RaceFleet* r = LinkAs<RaceFleet>(l);
            r->known = r->strength ? r->strength : 200;
            r->knownLocationX = r->locationX;
            r->knownLocationY = r->locationY;
        }
        PutFlagshipAt(5000, 5000);
        GlobData.sis.fuel = 4000;
        g_optFuelRange = 3;
        GlobData.autopilotTargetX = 5600;
        GlobData.autopilotTargetY = 5300;
        g_mapCursor = Point{5600, 5300};
        g_mapViewCenter = Point{5000, 5000};
        g_mapDisplayMode = 0;
        g_mapCursorFrame = MiscDataFrame(48);
        g_ovalDrawOps = OvalDrawOps{CountingList, CountingLine};
        ok = true;
    }
    ~MapScene()
    {
        g_ovalDrawOps = DefaultOvalDrawOps();
        screen.reset();
        FreeSpaceGraphics();
        hypertest::EndGame();
    }
};

void BM_FullRepaint(benchmark::State& state)
{
    MapScene scene(int(state.range(1)));
    if (!scene.ok) {
        state.SkipWithError("the generated content is missing");
        return;
    }
    g_mapZoom = int(state.range(0));
    uint64_t calls = 0, primitives = 0, n = 0;
    for (auto _ : state) {
        g_primitives = 0;
        PaintStarMap(0, nullptr);
        bench::GameScreen::Render();
        calls += g_mapPaintCalls;
        primitives += g_primitives;
        ++n;
    }
    state.counters["repaints_per_41.7ms_frame"] =
        benchmark::Counter(double(n) * 0.0417, benchmark::Counter::kIsRate);
    state.counters["draw_calls"] = double(calls) / double(n);
    state.counters["oval_primitives"] = double(primitives) / double(n);
    state.counters["lit_pixels"] = bench::GameScreen::LitPixels();
}
BENCHMARK(BM_FullRepaint)->Args({0, 2})->Args({4, 2})->Args({0, 0})->Args({4, 0})->Unit(benchmark::kMillisecond);

// The outline of a sphere far larger than the window at zoom 4, factor 2,
// whose arc crosses the whole window: only the steps inside the window
// reach the queue.
void BM_LargestSphereOutline(benchmark::State& state)
{
    MapScene scene(2);
    if (!scene.ok) {
        state.SkipWithError("the generated content is missing");
        return;
    }
    const MapWindow m = GetMapWindow();
    const int32_t radius = 60000;
    const Rect32 r{m.wpx / 2 - radius, m.hpx / 2, 2 * radius, 2 * radius};  // its top crosses the middle
    GraphicsContext* old = SetGraphicsContext(SpaceContext);
    uint64_t primitives = 0, n = 0;
    for (auto _ : state) {
        g_primitives = 0;
        DrawClippedOval(&r, 0, 1);
        bench::GameScreen::Render();
        primitives += g_primitives;
        ++n;
    }
    SetGraphicsContext(old);
    state.counters["primitives_per_oval"] = double(primitives) / double(n);
    state.counters["share_of_queue"] = double(primitives) / double(n) / double(0x4000);
}
BENCHMARK(BM_LargestSphereOutline)->Unit(benchmark::kMillisecond);

}  // namespace
