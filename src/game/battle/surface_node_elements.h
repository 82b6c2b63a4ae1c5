// Surface nodes (minerals, energy sources, life forms) as elements of the
// display list while the flagship orbits: which element fields hold a
// node's kind, number, values, map point and flash frames, and the flag of
// a node that a scan has shown.
#pragma once

#include <cstdint>

#include "game/battle/element.h"

// A node a scan has revealed. Kept clear of the display list's own flags
// (0x08 marks an element as new there).
constexpr uint16_t NODE_SHOWN = 0x0001;

inline uint8_t NodeKind(const Element* e) { return e->turnWait; }
inline uint8_t NodeNumber(const Element* e) { return uint8_t(e->thrustWait - 1); }
inline Point NodeMapPoint(const Element* e) { return e->nextLocation; }
inline Point NodeLanderPoint(const Element* e) { return e->currentLocation; }
inline Frame* NodeFirstFrame(const Element* e) { return e->currentFrame; }
inline Frame* NodeIconFrame(const Element* e) { return e->nextFrame; }
// Value byte 0: minerals left, energy 50 or 64, the life form's species.
inline uint8_t NodeValue0(const Element* e) { return e->mass; }
// Value byte 1: the element number, 68 for energy and life.
inline uint8_t NodeValue1(const Element* e) { return uint8_t(e->hitPoints); }
inline bool NodeShown(const Element* e) { return (e->stateFlags & NODE_SHOWN) != 0; }

inline void SetNode(Element* e, int kind, int number, Point mapPoint, Frame* first, Frame* icon, int value0,
                    int value1)
{
    e->turnWait = uint8_t(kind);
    e->thrustWait = uint8_t(number + 1);
    e->lifeSpan = 1;
    e->nextLocation = mapPoint;
    e->currentLocation = Point{int16_t(mapPoint.x * 4), int16_t(mapPoint.y * 4)};
    e->currentFrame = first;
    e->nextFrame = icon;
    e->mass = uint8_t(value0);
    e->hitPoints = uint16_t(value1);
}
