// Every fleet species that the content registers fights once, computer
// against computer from a fixed seed, against the next registered species
// in turn: each battle ends by itself within a bound, and the same battle
// run again gives the same state hash every frame. The species' ships also
// load with the pictures and sounds their modules step through.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/text/string_table.h"
#include "game/battle/battle_harness.h"
#include "game/state/game_globals.h"
#include "game/state/game_sound.h"
#include "graphics/frames/drawable.h"

namespace species_tournament_test {

namespace {

// Computer pilots that circle each other can take a while; no battle of the
// default content takes this long.
constexpr int kFrameBound = 12000;

class SpeciesTournament : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(battletest::OpenBattleContent());
        // Headless, a music stream never finishes: with the music switched
        // off the victory ditty does not hold the battle's end.
        savedSoundFlags_ = GlobData.SoundFlags;
        GlobData.SoundFlags |= SOUND_FLAG_MUSIC_OFF;
    }
    void TearDown() override { GlobData.SoundFlags = savedSoundFlags_; }
    uint8_t savedSoundFlags_ = 0;
};

std::vector<uint32_t> RegisteredFleetSpecies(void)
{
    std::vector<uint32_t> out;
    for (uint32_t species = 1; species <= FLEET_SPECIES_COUNT; ++species) {
        ShipDescriptor* d = LoadShip(species, 0);
        if (d) {
            out.push_back(species);
            FreeShip(d, 1, 0);
        }
    }
    return out;
}

TEST_F(SpeciesTournament, EverySpeciesFightsOnceAndTheBattleReplaysFrameByFrame)
{
    const std::vector<uint32_t> species = RegisteredFleetSpecies();
    ASSERT_GE(species.size(), 2u);
    for (size_t i = 0; i < species.size(); ++i) {
        battletest::BattleSetup setup;
        setup.seed = uint32_t(7001 + 31 * i);
        setup.sides[0].species = species[i];
        setup.sides[1].species = species[(i + 1) % species.size()];
        setup.maxFrames = kFrameBound;
        SCOPED_TRACE(std::string(SpeciesWords[setup.sides[0].species]) + " against " +
                     SpeciesWords[setup.sides[1].species]);
        const battletest::BattleRun first = battletest::RunHeadlessBattle(setup);
        EXPECT_TRUE(first.ended) << "still fighting after " << first.frames << " frames";
        EXPECT_GT(first.frames, 10);
        const battletest::BattleRun again = battletest::RunHeadlessBattle(setup);
        ASSERT_EQ(again.hashes.size(), first.hashes.size());
        for (size_t f = 0; f < first.hashes.size(); ++f)
            ASSERT_EQ(again.hashes[f], first.hashes[f]) << "frame " << f;
    }
}

struct SpeciesArt {
    uint32_t species;
    const char* name;
    int weaponFrames, specialFrames;  // at least; 0 for none
};

TEST_F(SpeciesTournament, SpeciesLoadWithTheFramesTheirModulesUse)
{
    const SpeciesArt art[] = {
        {SPECIES_TEMURAK, "Temurak", 8, 8},     {SPECIES_BORTAXI, "Bortaxi", 10, 7},
        {SPECIES_VYLLIX, "Vyllix", 41, 12},     {SPECIES_HARNASK, "Harnask", 16, 0},
        {SPECIES_EARTHLING, "Earthling", 16, 0}, {SPECIES_GOSTRANE, "Gostrane", 8, 0},
        {SPECIES_SORVANE, "Sorvane", 26, 16},   {SPECIES_KLIPTAK, "Kliptak", 16, 16},
        {SPECIES_WEZZET, "Wezzet", 20, 0},      {SPECIES_PLIM, "Plim", 16, 30},
    };
    for (const SpeciesArt& a : art) {
        SCOPED_TRACE(a.name);
        ShipDescriptor* d = LoadShip(a.species, 1);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(CountFrames(d->shipFrames[0]), 16);
        for (int size = 0; size < 3; ++size) {
            EXPECT_GE(CountFrames(d->weaponFrames[size]), a.weaponFrames);
            if (a.specialFrames) {
                EXPECT_GE(CountFrames(d->specialFrames[size]), a.specialFrames);
            } else {
                EXPECT_EQ(d->specialFrames[size], nullptr);
            }
        }
        EXPECT_NE(d->sounds, nullptr);
        EXPECT_NE(d->captainBackground, nullptr);
        EXPECT_GE(CountFrames(d->captainBackground), 15);
        ASSERT_NE(d->raceStrings, nullptr);
        EXPECT_STREQ(StrEntry_text(StrEntry_atIndex(d->raceStrings, 2)), a.name);
        FreeShip(d, 1, 1);
    }
}

TEST_F(SpeciesTournament, PlatformLoadsWithItsSentinelsFlaresAndGenerators)
{
    ShipDescriptor* d = LoadShip(SPECIES_VALDECOR, 1);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->raceStrings, nullptr);
    EXPECT_EQ(d->icons, nullptr);
    for (int size = 0; size < 3; ++size) {
        EXPECT_GE(CountFrames(d->shipFrames[size]), 12);
        EXPECT_GE(CountFrames(d->weaponFrames[size]), 30);
        EXPECT_GE(CountFrames(d->specialFrames[size]), 11);
    }
    EXPECT_NE(d->sounds, nullptr);
    EXPECT_NE(d->captainBackground, nullptr);
    FreeShip(d, 1, 1);
}

}  // namespace

}  // namespace species_tournament_test
