// Contacts on the surface: hazards and creatures touching the lander, shots
// against creatures, and the crew slots of the status display.
#include <gtest/gtest.h>

#include "game/lander/lander_contacts.h"

namespace lander_contacts_test {

namespace {

// Each chance is checked by counting the hits over a run of consecutive rolls, so an expected
// figure is an exact number and not an estimate; shots and crew slots are compared with tables of
// results. The roll is passed in and the creature's figures come from CreatureTraitsOf, so no
// excursion has to run. A touch by hazard kind 1 or 3 hurts on 250 of 1000 rolls, one in four,
// while kinds 0 and 2 share one counter that has to stay 0.
TEST(LanderContacts, TouchChances) {
  int quake = 0, lava = 0, bolt = 0;
  for (uint32_t roll = 0; roll < 1000; ++roll) {
    quake += HazardTouchHurts(1, roll);
    lava += HazardTouchHurts(3, roll);
    bolt += HazardTouchHurts(2, roll) + HazardTouchHurts(0, roll);
  }
  EXPECT_EQ(quake, 250);
  EXPECT_EQ(lava, 250);
  EXPECT_EQ(bolt, 0);

  struct Case {
    int kind;
    int hurts; // of 128 rolls
  } cases[] = {{0, 0}, {2, 6}, {3, 13}, {9, 26}, {16, 0}};
  for (const Case &c : cases) {
    CreatureTraits t = CreatureTraitsOf(c.kind, 0);
    int n = 0;
    // The rolls tried are 1024 to 1151, so their low seven bits take each value from 0 to 127
    // once.
    for (uint32_t roll = 0; roll < 128; ++roll)
      n += CreatureTouchHurts(t, roll + 1024);
    EXPECT_EQ(n, c.hurts) << c.kind;
  }
}

// A shot takes one hit point, 15 to 14, and the creature dies when that leaves 0. A target already
// at 0 is a canister and gives neither damage nor sound.
TEST(LanderContacts, ShotsAgainstCreatures) {
  struct Case {
    const char *name;
    int kind;
    uint16_t hp;
    ShotOnCreature want;
  } cases[] = {
      {"a mobile creature is stunned and pushed",
       9,
       15,
       {true, 14, false, false, true, LANDER_SOUND_SHOT_HIT}},
      {"an immobile one is not pushed",
       4,
       10,
       {true, 9, false, false, false, LANDER_SOUND_SHOT_HIT}},
      {"the last hit point leaves a canister",
       0,
       1,
       {true, 0, true, false, false, LANDER_SOUND_SHOT_HIT}},
      {"kind 24 explodes instead",
       24,
       1,
       {true, 0, true, true, false, LANDER_SOUND_SHOT_HIT}},
      {"a canister is not affected",
       0,
       0,
       {false, 0, false, false, false, LANDER_SOUND_NONE}},
  };
  for (const Case &c : cases) {
    ShotOnCreature r = ShootCreature(c.kind, c.hp, CreatureTraitsOf(c.kind, 0));
    EXPECT_EQ(r.hurt, c.want.hurt) << c.name;
    EXPECT_EQ(r.hitPoints, c.want.hitPoints) << c.name;
    EXPECT_EQ(r.dies, c.want.dies) << c.name;
    EXPECT_EQ(r.explodes, c.want.explodes) << c.name;
    EXPECT_EQ(r.knockBack, c.want.knockBack) << c.name;
    EXPECT_EQ(r.sound, c.want.sound) << c.name;
  }
  // A creature whose canister holds nothing cannot be hurt.
  CreatureTraits ghost = CreatureTraitsOf(0, 0);
  ghost.bioValue = 0;
  EXPECT_FALSE(ShootCreature(0, 5, ghost).hurt);
}

// Slots fill from the bottom row upwards, 6 pixels apart, six to a row in the 3DO layout and three
// in the PC one. PC slot 11 is column 2 of row 3: x 6 + 12 = 18, y 39 - 18 = 21, and factor 2
// multiplies both by 4, giving 72 and 84.
TEST(LanderContacts, CrewSlots) {
  struct Case {
    int d;
    bool pc;
    int factor;
    SlotPoint want;
  } cases[] = {
      {0, false, 0, {11, 35}}, {5, false, 0, {41, 35}},
      {6, false, 0, {11, 29}}, {11, false, 1, {82, 58}},
      {0, true, 0, {6, 39}},   {2, true, 0, {18, 39}},
      {3, true, 0, {6, 33}},   {11, true, 2, {72, 84}},
  };
  for (const Case &c : cases) {
    SlotPoint p = CrewSlotPoint(c.d, c.pc, c.factor);
    EXPECT_EQ(p.x, c.want.x) << c.d << " pc " << c.pc;
    EXPECT_EQ(p.y, c.want.y) << c.d << " pc " << c.pc;
  }
}

} // namespace

}  // namespace lander_contacts_test
