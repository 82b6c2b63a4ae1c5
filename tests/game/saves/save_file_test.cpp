#include <algorithm>
#include <array>
#include <csignal>
#include <cstring>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "fakes/log_capture.h"
#include "game/saves/save_fixture.h"
#include "core/text/string_table.h"
#include "game/solarsys/ip_flight.h"
#include "game/saves/save_image.h"
#include "game/world/battle_groups.h"
#include "game/world/ip_groups.h"
#include "game/state/game_clock.h"
#include "game/state/game_events.h"

namespace save_file_test {

using namespace savetest;

namespace {

enum class Place { Hyperspace, Quasispace, SystemFlight, PlanetOrbit, MoonOrbit, Starbase, PendingEncounter };

// A game with something in every saved field; `full` fills every queue.
void FillGame(Place place, bool full, uint32_t seed = 7)
{
    auto next = [&seed](uint32_t mod) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % mod;
    };
    DurUruru& s = GlobData.sis;
    s.logX = 4000 + int32_t(next(1000)) * 4;
    s.logY = 8000 + int32_t(next(1000)) * 4;
    s.resUnits = 12345;
    s.fuel = 4321;
    s.crewEnlisted = 17;
    s.totalElementMass = 40;
    s.totalBioMass = 9;
    for (int i = 0; i < 16; ++i)
        s.moduleSlots[i] = uint8_t(next(23));
    s.numLanders = 2;
    for (auto& a : s.elementAmounts)
        a = uint16_t(next(500));
    std::snprintf(s.shipName, sizeof s.shipName, "Brimhold Wanderer");
    std::snprintf(s.captainName, sizeof s.captainName, "Tallis Venn");
    std::snprintf(s.planetName, sizeof s.planetName, "%s", place >= Place::SystemFlight ? "Quorra IV-b" : "");
    s.difficulty = 2;
    s.extended = 1;
    s.nomad = 1;
    s.gameSeed = 16807;
    GlobData.SoundFlags = 0x25;
    GlobData.crewCost = 4;
    GlobData.fuelCost = 20;
    for (auto& m : GlobData.moduleCost)
        m = uint8_t(next(200));
    GlobData.clock.day = 14;
    GlobData.clock.month = 9;
    GlobData.clock.year = 2157;
    GlobData.clock.tickCount = 33;
    GlobData.clock.dayInTicks = 120;
    GlobData.autopilotTargetX = -1;
    GlobData.autopilotTargetY = 4444;
    GlobData.ipLocationX = 5;
    GlobData.ipLocationY = 6;
    GlobData.ipShipPointX = 400;
    GlobData.ipShipPointY = -800;
    GlobData.shipFacing = 7;
    GlobData.ipVelocity = Velocity{12, -64, 128, 4, 8, 12, 16, -4, 0, 4, 0};

    for (const GameStateField* f = GameStateFields; f->name || f->bits; ++f)
        if (f->name)
            setGameState(f->name, static_cast<int>(f->bits == 32 ? next(1u << 30) * 3 : next(1u << f->bits)));
    // A story group's offset names a record of the group file: none here.
    for (const GameStateField* f = GameStateFields; f->name || f->bits; ++f)
        if (f->name && std::strstr(f->name, "_GRPOFFS"))
            setGameState(f->name, 0);
    setGameState("GLOBAL_FLAGS_AND_DATA", 0);
    setGameState("QUENDEL_SPACE_SIDE", 0);
    setGameState("SEED_TYPE", 0);

    uint16_t word = ACTIVITY_HYPERSPACE;
    switch (place) {
    case Place::Hyperspace: break;
    case Place::Quasispace: setGameState("QUENDEL_SPACE_SIDE", 2); break;
    case Place::SystemFlight: word = ACTIVITY_SOLAR_SYSTEM; break;
    case Place::PlanetOrbit:
    case Place::MoonOrbit:
        word = ACTIVITY_SOLAR_SYSTEM;
        GlobData.ipPlanet = 3;
        GlobData.inOrbit = place == Place::PlanetOrbit ? 1 : 3;
        g_fakeInOrbit = true;
        break;
    case Place::Starbase:
        word = ACTIVITY_SOLAR_SYSTEM | START_ENCOUNTER;
        setGameState("GLOBAL_FLAGS_AND_DATA", 255);
        break;
    case Place::PendingEncounter: word = ACTIVITY_HYPERSPACE | START_ENCOUNTER; break;
    }
    g_fakeInSystem = (word & 0xFF) == ACTIVITY_SOLAR_SYSTEM;
    GameActivity = word;

    RaceFleet* r = GetRaceFleet(7);
    r->allianceState = 1;
    r->strength = 444;
    r->locationX = 1234;
    r->destinationY = -5;
    r->arrivalEvent = 4;

    const unsigned escorts = full ? SAVE_MAX_ESCORTS : 3, stored = full ? SAVE_MAX_STORED_SHIPS : 2;
    for (unsigned i = 0; i < escorts; ++i)
        if (ShipFragment* f = AddShipToQueue(uint16_t(i % 20), &GlobData.escortQueue, 0))
            f->slot = uint8_t(i), f->crew = uint16_t(i + 1);
    for (unsigned i = 0; i < stored; ++i)
        AddShipToQueue(uint16_t(i % 25), &GlobData.shipStoreQueue, 0);
    if (place == Place::PendingEncounter)
        for (unsigned i = 0; i < (full ? SAVE_MAX_NPC_SHIPS : 2u); ++i)
            AddShipToQueue(uint16_t(i % 26), &GlobData.npcShipQueue, 0);

