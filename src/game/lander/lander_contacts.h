// What the lander's contacts do: a hazard's or a creature's touch against the
// lander, a shot against a creature, and where the crew slots sit in the
// status display.
#pragma once

#include <cstdint>

#include "game/world/lander_rules.h"

// A touching earthquake (mass 1) or lava spot (mass 3) hurts with chance 25
// percent a frame; lightning and other hazards do not hurt by touch.
bool HazardTouchHurts(uint8_t hazardMass, uint32_t roll);
// A touching living creature attacks with its chance in 128.
bool CreatureTouchHurts(const CreatureTraits &traits, uint32_t roll);

struct ShotOnCreature {
  bool hurt; // the shot took a hit point
  uint16_t hitPoints;
  bool dies;
  bool explodes;  // kind 24: no canister, its node gone for good
  bool knockBack; // alive and able to move: pushed away and aware
  int8_t sound;
};
ShotOnCreature ShootCreature(int kind, uint16_t hitPoints,
                             const CreatureTraits &traits);

struct SlotPoint {
  int x, y;
};
// The status-display place of crew slot `d` (0..11).
SlotPoint CrewSlotPoint(int d, bool pcStyle, int factor);
