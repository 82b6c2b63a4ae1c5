#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/resources/lzh.h"
#include "fakes/log_capture.h"
#include "game/saves/save_bytes.h"
#include "game/saves/save_fixture.h"
#include "game/saves/save_image.h"
#include "game/solarsys/ip_flight.h"
#include "game/saves/save_slots.h"
#include "game/state/game_clock.h"
#include "game/state/game_events.h"
#include "game/world/battle_groups.h"

namespace legacy_saves_test {

using namespace savetest;

namespace {

// A test-only writer of the fixed-layout saves, over the project's LZH
// encoder.
struct Bytes {
    std::string b;
    void u8(uint32_t v) { b += char(v); }
    void u16(uint32_t v) { u8(v), u8(v >> 8); }
    void u32(uint32_t v) { u16(v), u16(v >> 16); }
    void zeros(size_t n) { b.append(n, '\0'); }
    void text(const char* s, size_t width)
    {
        std::string t(s);
        t.resize(width, '\0');
        b += t;
    }
};

// One record of a fixed-layout group file: its header, then one group's
// race, ship count and ships (a race byte and a 16-byte record each). The
// last ship takes `shipRace` and `shipRaceIndex`, the others the group's
// race.
struct GroupRecordSpec {
    uint16_t star = 7;
    uint8_t groupCount = 1;  // as the header claims
    uint8_t groupRace = 5;
    uint8_t shipCount = 2;  // as the group claims; so many are written
    uint8_t shipRace = 5, shipRaceIndex = 5;
    uint32_t groupOffset = 0;  // the group's offset; 0: right after the header
};

// The record's bytes, for a record that stands at `at` in its file.
std::string GroupRecord(const GroupRecordSpec& r, uint32_t at)
{
    Bytes b;
    b.u8(r.groupCount), b.u8(9), b.u8(6), b.u8(0), b.u16(r.star), b.u16(2162);
    b.u32(0);  // no interplanetary block
    b.u32(r.groupOffset ? r.groupOffset : at + GROUP_FILE_HEADER_SIZE);
    b.zeros(4 * (MAX_GROUP_NUMBER - 1));
    b.u8(r.groupRace), b.u8(r.shipCount);
    for (unsigned s = 0; s < r.shipCount; ++s) {
        const bool last = s + 1 == r.shipCount;
        b.u8(last ? r.shipRace : r.groupRace);
        b.zeros(2), b.u8(7 + s), b.zeros(3), b.u8(last ? r.shipRaceIndex : r.groupRace), b.u8(0), b.u8(10 + s),
            b.u8(20), b.u8(4), b.u8(8), b.zeros(4);
    }
    return b.b;
}

// A working group file ("RANDGRPINFO") holding the random groups' record
// alone.
std::string RandomGroupFile(const GroupRecordSpec& r) { return GroupRecord(r, 0); }

// What a working group file's interplanetary block may get wrong.
struct GroupBlockSpec {
    uint32_t offset = GROUP_FILE_HEADER_SIZE;  // where the header says it is
    uint8_t current = 1;  // the group number the block names current
    int groups = 1;  // the groups it holds, each the group below
    int claimed = -1;  // the group count it claims; -1: the groups it holds
    uint8_t blockRace = 3;  // the race byte before the group's record
    uint8_t groupRace = 3;  // the race in the record
    uint8_t groupNumber = 1;
};

// A working group file ("RANDGRPINFO") holding the random groups'
// interplanetary block of groups on station round planet 3, and no record.
std::string GroupBlockFile(const GroupBlockSpec& s)
{
    Bytes f;
    f.u8(0), f.u8(1), f.u8(1), f.u8(0), f.u16(5), f.u16(2161);
    f.u32(s.offset);
    f.zeros(4 * MAX_GROUP_NUMBER);
    f.u8(s.current), f.u8(uint8_t(s.claimed < 0 ? s.groups : s.claimed));
    for (int i = 0; i < s.groups; ++i)
        f.u8(s.blockRace), f.zeros(4), f.u16(0), f.u8(s.groupRace), f.u8(0x30), f.u8(1), f.u8(0), f.u8(0x93),
            f.u8(s.groupNumber), f.u16(uint16_t(-1600)), f.u16(2000);
    return f.b;
}

struct LegacyGame {
    bool named = true;
    bool secondLayout = false;
    int32_t x = 1200, y = 3400;
    uint16_t year = 2160;
    uint16_t activity = ACTIVITY_HYPERSPACE;
    uint8_t fuelPrice = 20;
    // A row the old table keeps elsewhere: the offset of the story's Rindak
    // record in its group file ("DEFGRPINFO"), which holds that record
    // alone, there (none with the offset 0). A file laid out anew on
    // loading starts the record at 1.
    uint32_t rindakGroupOffset = 0x0304;
    GroupRecordSpec rindakRecord;
    bool storyFileHoldsTheRecord = true;  // false: the story's group file is empty
    uint32_t battleGroupRef = 0;  // the record the player is at
    uint8_t escortRace = 4;
    int escortRaceIndex = -1;  // -1: the escort's race
    // The ships of a talk about to start (activity flag 0x0400): so many of
    // the race, the last one taking `npcRaceIndex`.
    uint16_t npcCount = 0;
    uint8_t npcRace = 7, npcRaceIndex = 7;
    uint16_t escortCount = 2;
    uint8_t eventId = 8;
    uint32_t claimedLength = 0;  // when set, the compressed part claims this length
    uint16_t crew = 31;
    // The clock of the global record (its year -1: the summary's year).
    uint8_t clockDay = 3, clockMonth = 4;
    int32_t clockYear = -1;
    // The clock events (none given: one on 1 February 2161 of `eventId`).
    std::vector<SavedEvent> events;
    int32_t encounterX = 4992, encounterY = 800;
    uint8_t arrivalEvent = 255;
    uint8_t escortBay = 0;  // the first escort's; the others follow it
    // The scan records' length; -1: the index of the stars and one world's
    // record, which the index gives to star 5. Cut from those bytes, or
    // with zero bytes added.
    int64_t starInfoBytes = -1;
    // The working group file, carried whole ("RANDGRPINFO").
    std::string randomGroups;
};

std::string LegacyStarInfo(const LegacyGame& g)
{
    Bytes s;
    const uint32_t index = StarInfoIndexBytes();
    for (uint32_t i = 0; i < index / 4; ++i)
        s.u32(i == 5 ? index : 0);
    s.u32(7);  // the record's first mask, then its other bytes
    s.zeros(WORLD_SCAN_RECORD_SIZE - 4);
    if (g.starInfoBytes >= 0)
        s.b.resize(size_t(g.starInfoBytes), '\0');
    return s.b;
}

std::string Compress(const std::string& raw)
{
    std::vector<uint8_t> out(raw.size() * 2 + 64);
    LzhStream* z = LzhStream_openMemory(out.data(), out.size(), LZH_WRITE);
    for (size_t done = 0; done < raw.size(); done += 0x8000)  // at most 65535 bytes a call
        LzhStream_write(raw.data() + done, 1, raw.size() - done < 0x8000 ? raw.size() - done : 0x8000, z);
    const uint32_t n = LzhStream_close(z);
    return std::string(reinterpret_cast<char*>(out.data()), n);
}

std::string WriteLegacy(const LegacyGame& g)
{
    Bytes f;
    if (g.named) {
        f.b.append("cobaltfinderX !", 15);
        f.u8(0);
        f.text("Leaving the Hub", 32);
    }
    f.u32(uint32_t(g.x));
    f.u32(uint32_t(g.y));
    f.u32(900);  // resource units
    f.u32(5000);  // fuel
    f.u16(g.crew), f.u16(12), f.u16(3);
    f.zeros(16 + 11 + 8);
    f.u8(1);
    for (int i = 0; i < 8; ++i)
        f.u16(10 + i);
    f.text("Old Vessel", 16), f.text("Old Captain", 16), f.text("", 16);
    f.zeros(2);
    f.u8(g.activity & 0xFF), f.u8(0), f.u8(3), f.u8(4);
    f.u16(g.year);
    f.u8(0), f.u8(0), f.u8(uint8_t(g.escortCount)), f.u8(0);
    f.zeros(12 + 16);
    f.u8(0);
    f.zeros(g.secondLayout ? 1 : 2);

    Bytes z;
    z.zeros(1);
    z.u8(0x19), z.u8(3), z.u8(g.fuelPrice);
    z.zeros(20 + 8 + 4);
    z.u16(g.activity);
    z.zeros(2);
    z.u8(g.clockDay), z.u8(g.clockMonth), z.u16(g.clockYear < 0 ? g.year : uint16_t(g.clockYear));
    z.u16(50), z.u16(120);
    z.zeros(12 + 24);
    z.u16(uint16_t(-1)), z.u16(uint16_t(-1));  // autopilot
    z.u16(0), z.u16(0);  // system location
    z.u16(100), z.u16(200);  // interplanetary point
    z.u16(5), z.u8(0), z.u8(0);
    z.u16(64);
    z.zeros(16 + 2);
    z.u32(g.battleGroupRef);
    z.zeros(4 * 24);
    // The game state: only the old place of "RINDAK_GRPOFFS" is set.
    const GameStateField* t = LegacyGameStateFields();
    const int rev = g.secondLayout ? 0 : 1;
    std::vector<uint32_t> values;
    for (const GameStateField* r = t; r->name || r->bits; ++r)
        if (r->name)
            values.push_back(std::strcmp(r->name, "RINDAK_GRPOFFS") == 0 ? g.rindakGroupOffset : 0);
    std::vector<uint8_t> state;
    PackGameState(t, values, &state);
    state.resize((CountGameStateBits(t, rev) + 7) / 8);
    z.b.append(reinterpret_cast<char*>(state.data()), state.size());
    z.zeros(1);
    z.u16(1);  // one race fleet
    z.u16(3), z.u16(1), z.u8(0), z.u8(0), z.u8(0), z.u8(0), z.u8(0), z.u8(0), z.u16(77), z.u16(88);
    z.u16(300), z.u16(0), z.u16(0), z.u16(0), z.u8(0), z.u8(g.arrivalEvent), z.u16(0), z.u16(0), z.zeros(2);
    if ((g.activity & START_ENCOUNTER) && !(g.activity & START_INTERPLANETARY)) {
        z.u16(g.npcCount);
        for (unsigned i = 0; i < g.npcCount; ++i) {
            const bool last = i + 1 == g.npcCount;
            z.u16(g.npcRace), z.zeros(2), z.u8(5), z.zeros(3), z.u8(last ? g.npcRaceIndex : g.npcRace), z.u8(0),
                z.u8(11), z.u8(20), z.u8(4), z.u8(8), z.zeros(4);
        }
    } else if (!(g.activity & START_INTERPLANETARY)) {
        z.u16(0);  // no NPC ships (or interplanetary groups)
    }
    z.u16(g.escortCount);
    const uint8_t escortIndex = g.escortRaceIndex < 0 ? g.escortRace : uint8_t(g.escortRaceIndex);
    for (unsigned i = 0; i < g.escortCount; ++i) {
        const bool last = i + 1 == g.escortCount;
        z.u16(g.escortRace), z.zeros(2), z.u8(6), z.zeros(3), z.u8(last ? escortIndex : g.escortRace),
            z.u8(uint8_t(g.escortBay + i)), z.u8(9), z.u8(20), z.u8(4), z.u8(8), z.zeros(4);
    }
    const std::vector<SavedEvent> events =
        g.events.empty() ? std::vector<SavedEvent>{SavedEvent{1, 2, 2161, g.eventId}} : g.events;
    z.u16(uint32_t(events.size()));
    for (const SavedEvent& e : events)
        z.zeros(8), z.u8(e.day), z.u8(e.month), z.u16(e.year), z.u8(e.id), z.zeros(3);
    z.u16(1);  // one encounter
    z.zeros(12), z.u16(5), z.u16(10), z.u16(20), z.u16(900), z.u16(30), z.u16(40), z.u8(6), z.u8(0x42);
    z.zeros(2);
    for (int s = 0; s < 7; ++s)
        z.zeros(2), z.u8(6), z.zeros(1), z.u8(10), z.u8(12), z.zeros(1), z.u8(8), z.zeros(16);
    z.u32(uint32_t(g.encounterX)), z.u32(uint32_t(g.encounterY));
    const std::string starInfo = LegacyStarInfo(g);
    z.u32(uint32_t(starInfo.size()));
    z.b += starInfo;
    std::string story;
    if (g.rindakGroupOffset != 0 && g.storyFileHoldsTheRecord) {
        story.assign(g.rindakGroupOffset, '\0');
        story += GroupRecord(g.rindakRecord, g.rindakGroupOffset);
    }
    z.u32(uint32_t(story.size()));  // DEFGRPINFO
    z.b += story;
    z.u32(uint32_t(g.randomGroups.size()));  // RANDGRPINFO
    z.b += g.randomGroups;
    z.u16(uint16_t(g_starArray[5].x)), z.u16(uint16_t(g_starArray[5].y)), z.zeros(4);
    std::string body = Compress(z.b);
    if (g.claimedLength)
        for (int i = 0; i < 4; ++i)
            body[size_t(i)] = char(g.claimedLength >> (8 * i));
    return f.b + body;
}

// The group files as a save would tell them: every record and group, no
// offsets.
std::string GroupFiles(void)
{
    SaveImage image;
    CaptureGroups(&image);
    SaveWriter w;
    WriteGroupChunks(image, &w);
    return std::string(w.bytes.begin(), w.bytes.end());
}

std::string StateFileBytes(unsigned index)
{
    const StateFile* f = StateFile_get(index);
    return f && f->data ? std::string(reinterpret_cast<const char*>(f->data), f->length) : std::string();
}

class LegacySaveTest : public SaveTest {
protected:
    void SetUp() override
    {
        SaveTest::SetUp();
        GlobData.battleGroupRef = 0;
        ResetGroupFiles(1);
    }
    void TearDown() override
    {
        DeleteGroupFiles();
        GlobData.battleGroupRef = 0;
        SaveTest::TearDown();
    }
    int Load(const LegacyGame& g, SaveSummary* s = nullptr)
    {
        const std::string bytes = WriteLegacy(g);
        return LoadLegacyGameFromBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), s);
    }
};

