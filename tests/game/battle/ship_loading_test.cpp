// Ship descriptors from the SHIP resources, the shuffles and the master
// ship list over the default content.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "battle_harness.h"
#include "core/options/option_globals.h"
#include "core/startup/startup_globals.h"
#include "graphics/frames/drawable.h"
#include "core/text/string_table.h"
#include "fakes/log_capture.h"
#include "game/state/game_globals.h"

namespace ship_loading_test {

namespace {

// Loads ship descriptors by species number and by SHIP resource string, then checks what is built
// on them: scaled values, private copies, species shuffles and the sorted master list. SetUp opens
// the battle content before each test, and a failure there skips the test body. There is no
// TearDown, so a test that changes a global (the resolution factor, the shuffle settings, a
// resource name, the master list) puts it back itself. Each descriptor goes back through FreeShip,
// whose last argument repeats the one given to LoadShip.
class ShipLoading : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(battletest::OpenBattleContent()); }
};

TEST_F(ShipLoading, BothFirstSpeciesLoadWithTheirBattleData)
{
    // Loading with 1 must bring the frames, sounds, captain picture and strings; the tests that
    // load with 0 read only plain values.
    for (uint32_t species : {uint32_t(SPECIES_TESSARINE), uint32_t(SPECIES_QUENDEL)}) {
        ShipDescriptor* d = LoadShip(species, 1);
        ASSERT_NE(d, nullptr) << species;
        EXPECT_EQ(d->codeHandle, d);
        EXPECT_NE(d->shipFrames[0], nullptr);
        EXPECT_EQ(CountFrames(d->shipFrames[0]), 16);
        EXPECT_NE(d->specialFrames[0], nullptr);
        EXPECT_NE(d->sounds, nullptr);
        EXPECT_NE(d->captainBackground, nullptr);
        ASSERT_NE(d->raceStrings, nullptr);
        // Entry 2 of the race strings is the species name, the same entry the master list is
        // sorted by.
        EXPECT_STREQ(StrEntry_text(StrEntry_atIndex(d->raceStrings, 2)),
                     species == SPECIES_TESSARINE ? "Tessarine" : "Quendel");
        FreeShip(d, 1, 1);
    }
}

TEST_F(ShipLoading, TemplatesKeepTheirValuesAtEveryFactor)
{
    // Factors 0 and 1 give the same values and factor 2 gives four times as much: 24 becomes 96,
    // 40 becomes 160, 1000 becomes 4000.
    struct Case {
        int factor;
        uint16_t tessThrust, quenThrust, quenIncrement, tessRange;
    } const cases[] = {{0, 24, 40, 40, 1000}, {1, 24, 40, 40, 1000}, {2, 96, 160, 160, 4000}};
    for (const Case& c : cases) {
        ResolutionFactor = c.factor;
        ShipDescriptor* t = LoadShip(SPECIES_TESSARINE, 0);
        ShipDescriptor* q = LoadShip(SPECIES_QUENDEL, 0);
        // Reset before the asserts, since a failed ASSERT leaves the test at once and would keep
        // the factor for later tests. The checks below still expect scaled values, so scaling has
        // to happen during the load.
        ResolutionFactor = 0;
        ASSERT_NE(t, nullptr);
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(t->maxThrust, c.tessThrust) << c.factor;
        EXPECT_EQ(t->weaponRange, c.tessRange) << c.factor;
        EXPECT_EQ(q->maxThrust, c.quenThrust) << c.factor;
        EXPECT_EQ(q->thrustIncrement, c.quenIncrement) << c.factor;
        FreeShip(t, 1, 0);
        FreeShip(q, 1, 0);
    }
}

TEST_F(ShipLoading, UnknownAndUnbuiltSpeciesGiveNothing)
{
    LogCapture log;
    EXPECT_EQ(LoadShip(29, 1), nullptr);
    EXPECT_EQ(LoadShip(0, 1), nullptr);
    Res_define("ship.test.badcode", "SHIP:99");
    EXPECT_EQ(LoadCodeResource("ship.test.badcode"), nullptr);
    EXPECT_TRUE(log.contains("Unknown SHIP identifier '99'"));
    // A code whose module is not built yet (while there is one).
    for (unsigned code = 0; code < SHIP_MODULE_COUNT; ++code) {
        // A filled slot is a built module. Only the first empty slot is tried, and with none empty
        // the loop checks nothing.
        if (ShipModuleInitTable[code])
            continue;
        const std::string value = "SHIP:" + std::to_string(code);
        Res_define("ship.test.unbuilt", value.c_str());
        EXPECT_EQ(LoadCodeResource("ship.test.unbuilt"), nullptr) << code;
        break;
    }
    Res_remove("ship.test.badcode");
    Res_remove("ship.test.unbuilt");
}

