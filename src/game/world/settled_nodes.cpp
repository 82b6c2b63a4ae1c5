/*
 * Keeps a list of extra mineral nodes in the visit and merges it with the nodes a world's
 * generator makes. A record is identified by planet, moon and node number, and both storing and
 * finding compare all three. Generated nodes have precedence: the list is consulted only for
 * numbers at or past the generator's own count.
 */
#include "game/world/settled_nodes.h"

#include <algorithm>

namespace {

uint8_t PlanetOf(const SystemVisit* v, const WorldDesc* w)
{
    return uint8_t(PlanetNumber(v, IsMoonWorld(v, w) ? w->parent : w));
}
// 255 marks the planet itself, so its nodes never match those of its moons.
uint8_t MoonOf(const SystemVisit* v, const WorldDesc* w) { return IsMoonWorld(v, w) ? uint8_t(MoonNumber(v, w)) : 255; }

bool OnWorld(const SettledNode& s, const SystemVisit* v, const WorldDesc* w)
{
    return s.planet == PlanetOf(v, w) && s.moon == MoonOf(v, w);
}

}  // namespace

void SettleMineralNode(SystemVisit* v, const WorldDesc* w, int node, int element, int amount, int mapX, int mapY)
{
    if (!v || !w || node < 0 || node >= MAX_NODES || amount <= 0)
        return;
    SettledNode s{PlanetOf(v, w), MoonOf(v, w), uint8_t(node), uint8_t(element), uint8_t(std::min(amount, 255)),
                  int16_t(mapX), int16_t(mapY)};
    // A node number already recorded on this world is overwritten, which keeps one record per
    // number.
    for (int i = 0; i < v->settledCount; ++i) {
        if (OnWorld(v->settled[i], v, w) && v->settled[i].node == node) {
            v->settled[i] = s;
            return;
        }
    }
    // When the list is full, a new node is not recorded.
    if (v->settledCount < MAX_SETTLED_NODES)
        v->settled[v->settledCount++] = s;
}

const SettledNode* FindSettledNode(const SystemVisit* v, const WorldDesc* w, int node)
{
    if (!v || !w)
        return nullptr;
    for (int i = 0; i < v->settledCount; ++i)
        if (OnWorld(v->settled[i], v, w) && v->settled[i].node == node)
            return &v->settled[i];
    return nullptr;
}

int SettledNodeEnd(const SystemVisit* v, const WorldDesc* w)
{
    int end = 0;
    if (!v || !w)
        return 0;
    for (int i = 0; i < v->settledCount; ++i)
        if (OnWorld(v->settled[i], v, w))
            end = std::max(end, v->settled[i].node + 1);
    return end;
}

uint16_t MineralNodesWithSettled(SystemVisit* v, WorldDesc* w, uint16_t which, SurfaceNode* out)
{
    const uint16_t own = v->generators->makeMineralNodes(v, w, ALL_NODES, nullptr);
    // The count may span gaps: with 5 own nodes and one settled as number 8 it is 9, and numbers 5
    // to 7 return 0.
    if (which == ALL_NODES)
        return uint16_t(std::max<int>(own, SettledNodeEnd(v, w)));
    if (which < own)
        return v->generators->makeMineralNodes(v, w, which, out);
    const SettledNode* s = FindSettledNode(v, w, which);
    if (!s)
        return 0;
    if (out) {
        // An amount of 14 gives 140 units and size 0, 15 gives size 1, and 23 gives 230 units and
        // size 2.
        const int units = s->amount * 10;
        const uint16_t size = units <= 149 ? 0 : units <= 224 ? 1 : 2;
        out->x = s->mapX;
        out->y = s->mapY;
        out->amountAndSize = uint16_t(s->amount << 8 | size);
        out->kind = s->element;
    }
    return 1;
}
