// The battle groups in saved games: the random groups of the system
// visited (with their interplanetary block), a story group's record and the
// groups flying in the system come back from a save as they were, the
// second save is the same bytes, and a damaged group chunk is refused with
// the running game's group files untouched.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fakes/log_capture.h"
#include "game/saves/save_bytes.h"
#include "game/saves/save_fixture.h"
#include "game/saves/save_image.h"
#include "game/world/battle_groups.h"
#include "game/state/escort_fleet.h"

namespace save_groups_test {

using namespace savetest;

namespace {

unsigned ThreePlanets(void) { return 3; }
uint32_t PlanetAt(unsigned planet) { return 1000u * (planet + 1); }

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

class SaveGroups : public SaveTest {
protected:
    void SetUp() override
    {
        SaveTest::SetUp();
        savedSystem_ = g_groupSystemServices;
        g_groupSystemServices = {ThreePlanets, PlanetAt};
        GlobData.battleGroupRef = 0;
        ResetGroupFiles(1);
        g_currentStar = &g_starArray[100];
    }
    void TearDown() override
    {
        DeleteGroupFiles();
        ReinitQueue(&GlobData.ipGroupQueue);
        ReinitQueue(&GlobData.npcShipQueue);
        GlobData.battleGroupRef = 0;
        g_groupSystemServices = savedSystem_;
        SaveTest::TearDown();
    }
    static void Ships(unsigned race, unsigned count, uint16_t crew)
    {
        ReinitQueue(&GlobData.npcShipQueue);
        for (unsigned i = 0; i < count; ++i)
            if (ShipFragment* s = AddShipToQueue(uint16_t(race), &GlobData.npcShipQueue, 0))
                s->crew = uint16_t(crew + i);
    }
    // Three random groups of the star with their block, and the Rindak
    // record of two groups, the one the player is at.
    void MakeGroups()
    {
        for (unsigned g = 1; g <= 3; ++g) {
            Ships(3, g, uint16_t(10 * g));
            StoreSystemGroups(0, g);
        }
        ReinitQueue(&GlobData.npcShipQueue);
        ASSERT_TRUE(LoadSystemGroups(0, 255));
        LinkAs<IpGroup>(GlobData.ipGroupQueue.head)->task = 1 | IP_TASK_TIMER;
        LinkAs<IpGroup>(GlobData.ipGroupQueue.head)->counter = 77;
        StoreSystemGroups(0, 255);
        Ships(5, 2, 3);
        const int32_t rindak = StoreSystemGroups(-1, 1);
        ASSERT_GT(rindak, 0);
        Ships(6, 4, 9);
        StoreSystemGroups(rindak, 2);
        ReinitQueue(&GlobData.npcShipQueue);
        setGameState("RINDAK_GRPOFFS", rindak);
        GlobData.battleGroupRef = uint32_t(rindak);
    }
    GroupSystemServices savedSystem_{};
};

TEST_F(SaveGroups, GroupFilesComeBackAsTheyWereAndTheSecondSaveIsTheSame)
{
    MakeGroups();
    const std::string before = GroupFiles();
    ASSERT_NE(before.find("Grps"), std::string::npos);
    ASSERT_EQ(SaveGame(3, nullptr, "groups"), 1);
    const std::string first = SlotBytes(3);

    ResetGroupFiles(1);
    setGameState("RINDAK_GRPOFFS", 0);
    GlobData.battleGroupRef = 0;
    ASSERT_NE(GroupFiles(), before);
    ASSERT_EQ(LoadGame(3, nullptr), 1);
    EXPECT_EQ(GroupFiles(), before);
    const uint32_t rindak = getGameState("RINDAK_GRPOFFS");
    ASSERT_NE(rindak, 0u);
    EXPECT_EQ(GlobData.battleGroupRef, rindak) << "the player is still at the Rindak groups";

    ASSERT_EQ(SaveGame(4, nullptr, "groups"), 1);
    EXPECT_TRUE(SlotBytes(4) == first) << "the second save differs from the first";

    // The restored files work: the story's second group gives its four ships.
    ASSERT_TRUE(LoadSystemGroups(int32_t(rindak), 2));
    EXPECT_EQ(CountLinks(&GlobData.npcShipQueue), 4u);
    EXPECT_EQ(LinkAs<ShipFragment>(GlobData.npcShipQueue.head)->crew, 9);
}

TEST_F(SaveGroups, GroupsFlyingInTheSystemComeBackWithTheirBits)
{
    MakeGroups();
    ASSERT_TRUE(LoadSystemGroups(0, 255));
    IpGroup* g = LinkAs<IpGroup>(GlobData.ipGroupQueue.head);
    g->task = 2 | IP_TASK_DISENGAGED | IP_TASK_TIMER;
    g->counter = 55;
    g->locX = -1234;
    g->locY = 4321;
    g->dest = 3;
    g->sysLoc = 2;
    g->orbitPos = 9;
    const unsigned count = CountLinks(&GlobData.ipGroupQueue);
    ReplaceActivityWord(ACTIVITY_SOLAR_SYSTEM);
    ASSERT_EQ(SaveGame(5, nullptr, "flying"), 1);
    ASSERT_NE(SlotBytes(5).find("IGpQ"), std::string::npos);

    ReinitQueue(&GlobData.ipGroupQueue);
    ReplaceActivityWord(ACTIVITY_HYPERSPACE);
    ASSERT_EQ(LoadGame(5, nullptr), 1);
    ASSERT_EQ(CountLinks(&GlobData.ipGroupQueue), count);
    const IpGroup* back = LinkAs<IpGroup>(GlobData.ipGroupQueue.head);
    EXPECT_EQ(back->task, 2 | IP_TASK_DISENGAGED | IP_TASK_TIMER);
    EXPECT_EQ(back->counter, 55);
    EXPECT_EQ(back->locX, -1234);
    EXPECT_EQ(back->locY, 4321);
    EXPECT_EQ(back->dest, 3);
    EXPECT_EQ(back->sysLoc, 2);
    EXPECT_EQ(back->orbitPos, 9);
    EXPECT_EQ(back->groupNumber, g->groupNumber);
}

TEST_F(SaveGroups, AGameWithoutGroupsLoadsWithEmptyGroupFiles)
{
    ASSERT_EQ(SaveGame(6, nullptr, "quiet"), 1);
    MakeGroups();
    ASSERT_EQ(LoadGame(6, nullptr), 1);
    EXPECT_EQ(getGameState("RINDAK_GRPOFFS"), 0u);
    EXPECT_EQ(GlobData.battleGroupRef, 0u);
    EXPECT_FALSE(LoadSystemGroups(0, 255)) << "the groups of the game played before stayed";
}

// Chunks of a file, in order, their sizes recomputed on joining.
struct Chunk {
    std::string tag, payload;
};

std::vector<Chunk> Split(const std::string& file)
{
    std::vector<Chunk> out;
    size_t at = 4;
    while (at + 8 <= file.size()) {
        const auto le32 = [&](size_t p) {
            return uint32_t(uint8_t(file[p])) | uint32_t(uint8_t(file[p + 1])) << 8 |
                   uint32_t(uint8_t(file[p + 2])) << 16 | uint32_t(uint8_t(file[p + 3])) << 24;
        };
        Chunk c{file.substr(at, 4), ""};
        const uint32_t size = le32(at + 4);
        const size_t len = c.tag == "Summ" ? SUMMARY_FIXED_BYTES + (size - SUMMARY_SIZE_BASE) : size;
        c.payload = file.substr(at, 8 + len);  // the whole chunk, header included
        at += 8 + len;
        out.push_back(c);
    }
    return out;
}

std::string Join(const std::vector<Chunk>& chunks)
{
    std::string out = "QZV4";
    for (const Chunk& c : chunks) {
        std::string whole = c.payload;
        if (c.tag != "Summ") {
            const uint32_t n = uint32_t(whole.size() - 8);
            for (int i = 0; i < 4; ++i)
                whole[4 + i] = char(n >> (8 * i));
        }
        out += whole;
    }
    return out;
}

// Payload offsets (after the 8 header bytes): "BtGp" index 0-3, current 4,
// star 5-6, date 7-10, group count 11, first group's race 12 and ship count
// 13, its first ship 14-23. "Grps" current 0, first group's race 1 and its
// record 2-14 (race 4, place 5, task 6, in system 7, dest 8, orbit 9,
// number 10).
struct HostileGroupCase {
    const char* name;
    const char* tag;  // the first chunk of the tag is changed; none: the file
    std::function<void(std::string&)> mutate;
    std::function<void(std::vector<Chunk>&)> mutateFile = nullptr;
};

// The story's record of the file saved by MakeGroups (the Rindak groups).
Chunk& StoryRecord(std::vector<Chunk>& chunks)
{
    for (Chunk& c : chunks)
        if (c.tag == "BtGp" && c.payload[8] != 0)
            return c;
    ADD_FAILURE() << "no story record";
    return chunks.front();
}

void SetIndex(Chunk& c, uint8_t index) { c.payload[8] = char(index); }

const HostileGroupCase kHostileGroups[] = {
    {"RecordCutInAShip", "BtGp", [](std::string& c) { c.resize(8 + 14 + 5); }},
    {"RecordCutInItsHeader", "BtGp", [](std::string& c) { c.resize(8 + 9); }},
    {"FifteenShipsInAGroup", "BtGp", [](std::string& c) { c[8 + 13] = 15; }},
    {"GroupOfRace27", "BtGp", [](std::string& c) { c[8 + 12] = 27; }},
    {"StarPastTheLast", "BtGp", [](std::string& c) { c[8 + 5] = char(0xF0); c[8 + 6] = char(0xFF); }},
    {"SixtyFiveGroups", "BtGp", [](std::string& c) { c[8 + 11] = 65; }},
    {"BlockNotWholeGroups", "Grps", [](std::string& c) { c += "x"; }},
    {"BlockGroupOfRace27", "Grps", [](std::string& c) { c[8 + 1] = 27; }},
    {"BlockGroupNumberZero", "Grps", [](std::string& c) { c[8 + 2 + 8] = 0; }},
    {"BlockDestinationSixteen", "Grps", [](std::string& c) { c[8 + 2 + 6] = 16; }},
    {"FlyingGroupOutsideThePlanets", "IGpQ", [](std::string& c) { c[8 + 3] = 16; }},
    {"GroupShipOfTwoRaces", "BtGp", [](std::string& c) { c[8 + 16] = char(c[8 + 14] + 1); }},
    // A record's index names one of the story's groups, or the random ones,
    // once: any other index, or one named twice, is a damaged record, and
    // the group it stood for would be lost.
    {"StoryRecordOfIndexFifteen", nullptr, nullptr, [](std::vector<Chunk>& c) { SetIndex(StoryRecord(c), 15); }},
    {"RandomRecordOfIndexSixteen", "BtGp", [](std::string& c) { c[8] = 16; }},
    {"RandomRecordTakenForAStoryRecord", "BtGp", [](std::string& c) { c[8] = 3; }},
    {"RandomBlockWithoutItsRecord", nullptr, nullptr,
     [](std::vector<Chunk>& c) {
         for (size_t i = 0; i < c.size(); ++i)
             if (c[i].tag == "BtGp" && c[i].payload[8] == 0)
                 c.erase(c.begin() + long(i));
     }},
    {"TwoStoryRecordsOfOneIndex", nullptr, nullptr,
     [](std::vector<Chunk>& c) {
         Chunk other = StoryRecord(c);
         other.payload[8 + 12 + 2 + 5] ^= 1;  // another crew
         c.insert(c.end() - 1, other);
     }},
};

class SaveHostileGroups : public SaveGroups, public testing::WithParamInterface<HostileGroupCase> {};

TEST_P(SaveHostileGroups, DamagedGroupChunkIsRefusedAndTheRunningGroupsStay)
{
    MakeGroups();
    ASSERT_TRUE(LoadSystemGroups(0, 255));
    ReplaceActivityWord(ACTIVITY_SOLAR_SYSTEM);
    ASSERT_EQ(SaveGame(7, nullptr, "good"), 1);
    std::vector<Chunk> chunks = Split(SlotBytes(7));
    if (GetParam().tag) {
        bool found = false;
        for (Chunk& c : chunks)
            if (!found && c.tag == GetParam().tag) {
                GetParam().mutate(c.payload);
                found = true;
            }
        ASSERT_TRUE(found) << GetParam().tag;
    } else {
        GetParam().mutateFile(chunks);
    }

    // The running game now has other groups: they must stay.
    ResetGroupFiles(1);
    Ships(8, 1, 1);
    StoreSystemGroups(0, 1);
    ReinitQueue(&GlobData.npcShipQueue);
    setGameState("RINDAK_GRPOFFS", 0);
    GlobData.battleGroupRef = 0;
    const std::string groups = GroupFiles();
    const uint64_t running = GameDigest();
    LogCapture log;
    WriteSlot(8, Join(chunks));
    EXPECT_EQ(LoadGame(8, nullptr), 0);
    EXPECT_EQ(GroupFiles(), groups);
    EXPECT_EQ(GameDigest(), running);
    EXPECT_NE(log.text().find("corrupt"), std::string::npos) << log.text();
}

INSTANTIATE_TEST_SUITE_P(Files, SaveHostileGroups, testing::ValuesIn(kHostileGroups),
                         [](const testing::TestParamInfo<HostileGroupCase>& i) { return std::string(i.param.name); });

std::string StateFileBytes(unsigned index)
{
    const StateFile* f = StateFile_get(index);
    return f->data ? std::string(reinterpret_cast<const char*>(f->data), f->length) : std::string();
}

// A group record chunk that stands twice in a file is taken once: the game
// loaded is the one of the file without the repeat, and saves as it.
TEST_F(SaveGroups, ARepeatedGroupRecordIsTakenOnceAndTheGameSavesAsBefore)
{
    MakeGroups();
    ReplaceActivityWord(ACTIVITY_SOLAR_SYSTEM);
    ASSERT_EQ(SaveGame(3, nullptr, "groups"), 1);
    const std::string first = SlotBytes(3);
    ASSERT_EQ(LoadGame(3, nullptr), 1);
    const uint64_t game = GameDigest();
    const std::string defined = StateFileBytes(DEFGRPINFO_FILE), random = StateFileBytes(RANDGRPINFO_FILE);
    const uint32_t at = GlobData.battleGroupRef;

    for (const bool story : {false, true}) {
        SCOPED_TRACE(story ? "the story's record" : "the random groups' record");
        std::vector<Chunk> chunks = Split(first);
        size_t record = 0;
        while (record < chunks.size() && !(chunks[record].tag == "BtGp" && (chunks[record].payload[8] != 0) == story))
            ++record;
        ASSERT_LT(record, chunks.size());
        chunks.insert(chunks.begin() + long(record) + 1, chunks[record]);
        ResetGroupFiles(1);
        setGameState("RINDAK_GRPOFFS", 0);
        GlobData.battleGroupRef = 0;
        WriteSlot(8, Join(chunks));
        LogCapture log;
        ASSERT_EQ(LoadGame(8, nullptr), 1) << log.text();
        EXPECT_TRUE(log.contains("taken once")) << log.text();
        EXPECT_EQ(GameDigest(), game);
        EXPECT_TRUE(StateFileBytes(DEFGRPINFO_FILE) == defined);
        EXPECT_TRUE(StateFileBytes(RANDGRPINFO_FILE) == random);
        EXPECT_EQ(GlobData.battleGroupRef, at);
        ReplaceActivityWord(ACTIVITY_SOLAR_SYSTEM);
        ASSERT_EQ(SaveGame(9, nullptr, "groups"), 1);
        EXPECT_TRUE(SlotBytes(9) == first) << "the next save differs from the file without the repeat";
    }
}

}  // namespace

}  // namespace save_groups_test