    ReinitQueue(&GlobData.clock.events);
    for (unsigned i = 0; i < (full ? SAVE_MAX_EVENTS : 4u); ++i) {
        QueueLink* l = AllocLink(&GlobData.clock.events);
        ClockEvent* e = LinkAs<ClockEvent>(l);
        e->day = uint8_t(1 + i), e->month = uint8_t(1 + i % 12), e->year = uint16_t(2158 + i), e->eventId = uint8_t(i % 18);
        AppendLink(&GlobData.clock.events, l);
    }
    ReinitQueue(&GlobData.encounterQueue);
    for (unsigned i = 0; i < (full ? SAVE_MAX_ENCOUNTERS : 2u); ++i) {
        QueueLink* l = AllocLink(&GlobData.encounterQueue);
        Encounter* e = EncounterOf(l);
        std::memset(reinterpret_cast<uint8_t*>(e) + sizeof(QueueLink), 0, sizeof(Encounter) - sizeof(QueueLink));
        e->appearCounter = int16_t(i) - 3;
        e->sphereX = int16_t(100 * i), e->sphereY = int16_t(50 * i), e->sphereRadius = 900;
        e->x = int16_t(i * 7), e->y = int16_t(i * 9);
        e->raceIndex = uint8_t(i % 26), e->shipCount = uint8_t(1 + i % 7), e->encounterFlags = 0x40;
        for (int k = 0; k < e->shipCount; ++k)
            e->ships[k] = EncounterShip{uint8_t(i % 26), uint16_t(k + 3), 20, 10};
        e->logX = -400 * int32_t(i), e->logY = 800 * int32_t(i);
        AppendLink(&GlobData.encounterQueue, l);
    }
    // The scan records: the index of the stars, then the records of three
    // systems, all of them taken from.
    const uint32_t index = StarInfoIndexBytes();
    const uint32_t records = full ? 150u : 10u;
    StateFile* f = StateFile_open(STARINFO_FILE, "wb");
    for (uint32_t i = 0; i < index / 4; ++i) {
        const uint32_t w = i == 5     ? index
                           : i == 17  ? index + 3 * WORLD_SCAN_RECORD_SIZE
                           : i == 300 ? index + (records - 2) * WORLD_SCAN_RECORD_SIZE
                                      : 0;
        StateFile_write(&w, 4, 1, f);
    }
    for (uint32_t i = 0; i < records * WORLD_SCAN_RECORD_SIZE / 4; ++i) {
        const uint32_t w = i * 2654435761u;
        StateFile_write(&w, 4, 1, f);
    }
    StateFile_close(f);
    g_currentStar = place == Place::Quasispace ? &g_starArray[QUASI_STAR_BASE + 2] : &g_starArray[5];
}

// Some other game, so that a load has something to replace.
void ScrambleGame(void)
{
    ReplaceActivityWord(ACTIVITY_HYPERSPACE);
    GlobData.sis.resUnits = 1;
    GlobData.clock.year = 2170;
    GlobData.inOrbit = 0;
    setGameState("RINDAK_VISITS", 1);
    setGameState("STARBASE_BULLETS", 99);
    ReinitQueue(&GlobData.escortQueue);
    ReinitQueue(&GlobData.shipStoreQueue);
    ReinitQueue(&GlobData.encounterQueue);
    ReinitQueue(&GlobData.clock.events);
    StateFile_delete(STARINFO_FILE);
    g_currentStar = &g_starArray[9];
}

struct Chunk {
    std::string tag;
    std::string payload;
    uint32_t size;  // as the file states it
};

uint32_t Le32(const std::string& b, size_t at)
{
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}
std::string Le32s(uint32_t v)
{
    return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
}

// Splits a file into its chunks. The summary's size field is not its
// payload length: its payload is the fixed 217 bytes plus the name.
std::vector<Chunk> Split(const std::string& file)
{
    std::vector<Chunk> out;
    size_t at = 4;
    while (at + 8 <= file.size()) {
        Chunk c{file.substr(at, 4), "", Le32(file, at + 4)};
        const size_t len = c.tag == "Summ" ? SUMMARY_FIXED_BYTES + (c.size - SUMMARY_SIZE_BASE) : c.size;
        c.payload = file.substr(at + 8, len);
        at += 8 + len;
        out.push_back(c);
    }
    EXPECT_EQ(at, file.size());
    return out;
}

std::string Join(const std::vector<Chunk>& chunks, bool keepSizes = false)
{
    std::string out = "QZV4";
    for (const Chunk& c : chunks)
        out += c.tag +
               Le32s(keepSizes || c.tag == "Summ" ? c.size : static_cast<uint32_t>(c.payload.size())) + c.payload;
    return out;
}

Chunk* Find(std::vector<Chunk>& chunks, const char* tag)
{
    for (Chunk& c : chunks)
        if (c.tag == tag)
            return &c;
    return nullptr;
}

int LoadBytes(const std::string& b, SaveSummary* s = nullptr)
{
    return LoadGameFromBytes(reinterpret_cast<const uint8_t*>(b.data()), b.size(), s);
}

struct RoundTripCase {
    const char* name;
    Place place;
    bool full;
    uint8_t summaryActivity;
};

class SaveRoundTripTest : public SaveTest, public testing::WithParamInterface<RoundTripCase> {};

TEST_P(SaveRoundTripTest, LoadGivesBackTheSavedGameAndSavesTheSameBytes)
{
    const RoundTripCase& c = GetParam();
    FillGame(c.place, c.full);
    const uint16_t word = GameActivity.load();
    const uint8_t orbit = GlobData.inOrbit;
    const uint64_t before = GameDigest();
    SaveSummary written{};
    ASSERT_EQ(SaveGame(3, &written, "Before the storm"), 1);
    EXPECT_EQ(written.activity, c.summaryActivity);
    EXPECT_STREQ(written.name, "Before the storm");
    const std::string first = SlotBytes(3);

    ScrambleGame();
    ASSERT_NE(GameDigest(), before);
    ASSERT_EQ(LoadGame(3, nullptr), 1);
    EXPECT_EQ(GameDigest(), before);
    EXPECT_EQ(GlobData.inOrbit, orbit);
    const uint16_t expectedPending = (word & 0x04FF) == ACTIVITY_SOLAR_SYSTEM ? word | START_INTERPLANETARY : word;
    EXPECT_EQ(NextActivity.load(), expectedPending);

    GameActivity = word;
    ASSERT_EQ(SaveGame(4, nullptr, "Before the storm"), 1);
    EXPECT_TRUE(SlotBytes(4) == first) << "the second save differs from the first";
}

INSTANTIATE_TEST_SUITE_P(
    Places, SaveRoundTripTest,
    testing::Values(RoundTripCase{"Hyperspace", Place::Hyperspace, false, 3},
                    RoundTripCase{"Quasispace", Place::Quasispace, false, SUMMARY_QUASISPACE},
                    RoundTripCase{"SystemFlight", Place::SystemFlight, false, 4},
                    RoundTripCase{"PlanetOrbit", Place::PlanetOrbit, false, SUMMARY_IN_ORBIT},
                    RoundTripCase{"MoonOrbit", Place::MoonOrbit, false, SUMMARY_IN_ORBIT},
                    RoundTripCase{"Starbase", Place::Starbase, false, SUMMARY_STARBASE},
                    RoundTripCase{"PendingEncounterFullQueues", Place::PendingEncounter, true, 3},
                    RoundTripCase{"HyperspaceFullQueues", Place::Hyperspace, true, 3}),
    [](const testing::TestParamInfo<RoundTripCase>& i) { return std::string(i.param.name); });

TEST_F(SaveTest, GameSavedAtFactorTwoLoadsInLogicalUnitsAtFactorZero)
{
    ResolutionFactor = 2;
    FillGame(Place::Hyperspace, false);
    GlobData.sis.logX = 4000;
    GlobData.sis.logY = 8000;
    GlobData.ipShipPointX = 400;
    EncounterOf(GlobData.encounterQueue.head->succ)->logX = -400;
    ASSERT_EQ(SaveGame(1, nullptr, "scaled"), 1);
    const std::string bytes = SlotBytes(1);
    std::vector<Chunk> chunks = Split(bytes);
    EXPECT_EQ(Le32(chunks[0].payload, 0), 1000u);  // the summary's x, in factor-0 units
    EXPECT_EQ(uint8_t(chunks[0].payload[216]), 2);  // the resolution factor at saving

    ResolutionFactor = 0;
    ScrambleGame();
    ASSERT_EQ(LoadGame(1, nullptr), 1);
    EXPECT_EQ(GlobData.sis.logX, 1000);
    EXPECT_EQ(GlobData.sis.logY, 2000);
    EXPECT_EQ(GlobData.ipShipPointX, 100);
    EXPECT_EQ(GlobData.ipVelocity.vectorX, -16);
    EXPECT_EQ(EncounterOf(GlobData.encounterQueue.head->succ)->logX, -100);
}

// Saved in hyperspace at factor 2 and loaded there: the vector is kept in
// factor-0 units, its fraction, error and step words as they are.
TEST_F(SaveTest, HyperspaceVelocityAtFactorTwoComesBackWhole)
{
    ResolutionFactor = 2;
    FillGame(Place::Hyperspace, false);
    GlobData.ipVelocity = Velocity{12, -64, 128, 5, 8, 31, 16, -1, 10, 1, 3};
    const Velocity saved = GlobData.ipVelocity;
    ASSERT_EQ(SaveGame(23, nullptr, "coasting"), 1);
    ScrambleGame();
    GlobData.ipVelocity = Velocity{};
    ASSERT_EQ(LoadGame(23, nullptr), 1);
    const Velocity& v = GlobData.ipVelocity;
    EXPECT_EQ(v.travelAngle, saved.travelAngle);
    EXPECT_EQ(v.vectorX, saved.vectorX);
    EXPECT_EQ(v.vectorY, saved.vectorY);
    EXPECT_EQ(v.fractX, saved.fractX);
    EXPECT_EQ(v.errorX, saved.errorX);
    EXPECT_EQ(v.incrDirX, saved.incrDirX);
    EXPECT_EQ(v.incrFractX, saved.incrFractX);
    EXPECT_EQ(v.incrFractY, saved.incrFractY);
}

// The file keeps the velocity's vector in 16-bit words of factor 0 units: at
// a higher factor its low bits are below what the format holds, and a load
// gives the vector back rounded toward minus infinity to a multiple of
// 2^factor (the other words come back whole).
TEST_F(SaveTest, HyperspaceVelocityVectorKeepsFactorZeroUnits)
{
    ResolutionFactor = 2;
    FillGame(Place::Hyperspace, false);
    GlobData.ipVelocity = Velocity{12, 5, -7, 130, 8, 31, 16, -1, 10, 1, 3};
    const Velocity saved = GlobData.ipVelocity;
    ASSERT_EQ(SaveGame(23, nullptr, "coasting"), 1);
    GlobData.ipVelocity = Velocity{};
    ASSERT_EQ(LoadGame(23, nullptr), 1);
    EXPECT_EQ(GlobData.ipVelocity.vectorX, 4);
    EXPECT_EQ(GlobData.ipVelocity.vectorY, -8);
    EXPECT_EQ(GlobData.ipVelocity.fractX, saved.fractX);
}

TEST_F(SaveTest, SummarySizeIsTheBaseAndTheNameAndLongNamesAreCut)
{
    FillGame(Place::Hyperspace, false);
    const std::string longName(70, 'n');
    SaveSummary s{};
    ASSERT_EQ(SaveGame(2, &s, longName.c_str()), 1);
    std::vector<Chunk> chunks = Split(SlotBytes(2));
    ASSERT_EQ(chunks[0].tag, "Summ");
    EXPECT_EQ(chunks[0].size, 223u);
    EXPECT_EQ(chunks[0].payload.size(), 217u + 63u);
    EXPECT_EQ(std::string(s.name), longName.substr(0, 63));
    EXPECT_EQ(chunks[1].tag, "GlSt");
    EXPECT_EQ(chunks[1].size, 75u);
    EXPECT_EQ(chunks[2].tag, "GmSt");
    EXPECT_EQ(chunks[2].size, 309u);
    EXPECT_EQ(chunks.back().tag, "Star");

    // A name field of 230 bytes: 63 kept, 7 dropped, and the file reads on.
    chunks[0].size = 230;
    chunks[0].payload = chunks[0].payload.substr(0, 217) + std::string(70, 'x');
    SaveSummary read{};
    ASSERT_EQ(LoadBytes(Join(chunks), &read), 1);
    EXPECT_EQ(std::string(read.name), std::string(63, 'x'));
    ASSERT_EQ(LoadBytes(Join(chunks)), 1);
}

// The summary's flag byte, credits, escorts and devices are read off the
// running game as a save is made, and come back from the file.
TEST_F(SaveTest, SummaryTellsTheLanderTheBombTheCreditsTheEscortsAndTheDevices)
{
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, uint32_t>> state;
        uint8_t flags;
        std::vector<uint8_t> devices;
    } cases[] = {
        {"nothing", {}, 0x00, {}},
        {"shields and every upgrade",
         {{"LANDER_SHIELDS", 0x0B}, {"IMPROVED_LANDER_SPEED", 1}, {"IMPROVED_LANDER_CARGO", 1}, {"IMPROVED_LANDER_SHOT", 1}},
         0x7B,
         {}},
        {"the bomb made ready", {{"VYLLIX_BOMB_STATE", 2}, {"IMPROVED_LANDER_CARGO", 1}}, 0xA0, {}},
        {"the bomb not yet ready", {{"VYLLIX_BOMB_STATE", 1}}, 0x00, {}},
        {"devices in their order",
         {{"MOONBASE_ON_SHIP", 1}, {"PORTAL_SPAWNER_ON_SHIP", 1}, {"QUARREX_CONDITION", 3}, {"EGG_CASE1_ON_SHIP", 1}},
         0x00,
         {0, 9, 19, 27}},
    };
    for (const Case& c : cases) {
        FillGame(Place::Hyperspace, false);
        for (const char* p :
             {"LANDER_SHIELDS", "IMPROVED_LANDER_SPEED", "IMPROVED_LANDER_CARGO", "IMPROVED_LANDER_SHOT",
              "VYLLIX_BOMB_STATE", "PORTAL_SPAWNER_ON_SHIP", "TALKING_PET_ON_SHIP", "HOLLEK_BOMB_ON_SHIP",
              "SUN_DEVICE_ON_SHIP", "ROSY_SPHERE_ON_SHIP", "AQUA_HELIX_ON_SHIP", "CLEAR_SPINDLE_ON_SHIP",
              "QUARREX_CONDITION", "MAIDENS_ON_SHIP", "ZIBBIT_BROADCASTERS_ON_SHIP", "QUOL_BROADCASTERS_ON_SHIP",
              "MEVVIK_PROTECTOR_ON_SHIP", "EGG_CASE0_ON_SHIP", "EGG_CASE1_ON_SHIP", "EGG_CASE2_ON_SHIP",
              "LYSSANE_SHUTTLE_ON_SHIP", "GANZ_BEAST_ON_SHIP", "PORTAL_KEY_ON_SHIP", "TOVVELS_TRIDENT_ON_SHIP",
              "GLOWING_ROD_ON_SHIP", "MOONBASE_ON_SHIP"})
            setGameState(p, 0);
        for (auto [property, value] : c.state)
            setGameState(property, int(value));
        setGameState("SORVANE_CREDIT0", 0x34);
        setGameState("SORVANE_CREDIT1", 0x12);
        SaveSummary made{};
        ASSERT_EQ(SaveGame(3, &made, "summary"), 1) << c.name;
        SaveSummary read{};
        ASSERT_EQ(LoadGame(3, &read), 1) << c.name;
        EXPECT_EQ(read.flags, c.flags) << c.name;
        EXPECT_EQ(read.sorvaneCredit[0] | read.sorvaneCredit[1] << 8, 0x1234) << c.name;
        ASSERT_EQ(read.deviceCount, c.devices.size()) << c.name;
        EXPECT_EQ(std::vector<uint8_t>(read.devices, read.devices + read.deviceCount), c.devices) << c.name;
        std::vector<uint8_t> escorts;
        for (QueueLink* l = GlobData.escortQueue.head; l && escorts.size() < 12; l = l->succ)
            escorts.push_back(LinkAs<ShipFragment>(l)->raceIndex);
        ASSERT_EQ(read.escortCount, escorts.size()) << c.name;
        EXPECT_EQ(std::vector<uint8_t>(read.escortSpecies, read.escortSpecies + read.escortCount), escorts) << c.name;
    }
}

