// The state of the one lander excursion that can run at a time: whether the
// lander is in transit, its holds and the hazard chances of the world, the
// take-off request of the special systems, and the steps of a lost lander
// (its explosion and the minerals it scatters).
#pragma once

#include <cstdint>
#include <vector>

#include "game/world/lander_rules.h"

struct PlanetSideState {
  uint32_t inTransit; // 1 while launching, landing or taking off
  LanderHolds holds;
  uint16_t messageFrames;
  HazardChances chances;
};

// The running excursion's state, null outside an excursion.
extern PlanetSideState *g_planetSideState;

bool IsLanderOnPlanet(void);
// Ends the running excursion at its next frame; nothing outside one.
void RequestLanderTakeoff(void);

// What a destroyed lander does this frame.
enum LanderLossAction : uint8_t {
  LOSS_WAIT,    // the hit flash or the explosion still runs
  LOSS_EXPLODE, // make the explosion and scatter the cargo
  LOSS_COUNT,   // the explosion counter runs on
  LOSS_DONE,    // the lander is gone: the excursion ends
};
// Advances the explosion counter as the frame demands.
LanderLossAction LanderLossStep(uint32_t *explosionCounter, uint32_t hitFlash);

// One lump of a lost lander's cargo that hops and settles as a new node.
struct ScatteredLump {
  uint8_t element;
  uint8_t amount;
  uint8_t node;      // the new node's number
  uint8_t life;      // frames of hopping
  uint8_t size;      // picture size 1..3
  uint8_t magnitude; // speed of the hop, before the resolution factor
  uint8_t facing;
};
// The lumps of the scatter list on a world with `nodeCount` mineral nodes;
// `random` gives the random values. Entries leaving less than a unit give none.
std::vector<ScatteredLump> ScatterCargo(const ScatterList &list, int nodeCount,
                                        uint32_t (*random)(void));
