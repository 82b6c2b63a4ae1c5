/*
 * Checks how the fleet battle settings are kept in \"melee.cfg\": two records of 70 bytes, each a
 * control byte followed by a team. Loading fills the controls and the setup from the file, or from
 * the defaults when the file cannot be used. Writing is checked through the raw bytes and by
 * reading them back into a second setup. The fixture gives each test a new setup and a directory
 * of its own.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "game/fleetbattle/duelvane_setup.h"
#include "game/fleetbattle/melee_config.h"
#include "game/fleetbattle/preset_teams.h"
#include "team_fixture.h"

namespace melee_config_test {

using fleettest::TeamBytes;
using fleettest::TeamDirTest;

namespace {

class MeleeConfigTest : public TeamDirTest {
protected:
    void SetUp() override
    {
        TeamDirTest::SetUp();
        setup = DuelvaneSetup_create();
    }
    void TearDown() override
    {
        DuelvaneSetup_destroy(setup);
        TeamDirTest::TearDown();
    }
    // The defaults are one fixed control byte for each side, and the first two built-in teams for
    // teams 0 and 1.
    void ExpectDefaults()
    {
        EXPECT_EQ(controls[0], 0x11);
        EXPECT_EQ(controls[1], 0x16);
        for (int t = 0; t < 2; ++t) {
            DuelvaneTeam preset;
            FillPresetTeam(t, &preset);
            for (int s = 0; s < DUELVANE_FLEET_SIZE; ++s)
                EXPECT_EQ(DuelvaneSetup_shipAt(setup, t, s), DuelvaneTeam_shipAt(&preset, s)) << t << " " << s;
            EXPECT_EQ(DuelvaneSetup_totalCost(setup, t), DuelvaneTeam_sumCosts(&preset));
        }
    }
    DuelvaneSetup* setup = nullptr;
    uint8_t controls[2] = {0, 0};
};

// One control byte and 69 bytes of team, 14 for the ships and 55 for the name, make a record of
// 70.
const std::string kRecord0 = std::string(1, char(0x46)) + TeamBytes({1, 2, 3}, "Upper");
const std::string kRecord1 = std::string(1, char(0x18)) + TeamBytes({24}, "Lower");

TEST_F(MeleeConfigTest, OnlyAFileOfExactly140BytesIsUsed)
{
    struct Case {
        size_t length;
        bool used;
    } cases[] = {{139, false}, {140, true}, {141, false}, {0, false}};
    for (const Case& c : cases) {
        // The extra \"Z\" makes 141 bytes, and resize then cuts the text to the length of the
        // case.
        std::string bytes = kRecord0 + kRecord1 + "Z";
        bytes.resize(c.length);
        Write("melee.cfg", bytes);
        // A new setup and zeroed controls for each case, so values loaded by the case before
        // cannot pass for this one's.
        DuelvaneSetup_destroy(setup);
        setup = DuelvaneSetup_create();
        controls[0] = controls[1] = 0;
        EXPECT_EQ(LoadMeleeSettings(dir, controls, setup), c.used) << c.length;
        if (!c.used) {
            ExpectDefaults();
            continue;
        }
        EXPECT_EQ(controls[0], 0x46);
        EXPECT_EQ(controls[1], 0x11) << "a network player comes back human";
        EXPECT_EQ(DuelvaneSetup_shipAt(setup, 0, 2), 3);
        EXPECT_STREQ(DuelvaneSetup_name(setup, 0), "Upper");
        // A test ship costs 10 plus its number, so ships 1, 2 and 3 cost 36 together, and ship 24
        // of the other team costs 34.
        EXPECT_EQ(DuelvaneSetup_totalCost(setup, 0), 11 + 12 + 13);
        EXPECT_EQ(DuelvaneSetup_totalCost(setup, 1), 34);
    }
}

TEST_F(MeleeConfigTest, AMissingFileGivesTheDefaults)
{
    EXPECT_FALSE(LoadMeleeSettings(dir, controls, setup));
    ExpectDefaults();
}

TEST_F(MeleeConfigTest, WrittenSettingsReadBack)
{
    ApplyDefaultMeleeSettings(controls, setup);
    controls[1] = 0x18;
    DuelvaneSetup_rename(setup, 1, "Mine");
    ASSERT_TRUE(WriteMeleeConfig(dir, controls, setup));
    const std::string bytes = Read("melee.cfg");
    ASSERT_EQ(bytes.size(), 140u);
    // The second record starts at byte 70. The file keeps 0x18 as it was set, and the change to
    // 0x11 is made on reading, as the check of back[1] shows.
    EXPECT_EQ(uint8_t(bytes[70]), 0x18);
    // Team 1's name starts at 70 + 1 + 14 = 85. The length is given so that the closing zero is
    // compared as well.
    EXPECT_EQ(bytes.substr(85, 5), std::string("Mine\0", 5));
    EXPECT_FALSE(Exists("melee.cfg.tmp"));

    uint8_t back[2];
    DuelvaneSetup* again = DuelvaneSetup_create();
    ASSERT_TRUE(ReadMeleeConfig(dir, back, again));
    EXPECT_EQ(back[0], 0x11);
    EXPECT_EQ(back[1], 0x11);
    EXPECT_STREQ(DuelvaneSetup_name(again, 1), "Mine");
    DuelvaneSetup_destroy(again);
}

TEST_F(MeleeConfigTest, AFailedWriteKeepsTheOldFile)
{
    Write("melee.cfg", kRecord0 + kRecord1);
    // A directory under the temporary file's name keeps that file from being created, so the write
    // fails before it touches the old settings.
    std::filesystem::create_directories(tmp / "melee.cfg.tmp");
    ApplyDefaultMeleeSettings(controls, setup);
    EXPECT_FALSE(WriteMeleeConfig(dir, controls, setup));
    EXPECT_EQ(Read("melee.cfg"), kRecord0 + kRecord1);
}

}  // namespace

}  // namespace melee_config_test
