// The turning planet: one rotation step of the sphere at resolution factors
// 0, 1 and 2 (67, 133 and 265 pixels square), to compare with the redraw
// every 14 ticks (16.7 ms), and the whole surface build of a world at
// factor 2. Items are sphere pixels, so the per-pixel cost reads directly
// against the rotation loop of graphics_rotate_bench (92 x 92 = 8464 pixels).
#include <benchmark/benchmark.h>

#include <vector>

#include "core/runtime/random.h"
#include "game/ui/worlds/planet_sphere.h"
#include "game/ui/worlds/planet_surface.h"

namespace {

// A flat map of W by H cells with a colour image of the same size, and the radius R of the sphere
// it is wrapped on. It keeps no pointer to the generator that made it.
struct World {
    int W, H, R;
    std::vector<int8_t> map;
    std::vector<Color> image;
};

std::vector<uint8_t> Ramp()
{
    // Two leading bytes, then 256 three-byte entries, 770 bytes in all; entry 100 is 100, 155, 50.
    std::vector<uint8_t> m{0, 255};
    for (int p = 0; p < 256; ++p)
        m.insert(m.end(), {uint8_t(p), uint8_t(255 - p), uint8_t(p / 2)});
    return m;
}

World BuildWorld(int f, RandomGen* rng)
{
    // Each factor doubles the lengths: factor 2 gives a 972 x 268 map and radius 132, whose sphere
    // is 2 * 132 + 1 = 265 pixels wide.
    World w{243 << f, 67 << f, 33 << f, {}, {}};
    w.map.assign(size_t(w.W) * w.H, 0);
    w.image.resize(w.map.size());
    // Reseeding here makes each build start from the same random state, whatever the caller's
    // generator did before.
    RandomGen_seed(rng, 0xC0FFEE);
    const TopographyJob job{w.map.data(), w.W, w.H, SurfaceGridFor(false), false, rng};
    const SurfaceType type{0x04, {40, 3, 20, 0}};
    GenerateTopography(job, type);
    static const std::vector<uint8_t> colours = Ramp();
    // An identity table that starts at offset 6: entry 6 + 200 holds 200, and the first six
    // entries stay zero.
    std::vector<uint8_t> xlat(262);
    for (int i = 0; i < 256; ++i)
        xlat[6 + i] = uint8_t(i);
    // The colours must be taken from the elevations before the relief step, which works in place
    // on the same map.
    ColorizeElevation(w.image.data(), w.map.data(), w.W, w.H, false, type,
                      SurfacePalette{colours.data(), colours.size(), xlat.data()}, false);
    ComputeReliefMap(w.map.data(), w.W, w.H);
    return w;
}

void BM_SphereStep(benchmark::State& state)
{
    const int f = int(state.range(0));
    RandomGen* rng = RandomGen_newSeeded(1);
    const World w = BuildWorld(f, rng);
    RandomGen_delete(rng);
    SphereTables t;
    BuildLightTable(t, w.R, 700, -300);
    BuildSphereMap(t, 23, w.H, w.R);
    const std::vector<Color> tex = MakeSphereTexture(w.image.data(), w.W, w.H, false);
    // The input holds pointers into the tables, the texture and the map, so all three must outlive
    // the loop. They are built once, which leaves only the rendering in the timing.
    SphereRenderInput in{&t, tex.data(), {}, w.map.data(), w.W, w.H, 3, false, false, false, 0};
    const int side = SphereSide(w.R);
    std::vector<Color> out(size_t(side) * side);
    int column = 0;
    for (auto _ : state) {
        RenderSphereFrame(in, column, out.data());
        benchmark::DoNotOptimize(out.data());
        // Turns by one map column per frame and wraps at the map's width: at factor 0 column 242
        // is followed by 0.
        column = (column + 1) % w.W;
    }
    state.SetItemsProcessed(state.iterations() * side * side);
}

void BM_BuildWorldSurface(benchmark::State& state)
{
    const int f = int(state.range(0));
    RandomGen* rng = RandomGen_newSeeded(1);
    // Allocation and release of the map, image, tables and texture are part of each timed pass.
    for (auto _ : state) {
        World w = BuildWorld(f, rng);
        SphereTables t;
        BuildLightTable(t, w.R, 700, -300);
        BuildSphereMap(t, 23, w.H, w.R);
        std::vector<Color> tex = MakeSphereTexture(w.image.data(), w.W, w.H, false);
        benchmark::DoNotOptimize(tex.data());
    }
    RandomGen_delete(rng);
}

}  // namespace

BENCHMARK(BM_SphereStep)->ArgName("factor")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildWorldSurface)->ArgName("factor")->Arg(2)->Unit(benchmark::kMillisecond);
