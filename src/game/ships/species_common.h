// Small helpers the species modules share: resource keys of a species,
// the resolution scaling of a template, wrapped distances, the visibility
// rule, the god-modes rule, values scaled at factor 2, a ship's forward
// missile, the collision record of an element placed by hand, and a guard
// that puts back a ship field a module changes for one call.
#pragma once

#include <cstdint>

#include "core/options/option_globals.h"
#include "core/startup/startup_globals.h"
#include "game/battle/element.h"
#include "game/battle/ship_descriptor.h"
#include "game/battle/starship.h"
#include "game/battle/weapon.h"
#include "game/state/link_queue.h"
#include "game/battle/player_input.h"

// A species template names only the fields the species fills (designated
// initialisers); every loaded handle and callback starts zero.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

// "ship.<word>.graphics.<image>.large/.medium/.small".
#define SPECIES_IMAGE_KEYS(word, image)                                                          \
    {                                                                                          \
        "ship." word ".graphics." image ".large", "ship." word ".graphics." image ".medium",      \
            "ship." word ".graphics." image ".small"                                            \
    }
#define SPECIES_NO_IMAGE_KEYS \
    {                         \
        nullptr, nullptr, nullptr \
    }

namespace species {

inline int Factor(void) { return ResolutionFactor; }

// The common init's scaling: the base values, or four times them at
// resolution factor 2 (never scaled twice).
inline void ScaleTemplate(ShipDescriptor* t, uint16_t maxThrust, uint16_t thrustIncrement, uint16_t weaponRange)
{
    const int scale = ResolutionFactor == 2 ? 4 : 1;
    t->maxThrust = uint16_t(maxThrust * scale);
    t->thrustIncrement = uint16_t(thrustIncrement * scale);
    t->weaponRange = uint16_t(weaponRange * scale);
}

// The shortest difference across the wrapping arena.
inline int32_t WrapDelta(int32_t d, int32_t span)
{
    if (d < 0 && -d > span / 2)
        d += span;
    else if (d > span / 2)
        d -= span;
    return d;
}
inline void WrappedDifference(Point from, Point to, int32_t* dx, int32_t* dy)
{
    const ArenaSize a = GetArenaSize();
    *dx = WrapDelta(int32_t(to.x) - from.x, a.width);
    *dy = WrapDelta(int32_t(to.y) - from.y, a.height);
}

inline BatchPrimitive& PrimitiveOf(const Element* e) { return DisplayPrimitives[e->primIndex]; }

inline bool IsOpaqueBlackFill(const BatchPrimitive& p)
{
    return p.kind == PRIM_STAMPFILL && p.colour.r == 0 && p.colour.g == 0 && p.colour.b == 0 && p.colour.a == 255;
}
// Drawn, and not an opaque black filled stamp (cloaked or warping ships).
inline bool IsVisible(const Element* e)
{
    const BatchPrimitive& p = PrimitiveOf(e);
    return p.kind < PRIM_NOT_DRAWN && !IsOpaqueBlackFill(p);
}

// "cheat.godModes" 2 or 3 spares the human side that plays a computer side.
inline bool GodModeSpares(uint16_t side)
{
    if (side > 1 || (g_optGodModes != 2 && g_optGodModes != 3))
        return false;
    const bool computer0 = (g_playerControl[0] & 0x06) != 0, computer1 = (g_playerControl[1] & 0x06) != 0;
    return side == 0 ? (!computer0 && computer1) : (computer0 && !computer1);
}

inline Element* PrevElement(const Element* e) { return ElementOf(e->link.pred); }
inline Element* LastElement(void) { return ElementOf(DisplayList.tail); }
inline void InsertAfter(Element* e, Element* after) { InsertLink(&DisplayList, &e->link, after->link.succ); }
inline void InsertFront(Element* e) { InsertLink(&DisplayList, &e->link, DisplayList.head); }
inline void Append(Element* e) { AppendLink(&DisplayList, &e->link); }

// The owner's ship element while it is in the battle with crew, else null.
inline Element* LiveShipOf(const Element* e)
{
    Element* ship = e->owner ? e->owner->element : nullptr;
    return ship && ship->hitPoints ? ship : nullptr;
}

}  // namespace species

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

