/*
 * Works out contact results and crew slot places from the arguments alone: random rolls are passed
 * in, and the outcome is returned for the caller to apply.
 */
#include "game/lander/lander_contacts.h"

constexpr int EXPLODING_CREATURE = 24;

bool HazardTouchHurts(uint8_t hazardMass, uint32_t roll) {
  return (hazardMass == HAZARD_EARTHQUAKE || hazardMass == HAZARD_LAVA) &&
         roll % 100 < 25;
}

bool CreatureTouchHurts(const CreatureTraits &traits, uint32_t roll) {
  // The low seven bits give 0 to 127, so an attack of 32 hurts on 0 to 31, one roll in four.
  return (roll & 127) < traits.attack;
}

ShotOnCreature ShootCreature(int kind, uint16_t hitPoints,
                             const CreatureTraits &traits) {
  ShotOnCreature r{false, hitPoints, false, false, false, LANDER_SOUND_NONE};
  if (traits.bioValue == 0 || hitPoints == 0)
    return r; // shots pass harmlessly; a canister is not affected
  r.hurt = true;
  r.hitPoints = uint16_t(hitPoints - 1);
  r.sound = LANDER_SOUND_SHOT_HIT;
  if (r.hitPoints == 0) {
    r.dies = true;
    r.explodes = kind == EXPLODING_CREATURE;
  } else {
    r.knockBack = traits.speedClass != 0;
  }
  return r;
}

SlotPoint CrewSlotPoint(int d, bool pcStyle, int factor) {
  if (pcStyle)
    return SlotPoint{(d % 3 + 1) * (6 << factor),
                     (39 << factor) - (d / 3) * (6 << factor)};
  // Six slots to a row, filling upwards: at factor 0, slot 7 lands at x 11 + 6 = 17, y 35 - 6 =
  // 29.
  return SlotPoint{(11 << factor) + (d % 6) * (6 << factor),
                   (35 << factor) - (d / 6) * (6 << factor)};
}