TEST_F(LegacySaveTest, NamedSaveLoadsWithItsPositionNameStateAndQueues)
{
    LegacyGame g;
    g.rindakGroupOffset = 0x00010304;
    SaveSummary s{};
    ASSERT_EQ(Load(g, &s), 1);
    EXPECT_STREQ(s.legacyName, "Leaving the Hub");
    EXPECT_EQ(s.name[0], '\0');
    EXPECT_EQ(s.sis.logX, 1200);

    ASSERT_EQ(Load(g), 1);
    EXPECT_EQ(GlobData.sis.logX, 1200);
    EXPECT_EQ(GlobData.sis.resUnits, 900u);
    EXPECT_STREQ(GlobData.sis.shipName, "Old Vessel");
    EXPECT_EQ(GlobData.clock.year, 2160);
    // The story's record was found at the offset the old table's row gave,
    // and the group file laid out anew holds it first.
    EXPECT_EQ(getGameState("RINDAK_GRPOFFS"), 1u);
    EXPECT_EQ(getGameState("FENLIM_GRPOFFS"), 0u);
    EXPECT_EQ(getGameState("MET_SORVANE"), 0u);
    EXPECT_EQ(getGameState("LAST_LOCATION_X"), 0xFFFFFFFFu);
    EXPECT_EQ(GlobData.SoundFlags, 2);
    EXPECT_EQ(GlobData.sis.gameSeed, 16807u);
    EXPECT_EQ(getGameState("SEED_TYPE"), 0u);
    EXPECT_TRUE(g_ipFullSpeed);
    EXPECT_EQ(CountLinks(&GlobData.escortQueue), 2u);
    EXPECT_EQ(LinkAs<ShipFragment>(GlobData.escortQueue.head)->crew, 9);
    EXPECT_EQ(LinkAs<ClockEvent>(GlobData.clock.events.head)->eventId, 8);
    ASSERT_EQ(CountLinks(&GlobData.encounterQueue), 1u);
    const Encounter* e = EncounterOf(GlobData.encounterQueue.head);
    EXPECT_EQ(e->shipCount, 2);
    EXPECT_EQ(e->encounterFlags, 4);
    EXPECT_EQ(e->logX, 4992);  // first layout: logical units kept
    EXPECT_EQ(GetRaceFleet(3)->strength, 300);
    EXPECT_EQ(StateFile_get(STARINFO_FILE)->length, StarInfoIndexBytes() + WORLD_SCAN_RECORD_SIZE);
    EXPECT_EQ(g_currentStar, &g_starArray[5]);
    EXPECT_EQ(NextActivity.load(), ACTIVITY_HYPERSPACE);
    ASSERT_TRUE(LoadSystemGroups(1, 1));
    ASSERT_EQ(CountLinks(&GlobData.npcShipQueue), 2u);
    EXPECT_EQ(LinkAs<ShipFragment>(GlobData.npcShipQueue.head)->raceIndex, 5);
    EXPECT_EQ(LinkAs<ShipFragment>(GlobData.npcShipQueue.head)->crew, 10);
    ReinitQueue(&GlobData.npcShipQueue);
}

