/*
 * Turns crew lost by a ship into small timed elements and lets them be picked up. SpawnCrewPods
 * takes one crew member per pod and links the pod into the display list, whose passes then call
 * the two handlers stored on it. CrewPodPreprocess steers the pod by its target, and
 * OnCrewPodCollision credits the ship it touches. Ships whose descriptor has SHIPF_CREW_IMMUNE
 * neither lose crew here nor gain any.
 */
#include "game/battle/crew_pods.h"

#include "core/runtime/random.h"
#include "core/startup/startup_globals.h"
#include "game/battle/collision.h"
#include "game/battle/element.h"
#include "game/battle/ship_descriptor.h"
#include "game/battle/ship_gauges.h"
#include "game/battle/space_graphics.h"
#include "game/battle/starship.h"
#include "game/battle/weapon.h"
#include "game/battle/battle_sounds.h"
#include "game/state/game_sound.h"
#include "graphics/frames/drawable.h"

namespace {

constexpr Color kPodDark{0x00, 0xA5, 0x00, 0xFF};
constexpr Color kPodLight{0x52, 0xF7, 0x52, 0xFF};

bool CrewImmune(const StarShip* s)
{
    return s && s->descriptor && (s->descriptor->shipFlags & SHIPF_CREW_IMMUNE);
}

int Sign(int32_t v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

// Gives the step direction along one axis, going the shorter way round the wrapped arena. With
// span 1000, d = 700 becomes 700 - 1000 = -300 and yields -1; d = 500 is exactly half and goes
// direct, +1.
int StepToward(int32_t d, int32_t span)
{
    if ((d < 0 ? -d : d) <= span / 2)
        return Sign(d);
    return Sign(d > 0 ? d - span : d + span);
}

}  // namespace

void SpawnCrewPods(Element* v, Element* g, int n)
{
    StarShip* s = v->owner;
    if (CrewImmune(s))
        return;
    Frame* vFrame = v->collisionControl.stamp.frame;
    Rect bounds{};
    if (vFrame)
        GetFrameBounds(vFrame, &bounds);
    // At least 1, because both sizes are divisors of the random placement below and a victim
    // without a frame leaves the bounds at zero.
    const int w = bounds.extent.width > 0 ? bounds.extent.width : 1;
    const int h = bounds.extent.height > 0 ? bounds.extent.height : 1;
    Point o{0, 0};
    // A moving victim gets an offset built from its travel angle, which picks the side the pods
    // start on. A victim at rest keeps 0,0 and scatters them over its whole bounds.
    if (v->velocity.travelAngle != NO_ANGLE) {
        const int a = v->velocity.travelAngle + 32;
        o = Point{int16_t(VectorX(a, 100 << ResolutionFactor)), int16_t(VectorY(a, 100 << ResolutionFactor))};
    }
    for (int i = 0; i < n; ++i) {
        // The element comes before the crew loss, so a full pool ends the loop without costing
        // crew for a pod that was never made.
        Element* p = AllocElement();
        if (!p)
            return;
        DeltaShipCrew(v, -1);
        p->side = NEUTRAL_SIDE;
        p->mass = 0;
        p->lifeSpan = 300;
        p->hitPoints = 1;
        p->stateFlags = EF_CREW | EF_TIMED | EF_NEW;
        BatchPrimitive& prim = DisplayPrimitives[p->primIndex];
        prim.colour = kPodDark;
        if (ResolutionFactor == 2) {
            prim.kind = PRIM_STAMPFILL;
            p->currentImages = StarsMiscFrames;
            p->currentFrame = StarsMiscFrames[0];
        } else {
            prim.kind = PRIM_POINT;
            p->currentImages = &StarsFrame;
            p->currentFrame = LastStarFrame();
        }
        p->preprocess = CrewPodPreprocess;
        p->collision = OnCrewPodCollision;
        p->owner = s;
        // When the drainer belongs to a ship, the pod heads for the ship itself. With no drainer
        // the target stays null and CrewPodPreprocess chooses one later.
        p->target = g && g->owner ? g->owner->element : g;
        AppendLink(&DisplayList, &p->link);
        const Point c = v->collisionControl.end;
        const int rx = int((GlobalRandom() & 0xFFFF) % uint32_t(w));
        const int ry = int((GlobalRandom() & 0xFFFF) % uint32_t(h));
        CollisionControl sweep{};
        CollisionControl victim{};
        victim.stamp.origin = c;
        victim.end = c;
        victim.stamp.frame = vFrame;
        Point end;
        if (o.x == 0 && o.y == 0) {
            end = Point{int16_t(c.x - w / 2 + rx), int16_t(c.y - h / 2 + ry)};
            sweep.stamp.origin = g ? g->collisionControl.end : end;
        } else {
            end.x = int16_t(o.x == 0 ? c.x - w / 2 + rx : o.x > 0 ? c.x + rx : c.x - rx);
            end.y = int16_t(o.y == 0 ? c.y - h / 2 + ry : o.y > 0 ? c.y + ry : c.y - ry);
            sweep.stamp.origin = Point{int16_t(end.x + o.x), int16_t(end.y + o.y)};
        }
        sweep.end = end;
        sweep.stamp.frame = LastStarFrame();
        BattleFrameContact(&sweep, &victim, 257);
        // Collision points are world units divided by 4, so the place is scaled back up here.
        p->currentLocation = Point{int16_t(sweep.end.x * 4), int16_t(sweep.end.y * 4)};
    }
}

void CrewPodPreprocess(Element* p)
{
    BatchPrimitive& prim = DisplayPrimitives[p->primIndex];
    prim.colour = SameColor(prim.colour, kPodDark) ? kPodLight : kPodDark;
    // Set even if the pod does not move, so that PostProcessElement places its primitive again.
    p->stateFlags |= EF_MOVED;
    // The target also becomes null when ClearTargetReferences drops a dead one. The pod then turns
    // to its own ship while that has crew, otherwise to the nearest enemy, and takes no step in
    // this call.
    if (!p->target) {
        if (p->owner && p->owner->descriptor && p->owner->descriptor->crew)
            p->target = p->owner->element;
        else {
            uint16_t facing = 0;
            TrackNearestEnemy(p, &facing);
        }
        return;
    }
    const ArenaSize a = GetArenaSize();
    const int32_t step = 4 << ResolutionFactor;
    const int32_t dx = int16_t(p->target->currentLocation.x - p->currentLocation.x);
    const int32_t dy = int16_t(p->target->currentLocation.y - p->currentLocation.y);
    p->nextLocation.x = int16_t(p->nextLocation.x + StepToward(dx, a.width) * step);
    p->nextLocation.y = int16_t(p->nextLocation.y + StepToward(dy, a.height) * step);
}

void OnCrewPodCollision(Element* p, Point*, Element* o, Point*)
{
    if ((o->stateFlags & EF_SHIP) && o->lifeSpan != 0 && p->hitPoints != 0 && !CrewImmune(o->owner)) {
        QueueBattleSound(BattleSounds, 0, o);
        DeltaShipCrew(o, 1);
    }
    // Contact with anything ends the pod, whether or not crew was credited. Zero hit points keep a
    // second ship touched in the same pass from gaining the same crew member.
    p->stateFlags |= EF_HIT | EF_DYING | EF_NO_COLLIDE;
    p->lifeSpan = 0;
    p->hitPoints = 0;
}