TEST_F(SaveTest, EmptyQueuesWriteNoChunks)
{
    FillGame(Place::Hyperspace, false);
    ReinitQueue(&GlobData.escortQueue);
    ReinitQueue(&GlobData.clock.events);
    ASSERT_EQ(SaveGame(2, nullptr, "x"), 1);
    std::vector<Chunk> chunks = Split(SlotBytes(2));
    EXPECT_EQ(Find(chunks, "ShpQ"), nullptr);
    EXPECT_EQ(Find(chunks, "Evts"), nullptr);
    EXPECT_EQ(Find(chunks, "NpcQ"), nullptr);
    EXPECT_NE(Find(chunks, "StwQ"), nullptr);
}

// Writes that stop after `g_budget` bytes, as on a full disk.
size_t g_budget = 0;
size_t BudgetWrite(const void* buf, size_t size, qio_Stream* stream)
{
    const size_t n = size < g_budget ? size : g_budget;
    g_budget -= n;
    return n ? DefaultSaveFileIo().write(buf, n, stream) : 0;
}

// The new file is on the disk before it takes the slot's name: the sync
// comes while the slot still holds the old game, and a sync that fails
// keeps the old game.
inline std::string g_slotAtSync;
inline int g_syncResult = 0;
inline std::function<std::string()> g_readSlot;
int RecordingSync(qio_Stream* stream)
{
    g_slotAtSync = g_readSlot();
    return g_syncResult ? g_syncResult : DefaultSaveFileIo().sync(stream);
}

TEST_F(SaveTest, SaveIsSyncedBeforeItTakesTheSlotAndAFailedSyncKeepsTheOldGame)
{
    FillGame(Place::Hyperspace, false);
    ASSERT_EQ(SaveGame(5, nullptr, "old game"), 1);
    const std::string old = SlotBytes(5);
    GlobData.sis.resUnits = 778;
    g_readSlot = [this] { return SlotBytes(5); };
    g_saveFileIo.sync = RecordingSync;
    g_syncResult = 0;
    g_slotAtSync.clear();
    ASSERT_EQ(SaveGame(5, nullptr, "new game"), 1);
    EXPECT_EQ(g_slotAtSync, old) << "synced after the slot changed";
    EXPECT_NE(SlotBytes(5), old);
    const std::string next = SlotBytes(5);
    g_syncResult = -1;
    GlobData.sis.resUnits = 779;
    EXPECT_EQ(SaveGame(5, nullptr, "newer game"), 0);
    EXPECT_EQ(SlotBytes(5), next);
    EXPECT_FALSE(FileExistsInDir(g_contentDir, "vrnsave.05.tmp"));
    g_syncResult = 0;
    g_readSlot = nullptr;
}

TEST_F(SaveTest, SaveFailingAtEveryByteKeepsTheOldSlotAndLeavesNoTemporaryFile)
{
    FillGame(Place::Hyperspace, false);
    ASSERT_EQ(SaveGame(5, nullptr, "old game"), 1);
    const std::string old = SlotBytes(5);
    GlobData.sis.resUnits = 777;
    std::vector<uint8_t> next;
    EncodeRunningGame("new game", &next);
    ASSERT_GT(next.size(), 300u);
    g_saveFileIo.write = BudgetWrite;
    for (size_t budget = 0; budget < next.size(); ++budget) {
        g_budget = budget;
        ASSERT_EQ(SaveGame(5, nullptr, "new game"), 0) << budget;
        ASSERT_TRUE(SlotBytes(5) == old) << "slot changed at byte " << budget;
        ASSERT_FALSE(FileExistsInDir(g_contentDir, "vrnsave.05.tmp")) << budget;
    }
    g_budget = next.size();
    ASSERT_EQ(SaveGame(5, nullptr, "new game"), 1);
    SaveSummary s{};
    ASSERT_EQ(LoadGame(5, &s), 1);
    EXPECT_STREQ(s.name, "new game");
    EXPECT_FALSE(FileExistsInDir(g_contentDir, "vrnsave.05.old"));
}

TEST_F(SaveTest, FileCutAnywhereIsRefusedAndTheRunningGameStaysAsItWas)
{
    FillGame(Place::PendingEncounter, false);
    ASSERT_EQ(SaveGame(6, nullptr, "whole"), 1);
    const std::string whole = SlotBytes(6);
    ScrambleGame();
    const uint64_t running = GameDigest();
    const uint16_t pending = NextActivity.load();
    // Every chunk boundary and every byte between them.
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        ASSERT_EQ(LoadBytes(whole.substr(0, cut)), 0) << cut;
    }
    EXPECT_EQ(GameDigest(), running);
    EXPECT_EQ(NextActivity.load(), pending);
    ASSERT_EQ(LoadBytes(whole), 1);
}

struct HostileCase {
    const char* name;
    void (*mutate)(std::vector<Chunk>& chunks);
    // What the log must say, where another rule could refuse the file too.
    const char* logged = "";
};

std::string Ships(unsigned count, uint8_t race = 1)
{
    std::string s;
    for (unsigned i = 0; i < count; ++i)
        s += std::string{char(race), 0, 5, char(race), char(i), 3, 0, 3, 0, 1, 1};
    return s;
}

void SetOrAdd(std::vector<Chunk>& c, const char* tag, const std::string& payload)
{
    Chunk* at = Find(c, tag);
    if (!at) {
        c.insert(c.end() - 1, Chunk{tag, payload, 0});
        return;
    }
    at->payload = payload;
}

void SetWord(std::string& b, size_t at, uint16_t v)
{
    b[at] = char(v);
    b[at + 1] = char(v >> 8);
}
void SetLong(std::string& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char(v >> (8 * i));
}
void SetStar(std::vector<Chunk>& c, int16_t x, int16_t y)
{
    std::string& p = Find(c, "Star")->payload;
    SetWord(p, 0, uint16_t(x));
    SetWord(p, 2, uint16_t(y));
}
std::string Event(uint8_t day, uint8_t month, uint16_t year, uint8_t id)
{
    return std::string{char(day), char(month), char(year), char(year >> 8), char(id)};
}

