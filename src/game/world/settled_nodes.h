// The mineral nodes that a lost lander's scattered cargo settled into: kept
// with the visit by world, and shown and taken like the world's own nodes.
#pragma once

#include "game/world/system_visit.h"

// Records (or replaces) node `node` of the world as a settled mineral node.
void SettleMineralNode(SystemVisit* v, const WorldDesc* w, int node, int element, int amount, int mapX, int mapY);
// The settled node of that number on the world; null when there is none.
const SettledNode* FindSettledNode(const SystemVisit* v, const WorldDesc* w, int node);
// One past the highest settled node number of the world; 0 without any.
int SettledNodeEnd(const SystemVisit* v, const WorldDesc* w);
// The world's mineral node `which` (ALL_NODES: the count) from its
// generator, with the settled nodes after the generated ones.
uint16_t MineralNodesWithSettled(SystemVisit* v, WorldDesc* w, uint16_t which, SurfaceNode* out);
