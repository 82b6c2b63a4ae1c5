// A hyperspace frame with 16 alien groups around the flagship: processing
// (stars, portals, groups, ambient sprites), the display list's update and
// motion (with the fuel accounting) and its draw list queued onto the screen
// and put on the screen's surface by the renderer, unpaced, at resolution
// factors 0 and 2. Reports frames per second against the 24
// frames/s budget and the primitives drawn per frame against the 0x4000
// commands of the draw queue (each primitive is at least one command; the
// radar adds one per grid line and symbol).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include <memory>

#include "game/hyperspace/hyperspace_harness.h"
#include "bench_screen.h"
#include "game/world/hyperspace_coords.h"
#include "game/hyperspace/quasispace.h"

namespace {

void FillEncounters(void)
{
    ReinitQueue(&GlobData.encounterQueue);
    const Point f = FlagshipUniversePosition();
    for (int i = 0; i < 16; ++i) {
        Encounter* e = EncounterOf(AllocLink(&GlobData.encounterQueue));
        *e = Encounter{};
        e->raceIndex = uint8_t(i % 12 + 3);
        e->sphereX = f.x;
        e->sphereY = f.y;
        e->sphereRadius = 5000;
        e->shipCount = 3;
        e->x = int16_t(f.x + (i % 4) * 12 - 18);
        e->y = int16_t(f.y + (i / 4) * 10 - 15);
        e->logX = UniverseToLogX(e->x);
        e->logY = UniverseToLogY(e->y);
        AppendLink(&GlobData.encounterQueue, &e->link);
    }
}

int DrawnPrimitives(void)
{
    int n = 180;  // the star field
    for (Element* e = FirstElement(); e; e = NextElement(e))
        if (DisplayPrimitives[e->primIndex].kind < PRIM_NOT_DRAWN)
            ++n;
    int stars = 0;
    const Point f = FlagshipUniversePosition();
    const int16_t ax = int16_t(ElementAreaHalfWidth()), ay = int16_t(ElementAreaHalfHeight());
    for (StarRecord* s = FindNextStarInArea(nullptr, &f, ax, ay); s; s = FindNextStarInArea(s, &f, ax, ay))
        ++stars;
    return n + stars + int(CountLinks(&GlobData.encounterQueue)) + 1 + 8;  // radar symbols and grid
}

void HyperspaceFrame(benchmark::State& state)
{
    const int factor = int(state.range(0));
    if (!hypertest::StartGame(factor)) {
        state.SkipWithError("no content");
        return;
    }
    auto screen = std::make_unique<bench::GameScreen>();
    g_optInfiniteFuel = 1;
    PutFlagshipAt(3000, 3000);
    GlobData.shipFacing = 1;
    FillEncounters();
    ReplaceActivityWord(ACTIVITY_HYPERSPACE);
    g_battleSpeed = 0;  // every frame drawn, as the game flies
    hypertest::detail::g_script = [](int f) { return uint8_t((f / 60) % 2 ? BATTLE_LEFT : BATTLE_THRUST); };
    g_playerControl[0] = CONTROL_HUMAN;
    ClearPlayerInputAll();
    PlayerInput[0] = static_cast<PlayerInputContext*>(HMalloc(sizeof(PlayerInputContext)));
    InitPlayerInputContext(PlayerInput[0], &hypertest::detail::kOps, 0);
    MenuLoopState* record = BeginBattle(hypertest::detail::FrameCallback);
    if (!record) {
        state.SkipWithError("the flight did not start");
        return;
    }
    long frames = 0, drawn = 0, most = 0;
    for (auto _ : state) {
        hypertest::detail::g_frame = int(frames);
        const bool flying = BattleFrameUnpaced(record);
        bench::GameScreen::Render();
        if (!flying) {
            state.SkipWithError(GameActivity.load() & START_ENCOUNTER ? "the flight ended at a group" : "the flight ended at a star");
            break;
        }
        // The groups stay around the flagship without touching it: one that
        // comes close is put back 30 units away.
        const Point f = FlagshipUniversePosition();
        for (QueueLink* l = GlobData.encounterQueue.head; l; l = l->succ) {
            Encounter* e = EncounterOf(l);
            if (std::abs(e->x - f.x) < 12 && std::abs(e->y - f.y) < 12) {
                e->x = int16_t(f.x + 30);
                e->logX = UniverseToLogX(e->x);
                if (e->element) {  // made afresh at the new place
                    e->element->lifeSpan = 0;
                    e->element->death = nullptr;
                    e->element->stateFlags |= EF_NO_COLLIDE;
                    e->element = nullptr;
                }
            }
        }
        if (CountLinks(&GlobData.encounterQueue) < 16)
            FillEncounters();
        const int d = DrawnPrimitives();
        drawn += d;
        most = d > most ? d : most;
        ++frames;
    }
    FinishBattle(true);
    ClearPlayerInputAll();
    const double lit = bench::GameScreen::LitPixels();
    screen.reset();
    hypertest::EndGame();
    state.counters["lit_pixels"] = lit;
    state.counters["fps"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
    state.counters["budget_fps"] = 24;
    state.counters["prims_per_frame"] = frames ? double(drawn) / double(frames) : 0;
    state.counters["prims_max"] = double(most);
    state.counters["queue_capacity"] = 0x4000;
}
BENCHMARK(HyperspaceFrame)->Arg(0)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