TEST_F(LegacySaveTest, UnnamedSaveHasItsPositionConverted)
{
    LegacyGame g;
    g.named = false;
    g.x = 4992;
    SaveSummary s{};
    ASSERT_EQ(Load(g, &s), 1);
    EXPECT_EQ(s.sis.logX, 5008);
    EXPECT_EQ(s.legacyMarker[0], '\0');
}

TEST_F(LegacySaveTest, SecondLayoutLoadsThroughTheRetryWithEncounterUnitsConverted)
{
    LegacyGame g;
    g.secondLayout = true;
    ASSERT_EQ(Load(g), 1);
    EXPECT_EQ(GlobData.clock.year, 2160);
    EXPECT_EQ(getGameState("RINDAK_GRPOFFS"), 1u);
    EXPECT_EQ(EncounterOf(GlobData.encounterQueue.head)->logX, 5008);
}

TEST_F(LegacySaveTest, BadSavesAreRefusedAndTheRunningGameStaysAsItWas)
{
    struct Case {
        const char* name;
        void (*mutate)(LegacyGame&);
    } cases[] = {
        {"year 2186", [](LegacyGame& g) { g.year = 2186; }},
        {"year 2154", [](LegacyGame& g) { g.year = 2154; }},
        {"fuel price not 20 in either layout", [](LegacyGame& g) { g.fuelPrice = 21; }},
        {"escort of race 27", [](LegacyGame& g) { g.escortRace = 27; }},
        {"thirteen escorts", [](LegacyGame& g) { g.escortCount = 13; }},
        {"unknown event", [](LegacyGame& g) { g.eventId = 18; }},
    };
    GlobData.sis.resUnits = 4242;
    const uint64_t running = GameDigest();
    for (const Case& c : cases) {
        LegacyGame g;
        c.mutate(g);
        LogCapture log;
        EXPECT_EQ(Load(g), 0) << c.name;
        EXPECT_EQ(GameDigest(), running) << c.name;
    }
    // Cut anywhere after the summary (the stream's last bytes may be ones the
    // decoder only read ahead).
    const std::string whole = WriteLegacy(LegacyGame{});
    for (size_t cut = 64; cut + 4 < whole.size(); ++cut)
        ASSERT_EQ(LoadLegacyGameFromBytes(reinterpret_cast<const uint8_t*>(whole.data()), cut, nullptr), 0) << cut << " of " << whole.size();
    EXPECT_EQ(GameDigest(), running);
}

