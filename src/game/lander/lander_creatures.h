// How a creature on the surface decides where to go: it notices the lander
// when near, then approaches, flees or ignores it by its kind, and otherwise
// wanders; a fleeing creature at the top or bottom edge turns sideways.
#pragma once

#include <cstdint>

#include "game/world/lander_rules.h"

struct CreatureMind {
  int32_t x, y; // surface units
  bool aware;
  uint8_t counter;   // frames left on the current direction
  uint8_t direction; // 0..63
};

struct CreatureSurroundings {
  int32_t landerX, landerY;
  int32_t mapWidth;  // scan-map pixels at this factor (a quarter of the surface
                     // width)
  int32_t viewWidth; // the lander style's own view, in pixels
  int factor;
};

// One decision; `awarenessRoll` and `wanderRoll` are random values. Sets the
// creature's per-frame velocity components (32nds of a unit).
void SteerCreature(CreatureMind *c, const CreatureTraits &traits,
                   const CreatureSurroundings &s, uint32_t awarenessRoll,
                   uint32_t wanderRoll, int32_t *vx, int32_t *vy);

// The hazards a frame's random value starts.
struct FrameHazards {
  bool lava, earthquake, lightning;
};
FrameHazards RollFrameHazards(uint32_t r, const HazardChances &chances);
