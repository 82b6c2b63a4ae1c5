// In-memory state files: growth, partial reads, and the scan records of
// STARINFO with offsets that may come from a crafted saved game.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "fakes/log_capture.h"
#include "game/world/system_visit.h"
#include "game/state/state_files.h"
#include "game/state/star_data.h"
#include "game/world/starmap_seeding.h"

namespace state_files_test {

namespace {

// The state files are globals that outlive a test, so each test starts with them deleted and their
// open counts at 0.
class StateFiles : public testing::Test {
protected:
    void SetUp() override
    {
        for (unsigned i = 0; i < NUM_STATE_FILES; ++i) {
            StateFile_delete(i);
            StateFile_get(i)->openCount = 0;
        }
        // The growth test raises this hint to 71412, so it is set back for the next test.
        StateFile_get(STARINFO_FILE)->sizeHint = 47608;
        GenerateStarmap(1);
    }
    void TearDown() override
    {
        for (unsigned i = 0; i < NUM_STATE_FILES; ++i)
            StateFile_delete(i);
    }
};

TEST_F(StateFiles, GrowsByHalfAndRaisesSizeHint)
{
    StateFile* f = StateFile_open(STARINFO_FILE, "wb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->capacity, 47608u);
    ASSERT_TRUE(StateFile_seek(f, 47600, 0));
    uint8_t ten[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_EQ(StateFile_write(ten, 1, 10, f), 10);
    // The write ends at 47600 + 10 = 47610, two bytes past the capacity, which grows by half:
    // 47608 + 23804 = 71412. The length follows the end of the write, not the capacity.
    EXPECT_EQ(f->capacity, 71412u);
    EXPECT_EQ(f->sizeHint, 71412u);
    EXPECT_EQ(StateFile_length(f), 47610u);
    StateFile_close(f);
}

TEST_F(StateFiles, ReadStopsAtWholeElementsBeforeCapacity)
{
    StateFile* f = StateFile_open(RANDGRPINFO_FILE, "wb");
    ASSERT_TRUE(StateFile_seek(f, 4096 - 10, 0));
    uint32_t out[3] = {};
    // Ten bytes remain from position 4086: two whole elements of 4, then 2 bytes that make none.
    // Nothing has been written, so the capacity bounds these reads, not the length.
    EXPECT_EQ(StateFile_read(out, 4, 3, f), 2);
    EXPECT_EQ(StateFile_read(out, 4, 3, f), 0);
    EXPECT_FALSE(StateFile_seek(f, -1, 0));
    // A refused seek puts the position at 0 and does not leave it where it was.
    EXPECT_EQ(f->position, 0u);
    StateFile_close(f);
}

TEST_F(StateFiles, MispairedOpensOnlyWarn)
{
    LogCapture log;
    StateFile* f = StateFile_open(DEFGRPINFO_FILE, "rb");
    StateFile_open(DEFGRPINFO_FILE, "q");
    // The open with the unsupported mode counts too, so two opens and three closes end at -1.
    EXPECT_TRUE(log.contains("WARNING: State file DEFGRPINFO open count is 2 after open()"));
    EXPECT_TRUE(log.contains("WARNING: State file DEFGRPINFO opened with unsupported mode 'q'"));
    StateFile_close(f);
    StateFile_close(f);
    StateFile_close(f);
    EXPECT_TRUE(log.contains("open count is -1 after close()"));
    EXPECT_EQ(StateFile_open(3, "rb"), nullptr);
}

TEST_F(StateFiles, ScanRecordsAppendOnFirstSaveAndReadBack)
{
    InitStarInfo();
    // A fresh file is a table of 502 offsets of 4 bytes, one per star; scan records are appended
    // behind it.
    EXPECT_EQ(StateFile_length(StateFile_get(STARINFO_FILE)), 502u * 4);
    const uint8_t moons[3] = {2, 0, 1};
    WorldScanPlace moon{10, 2, 0, 3, moons};  // planet 2, moon 0
    WorldScanData data{};
    data.retrievedMasks[1] = 0xABCD;
    data.nodes[2][31] = 9;
    ASSERT_TRUE(SaveWorldScanInfo(moon, data));
    // 3 planets and 3 moons appended: 6 records.
    EXPECT_EQ(StateFile_length(StateFile_get(STARINFO_FILE)), 502u * 4 + 6 * WORLD_SCAN_RECORD_SIZE);
    WorldScanData back{};
    ASSERT_TRUE(LoadWorldScanInfo(moon, &back));
    EXPECT_EQ(back.retrievedMasks[1], 0xABCDu);
    EXPECT_EQ(back.nodes[2][31], 9);
    // Another world of the same system is still clear; an unsaved star too.
    WorldScanPlace planet{10, 2, -1, 3, moons};
    // Moon -1 means the planet itself. `back` still holds the moon's data, so the 0 below shows
    // that loading overwrites it.
    ASSERT_TRUE(LoadWorldScanInfo(planet, &back));
    EXPECT_EQ(back.retrievedMasks[1], 0u);
    WorldScanPlace other{11, 0, -1, 3, moons};
    ASSERT_TRUE(LoadWorldScanInfo(other, &back));
    EXPECT_EQ(back.retrievedMasks[1], 0u);
}

TEST_F(StateFiles, CraftedOffsetsAreRefused)
{
    InitStarInfo();
    const uint8_t moons[1] = {0};
    // The first offset is 16 short of 2^32, the second is one byte past the table's end at 2008,
    // and the third points into the table itself.
    for (uint32_t bad : {0xFFFFFFF0u, 502u * 4 + 1, 8u}) {
        StateFile* f = StateFile_open(STARINFO_FILE, "r+b");
        // Star 5's entry starts at byte 20 and is stored low byte first.
        StateFile_seek(f, 5 * 4, 0);
        uint8_t entry[4] = {uint8_t(bad), uint8_t(bad >> 8), uint8_t(bad >> 16), uint8_t(bad >> 24)};
        StateFile_write(entry, 4, 1, f);
        StateFile_close(f);
        LogCapture log;
        WorldScanData out{};
        // A stale value, which the refused load must clear.
        out.retrievedMasks[0] = 7;
        WorldScanPlace place{5, 0, -1, 1, moons};
        EXPECT_FALSE(LoadWorldScanInfo(place, &out)) << bad;
        EXPECT_EQ(out.retrievedMasks[0], 0u);
        EXPECT_FALSE(SaveWorldScanInfo(place, out)) << bad;
        EXPECT_TRUE(log.contains("bad record offset"));
        EXPECT_EQ(StateFile_length(StateFile_get(STARINFO_FILE)), 502u * 4);
    }
}

TEST_F(StateFiles, WritePastLimitIsRefused)
{
    StateFile* f = StateFile_open(RANDGRPINFO_FILE, "wb");
    // Seeking to the limit itself is allowed; the one byte written there is refused, and the
    // buffer does not grow.
    ASSERT_TRUE(StateFile_seek(f, static_cast<int32_t>(MAX_STATE_FILE_SIZE), 0));
    LogCapture log;
    uint8_t b = 1;
    EXPECT_EQ(StateFile_write(&b, 1, 1, f), 0);
    EXPECT_EQ(f->capacity, 4096u);
    StateFile_close(f);
}

}  // namespace

namespace {

TEST_F(StateFiles, CurrentVisitPicksTheWorld)
{
    InitStarInfo();
    WorldScanData data{};
    EXPECT_FALSE(SaveWorldScanInfo(data));  // not in a system
    // Planet 1 of a system of two planets, the first with one moon.
    SystemVisit visit{};
    // The sun's moonCount is the number of planets, matching the 2 in the explicit place below.
    visit.sun.moonCount = 2;
    visit.planets[0].moonCount = 1;
    for (WorldDesc& p : visit.planets)
        p.parent = &visit.sun;
    visit.nearWorld = &visit.planets[1];
    StarRecord* const oldStar = g_currentStar;
    g_currentStar = &g_starArray[7];
    g_systemVisit = &visit;
    data.retrievedMasks[0] = 5;
    ASSERT_TRUE(SaveWorldScanInfo(data));
    WorldScanData back{};
    ASSERT_TRUE(LoadWorldScanInfo(&back));
    EXPECT_EQ(back.retrievedMasks[0], 5u);
    const uint8_t moons[2] = {1, 0};
    // The same world spelled out, star 7 and planet 1, shows which record the short form chose
    // from g_currentStar and nearWorld.
    ASSERT_TRUE(LoadWorldScanInfo(WorldScanPlace{7, 1, -1, 2, moons}, &back));
    EXPECT_EQ(back.retrievedMasks[0], 5u);
    // The visit is a local, so the global must let go of it before the test returns.
    g_systemVisit = nullptr;
    g_currentStar = oldStar;
}

}  // namespace

}  // namespace state_files_test