const HostileCase kHostile[] = {
    {"RaceIndexPastTheQueue", [](std::vector<Chunk>& c) { Find(c, "RacQ")->payload[0] = 27; }},
    {"ThirteenEscorts", [](std::vector<Chunk>& c) { SetOrAdd(c, "ShpQ", Ships(13)); }},
    {"TwoHundredAndOneStoredShips", [](std::vector<Chunk>& c) { SetOrAdd(c, "StwQ", Ships(201)); }},
    {"FifteenNpcShips", [](std::vector<Chunk>& c) { SetOrAdd(c, "NpcQ", Ships(15)); }},
    {"ShipOfRace27", [](std::vector<Chunk>& c) { SetOrAdd(c, "ShpQ", Ships(1, 27)); }},
    {"ShipChunkNotWholeShips", [](std::vector<Chunk>& c) { SetOrAdd(c, "ShpQ", Ships(2) + "x"); }},
    // A ship is made of its race and takes its race index after: one saved
    // with two would be saved again as the other species.
    {"EscortOfTwoRaces",
     [](std::vector<Chunk>& c) { SetOrAdd(c, "ShpQ", Ships(2) + std::string{2, 0, 5, 3, 2, 3, 0, 3, 0, 1, 1}); }},
    {"StoredShipOfTwoRaces",
     [](std::vector<Chunk>& c) { SetOrAdd(c, "StwQ", std::string{9, 0, 5, 1, 0, 3, 0, 3, 0, 1, 1}); }},
    {"NineteenEvents", [](std::vector<Chunk>& c) { SetOrAdd(c, "Evts", std::string(19 * 5, '\1')); }},
    {"UnknownEvent", [](std::vector<Chunk>& c) { SetOrAdd(c, "Evts", std::string{1, 1, char(0x6E), 8, 18}); }},
    {"SeventeenEncounters", [](std::vector<Chunk>& c) { SetOrAdd(c, "Enct", std::string(17 * 65, '\0')); }},
    {"EncounterRace27",
     [](std::vector<Chunk>& c) {
         std::string e(65, '\0');
         e[12] = 27;
         SetOrAdd(c, "Enct", e);
     }},
    {"EncounterOfEightShips",
     [](std::vector<Chunk>& c) {
         std::string e(65, '\0');
         e[13] = 8;
         SetOrAdd(c, "Enct", e);
     }},
    {"EncounterShipRace27",
     [](std::vector<Chunk>& c) {
         std::string e(65, '\0');
         e[13] = 1;
         e[15] = 27;
         SetOrAdd(c, "Enct", e);
     }},
    {"GlobalRecordOf74Bytes", [](std::vector<Chunk>& c) { Find(c, "GlSt")->payload.resize(74); }},
    {"MonthThirteen", [](std::vector<Chunk>& c) { Find(c, "GlSt")->payload[34] = 13; }},
    {"ResumePlanetOutsideTheSystem", [](std::vector<Chunk>& c) { Find(c, "GlSt")->payload[55] = 17; }},
    {"GameStateOf156Bytes", [](std::vector<Chunk>& c) { Find(c, "GmSt")->payload.resize(156); }},
    {"GameStateOf400Bytes", [](std::vector<Chunk>& c) { Find(c, "GmSt")->payload.resize(400); }},
    {"GameStateOf312Bytes", [](std::vector<Chunk>& c) { Find(c, "GmSt")->payload.resize(312); }},
    {"NoGlobalRecord", [](std::vector<Chunk>& c) { c.erase(c.begin() + 1); }},
    {"ScanNotWholeWords", [](std::vector<Chunk>& c) { SetOrAdd(c, "Scan", "123456"); }},
    // Scan records without the whole index of the stars: no world's records
    // could be read or kept for the rest of the game.
    {"ScanOfNoBytes", [](std::vector<Chunk>& c) { SetOrAdd(c, "Scan", ""); }},
    {"ScanCutInsideTheIndex",
     [](std::vector<Chunk>& c) { SetOrAdd(c, "Scan", std::string(StarInfoIndexBytes() - 4, '\0')); }},
    {"SummarySizeBelowItsBase", [](std::vector<Chunk>& c) { c[0].size = 159; }},
    // Values the load screen and the game take from a file are bounded.
    {"StarAtTheEndMarkersHeight", [](std::vector<Chunk>& c) { SetStar(c, 100, 19999); }},
    {"StarPastTheMapsEdge", [](std::vector<Chunk>& c) { SetStar(c, 10000, 40); }},
    {"SystemSaveNamingNoStar",
     [](std::vector<Chunk>& c) {
         SetWord(Find(c, "GlSt")->payload, 31, ACTIVITY_SOLAR_SYSTEM);
         SetStar(c, 0, 0);
     }},
    {"SystemSaveWithoutItsStarChunk",
     [](std::vector<Chunk>& c) {
         SetWord(Find(c, "GlSt")->payload, 31, ACTIVITY_SOLAR_SYSTEM);
         c.erase(c.end() - 1);
         c.push_back(Chunk{"Xtra", "", 0});  // the file still ends whole
     }},
    {"SystemSaveOnAPointWithoutAStar",
     [](std::vector<Chunk>& c) {
         SetWord(Find(c, "GlSt")->payload, 31, ACTIVITY_SOLAR_SYSTEM);
         SetStar(c, 1, 1);
     }},
    {"FlagshipAtTheTopOfThirtyTwoBits", [](std::vector<Chunk>& c) { SetLong(c[0].payload, 0, 0x7FFFFFFF); }},
    {"FlagshipAtTheBottomOfThirtyTwoBits", [](std::vector<Chunk>& c) { SetLong(c[0].payload, 4, 0x80000000u); }},
    {"FlagshipOffTheMapsEdge", [](std::vector<Chunk>& c) { SetLong(c[0].payload, 0, 10001 * 16); }},
    {"SummaryEscortOfRace27", [](std::vector<Chunk>& c) { c[0].payload[188] = 27; }},
    {"SummaryInMonthThirteen", [](std::vector<Chunk>& c) { c[0].payload[181] = 13; }},
    {"EncounterFarOffTheMap",
     [](std::vector<Chunk>& c) {
         std::string e(65, '\0');
         SetLong(e, 57, 0x7FFFFFF0);
         SetOrAdd(c, "Enct", e);
     }},
    // A misdated event list: no event dated on no day of the game is taken.
    {"EventOnTheThirtyFirstOfFebruary", [](std::vector<Chunk>& c) { SetOrAdd(c, "Evts", Event(31, 2, 2158, 1)); }},
    {"EventOnDayZero", [](std::vector<Chunk>& c) { SetOrAdd(c, "Evts", Event(0, 3, 2158, 1)); }},
    {"EventInMonthThirteen", [](std::vector<Chunk>& c) { SetOrAdd(c, "Evts", Event(1, 13, 2158, 1)); }},
    {"EventInYearZero", [](std::vector<Chunk>& c) { SetOrAdd(c, "Evts", Event(1, 3, 0, 1)); }},
    {"EventInYear65535", [](std::vector<Chunk>& c) { SetOrAdd(c, "Evts", Event(1, 3, 65535, 1)); }},
    {"ClockInYear65535", [](std::vector<Chunk>& c) { SetWord(Find(c, "GlSt")->payload, 35, 65535); }},
    {"ClockInYearZero", [](std::vector<Chunk>& c) { SetWord(Find(c, "GlSt")->payload, 35, 0); }},
    {"ClockOnTheThirtiethOfFebruary",
     [](std::vector<Chunk>& c) {
         Find(c, "GlSt")->payload[33] = 30;
         Find(c, "GlSt")->payload[34] = 2;
     }},
    // A game saved is none asking to end, and no lost game: either would end
    // the loaded game at once with no word why.
    {"ActivityAskingToEndTheGame",
     [](std::vector<Chunk>& c) { SetWord(Find(c, "GlSt")->payload, 31, ACTIVITY_HYPERSPACE | CHECK_ABORT); }},
    {"ActivityWordFFFF", [](std::vector<Chunk>& c) { SetWord(Find(c, "GlSt")->payload, 31, 0xFFFF); }},
    // The end of the game with an encounter's talk asked for: the talk, then
    // the ending and the credits. No game is saved there.
    {"TheGamesEndWithATalk",
     [](std::vector<Chunk>& c) { SetWord(Find(c, "GlSt")->payload, 31, ACTIVITY_GAME_END | START_ENCOUNTER); }},
    {"TheGamesEndWithASystemToEnter",
     [](std::vector<Chunk>& c) { SetWord(Find(c, "GlSt")->payload, 31, ACTIVITY_GAME_END | START_INTERPLANETARY); }},
    {"TheLostGamesCrew", [](std::vector<Chunk>& c) { SetWord(c[0].payload, 16, CREW_GAME_LOST); }},
    {"BattleGroupOfRace27",
     [](std::vector<Chunk>& c) {
         SetOrAdd(c, "BtGp", std::string{1, 0, 0, 0, 0, 0, 0, 1, 1, 0x6E, 8, 1, 27, 0});
     }},
    // A tag one bit, or one byte, off a tag of ours is that chunk damaged:
    // passed over as another version's chunk, what it holds would be lost.
    {"EscortsTagOneBitOff", [](std::vector<Chunk>& c) { Find(c, "ShpQ")->tag = "RhpQ"; },
     "the chunk tag RhpQ is the tag ShpQ damaged"},
    {"ScanTagOneBitOff", [](std::vector<Chunk>& c) { Find(c, "Scan")->tag = "Rcan"; }},
    {"EventsTagOneByteOff", [](std::vector<Chunk>& c) { Find(c, "Evts")->tag = "Evt!"; }},
    {"StoryGroupTagOneBitOff",
     [](std::vector<Chunk>& c) {
         c.insert(c.end() - 1, Chunk{"BtGq", std::string{1, 0, 0, 0, 0, 0, 0, 1, 1, 0x6E, 8, 0}, 0});
     }},
    // Damaged in more than one byte: random bytes over the tag, two letters
    // overwritten, a zeroed tag.
    {"ScanTagFourRandomBytes", [](std::vector<Chunk>& c) { Find(c, "Scan")->tag = "\xf3\xa3\x12\x22"; },
     "the chunk tag 2212A3F3 is not four letters or digits"},
    {"EscortsTagTwoLettersOff", [](std::vector<Chunk>& c) { Find(c, "ShpQ")->tag = "zzpQ"; },
     "the chunk tag zzpQ is the tag IGpQ or ShpQ damaged"},
    {"StoryGroupTagTwoLettersOff",
     [](std::vector<Chunk>& c) {
         c.insert(c.end() - 1, Chunk{"zzGp", std::string{1, 0, 0, 0, 0, 0, 0, 1, 1, 0x6E, 8, 0}, 0});
     }},
    {"EventsTagZeroed", [](std::vector<Chunk>& c) { Find(c, "Evts")->tag = std::string(4, '\0'); }},
    // A tag of ours with the case of its letters changed: far from the tag
    // byte for byte, yet that chunk damaged, not another version's.
    {"ScanTagCaseFlipped", [](std::vector<Chunk>& c) { Find(c, "Scan")->tag = "sCAN"; },
     "the chunk tag sCAN is the tag Scan damaged"},
    {"EscortsTagCaseFlipped", [](std::vector<Chunk>& c) { Find(c, "ShpQ")->tag = "sHPq"; },
     "the chunk tag sHPq is the tag ShpQ damaged"},
    {"EventsTagInCapitals", [](std::vector<Chunk>& c) { Find(c, "Evts")->tag = "EVTS"; }},
    {"StoryGroupTagCaseFlipped",
     [](std::vector<Chunk>& c) {
         c.insert(c.end() - 1, Chunk{"bTgP", std::string{1, 0, 0, 0, 0, 0, 0, 1, 1, 0x6E, 8, 0}, 0});
     }},
    // A chunk twice with different bytes: the game cannot tell which holds.
    {"TwoDifferentEscortChunks", [](std::vector<Chunk>& c) { c.insert(c.end() - 1, Chunk{"ShpQ", Ships(2), 0}); },
     "it holds two different ShpQ chunks"},
    {"TwoDifferentScanChunks",
     [](std::vector<Chunk>& c) {
         Chunk other = *Find(c, "Scan");
         other.payload.back() = char(other.payload.back() ^ 1);
         c.insert(c.end() - 1, other);
     },
     "it holds two different Scan chunks"},
    {"TwoDifferentGlobalRecords",
     [](std::vector<Chunk>& c) {
         Chunk other = *Find(c, "GlSt");
         other.payload[1] = char(other.payload[1] + 1);
         c.insert(c.end() - 1, other);
     },
     "it holds two different GlSt chunks"},
    {"TwoDifferentEventChunks", [](std::vector<Chunk>& c) { c.insert(c.end() - 1, Chunk{"Evts", Event(1, 3, 2158, 1), 0}); },
     "it holds two different Evts chunks"},
    {"TwoDifferentStarChunks",
     [](std::vector<Chunk>& c) {
         Chunk other = c.back();
         SetWord(other.payload, 0, 1234);
         c.push_back(other);
     },
     "it holds two different Star chunks"},
};