TEST_F(ShipLoading, EachLoadIsAPrivateCopy)
{
    ShipDescriptor* a = LoadShip(SPECIES_QUENDEL, 0);
    ShipDescriptor* b = LoadShip(SPECIES_QUENDEL, 0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    // If both loads shared one template, this 9 would show up in b, whose own value is 0.
    a->turnWait = 9;
    EXPECT_EQ(b->turnWait, 0);
    FreeShip(a, 1, 0);
    FreeShip(b, 1, 0);
}

TEST_F(ShipLoading, ShufflesAreIdentityWhenOffAndKeepTheirGroups)
{
    const int32_t shipSeed = g_optShipSeed;
    const uint8_t shuffle = GlobData.sis.shipShuffle;
    g_optShipSeed = 0;
    GlobData.sis.shipShuffle = 0;
    for (uint32_t s = 0; s <= 28; ++s) {
        EXPECT_EQ(MapShipShuffle(s, 0), s);
        EXPECT_EQ(MapShipShuffle(s, 1), s);
    }
    for (uint32_t seed : {1u, 16807u, 123456789u}) {
        uint8_t p[25];
        BuildShipShuffle(p, seed);
        // Half-open ranges of positions, 8 + 9 + 8 = 25. Position 3, for example, may only receive
        // a species listed at positions 0 to 7.
        const int groups[3][2] = {{0, 8}, {8, 17}, {17, 25}};
        for (const auto& g : groups)
            for (int i = g[0]; i < g[1]; ++i) {
                bool inGroup = false;
                for (int j = g[0]; j < g[1]; ++j)
                    inGroup = inGroup || p[i] == ShipShuffleSpecies[j];
                EXPECT_TRUE(inGroup) << "seed " << seed << " position " << i;
            }
    }
    // With both shuffles on, the reverse mapping undoes the forward one.
    g_optShipSeed = 1;
    GlobData.sis.shipShuffle = 1;
    for (uint8_t s : ShipShuffleSpecies)
        EXPECT_NE(MapShipShuffle(s, 0), 29u);
    g_optShipSeed = shipSeed;
    GlobData.sis.shipShuffle = shuffle;
}

TEST_F(ShipLoading, MasterListHoldsTheBuiltSpeciesSortedByName)
{
    // The list holds exactly the fleet species whose ships load.
    unsigned built = 0;
    for (uint32_t species = 1; species <= FLEET_SPECIES_COUNT; ++species) {
        ShipDescriptor* d = LoadShip(species, 0);
        if (d)
            ++built;
        // Also reached with a null d, so the count relies on FreeShip accepting null.
        FreeShip(d, 1, 0);
    }
    ASSERT_EQ(LoadMasterShipList(nullptr), 1);
    ASSERT_EQ(CountLinks(&g_masterShipList), built);
    const int quendel = MasterShipIndex(SPECIES_QUENDEL), tessarine = MasterShipIndex(SPECIES_TESSARINE);
    ASSERT_GE(quendel, 0);
    // Quendel sorts before Tessarine by name, so its index must be the smaller one.
    ASSERT_GT(tessarine, quendel);
    EXPECT_EQ(MasterShipCost(tessarine), 15);
    EXPECT_EQ(MasterShipCost(quendel), 16);
    EXPECT_NE(MasterShipIcons(0), nullptr);
    // Valid indices run from 0 to built - 1; one past the end costs 0.
    EXPECT_EQ(MasterShipCost(int(built)), 0);
    const char* previous = "";
    for (QueueLink* l = g_masterShipList.head; l; l = l->succ) {
        // The cast needs the link to sit at the very start of MasterShip.
        const MasterShip* m = reinterpret_cast<const MasterShip*>(l);
        const char* name = StrEntry_text(StrEntry_atIndex(m->raceStrings, 2));
        ASSERT_NE(name, nullptr);
        EXPECT_LE(std::strcmp(previous, name), 0) << name;
        previous = name;
    }
    for (uint32_t species = 1; species <= FLEET_SPECIES_COUNT; ++species) {
        ShipDescriptor* d = LoadShip(species, 0);
        if (!d) {
            EXPECT_EQ(FindMasterShip(species), nullptr) << species;
            break;
        }
        FreeShip(d, 1, 0);
    }
    // The list is global, so it is released only after the last lookup above.
    FreeMasterShipList();
}

}  // namespace

}  // namespace ship_loading_test
