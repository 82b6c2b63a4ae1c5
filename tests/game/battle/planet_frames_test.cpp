// Every planet type a battle may draw has its pictures in the default
// content: the fleet battle mode picks one at random.
#include <gtest/gtest.h>

#include "game/battle/battle_harness.h"
#include "game/battle/space_bodies.h"

namespace planet_frames_test {

namespace {

TEST(BattlePlanets, EveryPlanetTypeHasItsThreeSizes)
{
    ASSERT_TRUE(battletest::OpenBattleContent());
    for (int t = 0; t < kPlanetTypeCount; ++t) {
        LoadBattlePlanetFrames(uint8_t(t));
        for (int size = 0; size < 3; ++size)
            EXPECT_NE(BattlePlanetFrames[size], nullptr) << PlanetTypeNames[t] << " size " << size;
    }
    FreeBattlePlanetFrames();
}

// A world under a shield (the type's top bit set: Earth, where the
// starbase's first visit ends in a fight) has its own three sizes; without
// them each frame of that battle stamped a null frame.
TEST(BattlePlanets, AShieldedWorldHasItsThreeSizes)
{
    ASSERT_TRUE(battletest::OpenBattleContent());
    for (int t : {0x80, 0x80 | 16, 0xFF}) {
        LoadBattlePlanetFrames(uint8_t(t));
        for (int size = 0; size < 3; ++size)
            EXPECT_NE(BattlePlanetFrames[size], nullptr) << "type " << t << " size " << size;
    }
    FreeBattlePlanetFrames();
}

}  // namespace

}  // namespace planet_frames_test
