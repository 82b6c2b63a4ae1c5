#include "game/world/planet_side_state.h"

PlanetSideState *g_planetSideState = nullptr;

bool IsLanderOnPlanet(void) { return g_planetSideState != nullptr; }

void RequestLanderTakeoff(void) {
  if (g_planetSideState)
    g_planetSideState->inTransit = 1;
}

LanderLossAction LanderLossStep(uint32_t *explosionCounter, uint32_t hitFlash) {
  if (hitFlash > 0)
    return LOSS_WAIT;
  uint32_t &n = *explosionCounter;
  if (n > 94)
    return LOSS_DONE;
  if (n >= 11) {
    ++n;
    return LOSS_COUNT;
  }
  if (n >= 1)
    return LOSS_WAIT;  // the explosion element counts these
  return LOSS_EXPLODE; // the caller raises the counter once the explosion
                       // exists
}

std::vector<ScatteredLump> ScatterCargo(const ScatterList &list, int nodeCount,
                                        uint32_t (*random)(void)) {
  std::vector<ScatteredLump> lumps;
  int count = list.count < SCATTER_ENTRIES ? list.count : SCATTER_ENTRIES;
  for (int j = 0; j < count; ++j) {
    int amount = ScatterAmount(list.amounts[j], random());
    if (amount < 1)
      continue;
    ScatteredLump l;
    l.element = list.elements[j];
    l.amount = uint8_t(amount > 255 ? 255 : amount);
    const int node = ScatterNodeNumber(nodeCount, j);
    l.life = uint8_t((random() & 7) + 4);
    l.size = uint8_t(ScatterSize(amount));
    uint32_t r = random();
    l.magnitude = uint8_t(((r >> 1) & 3) + 2);
    l.facing = uint8_t(random() & 15);
    // Past the 32 node slots a lump has nowhere to settle: it is lost with
    // the lander (its random values are still drawn, as for any entry).
    if (node < 0)
      continue;
    l.node = uint8_t(node);
    lumps.push_back(l);
  }
  return lumps;
}
