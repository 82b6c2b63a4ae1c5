// The flagship record's byte layout and the start of a new game.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/state/game_activity.h"
#include "game/game_fixture.h"
#include "game/state/game_globals.h"
#include "game/state/game_sound.h"
#include "game/state/game_state.h"
#include "game/state/look_option.h"
#include "core/resources/resource_index.h"
#include "game/state/star_data.h"
#include "game/state/lua_glue.h"

namespace game_globals_test {

namespace {

// Checks how the flagship record is stored as bytes, what a new game puts in the global state, and
// when the quick-save slot may be used. The record tests write a DurUruru to a buffer, compare
// single bytes and read it back. The new-game tests set the option globals, run the game setup and
// look at GlobData, the race queue and the named game states. All of these are process-wide, so a
// test that changes options or maps has to put them back for the ones after it. The last tests
// drive the quick-slot check through GameActivity, LastActivity and the crew count.
TEST(DurUruruRecord, RoundTripsAgainstItsByteOffsets)
{
    DurUruru s{};
    // A negative coordinate shows that the sign survives as two's complement: -2 is stored as FE
    // FF FF FF.
    s.logX = -2;
    s.logY = 0x01020304;
    s.resUnits = 0xA1B2C3D4;
    s.fuel = 4338;
    s.crewEnlisted = 0xFFFF;
    s.totalElementMass = 0x1234;
    s.totalBioMass = 0x5678;
    // The three slot arrays get separate ranges, 100 to 115, 150 to 160 and 200 to 207, so a byte
    // that lands in the wrong array is recognised by its value.
    for (int i = 0; i < 16; ++i)
        s.moduleSlots[i] = static_cast<uint8_t>(100 + i);
    for (int i = 0; i < 11; ++i)
        s.driveSlots[i] = static_cast<uint8_t>(150 + i);
    for (int i = 0; i < 8; ++i)
        s.jetSlots[i] = static_cast<uint8_t>(200 + i);
    s.numLanders = 7;
    // Both bytes of each amount are nonzero from the second entry on, so swapped bytes show up.
    // The last one, 0x1107, belongs at 58 + 2 * 7 = 72 as 07 11.
    for (int i = 0; i < 8; ++i)
        s.elementAmounts[i] = static_cast<uint16_t>(0x1100 + i);
    std::strcpy(s.shipName, "Ship");
    std::strcpy(s.captainName, "Cap");
    std::strcpy(s.planetName, "World");
    s.difficulty = 2;
    s.extended = 1;
    s.nomad = 1;
    s.shipShuffle = 1;
    s.gameSeed = 16807;
    s.reserved = 0xCAFEBABE;

    uint8_t b[DURURU_RECORD_SIZE];
    DurUruru_write(s, b);
    // One run of expected bytes, starting at a fixed offset in the written record.
    struct Field {
        size_t offset;
        std::vector<uint8_t> bytes;
    };
    // Numbers are little-endian: fuel 4338 is 0x10F2, stored as F2 10 00 00. For the arrays the
    // first and last entries are enough to fix their place and length; module slots fill 22 to 37
    // and drives start at 38. Names take 32 bytes each, from 74, 106 and 138. Bytes 174 and 175
    // belong to no field and must be written as zero, which brings the seed to 176.
    const Field fields[] = {
        {0, {0xFE, 0xFF, 0xFF, 0xFF}}, {4, {4, 3, 2, 1}},       {8, {0xD4, 0xC3, 0xB2, 0xA1}},
        {12, {0xF2, 0x10, 0, 0}},      {16, {0xFF, 0xFF}},      {18, {0x34, 0x12}},
        {20, {0x78, 0x56}},            {22, {100, 101}},        {37, {115}},
        {38, {150}},                   {48, {160}},             {49, {200}},
        {56, {207}},                   {57, {7}},               {58, {0x00, 0x11}},
        {72, {0x07, 0x11}},            {74, {'S', 'h', 'i', 'p', 0}}, {106, {'C', 'a', 'p', 0}},
        {138, {'W', 'o', 'r', 'l', 'd', 0}}, {170, {2, 1, 1, 1}}, {174, {0, 0}},
        {176, {0xA7, 0x41, 0, 0}},     {180, {0xBE, 0xBA, 0xFE, 0xCA}},
    };
    for (const Field& f : fields)
        for (size_t i = 0; i < f.bytes.size(); ++i)
            EXPECT_EQ(b[f.offset + i], f.bytes[i]) << "offset " << f.offset + i;

    // The second write is compared with the first, not struct with struct, so padding in memory
    // plays no part. A field that the reader dropped would come back as zero and differ here.
    DurUruru back{};
    ASSERT_TRUE(DurUruru_read(&back, b, sizeof b));
    uint8_t again[DURURU_RECORD_SIZE];
    DurUruru_write(back, again);
    EXPECT_EQ(std::memcmp(b, again, sizeof b), 0);
}

TEST(DurUruruRecord, ShortOrUnterminatedInputIsHandled)
{
    uint8_t b[DURURU_RECORD_SIZE];
    // No byte is zero, so none of the names in the buffer has an end of its own.
    std::memset(b, 'x', sizeof b);
    DurUruru s{};
    s.fuel = 5;
    // One byte too few is refused as a whole, and the target keeps its old contents, here fuel 5.
    EXPECT_FALSE(DurUruru_read(&s, b, sizeof b - 1));
    EXPECT_EQ(s.fuel, 5u);
    ASSERT_TRUE(DurUruru_read(&s, b, sizeof b));
    // The reader has to end each 32-byte name itself, which leaves 31 characters.
    EXPECT_EQ(std::strlen(s.shipName), 31u);
    EXPECT_EQ(std::strlen(s.planetName), 31u);
}

class NewGame : public gametest::GameTest {};

TEST_F(NewGame, DifficultyAndNomadTable)
{
    // One row holds three options and the state a new game must have under them. The drives and
    // jets columns count filled slots, not slot numbers.
    struct Case {
        int difficulty, extended, nomad;
        uint16_t crew;
        uint32_t fuel;
        uint32_t resUnits;
        uint8_t landers;
        uint8_t lastWorth;
        int drives, jets;
    };
    // Nomad 1 adds 2000 fuel, two drives and two jets to the row without it: 4338 becomes 6338 and
    // 4 becomes 6. Nomad 2 changes nothing here. Extended lowers the crew from 50 to 31 at
    // difficulty 0, while difficulty 2 has 31 either way.
    const Case cases[] = {
        {0, 0, 0, 50, 1000, 0, 1, 25, 2, 2},   {0, 1, 0, 31, 1000, 0, 1, 25, 2, 2},
        {1, 0, 0, 50, 4338, 2500, 2, 50, 4, 4}, {2, 0, 0, 31, 1000, 0, 1, 16, 2, 2},
        {2, 1, 0, 31, 1000, 0, 1, 16, 2, 2},   {2, 0, 1, 31, 3000, 0, 1, 16, 4, 4},
        {0, 0, 1, 50, 3000, 0, 1, 25, 4, 4},   {1, 0, 1, 50, 6338, 2500, 2, 50, 6, 6},
        {0, 0, 2, 50, 1000, 0, 1, 25, 2, 2},
    };
    for (const Case& c : cases) {
        g_difficulty = c.difficulty;
        g_optExtended = c.extended;
        g_optNomad = c.nomad;
        // The old flags have bit 2 clear and others set, so a result of exactly 2 shows that setup
        // replaces the whole byte and doesn't merge into it.
        GlobData.SoundFlags = 0xF5;
        ASSERT_NE(InitGameStructures(), 0);
        const DurUruru& s = GlobData.sis;
        // The rows share the same checks, so the trace tells which options a failure belongs to.
        SCOPED_TRACE(testing::Message() << "difficulty " << c.difficulty << " extended " << c.extended << " nomad "
                                        << c.nomad);
        EXPECT_EQ(s.crewEnlisted, c.crew);
        EXPECT_EQ(s.fuel, c.fuel);
        EXPECT_EQ(s.resUnits, c.resUnits);
        EXPECT_EQ(s.numLanders, c.landers);
        EXPECT_EQ(GlobData.elementWorth[7], c.lastWorth);
        EXPECT_EQ(GlobData.SoundFlags, 2);
        // Only slots holding the starting parts count, 1 for a drive and 2 for a jet; any other
        // value in a slot is left out.
        int drives = 0, jets = 0;
        for (uint8_t d : s.driveSlots)
            drives += d == 1;
        for (uint8_t j : s.jetSlots)
            jets += j == 2;
        EXPECT_EQ(drives, c.drives);
        EXPECT_EQ(jets, c.jets);
        EXPECT_EQ(getGameState("CREW_PURCHASED0"), c.difficulty == 2 ? 100u : 0u);
        // 0x804 is activity 4, the solar system, in the low bits together with the flag 0x800.
        EXPECT_EQ(GameActivity.load(), 0x804);
        // Every setup in the loop is paired with a teardown, and the script state is reset too, so
        // that no row starts from what the row before it left.
        UninitGameStructures();
        luaVrn_reinitState();
    }
}

TEST_F(NewGame, SeedTypeZeroPlaysSeed16807WithShipSeedCleared)
{
    // The ship seed and the custom seed are given values that must not win: type 0 plays 16807,
    // not 99, and clears the ship seed both in the option and in the record.
    g_optSeedType = 0;
    g_optShipSeed = 1;
    g_optCustomSeed = 99;
    StartGame();
    EXPECT_EQ(GlobData.sis.gameSeed, 16807u);
    EXPECT_EQ(GlobData.sis.shipShuffle, 0);
    EXPECT_EQ(g_optShipSeed, 0);
    EXPECT_EQ(getGameState("SEED_TYPE"), 0u);
}

// The main menu leaves activity 4 in the word when it starts a game; the new
// game's map is still made with no activity, so a failing seed is retried
// and the option follows the seed that worked.
TEST_F(NewGame, AFailingSeedIsRetriedWhateverTheMenuLeftInTheActivity)
{
    // The seed asked for and the seed the game ends up playing.
    struct Case {
        int32_t seed;
        uint32_t played;
    };
    // Seed 4 ends at 7 and 16807 at 16808, so a retry moves upwards and may pass over more than
    // one number.
    for (const Case& c : {Case{4, 7}, Case{16807, 16808}}) {
        g_optSeedType = 3;
        g_optCustomSeed = c.seed;
        GameActivity = ACTIVITY_SOLAR_SYSTEM;
        // The failure message goes to stderr, so it is captured around the setup call alone.
        testing::internal::CaptureStderr();
        const int made = InitGameStructures();
        // The capture is ended before the assertion, which would otherwise leave the test with
        // stderr still redirected.
        const std::string err = testing::internal::GetCapturedStderr();
        ASSERT_EQ(made, 1) << c.seed << "\n" << err;
        EXPECT_NE(err.find("Seed " + std::to_string(c.seed) + " failed (1).\n"), std::string::npos) << err;
        EXPECT_EQ(GlobData.sis.gameSeed, c.played);
        // The option is signed and the record's seed is not, hence the cast.
        EXPECT_EQ(uint32_t(g_optCustomSeed), c.played);
        EXPECT_EQ(GameActivity.load(), 0x804);
        UninitGameStructures();
        luaVrn_reinitState();
    }
    // The seeded runs leave their own maps in the global tables, so the default ones are built
    // again. The stars come first because the plot is made from the star array.
    GameActivity = 0;
    g_optSeedType = 0;
    DefaaultStarmap(g_starArray);
    DefaultPlot(g_plotMap, g_starArray);
    DefaultQuasispace(g_portalMap);
}

TEST_F(NewGame, StartsAtSolWithOneHumanEscortAndRaceQueue)
{
    StartGame();
    const PlotRecord& sol = g_plotMap[1];
    // Log coordinates are 16 to a map unit, and y runs the other way. A star at (1752, 1450) would
    // give 1752 * 16 = 28032 and (9999 - 1450) * 16 = 136784.
    EXPECT_EQ(GlobData.sis.logX, sol.x * 16);
    EXPECT_EQ(GlobData.sis.logY, (9999 - sol.y) * 16);
    // Race numbers run from 0 to 26, which makes 27 fleets.
    EXPECT_EQ(CountLinks(&GlobData.raceQueue), 27u);
    // Races 11 and 25 share species 12, so a fleet can't be told by its species alone. Only the
    // first of the two starts with ships.
    EXPECT_EQ(GetRaceFleet(11)->speciesId, 12u);
    EXPECT_EQ(GetRaceFleet(25)->speciesId, 12u);
    EXPECT_NE(GetRaceFleet(11)->strength, 0);
    EXPECT_EQ(GetRaceFleet(25)->strength, 0);
    EXPECT_EQ(GetRaceFleet(26)->speciesId, 28u);
    EXPECT_EQ(RaceAllianceState(2), 1);
    EXPECT_EQ(CountEscortsOfRace(2), 1);
    EXPECT_EQ(GlobData.autopilotTargetX, -1);
    EXPECT_EQ(GlobData.moduleCost[3], 40);
    EXPECT_EQ(GlobData.sis.moduleSlots[15], 9);
    // Game states are read as unsigned numbers, so a stored -1 has to be cast back before it is
    // compared.
    EXPECT_EQ(static_cast<int32_t>(getGameState("LAST_LOCATION_X")), -1);
}

TEST_F(NewGame, RaceQueueTakesTheSpeciesShipsStrengthsAndHomes)
{
    StartGame();
    // Expected start of one race's fleet, looked up by race number and not by species.
    struct Case {
        uint16_t race;
        uint32_t species;
        uint16_t strength;
        int16_t x, y;
        uint16_t crew;
    };
    // The species modules' own fleet strengths, home stars and crews.
    const Case cases[] = {
        {2, 3, 0, 1752, 1450, 18},        // no fleet of their own
        {3, 4, 60, 3608, 2637, 16},       //
        {12, 13, 0xFFFF, 4999, 4999, 20}, // endless
        {13, 14, 254, 9500, 2792, 14},    //
        {21, 22, 484, 6000, 6250, 42},    //
        {11, 12, 136, 4970, 40, 20},      //
        {25, 12, 0, 4970, 40, 20},        // the second species-12 fleet starts empty
        {26, 28, 0, 0, 0, 1},             // the last race's own module
    };
    for (const Case& c : cases) {
        const RaceFleet* f = GetRaceFleet(c.race);
        // Stops the test on a missing fleet, since the checks below go through the pointer.
        ASSERT_NE(f, nullptr) << c.race;
        EXPECT_EQ(f->speciesId, c.species) << c.race;
        EXPECT_EQ(f->strength, c.strength) << c.race;
        EXPECT_EQ(f->locationX, c.x) << c.race;
        EXPECT_EQ(f->locationY, c.y) << c.race;
        // The known position starts out equal to the real one.
        EXPECT_EQ(f->knownLocationX, c.x) << c.race;
        EXPECT_EQ(f->knownLocationY, c.y) << c.race;
        EXPECT_EQ(f->crew, c.crew) << c.race;
        EXPECT_EQ(f->growthError, 0x7F) << c.race;
        EXPECT_EQ(f->arrivalEvent, 255) << c.race;
        // Race 2 is the only one in the table that starts in alliance state 1; the others start in
        // 2.
        EXPECT_EQ(f->allianceState, c.race == 2 ? 1 : 2) << c.race;
    }
}

TEST_F(NewGame, MissingShipModule28IsCheckedNotRead)
{
    // Taking the entry out of the index makes loading the last race's module fail during setup.
    ASSERT_TRUE(Res_remove("ship.drone.code"));
    LogCapture log;
    StartGame();
    EXPECT_TRUE(log.contains("InitRaceQueue(): could not load ship module 28"));
    RaceFleet* last = GetRaceFleet(26);
    ASSERT_NE(last, nullptr);
    // The species number doesn't come from the module, so it is set even without one. The crew
    // does, so it stays 0 where a loaded module gives 1.
    EXPECT_EQ(last->speciesId, 28u);
    EXPECT_EQ(last->crew, 0);
}

TEST_F(NewGame, DeviceChoicesWriteTheirProperties)
{
    // The option arrays are globals that outlive the test, so they are copied here and written
    // back at the end.
    int32_t savedDev[START_DEVICE_OPTION_COUNT];
    int32_t savedUp[START_UPGRADE_OPTION_COUNT];
    std::memcpy(savedDev, g_startDeviceOptions, sizeof savedDev);
    std::memcpy(savedUp, g_startUpgradeOptions, sizeof savedUp);
    std::memset(g_startDeviceOptions, 0, sizeof savedDev);
    std::memset(g_startUpgradeOptions, 0, sizeof savedUp);
    // An entry is a choice, one higher than the level it writes for a simple device: 1 writes 0
    // and 3 writes 2. Entries with a property of their own, such as 9 and 15, write a fixed value
    // instead.
    g_startDeviceOptions[0] = 1;   // off: writes 0
    g_startDeviceOptions[1] = 3;   // on, level 2
    g_startDeviceOptions[9] = 2;   // quarrex condition 3
    g_startDeviceOptions[15] = 2;  // egg case 0
    g_startUpgradeOptions[4] = 2;  // shield bit 0x02
    g_startUpgradeOptions[7] = 2;  // module 13 at 80
    // A value is there beforehand, so the 0 read later proves that the off choice writes and
    // doesn't merely skip the property.
    setGameState("PORTAL_SPAWNER_ON_SHIP", 5);
    StartGame();
    EXPECT_EQ(getGameState("PORTAL_SPAWNER_ON_SHIP"), 0u);
    EXPECT_EQ(getGameState("TALKING_PET_ON_SHIP"), 2u);
    EXPECT_EQ(getGameState("QUARREX_CONDITION"), 3u);
    EXPECT_EQ(getGameState("EGG_CASE0_ON_SHIP"), 1u);
    EXPECT_EQ(getGameState("KNOW_ABOUT_SHATTERED"), 2u);
    EXPECT_EQ(getGameState("LANDER_SHIELDS"), 2u);
    // The module put on sale by an upgrade keeps its price over the base
    // prices of a new game.
    EXPECT_EQ(GlobData.moduleCost[13], 80);
    // The checks above are expectations that don't end the test, so the options are restored even
    // when one fails.
    std::memcpy(g_startDeviceOptions, savedDev, sizeof savedDev);
    std::memcpy(g_startUpgradeOptions, savedUp, sizeof savedUp);
}

TEST(ReplaceChar, Cases)
{
    // An array and not a pointer to a literal, because the text is changed in place.
    char text[] = "a_b_c";
    EXPECT_EQ(ReplaceCharInString(text, '_', ' '), 2);
    EXPECT_STREQ(text, "a b c");
    EXPECT_EQ(ReplaceCharInString(text, 'q', 'x'), 0);
    // The terminator can't be replaced, as the string would lose its end; this gives -1, apart
    // from the 0 for a character that isn't found.
    EXPECT_EQ(ReplaceCharInString(text, '\0', 'x'), -1);
}

}  // namespace

namespace {

TEST(LookOptions, PcIsTwoAndThreeDoIsOne)
{
    EXPECT_TRUE(IsLookPc(2));
    EXPECT_FALSE(IsLookPc(1));
    EXPECT_TRUE(IsLook3do(1));
    EXPECT_FALSE(IsLook3do(2));
    // An unset look of 0 doesn't count as 3DO.
    EXPECT_FALSE(IsLook3do(0));
}

}  // namespace

namespace {

class QuickSlot : public gametest::LuaStateTest {
protected:
    // The quick slot reads the main menu's marker and the flagship's crew:
    // a game under way, whatever an earlier test left there.
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so its state is there for
        // everything done in between.
        LuaStateTest::SetUp();
        savedLast_ = LastActivity.load();
        savedCrew_ = GlobData.sis.crewEnlisted;
        // No flags in the last activity and a crew of 10 give no reason for refusal, so a test
        // sees only the one it sets itself.
        LastActivity = 0;
        GlobData.sis.crewEnlisted = 10;
        SetMenuEffectObserver(RecordMenuEffect);
        g_menuEffects.clear();
    }
    void TearDown() override
    {
        // The observer is removed so that menu sounds in later tests don't go on filling this
        // list.
        SetMenuEffectObserver(nullptr);
        GameActivity = 0;
        LastActivity = savedLast_;
        GlobData.sis.crewEnlisted = savedCrew_;
        LuaStateTest::TearDown();
    }
    // Static, since the observer is called with an index only and no fixture object.
    static void RecordMenuEffect(int index) { g_menuEffects.push_back(index); }
    // Shared by all tests of the fixture, so it is cleared before each use.
    static inline std::vector<int> g_menuEffects;
    uint16_t savedLast_ = 0;
    uint16_t savedCrew_ = 0;
};

TEST_F(QuickSlot, AllowedOnlyInAGameOutsideBattles)
{
    struct Case {
        uint16_t word;
        int allowed;
    };
    // IN_BATTLE alone decides nothing: it refuses activities 1 and 2 but not 3, so the activity
    // number has to be looked at together with the flag.
    const Case cases[] = {
        {0x0000, 0},                      // main menu
        {0x0005, 0},                      // end of the game
        {0x0003, 1},                      // hyperspace
        {0x0003 | IN_BATTLE, 1},          // hyperspace flight runs in the battle engine
        {0x0004, 1},                      // solar system
        {0x0002 | IN_BATTLE, 0},          // encounter battle
        {0x0001 | IN_BATTLE, 0},          // final battle
        {0x0004 | START_ENCOUNTER, 1},
    };
    for (const Case& c : cases) {
        GameActivity = c.word;
        EXPECT_EQ(CanUseQuickSlot(), c.allowed) << std::hex << c.word;
    }
    GameActivity = 0;
}

// Where no game loop can take a marked load at once, the quick keys are
// refused with the error sound: the intro of a new game (played before its
// game is set up, in the solar-system activity the main menu left) and the
// defeat slides of a lost game (shown in the encounter activity). The first
// activity of a loaded game, and a game under way, take them.
TEST_F(QuickSlot, RefusedBeforeANewGameIsSetUpAndOnceTheGameIsLost)
{
    struct Case {
        const char* what;
        uint16_t word, last, crew;
        int allowed;
    };
    // CHECK_LOAD appears both in a refused row and in an allowed one, so it can't be the reason by
    // itself; with CHECK_RESTART it marks the intro. A lost game is refused by its crew value, in
    // an encounter and in hyperspace alike.
    const Case cases[] = {
        {"a new game's intro", ACTIVITY_SOLAR_SYSTEM, CHECK_LOAD | CHECK_RESTART, 10, 0},
        {"the defeat slides", ACTIVITY_ENCOUNTER, ACTIVITY_ENCOUNTER, CREW_GAME_LOST, 0},
        {"a lost game in hyperspace", ACTIVITY_HYPERSPACE, ACTIVITY_HYPERSPACE, CREW_GAME_LOST, 0},
        {"a loaded game's first activity", ACTIVITY_SOLAR_SYSTEM, CHECK_LOAD | START_INTERPLANETARY | 4, 10, 1},
        {"a new game's first flight", ACTIVITY_SOLAR_SYSTEM, 0, 10, 1},
    };
    for (const Case& c : cases) {
        GameActivity = c.word;
        LastActivity = c.last;
        GlobData.sis.crewEnlisted = c.crew;
        g_menuEffects.clear();
        EXPECT_EQ(CanUseQuickSlot(), c.allowed) << c.what;
        // A refusal plays exactly one menu effect, number 2, and a permitted key plays none.
        EXPECT_EQ(g_menuEffects, c.allowed ? std::vector<int>{} : std::vector<int>{2}) << c.what;
    }
}

TEST_F(QuickSlot, SpaceSideTellsHyperspaceFromQuasispace)
{
    GameActivity = ACTIVITY_HYPERSPACE;
    EXPECT_TRUE(IsInHyperspace());
    // Both spaces use the hyperspace activity, and this state tells them apart.
    setGameState("QUENDEL_SPACE_SIDE", 2);
    EXPECT_FALSE(IsInHyperspace());
    EXPECT_TRUE(IsInQuasispace());
    // The side is still 2 here, so leaving the hyperspace activity is enough to end quasispace.
    GameActivity = ACTIVITY_SOLAR_SYSTEM;
    EXPECT_FALSE(IsInQuasispace());
    EXPECT_TRUE(IsInGameActivity());
    GameActivity = 0;
    EXPECT_TRUE(IsActivityNone());
}

}  // namespace

}  // namespace game_globals_test
