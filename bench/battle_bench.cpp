// The battle engine's hot paths: the frames of a two-ship battle flown by
// the computer pilots (unpaced; each frame's picture queued onto the screen
// and put on the screen's surface by the renderer, as a player pays for it)
// timed apart from the battle's set-up, the same frames with a full element pool, the state hash and the
// collision pass over 150 elements.
#include <benchmark/benchmark.h>

#include <chrono>

#include "../tests/game/battle/battle_harness.h"
#include "bench_screen.h"
#include "game/battle/collision.h"
#include "game/battle/space_graphics.h"
#include "game/battle/star_field.h"

namespace {

// One battle as the game flies it, its set-up (ships, pilots, planet, the
// battle's own start) and its frames timed apart; the per-frame state hash
// of the test harness is left out, as the game takes it only at the end.
struct TimedBattle {
    double setUpSeconds = 0, framesSeconds = 0, finishSeconds = 0;
    int frames = 0;
};

double Seconds(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

TimedBattle RunTimedBattle(uint32_t seed, int maxFrames, void (*afterFrame)(int))
{
    using Clock = std::chrono::steady_clock;
    TimedBattle t;
    const auto start = Clock::now();
    GameActivity.store(ACTIVITY_NONE);
    const uint8_t soundFlags = GlobData.SoundFlags;
    GlobData.SoundFlags = uint8_t(soundFlags | SOUND_FLAG_MUSIC_OFF);
    g_battleSpeed = 0;  // every frame drawn
    SeedGlobalRandom(seed);
    InitSideShipQueues();
    const uint32_t species[2] = {SPECIES_TESSARINE, SPECIES_QUENDEL};
    for (int side = 0; side < 2; ++side) {
        ReinitQueue(&g_sideShipQueues[side]);
        AddBattleShip(side, species[side], 0);
        g_playerControl[side] = CONTROL_COMPUTER_FLIES;
        PlayerInput[side] = NewComputerInputContext(uint16_t(side));
    }
    LoadBattlePlanetFrames(0);
    MenuLoopState* record = BeginBattle(nullptr);
    const auto framesStart = Clock::now();
    if (record) {
        for (int frame = 0; frame < maxFrames; ++frame) {
            ++t.frames;
            const bool fighting = BattleFrameUnpaced(record);
            bench::GameScreen::Render();
            if (!fighting)
                break;
            if (afterFrame)
                afterFrame(frame);
        }
    }
    const auto framesEnd = Clock::now();
    FinishBattle(record != nullptr);
    FreeBattlePlanetFrames();
    ClearPlayerInputAll();
    GameActivity.store(ACTIVITY_NONE);
    GlobData.SoundFlags = soundFlags;
    t.setUpSeconds = Seconds(start, framesStart);
    t.framesSeconds = Seconds(framesStart, framesEnd);
    t.finishSeconds = Seconds(framesEnd, Clock::now());
    return t;
}

// Battle frames alone: each iteration is one whole battle (to its end or
// 2000 frames, from a new seed), but only its frames are timed (the time
// shown is the frames of one battle); the counters give the time of one
// frame and the set-up each battle took besides.
void BattleFrames(benchmark::State& state, int maxFrames, void (*afterFrame)(int))
{
    if (!battletest::OpenBattleContent()) {
        state.SkipWithError("no default content");
        return;
    }
    bench::GameScreen screen;
    int64_t frames = 0;
    double seconds = 0, setUp = 0;
    uint32_t seed = 1;
    for (auto _ : state) {
        const TimedBattle t = RunTimedBattle(seed++, maxFrames, afterFrame);
        state.SetIterationTime(t.framesSeconds);
        frames += t.frames;
        seconds += t.framesSeconds;
        setUp += t.setUpSeconds + t.finishSeconds;
    }
    state.counters["frames_per_second"] = frames ? double(frames) / seconds : 0;
    state.counters["us_per_frame"] = frames ? 1e6 * seconds / double(frames) : 0;
    state.counters["frames_per_battle"] = double(frames) / double(state.iterations());
    state.counters["setup_ms_per_battle"] = 1000 * setUp / double(state.iterations());
    state.counters["lit_pixels"] = bench::GameScreen::LitPixels();
}

void BM_TwoShipBattleFrames(benchmark::State& state) { BattleFrames(state, 2000, nullptr); }
BENCHMARK(BM_TwoShipBattleFrames)->UseManualTime()->Unit(benchmark::kMillisecond);

// A battle's set-up and finish alone (no frame flown).
void BM_TwoShipBattleSetUp(benchmark::State& state)
{
    if (!battletest::OpenBattleContent()) {
        state.SkipWithError("no default content");
        return;
    }
    uint32_t seed = 1;
    for (auto _ : state) {
        const TimedBattle t = RunTimedBattle(seed++, 0, nullptr);
        state.SetIterationTime(t.setUpSeconds + t.finishSeconds);
    }
}
BENCHMARK(BM_TwoShipBattleSetUp)->UseManualTime()->Unit(benchmark::kMillisecond);

void FillPool(int)
{
    while (SpawnAsteroid(nullptr)) {
    }
}

// The same frames with the element pool kept full of asteroids.
void BM_TwoShipBattleFullPoolFrames(benchmark::State& state) { BattleFrames(state, 300, FillPool); }
BENCHMARK(BM_TwoShipBattleFullPoolFrames)->UseManualTime()->Unit(benchmark::kMillisecond);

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
