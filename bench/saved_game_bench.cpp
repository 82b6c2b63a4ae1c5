// Saving and loading a full game (27 fleets, 12 escorts, 200 stored ships,
// 14 NPC ships, 18 events, 16 encounters, 64 KiB of scan records) on the
// native file system, against the half second the quick-save notice
// stands; and the loader's throughput over damaged files.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "core/qio/qio.h"
#include "game/saves/save_bytes.h"
#include "game/saves/save_image.h"
#include "game/saves/save_slots.h"
#include "game/hyperspace/hyperspace_encounters.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_activity.h"
#include "game/state/game_globals.h"
#include "game/state/state_files.h"

namespace {

// One full game is built in the program's globals and shared by the three benchmarks: each calls
// Game() before its timed loop, so the setup stays out of the measurement. The constructor mounts
// a fresh temporary directory for saves, then fills the queues, the clock and the scan records.
// Saving and loading go through that directory under separate slot numbers, while the damaged-file
// run encodes the game once and decodes altered copies from memory. The destructor unmounts and
// deletes the directory at program exit.
struct BenchGame {
    std::string root;
    qio_Repository* repo = nullptr;
    qio_DirHandle* dir = nullptr;

    BenchGame()
    {
        // mkdtemp replaces the X's in place, so the template must be a writable array, not a
        // string literal.
        char tmpl[] = "/tmp/vrn_save_bench_XXXXXX";
        root = mkdtemp(tmpl);
        qio_init();
        repo = qio_createRepository(0);
        qio_mountDir(repo, "/", qio_FSTYPE_STDIO, nullptr, nullptr, root.c_str(), nullptr, qio_MOUNT_TOP, nullptr);
        dir = qio_openDir(repo, "/", 0);
        SetSaveDirectory(dir);

        InitQueue(&GlobData.raceQueue, RACE_QUEUE_SIZE, sizeof(RaceFleet));
        for (uint32_t i = 0; i < RACE_QUEUE_SIZE; ++i) {
            // The record is filled before AppendLink joins it to the queue, so assigning the whole
            // record cannot disturb an element that is already linked.
            QueueLink* l = AllocLink(&GlobData.raceQueue);
            *LinkAs<RaceFleet>(l) = RaceFleet{};
            LinkAs<RaceFleet>(l)->speciesId = i + 1;
            LinkAs<RaceFleet>(l)->crew = 10;
            AppendLink(&GlobData.raceQueue, l);
        }
        InitQueue(&GlobData.escortQueue, ESCORT_QUEUE_SIZE, sizeof(ShipFragment));
        InitQueue(&GlobData.shipStoreQueue, SHIP_STORE_SIZE, sizeof(ShipFragment));
        InitQueue(&GlobData.npcShipQueue, NPC_SHIP_QUEUE_SIZE, sizeof(ShipFragment));
        InitQueue(&GlobData.ipGroupQueue, IP_GROUP_QUEUE_SIZE, IP_GROUP_LINK_SIZE);
        InitQueue(&GlobData.encounterQueue, ENCOUNTER_QUEUE_SIZE, ENCOUNTER_LINK_SIZE);
        InitQueue(&GlobData.clock.events, MAX_CLOCK_EVENTS, sizeof(ClockEvent));
        GlobData.sis.gameSeed = 16807;
        // This replaces the whole clock, so the event queue initialised above is passed back in;
        // leaving it out would reset the queue before the events are added.
        GlobData.clock = GameClock{17, 2, 2156, 10, 120, GlobData.clock.events};
        for (unsigned i = 0; i < ESCORT_QUEUE_SIZE; ++i)
            AddShipToQueue(uint16_t(i), &GlobData.escortQueue, 0);
        // The index wraps over 27 species: with 200 ships, 0 to 10 come up eight times and 11 to
        // 26 seven times.
        for (unsigned i = 0; i < SHIP_STORE_SIZE; ++i)
            AddShipToQueue(uint16_t(i % 27), &GlobData.shipStoreQueue, 0);
        for (unsigned i = 0; i < NPC_SHIP_QUEUE_SIZE; ++i)
            AddShipToQueue(uint16_t(i % 27), &GlobData.npcShipQueue, 0);
        for (unsigned i = 0; i < MAX_CLOCK_EVENTS; ++i) {
            QueueLink* l = AllocLink(&GlobData.clock.events);
            *LinkAs<ClockEvent>(l) = ClockEvent{{}, 1, 1, 2157, uint8_t(i)};
            AppendLink(&GlobData.clock.events, l);
        }
        for (unsigned i = 0; i < ENCOUNTER_QUEUE_SIZE; ++i) {
            QueueLink* l = AllocLink(&GlobData.encounterQueue);
            Encounter* e = EncounterOf(l);
            *e = Encounter{};
            e->raceIndex = uint8_t(i);
            e->shipCount = 7;
            AppendLink(&GlobData.encounterQueue, l);
        }
        // 16384 values of 4 bytes make the 64 KiB of scan records.
        StateFile* f = StateFile_open(STARINFO_FILE, "wb");
        for (uint32_t i = 0; i < 16384; ++i)
            StateFile_write(&i, 4, 1, f);
        StateFile_close(f);
        GameActivity = ACTIVITY_HYPERSPACE | START_ENCOUNTER;
    }
    ~BenchGame()
    {
        // The save code must let go of the directory handle before it is closed.
        SetSaveDirectory(nullptr);
        qio_closeDir(dir);
        qio_destroyRepository(repo);
        qio_uninit();
        std::filesystem::remove_all(root);
    }
};

BenchGame& Game()
{
    // The framework may call a benchmark function several times while it settles the iteration
    // count; the static keeps the queues from being filled again.
    static BenchGame game;
    return game;
}

void BM_SaveFullGame(benchmark::State& st)
{
    Game();
    for (auto _ : st)
        benchmark::DoNotOptimize(SaveGame(1, nullptr, "bench"));
}
BENCHMARK(BM_SaveFullGame)->Unit(benchmark::kMillisecond);

void BM_LoadFullGame(benchmark::State& st)
{
    Game();
    SaveGame(2, nullptr, "bench");
    for (auto _ : st) {
        GameActivity = ACTIVITY_HYPERSPACE | START_ENCOUNTER;
        benchmark::DoNotOptimize(LoadGame(2, nullptr));
    }
}
BENCHMARK(BM_LoadFullGame)->Unit(benchmark::kMillisecond);

// Damaged copies of a full save, one byte changed each, through the whole
// decoder and checks.
void BM_LoaderFuzzThroughput(benchmark::State& st)
{
    Game();
    GameActivity = ACTIVITY_HYPERSPACE | START_ENCOUNTER;
    std::vector<uint8_t> file;
    EncodeRunningGame("bench", &file);
    uint32_t seed = 1;
    size_t bytes = 0;
    for (auto _ : st) {
        std::vector<uint8_t> copy = file;
        seed = seed * 1664525u + 1013904223u;
        // Setting the lowest bit keeps the XOR mask from being zero, so the chosen byte really
        // changes. The first seed is 1015568748, whose top byte 60 gives the mask 61.
        copy[seed % copy.size()] ^= uint8_t(seed >> 24 | 1);
        SaveImage image;
        benchmark::DoNotOptimize(DecodeSaveImage(copy.data(), copy.size(), &image, false));
        bytes += copy.size();
    }
    st.SetBytesProcessed(int64_t(bytes));
}
BENCHMARK(BM_LoaderFuzzThroughput);

}  // namespace