// The compressed part's claimed length is not trusted: a claim past what a
// fixed-layout body can hold is refused before anything is decoded, and a
// claim the stream cannot back ends where the stream does, with no more
// made than the stream and one piece of filler.
TEST_F(LegacySaveTest, TheDecoderMakesNoMoreThanTheStreamBacks)
{
    std::string raw(3000, '\0');
    for (size_t i = 0; i < raw.size(); ++i)
        raw[i] = char(i * 7 % 251);
    const std::string packed = Compress(raw);
    struct Case {
        const char* name;
        uint32_t claim;
        bool accepted;
        size_t mostMade;
    } cases[] = {
        {"its own length", uint32_t(raw.size()), true, 3000},
        {"the largest 32-bit claim less the mark", 0xFFFFFFFEu, false, 0},
        {"128 MiB", 128u << 20, false, 0},
        {"just over what a body holds", (4u << 20) + 1, false, 0},
        {"what a body holds, backed by 3000 bytes", 4u << 20, false, 3000 + 2 * 4096},
        {"twice its length", 6000, false, 3000 + 4096},
    };
    for (const Case& c : cases) {
        std::string bytes = packed;
        for (int i = 0; i < 4; ++i)
            bytes[size_t(i)] = char(c.claim >> (8 * i));
        std::vector<uint8_t> out;
        LogCapture log;
        EXPECT_EQ(UnpackLegacyBody(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &out), c.accepted)
            << c.name;
        EXPECT_LE(out.size(), c.mostMade) << c.name;
        EXPECT_LE(out.capacity(), c.mostMade + 4096) << c.name << ": room made for the claim";
        if (c.accepted) {
            EXPECT_EQ(std::string(out.begin(), out.end()), raw);
        }
    }
}

