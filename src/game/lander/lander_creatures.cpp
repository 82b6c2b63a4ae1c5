/*
 * Picks a creature's heading and velocity for one frame, and turns one random value into the
 * hazards a frame starts. Steering measures the shorter way to the lander, updates awareness, then
 * either keeps the current direction while the counter runs or chooses a new one. Awareness,
 * counter and direction carry over between calls in the creature's mind.
 */
#include "game/lander/lander_creatures.h"

#include <cstdlib>

#include "game/state/velocity.h"

void SteerCreature(CreatureMind *c, const CreatureTraits &traits,
                   const CreatureSurroundings &s, uint32_t awarenessRoll,
                   uint32_t wanderRoll, int32_t *vx, int32_t *vy) {
  // The surface is 4 * mapWidth wide and wraps: with mapWidth 100, a dx of 350 passes the half of
  // 200 and becomes -50.
  const int32_t half = 2 * s.mapWidth;
  int32_t dx = s.landerX - c->x;
  if (dx > half)
    dx -= 4 * s.mapWidth;
  else if (dx < -half)
    dx += 4 * s.mapWidth;
  int32_t dy = s.landerY - c->y;
  int angle = AngleFromDelta(dx, dy) & 63;

  int32_t ax = std::abs(dx), ay = std::abs(dy);
  int64_t vw = s.viewWidth;
  if ((ax > ay ? ax : ay) < vw &&
      int64_t(dx) * dx + int64_t(dy) * dy < vw * vw) {
    if (!c->aware && awarenessRoll % 100 < traits.awareness) {
      c->aware = true;
      // Ends a running wander, so the creature can react in this same frame.
      c->counter = 0;
    }
  } else {
    c->aware = false;
  }

  const int32_t bottom = SurfaceHeight(s.factor) - 1;
  const bool atEdge = c->y <= 0 || c->y >= bottom;
  if (atEdge)
    c->counter = 0;
  if (c->counter > 0) {
    --c->counter;
  } else if (c->aware && traits.behaviour == 1) {
    // Away from the lander; at an edge the way off the map is mirrored
    // back, and a lander straight above or below sends it sideways.
    int away = angle;
    if (atEdge) {
      if (angle == 0 || angle == 32) {
        // With the half turn added below, this keeps a sideways heading as it is instead of
        // rolling a new side.
        if (c->direction == 16 || c->direction == 48)
          away = (c->direction + 32) & 63;
        else
          away = (wanderRoll & 1) ? 16 : 48;
      } else {
        // A lander at angle 8 would send the creature to 40; mirrored, 24 plus the half turn gives
        // 56, which keeps the sideways part of the flight.
        away = (32 - angle) & 63;
      }
      c->counter = 5;
    }
    c->direction = uint8_t((away + 32) & 63);
  } else if (c->aware && (traits.behaviour == 0 || traits.behaviour == 3)) {
    c->direction = uint8_t(angle);
  } else {
    c->direction = uint8_t(wanderRoll & 63);
    // Bits 8 to 15 give a run of 10 to 73 frames, apart from the bits that chose the direction.
    c->counter = uint8_t(((wanderRoll >> 8) & 0xFF) / 4 + 10);
  }
  int32_t speed = CreatureSpeed(traits.speedClass) << s.factor;
  *vx = VectorX(c->direction, speed);
  *vy = VectorY(c->direction, speed);
}

FrameHazards RollFrameHazards(uint32_t r, const HazardChances &chances) {
  FrameHazards h;
  h.lava = ((r >> 16) & 0xFF) < chances.lava;
  h.earthquake = ((r >> 8) & 0xFF) < chances.earthquake;
  h.lightning = (r & 0xFF) < chances.lightning;
  return h;
}
