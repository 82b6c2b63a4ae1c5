// The full tournament: every registered fleet species against every one
// (the 625 battles once all 25 are built), computer against computer,
// unpaced and headless. Reports the total time, the slowest battle's frames
// per second and the worst single frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "../tests/game/battle/battle_harness.h"
#include "game/state/game_globals.h"
#include "game/state/game_sound.h"

namespace {

using Clock = std::chrono::steady_clock;

// Each ordered pair of species that loads fights one battle, so two different species meet twice
// with their sides swapped. The benchmark sets g_frameStart just before a battle, and the battle
// harness calls TimeFrame through the afterFrame hook, which measures the interval and moves the
// start on. The worst interval is kept across all battles, while the speed of a battle comes from
// its own total time.
Clock::time_point g_frameStart;
double g_worstFrameMs = 0;

void TimeFrame(int)
{
    const Clock::time_point now = Clock::now();
    const double ms = std::chrono::duration<double, std::milli>(now - g_frameStart).count();
    if (ms > g_worstFrameMs)
        g_worstFrameMs = ms;
    g_frameStart = now;
}

// Finds the species by trying to load each id from 1 up; an id without a ship returns null and is
// skipped. Each ship is freed at once, as only the ids are needed.
std::vector<uint32_t> RegisteredFleetSpecies(void)
{
    std::vector<uint32_t> out;
    for (uint32_t species = 1; species <= FLEET_SPECIES_COUNT; ++species) {
        if (ShipDescriptor* d = LoadShip(species, 0)) {
            out.push_back(species);
            FreeShip(d, 1, 0);
        }
    }
    return out;
}

void BM_FullTournament(benchmark::State& state)
{
    if (!battletest::OpenBattleContent()) {
        state.SkipWithError("no default content");
        return;
    }
    const uint8_t soundFlags = GlobData.SoundFlags;
    GlobData.SoundFlags |= SOUND_FLAG_MUSIC_OFF;  // a headless ditty never ends
    const std::vector<uint32_t> species = RegisteredFleetSpecies();
    double slowestFps = 0;
    int64_t battles = 0, frames = 0, unfinished = 0;
    g_worstFrameMs = 0;
    for (auto _ : state) {
        for (size_t a = 0; a < species.size(); ++a) {
            for (size_t b = 0; b < species.size(); ++b) {
                battletest::BattleSetup setup;
                // With up to 31 species every pair gets its own repeatable seed: a = 0, b = 30
                // gives 31 and a = 1, b = 0 gives 32.
                setup.seed = uint32_t(1 + a * 31 + b);
                setup.sides[0].species = species[a];
                setup.sides[1].species = species[b];
                // Bounds a battle that neither side wins; one that has not ended is counted as
                // unfinished below.
                setup.maxFrames = 12000;
                setup.afterFrame = TimeFrame;
                const Clock::time_point start = Clock::now();
                g_frameStart = start;
                const battletest::BattleRun run = battletest::RunHeadlessBattle(setup);
                const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
                const double fps = seconds > 0 ? run.frames / seconds : 0;
                // The first battle sets the baseline, since no speed could fall below the initial
                // 0.
                if (battles == 0 || fps < slowestFps)
                    slowestFps = fps;
                ++battles;
                frames += run.frames;
                unfinished += run.ended ? 0 : 1;
            }
        }
    }
    GlobData.SoundFlags = soundFlags;
    state.counters["battles"] = double(battles);
    state.counters["frames"] = double(frames);
    state.counters["unfinished"] = double(unfinished);
    state.counters["slowest_battle_fps"] = slowestFps;
    state.counters["worst_frame_ms"] = g_worstFrameMs;
}
// One iteration is already the whole tournament.
BENCHMARK(BM_FullTournament)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
