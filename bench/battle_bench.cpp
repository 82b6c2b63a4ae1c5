// The battle engine's hot paths: a two-ship battle flown by the computer
// pilots (unpaced, nothing drawn), the same with a full element pool, the
// per-frame state hash and the collision pass over 150 elements.
#include <benchmark/benchmark.h>

#include "../tests/game/battle/battle_harness.h"
#include "game/battle/collision.h"
#include "game/battle/space_graphics.h"
#include "game/battle/star_field.h"

namespace {

battletest::BattleSetup Setup(uint32_t seed, int frames)
{
    battletest::BattleSetup s;
    s.seed = seed;
    s.sides[0].species = SPECIES_TESSARINE;
    s.sides[1].species = SPECIES_QUENDEL;
    s.maxFrames = frames;
    return s;
}

// Frames of whole battles, started again from a new seed when one ends.
void BM_TwoShipBattleFrames(benchmark::State& state)
{
    if (!battletest::OpenBattleContent()) {
        state.SkipWithError("no default content");
        return;
    }
    int64_t frames = 0;
    uint32_t seed = 1;
    for (auto _ : state) {
        const battletest::BattleRun run = battletest::RunHeadlessBattle(Setup(seed++, 2000));
        frames += run.frames;
    }
    state.counters["frames_per_second"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TwoShipBattleFrames)->Unit(benchmark::kMillisecond);

void FillPool(int)
{
    while (SpawnAsteroid(nullptr)) {
    }
}

void BM_TwoShipBattleFullPoolFrames(benchmark::State& state)
{
    if (!battletest::OpenBattleContent()) {
        state.SkipWithError("no default content");
        return;
    }
    int64_t frames = 0;
    uint32_t seed = 1;
    for (auto _ : state) {
        battletest::BattleSetup s = Setup(seed++, 300);
        s.afterFrame = FillPool;
        const battletest::BattleRun run = battletest::RunHeadlessBattle(s);
        frames += run.frames;
    }
    state.counters["frames_per_second"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TwoShipBattleFullPoolFrames)->Unit(benchmark::kMillisecond);

// A display list of 150 asteroids scattered over the arena.
void SetUpFullArena(void)
{
    GameActivity.store(ACTIVITY_NONE);
    SeedGlobalRandom(3);
    LoadSpaceGraphics();
    ResetDisplayList();
    InitGalaxy();
    while (Element* a = SpawnAsteroid(nullptr)) {
        a->currentLocation = Point{RandomArenaX(), RandomArenaY()};
        a->stateFlags &= ~EF_NEW;
        ApplyElementNextState(a);
    }
}

void BM_HashBattleStatePerFrame(benchmark::State& state)
{
    if (!battletest::OpenBattleContent()) {
        state.SkipWithError("no default content");
        return;
    }
    SetUpFullArena();
    uint32_t sink = 0;
    for (auto _ : state)
        sink ^= BattleStateChecksum();
    benchmark::DoNotOptimize(sink);
    state.counters["elements"] = double(CountLinks(&DisplayList));
    ResetDisplayList();
    FreeSpaceGraphics();
}
BENCHMARK(BM_HashBattleStatePerFrame);

void BM_CollisionPass150Elements(benchmark::State& state)
{
    if (!battletest::OpenBattleContent()) {
        state.SkipWithError("no default content");
        return;
    }
    SetUpFullArena();
    for (auto _ : state) {
        for (Element* e = FirstElement(); e; e = NextElement(e)) {
            e->stateFlags = uint16_t((e->stateFlags & ~(EF_HIT | EF_DYING | EF_NO_COLLIDE)) | EF_PRE_DONE);
            e->nextLocation = Point{int16_t(e->currentLocation.x + 8), int16_t(e->currentLocation.y + 4)};
            e->collisionControl.end = Point{int16_t(e->nextLocation.x >> 2), int16_t(e->nextLocation.y >> 2)};
        }
        for (Element* e = FirstElement(); e; e = NextElement(e))
            if (!(e->stateFlags & (EF_DYING | EF_NO_COLLIDE | EF_HIT)))
                TestElementCollisions(NextElement(e), e, 257, EF_PRE_DONE);
    }
    state.counters["elements"] = double(CountLinks(&DisplayList));
    ResetDisplayList();
    FreeSpaceGraphics();
}
BENCHMARK(BM_CollisionPass150Elements)->Unit(benchmark::kMicrosecond);

}  // namespace
