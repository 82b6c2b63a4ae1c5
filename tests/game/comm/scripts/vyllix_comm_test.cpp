// The VYLLIX script's branches, as tables of game states and choices, and
// the rebuild of the flagship.
#include <cstring>

#include "core/options/option_globals.h"
#include "core/startup/startup_globals.h"
#include "game/comm/scripts/script_case_table.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_globals.h"
#include "game/state/star_data.h"

namespace vyllix_comm_test {

namespace {

using commtest::ScriptCase;

// The highest phrase the tables expect is 78, heard when the player leaves without the rebuild.
constexpr int kPhrases = 78;

// The two tests below that loop over conversations by hand zero this same list, so a state that a
// new case sets or checks must be added here.
const std::vector<const char*> kProps = {
    "VYLLIX_UNLEASHED", "VYLLIX_EMERGING", "VYLLIX_HOME_VISITS", "VYLLIX_STACK", "VYLLIX_BOMB_STATE",
    "KNOW_HOMEWORLD", "TALKING_PET_ON_SHIP", "HOLLEK_BOMB_ON_SHIP", "SUN_DEVICE_ON_SHIP", "AWARE_OF_VALDECOR",
    "STARBASE_AVAILABLE"};

// Keeps a copy of the whole flagship record and of the first module price, because the rebuild
// overwrites both. The alliance with race 1 is dropped before each test, as several responses
// create it and the menus depend on it.
class VyllixComm : public commtest::ScriptTableTest {
protected:
    void SetUp() override
    {
        commtest::ScriptTableTest::SetUp();
        savedSis_ = GlobData.sis;
        savedLanderPrice_ = GlobData.moduleCost[0];
        SetRaceAllied(1, false);
    }
    void TearDown() override
    {
        GlobData.sis = savedSis_;
        GlobData.moduleCost[0] = savedLanderPrice_;
        // The talks set the music flag, and the rebuild under the cheat fills the kept resource
        // units; both are cleared so that they do not reach the next test.
        g_commResourceFlags = 0;
        g_keptResUnits = 0;
        g_optInfiniteRU = 0;
        commtest::ScriptTableTest::TearDown();
    }
    DurUruru savedSis_{};
    uint8_t savedLanderPrice_ = 0;
};

TEST_F(VyllixComm, PrisonTalk)
{
    // The greeting is phrase 1 plus VYLLIX_HOME_VISITS: 2 gives 3, and 3 gives 4 with the count
    // staying at 3. KNOW_HOMEWORLD gains bit 0 and keeps its other bits, so 0x10 becomes 0x11.
    // VYLLIX_STACK counts the parts of the story told; at 3 response 7 is no longer on the menu.
    const std::vector<ScriptCase> cases = {
        {"first visit", {}, {}, {1}, {7, 5, 13, 27}, SEGUE_PEACE, {{"VYLLIX_HOME_VISITS", 1}, {"KNOW_HOMEWORLD", 1}}},
        {"third visit", {{"VYLLIX_HOME_VISITS", 2}, {"KNOW_HOMEWORLD", 0x10}}, {}, {3}, {7, 5, 13, 27}, SEGUE_PEACE,
         {{"VYLLIX_HOME_VISITS", 3}, {"KNOW_HOMEWORLD", 0x11}}},
        {"later visits greet with the fourth line", {{"VYLLIX_HOME_VISITS", 3}}, {}, {4}, {7, 5, 13, 27},
         SEGUE_PEACE, {{"VYLLIX_HOME_VISITS", 3}}},
        {"a question once", {}, {5}, {1, 6}, {7, 13, 27}, SEGUE_PEACE, {}},
        {"the story goes on over visits", {}, {7, 9, 11}, {1, 8, 10, 12}, {5, 13, 27}, SEGUE_PEACE,
         {{"VYLLIX_STACK", 3}}},
        {"the story told", {{"VYLLIX_STACK", 3}}, {}, {1}, {5, 13, 27}, SEGUE_PEACE, {}},
        {"the bomb menu with nothing aboard", {}, {13}, {1, 14}, {15, 25}, SEGUE_PEACE, {}},
        {"the bomb menu with every item known",
         {{"TALKING_PET_ON_SHIP", 1}, {"HOLLEK_BOMB_ON_SHIP", 1}, {"SUN_DEVICE_ON_SHIP", 1},
          {"AWARE_OF_VALDECOR", 1}},
         {13}, {1, 14}, {15, 17, 19, 21, 23, 25}, SEGUE_PEACE, {}},
        {"the bomb explained", {}, {13, 15}, {1, 14, 16}, {25}, SEGUE_PEACE, {{"VYLLIX_BOMB_STATE", 1}}},
        {"nothing left to ask closes the bomb menu", {}, {13, 15, 25}, {1, 14, 16, 26}, {7, 5, 27}, SEGUE_PEACE,
         {}},
        {"an item asked about", {{"SUN_DEVICE_ON_SHIP", 1}}, {13, 21}, {1, 14, 22}, {15, 25}, SEGUE_PEACE,
         {{"VYLLIX_BOMB_STATE", 0}}},
        {"goodbye", {}, {27}, {1, 28}, {}, SEGUE_PEACE, {}},
    };
    RunCases(CONV_VYLLIX, kPhrases, kProps, cases);
    // The alternative music belongs to the freed VYLLIX, so the prison talks must leave its flag
    // clear; EmergingSpeechPlaysOnce checks the opposite.
    EXPECT_EQ(g_commResourceFlags & COMM_ALT_MUSIC, 0);
}

TEST_F(VyllixComm, EmergingSpeechPlaysOnce)
{
    // VYLLIX_EMERGING stays 1 until the story, phrase 34, has been told. Without earlier visits
    // the talk stops first at 30 with a menu of its own; with two visits it goes from 29 straight
    // to 34. The visit count falls back to 0 on release, as it is used afresh afterwards. With
    // VYLLIX_UNLEASHED set and VYLLIX_EMERGING at 0 the talk opens at 45.
    const std::vector<ScriptCase> cases = {
        {"the first words after the release", {{"VYLLIX_EMERGING", 1}}, {}, {29, 30}, {31, 32, 33}, SEGUE_PEACE,
         {{"VYLLIX_UNLEASHED", 1}, {"VYLLIX_HOME_VISITS", 0}, {"KNOW_HOMEWORLD", 1}, {"VYLLIX_EMERGING", 1}}},
        {"released after visits: straight to the story", {{"VYLLIX_EMERGING", 1}, {"VYLLIX_HOME_VISITS", 2}}, {},
         {29, 34}, {35, 36, 37}, SEGUE_PEACE,
         {{"VYLLIX_UNLEASHED", 1}, {"VYLLIX_HOME_VISITS", 0}, {"VYLLIX_EMERGING", 0}}},
        {"the story", {{"VYLLIX_EMERGING", 1}}, {32}, {29, 30, 34}, {35, 36, 37}, SEGUE_PEACE,
         {{"VYLLIX_EMERGING", 0}}},
        {"nothing aboard, the enemy new to the player", {{"VYLLIX_EMERGING", 1}}, {31, 35},
         {29, 30, 34, 38, 40, 41, 43, 45}, {49, 51, 53, 75}, SEGUE_PEACE, {{"AWARE_OF_VALDECOR", 1}}},
        {"both items aboard", {{"VYLLIX_EMERGING", 1}, {"AWARE_OF_VALDECOR", 1}, {"TALKING_PET_ON_SHIP", 1},
         {"HOLLEK_BOMB_ON_SHIP", 1}}, {33, 37}, {29, 30, 34, 38, 39, 42, 44, 56}, {55, 62, 64, 77}, SEGUE_PEACE,
         {}},
        {"the next visit goes to the ally menu", {{"VYLLIX_UNLEASHED", 1}}, {}, {45}, {49, 51, 53, 75},
         SEGUE_PEACE, {{"KNOW_HOMEWORLD", 1}}},
    };
    RunCases(CONV_VYLLIX, kPhrases, kProps, cases);
    EXPECT_EQ(g_commResourceFlags & COMM_ALT_MUSIC, COMM_ALT_MUSIC);
}

// In the extended game the freed VYLLIX send out a fleet of their own.
TEST_F(VyllixComm, TheReleaseSendsAFleetInTheExtendedGame)
{
    // The ordinary game runs first: nothing here stops tracking the race between rounds, so an
    // extended round before it could leave the race tracked.
    for (const bool extended : {false, true}) {
        SCOPED_TRACE(extended);
        // The first round sets VYLLIX_UNLEASHED, so the states are zeroed to let the second one go
        // through the release again.
        for (const char* p : kProps)
            setGameState(p, 0);
        RaceFleet* fleet = GetRaceFleet(1);
        ASSERT_NE(fleet, nullptr);
        // Starting from zero makes the 178 below the script's own doing. It is checked right after
        // Start, so the release itself sends the fleet and no response is needed.
        fleet->strength = 0;
        GlobData.sis.extended = extended;
        setGameState("VYLLIX_EMERGING", 1);
        Start(CONV_VYLLIX, kPhrases);
        EXPECT_EQ(fleet->strength, extended ? 178 : 0);
        EXPECT_EQ(IsRaceTracked(1), extended);
        End();
    }
}

TEST_F(VyllixComm, AllyMenus)
{
    // Response 49 creates the alliance, and the allied table below relies on it still standing.
    // The order of the two tables therefore matters: before the alliance the menu holds 49, and
    // afterwards it holds 47 in its place.
    const std::vector<ScriptCase> notAllied = {
        {"they are asked to be allies", {{"VYLLIX_UNLEASHED", 1}}, {49}, {45, 50}, {47, 51, 53, 75}, SEGUE_PEACE,
         {}},
    };
    RunCases(CONV_VYLLIX, kPhrases, kProps, notAllied);
    EXPECT_EQ(RaceAllianceState(1), 1u);

    // Items already aboard shorten the menu: with the HOLLEK bomb the opening offer is 47, 53 and
    // 75, without 51. With both items the talk opens at 46 and 56 and leads to the rebuild
    // response 64. Leaving by 77 instead keeps the bomb aboard and VYLLIX_BOMB_STATE at 0.
    const std::vector<ScriptCase> allied = {
        {"allies missing the items", {{"VYLLIX_UNLEASHED", 1}}, {47, 51, 53}, {45, 48, 52, 54}, {75}, SEGUE_PEACE,
         {}},
        {"the bomb aboard is not asked for", {{"VYLLIX_UNLEASHED", 1}, {"HOLLEK_BOMB_ON_SHIP", 1}}, {}, {45},
         {47, 53, 75}, SEGUE_PEACE, {}},
        {"the pet aboard is not asked for", {{"VYLLIX_UNLEASHED", 1}, {"TALKING_PET_ON_SHIP", 1}}, {75}, {45, 76},
         {}, SEGUE_PEACE, {}},
        {"both items: the questions one by one",
         {{"VYLLIX_UNLEASHED", 1}, {"TALKING_PET_ON_SHIP", 1}, {"HOLLEK_BOMB_ON_SHIP", 1}}, {55, 58, 60},
         {46, 56, 57, 59, 61}, {64, 77}, SEGUE_PEACE, {}},
        {"both items: leaving without the rebuild",
         {{"VYLLIX_UNLEASHED", 1}, {"TALKING_PET_ON_SHIP", 1}, {"HOLLEK_BOMB_ON_SHIP", 1}}, {77}, {46, 56, 78, 76},
         {}, SEGUE_PEACE, {{"VYLLIX_BOMB_STATE", 0}, {"HOLLEK_BOMB_ON_SHIP", 1}}},
    };
    RunCases(CONV_VYLLIX, kPhrases, kProps, allied);

    // The first table left the race allied, so the alliance is dropped again to bring back
    // response 62. Choosing it restores the alliance and takes 62 off the menu.
    SetRaceAllied(1, false);
    RunCases(CONV_VYLLIX, kPhrases, kProps,
             {{"both items, not allies", {{"VYLLIX_UNLEASHED", 1}, {"TALKING_PET_ON_SHIP", 1},
               {"HOLLEK_BOMB_ON_SHIP", 1}}, {62}, {46, 56, 63}, {55, 64, 77}, SEGUE_PEACE, {}}});
    EXPECT_EQ(RaceAllianceState(1), 1u);
}

TEST_F(VyllixComm, AfterTheRebuildTheyGreet)
{
    // VYLLIX_BOMB_STATE at 2 or more selects this menu. The visit count picks the greeting: 66 at
    // 0, 67 at 1, and no phrase in the cases from 2 upwards. VYLLIX_STACK now remembers whether
    // response 68 was asked, so the answer is 69 the first time and 70 after that.
    const std::vector<ScriptCase> cases = {
        {"first greeting", {{"VYLLIX_BOMB_STATE", 2}}, {}, {66}, {68, 71, 73}, SEGUE_PEACE,
         {{"VYLLIX_HOME_VISITS", 1}}},
        {"second greeting", {{"VYLLIX_BOMB_STATE", 2}, {"VYLLIX_HOME_VISITS", 1}}, {}, {67}, {68, 71, 73},
         SEGUE_PEACE, {{"VYLLIX_HOME_VISITS", 1}}},
        {"later visits only count", {{"VYLLIX_BOMB_STATE", 3}, {"VYLLIX_HOME_VISITS", 2}}, {}, {}, {68, 71, 73},
         SEGUE_PEACE, {{"VYLLIX_HOME_VISITS", 3}}},
        {"the count stops at what a saved game keeps", {{"VYLLIX_BOMB_STATE", 2}, {"VYLLIX_HOME_VISITS", 7}}, {},
         {}, {68, 71, 73}, SEGUE_PEACE, {{"VYLLIX_HOME_VISITS", 7}}},
        {"the question the first time", {{"VYLLIX_BOMB_STATE", 2}}, {68, 71}, {66, 69, 72}, {73}, SEGUE_PEACE,
         {{"VYLLIX_STACK", 1}}},
        {"the question again", {{"VYLLIX_BOMB_STATE", 2}, {"VYLLIX_STACK", 1}}, {68}, {66, 70}, {71, 73},
         SEGUE_PEACE, {}},
        {"goodbye", {{"VYLLIX_BOMB_STATE", 2}}, {73}, {66, 74}, {}, SEGUE_PEACE, {}},
    };
    RunCases(CONV_VYLLIX, kPhrases, kProps, cases);
}

// Response 64 leaves the flagship at the VYLLIX star with their module set,
// full drives and jets; with the starbase restored the crew and cargo go
// too, else the installed modules move to the end of the slots.
TEST_F(VyllixComm, TheRebuildRemakesTheFlagship)
{
    struct Case {
        const char* name;
        bool starbase;
        bool infiniteRU;
        uint8_t modulesAfter[16];
    };
    // The first thirteen slots come out the same in each case; the last three show the difference.
    // Modules 3, 5 and 4 start in slots 0, 5 and 12 and, without the starbase, end in slots 13, 14
    // and 15 in that same order. With it they are gone from the ship.
    const Case cases[] = {
        {"with the starbase", true, false, {18, 19, 17, 15, 14, 15, 17, 18, 19, 16, 22, 22, 22, 22, 22, 22}},
        {"without the starbase", false, false, {18, 19, 17, 15, 14, 15, 17, 18, 19, 16, 22, 22, 22, 3, 5, 4}},
        {"with the infinite resources cheat", true, true,
         {18, 19, 17, 15, 14, 15, 17, 18, 19, 16, 22, 22, 22, 22, 22, 22}},
    };
    SetRaceAllied(1, true);
    // Flagship coordinates per star map unit: 16 at resolution factor 0, 32 at 1.
    const int unit = 16 << ResolutionFactor;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous round leaves VYLLIX_BOMB_STATE at 2, which would open the talk with the
        // greeting after the rebuild and not with the menu that holds response 64.
        for (const char* p : kProps)
            setGameState(p, 0);
        setGameState("VYLLIX_UNLEASHED", 1);
        setGameState("TALKING_PET_ON_SHIP", 1);
        setGameState("HOLLEK_BOMB_ON_SHIP", 1);
        // These two start above zero so that the zeros checked later prove that the rebuild resets
        // them.
        setGameState("VYLLIX_STACK", 1);
        setGameState("VYLLIX_HOME_VISITS", 2);
        setGameState("STARBASE_AVAILABLE", c.starbase);
        g_optInfiniteRU = c.infiniteRU;
        g_keptResUnits = 0;
        // A reference, not a copy: the checks after the talk read what the script wrote to the
        // live record.
        DurUruru& sis = GlobData.sis;
        // The starting values differ from the results of the rebuild, so a field that was left
        // alone can be told from one that was set. Fuel, for example, goes from 4000 to 1000 with
        // the starbase and stays at 4000 without it.
        sis.resUnits = 500;
        sis.numLanders = 3;
        sis.fuel = 4000;
        sis.crewEnlisted = 40;
        for (uint16_t& e : sis.elementAmounts)
            e = 7;
        std::memset(sis.moduleSlots, EMPTY_MODULE, sizeof sis.moduleSlots);
        sis.moduleSlots[0] = 3;
        sis.moduleSlots[5] = 5;
        sis.moduleSlots[12] = 4;
        std::memset(sis.driveSlots, EMPTY_DRIVE, sizeof sis.driveSlots);
        std::memset(sis.jetSlots, EMPTY_JET, sizeof sis.jetSlots);
        GlobData.moduleCost[0] = 10;
        commtest::g_speech = commtest::SpeechLog{};

        Play(CONV_VYLLIX, kPhrases, {64});
        EXPECT_EQ(commtest::g_speech.phrases, (std::vector<int>{46, 56, 65}));
        EXPECT_EQ(GetConversationSegue(), SEGUE_PEACE);
        EXPECT_EQ(getGameState("VYLLIX_BOMB_STATE"), 2u);
        EXPECT_EQ(getGameState("HOLLEK_BOMB_ON_SHIP"), 0u);
        EXPECT_EQ(getGameState("VYLLIX_STACK"), 0u);
        EXPECT_EQ(getGameState("VYLLIX_HOME_VISITS"), 0u);
        EXPECT_EQ(RaceAllianceState(1), 1u);
        // The rebuild grants 1000000 resource units. Under the cheat the ship's own figure stays
        // at 500 and the grant goes to g_keptResUnits instead, while without the cheat that
        // variable stays at 0.
        EXPECT_EQ(sis.resUnits, c.infiniteRU ? 500u : 1000000u);
        EXPECT_EQ(g_keptResUnits, c.infiniteRU ? 1000000u : 0u);
        EXPECT_EQ(sis.numLanders, 0);
        EXPECT_EQ(GlobData.moduleCost[0], 0);
        // The position inside the star system is fixed, x -725 and y 597 in decimal, and does not
        // depend on the starbase.
        EXPECT_EQ(GlobData.ipLocationX, -725);
        EXPECT_EQ(GlobData.ipLocationY, 0x255);
        EXPECT_EQ(GlobData.shipFacing, 1);
        EXPECT_EQ(GlobData.ipPlanet, 3);
        EXPECT_EQ(GlobData.inOrbit, 0);
        const PlotRecord& plot = g_plotMap[1];
        // The star is dereferenced just below, so a missing one must end the test here.
        ASSERT_NE(plot.star, nullptr);
        EXPECT_EQ(sis.logX, plot.star->x * unit);
        // The vertical axis runs the other way from the star map's, hence the subtraction from
        // 9999. At resolution factor 0 a star at y 9000 would give (9999 - 9000) * 16 = 15984.
        EXPECT_EQ(sis.logY, (9999 - plot.star->y) * unit);
        EXPECT_EQ(sis.fuel, c.starbase ? 1000u : 4000u);
        EXPECT_EQ(sis.crewEnlisted, c.starbase ? 0 : 40);
        EXPECT_EQ(sis.elementAmounts[3], c.starbase ? 0 : 7);
        // Checks the slots beyond the new modules too, so one left behind in its old place, such
        // as module 4 in slot 12, would be noticed.
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(sis.moduleSlots[i], c.modulesAfter[i]) << "module slot " << i;
        // Drives and jets were emptied before the talk, so a full set here comes from the rebuild,
        // whether or not the starbase is available.
        for (uint8_t d : sis.driveSlots)
            EXPECT_EQ(d, 1);
        for (uint8_t j : sis.jetSlots)
            EXPECT_EQ(j, 2);
        End();
    }
}

}  // namespace

}  // namespace vyllix_comm_test