// A whole fixed-layout file whose compressed part claims a huge body is
// refused with the running game as it was.
TEST_F(LegacySaveTest, AFileWhoseBodyClaimsAHugeLengthIsRefused)
{
    GlobData.sis.resUnits = 4242;
    const uint64_t running = GameDigest();
    for (const uint32_t claim : {0x7FFFFFFFu, 64u << 20, 4u << 20}) {
        LegacyGame g;
        g.claimedLength = claim;
        LogCapture log;
        EXPECT_EQ(Load(g), 0) << claim;
        SaveSummary s{};
        EXPECT_EQ(Load(g, &s), 1) << claim << ": the summary before the body still reads";
        EXPECT_EQ(GameDigest(), running) << claim;
    }
}

TEST_F(LegacySaveTest, YearPastTheEndLoadsWithTheCleansingCheat)
{
    LegacyGame g;
    g.year = 2186;
    const int32_t old = g_optDeCleansing;
    g_optDeCleansing = 1;
    EXPECT_EQ(Load(g), 1);
    g_optDeCleansing = old;
}

// With the cleansing cheat the victory events are told on standard output
// with their year.
TEST_F(LegacySaveTest, TheCleansingCheatTellsTheVictoryEventsYear)
{
    LegacyGame g;
    g.events = {SavedEvent{1, 2, 2161, TEMU_RAK_VICTORIOUS_EVENT}, SavedEvent{1, 3, 2161, 8}};
    const int32_t old = g_optDeCleansing;
    g_optDeCleansing = 1;
    testing::internal::CaptureStdout();
    EXPECT_EQ(Load(g), 1);
    const std::string out = testing::internal::GetCapturedStdout();
    g_optDeCleansing = old;
    EXPECT_EQ(out, "EventPtr->year_index: 2161\n");
}

TEST_F(LegacySaveTest, SlotWithoutAChunkedFileFallsBackToTheFixedLayout)
{
    dir.write("kelvast2.07", WriteLegacy(LegacyGame{}));
    SaveSummary s{};
    ASSERT_EQ(LoadGame(7, &s), 1);
    EXPECT_STREQ(s.legacyName, "Leaving the Hub");
    ASSERT_EQ(LoadGame(7, nullptr), 1);
    EXPECT_EQ(GlobData.sis.resUnits, 900u);
}