class SaveHostileTest : public SaveTest, public testing::WithParamInterface<HostileCase> {};

TEST_P(SaveHostileTest, BadFileIsRefusedAndTheRunningGameStaysAsItWas)
{
    FillGame(Place::Hyperspace, false);
    ASSERT_EQ(SaveGame(7, nullptr, "good"), 1);
    std::vector<Chunk> chunks = Split(SlotBytes(7));
    GetParam().mutate(chunks);
    ScrambleGame();
    const uint64_t running = GameDigest();
    LogCapture log;
    WriteSlot(8, Join(chunks));
    EXPECT_EQ(LoadGame(8, nullptr), 0);
    EXPECT_EQ(GameDigest(), running);
    EXPECT_NE(log.text(), "");
    EXPECT_TRUE(log.contains(GetParam().logged)) << log.text();
}

INSTANTIATE_TEST_SUITE_P(Files, SaveHostileTest, testing::ValuesIn(kHostile),
                         [](const testing::TestParamInfo<HostileCase>& i) { return std::string(i.param.name); });

// A chunk that stands twice, whole, in a file is one chunk repeated: every
// chunk of a game, repeated right after itself, is taken once with a word
// in the log, and the game loaded is the file's without the repeat and
// saves as it.
TEST_F(SaveTest, EveryChunkRepeatedWholeIsTakenOnce)
{
    FillGame(Place::Hyperspace, false);
    ASSERT_EQ(SaveGame(7, nullptr, "repeats"), 1);
    const std::string first = SlotBytes(7);
    const std::vector<Chunk> whole = Split(first);
    ScrambleGame();
    ASSERT_EQ(LoadGame(7, nullptr), 1);
    const uint64_t game = GameDigest();
    for (size_t i = 0; i < whole.size(); ++i) {
        SCOPED_TRACE(whole[i].tag);
        std::vector<Chunk> chunks = whole;
        chunks.insert(chunks.begin() + long(i) + 1, chunks[i]);
        ScrambleGame();
        WriteSlot(8, Join(chunks));
        LogCapture log;
        ASSERT_EQ(LoadGame(8, nullptr), 1) << log.text();
        EXPECT_TRUE(log.contains("is in the saved game twice; it is taken once")) << log.text();
        EXPECT_EQ(GameDigest(), game);
        ASSERT_EQ(SaveGame(9, nullptr, "repeats"), 1);
        EXPECT_TRUE(SlotBytes(9) == first) << "the next save differs from the file without the repeat";
    }
}

// A chunk of a later version, its tag four letters or digits three or more
// bytes from every tag of ours, is passed over with a line in the log, and
// the game is the file's without it.
TEST_F(SaveTest, AnotherVersionsChunkIsSkipped)
{
    FillGame(Place::Hyperspace, false);
    ASSERT_EQ(SaveGame(7, nullptr, "later"), 1);
    const std::string plain = SlotBytes(7);
    ScrambleGame();
    ASSERT_EQ(LoadGame(7, nullptr), 1);
    const uint64_t game = GameDigest();
    for (const char* tag : {"Xtra", "S999", "0000", "zzzz"}) {
        SCOPED_TRACE(tag);
        std::vector<Chunk> chunks = Split(plain);
        auto evts = chunks.begin();
        while (evts != chunks.end() && evts->tag != "Evts")
            ++evts;
        ASSERT_NE(evts, chunks.end());
        chunks.insert(evts + 1, Chunk{tag, "0123456789", 0});
        ScrambleGame();
        LogCapture log;
        ASSERT_EQ(LoadBytes(Join(chunks)), 1) << log.text();
        EXPECT_TRUE(log.contains("Skipping chunk of tag")) << log.text();
        EXPECT_EQ(GameDigest(), game);
    }
}

TEST_F(SaveTest, ChunksLargerThanSixteenBitsStayInStep)
{
    FillGame(Place::Hyperspace, false);
    ASSERT_EQ(SaveGame(9, nullptr, "big"), 1);
    std::vector<Chunk> chunks = Split(SlotBytes(9));
    // The index and 630 whole records: more than 16 bits of length.
    std::string scan(StarInfoIndexBytes() + 630 * WORLD_SCAN_RECORD_SIZE, '\0');
    ASSERT_GT(scan.size(), 0xFFFFu);
    for (size_t i = StarInfoIndexBytes(); i < scan.size(); ++i)
        scan[i] = char(i * 7);
    SetOrAdd(chunks, "Scan", scan);
    chunks.insert(chunks.end() - 1, Chunk{"Xtra", std::string(70001, 'q'), 0});
    LogCapture log;
    ScrambleGame();
    ASSERT_EQ(LoadBytes(Join(chunks)), 1);
    StateFile* f = StateFile_get(STARINFO_FILE);
    ASSERT_EQ(f->length, scan.size());
    EXPECT_EQ(std::memcmp(f->data, scan.data(), scan.size()), 0);
    EXPECT_EQ(g_currentStar, &g_starArray[5]);  // the star chunk after them was read
}

// Scan records the game cannot use (not whole words, or without the whole
// index of the stars) are left out of a save, and the loaded game starts an
// empty index: what the player takes from a world afterwards is kept, saved
// and loaded again.
TEST_F(SaveTest, AGameSavedWithDamagedScanRecordsKeepsTheScansTakenAfterItsLoad)
{
    const struct {
        const char* name;
        uint32_t bytes;
    } cases[] = {
        {"a word and two bytes past the index", StarInfoIndexBytes() + 6},
        {"cut inside the index", StarInfoIndexBytes() - 8},
        {"empty", 0},
    };
    static const uint8_t moons[2] = {1, 0};
    const WorldScanPlace moon{40, 0, 0, 2, moons};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FillGame(Place::Hyperspace, false);
        StateFile* f = StateFile_get(STARINFO_FILE);
        WriteStateFile(STARINFO_FILE, std::vector<uint8_t>(f->data, f->data + c.bytes));
        LogCapture log;
        ASSERT_EQ(SaveGame(13, nullptr, "damaged scans"), 1);
        std::vector<Chunk> chunks = Split(SlotBytes(13));
        EXPECT_EQ(Find(chunks, "Scan"), nullptr);
        EXPECT_TRUE(log.contains("Unexpected Star Info length!"));

        ScrambleGame();
        ASSERT_EQ(LoadGame(13, nullptr), 1);
        ASSERT_EQ(StateFile_get(STARINFO_FILE)->length, StarInfoIndexBytes());
        WorldScanData taken{};
        taken.retrievedMasks[1] = 0x15;
        taken.nodes[1][4] = 9;
        ASSERT_TRUE(SaveWorldScanInfo(moon, taken));
        ASSERT_EQ(SaveGame(13, nullptr, "scans kept"), 1);
        ScrambleGame();
        ASSERT_EQ(LoadGame(13, nullptr), 1);
        WorldScanData back{};
        ASSERT_TRUE(LoadWorldScanInfo(moon, &back));
        EXPECT_EQ(back.retrievedMasks[1], 0x15u);
        EXPECT_EQ(back.nodes[1][4], 9);
    }
}

// The scan records' index of a saved game: an entry that names no whole
// record past the index, or that two stars share, is cleared at the load
// with a word in the log (that star counts as unscanned), the others stay;
// scans taken after the load are kept through a save and a load, each star
// in records of its own.
const uint8_t kTwoPlanetsFirstWithAMoon[2] = {1, 0};
const WorldScanPlace kScannedMoon{40, 0, 0, 2, kTwoPlanetsFirstWithAMoon};
const WorldScanPlace kScannedPlanet{3, 1, -1, 2, kTwoPlanetsFirstWithAMoon};
const WorldScanPlace kUnscannedPlanet{41, 1, -1, 2, kTwoPlanetsFirstWithAMoon};

WorldScanData Scan(uint32_t mask, uint8_t node)
{
    WorldScanData d{};
    d.retrievedMasks[2] = mask;
    d.nodes[2][7] = node;
    return d;
}

uint32_t IndexEntryOf(const std::string& scan, unsigned star) { return Le32(scan, 4 * star); }
uint32_t RunningIndexEntry(unsigned star)
{
    const StateFile* f = StateFile_get(STARINFO_FILE);
    return f->data[4 * star] | f->data[4 * star + 1] << 8 | f->data[4 * star + 2] << 16 |
           uint32_t(f->data[4 * star + 3]) << 24;
}

struct ScanIndexCase {
    const char* name;
    void (*mutate)(std::string& scan);
    bool moonCleared, planetCleared;
};

const ScanIndexCase kScanIndex[] = {
    {"ValidIndex", [](std::string&) {}, false, false},
    {"EntryInsideTheIndex", [](std::string& p) { SetLong(p, 4 * 3, 8); }, false, true},
    {"EntryPastTheRecords", [](std::string& p) { SetLong(p, 4 * 3, uint32_t(p.size())); }, false, true},
    {"EntryOnTheLastWordOfTheRecords", [](std::string& p) { SetLong(p, 4 * 3, uint32_t(p.size() - 4)); }, false,
     true},
    {"EntryInsideARecord",
     [](std::string& p) { SetLong(p, 4 * 3, IndexEntryOf(p, 40) + 4); }, false, true},
    {"TwoStarsShareARecord", [](std::string& p) { SetLong(p, 4 * 3, IndexEntryOf(p, 40)); }, true, true},
    // Whole words but no whole records: the bytes past the last whole
    // record are dropped, so that records appended later lie on the grid
    // the index is read by.
    {"FourBytesPastTheLastRecord", [](std::string& p) { p += std::string(4, '\x5A'); }, false, false},
    {"TheIndexAndFourBytes", [](std::string& p) { p.resize(StarInfoIndexBytes() + 4); }, true, true},
    {"TheIndexAndTwoThousandAndFortyEightBytes", [](std::string& p) { p.resize(StarInfoIndexBytes() + 2048); },
     false, false},
};

