// Battle groups kept in the group files: records written and read back, a
// system's groups made, met, fought and stored with their survivors, the
// owner of a system, and group files from a damaged or crafted saved game.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/options/option_globals.h"
#include "core/runtime/random.h"
#include "game/game_fixture.h"
#include "game/world/battle_groups.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_state.h"
#include "game/state/kernel_globals.h"
#include "game/state/star_data.h"
#include "game/state/state_files.h"

namespace battle_groups_test {

namespace {

// How many planets the system services report. Tests change it to place groups round 0, 1, 4 or 15
// planets, and SetUp puts it back to 4.
unsigned g_planets = 4;
unsigned TestPlanetCount(void) { return g_planets; }
// The planet index counts from 0, while a group's dest counts from 1. x goes in the low 16 bits
// and y in the high 16, so index 2 gives x 3000, y 2000 and is the planet that dest 3 means.
uint32_t TestPlanetLocation(unsigned planet) { return uint32_t(uint16_t(1000 * (planet + 1))) | (uint32_t(2000) << 16); }

// Runs the group code in a started game with stub planets, a fixed star and a fixed random seed.
// The helpers fill the queues that the group functions read and write, and patch the stored bytes
// directly.
class BattleGroups : public gametest::GameTest {
protected:
    // The services and music settings are saved before they are replaced, so TearDown can put them
    // back. The group state, star and seed are set after StartGame, so tests begin with these
    // values whatever the start of a game leaves in them.
    void SetUp() override
    {
        GameTest::SetUp();
        savedServices_ = g_groupSystemServices;
        savedMusicOn_ = g_spaceMusicOn;
        savedMusic_ = g_optSpaceMusic;
        g_groupSystemServices = {TestPlanetCount, TestPlanetLocation};
        g_planets = 4;
        StartGame();
        GlobData.battleGroupRef = 0;
        g_currentGroupNumber = 0;
        g_currentStar = &g_starArray[100];
        SeedGlobalRandom(7);
    }
    // The group files and globals are cleared before the base class takes the game down, since
    // later tests share the same globals.
    void TearDown() override
    {
        DeleteGroupFiles();
        g_currentStar = nullptr;
        g_currentGroupNumber = 0;
        g_systemOwnerSpecies = 0;
        GlobData.battleGroupRef = 0;
        g_groupSystemServices = savedServices_;
        g_spaceMusicOn = savedMusicOn_;
        g_optSpaceMusic = savedMusic_;
        GameTest::TearDown();
    }
    // Only race `race` has a fleet.
    static RaceFleet* OnlyFleet(int race, uint16_t strength, int x, int y)
    {
        for (QueueLink* l = GlobData.raceQueue.head; l; l = l->succ)
            LinkAs<RaceFleet>(l)->strength = 0;
        RaceFleet* f = GetRaceFleet(uint16_t(race));
        // Set after the loop, which has just zeroed this race's fleet too.
        f->strength = strength;
        f->locationX = int16_t(x);
        f->locationY = int16_t(y);
        return f;
    }
    // Replaces the queue with ships whose crews are 10, 11, 12 and so on from head to tail. The
    // crew works as a name tag: after losses or a trip through the file it shows which ships are
    // left and in what order.
    static void FillNpcQueue(int race, int ships)
    {
        ReinitQueue(&GlobData.npcShipQueue);
        for (int i = 0; i < ships; ++i) {
            ShipFragment* s = AddShipToQueue(uint16_t(race), &GlobData.npcShipQueue, 0);
            // A failed assertion leaves this helper only, and the calling test goes on.
            ASSERT_NE(s, nullptr);
            s->crew = uint16_t(10 + i);
        }
    }
    // The crews from head to tail, to compare with the numbers FillNpcQueue gave out.
    static std::vector<int> NpcCrews(void)
    {
        std::vector<int> crews;
        for (QueueLink* l = GlobData.npcShipQueue.head; l; l = l->succ)
            crews.push_back(LinkAs<ShipFragment>(l)->crew);
        return crews;
    }
    // Reads the header that starts at byte `at` of a group file. It returns a value, so it must
    // use EXPECT: gtest's ASSERT macros need a void function.
    static GroupFileHeader HeaderOf(unsigned file, uint32_t at = 0)
    {
        StateFile* f = StateFile_open(file, "r+b");
        GroupFileHeader h{};
        StateFile_seek(f, int32_t(at), 0);
        EXPECT_TRUE(LoadGroupFileHeader(f, &h));
        StateFile_close(f);
        return h;
    }
    // Overwrites bytes in the stored file without going through the group code, which is how the
    // tests damage a record or change its date.
    static void PutBytes(unsigned file, uint32_t at, std::initializer_list<uint8_t> bytes)
    {
        StateFile* f = StateFile_open(file, "r+b");
        StateFile_seek(f, int32_t(at), 0);
        for (uint8_t b : bytes)
            StateFile_write(&b, 1, 1, f);
        StateFile_close(f);
    }
    // Writes the value low byte first, the order of the file's numbers: 0x7FFFFFF0 becomes F0 FF
    // FF 7F.
    static void PutU32At(unsigned file, uint32_t at, uint32_t v)
    {
        PutBytes(file, at, {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
    }
    static uint32_t FileLength(unsigned file) { return StateFile_get(file)->length; }
    // Stores `groups` random groups of race 14 at the current star, as a
    // system's generation does, and reads them back as interplanetary groups.
    static void MakeGroups(int groups, int ships)
    {
        // Group numbers count from 1. Group 0 can't be stored this way, because 0 asks
        // StoreSystemGroups for the group block alone.
        for (int g = 1; g <= groups; ++g) {
            FillNpcQueue(14, ships);
            StoreSystemGroups(0, unsigned(g));
        }
        // The last group's ships are still queued here. They go before the load, which asks for
        // all groups with 255 and fills the interplanetary queue.
        ReinitQueue(&GlobData.npcShipQueue);
        ASSERT_TRUE(LoadSystemGroups(0, 255));
    }

    GroupSystemServices savedServices_{};
    bool savedMusicOn_ = false;
    int32_t savedMusic_ = 0;
};

// Writes header, group and ship one after another and reads them back in the same order, once with
// fields at their limits and once with small values and zeros.
TEST_F(BattleGroups, RecordsRoundTripThroughTheFile)
{
    struct Case {
        GroupFileHeader header;
        IpGroup group;
        ShipFragment ship;
    };
    GroupFileHeader h1{};
    h1.groupCount = 64;
    h1.expiryDay = 31;
    h1.expiryMonth = 12;
    h1.starNumber = 0xFFFF;
    h1.expiryYear = 65535;
    // There are 65 offsets: entry 0 is for the group block and entries 1 to 64 for the groups. The
    // values all differ, from 0x01020304 in entry 0 to 0x4182C404 in entry 64, so a swapped entry
    // or byte shows.
    for (unsigned i = 0; i <= 64; ++i)
        h1.offsets[i] = 0x01020304u * (i + 1);
    GroupFileHeader h2{};
    h2.starNumber = 501;
    h2.expiryYear = 2155;
    IpGroup g1{};
    g1.counter = 0xBEEF;
    g1.race = 26;
    // Task, dest, orbitPos and sysLoc are stored in four bits, so 15 is the largest value that
    // survives.
    g1.task = 15;
    g1.dest = 15;
    g1.inSystem = 1;
    g1.orbitPos = 15;
    g1.sysLoc = 15;
    g1.groupNumber = 64;
    // The two ends of a signed 16-bit number, to show that the sign comes back.
    g1.locX = -32768;
    g1.locY = 32767;
    IpGroup g2{};
    g2.race = 3;
    g2.task = 3;
    g2.orbitPos = 9;
    g2.sysLoc = 2;
    g2.groupNumber = 1;
    g2.locX = -1;
    ShipFragment s1{};
    s1.captainIndex = 20;
    s1.raceIndex = 14;
    s1.slot = 7;
    s1.crew = 255;
    s1.maxCrew = 255;
    s1.energy = 200;
    s1.maxEnergy = 255;
    ShipFragment s2{};
    s2.raceIndex = 0;
    s2.crew = 1;
    for (const Case& c : {Case{h1, g1, s1}, Case{h2, g2, s2}}) {
        StateFile* f = StateFile_open(DEFGRPINFO_FILE, "wb");
        ASSERT_TRUE(SaveGroupFileHeader(f, &c.header));
        ASSERT_TRUE(SaveIpGroupRecord(f, &c.group));
        ASSERT_TRUE(SaveGroupShip(f, &c.ship));
        // The lengths must add up exactly, because a reader finds the next record by the size of
        // the one before.
        EXPECT_EQ(StateFile_length(f), GROUP_FILE_HEADER_SIZE + IP_GROUP_RECORD_SIZE + GROUP_SHIP_RECORD_SIZE);
        StateFile_seek(f, 0, 0);
        GroupFileHeader h{};
        IpGroup g{};
        ShipFragment s{};
        s.speciesId = 99;  // not part of the record: left as it is
        ASSERT_TRUE(LoadGroupFileHeader(f, &h));
        ASSERT_TRUE(LoadIpGroupRecord(f, &g));
        ASSERT_TRUE(LoadGroupShip(f, &s));
        StateFile_close(f);
        EXPECT_EQ(0, std::memcmp(&h.offsets, &c.header.offsets, sizeof h.offsets));
        EXPECT_EQ(h.groupCount, c.header.groupCount);
        EXPECT_EQ(h.expiryDay, c.header.expiryDay);
        EXPECT_EQ(h.expiryMonth, c.header.expiryMonth);
        EXPECT_EQ(h.expiryYear, c.header.expiryYear);
        EXPECT_EQ(h.starNumber, c.header.starNumber);
        EXPECT_EQ(g.counter, c.group.counter);
        EXPECT_EQ(g.race, c.group.race);
        EXPECT_EQ(g.task, c.group.task);
        EXPECT_EQ(g.dest, c.group.dest);
        EXPECT_EQ(g.inSystem, c.group.inSystem);
        EXPECT_EQ(g.orbitPos, c.group.orbitPos);
        EXPECT_EQ(g.sysLoc, c.group.sysLoc);
        EXPECT_EQ(g.groupNumber, c.group.groupNumber);
        EXPECT_EQ(g.locX, c.group.locX);
        EXPECT_EQ(g.locY, c.group.locY);
        EXPECT_EQ(s.captainIndex, c.ship.captainIndex);
        EXPECT_EQ(s.raceIndex, c.ship.raceIndex);
        EXPECT_EQ(s.slot, c.ship.slot);
        EXPECT_EQ(s.crew, c.ship.crew);
        EXPECT_EQ(s.maxCrew, c.ship.maxCrew);
        EXPECT_EQ(s.energy, c.ship.energy);
        EXPECT_EQ(s.maxEnergy, c.ship.maxEnergy);
        EXPECT_EQ(s.speciesId, 99u);
    }
}

// The interplanetary group record byte for byte: byte 7 holds the task
// over the view the group is in, byte 10 the place on its circle over the
// planet it keeps to.
TEST_F(BattleGroups, AGroupRecordLaysItsFieldsOutByteForByte)
{
    struct Case {
        const char* what;
        uint16_t counter;
        uint8_t race, task, sysLoc, inSystem, dest, orbitPos, groupNumber;
        int16_t x, y;
        uint8_t bytes[IP_GROUP_RECORD_SIZE];
    };
    // In the first case byte 7 is task 3 over sysLoc 0, 0x30, and byte 10 is orbitPos 9 over dest
    // 3, 0x93. The counter is in bytes 4 and 5, x in 12 and 13 and y in 14 and 15, low byte first:
    // -1600 is 0xF9C0 and is stored as C0 F9. Bytes 0 to 3 and 9 are written as zero.
    static const Case kCases[] = {
        {"on station round planet 3 in the outer system", 0, 14, 3, 0, 1, 3, 9, 2, -1600, 2000,
         {0, 0, 0, 0, 0, 0, 14, 0x30, 1, 0, 0x93, 2, 0xC0, 0xF9, 0xD0, 0x07}},
        {"circling inside planet 2's system", 0x1234, 6, 1, 2, 1, 2, 5, 7, 100, -5,
         {0, 0, 0, 0, 0x34, 0x12, 6, 0x12, 1, 0, 0x52, 7, 0x64, 0x00, 0xFB, 0xFF}},
        {"pursuing out of planet 4's system, back to 1", 0, 3, 4 | 0, 4, 1, 0, 1, 64, 0, 0,
         {0, 0, 0, 0, 0, 0, 3, 0x44, 1, 0, 0x10, 64, 0, 0, 0, 0}},
        {"every nibble full", 0xFFFF, 26, 15, 15, 0, 15, 15, 64, -32768, 32767,
         {0, 0, 0, 0, 0xFF, 0xFF, 26, 0xFF, 0, 0, 0xFF, 64, 0x00, 0x80, 0xFF, 0x7F}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        IpGroup g{};
        g.counter = c.counter;
        g.race = c.race;
        g.task = c.task;
        g.sysLoc = c.sysLoc;
        g.inSystem = c.inSystem;
        g.dest = c.dest;
        g.orbitPos = c.orbitPos;
        g.groupNumber = c.groupNumber;
        g.locX = c.x;
        g.locY = c.y;
        StateFile* f = StateFile_open(DEFGRPINFO_FILE, "wb");
        ASSERT_TRUE(SaveIpGroupRecord(f, &g));
        ASSERT_EQ(StateFile_length(f), IP_GROUP_RECORD_SIZE);
        uint8_t written[IP_GROUP_RECORD_SIZE] = {};
        StateFile_seek(f, 0, 0);
        ASSERT_EQ(StateFile_read(written, IP_GROUP_RECORD_SIZE, 1, f), 1u);
        EXPECT_EQ(std::vector<uint8_t>(written, written + IP_GROUP_RECORD_SIZE),
                  std::vector<uint8_t>(c.bytes, c.bytes + IP_GROUP_RECORD_SIZE));
        StateFile_close(f);
        // The bytes of the record read back into the same fields.
        f = StateFile_open(DEFGRPINFO_FILE, "wb");
        // The expected bytes are written raw and not with SaveIpGroupRecord, so a layout mistake
        // made alike in saving and loading can't cancel itself out.
        StateFile_write(c.bytes, IP_GROUP_RECORD_SIZE, 1, f);
        StateFile_seek(f, 0, 0);
        IpGroup r{};
        ASSERT_TRUE(LoadIpGroupRecord(f, &r));
        StateFile_close(f);
        EXPECT_EQ(r.counter, c.counter);
        EXPECT_EQ(r.race, c.race);
        EXPECT_EQ(r.task, c.task);
        EXPECT_EQ(r.sysLoc, c.sysLoc);
        EXPECT_EQ(r.inSystem, c.inSystem);
        EXPECT_EQ(r.dest, c.dest);
        EXPECT_EQ(r.orbitPos, c.orbitPos);
        EXPECT_EQ(r.groupNumber, c.groupNumber);
        EXPECT_EQ(r.locX, c.x);
        EXPECT_EQ(r.locY, c.y);
    }
}

// Offset 0 means the working record in the random file, so a record in the defined file must never
// start there. The single byte left by the reset keeps the first one at offset 1.
TEST_F(BattleGroups, ResetMakesAnEmptyWorkingRecordAndADefinedFileOfOneByte)
{
    ResetGroupFiles(1);
    EXPECT_EQ(FileLength(RANDGRPINFO_FILE), GROUP_FILE_HEADER_SIZE);
    EXPECT_EQ(HeaderOf(RANDGRPINFO_FILE).starNumber, GROUP_NO_STAR);
    EXPECT_EQ(FileLength(DEFGRPINFO_FILE), 1u);
    // A story system's first record lands at offset 1, the next one after it.
    FillNpcQueue(3, 2);
    // Offset -1 asks for a new record at the end of the defined file, and the result is the offset
    // where it was put.
    EXPECT_EQ(StoreSystemGroups(-1, 1), 1);
    const uint32_t second = FileLength(DEFGRPINFO_FILE);
    // The byte from the reset, the header, two bytes for the group's race and ship count, and 17
    // bytes for each of its two ships.
    EXPECT_EQ(second, 1 + GROUP_FILE_HEADER_SIZE + 2 + 2 * 17);
    // Storing with -1 again doesn't touch the first record: the new one starts where the file
    // ended.
    EXPECT_EQ(StoreSystemGroups(-1, 1), int32_t(second));
    GlobData.battleGroupRef = 1;
    ASSERT_TRUE(LoadSystemGroups(1, 1));
    EXPECT_EQ(NpcCrews(), (std::vector<int>{10, 11}));
}

// A working record is good for one star and until its expiry date. When either fails, the load
// returns false and also cuts the file back to an empty header.
TEST_F(BattleGroups, AWorkingRecordOfAnotherStarOrPastItsWeekIsStale)
{
    MakeGroups(3, 2);
    EXPECT_EQ(CountLinks(&GlobData.ipGroupQueue), 3u);
    // The same star within the week: the groups are still there.
    EXPECT_TRUE(LoadSystemGroups(0, 255));
    // Still 3 and not 6: a load replaces the queue's groups and doesn't add to them.
    EXPECT_EQ(CountLinks(&GlobData.ipGroupQueue), 3u);

    g_currentStar = &g_starArray[101];
    EXPECT_FALSE(LoadSystemGroups(0, 255));
    EXPECT_EQ(FileLength(RANDGRPINFO_FILE), GROUP_FILE_HEADER_SIZE);
    EXPECT_EQ(HeaderOf(RANDGRPINFO_FILE).starNumber, GROUP_NO_STAR);
    EXPECT_EQ(CountLinks(&GlobData.ipGroupQueue), 0u);

    // The failed load has wiped this star's record as well, so a new one is made before its date
    // is changed.
    g_currentStar = &g_starArray[100];
    MakeGroups(1, 1);
    // Expired yesterday.
    PutBytes(RANDGRPINFO_FILE, 1, {uint8_t(GlobData.clock.day == 1 ? 1 : GlobData.clock.day - 1),
                                   uint8_t(GlobData.clock.month)});
    // On the first of a month there is no earlier day to write, so the day stays 1 and the year in
    // bytes 6 and 7 goes back by one. In 2155 that stores 2154 as 6A 08.
    if (GlobData.clock.day == 1)
        PutBytes(RANDGRPINFO_FILE, 6, {uint8_t((GlobData.clock.year - 1) & 255), uint8_t((GlobData.clock.year - 1) >> 8)});
    EXPECT_FALSE(LoadSystemGroups(0, 255));
    EXPECT_EQ(HeaderOf(RANDGRPINFO_FILE).starNumber, GROUP_NO_STAR);
}

// Checks the rules that hold for any draw, not the places one seed gives. The planet counts run
// from none to 15, the most that four bits can name.
TEST_F(BattleGroups, NewGroupsTakeTheirPlacesByTheRandomDraws)
{
    struct Case {
        unsigned planets;
    };
    for (const Case c : {Case{0}, Case{1}, Case{4}, Case{15}}) {
        g_planets = c.planets;
        // Clears the record made for the previous planet count.
        ResetGroupFiles(1);
        MakeGroups(20, 1);
        ASSERT_EQ(CountLinks(&GlobData.ipGroupQueue), 20u);
        unsigned n = 0;
        for (QueueLink* l = GlobData.ipGroupQueue.head; l; l = l->succ) {
            const IpGroup* g = LinkAs<IpGroup>(l);
            EXPECT_EQ(g->groupNumber, ++n);
            EXPECT_EQ(g->inSystem, 1);
            EXPECT_EQ(g->race, 14);
            // sysLoc 0 is the outer system, and 1 up to the planet count is the inside of that
            // planet's system.
            EXPECT_LE(g->sysLoc, c.planets);
            EXPECT_LT(g->orbitPos, 16);
            // With no planet to keep to, a group has dest 0 and task 0, and the checks below don't
            // apply.
            if (c.planets == 0) {
                EXPECT_EQ(g->dest, 0);
                EXPECT_EQ(g->task, 0);
                continue;
            }
            // Every group keeps to a planet: jobs 0 and 1 inside its
            // system, job 3 on station round it in the outer system.
            EXPECT_TRUE(g->dest >= 1 && g->dest <= c.planets) << int(g->dest);
            ASSERT_TRUE(g->task == 0 || g->task == 1 || g->task == 3) << int(g->task);
            EXPECT_EQ(g->sysLoc, g->task == 3 ? 0 : g->dest);
            // The counter of a group on job 1 is one of 0, 16, 32, 48 or 64. The other jobs start
            // at 0.
            if (g->task == 1)
                EXPECT_TRUE(g->counter % 16 == 0 && g->counter <= 64);
            else
                EXPECT_EQ(g->counter, 0);
            if (g->task == 3) {
                // 1600 units from its planet.
                const int dx = g->locX - 1000 * g->dest, dy = g->locY - 2000;
                // Compares squared distances. The coordinates are whole numbers, so the radius may
                // be about 2 units off, which changes the square by about 2 * 1600 * 2 = 6400.
                EXPECT_NEAR(dx * dx + dy * dy, 1600 * 1600, 2 * 1600 * 2);
            } else {
                EXPECT_TRUE(g->locX >= -5000 && g->locX < 5000 && g->locY >= -5000 && g->locY < 5000);
            }
        }
    }
}

// Follows one group through meetings: loading its number brings in its ships, and loading 0 writes
// back what is left of them and returns to the interplanetary groups.
TEST_F(BattleGroups, AGroupMetComesBackWithItsSurvivorsOrNotAtAll)
{
    MakeGroups(3, 4);
    // Meet group 2: its ships come in, the group block is written.
    ASSERT_TRUE(LoadSystemGroups(0, 2));
    // This number tells the next load or store which group the ships in the queue belong to.
    EXPECT_EQ(g_currentGroupNumber, 2);
    EXPECT_EQ(NpcCrews(), (std::vector<int>{10, 11, 12, 13}));
    // During a meeting the interplanetary groups are only in the file, so the queue is empty until
    // group 0 is loaded.
    EXPECT_EQ(CountLinks(&GlobData.ipGroupQueue), 0u);
    // Two die.
    for (int i = 0; i < 2; ++i) {
        // Ships are taken from the head, so crews 10 and 11 go and 12 and 13 remain. A link must
        // be out of the queue before it is freed.
        QueueLink* l = GlobData.npcShipQueue.head;
        RemoveLink(&GlobData.npcShipQueue, l);
        FreeLink(&GlobData.npcShipQueue, l);
    }
    ASSERT_TRUE(LoadSystemGroups(0, 0));
    EXPECT_EQ(CountLinks(&GlobData.ipGroupQueue), 3u);
    EXPECT_EQ(CountLinks(&GlobData.npcShipQueue), 0u);
    ASSERT_TRUE(LoadSystemGroups(0, 2));
    EXPECT_EQ(NpcCrews(), (std::vector<int>{12, 13}));

    // All die: the group's interplanetary entry goes.
    ReinitQueue(&GlobData.npcShipQueue);
    // An empty ship queue while group 2 is the current group means that it was wiped out.
    ASSERT_TRUE(LoadSystemGroups(0, 0));
    std::vector<int> numbers;
    for (QueueLink* l = GlobData.ipGroupQueue.head; l; l = l->succ)
        numbers.push_back(LinkAs<IpGroup>(l)->groupNumber);
    EXPECT_EQ(numbers, (std::vector<int>{1, 3}));
    // Stored and entered again within the week: group 2 stays gone.
    EXPECT_EQ(StoreSystemGroups(0, 255), 0);
    // Leaving the system ends the meeting. A number left over here would tie the next ships in the
    // queue to group 2.
    EXPECT_EQ(g_currentGroupNumber, 0);
    ASSERT_TRUE(LoadSystemGroups(0, 255));
    numbers.clear();
    for (QueueLink* l = GlobData.ipGroupQueue.head; l; l = l->succ)
        numbers.push_back(LinkAs<IpGroup>(l)->groupNumber);
    EXPECT_EQ(numbers, (std::vector<int>{1, 3}));
}

// Changes groups in the queue, stores them and compares what comes back. A group with inSystem 0
// has left: the store takes it out of the queue and sets its offset to 0.
TEST_F(BattleGroups, TheGroupBlockKeepsEveryFieldAndDropsGroupsThatLeft)
{
    MakeGroups(3, 1);
    IpGroup* first = LinkAs<IpGroup>(GlobData.ipGroupQueue.head);
    first->task = 6;
    first->counter = 77;
    first->locX = -1234;
    LinkAs<IpGroup>(GlobData.ipGroupQueue.head->succ)->inSystem = 0;  // group 2 left
    StoreSystemGroups(0, 255);
    EXPECT_EQ(CountLinks(&GlobData.ipGroupQueue), 2u);
    EXPECT_EQ(HeaderOf(RANDGRPINFO_FILE).offsets[2], 0u);
    // Emptied so that the fields checked below can come from the file alone.
    ReinitQueue(&GlobData.ipGroupQueue);
    ASSERT_TRUE(LoadSystemGroups(0, 0));
    ASSERT_EQ(CountLinks(&GlobData.ipGroupQueue), 2u);
    const IpGroup* g = LinkAs<IpGroup>(GlobData.ipGroupQueue.head);
    EXPECT_EQ(g->task, 6);
    EXPECT_EQ(g->counter, 77);
    EXPECT_EQ(g->locX, -1234);
    EXPECT_EQ(LinkAs<IpGroup>(GlobData.ipGroupQueue.tail)->groupNumber, 3);
    // An offset of 0 means there is no such group, so group 2 can't be met any more.
    EXPECT_FALSE(LoadSystemGroups(0, 2));
}

// With one ship group 1 takes 2 + 17 = 19 bytes, and with five it takes 2 + 5 * 17 = 87. Written
// in its old place it would run over group 2, which was stored after it.
TEST_F(BattleGroups, AGroupThatGrewMovesToTheEndInsteadOfOverwritingTheNext)
{
    FillNpcQueue(14, 1);
    StoreSystemGroups(0, 1);
    FillNpcQueue(14, 2);
    StoreSystemGroups(0, 2);
    const uint32_t before = HeaderOf(RANDGRPINFO_FILE).offsets[1];
    FillNpcQueue(14, 5);
    StoreSystemGroups(0, 1);
    EXPECT_NE(HeaderOf(RANDGRPINFO_FILE).offsets[1], before);
    ReinitQueue(&GlobData.npcShipQueue);
    ASSERT_TRUE(LoadSystemGroups(0, 2));
    EXPECT_EQ(NpcCrews(), (std::vector<int>{10, 11}));
    EXPECT_FALSE(LoadSystemGroups(0, 0));  // no interplanetary groups were made
    ASSERT_TRUE(LoadSystemGroups(0, 1));
    EXPECT_EQ(NpcCrews(), (std::vector<int>{10, 11, 12, 13, 14}));
    // Group 2 is read again after group 1 was met, since meetings write to the file too.
    ASSERT_TRUE(LoadSystemGroups(0, 2));
    EXPECT_EQ(NpcCrews(), (std::vector<int>{10, 11}));
}

// Storing 0 rewrites the group block and must leave the ships and offsets of the groups alone.
TEST_F(BattleGroups, WritingTheGroupBlockAloneKeepsTheGroupsOfTheRecord)
{
    MakeGroups(2, 3);
    StoreSystemGroups(0, 0);
    ASSERT_TRUE(LoadSystemGroups(0, 1));
    EXPECT_EQ(NpcCrews().size(), 3u);
}

TEST_F(BattleGroups, AStorySystemsGroupsLiveInItsOwnRecord)
{
    FillNpcQueue(4, 3);
    const int32_t at = StoreSystemGroups(-1, 1);
    FillNpcQueue(4, 2);
    // Storing to the offset of an existing record adds group 2 to that record and returns the same
    // offset.
    EXPECT_EQ(StoreSystemGroups(at, 2), at);
    ReinitQueue(&GlobData.npcShipQueue);
    // battleGroupRef names the record the current system uses, so it is set before the groups are
    // loaded.
    GlobData.battleGroupRef = uint32_t(at);
    ASSERT_TRUE(LoadSystemGroups(at, 255));
    ASSERT_EQ(CountLinks(&GlobData.ipGroupQueue), 2u);
    // Meet group 2 and lose one of its two ships.
    ASSERT_TRUE(LoadSystemGroups(at, 2));
    EXPECT_EQ(NpcCrews(), (std::vector<int>{10, 11}));
    QueueLink* l = GlobData.npcShipQueue.head;
    RemoveLink(&GlobData.npcShipQueue, l);
    FreeLink(&GlobData.npcShipQueue, l);
    // This load and the store below pass offset 0 while battleGroupRef still holds the story
    // record's offset. The loss must end up in that record, as the last load from it shows.
    ASSERT_TRUE(LoadSystemGroups(0, 0));
    EXPECT_EQ(CountLinks(&GlobData.ipGroupQueue), 2u);
    StoreSystemGroups(0, 255);
    ASSERT_TRUE(LoadSystemGroups(at, 2));
    EXPECT_EQ(NpcCrews(), (std::vector<int>{11}));
}

// A home system gets its five groups whatever the seed, and only their sizes vary. Plot 5 is the
// home of race 6 here.
TEST_F(BattleGroups, AHomeSystemGetsExactlyFiveGroupsOfOneToFiveShips)
{
    OnlyFleet(6, 300, 0, 0);
    ASSERT_NE(g_plotMap[5].star, nullptr);
    g_currentStar = g_plotMap[5].star;
    ASSERT_EQ(g_currentStar->plotId, 5);
    for (uint32_t seed : {1u, 2u, 3u, 1000u}) {
        SeedGlobalRandom(seed);
        ResetGroupFiles(0);
        // After a reset there is nothing to load. This false is the sign on which new groups are
        // generated.
        ASSERT_FALSE(LoadSystemGroups(0, 255));
        GenerateRandomGroups();
        ASSERT_EQ(CountLinks(&GlobData.ipGroupQueue), 5u);
        for (unsigned n = 1; n <= 5; ++n) {
            ASSERT_TRUE(LoadSystemGroups(0, n));
            const unsigned ships = CountLinks(&GlobData.npcShipQueue);
            EXPECT_TRUE(ships >= 1 && ships <= 5) << ships;
            EXPECT_EQ(LinkAs<ShipFragment>(GlobData.npcShipQueue.head)->raceIndex, 6);
            // Meeting a group empties the interplanetary queue, so the groups are brought back
            // before the next one is met.
            ASSERT_TRUE(LoadSystemGroups(0, 0));
        }
    }
}

TEST_F(BattleGroups, TheHollekNuvariMissionTurnsTheirHomesIntoOrdinaryStars)
{
    ASSERT_NE(g_plotMap[37].star, nullptr);
    g_currentStar = g_plotMap[37].star;
    // A fleet far away: no sphere covers the star.
    OnlyFleet(7, 10, g_currentStar->x > 5000 ? 0 : 9999, 0);
    for (int mission : {0, 3}) {
        // With the mission at 0 the star is a home and gets five groups. At 3 it is treated like
        // any other star, and with no sphere over it gets none.
        setGameState("HOLLEK_NUVARI_MISSION", mission);
        ResetGroupFiles(0);
        GenerateRandomGroups();
        EXPECT_EQ(CountLinks(&GlobData.ipGroupQueue), mission == 0 ? 5u : 0u) << mission;
    }
}

TEST_F(BattleGroups, NoFleetNearMeansNoGroupsButAFreshRecord)
{
    OnlyFleet(14, 10, 0, 0);
    g_currentStar = &g_starArray[100];
    // Puts the fleet on the far side of the map, at least 4999 units away in x from the star.
    GetRaceFleet(14)->locationX = int16_t(g_currentStar->x > 5000 ? 0 : 9999);
    ResetGroupFiles(0);
    GenerateRandomGroups();
    EXPECT_EQ(CountLinks(&GlobData.ipGroupQueue), 0u);
    EXPECT_EQ(HeaderOf(RANDGRPINFO_FILE).starNumber, GROUP_NO_STAR);
}

TEST_F(BattleGroups, AnUnlimitedFleetAlwaysSendsGroupsInsideItsSphere)
{
    // Race 14's table chance is 60: most of many tries give groups, and
    // every group is of race 14 with at least one ship.
    OnlyFleet(14, INFINITE_FLEET, g_starArray[100].x, g_starArray[100].y);
    int withGroups = 0;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SeedGlobalRandom(seed);
        ResetGroupFiles(0);
        GenerateRandomGroups();
        const unsigned n = CountLinks(&GlobData.ipGroupQueue);
        EXPECT_LE(n, 2u);  // at most weight 4 / 2
        // Counts the seeds that gave at least one group, not the groups themselves.
        withGroups += n > 0;
        for (QueueLink* l = GlobData.ipGroupQueue.head; l; l = l->succ)
            EXPECT_EQ(LinkAs<IpGroup>(l)->race, 14);
    }
    // At 60 in 100 about 24 of the 40 seeds give groups. The limits of 16 and 39 are wide, so they
    // don't hang on the exact draws.
    EXPECT_GT(withGroups, 15);
    EXPECT_LT(withGroups, 40);
}

// Goes through the rules in turn on one star: the sphere's edge, the smallest sphere, the owner
// mark, the music setting, the frenzy and music off. The fleets stay as earlier steps left them,
// so the order of the steps matters.
TEST_F(BattleGroups, TheOwnerIsTheHomeRaceOrTheSmallestSphere)
{
    g_spaceMusicOn = true;
    g_optSpaceMusic = 2;
    for (QueueLink* l = GlobData.raceQueue.head; l; l = l->succ)
        LinkAs<RaceFleet>(l)->strength = 0;
    g_currentStar = &g_starArray[100];
    const int x = g_currentStar->x, y = g_currentStar->y;
    struct Case {
        int race;
        uint16_t strength;
        int dx;
    };
    // Unlike OnlyFleet this leaves the other fleets alone, so calls build up overlapping spheres.
    // The distance is along x only.
    auto Place = [&](const Case& c) {
        RaceFleet* f = GetRaceFleet(uint16_t(c.race));
        f->strength = c.strength;
        f->locationX = int16_t(x + c.dx);
        f->locationY = int16_t(y);
    };
    // Strength 100: radius 550.
    Place({14, 100, 549});
    // The edge itself is outside: a fleet 549 units away with radius 550 owns the star, and one
    // 550 away doesn't.
    EXPECT_EQ(FindSystemOwnerRace(), GetRaceFleet(14)->speciesId);
    Place({14, 100, 550});
    EXPECT_EQ(FindSystemOwnerRace(), 0u);
    Place({14, 100, 0});
    Place({11, 200, 0});
    // Both spheres cover the star, and strength 100 makes a smaller one than strength 200.
    EXPECT_EQ(FindSystemOwnerRace(), GetRaceFleet(14)->speciesId);
    // An unlimited fleet counts as larger than any numbered strength here, so race 11 with 200 now
    // has the smaller sphere.
    Place({14, INFINITE_FLEET, 0});
    EXPECT_EQ(FindSystemOwnerRace(), GetRaceFleet(11)->speciesId);
    // The result is also kept in the global, not just returned.
    EXPECT_EQ(g_systemOwnerSpecies, GetRaceFleet(11)->speciesId);
    // A race without the owner mark never owns a system.
    for (QueueLink* l = GlobData.raceQueue.head; l; l = l->succ)
        LinkAs<RaceFleet>(l)->strength = 0;
    Place({12, 100, 0});
    EXPECT_EQ(FindSystemOwnerRace(), 0u);
    // Setting 1: only tracked races.
    Place({14, 100, 0});
    g_optSpaceMusic = 1;
    GetRaceFleet(14)->known = 0;
    EXPECT_EQ(FindSystemOwnerRace(), 0u);
    GetRaceFleet(14)->known = 1;
    EXPECT_EQ(FindSystemOwnerRace(), GetRaceFleet(14)->speciesId);
    // The frenzy and music off.
    setGameState("TEMU_RAK_FRENZY", 1);
    // The frenzy goes before the spheres: race 14 still covers the star and is tracked.
    EXPECT_EQ(FindSystemOwnerRace(), 27u);
    g_spaceMusicOn = false;
    // Music off goes before all the rest, as the frenzy is still set.
    EXPECT_EQ(FindSystemOwnerRace(), 0u);
}

// All fleets have strength 0, so no sphere can decide. The owner comes from plot 52 being race
// 14's home, and is lost when the race dies.
TEST_F(BattleGroups, AHomeSystemBelongsToItsLivingRace)
{
    g_spaceMusicOn = true;
    g_optSpaceMusic = 2;
    for (QueueLink* l = GlobData.raceQueue.head; l; l = l->succ)
        LinkAs<RaceFleet>(l)->strength = 0;
    ASSERT_NE(g_plotMap[52].star, nullptr);
    g_currentStar = g_plotMap[52].star;
    EXPECT_EQ(FindSystemOwnerRace(), GetRaceFleet(14)->speciesId);
    KillRace(14);
    EXPECT_EQ(FindSystemOwnerRace(), 0u);
}

// Group files restored from a damaged or crafted saved game: each damage is
// refused, nothing is read past the file's end or written through a wild
// offset, and the game goes on.
TEST_F(BattleGroups, DamagedGroupFilesAreRefused)
{
    // The damage functions take nothing and capture nothing, so plain lambdas convert to the
    // function pointer.
    struct Case {
        const char* what;
        void (*damage)(void);
        bool groupsLoad;  // LoadSystemGroups(0, 255) still true
    };
    // Group offsets start at byte 8 of the header with four bytes each, so group 1's is at 8 + 4 *
    // 1 = 12. Byte 0 is the group count, and bytes 4 and 5 are the star number, here 0xFEF0.
    // Damage to the header makes the whole load fail, while damage inside one group or the block
    // leaves it true.
    static const Case kCases[] = {
        {"offset past the end", [] { PutU32At(RANDGRPINFO_FILE, 8 + 4 * 1, 0x7FFFFFF0u); }, false},
        {"offset into the header", [] { PutU32At(RANDGRPINFO_FILE, 8 + 4 * 1, 100); }, false},
        {"group count above 64", [] { PutBytes(RANDGRPINFO_FILE, 0, {200}); }, false},
        {"star number out of range", [] { PutBytes(RANDGRPINFO_FILE, 4, {0xF0, 0xFE}); }, false},
        {"ship count above the file", [] {
             const uint32_t at = HeaderOf(RANDGRPINFO_FILE).offsets[1];
             // The second byte of a group is its ship count. 14 is an allowed count, but it needs
             // 2 + 14 * 17 = 240 bytes where two ships were stored.
             PutBytes(RANDGRPINFO_FILE, at + 1, {14});
         }, true},
        {"race without a fleet", [] {
             const uint32_t at = HeaderOf(RANDGRPINFO_FILE).offsets[1];
             PutBytes(RANDGRPINFO_FILE, at, {99, 1, 99});
         }, true},
        {"truncated header", [] { StateFile_get(RANDGRPINFO_FILE)->length = 100; }, false},
        {"block count beyond the file", [] {
             // Offset 0 leads to the group block, whose second byte is its count of groups.
             const uint32_t at = HeaderOf(RANDGRPINFO_FILE).offsets[0];
             PutBytes(RANDGRPINFO_FILE, at, {70, 255});
         }, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a new record, so damage doesn't carry over.
        ResetGroupFiles(1);
        MakeGroups(2, 2);
        StoreSystemGroups(0, 255);
        c.damage();
        const bool loaded = LoadSystemGroups(0, 255);
        EXPECT_EQ(loaded, c.groupsLoad);
        // 1 and 2 were stored, 60 and 64 are valid numbers without a group, and 65, 200 and 254
        // are past the last one. 255 is left out because it means all groups. The results don't
        // matter, only the state checked below.
        for (unsigned n : {1u, 2u, 60u, 64u, 65u, 200u, 254u})
            LoadSystemGroups(0, n);
        LoadSystemGroups(0, 0);
        // Stores and loads once more, to show that a damaged record doesn't spoil later visits.
        StoreSystemGroups(0, 255);
        LoadSystemGroups(0, 255);
        EXPECT_LE(CountLinks(&GlobData.npcShipQueue), MAX_GROUP_SHIPS);
        EXPECT_LE(FileLength(RANDGRPINFO_FILE), 4096u);
        for (QueueLink* l = GlobData.ipGroupQueue.head; l; l = l->succ) {
            const IpGroup* g = LinkAs<IpGroup>(l);
            EXPECT_LT(g->race, RACE_QUEUE_SIZE);
            EXPECT_TRUE(g->groupNumber >= 1 && g->groupNumber <= 64);
        }
    }
}

TEST_F(BattleGroups, ADefinedRecordOffsetFromASaveThatLeadsNowhereIsRefused)
{
    FillNpcQueue(4, 2);
    const int32_t at = StoreSystemGroups(-1, 1);
    const uint32_t length = FileLength(DEFGRPINFO_FILE);
    // The end of the file, a place past it, one byte into a real record, the largest offset, and a
    // negative one other than the -1 that asks for a new record.
    for (int32_t wild : {int32_t(length), int32_t(length + 5000), at + 1, 0x7FFFFFFF, -5}) {
        SCOPED_TRACE(wild);
        GlobData.battleGroupRef = uint32_t(wild);
        EXPECT_FALSE(LoadSystemGroups(wild, 255));
        EXPECT_FALSE(LoadSystemGroups(wild, 1));
        // A refused store gives the offset back unchanged, and the length below shows that nothing
        // was added to the file.
        EXPECT_EQ(StoreSystemGroups(wild, 1), wild);
        EXPECT_EQ(FileLength(DEFGRPINFO_FILE), length);
    }
    GlobData.battleGroupRef = uint32_t(at);
    ASSERT_TRUE(LoadSystemGroups(at, 1));
    EXPECT_EQ(NpcCrews(), (std::vector<int>{10, 11}));
}

TEST_F(BattleGroups, AShipCountAbove14LoadsOneShip)
{
    FillNpcQueue(14, 3);
    StoreSystemGroups(0, 1);
    const uint32_t at = HeaderOf(RANDGRPINFO_FILE).offsets[1];
    // One more than the 14 ships a group may have. Three ships are stored, but the count can't be
    // believed, so one is loaded.
    PutBytes(RANDGRPINFO_FILE, at + 1, {15});
    ReinitQueue(&GlobData.npcShipQueue);
    ASSERT_TRUE(LoadSystemGroups(0, 1));
    EXPECT_EQ(NpcCrews(), (std::vector<int>{10}));
}

// Repeats whole visits in the order the game would: load or generate, meet the first group,
// return, store and leave. The working file must be reused and not grow with each visit.
TEST_F(BattleGroups, TheGroupFileStaysSmallOverManyVisits)
{
    OnlyFleet(14, INFINITE_FLEET, g_starArray[100].x, g_starArray[100].y);
    FillNpcQueue(4, 3);
    const int32_t story = StoreSystemGroups(-1, 1);
    ReinitQueue(&GlobData.npcShipQueue);
    const uint32_t definedLength = FileLength(DEFGRPINFO_FILE);
    uint32_t largest = 0;
    for (int visit = 0; visit < 100; ++visit) {
        // Visits go to the story system, to a random star, and back to it.
        const int kind = visit % 3;
        // Visits 0 and 2 of each three go to the story system at star 200, and visit 1 goes to
        // star 100 with the working record.
        g_currentStar = &g_starArray[kind == 1 ? 100 : 200];
        GlobData.battleGroupRef = kind == 1 ? 0 : uint32_t(story);
        if (!LoadSystemGroups(int32_t(GlobData.battleGroupRef), 255)) {
            GlobData.battleGroupRef = 0;
            GenerateRandomGroups();
        }
        if (GlobData.ipGroupQueue.head) {
            const unsigned n = LinkAs<IpGroup>(GlobData.ipGroupQueue.head)->groupNumber;
            // The load comes first in the condition, so a group is met on even visits too. Only
            // odd visits lose a ship.
            if (LoadSystemGroups(int32_t(GlobData.battleGroupRef), n) && visit % 2) {
                QueueLink* l = GlobData.npcShipQueue.head;
                RemoveLink(&GlobData.npcShipQueue, l);
                FreeLink(&GlobData.npcShipQueue, l);
            }
            LoadSystemGroups(0, 0);
        }
        StoreSystemGroups(0, 255);
        // The queues are emptied on leaving, so the next visit starts from the files alone.
        ReinitQueue(&GlobData.ipGroupQueue);
        ReinitQueue(&GlobData.npcShipQueue);
        largest = std::max(largest, FileLength(RANDGRPINFO_FILE));
    }
    // One record: the header, at most 32 groups of 14 ships and the block.
    EXPECT_LE(largest, GROUP_FILE_HEADER_SIZE + 2 * (32 * (2 + 14 * 17)) + 2 + 32 * 17);
    // Lost ships are written back inside the story record, so its file keeps its length.
    EXPECT_EQ(FileLength(DEFGRPINFO_FILE), definedLength);
}

}  // namespace

}  // namespace battle_groups_test
