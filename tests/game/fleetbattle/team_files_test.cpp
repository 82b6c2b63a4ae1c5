/*
 * Checks how fleet teams are loaded, saved and listed as files, how their costs add up, and what
 * the built-in teams hold. A team file is 69 bytes: 14 ship numbers, one per slot with 0xFF for an
 * empty one, then a name field of 55. The fixture mounts a temporary directory and fills a master
 * list of 25 species. The code under test goes through the mounted directory, while Write, Read
 * and Exists touch the native files directly, so the bytes on disk are checked apart from the
 * loader and saver.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "fakes/log_capture.h"
#include "game/fleetbattle/duelvane_setup.h"
#include "game/fleetbattle/preset_teams.h"
#include "game/fleetbattle/team_files.h"
#include "team_fixture.h"

namespace team_files_test {

using fleettest::TeamBytes;
using fleettest::TeamDirTest;

// The limit is the full 69 bytes: 68 is refused although only padding is cut off, and a file with
// one byte too many still loads, the extra byte being ignored.
TEST_F(TeamDirTest, TeamFileLengthsDecideWhetherItLoads)
{
    const std::string team = TeamBytes({3, 7}, "Raiders");
    struct Case {
        size_t length;
        bool loads;
    } cases[] = {{0, false}, {14, false}, {68, false}, {69, true}, {70, true}};
    for (const Case& c : cases) {
        // The added byte makes the text 70 long, so every case is made by cutting it and the
        // longest ends in a real extra byte.
        std::string bytes = team + std::string("X");
        bytes.resize(c.length);
        Write("t.mle", bytes);
        DuelvaneTeam t;
        DuelvaneTeam_clear(&t);
        EXPECT_EQ(LoadTeamFile(dir, "t.mle", &t), c.loads) << c.length;
        if (c.loads) {
            EXPECT_EQ(DuelvaneTeam_shipAt(&t, 0), 3);
            EXPECT_EQ(DuelvaneTeam_shipAt(&t, 1), 7);
            EXPECT_EQ(DuelvaneTeam_shipAt(&t, 2), DUELVANE_NO_SHIP);
            EXPECT_STREQ(t.name, "Raiders");
        }
    }
}

// Ship numbers run from 0 to 24. 25 and 0xFE are replaced by 0xFF and logged; 0xFF itself already
// means an empty slot, so five bytes give only two warnings.
TEST_F(TeamDirTest, InvalidShipNumbersBecomeEmptySlotsWithAWarning)
{
    Write("t.mle", TeamBytes({0, 24, 25, 0xFE, 0xFF}, "x"));
    LogCapture log;
    DuelvaneTeam t;
    ASSERT_TRUE(LoadTeamFile(dir, "t.mle", &t));
    const uint8_t want[] = {0, 24, 0xFF, 0xFF, 0xFF};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(DuelvaneTeam_shipAt(&t, i), want[i]) << i;
    EXPECT_TRUE(log.contains("Invalid ship type in loaded team (index 2, ship type is 25, max valid is 24)."));
    EXPECT_TRUE(log.contains("(index 3, ship type is 254, max valid is 24)"));
    EXPECT_EQ(log.count("Invalid ship type"), 2u);
}

TEST_F(TeamDirTest, LoadedNamesAreCutToThirtyCharacters)
{
    // 40 characters fit the 55-byte field of the file, so the cut to 30 comes from the loader and
    // not from the file layout.
    const std::string longName(40, 'n');
    Write("t.mle", TeamBytes({1}, longName));
    DuelvaneTeam t;
    ASSERT_TRUE(LoadTeamFile(dir, "t.mle", &t));
    EXPECT_EQ(std::string(t.name), std::string(30, 'n'));
}

TEST_F(TeamDirTest, SavedTeamIsSixtyNineBytesNamedAfterTheTeam)
{
    DuelvaneTeam t;
    // This preset fills all 14 slots, so each ship byte of the file is checked against a real
    // ship.
    FillPresetTeam(14, &t);
    DuelvaneTeam_rename(&t, "Fleet");
    char saved[64];
    ASSERT_TRUE(SaveTeamFile(dir, &t, saved, sizeof saved));
    EXPECT_STREQ(saved, "Fleet.mle");
    const std::string bytes = Read("Fleet.mle");
    ASSERT_EQ(bytes.size(), 69u);
    EXPECT_EQ(bytes.substr(0, 14), std::string("\x03\x04\x07\x08\x0b\x0c\x0e\x10\x12\x15\x18\x18\x18\x18", 14));
    // The length is given so that the terminating zero is compared too; without it the literal
    // would end before the zero.
    EXPECT_EQ(bytes.substr(14, 6), std::string("Fleet\0", 6));
    EXPECT_FALSE(Exists("Fleet.mle.tmp"));

    DuelvaneTeam back;
    ASSERT_TRUE(LoadTeamFile(dir, "Fleet.mle", &back));
    // Compares the raw slots, so a save followed by a load must give back each ship number
    // unchanged.
    EXPECT_EQ(std::memcmp(back.slots, t.slots, sizeof t.slots), 0);
    EXPECT_STREQ(back.name, "Fleet");
}

// Slashes and backslashes are dropped, and so is a whole run of two or more dots: "x...y" gives
// "xy", not "x.y". Single dots stay, as in "v1.2 fleet". A name made of nothing else leaves just
// the extension.
TEST(TeamFileNameTest, NamesCannotLeaveTheTeamsDirectory)
{
    struct Case {
        const char* team;
        const char* file;
    } cases[] = {
        {"Fleet", "Fleet.mle"},
        {"../../etc/passwd", "etcpasswd.mle"},
        {"a/b\\c", "abc.mle"},
        {"....//..", ".mle"},
        {"v1.2 fleet", "v1.2 fleet.mle"},
        {".hidden", ".hidden.mle"},
        {"x...y", "xy.mle"},
    };
    for (const Case& c : cases) {
        char out[256];
        TeamFileName(c.team, out, sizeof out);
        EXPECT_STREQ(out, c.file) << c.team;
        EXPECT_EQ(std::strstr(out, ".."), nullptr);
        EXPECT_EQ(std::strchr(out, '/'), nullptr);
    }
    // When the buffer is short the name is cut, not the extension: 3 characters, 4 for ".mle" and
    // the terminator make 8.
    char small[8];
    TeamFileName("abcdefghij", small, sizeof small);
    EXPECT_STREQ(small, "abc.mle");
}

TEST_F(TeamDirTest, SavingAnUnsafeNameWritesInsideTheDirectory)
{
    // The directory has to exist, otherwise a save that did follow the path would fail for lack of
    // it and the test would prove nothing.
    std::filesystem::create_directories(tmp / "sub");
    DuelvaneTeam t;
    FillPresetTeam(5, &t);
    DuelvaneTeam_rename(&t, "../sub/x");
    // With a null buffer of size 0 the caller does without the name of the saved file.
    ASSERT_TRUE(SaveTeamFile(dir, &t, nullptr, 0));
    EXPECT_TRUE(Exists("subx.mle"));
    EXPECT_FALSE(Exists("sub/x.mle"));
}

TEST_F(TeamDirTest, AFailedSaveKeepsTheOldFile)
{
    Write("Fleet.mle", TeamBytes({1, 2}, "Fleet"));
    // The temporary file cannot be created where a directory stands.
    std::filesystem::create_directories(tmp / "Fleet.mle.tmp");
    DuelvaneTeam t;
    FillPresetTeam(14, &t);
    DuelvaneTeam_rename(&t, "Fleet");
    EXPECT_FALSE(SaveTeamFile(dir, &t, nullptr, 0));
    // The old bytes are still whole because the new team goes to the temporary file first, and
    // that step failed.
    EXPECT_EQ(Read("Fleet.mle"), TeamBytes({1, 2}, "Fleet"));
}

// The files are written b before a, so the expected order shows that the list is sorted.
// "c.mle.tmp" contains the extension but does not end in it, so a leftover temporary file is not
// offered as a team.
TEST_F(TeamDirTest, TheListHoldsOnlyTeamFiles)
{
    Write("b.mle", TeamBytes({1}, "b"));
    Write("a.mle", TeamBytes({1}, "a"));
    Write("melee.cfg", "x");
    Write("c.mle.tmp", "x");
    TeamFileList list = ListTeamFiles(dir);
    ASSERT_EQ(list.count, 2);
    EXPECT_STREQ(list.names[0], "a.mle");
    EXPECT_STREQ(list.names[1], "b.mle");
    FreeTeamFileList(&list);
    EXPECT_EQ(list.count, 0);
}

TEST_F(TeamDirTest, FleetValueFollowsEachSlotChange)
{
    DuelvaneSetup* setup = DuelvaneSetup_create();
    EXPECT_EQ(DuelvaneSetup_totalCost(setup, 0), 0);
    EXPECT_TRUE(DuelvaneSetup_putShip(setup, 0, 0, 5));  // 15
    EXPECT_TRUE(DuelvaneSetup_putShip(setup, 0, 1, 0));  // 10
    EXPECT_EQ(DuelvaneSetup_totalCost(setup, 0), 25);
    // Putting the same ship in the slot again returns false, as nothing changes, and its cost is
    // not added twice.
    EXPECT_FALSE(DuelvaneSetup_putShip(setup, 0, 1, 0));
    EXPECT_EQ(DuelvaneSetup_totalCost(setup, 0), 25);
    EXPECT_TRUE(DuelvaneSetup_putShip(setup, 0, 0, 24));  // 15 -> 34
    // The slot's old cost is taken off before the new one is added: 25 - 15 + 34 = 44.
    EXPECT_EQ(DuelvaneSetup_totalCost(setup, 0), 44);
    EXPECT_TRUE(DuelvaneSetup_putShip(setup, 0, 0, DUELVANE_NO_SHIP));
    EXPECT_EQ(DuelvaneSetup_totalCost(setup, 0), 10);
    EXPECT_EQ(DuelvaneSetup_totalCost(setup, 1), 0);
    // Summing the slots afresh must agree with the total that followed the changes one by one.
    EXPECT_EQ(DuelvaneTeam_sumCosts(DuelvaneSetup_team(setup, 0)), 10);
    DuelvaneSetup_destroy(setup);
}

TEST_F(TeamDirTest, ShipsOfSpeciesNotLoadedCostNothing)
{
    // Replaces the fixture's list of 25. Position 2 costs 12, while ships 3 and 24 stay in the
    // team but add nothing.
    fleettest::FillMasterShipList(3);  // only positions 0-2 have a ship
    DuelvaneTeam t;
    DuelvaneTeam_clear(&t);
    DuelvaneTeam_putShip(&t, 0, 2);
    DuelvaneTeam_putShip(&t, 1, 3);
    DuelvaneTeam_putShip(&t, 2, 24);
    EXPECT_EQ(DuelvaneTeam_sumCosts(&t), 12);
}

TEST(PresetTeamTest, BuiltInTeamsHoldTheirShips)
{
    struct Case {
        int index;
        int ships;
        uint8_t first, last;
        const char* name;
    } cases[] = {
        {0, 9, 0, 21, ""},  {4, 12, 20, 11, ""},
        {5, 6, 3, 19, "Harrow's Fighters"}, {8, 14, 0, 23, "300 point Armada!"},
        {14, 14, 3, 24, "Kelvasta 2"},
    };
    for (const Case& c : cases) {
        DuelvaneTeam t;
        FillPresetTeam(c.index, &t);
        int n = 0;
        // Counts up to the first empty slot. The loop after it requires the rest to be empty, so a
        // preset with a gap between ships would fail.
        while (n < DUELVANE_FLEET_SIZE && DuelvaneTeam_shipAt(&t, n) != DUELVANE_NO_SHIP)
            ++n;
        EXPECT_EQ(n, c.ships) << c.index;
        for (int s = n; s < DUELVANE_FLEET_SIZE; ++s)
            EXPECT_EQ(DuelvaneTeam_shipAt(&t, s), DUELVANE_NO_SHIP);
        EXPECT_EQ(DuelvaneTeam_shipAt(&t, 0), c.first) << c.index;
        EXPECT_EQ(DuelvaneTeam_shipAt(&t, n - 1), c.last) << c.index;
        EXPECT_STREQ(t.name, c.name);
    }
}

TEST_F(TeamDirTest, SavingAgainReplacesTheOldFile)
{
    Write("Fleet.mle", TeamBytes({1, 2}, "Fleet"));
    DuelvaneTeam t;
    FillPresetTeam(5, &t);
    DuelvaneTeam_rename(&t, "Fleet");
    ASSERT_TRUE(SaveTeamFile(dir, &t, nullptr, 0));
    // The preset's first ships are 3 and 24 where the old file had 1 and 2, so the new content is
    // really in place.
    EXPECT_EQ(Read("Fleet.mle").substr(0, 2), std::string("\x03\x18", 2));
    EXPECT_FALSE(Exists("Fleet.mle.old"));
    EXPECT_FALSE(Exists("Fleet.mle.tmp"));
}

}  // namespace team_files_test