class SaveScanIndexTest : public SaveTest, public testing::WithParamInterface<ScanIndexCase> {};

TEST_P(SaveScanIndexTest, DamagedEntriesAreClearedAndLaterScansAreKept)
{
    const ScanIndexCase& c = GetParam();
    FillGame(Place::Hyperspace, false);
    InitStarInfo();
    ASSERT_TRUE(SaveWorldScanInfo(kScannedMoon, Scan(0x5, 1)));
    ASSERT_TRUE(SaveWorldScanInfo(kScannedPlanet, Scan(0x30, 2)));
    ASSERT_EQ(SaveGame(7, nullptr, "scans"), 1);
    std::vector<Chunk> chunks = Split(SlotBytes(7));
    std::string& scan = Find(chunks, "Scan")->payload;
    c.mutate(scan);
    const std::string mutated = scan;

    ScrambleGame();
    LogCapture log;
    WriteSlot(8, Join(chunks));
    ASSERT_EQ(LoadGame(8, nullptr), 1) << log.text();
    EXPECT_EQ(log.contains("now counts as unscanned"), c.moonCleared || c.planetCleared) << log.text();
    const uint32_t past = uint32_t(mutated.size()) - StarInfoIndexBytes();
    EXPECT_EQ(log.contains("those bytes are dropped"), past % WORLD_SCAN_RECORD_SIZE != 0) << log.text();
    EXPECT_EQ(StateFile_get(STARINFO_FILE)->length,
              StarInfoIndexBytes() + past / WORLD_SCAN_RECORD_SIZE * WORLD_SCAN_RECORD_SIZE);
    for (unsigned star = 0; star < StarInfoIndexBytes() / 4; ++star) {
        const bool cleared = (star == 40 && c.moonCleared) || (star == 3 && c.planetCleared);
        EXPECT_EQ(RunningIndexEntry(star), cleared ? 0u : IndexEntryOf(mutated, star)) << star;
    }
    WorldScanData back{};
    EXPECT_TRUE(LoadWorldScanInfo(kScannedMoon, &back));
    EXPECT_EQ(back.retrievedMasks[2], c.moonCleared ? 0u : 0x5u);
    EXPECT_TRUE(LoadWorldScanInfo(kScannedPlanet, &back));
    EXPECT_EQ(back.retrievedMasks[2], c.planetCleared ? 0u : 0x30u);

    // What is taken from now on is kept, each star in records of its own.
    const struct {
        const WorldScanPlace* place;
        WorldScanData data;
    } later[] = {{&kScannedMoon, Scan(0x7, 3)}, {&kScannedPlanet, Scan(0x70, 4)}, {&kUnscannedPlanet, Scan(0x1, 5)}};
    for (const auto& l : later)
        ASSERT_TRUE(SaveWorldScanInfo(*l.place, l.data)) << l.place->starIndex;
    ASSERT_EQ(SaveGame(9, nullptr, "scans kept"), 1);
    ScrambleGame();
    ASSERT_EQ(LoadGame(9, nullptr), 1);
    for (const auto& l : later) {
        ASSERT_TRUE(LoadWorldScanInfo(*l.place, &back));
        EXPECT_EQ(back.retrievedMasks[2], l.data.retrievedMasks[2]) << l.place->starIndex;
        EXPECT_EQ(back.nodes[2][7], l.data.nodes[2][7]) << l.place->starIndex;
    }
    EXPECT_NE(RunningIndexEntry(40), RunningIndexEntry(3));
}

INSTANTIATE_TEST_SUITE_P(Files, SaveScanIndexTest, testing::ValuesIn(kScanIndex),
                         [](const testing::TestParamInfo<ScanIndexCase>& i) { return std::string(i.param.name); });

// Any one bit flipped in the index, of a star with records or of one
// without: the load leaves no entry naming anything but a whole record of
// its own past the index.
TEST_F(SaveTest, EveryOneBitFlipOfTheScanIndexIsMended)
{
    FillGame(Place::Hyperspace, false);
    InitStarInfo();
    ASSERT_TRUE(SaveWorldScanInfo(kScannedMoon, Scan(0x5, 1)));
    ASSERT_TRUE(SaveWorldScanInfo(kScannedPlanet, Scan(0x30, 2)));
    ASSERT_EQ(SaveGame(7, nullptr, "scans"), 1);
    const std::vector<Chunk> whole = Split(SlotBytes(7));
    const uint32_t index = StarInfoIndexBytes();
    for (unsigned star : {3u, 41u}) {
        for (int bit = 0; bit < 32; ++bit) {
            SCOPED_TRACE(testing::Message() << "star " << star << " bit " << bit);
            std::vector<Chunk> chunks = whole;
            std::string& scan = Find(chunks, "Scan")->payload;
            scan[4 * star + bit / 8] = char(scan[4 * star + bit / 8] ^ (1 << (bit % 8)));
            const uint32_t length = uint32_t(scan.size());
            LogCapture log;
            ASSERT_EQ(LoadBytes(Join(chunks)), 1);
            EXPECT_TRUE(log.contains("now counts as unscanned"));
            EXPECT_EQ(RunningIndexEntry(star), 0u);
            std::vector<uint32_t> entries;
            for (unsigned s = 0; s < index / 4; ++s)
                if (const uint32_t e = RunningIndexEntry(s)) {
                    EXPECT_EQ((e - index) % WORLD_SCAN_RECORD_SIZE, 0u) << s;
                    EXPECT_TRUE(e >= index && e + WORLD_SCAN_RECORD_SIZE <= length) << s;
                    entries.push_back(e);
                }
            std::sort(entries.begin(), entries.end());
            EXPECT_EQ(std::adjacent_find(entries.begin(), entries.end()), entries.end());
        }
    }
}

TEST_F(SaveTest, OlderRevisionsLoadWithTheirFixUps)
{
    FillGame(Place::Hyperspace, false);
    setGameState("AUTOPILOT_OK", 1);
    ASSERT_EQ(SaveGame(10, nullptr, "rev"), 1);
    std::vector<Chunk> chunks = Split(SlotBytes(10));
    Find(chunks, "GmSt")->payload.resize(157);  // revision 1
    ScrambleGame();
    ASSERT_EQ(LoadBytes(Join(chunks)), 1);
    EXPECT_EQ(getGameState("LAST_LOCATION_X"), 0xFFFFFFFFu);
    EXPECT_EQ(getGameState("ADV_AUTOPILOT_QUASI_Y"), 0xFFFFFFFFu);
    EXPECT_EQ(getGameState("SYS_VISITED_03"), 0u);
    EXPECT_EQ(getGameState("AUTOPILOT_OK"), 1u);
    EXPECT_EQ(GlobData.SoundFlags, 2);

    // A current state with extra bytes is not a state of any revision.
    Find(chunks, "GmSt")->payload.resize(310);
    EXPECT_EQ(LoadBytes(Join(chunks)), 0);
}

TEST_F(SaveTest, OlderMagicsAndThePredecessorSummaryAreRead)
{
    FillGame(Place::Hyperspace, false);
    ASSERT_EQ(SaveGame(11, nullptr, "magic"), 1);
    const std::string bytes = SlotBytes(11);
    std::vector<Chunk> chunks = Split(bytes);

    // "QZV3": the same summary without the ship-shuffle byte.
    std::string qzv3 = Join(chunks);
    qzv3.replace(0, 4, "QZV3");
    const size_t shuffleAt = 4 + 8 + 4 * 4 + 3 * 2 + 16 + 11 + 8 + 1 + 16 + 96 + 3 + 4;
    qzv3.erase(shuffleAt, 1);
    SaveSummary s{};
    ASSERT_EQ(LoadBytes(qzv3, &s), 1);
    EXPECT_EQ(s.sis.gameSeed, 16807u);
    EXPECT_EQ(s.year, 2157);

    // The predecessor: 16-byte names, no seed fields, units converted.
    std::string pred = "VMS\1";
    std::string summ;
    auto le32 = [](int32_t v) { return Le32s(static_cast<uint32_t>(v)); };
    summ += le32(4992) + le32(0) + le32(10) + le32(20);
    summ += std::string(6, '\0') + std::string(16 + 11 + 8 + 1, '\0') + std::string(16, '\0');
    summ += std::string("Old Ship") + std::string(8, '\0') + std::string(32, '\0');
    summ += std::string{3, 0, 5, 6, char(0x6D), 8, 0, 0, 0, 0} + std::string(28, '\0');
    pred += "Summ" + Le32s(160) + summ;
    SaveSummary p{};
    ASSERT_EQ(LoadBytes(pred, &p), 1);
    EXPECT_EQ(p.sis.logX, ((4992 * 6250 + 49920) / 99840) * 16);
    EXPECT_EQ(p.sis.logX, 5008);
    EXPECT_STREQ(p.sis.shipName, "Old Ship");
    EXPECT_EQ(p.year, 2157);
}

