// Solar systems: one flight frame in a system of 16 planets (the flagship's
// steering and motion, the positions of the worlds and the contact tests
// against every one of them, and its picture queued onto the screen and put
// on the screen's surface by the renderer) against the 33 ms budget of a
// 30 frames/s flight, and FillOrbits over 10,000 stars with the slowest star reported
// (its placement retries are bounded but not cheap).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>

#include "game/hyperspace/hyperspace_harness.h"
#include "bench_screen.h"
#include "core/runtime/random.h"
#include "game/solarsys/ip_flight.h"
#include "game/world/ip_geometry.h"
#include "game/world/system_generation.h"
#include "game/solarsys/system_view.h"
#include "game/solarsys/world_picture.h"
#include "graphics/frames/context.h"

namespace {

void FlightFrameSixteenWorlds(benchmark::State& state)
{
    if (!hypertest::StartGame(0)) {
        state.SkipWithError("no content");
        return;
    }
    {
    bench::GameScreen screen;
    GraphicsContext* old = SetGraphicsContext(ScreenContext);
    StarRecord star{1752, 1450, MakeStarType(YELLOW_BODY, DWARF_STAR), 0, 0, 0};
    g_currentStar = &star;
    static SystemVisit visit;
    std::memset(&visit, 0, sizeof visit);
    g_systemVisit = &visit;
    visit.generators = GetSystemGeneratorSet(0);
    LoadSystemGraphics();
    PrepareSystem();
    PrepareSystemPictures();
    // Sixteen planets, spread over the whole system.
    visit.sun.moonCount = MAX_PLANETS;
    for (int i = 0; i < MAX_PLANETS; ++i) {
        WorldDesc& p = visit.planets[i];
        p.parent = &visit.sun;
        p.type = uint8_t(i * 3 % 59);
        p.orbitRadius = int16_t(400 + i * 470);
        p.angle = uint16_t(i * 23 & 63);
        p.x = int16_t(p.orbitRadius * SineTable[(p.angle + 16) & 63] >> 14);
        p.y = int16_t(p.orbitRadius * SineTable[p.angle & 63] >> 14);
    }
    MarkPlanetPicturesStale();
    SetFlagshipIpPoint(Point{121, 220});
    SetFlagshipIpLocation(ScreenToIp(FlagshipIpPoint(), WIDEST_VIEW));
    ChooseView();
    PositionPlanets();
    GlobData.autopilotTargetX = GlobData.autopilotTargetY = -1;
    StartIpView();
    int frame = 0;
    for (auto _ : state) {
        // Circle near the bottom of the widest view: always testing, never
        // leaving or zooming.
        const IpControls c{(frame / 20) % 2 ? 1 : 0, true, true};
        RunIpFlightFrame(&visit, c);
        bench::GameScreen::Render();
        if (visit.shownWorlds != visit.planets || visit.sun.orbitRadius != WIDEST_VIEW ||
            ActivityFlagsSet(START_INTERPLANETARY)) {
            state.PauseTiming();
            ClearActivityFlags(START_INTERPLANETARY);
            visit.shownWorlds = visit.planets;
            visit.nearWorld = nullptr;
            SetFlagshipIpPoint(Point{121, 220});
            SetFlagshipIpLocation(ScreenToIp(FlagshipIpPoint(), WIDEST_VIEW));
            ChooseView();
            Velocity_clear(&GlobData.ipVelocity);
            state.ResumeTiming();
        }
        ++frame;
    }
    // The time per iteration is the frame's cost; the budget is 33.3 ms.
    state.counters["budget_us"] = 33333;
    state.counters["lit_pixels"] = bench::GameScreen::LitPixels();
    FreeSolarSysGraphics();
    g_systemVisit = nullptr;
    SetGraphicsContext(old);
    }
    hypertest::EndGame();
}
BENCHMARK(FlightFrameSixteenWorlds)->Unit(benchmark::kMicrosecond);

void FillOrbitsOverTenThousandStars(benchmark::State& state)
{
    InitPlanetTables();
    g_systemRandom = RandomGen_new();
    static SystemVisit visit;
    g_systemVisit = &visit;
    StarRecord star{};
    g_currentStar = &star;
    double worstUs = 0;
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i) {
            star = StarRecord{int16_t(i % 100 * 100), int16_t(i / 100 * 100), MakeStarType(uint8_t(i % 6), uint8_t(i % 3)), 0, 0, 0};
            std::memset(&visit, 0, sizeof visit);
            visit.sun.type = StarSizeOf(star.type);
            for (WorldDesc& p : visit.planets)
                p.parent = &visit.sun;
            RandomGen_seed(g_systemRandom, SeedOfStar(&star));
            const auto t0 = std::chrono::steady_clock::now();
            FillOrbits(&visit, 255, visit.planets, 0);
            const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
            if (us > worstUs)
                worstUs = us;
            benchmark::DoNotOptimize(visit.planets[0].orbitRadius);
        }
    }
    state.counters["worst_star_us"] = worstUs;
    state.counters["stars"] = benchmark::Counter(10000.0 * double(state.iterations()), benchmark::Counter::kIsRate);
    g_systemVisit = nullptr;
    g_currentStar = nullptr;
    RandomGen_delete(g_systemRandom);
    g_systemRandom = nullptr;
}
BENCHMARK(FillOrbitsOverTenThousandStars)->Unit(benchmark::kMillisecond);

}  // namespace
