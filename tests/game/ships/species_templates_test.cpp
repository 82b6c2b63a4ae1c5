// The species templates as each init returns them at resolution factors
// 0, 1 and 2: costs, crew, energy, the characteristics, range and flags,
// the keys of the species word, and the init's place in the module table.
#include <gtest/gtest.h>

#include <string>

#include "core/startup/startup_globals.h"
#include "game/battle/ship_descriptor.h"
#include "game/ships/ship_modules.h"

namespace species_templates_test {

namespace {

// Expected values for one species, filled by position from the rows below. There are no separate
// factor 2 columns: the scaled flag tells the test to multiply thrust, thrust increment and range
// itself.
struct TemplateRow {
    // Second part of the resource keys: "temurak" gives the prefix "ship.temurak.", from which the
    // test builds the expected graphics, sounds and captain keys.
    const char* word;
    unsigned code;
    ShipDescriptor* (*init)(void);
    const char* shipClass;
    // Separate from shipClass because the two can differ: the earthling's class is "cruiser" but
    // its picture key uses "human".
    const char* shipImage;
    uint16_t flags, cost, crew, maxCrew;
    uint8_t energy, maxEnergy;
    uint16_t fleetStrength;
    int16_t homeX, homeY;
    uint16_t maxThrust, thrustIncrement;
    int8_t regeneration;
    uint8_t weaponCost, specialCost, energyWait, turnWait, thrustWait, weaponWait, specialWait, mass;
    uint16_t weaponRange;
    bool scaled;  // x4 at factor 2
};

// clang-format off
const TemplateRow kRows[] = {
    {"temurak", 2, Temurak_init, "marauder", "marauder", 0x80, 30, 42, 42, 42, 42, 484, 6000, 6250, 30, 6, 1, 6, 21, 4, 4, 6, 6, 9, 10, 200, true},
    {"bortaxi", 3, Bortaxi_init, "broodhome", "broodhome", 0x8C, 28, 36, 36, 30, 30, 0, 0, 0, 27, 3, 1, 5, 30, 4, 6, 4, 0, 0, 10, 4000, true},
    {"harnask", 5, Harnask_init, "mauler", "mauler", 0x80, 17, 14, 14, 32, 32, 254, 9500, 2792, 20, 2, 1, 4, 16, 50, 4, 1, 10, 30, 5, 2400, true},
    {"earthling", 6, Earthling_init, "cruiser", "human", 0x94, 11, 18, 18, 18, 18, 0, 1752, 1450, 24, 3, 1, 9, 4, 8, 1, 4, 10, 9, 6, 4000, true},
    {"gostrane", 7, Gostrane_init, "avenger", "avenger", 0x80, 10, 22, 22, 16, 16, 256, 48, 1700, 25, 5, 4, 1, 3, 4, 2, 0, 0, 13, 7, 200, true},
    {"sorvane", 8, Sorvane_init, "trader", "trader", 0x80, 18, 20, 20, 42, 42, 65535, 4999, 4999, 36, 6, 1, 5, 20, 4, 4, 4, 1, 20, 7, 1800, true},
    {"kliptak", 9, Kliptak_init, "xform", "xform", 0xA0, 19, 20, 20, 10, 10, 0, 0, 0, 20, 5, 2, 1, 10, 6, 2, 1, 0, 0, 3, 200, true},
    {"wezzet", 10, Wezzet_init, "podship", "podship", 0x84, 21, 20, 20, 40, 40, 194, 6392, 2200, 27, 9, 1, 20, 40, 4, 6, 6, 5, 0, 7, 3200, true},
    {"plim", 11, Plim_init, "nemesis", "nemesis", 0x88, 23, 16, 16, 20, 20, 60, 3608, 2637, 35, 5, 1, 6, 0, 6, 1, 0, 4, 12, 4, 1440, true},
    {"vyllix", 4, Vyllix_init, "avatar", "avatar", 0xB8, 30, 42, 42, 42, 42, 0, 0, 0, 35, 7, 1, 2, 1, 1, 3, 5, 0, 0, 10, 200, true},
};
// clang-format on

class SpeciesTemplates : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { saved_ = ResolutionFactor; }
    // Puts the global factor back even after a fatal assertion, so tests that run later do not
    // inherit 1 or 2.
    void TearDown() override { ResolutionFactor = saved_; }
    int saved_ = 0;
};

// Checks a row in three steps: the init's place in the module table, the numbers with their
// scaling, and the keys built from the species word. The Kliptak's private data gets a branch of
// its own at the end.
TEST_P(SpeciesTemplates, MatchTheTablesAtEveryFactor)
{
    // Set before the inits run, because they read the factor while filling in the template.
    ResolutionFactor = GetParam();
    for (const TemplateRow& r : kRows) {
        SCOPED_TRACE(r.word);
        ASSERT_EQ(ShipModuleInitTable[r.code], r.init);
        const ShipDescriptor* d = r.init();
        // Factor 1 leaves the numbers alone. Temurak's maxThrust of 30 is expected as 30, 30 and
        // 120 at factors 0, 1 and 2, and its range of 200 as 200, 200 and 800.
        const int scale = (r.scaled && GetParam() == 2) ? 4 : 1;
        EXPECT_STREQ(d->shipClass, r.shipClass);
        EXPECT_EQ(d->shipFlags, r.flags);
        EXPECT_EQ(d->cost, r.cost);
        EXPECT_EQ(d->crew, r.crew);
        EXPECT_EQ(d->maxCrew, r.maxCrew);
        EXPECT_EQ(d->energy, r.energy);
        EXPECT_EQ(d->maxEnergy, r.maxEnergy);
        EXPECT_EQ(d->fleetStrength, r.fleetStrength);
        EXPECT_EQ(d->homeX, r.homeX);
        EXPECT_EQ(d->homeY, r.homeY);
        EXPECT_EQ(d->maxThrust, r.maxThrust * scale);
        EXPECT_EQ(d->thrustIncrement, r.thrustIncrement * scale);
        EXPECT_EQ(d->weaponRange, r.weaponRange * scale);
        EXPECT_EQ(d->energyRegeneration, r.regeneration);
        EXPECT_EQ(d->weaponEnergyCost, r.weaponCost);
        EXPECT_EQ(d->specialEnergyCost, r.specialCost);
        EXPECT_EQ(d->energyWait, r.energyWait);
        EXPECT_EQ(d->turnWait, r.turnWait);
        EXPECT_EQ(d->thrustWait, r.thrustWait);
        EXPECT_EQ(d->weaponWait, r.weaponWait);
        EXPECT_EQ(d->specialWait, r.specialWait);
        EXPECT_EQ(d->shipMass, r.mass);
        EXPECT_EQ(d->maneuverability, 0);
        const std::string prefix = std::string("ship.") + r.word + ".";
        // Fatal, because the next line builds a std::string from this pointer, which is undefined
        // for null.
        ASSERT_NE(d->shipGraphicsKeys[0], nullptr);
        EXPECT_EQ(std::string(d->shipGraphicsKeys[0]), prefix + "graphics." + r.shipImage + ".large");
        EXPECT_EQ(std::string(d->soundsKey), prefix + "sounds");
        EXPECT_EQ(std::string(d->captainGraphicsKey), prefix + "graphics.captain");
        EXPECT_NE(d->initWeapon, nullptr);
        if (r.init == Kliptak_init) {
            // The torpedo form waits in private data; each load has its own.
            ShipDescriptor loaded = *d;
            // Must hold before the pointer is read as an array of uint16_t below.
            ASSERT_NE(loaded.privateData, nullptr);
            const auto* torpedo = static_cast<const uint16_t*>(loaded.privateData);
            // These values double with each factor, unlike the descriptor's own characteristics,
            // which stay put at factor 1. The first is 50, 100 and 200, the second 10, 20 and 40.
            EXPECT_EQ(torpedo[0], 50 << GetParam());
            EXPECT_EQ(torpedo[1], 10 << GetParam());
            // uninit must also clear the pointer in the descriptor it was given, so that a later
            // check of privateData does not find a released record.
            loaded.uninit(&loaded);
            EXPECT_EQ(loaded.privateData, nullptr);
        } else {
            // The other species must hold no private data, which is why this branch has nothing to
            // release.
            EXPECT_EQ(d->privateData, nullptr);
        }
    }
}

// Loading again never scales twice.
TEST_P(SpeciesTemplates, RepeatedInitsDoNotScaleTwice)
{
    ResolutionFactor = GetParam();
    for (const TemplateRow& r : kRows) {
        // Both results are copied by value. If the two calls return the same descriptor, comparing
        // through pointers would compare a number with itself and hide a change.
        ShipDescriptor first = *r.init();
        ShipDescriptor second = *r.init();
        // Multiplying a shared template in place would show at factor 2: Temurak's 30 would come
        // back as 120 and then 480.
        EXPECT_EQ(second.maxThrust, first.maxThrust) << r.word;
        EXPECT_EQ(second.weaponRange, first.weaponRange) << r.word;
        // Both copies are released, since each Kliptak load has its own private data. The null
        // check is needed because a module may have no uninit.
        for (ShipDescriptor* d : {&first, &second})
            if (d->uninit)
                d->uninit(d);
    }
}

// The platform keeps its values at every factor: no scaling.
TEST_P(SpeciesTemplates, PlatformIsNeverScaled)
{
    ResolutionFactor = GetParam();
    // The platform sits at index 25 of the module table. The numbers below are plain literals with
    // no factor in them, so the same values must come back in all three runs.
    ASSERT_EQ(ShipModuleInitTable[25], Valdecor_init);
    const ShipDescriptor* d = Valdecor_init();
    EXPECT_STREQ(d->shipClass, "valdecor");
    EXPECT_EQ(d->shipFlags, 0x60);
    EXPECT_EQ(d->cost, 16);
    EXPECT_EQ(d->crew, 1);
    EXPECT_EQ(d->maxCrew, 1);
    EXPECT_EQ(d->energy, 42);
    EXPECT_EQ(d->maxThrust, 0);
    EXPECT_EQ(d->thrustIncrement, 0);
    EXPECT_EQ(d->weaponRange, 0);
    EXPECT_EQ(d->energyRegeneration, 1);
    EXPECT_EQ(d->weaponEnergyCost, 2);
    EXPECT_EQ(d->specialEnergyCost, 3);
    EXPECT_EQ(d->energyWait, 6);
    EXPECT_EQ(d->weaponWait, 240);
    EXPECT_EQ(d->specialWait, 72);
    EXPECT_EQ(d->shipMass, 100);
    // These keys must be null, not empty strings: the platform has no race strings, icons or ditty
    // to load.
    EXPECT_EQ(d->raceStringsKey, nullptr);
    EXPECT_EQ(d->iconsKey, nullptr);
    EXPECT_EQ(d->dittyKey, nullptr);
    // Entry 0 is the large picture and entry 2 the small one, so the two checks cover both ends of
    // the size order.
    EXPECT_STREQ(d->weaponGraphicsKeys[0], "ship.valdecor.graphics.sentinel.large");
    EXPECT_STREQ(d->specialGraphicsKeys[2], "ship.valdecor.graphics.generator.small");
    // The platform has no initWeapon, so code that fires a ship's weapon through this pointer must
    // allow for null. With uninit null as well, this test has nothing to release, yet the
    // intelligence callback must be there.
    EXPECT_EQ(d->initWeapon, nullptr);
    EXPECT_EQ(d->uninit, nullptr);
    EXPECT_NE(d->intelligence, nullptr);
}

// Applies to the three parameterised tests above, which gives nine runs in total.
INSTANTIATE_TEST_SUITE_P(Factors, SpeciesTemplates, ::testing::Values(0, 1, 2));

}  // namespace

}  // namespace species_templates_test
