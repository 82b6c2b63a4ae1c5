// The excursion state: the take-off request, the lost lander's explosion
// counter and the minerals it scatters.
#include <gtest/gtest.h>

#include <set>

#include "game/world/planet_side_state.h"
#include "game/state/game_hooks.h"

namespace planet_side_state_test {

namespace {

class PlanetSide : public ::testing::Test {
protected:
  void TearDown() override { g_planetSideState = nullptr; }
};

TEST_F(PlanetSide, TakeoffRequestOnlyInsideAnExcursion) {
  EXPECT_FALSE(IsLanderOnPlanet());
  RequestLanderTakeoff(); // nothing to do, nothing to crash
  PlanetSideState s{};
  g_planetSideState = &s;
  EXPECT_TRUE(IsLanderOnPlanet());
  RequestLanderTakeoff();
  EXPECT_EQ(s.inTransit, 1u);
}

TEST_F(PlanetSide, LossSequence) {
  uint32_t counter = 0;
  EXPECT_EQ(LanderLossStep(&counter, 3), LOSS_WAIT); // the hit flash first
  EXPECT_EQ(counter, 0u);
  EXPECT_EQ(LanderLossStep(&counter, 0), LOSS_EXPLODE);
  EXPECT_EQ(counter, 0u);
  counter = 1;
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(LanderLossStep(&counter, 0),
              LOSS_WAIT); // the explosion's own frames
  EXPECT_EQ(counter, 1u);
  counter = 11;
  int frames = 0;
  while (LanderLossStep(&counter, 0) == LOSS_COUNT)
    ++frames;
  EXPECT_EQ(frames, 84); // 11 up to 95
  EXPECT_EQ(counter, 95u);
  EXPECT_EQ(LanderLossStep(&counter, 0), LOSS_DONE);
}

uint32_t g_fakeRandom;
uint32_t FakeRandom(void) { return g_fakeRandom++; }

TEST_F(PlanetSide, LostCargoScattersInsideTheNodeSlots) {
  ScatterList list{};
  for (int j = 0; j < SCATTER_ENTRIES; ++j)
    AddScatterEntry(&list, uint8_t(j),
                    j == 5 ? 1 : 40); // one lump too small to leave anything
  g_fakeRandom = 0;
  std::vector<ScatteredLump> lumps = ScatterCargo(list, 0, FakeRandom);
  // Entry 5 leaves nothing and entry 32 has no node slot left.
  ASSERT_EQ(lumps.size(), size_t(SCATTER_ENTRIES - 2));
  std::set<int> numbers;
  for (const ScatteredLump &l : lumps) {
    EXPECT_LE(l.node, 31);
    EXPECT_EQ(l.node, l.element); // node n + j
    numbers.insert(l.node);
    EXPECT_GE(l.amount, 10); // 25 percent of 40
    EXPECT_LE(l.amount, 30); // 75 percent
    EXPECT_EQ(l.size, ScatterSize(l.amount));
    EXPECT_GE(l.life, 4);
    EXPECT_LE(l.life, 11);
    EXPECT_GE(l.magnitude, 2);
    EXPECT_LE(l.magnitude, 5);
    EXPECT_NE(l.element, 5);
  }
  EXPECT_EQ(numbers.size(), lumps.size()); // no two lumps share a node
  EXPECT_EQ(lumps[0].amount, 10); // the first random value 0 gives 25 percent

  // On a world with 28 nodes only the first four lumps find a slot, each
  // its own.
  g_fakeRandom = 0;
  lumps = ScatterCargo(list, 28, FakeRandom);
  ASSERT_EQ(lumps.size(), 4u);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(lumps[size_t(i)].node, 28 + i);
  EXPECT_TRUE(ScatterCargo(list, 32, FakeRandom).empty());

  // A list whose count was damaged past its size reads no further.
  list.count = 200;
  EXPECT_EQ(ScatterCargo(list, 0, FakeRandom).size(),
            size_t(SCATTER_ENTRIES - 2));
}

} // namespace

}  // namespace planet_side_state_test
