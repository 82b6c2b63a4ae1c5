// One alien battle group flying inside the current star system: a record of
// the game's interplanetary group queue. The battle-group files keep it
// between visits; the interplanetary flight moves it.
#pragma once

#include <cstdint>

#include "game/state/link_queue.h"

struct Drawable;

struct IpGroup {
    QueueLink link;
    uint16_t counter;  // orbit points to pass before moving on, or timer frames
    uint8_t race;  // race index (position in the race queue)
    uint8_t sysLoc;  // planet number + 1 of the inner system it is in; 0 outside
    uint8_t task;  // bits 0-1 task, 4 disengaged, 8 timer running
    uint8_t inSystem;  // 1 while present, 0 once it has left
    uint8_t dest;  // planet number + 1 it keeps to; 0 none
    uint8_t orbitPos;  // 0..15 on its circle (while pursuing: the dest to go back to)
    uint8_t groupNumber;  // 1..64: its ship list in the group file
    uint8_t iconKind;  // 1 turn, 2 direction, 4 animated, 8 two-form
    int16_t locX, locY;
    Drawable* icons;
    void* element;  // the flight's display element while the view is up
};

constexpr uint8_t IP_TASK_MASK = 3;
constexpr uint8_t IP_TASK_DISENGAGED = 4;
constexpr uint8_t IP_TASK_TIMER = 8;

static_assert(sizeof(IpGroup) <= 64, "IP_GROUP_LINK_SIZE must hold an IpGroup");
