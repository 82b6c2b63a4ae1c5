// Creatures' decisions (notice, approach, flee, wander, the edges and the
// wrap of the surface) and the per-frame hazard roll.
#include <gtest/gtest.h>

#include "game/lander/lander_creatures.h"

namespace lander_creatures_test {

namespace {

// A creature's decision is checked one step at a time: a test sets up its mind, its traits and
// where the lander stands, calls SteerCreature with chosen rolls, and reads the changed mind or
// the velocity. The mind carries awareness, counter and direction from one step to the next, so
// its starting values decide which branch is taken. Hazards are checked in the same way, from one
// roll whose bytes are compared with the world's chances.
CreatureSurroundings Near(int32_t landerX, int32_t landerY) {
  return CreatureSurroundings{landerX, landerY, 210, 232, 0};
}

// The default awareness of 100 is above any roll from 0 to 99, so an unaware creature within range
// notices the lander whatever the roll.
CreatureTraits Traits(uint8_t behaviour, uint8_t awareness = 100) {
  return CreatureTraits{behaviour, awareness, 2, 0, 3, 3};
}

// Directions count 64 to a full turn, clockwise from 0 for up: 16 is right, 32 down, 48 left. A
// wander roll gives the direction from its low byte and the counter from the next one, so 0x2807
// means direction 7 for 40 / 4 + 10 = 20 steps. At the bottom edge the flight from a lander up and
// to the right would be 40, down and left; mirrored it is 56, up and left, held for 5 steps.
TEST(LanderCreatures, DecisionsByBehaviour) {
  struct Case {
    const char *name;
    CreatureMind mind;
    uint8_t behaviour;
    int32_t landerX, landerY;
    uint32_t wanderRoll;
    bool wantAware;
    int wantDirection, wantCounter;
  } cases[] = {
      {"approaches the lander to its right",
       {100, 100, false, 0, 0},
       0,
       150,
       100,
       0,
       true,
       16,
       0},
      {"behaviour 3 approaches too",
       {100, 100, true, 0, 0},
       3,
       100,
       150,
       0,
       true,
       32,
       0},
      {"flees away from the lander",
       {100, 100, true, 0, 0},
       1,
       150,
       100,
       0,
       true,
       48,
       0},
      {"ignores the lander and wanders",
       {100, 100, true, 0, 0},
       2,
       150,
       100,
       0x2807,
       true,
       7,
       0x28 / 4 + 10},
      {"far away it forgets and wanders",
       {100, 100, true, 0, 0},
       0,
       600,
       100,
       0x0005,
       false,
       5,
       10},
      {"a running counter keeps its course",
       {100, 100, true, 4, 40},
       0,
       150,
       100,
       0,
       true,
       40,
       3},
      {"across the wrap it heads the short way",
       {830, 100, true, 0, 0},
       0,
       10,
       100,
       0,
       true,
       16,
       0},
      {"fleeing at the top edge turns sideways",
       {100, 0, true, 0, 0},
       1,
       100,
       60,
       1,
       true,
       48,
       5},
      {"fleeing at the top edge keeps a sideways course",
       {100, 0, true, 9, 48},
       1,
       100,
       60,
       1,
       true,
       48,
       5},
      {"fleeing at the bottom edge mirrors",
       {100, 267, true, 0, 0},
       1,
       140,
       227,
       0,
       true,
       56,
       5},
  };
  for (const Case &c : cases) {
    CreatureMind m = c.mind;
    int32_t vx, vy;
    SteerCreature(&m, Traits(c.behaviour), Near(c.landerX, c.landerY), 0,
                  c.wanderRoll, &vx, &vy);
    EXPECT_EQ(m.aware, c.wantAware) << c.name;
    EXPECT_EQ(m.direction, c.wantDirection) << c.name;
    EXPECT_EQ(m.counter, c.wantCounter) << c.name;
  }
}

// The lander stands 50 pixels inside the map from the creature, so plain flight would lead over
// the edge. Moving along the edge is allowed, hence the bounds that include 0.
TEST(LanderCreatures, FleeingAtTheEdgeNeverHeadsOffTheMap) {
  for (int32_t y : {0, 267}) {
    for (int32_t lx = 20; lx < 200; lx += 7) {
      CreatureMind m{100, y, true, 0, 0};
      int32_t vx, vy;
      SteerCreature(&m, Traits(1), Near(lx, y == 0 ? 50 : 217), 0, uint32_t(lx),
                    &vx, &vy);
      if (y == 0)
        EXPECT_GE(vy, 0) << lx;
      else
        EXPECT_LE(vy, 0) << lx;
    }
  }
}

TEST(LanderCreatures, AwarenessChanceAndSpeed) {
  int noticed = 0;
  for (uint32_t roll = 0; roll < 100; ++roll) {
    // The running counter of 7 does not hold back noticing: exactly the rolls 0 to 14 succeed
    // against an awareness of 15.
    CreatureMind m{100, 100, false, 7, 0};
    int32_t vx, vy;
    SteerCreature(&m, Traits(0, 15), Near(150, 100), roll, 0, &vx, &vy);
    noticed += m.aware;
  }
  EXPECT_EQ(noticed, 15);

  CreatureMind m{100, 100, true, 0, 0};
  int32_t vx, vy;
  CreatureSurroundings s = Near(100, 150);
  SteerCreature(&m, CreatureTraits{0, 5, 3, 0, 1, 1}, s, 0, 0, &vx, &vy);
  EXPECT_EQ(vx, 0);
  EXPECT_EQ(vy, 57);
  // The lander stays at y 150, so only the factor changes the result: each step of it doubles the
  // speed, and factor 2 gives 57 * 4 = 228.
  s.factor = 2;
  s.landerY = 100 + 50;
  SteerCreature(&m, CreatureTraits{0, 5, 3, 0, 1, 1}, s, 0, 0, &vx, &vy);
  EXPECT_EQ(vy, 57 * 4);
  SteerCreature(&m, CreatureTraits{0, 5, 0, 0, 1, 1}, s, 0, 0, &vx, &vy);
  EXPECT_EQ(vx, 0);
  EXPECT_EQ(vy, 0);
}

// Each chance has a byte of its own: the first is compared with the middle byte, the second with
// the low one and the third with the high one. A hazard comes only when its byte is below the
// chance, so a chance of 0 can never succeed. Against 144, 0xFF (255) fails and 0x8F (143)
// succeeds.
TEST(LanderCreatures, FrameHazardRoll) {
  struct Case {
    uint32_t r;
    HazardChances chances;
    FrameHazards want;
  } cases[] = {
      {0x000000,
       {0, 0, 0},
       {false, false, false}}, // quiet worlds never spawn anything
      {0x000000, {1, 1, 1}, {true, true, true}},
      {0x020304,
       {3, 4, 2},
       {false, false, false}}, // each chance is a strict bound
      {0x020304, {4, 5, 3}, {true, true, true}},
      {0xFF0000, {0, 0, 144}, {false, false, false}},
      {0x8F0000, {0, 0, 144}, {true, false, false}},
  };
  for (const Case &c : cases) {
    FrameHazards h = RollFrameHazards(c.r, c.chances);
    EXPECT_EQ(h.lava, c.want.lava) << std::hex << c.r;
    EXPECT_EQ(h.earthquake, c.want.earthquake) << std::hex << c.r;
    EXPECT_EQ(h.lightning, c.want.lightning) << std::hex << c.r;
  }
}

} // namespace

}  // namespace lander_creatures_test
