// Seeded universes of seed type 3: SeedPlot over 1,000 consecutive seeds
// (no retries), with the time per seed, the failure rate and the largest
// number of placement attempts a successful seed needed. The work budget
// of SeedPlot (g_seedPlotBudgetIdle) is set from these figures.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "core/options/option_globals.h"
#include "game/world/starmap_seeding.h"
#include "game/state/game_globals.h"
#include "game/state/star_data.h"

namespace {

void BM_SeedPlotType3(benchmark::State& state)
{
    const int32_t oldType = g_optSeedType;
    g_optSeedType = 3;
    std::FILE* quiet = std::freopen("/dev/null", "w", stderr);
    (void)quiet;
    int64_t seeds = 0, failures = 0;
    uint32_t maxWork = 0;
    uint64_t totalWork = 0;
    for (auto _ : state) {
        for (int32_t seed = 1000; seed < 2000; ++seed) {
            GlobData.sis.gameSeed = static_cast<uint32_t>(seed);
            DefaaultStarmap(g_starArray);
            InitPlot(g_plotMap);
            SeedStarmap(g_starArray);
            const uint8_t r = SeedPlot(g_plotMap, g_starArray);
            ++seeds;
            totalWork += SeedPlotWorkUsed();
            if (r != SEED_PLOT_DONE)
                ++failures;
            else if (SeedPlotWorkUsed() > maxWork)
                maxWork = SeedPlotWorkUsed();
        }
    }
    g_optSeedType = oldType;
    state.counters["per_seed_us"] =
        benchmark::Counter(double(seeds), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["failure_rate"] = double(failures) / double(seeds);
    state.counters["max_work_of_success"] = maxWork;
    state.counters["mean_work"] = double(totalWork) / double(seeds);
}
BENCHMARK(BM_SeedPlotType3)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
