// Battle groups of a full system (32 groups of 14 ships): storing the
// interplanetary group block when the flagship leaves, and a meeting's round
// trip (a group's ships loaded, the survivors written back, the block
// restored).
#include <benchmark/benchmark.h>

#include "game/hyperspace/hyperspace_harness.h"
#include "game/world/battle_groups.h"
#include "game/state/escort_fleet.h"
#include "game/state/state_files.h"

namespace {

unsigned FourPlanets(void) { return 4; }
uint32_t PlanetAt(unsigned planet) { return 1000u * (planet + 1); }

bool FullSystem(void)
{
    if (!hypertest::StartGame())
        return false;
    g_groupSystemServices = {FourPlanets, PlanetAt};
    g_currentStar = &g_starArray[100];
    ResetGroupFiles(1);
    for (unsigned g = 1; g <= MAX_IP_GROUPS; ++g) {
        ReinitQueue(&GlobData.npcShipQueue);
        for (unsigned s = 0; s < MAX_GROUP_SHIPS; ++s)
            AddShipToQueue(14, &GlobData.npcShipQueue, 0);
        StoreSystemGroups(0, g);
    }
    ReinitQueue(&GlobData.npcShipQueue);
    return LoadSystemGroups(0, 255);
}

void EndSystem(void)
{
    DeleteGroupFiles();
    g_groupSystemServices = {};
    hypertest::EndGame();
}

void BM_StoreAndRestoreGroupBlock(benchmark::State& state)
{
    if (!FullSystem()) {
        state.SkipWithError("no content");
        return;
    }
    for (auto _ : state) {
        StoreSystemGroups(0, 255);
        benchmark::DoNotOptimize(LoadSystemGroups(0, 0));
    }
    state.SetItemsProcessed(state.iterations() * MAX_IP_GROUPS);
    EndSystem();
}
BENCHMARK(BM_StoreAndRestoreGroupBlock);

void BM_MeetingRoundTrip(benchmark::State& state)
{
    if (!FullSystem()) {
        state.SkipWithError("no content");
        return;
    }
    unsigned n = 0;
    for (auto _ : state) {
        LoadSystemGroups(0, n % MAX_IP_GROUPS + 1);
        benchmark::DoNotOptimize(LoadSystemGroups(0, 0));
        ++n;
    }
    EndSystem();
}
BENCHMARK(BM_MeetingRoundTrip);

}  // namespace