// What the fixed-layout reader takes in, the game saves and loads again, its
// group files too: the reader refuses what the chunked reader would (a
// clock or an event on no day of the game, an encounter far off the map,
// an activity asking to end the game or to talk at its end, the lost game's
// crew, scan records without their index), and a list out of date order is
// sorted.
TEST_F(LegacySaveTest, EveryFileTakenInSavesAndLoadsAgain)
{
    struct Case {
        const char* name;
        void (*mutate)(LegacyGame&);
        bool taken;
    } cases[] = {
        {"as written", [](LegacyGame&) {}, true},
        {"second layout", [](LegacyGame& g) { g.secondLayout = true; }, true},
        {"clock on the leap day", [](LegacyGame& g) { g.clockDay = 29, g.clockMonth = 2, g.clockYear = 2160; }, true},
        {"events out of date order",
         [](LegacyGame& g) { g.events = {SavedEvent{1, 1, 2300, 8}, SavedEvent{20, 2, 2155, KESSIK_SHIELD_EVENT}}; }, true},
        {"encounter at the map's far edge", [](LegacyGame& g) { g.encounterX = 2 * SAVE_MAP_LIMIT; }, true},
        {"clock in year 0", [](LegacyGame& g) { g.clockYear = 0; }, false},
        {"clock in year 2154", [](LegacyGame& g) { g.clockYear = 2154; }, false},
        {"clock in year 65535", [](LegacyGame& g) { g.clockYear = 65535; }, false},
        {"clock on the 31st of February", [](LegacyGame& g) { g.clockDay = 31, g.clockMonth = 2; }, false},
        {"event on the 31st of February", [](LegacyGame& g) { g.events = {SavedEvent{31, 2, 2161, 8}}; }, false},
        {"event in year 65535", [](LegacyGame& g) { g.events = {SavedEvent{1, 3, 65535, 8}}; }, false},
        {"encounter near the top of 32 bits", [](LegacyGame& g) { g.encounterX = 0x7FFFFFF0; }, false},
        {"encounter near the bottom of 32 bits", [](LegacyGame& g) { g.encounterY = int32_t(0x80000010u); }, false},
        {"second layout, encounter past the map",
         [](LegacyGame& g) { g.secondLayout = true, g.encounterX = 0x7FFFFFF0; }, false},
        {"activity asking to end the game", [](LegacyGame& g) { g.activity = ACTIVITY_HYPERSPACE | CHECK_ABORT; },
         false},
        {"activity word 0xFFFF", [](LegacyGame& g) { g.activity = 0xFFFF; }, false},
        {"an encounter's talk in hyperspace", [](LegacyGame& g) { g.activity = ACTIVITY_HYPERSPACE | START_ENCOUNTER; },
         true},
        {"the game's end with a talk", [](LegacyGame& g) { g.activity = ACTIVITY_GAME_END | START_ENCOUNTER; },
         false},
        {"the game's end with a system to enter",
         [](LegacyGame& g) { g.activity = ACTIVITY_GAME_END | START_INTERPLANETARY; }, false},
        // The scan records start with the index of the stars, in words: a
        // game taken with less could keep no world's records.
        {"scan records of the index alone", [](LegacyGame& g) { g.starInfoBytes = StarInfoIndexBytes(); }, true},
        {"scan records a byte past whole words",
         [](LegacyGame& g) { g.starInfoBytes = StarInfoIndexBytes() + WORLD_SCAN_RECORD_SIZE + 1; }, false},
        {"scan records cut inside the index", [](LegacyGame& g) { g.starInfoBytes = StarInfoIndexBytes() - 4; }, false},
        {"no scan records", [](LegacyGame& g) { g.starInfoBytes = 0; }, false},
        {"the lost game's crew", [](LegacyGame& g) { g.crew = CREW_GAME_LOST; }, false},
        {"no story record", [](LegacyGame& g) { g.rindakGroupOffset = 0; }, true},
        {"at the story's battle group", [](LegacyGame& g) { g.battleGroupRef = g.rindakGroupOffset; }, true},
        {"random groups' record", [](LegacyGame& g) { g.randomGroups = RandomGroupFile(GroupRecordSpec{}); }, true},
        {"random groups' interplanetary block", [](LegacyGame& g) { g.randomGroups = GroupBlockFile(GroupBlockSpec{}); },
         true},
        {"a talk's ships", [](LegacyGame& g) { g.activity = ACTIVITY_HYPERSPACE | START_ENCOUNTER, g.npcCount = 3; },
         true},
        {"race fleet's arrival event unknown", [](LegacyGame& g) { g.arrivalEvent = 40; }, false},
        {"escort in a bay past the fleet", [](LegacyGame& g) { g.escortBay = 199; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LegacyGame g;
        c.mutate(g);
        GlobData.sis.resUnits = 4242;
        const uint64_t running = GameDigest();
        LogCapture log;
        if (!c.taken) {
            EXPECT_EQ(Load(g), 0);
            EXPECT_EQ(GameDigest(), running);
            continue;
        }
        ASSERT_EQ(Load(g), 1) << log.text();
        const uint64_t taken = GameDigest();
        const std::string groups = GroupFiles();
        const uint32_t at = GlobData.battleGroupRef;
        // The player at the story's group is at its record laid out anew.
        if (g.battleGroupRef != 0) {
            EXPECT_NE(at, 0u);
            EXPECT_EQ(at, getGameState("RINDAK_GRPOFFS"));
        }
        GameActivity = NextActivity.load();
        ASSERT_EQ(SaveGame(12, nullptr, "taken in"), 1);
        GlobData.sis.resUnits = 1;
        ResetGroupFiles(1);
        ASSERT_EQ(LoadGame(12, nullptr), 1) << log.text();
        EXPECT_EQ(GameDigest(), taken);
        EXPECT_EQ(GroupFiles(), groups);
        EXPECT_EQ(GlobData.battleGroupRef, at);
        if (g.battleGroupRef != 0) {
            EXPECT_EQ(GlobData.battleGroupRef, getGameState("RINDAK_GRPOFFS"));
        }
        EXPECT_TRUE(log.text().find("left out") == std::string::npos) << log.text();
    }
}

// A fixed-layout save's ships and group files are checked as a chunked
// save's are, for the game taken in must save and load again: a ship whose
// race and race index disagree (escort, a talk's ship, a ship of a story
// group or of the random groups), a record naming a star past the last or
// more groups than a record holds, a group of more ships than a group
// holds, a ship of no race, and offsets naming no record or a group inside
// its record's header are refused, with the running game and its group
// files as they were.
TEST_F(LegacySaveTest, DamagedShipsAndGroupFilesAreRefusedAndTheRunningGameStays)
{
    struct Case {
        const char* name;
        void (*mutate)(LegacyGame&);
    } cases[] = {
        {"escort of two races", [](LegacyGame& g) { g.escortRaceIndex = 6; }},
        {"a talk's ship of two races",
         [](LegacyGame& g) { g.activity = ACTIVITY_HYPERSPACE | START_ENCOUNTER, g.npcCount = 2, g.npcRaceIndex = 9; }},
        {"story group ship of two races", [](LegacyGame& g) { g.rindakRecord.shipRace = 3, g.rindakRecord.shipRaceIndex = 26; }},
        {"random group ship of two races",
         [](LegacyGame& g) {
             GroupRecordSpec r;
             r.shipRaceIndex = 26;
             g.randomGroups = RandomGroupFile(r);
         }},
        {"story record naming star 61440", [](LegacyGame& g) { g.rindakRecord.star = 61440; }},
        {"story record claiming 70 groups", [](LegacyGame& g) { g.rindakRecord.groupCount = 70; }},
        {"story group of 15 ships", [](LegacyGame& g) { g.rindakRecord.shipCount = 15; }},
        {"story ship of race 200", [](LegacyGame& g) { g.rindakRecord.shipRace = g.rindakRecord.shipRaceIndex = 200; }},
        {"story group of race 200", [](LegacyGame& g) { g.rindakRecord.groupRace = 200; }},
        {"random record naming star 61440",
         [](LegacyGame& g) {
             GroupRecordSpec r;
             r.star = 61440;
             g.randomGroups = RandomGroupFile(r);
         }},
        {"story offset past its file", [](LegacyGame& g) { g.storyFileHoldsTheRecord = false; }},
        {"story group inside its record's header",
         [](LegacyGame& g) { g.rindakRecord.groupOffset = g.rindakGroupOffset + 8; }},
        {"at a battle group of no record", [](LegacyGame& g) { g.battleGroupRef = 5; }},
    };
    // The running game has groups of its own.
    g_currentStar = &g_starArray[100];
    ReinitQueue(&GlobData.npcShipQueue);
    AddShipToQueue(8, &GlobData.npcShipQueue, 0);
    StoreSystemGroups(0, 1);
    const int32_t story = StoreSystemGroups(-1, 1);
    ReinitQueue(&GlobData.npcShipQueue);
    setGameState("FENLIM_GRPOFFS", story);
    GlobData.battleGroupRef = uint32_t(story);
    g_currentStar = nullptr;
    GlobData.sis.resUnits = 4242;
    const uint64_t running = GameDigest();
    const std::string defined = StateFileBytes(DEFGRPINFO_FILE), random = StateFileBytes(RANDGRPINFO_FILE);
    ASSERT_FALSE(defined.empty());
    auto refused = [&](const LegacyGame& g, const char* why) {
        LogCapture log;
        EXPECT_EQ(Load(g), 0);
        EXPECT_EQ(GameDigest(), running);
        EXPECT_TRUE(StateFileBytes(DEFGRPINFO_FILE) == defined);
        EXPECT_TRUE(StateFileBytes(RANDGRPINFO_FILE) == random);
        EXPECT_EQ(GlobData.battleGroupRef, uint32_t(story));
        EXPECT_TRUE(log.contains(std::string("corrupt") + why)) << log.text();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LegacyGame g;
        c.mutate(g);
        refused(g, "");
    }
    // The random groups' interplanetary block, each refused for its own
    // fault.
    const struct {
        const char* name;
        GroupBlockSpec block;
        const char* why;
    } blocks[] = {
        {"block past its file", {.offset = 4000}, "a battle group record names a group outside its group file"},
        {"block claiming three groups and holding one", {.claimed = 3}, "the random groups' block is cut short"},
        {"block of 33 groups", {.groups = 33}, "the random groups chunk is mis-sized"},
        {"block naming group 65 current", {.current = 65}, "the random groups name a group past the last"},
        {"block group of race 200", {.blockRace = 200}, "a random group's race lies outside the race queue"},
        {"block group recording race 200", {.groupRace = 200}, "a random group's race lies outside the race queue"},
        {"block group of number 0", {.groupNumber = 0}, "a random group's place or number is out of range"},
    };
    for (const auto& c : blocks) {
        SCOPED_TRACE(c.name);
        LegacyGame g;
        g.randomGroups = GroupBlockFile(c.block);
        refused(g, (std::string(": ") + c.why).c_str());
    }
}

// The working group file of a fixed-layout save holds the groups flying in
// its system as the records lay them out: byte 7 the task over the view
// the group is in, byte 10 the place on its circle over the planet it keeps
// to. Saved anew and loaded, the game keeps them.
TEST_F(LegacySaveTest, TheGroupsOfAWorkingGroupFileTakenInKeepTheirViewsAndPlanets)
{
    Bytes f;
    f.u8(0), f.u8(1), f.u8(1), f.u8(0), f.u16(5), f.u16(2161);
    f.u32(268);  // the group block right after the header
    f.zeros(4 * 64);
    f.u8(0), f.u8(2);
    // On station round planet 3, at place 9 of its circle.
    f.u8(3), f.zeros(4), f.u16(0), f.u8(3), f.u8(0x30), f.u8(1), f.u8(0), f.u8(0x93), f.u8(1), f.u16(uint16_t(-1600)),
        f.u16(2000);
    // Wandering, inside planet 2's system and keeping to it.
    f.u8(3), f.zeros(4), f.u16(32), f.u8(3), f.u8(0x12), f.u8(1), f.u8(0), f.u8(0x52), f.u8(2), f.u16(100), f.u16(7);
    LegacyGame g;
    g.rindakGroupOffset = 0;
    g.randomGroups = f.b;
    struct Expected {
        uint8_t task, sysLoc, dest, orbitPos, groupNumber;
        int16_t x, y;
        uint16_t counter;
    };
    const Expected expected[] = {{3, 0, 3, 9, 1, -1600, 2000, 0}, {1, 2, 2, 5, 2, 100, 7, 32}};
    auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        ASSERT_TRUE(LoadSystemGroups(0, 0));
        ASSERT_EQ(CountLinks(&GlobData.ipGroupQueue), 2u);
        QueueLink* l = GlobData.ipGroupQueue.head;
        for (const Expected& e : expected) {
            const IpGroup* r = LinkAs<IpGroup>(l);
            l = l->succ;
            EXPECT_EQ(r->race, 3);
            EXPECT_EQ(r->task, e.task);
            EXPECT_EQ(r->sysLoc, e.sysLoc);
            EXPECT_EQ(r->dest, e.dest);
            EXPECT_EQ(r->orbitPos, e.orbitPos);
            EXPECT_EQ(r->groupNumber, e.groupNumber);
            EXPECT_EQ(r->inSystem, 1);
            EXPECT_EQ(r->locX, e.x);
            EXPECT_EQ(r->locY, e.y);
            EXPECT_EQ(r->counter, e.counter);
        }
        ReinitQueue(&GlobData.ipGroupQueue);
    };
    LogCapture log;
    ASSERT_EQ(Load(g), 1) << log.text();
    check("taken in");
    GameActivity = NextActivity.load();
    ASSERT_EQ(SaveGame(12, nullptr, "taken in"), 1);
    ASSERT_EQ(LoadGame(12, nullptr), 1) << log.text();
    check("saved anew and loaded");
}

// The fixed-layout clock events are queued by date: a head dated far on does
// not hold back the events behind it.
TEST_F(LegacySaveTest, EventsAreQueuedByDateAndAnOverdueOneFires)
{
    LegacyGame g;
    g.events = {SavedEvent{1, 1, 2300, 8}, SavedEvent{20, 2, 2155, KESSIK_SHIELD_EVENT}};
    ASSERT_EQ(Load(g), 1);
    ASSERT_EQ(CountLinks(&GlobData.clock.events), 2u);
    EXPECT_EQ(LinkAs<ClockEvent>(GlobData.clock.events.head)->year, 2155);
    MoveGameClockDays(1);
    ASSERT_EQ(CountLinks(&GlobData.clock.events), 1u) << "the overdue event still waits";
    EXPECT_EQ(LinkAs<ClockEvent>(GlobData.clock.events.head)->year, 2300);
}

}  // namespace

}  // namespace legacy_saves_test