// Whole games of the older magics load: "QZV3" without the ship-shuffle
// byte, "BRIM" with 16-byte names too, and the predecessor's "VMS" 1 with
// its own units, no seeds and a state of revision 0.
TEST_F(SaveTest, OlderMagicsLoadWholeGames)
{
    FillGame(Place::Hyperspace, false);
    GlobData.sis.shipShuffle = 0;
    ASSERT_EQ(SaveGame(24, nullptr, "older"), 1);
    std::vector<Chunk> chunks = Split(SlotBytes(24));
    const std::string summ = chunks[0].payload;

    auto body = [&chunks](const std::string& magic, const std::string& summary, uint32_t size) {
        std::vector<Chunk> c = chunks;
        c[0].payload = summary;
        c[0].size = size;
        std::string file = Join(c);
        file.replace(0, 4, magic);
        return file;
    };
    std::string qzv3 = summ;
    qzv3.erase(177, 1);  // no ship-shuffle byte
    ScrambleGame();
    ASSERT_EQ(LoadBytes(body("QZV3", qzv3, chunks[0].size)), 1);
    EXPECT_EQ(GlobData.sis.resUnits, 12345u);
    EXPECT_EQ(GlobData.clock.year, 2157);
    EXPECT_STREQ(GlobData.sis.shipName, "Brimhold Wanderer");
    EXPECT_EQ(g_currentStar, &g_starArray[5]);

    std::string brim = qzv3;
    brim = brim.substr(0, 74) + summ.substr(74, 16) + summ.substr(106, 16) + summ.substr(138, 16) + brim.substr(170);
    ScrambleGame();
    ASSERT_EQ(LoadBytes(body("BRIM", brim, chunks[0].size)), 1);
    EXPECT_EQ(GlobData.sis.resUnits, 12345u);
    EXPECT_STREQ(GlobData.sis.shipName, "Brimhold Wandere");  // 16 bytes
    EXPECT_EQ(g_currentStar, &g_starArray[5]);

    // The predecessor: 16-byte names, no seed fields and no resolution
    // byte; a state of 160 bytes is read as revision 0.
    std::string pred = brim.substr(0, 74 + 48);
    pred.replace(0, 8, Le32s(4992) + Le32s(0));
    pred += summ.substr(178, 38);
    std::vector<Chunk> old{Chunk{"Summ", pred, SUMMARY_SIZE_BASE}, *Find(chunks, "GlSt"), *Find(chunks, "GmSt")};
    old[2].payload.resize(160);
    std::string file = Join(old);
    file.replace(0, 4, std::string("VMS\1", 4));
    ScrambleGame();
    ASSERT_EQ(LoadBytes(file), 1);
    EXPECT_EQ(GlobData.sis.logX, 5008);
    EXPECT_EQ(GlobData.sis.resUnits, 12345u);
    EXPECT_EQ(GlobData.sis.gameSeed, 16807u);
    EXPECT_EQ(g_optSeedType, 0);
    EXPECT_EQ(getGameState("LAST_LOCATION_X"), 0xFFFFFFFFu);
}

// The predecessor's files may end without the current star: a game saved in
// a solar system loads when a star stands at the flagship's place (entering
// the system finds it there), and is refused when none does.
TEST_F(SaveTest, PredecessorSystemSaveWithoutAStarIsPlacedByTheFlagship)
{
    FillGame(Place::Hyperspace, false);
    ASSERT_EQ(SaveGame(24, nullptr, "older"), 1);
    std::vector<Chunk> chunks = Split(SlotBytes(24));
    const std::string summ = chunks[0].payload;
    const StarRecord* sol = g_plotMap[1].star;
    ASSERT_NE(sol, nullptr);
    // Predecessor units that convert to Sol's place.
    int32_t px = 0, py = 0;
    while ((int64_t(px) * 6250 + 49920) / 99840 < sol->x)
        ++px;
    while ((int64_t(py) * 625 + 6000) / 12000 < 9999 - sol->y)
        ++py;
    auto file = [&](int32_t x, int32_t y) {
        std::string pred = summ.substr(0, 74) + summ.substr(74, 16) + summ.substr(106, 16) + summ.substr(138, 16);
        pred.replace(0, 8, Le32s(uint32_t(x)) + Le32s(uint32_t(y)));
        pred += summ.substr(178, 38);
        std::vector<Chunk> old{Chunk{"Summ", pred, SUMMARY_SIZE_BASE}, *Find(chunks, "GlSt"), *Find(chunks, "GmSt")};
        SetWord(old[1].payload, 31, ACTIVITY_SOLAR_SYSTEM);
        old[2].payload.resize(160);
        std::string bytes = Join(old);
        bytes.replace(0, 4, std::string("VMS\1", 4));
        return bytes;
    };
    ScrambleGame();
    LogCapture log;
    ASSERT_EQ(LoadBytes(file(px, py)), 1) << log.text();
    EXPECT_EQ(NextActivity.load() & 0x04FF, ACTIVITY_SOLAR_SYSTEM);
    ScrambleGame();
    const uint64_t running = GameDigest();
    EXPECT_EQ(LoadBytes(file(px, py + 400)), 0) << "no star lies 20 units from Sol";
    EXPECT_EQ(GameDigest(), running);
}

TEST_F(SaveTest, SummaryModeChangesNothingAndEmptySlotHasNoSummary)
{
    FillGame(Place::Hyperspace, false);
    ASSERT_EQ(SaveGame(12, nullptr, "peek"), 1);
    ScrambleGame();
    const uint64_t running = GameDigest();
    SaveSummary s{};
    ASSERT_EQ(LoadGame(12, &s), 1);
    EXPECT_EQ(GameDigest(), running);
    EXPECT_EQ(s.sis.resUnits, 12345u);
    EXPECT_EQ(LoadGame(13, &s), 0);
}

// ---- The load's own rules ----

// Every species' texts, so that the master ship list owns something a
// reload frees.
void DefineRaceTexts(const contenttest::TempDir& dir)
{
    dir.write("race.txt", "#(a)\nfirst\n#(b)\nsecond\n#(c)\nspecies\n#(d)\nfourth\n#(e)\nfifth\n#(f)\nsixth\n");
    for (uint32_t species = 1; species <= LAST_SPECIES; ++species) {
        const std::string key = std::string("ship.") + SpeciesWords[species] + ".text";
        Res_define(key.c_str(), "STRTAB:race.txt");
    }
}

struct ShipSeedCase {
    const char* name;
    int32_t runningShipSeed, runningSeed;  // the options the running game was made with
    uint8_t savedShuffle;
    uint32_t savedSeed;
    uint32_t savedSeedType;
};

class SaveShipSeedTest : public SaveTest, public testing::WithParamInterface<ShipSeedCase> {};

