// What a still screen costs while a player looks at it: the input loop runs
// a screen on a manual clock for ten game seconds with no input, and the
// benchmark counts how often the game thread woke (each delay the clock
// served is one wake-up). A still screen should wake a few times a second;
// a blinking one as often as it blinks.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstring>

#include "core/runtime/alarms.h"
#include "core/runtime/timing.h"
#include "game/ui/input_loop.h"

namespace {

std::atomic<uint32_t> g_nowMs{0};
std::atomic<uint64_t> g_wakeUps{0};

uint32_t ManualTicks(void) { return g_nowMs.load(); }
void ManualDelay(uint32_t ms)
{
    g_nowMs.fetch_add(ms == 0 ? 1 : ms);
    g_wakeUps.fetch_add(1);
}
const ClockSource kManual = {ManualTicks, ManualDelay, nullptr};

constexpr uint32_t kGameMs = 10000;

struct IdleScreen {
    MenuLoopState base;
    TimeCount nextBlink;
    TimeCount blinkTicks;  // 0: nothing on the screen moves
};

int IdleInput(MenuLoopState* state)
{
    auto* s = reinterpret_cast<IdleScreen*>(state);
    if (g_nowMs.load() >= kGameMs)
        return 0;
    if (s->blinkTicks) {
        const TimeCount now = TimeCount_now();
        if (now >= s->nextBlink)
            s->nextBlink = now + s->blinkTicks;
        InputLoop_wakeBy(s->nextBlink);
    }
    return 1;
}

void RunIdleScreen(benchmark::State& st, TimeCount blinkTicks)
{
    Clock_setSource(&kManual);
    Alarm_init();
    for (auto& c : ImmediateInputState)
        c = 0;
    ResetInputSnapshots();
    double wakeUps = 0;
    for (auto _ : st) {
        g_nowMs = 0;
        g_wakeUps = 0;
        IdleScreen screen{{IdleInput}, 0, blinkTicks};
        RunInputLoop(&screen.base, false);
        wakeUps = double(g_wakeUps.load()) * 1000.0 / kGameMs;
    }
    st.counters["wakeups_per_game_second"] = wakeUps;
    Alarm_uninit();
    Clock_setSource(nullptr);
}

void BM_StillScreen(benchmark::State& st) { RunIdleScreen(st, 0); }
BENCHMARK(BM_StillScreen)->Unit(benchmark::kMicrosecond);

// A cursor that changes its shade 16 times a second.
void BM_BlinkingScreen(benchmark::State& st) { RunIdleScreen(st, 52); }
BENCHMARK(BM_BlinkingScreen)->Unit(benchmark::kMicrosecond);

}  // namespace
