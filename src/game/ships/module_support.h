// More helpers of the species modules, beside species_common.h: values
// scaled at factor 2, a ship's forward missile, the collision record of an
// element placed by hand, and a guard that puts back a ship field a module
// changes for one call.
#pragma once

#include <cstdint>

#include "core/options/option_globals.h"
#include "core/startup/startup_globals.h"
#include "game/battle/element.h"
#include "game/battle/ship_descriptor.h"
#include "game/battle/starship.h"
#include "game/battle/weapon.h"
#include "game/kernel/player_input.h"
#include "game/ships/species_common.h"

// The base value at factors 0 and 1, four times it at factor 2.
inline uint16_t ScaledAtFactor2(uint16_t base) { return uint16_t(ResolutionFactor == 2 ? base * 4 : base); }

inline Point QuarterPoint(Point p) { return Point{int16_t(p.x >> 2), int16_t(p.y >> 2)}; }

// Points the collision record at the element's locations and next image.
inline void RefreshCollisionRecord(Element* e)
{
    e->collisionControl.stamp.origin = QuarterPoint(e->currentLocation);
    e->collisionControl.end = QuarterPoint(e->nextLocation);
    e->collisionControl.stamp.frame = CollisionFrameOf(e->nextImages, e->nextFrame);
}

// A missile from the ship's next location along its facing, with the
// ship's side and weapon images; the caller fills the numbers.
inline MissileSpec ShipMissile(Element* ship)
{
    MissileSpec m{};
    m.origin = ship->nextLocation;
    m.flags = EF_NO_KIN_COLLIDE;
    m.side = ship->side;
    m.facing = ship->owner->facing;
    m.imageIndex = ship->owner->facing;
    m.images = ship->owner->descriptor->weaponFrames;
    return m;
}

// Puts a field back when the scope ends, whatever path leaves it.
template <typename T>
class RestoreOnExit {
public:
    explicit RestoreOnExit(T& field) : field_(field), saved_(field) {}
    ~RestoreOnExit() { field_ = saved_; }
    RestoreOnExit(const RestoreOnExit&) = delete;
    RestoreOnExit& operator=(const RestoreOnExit&) = delete;

private:
    T& field_;
    T saved_;
};

