// The templates of the Dravvi, Rindak, Omberlux, Kessik, Nuvari, Lyssane, Brogmash,
// Zibbit, Xandrel, Hollek, Ganz, Corvath, Fenlimbop modules and the probe
// at resolution factors 0, 1 and 2.
#include <gtest/gtest.h>

#include <string>

#include "core/startup/startup_globals.h"
#include "game/battle/ship_descriptor.h"
#include "game/ships/ship_modules.h"

namespace species_b_templates_test {

namespace {

// Expected values for one module. The rows below fill it by position, so adding, removing or
// moving a field here means changing the rows in the same order.
struct TemplateRow {
    const char* name;
    unsigned code;
    ShipModuleInit init;
    const char* shipClass;
    uint16_t flags, cost, crew, maxCrew;
    uint8_t energy, maxEnergy;
    uint16_t fleetStrength;
    int16_t homeX, homeY;
    uint16_t maxThrust, thrustIncrement;
    int8_t regeneration;
    uint8_t weaponCost, specialCost, energyWait, turnWait, thrustWait, weaponWait, specialWait, mass;
    uint16_t weaponRange;
    // Kept as literals because the factor 2 value is not always four times the base: Corvath's
    // range goes from 266 to 1066, while 4 * 266 would be 1064.
    uint16_t maxThrust2, thrustIncrement2, weaponRange2;  // as stored at factor 2
};

// Start and maximum are separate columns because they can differ: lyssane starts with crew 12 of
// 42, hollek with energy 10 of 20. The code column is the index into ShipModuleInitTable.
const TemplateRow kRows[] = {
    {"dravvi", 12, Dravvi_init, "fury", 0x580, 20, 8, 8, 12, 12, 120, 502, 401, 64, 16, 0, 1, 2, 0, 0, 0, 0, 0, 1,
     201, 256, 64, 804},
    {"rindak", 13, Rindak_init, "scout", 0x80, 5, 6, 6, 4, 4, 0, 0, 0, 35, 5, 1, 1, 0, 9, 1, 0, 3, 0, 1, 960, 140,
     20, 3840},
    {"omberlux", 14, Omberlux_init, "probe", 0x44, 17, 12, 12, 20, 20, 0xFFFF, 333, 9812, 60, 60, 0, 2, 0, 10, 0, 0,
     17, 20, 1, 400, 240, 240, 1600},
    {"kessik", 15, Kessik_init, "eluder", 0x1288, 18, 30, 30, 10, 10, 180, 2549, 3600, 48, 12, 1, 2, 3, 10, 1, 1, 0,
     7, 5, 1200, 192, 48, 4800},
    {"nuvari", 16, Nuvari_init, "blade", 0x80, 16, 12, 12, 16, 16, 60, 7468, 9246, 40, 8, 1, 1, 1, 4, 1, 0, 2, 0, 4,
     600, 160, 32, 2400},
    {"lyssane", 17, Lyssane_init, "penetrator", 0x80, 13, 12, 42, 16, 16, 0, 0, 0, 36, 9, 1, 1, 5, 6, 1, 1, 8, 20, 2,
     800, 144, 36, 3200},
    {"brogmash", 18, Brogmash_init, "torch", 0x80, 10, 8, 8, 24, 24, 150, 2535, 8358, 28, 7, 1, 2, 1, 6, 1, 0, 12, 0,
     7, 900, 112, 28, 3600},
    {"zibbit", 19, Zibbit_init, "drone", 0xA0, 7, 10, 10, 30, 30, 150, 1798, 6000, 18, 6, 30, 0, 1, 150, 4, 3, 0, 2,
     1, 16000, 72, 24, 64000},
    {"xandrel", 20, Xandrel_init, "dreadnought", 0x88, 30, 42, 42, 42, 42, 484, 5750, 6000, 30, 6, 1, 6, 8, 4, 4, 6,
     6, 9, 10, 1600, 120, 24, 6400},
    {"hollek", 21, Hollek_init, "jugger", 0x890, 22, 20, 20, 10, 20, 120, 8534, 8797, 36, 6, 0, 0, 1, 255, 1, 6, 7,
     12, 8, 200, 144, 24, 800},
    {"ganz", 22, Ganz_init, "intruder", 0xA8, 12, 20, 20, 40, 40, 162, 4412, 1558, 21, 7, 1, 1, 2, 8, 6, 4, 0, 7, 6,
     200, 84, 28, 800},
    {"corvath", 23, Corvath_init, "terminator", 0x880, 23, 20, 20, 10, 10, 136, 4970, 40, 30, 6, 2, 1, 3, 6, 2, 2, 0,
     2, 3, 266, 120, 24, 1066},
    {"fenlimbop", 24, Fenlimbop_init, "stinger", 0x80, 6, 10, 10, 10, 10, 58, 3761, 5333, 40, 10, 1, 1, 7, 4, 1, 0,
     0, 6, 5, 400, 160, 40, 1600},
    {"probe", 27, XandrelProbe_init, "xandrelprobe", 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
     0, 0, 0},
};

// The test parameter is the resolution factor. ResolutionFactor is a global, so the fixture saves
// it and puts it back; otherwise the last factor used would leak into later tests of the same
// program. TearDown also runs when an ASSERT ends the test body early.
class SecondHalfTemplates : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { saved_ = ResolutionFactor; }
    void TearDown() override { ResolutionFactor = saved_; }
    int saved_ = 0;
};

// Runs the whole table at one factor. For a row it checks the module table entry, loads the
// template twice and compares the second result, then frees private data if there is any.
TEST_P(SecondHalfTemplates, MatchTheirNumbersAtEveryResolution)
{
    const int factor = GetParam();
    // Must come before the first init call, since the expected thrust and range depend on the
    // factor in force when the template is loaded.
    ResolutionFactor = factor;
    for (const TemplateRow& r : kRows) {
        SCOPED_TRACE(r.name);
        // Fatal on purpose: if the code leads to a different init, the numbers that follow would
        // belong to another ship. A failure here also leaves the remaining rows of this factor
        // unchecked.
        ASSERT_EQ(ShipModuleInitTable[r.code], r.init);
        // Twice, so that a value scaled twice would show.
        ShipDescriptor first = *r.init();
        // The copy carries the privateData pointer with it, so uninit can release the first load's
        // record through the copy. This happens before the second init. Modules without private
        // data skip the call.
        if (first.privateData)
            first.uninit(&first);
        // The descriptor from this second load is the one compared. A template multiplied in place
        // would already be off here: a thrust of 64 would read 1024 instead of 256 at factor 2.
        const ShipDescriptor* d = r.init();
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
        // Factors 0 and 1 share the base column and 2 has its own. For dravvi the expected
        // maxThrust is 64, 64 and 256.
        EXPECT_EQ(d->maxThrust, factor == 2 ? r.maxThrust2 : r.maxThrust);
        EXPECT_EQ(d->thrustIncrement, factor == 2 ? r.thrustIncrement2 : r.thrustIncrement);
        EXPECT_EQ(d->weaponRange, factor == 2 ? r.weaponRange2 : r.weaponRange);
        // Dravvi (12), rindak (13) and the probe (27) are left out, so the test makes no statement
        // about their initWeapon.
        if (r.code != 27 && r.code != 12 && r.code != 13) {
            EXPECT_NE(d->initWeapon, nullptr);
        }
        // Compares two truth values, so it works in both directions: code 12 must have private
        // data and the other rows must have none.
        EXPECT_EQ(d->privateData == nullptr, r.code != 12);
        if (d->privateData) {
            // The Dravvi's record belongs to the descriptor; the test frees it.
            ShipDescriptor copy = *d;
            copy.uninit(&copy);
        }
    }
}

// Supplies the parameter, so the table test runs three times. A further factor would need its own
// expectations, because the checks treat any value other than 2 as unscaled.
INSTANTIATE_TEST_SUITE_P(SecondHalfFactors, SecondHalfTemplates, ::testing::Values(0, 1, 2));

// A plain TEST that shares the fixture's name but not its code: it takes no parameter and runs at
// whatever ResolutionFactor is current. It compares resource keys, not scaled numbers.
TEST(SecondHalfTemplates, KeysFollowTheSpeciesWord)
{
    // A null pointer in a row means that the descriptor's key must be null too, as with Omberlux,
    // which has no weapon or special graphics.
    struct KeyRow {
        ShipModuleInit init;
        const char* ship;
        const char* weapon;
        const char* special;
        const char* sounds;
    };
    const KeyRow rows[] = {
        {Dravvi_init, "ship.dravvi.graphics.fury.large", "ship.dravvi.graphics.bug.large", nullptr,
         "ship.dravvi.sounds"},
        {Rindak_init, "ship.rindak.graphics.scout.large", "ship.rindak.graphics.missile.large",
         "ship.rindak.graphics.destruct.large", "ship.rindak.sounds"},
        {Omberlux_init, "ship.omberlux.graphics.probe.large", nullptr, nullptr, "ship.omberlux.sounds"},
        {Kessik_init, "ship.kessik.graphics.eluder.large", "ship.kessik.graphics.missile.large",
         "ship.kessik.graphics.butt.large", "ship.kessik.sounds"},
        {Zibbit_init, "ship.zibbit.graphics.drone.large", "ship.zibbit.graphics.spritz",
         "ship.zibbit.graphics.cone.large", "ship.zibbit.sounds"},
        {Ganz_init, "ship.ganz.graphics.intruder.large", "ship.ganz.graphics.slime",
         "ship.ganz.graphics.limpets.large", "ship.ganz.sounds"},
        {Fenlimbop_init, "ship.fenlimbop.graphics.stinger.large", "ship.fenlimbop.graphics.spit.large",
         "ship.fenlimbop.graphics.proboscis.large", "ship.fenlimbop.sounds"},
        {XandrelProbe_init, nullptr, nullptr, nullptr, nullptr},
    };
    for (const KeyRow& r : rows) {
        // Taken by value, so that uninit at the end of the pass works on this copy and not on the
        // descriptor that init returned.
        ShipDescriptor d = *r.init();
        SCOPED_TRACE(d.shipClass);
        // Two nulls match, one null does not, and otherwise the text is compared. The null checks
        // come first because building a std::string from a null pointer is undefined.
        auto same = [](const char* a, const char* b) { return (!a && !b) || (a && b && std::string(a) == b); };
        // The key arrays hold several entries; this loop looks at entry 0, and a few later entries
        // are checked after it.
        EXPECT_TRUE(same(d.shipGraphicsKeys[0], r.ship));
        EXPECT_TRUE(same(d.weaponGraphicsKeys[0], r.weapon));
        EXPECT_TRUE(same(d.specialGraphicsKeys[0], r.special));
        EXPECT_TRUE(same(d.soundsKey, r.sounds));
        if (d.privateData && d.uninit)
            d.uninit(&d);
    }
    EXPECT_STREQ(XandrelProbe_init()->meleeIconsKey, "ship.drone.meleeicons");
    // Zibbit's weapon key in entry 0 has no size suffix, and nothing may follow it in entry 1. For
    // Ganz the check is on entry 2.
    EXPECT_EQ(Zibbit_init()->weaponGraphicsKeys[1], nullptr);
    EXPECT_EQ(Ganz_init()->weaponGraphicsKeys[2], nullptr);
}

}  // namespace

}  // namespace species_b_templates_test
