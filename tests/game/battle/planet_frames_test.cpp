// Every planet type a battle may draw has its pictures in the default
// content: the fleet battle mode picks one at random.
#include <gtest/gtest.h>

#include "game/battle/battle_harness.h"
#include "game/battle/space_bodies.h"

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

}  // namespace