// The load sets the ship-seed options from the file; when the master ship
// list is reloaded for them, the race fleets, the escorts and every ship
// made from them point into the new list.
TEST_P(SaveShipSeedTest, LoadRebuildsTheFleetsOnTheMasterShipListItLeaves)
{
    const ShipSeedCase& c = GetParam();
    DefineRaceTexts(dir);
    g_optSeedType = 1;
    g_optShipSeed = c.runningShipSeed;
    g_optCustomSeed = c.runningSeed;
    FreeMasterShipList();
    ASSERT_EQ(LoadMasterShipList(nullptr), 1);
    RebuildRaceQueue();
    FillGame(Place::Hyperspace, false);
    GlobData.sis.shipShuffle = c.savedShuffle;
    GlobData.sis.gameSeed = c.savedSeed;
    setGameState("SEED_TYPE", static_cast<int>(c.savedSeedType));
    ASSERT_EQ(SaveGame(15, nullptr, "fleets"), 1);

    ASSERT_EQ(LoadGame(15, nullptr), 1);
    EXPECT_EQ(g_optShipSeed, c.savedShuffle ? 1 : 0);
    EXPECT_EQ(g_optCustomSeed, int32_t(c.savedSeed));
    EXPECT_EQ(g_masterShipSeed, c.savedShuffle ? int32_t(c.savedSeed) : -1);
    for (uint16_t i = 0; i + 1u < RACE_QUEUE_SIZE; ++i) {
        const RaceFleet* r = GetRaceFleet(i);
        ASSERT_NE(r, nullptr);
        const MasterShip* m = FindMasterShip(r->speciesId);
        ASSERT_NE(m, nullptr) << i;
        EXPECT_EQ(r->raceStrings, m->raceStrings) << "race " << i << " points at a freed list";
    }
    ASSERT_GE(CountLinks(&GlobData.escortQueue), 3u);
    for (QueueLink* l = GlobData.escortQueue.head; l; l = l->succ) {
        const ShipFragment* f = LinkAs<ShipFragment>(l);
        ASSERT_NE(f->raceStrings, nullptr);
        const StringEntry* name = StrEntry_atIndex(f->raceStrings, 2);
        ASSERT_NE(name, nullptr);
        EXPECT_STREQ(StrEntry_text(name), "species");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Options, SaveShipSeedTest,
    testing::Values(ShipSeedCase{"ShipSeedOnLoadsDefaultSave", 1, 4242, 0, 16807, 0},
                    ShipSeedCase{"ShipSeedOffLoadsShuffledSave", 0, 16807, 1, 5555, 1},
                    ShipSeedCase{"ShipSeedOnLoadsSaveOfAnotherShuffle", 1, 4242, 1, 5555, 1}),
    [](const testing::TestParamInfo<ShipSeedCase>& i) { return std::string(i.param.name); });

TEST_F(SaveTest, ShipSeedSetByOneLoadIsClearedByTheNext)
{
    FillGame(Place::Hyperspace, false);
    ASSERT_EQ(SaveGame(16, nullptr, "plain"), 1);
    GlobData.sis.shipShuffle = 1;
    GlobData.sis.gameSeed = 5555;
    setGameState("SEED_TYPE", 1);
    ASSERT_EQ(SaveGame(17, nullptr, "shuffled"), 1);
    ASSERT_EQ(LoadGame(17, nullptr), 1);
    EXPECT_EQ(g_optShipSeed, 1);
    EXPECT_EQ(g_masterShipSeed, 5555);
    ASSERT_EQ(LoadGame(16, nullptr), 1);
    EXPECT_EQ(g_optShipSeed, 0);
    EXPECT_EQ(g_masterShipSeed, -1);
}

struct SeedRuleCase {
    const char* name;
    uint32_t savedSeed, savedSeedType;
    int32_t seed, seedType;
};

class SaveSeedRuleTest : public SaveTest, public testing::WithParamInterface<SeedRuleCase> {};

TEST_P(SaveSeedRuleTest, LoadSetsTheSeedOptionsFromTheFile)
{
    const SeedRuleCase& c = GetParam();
    FillGame(Place::Hyperspace, false);
    GlobData.sis.gameSeed = c.savedSeed;
    setGameState("SEED_TYPE", int(c.savedSeedType));
    ASSERT_EQ(SaveGame(18, nullptr, "seed"), 1);
    g_optSeedType = 2;
    g_optCustomSeed = 99;
    ASSERT_EQ(LoadGame(18, nullptr), 1);
    EXPECT_EQ(g_optSeedType, c.seedType);
    EXPECT_EQ(getGameState("SEED_TYPE"), uint32_t(c.seedType));
    EXPECT_EQ(g_optCustomSeed, c.seed);
    EXPECT_EQ(GlobData.sis.gameSeed, uint32_t(c.seed));
}

INSTANTIATE_TEST_SUITE_P(Rules, SaveSeedRuleTest,
                         testing::Values(SeedRuleCase{"DefaultSeedStaysUnseeded", 16807, 0, 16807, 0},
                                         SeedRuleCase{"OtherSeedUnderTypeZeroBecomesTypeOne", 4242, 0, 4242, 1},
                                         SeedRuleCase{"SeedZeroBecomesTheDefault", 0, 0, 16807, 0},
                                         SeedRuleCase{"SeedPastTheRangeBecomesTheDefault", 0xFFFFFFF0u, 1, 16807, 1},
                                         SeedRuleCase{"SeededTypeKept", 4242, 2, 4242, 2}),
                         [](const testing::TestParamInfo<SeedRuleCase>& i) { return std::string(i.param.name); });

int FailingStarmap(int) { return 0; }

// A load whose star map cannot be made is refused before anything of the
// running game is replaced: its map, its seed options and its state.
TEST_F(SaveTest, LoadWhoseMapCannotBeMadeLeavesTheRunningGameWhole)
{
    for (const bool realSeeding : {false, true}) {
        FillGame(Place::Hyperspace, false);
        // Seed type 3 with the default seed places no plots.
        setGameState("SEED_TYPE", 3);
        ASSERT_EQ(SaveGame(19, nullptr, "no map"), 1);
        ScrambleGame();
        g_optSeedType = 0;
        g_optCustomSeed = 16807;
        if (!realSeeding)
            g_saveLoadServices.generateStarmap = FailingStarmap;
        const uint64_t running = GameDigest();
        std::vector<StarRecord> stars(g_starArray, g_starArray + NUM_STAR_RECORDS);
        std::vector<PlotRecord> plots(g_plotMap, g_plotMap + NUM_PLOTS);
        const uint16_t pending = NextActivity.load();
        EXPECT_EQ(LoadGame(19, nullptr), 0) << realSeeding;
        EXPECT_EQ(GameDigest(), running) << realSeeding;
        EXPECT_EQ(std::memcmp(stars.data(), g_starArray, sizeof g_starArray), 0) << realSeeding;
        EXPECT_EQ(std::memcmp(plots.data(), g_plotMap, sizeof g_plotMap), 0) << realSeeding;
        EXPECT_EQ(g_optSeedType, 0);
        EXPECT_EQ(NextActivity.load(), pending);
        g_saveLoadServices.generateStarmap = GenerateStarmap;
    }
}

// A quasispace save of a seeded map finds its current star on its own map.
TEST_F(SaveTest, CurrentStarIsFoundOnTheLoadedGamesMap)
{
    FillGame(Place::Quasispace, false);
    GlobData.sis.gameSeed = 4242;
    setGameState("SEED_TYPE", 2);
    g_optSeedType = 2;
    ASSERT_EQ(GenerateStarmap(0), 1);
    g_currentStar = &g_starArray[QUASI_STAR_BASE + 4];
    const StarRecord saved = *g_currentStar;
    ASSERT_EQ(SaveGame(20, nullptr, "portal"), 1);
    g_optSeedType = 0;
    GlobData.sis.gameSeed = 16807;
    ASSERT_EQ(GenerateStarmap(0), 1);
    ASSERT_EQ(LoadGame(20, nullptr), 1);
    ASSERT_NE(g_currentStar, nullptr);
    EXPECT_EQ(g_currentStar->x, saved.x);
    EXPECT_EQ(g_currentStar->y, saved.y);
    EXPECT_EQ(g_currentStar - g_starArray, QUASI_STAR_BASE + 4);
}

// Events the file gives out of order, dated before the saved day or on it,
// are queued by date and fire when the clock next turns a day; none holds
// the ones behind it.
TEST_F(SaveTest, MisdatedEventListIsQueuedByDateAndNothingStallsTheStory)
{
    FillGame(Place::Hyperspace, false);  // the clock stands on 14 September 2157
    ASSERT_EQ(SaveGame(22, nullptr, "events"), 1);
    std::vector<Chunk> chunks = Split(SlotBytes(22));
    SetOrAdd(chunks, "Evts",
             Event(20, 9, 2157, CORVATH_REBEL_EVENT) + Event(10, 9, 2157, FENLIM_DEATH_EVENT) +
                 Event(14, 9, 2157, KESSIK_SHIELD_EVENT) + Event(2, 1, 2158, OMBERLUX_RAMP_DOWN));
    ScrambleGame();
    ASSERT_EQ(LoadBytes(Join(chunks)), 1);
    std::vector<std::array<unsigned, 4>> queued;
    for (QueueLink* l = GlobData.clock.events.head; l; l = l->succ) {
        const ClockEvent* e = LinkAs<ClockEvent>(l);
        queued.push_back({e->year, e->month, e->day, e->eventId});
    }
    const std::vector<std::array<unsigned, 4>> expected = {{2157, 9, 10, FENLIM_DEATH_EVENT},
                                                           {2157, 9, 14, KESSIK_SHIELD_EVENT},
                                                           {2157, 9, 20, CORVATH_REBEL_EVENT},
                                                           {2158, 1, 2, OMBERLUX_RAMP_DOWN}};
    EXPECT_EQ(queued, expected);
    MoveGameClockDays(1);
    bool laterStillQueued = false;
    for (QueueLink* l = GlobData.clock.events.head; l; l = l->succ) {
        const ClockEvent* e = LinkAs<ClockEvent>(l);
        EXPECT_TRUE(e->year > 2157 || e->month > 9 || e->day > 15)
            << "an event of " << int(e->day) << "." << int(e->month) << "." << e->year << " is still waiting";
        laterStillQueued |= e->eventId == CORVATH_REBEL_EVENT && e->day == 20;
    }
    EXPECT_TRUE(laterStillQueued) << "the event of a later day waits for it";
}

// A story group's offset whose record the file does not hold is none after
// the load: it would point into the rebuilt group file at another group.
TEST_F(SaveTest, GroupOffsetWithoutItsRecordIsNoneAfterTheLoad)
{
    FillGame(Place::Hyperspace, false);
    setGameState("COLONY_GRPOFFS", 77);
    ASSERT_EQ(SaveGame(25, nullptr, "offsets"), 1);
    ASSERT_EQ(LoadGame(25, nullptr), 1);
    EXPECT_EQ(getGameState("COLONY_GRPOFFS"), 0u);
}

// What the load screen and the quick-load key learn of a slot before a
// load: empty, a game that would be refused, or one that loads.
TEST_F(SaveTest, SlotCheckTellsEmptyDamagedAndLoadableSlotsApart)
{
    FillGame(Place::Hyperspace, false);
    ASSERT_EQ(SaveGame(26, nullptr, "good"), 1);
    const std::string whole = SlotBytes(26);
    const size_t bodyStarts = 4 + 8 + SUMMARY_FIXED_BYTES + (Le32(whole, 8) - SUMMARY_SIZE_BASE);
    WriteSlot(27, whole.substr(0, bodyStarts));
    const uint64_t running = GameDigest();
    SaveSummary s{};
    EXPECT_EQ(LoadGame(27, &s), 1) << "its summary still reads";
    EXPECT_EQ(CheckSavedGame(26, true), SLOT_LOADS);
    EXPECT_EQ(CheckSavedGame(27, false), SLOT_DAMAGED);
    EXPECT_EQ(CheckSavedGame(28, false), SLOT_EMPTY);
    // A game whose star map cannot be made is refused too, when asked.
    g_saveLoadServices.generateStarmap = FailingStarmap;
    EXPECT_EQ(CheckSavedGame(26, false), SLOT_LOADS);
    EXPECT_EQ(CheckSavedGame(26, true), SLOT_DAMAGED);
    g_saveLoadServices.generateStarmap = GenerateStarmap;
    EXPECT_EQ(GameDigest(), running);
}

// Nothing of the game left behind is met or chased in the loaded one.
TEST_F(SaveTest, LoadForgetsTheEncounterOfTheGameLeftBehind)
{
    FillGame(Place::SystemFlight, false);
    ASSERT_EQ(SaveGame(21, nullptr, "in Sol"), 1);
    g_lastEncounterRace = 5;
    g_encounterGroup = 3;
    // A GOSTRANE pursuit held while the flagship stays near a peaceful
    // parting.
    NotePeacefulParting(14, 0);
    g_groupOrder = 2;
    ASSERT_EQ(LoadGame(21, nullptr), 1);
    EXPECT_EQ(g_lastEncounterRace, -1);
    EXPECT_EQ(g_encounterGroup, 0);
    EXPECT_FALSE(PartedInPeace(14));
    EXPECT_EQ(g_groupOrder, 0) << "the race's groups would pursue the flagship in the loaded game";
    g_groupOrder = 0;
}

TEST_F(SaveTest, SaveKilledAtRandomMomentsLeavesTheOldOrTheNewGame)
{
    FillGame(Place::Hyperspace, true);
    ASSERT_EQ(SaveGame(14, nullptr, "A"), 1);
    for (int round = 0; round < 12; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int i = 0;; ++i)
                SaveGame(14, nullptr, i % 2 ? "A" : "B");
        }
        usleep(useconds_t(2000 + round * 1700));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        // The file system keeps a picture of the directory per process: see
        // what the child left with a fresh one, as a new program run would.
        qio_closeDir(g_contentDir);
        qio_destroyRepository(g_repository);
        g_repository = qio_createRepository(0);
        ASSERT_NE(qio_mountDir(g_repository, "/", qio_FSTYPE_STDIO, nullptr, nullptr, dir.path().c_str(), nullptr,
                               qio_MOUNT_TOP, nullptr),
                  nullptr);
        g_contentDir = qio_openDir(g_repository, "/", 0);
        SetSaveDirectory(g_contentDir);
        SaveSummary s{};
        ASSERT_EQ(LoadGame(14, &s), 1) << round;
        EXPECT_TRUE(std::string(s.name) == "A" || std::string(s.name) == "B") << s.name;
        // A save the kill interrupted between its renames leaves the old
        // game aside; the next save puts things right.
    }
}

}  // namespace

}  // namespace save_file_test
