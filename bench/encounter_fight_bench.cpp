// How the early fights of a new game end when the computer flies the
// flagship as a new game equips it: the GOSTRANE ship at the starbase and
// the OMBERLUX probe met in hyperspace, each fought many times with the
// seeds 1..N (the benchmark's argument), with the escort sent in first and
// with the flagship alone, by the computer as it fights the flagship's
// battles and by a plainer pilot that does not dodge unguided shots.
// Reports how many battles each side won, how many ran out of time, and the
// mean battle length in seconds (24 frames each).
#include <benchmark/benchmark.h>

#include "game/hyperspace/encounter_fight.h"

namespace {

constexpr uint16_t kGostraneRace = 14, kOmberluxRace = 16;

fighttest::Opponent StarbaseGostrane(void)
{
    fighttest::Opponent o;
    o.race = kGostraneRace;
    o.crew = 7;
    o.raceIndexByte = 255;
    o.activity = ACTIVITY_SOLAR_SYSTEM;
    o.battlePlanet = 170;  // the home world the starbase circles
    o.states = {{"PROBE_GOSTRANE_ENCOUNTER", 1}, {"STARBASE_AVAILABLE", 0}};
    return o;
}

fighttest::Opponent OmberluxProbe(void)
{
    fighttest::Opponent o;
    o.race = kOmberluxRace;
    o.activity = ACTIVITY_HYPERSPACE;
    o.battlePlanet = 60;  // a hyperspace meeting draws its planet
    o.states = {{"STARBASE_AVAILABLE", 0}};
    return o;
}

void Measure(benchmark::State& state, const fighttest::Opponent& opponent, fighttest::PlayerOrder order)
{
    const uint8_t control = state.range(1) ? 0x42 : 0x02;
    if (!fighttest::StartFights()) {
        state.SkipWithError("no default content");
        return;
    }
    fighttest::Fight fight;
    fight.opponent = opponent;
    fight.order = order;
    fight.playerControl = control;
    const int battles = int(state.range(0));
    int won = 0, lost = 0, undecided = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        won = lost = undecided = 0;
        frames = 0;
        for (int seed = 1; seed <= battles; ++seed) {
            const fighttest::FightResult r = fighttest::RunFight(fight, uint32_t(seed));
            won += r.won ? 1 : 0;
            lost += r.lost ? 1 : 0;
            undecided += !r.won && !r.lost ? 1 : 0;
            frames += r.frames;
        }
    }
    fighttest::EndFights();
    state.counters["battles"] = battles;
    state.counters["player_won"] = won;
    state.counters["player_lost"] = lost;
    state.counters["undecided"] = undecided;
    state.counters["mean_seconds"] = battles ? double(frames) / battles / 24.0 : 0;
}

void BM_StarbaseGostraneEscortFirst(benchmark::State& state)
{
    Measure(state, StarbaseGostrane(), fighttest::PlayerOrder::EscortsFirst);
}
void BM_StarbaseGostraneFlagshipFirst(benchmark::State& state)
{
    Measure(state, StarbaseGostrane(), fighttest::PlayerOrder::FlagshipFirst);
}
void BM_OmberluxProbeEscortFirst(benchmark::State& state)
{
    Measure(state, OmberluxProbe(), fighttest::PlayerOrder::EscortsFirst);
}
void BM_OmberluxProbeFlagshipFirst(benchmark::State& state)
{
    Measure(state, OmberluxProbe(), fighttest::PlayerOrder::FlagshipFirst);
}

// Arguments: the number of battles; 1 for the game's own computer pilot, 0
// for the plainer one.
#define FIGHT_ARGS ->ArgNames({"battles", "dodging"})->Args({100, 1})->Args({100, 0})->Unit(benchmark::kSecond)->Iterations(1)
BENCHMARK(BM_StarbaseGostraneEscortFirst) FIGHT_ARGS;
BENCHMARK(BM_StarbaseGostraneFlagshipFirst) FIGHT_ARGS;
BENCHMARK(BM_OmberluxProbeEscortFirst) FIGHT_ARGS;
BENCHMARK(BM_OmberluxProbeFlagshipFirst) FIGHT_ARGS;

}  // namespace
