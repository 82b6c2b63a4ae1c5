/*
 * Flies a ship without a player. ShipIntelligence sorts the elements around the ship into a few
 * records by kind and urgency, passes them with a copy of the ship's element to the descriptor's
 * intelligence callback, and turns the input bits left on the ship into battle input.
 * ShipIntelligenceCommon has the shape of such a callback: it steers by one record through
 * Maneuver and fires if a trial shot would hit. Steering changes the copy, but also the real
 * ship's inputBits and facing, so facing is put back at the end. Angles run 64 to the circle and
 * facings 16, hence the many factors of 4.
 */
#include "game/battle/computer_pilot.h"

#include <cstring>

#include "core/runtime/random.h"
#include "core/runtime/utils.h"
#include "core/startup/startup_globals.h"
#include "game/battle/battle_input.h"
#include "game/battle/collision.h"
#include "game/battle/crew_pods.h"
#include "game/battle/element.h"
#include "game/battle/ship_descriptor.h"
#include "game/battle/starship.h"
#include "graphics/frames/drawable.h"

namespace {

int F(void) { return ResolutionFactor; }

int32_t WrapDelta(int32_t d, int32_t span)
{
    if (d < 0 && -d > span / 2)
        d += span;
    else if (d > span / 2)
        d -= span;
    return d;
}

// TestWeaponHit treats a target drawn in solid black like one of a kind above 7 and widens its
// range.
bool IsBlackFill(const BatchPrimitive& p)
{
    return p.kind == PRIM_STAMPFILL && p.colour.r == 0 && p.colour.g == 0 && p.colour.b == 0 && p.colour.a == 0xFF;
}

// Maneuverability comes from a product of two thrust values, so its limit is shifted by the
// resolution factor twice, where plain distances are shifted once.
bool Agile(const ShipDescriptor* d) { return d->maneuverability >= (45 << (2 * F())); }

void Steer(Element* copy, int target, bool turn, bool thrust)
{
    // Turning comes first because it updates the ship's facing, which ThrustToward then compares
    // with the target.
    if (turn)
        TurnShipToward(copy, uint16_t(target & 63));
    if (thrust)
        ThrustToward(copy, uint16_t(target & 63));
}

struct Prediction {
    int32_t ownDx, ownDy, otherDx, otherDy;
    int bearing;
};

// Where both will be after n frames, and the bearing between them.
Prediction Predict(Element* copy, Element* o, uint16_t n)
{
    Prediction p{};
    // Advancing works through a pointer, so copies keep the battle's own velocities unchanged.
    Velocity v = copy->velocity;
    Velocity_advanceLong(&v, &p.ownDx, &p.ownDy, n);
    // This moves the copy for good, while o's way is merely added in the sums below. A second call
    // with the same copy would start from the moved place.
    copy->nextLocation.x = int16_t(copy->nextLocation.x + p.ownDx);
    copy->nextLocation.y = int16_t(copy->nextLocation.y + p.ownDy);
    Velocity w = o->velocity;
    Velocity_advanceLong(&w, &p.otherDx, &p.otherDy, n);
    const ArenaSize a = GetArenaSize();
    const int32_t dx = WrapDelta(int32_t(o->nextLocation.x) + p.otherDx - copy->nextLocation.x, a.width);
    const int32_t dy = WrapDelta(int32_t(o->nextLocation.y) + p.otherDy - copy->nextLocation.y, a.height);
    p.bearing = AngleFromDelta(dx, dy);
    return p;
}

// Looks at the other's displacement over the predicted frames, so a very slow one can count as
// still.
bool Moves(const Prediction& p) { return p.otherDx != 0 || p.otherDy != 0; }

// Heads for the object, with one exception: a light enemy ship that would draw the pursuer into
// its fire, or that cannot be caught, may make it turn away.
void Pursue(Element* copy, EvaluationRecord* r)
{
    Element* o = r->object;
    const uint16_t n = r->urgency;
    StarShip* s = copy->owner;
    ShipDescriptor* d = s->descriptor;
    const Prediction p = Predict(copy, o, n);
    const int w = p.bearing;
    const int away = (w + 32) & 63;
    const bool turn = copy->turnWait == 0, thrust = copy->thrustWait == 0;
    if (!(o->stateFlags & EF_SHIP)) {
        if (turn)
            TurnShipToward(copy, uint16_t(w));
        // Other objects are just faced; thrust is spent on those of the own side and on crew pods.
        if (thrust && (o->side == copy->side || o->preprocess == CrewPodPreprocess))
            ThrustToward(copy, uint16_t(w));
        return;
    }
    if (o->mass > 10) {
        Steer(copy, w, turn, thrust);
        return;
    }
    int heading = w;
    StarShip* e = o->owner;
    ShipDescriptor* ed = e ? e->descriptor : nullptr;
    if (ed) {
        const int f = F();
        // Turning away is considered by a nimble ship with a long range, or at an urgency of 24 or
        // more against a faster enemy. With an own maxThrust of 30 the limit is 20, so an enemy
        // with 24 qualifies.
        const bool escapeTest = (d->maneuverability >= (150 << (2 * f)) && d->weaponRange > (200 << f)) ||
                                (n >= 24 && (d->maxThrust * 2 / 3 < ed->maxThrust || (e->statusFlags & 0x40)));
        if (escapeTest) {
            bool decided = false;
            if (d->maneuverability >= (45 << (2 * f))) {
                const uint16_t arcs[4] = {0x80, 0x100, 0x200, 0x400};
                for (int k = 0; k < 4 && !decided; ++k) {
                    if (!(ed->shipFlags & arcs[k]))
                        continue;
                    // Each flag stands for a firing direction, a quarter turn further round from
                    // the enemy's facing for each k.
                    const int a = (r->facing + 16 * k) & 63;
                    // Adding 8 and masking accepts angles within 8 on both sides, across the wrap:
                    // for a = 0, away = 60 gives 4 and passes, 50 gives 58 and fails. The second
                    // test wants the enemy travelling within 12 of the opposite direction, so it
                    // fires back while running.
                    if (((away - a + 8) & 63) <= 16 && Moves(p) &&
                        ((o->velocity.travelAngle - a + 44) & 63) <= 24) {
                        heading = away;
                        decided = true;
                    }
                }
            }
            if (!decided) {
                const int chase = (s->speciesId == 23 && e->speciesId == 3 && !(e->statusFlags & 0x140)) ? 44 : 24;
                const int travel = o->velocity.travelAngle;
                // The bearing matches the enemy's travel, so it is running straight away. One
                // pairing of species needs a longer urgency before this counts.
                if (Moves(p) && n >= chase && ((w - travel + 8) & 63) <= 16) {
                    // Both fly the same course, so the distance may not shrink; the 0x80 bit
                    // without 0x40, or the enemy's flag, then ends the chase.
                    const bool sameCourse = ((travel - copy->velocity.travelAngle + 8) & 63) <= 16;
                    const bool exactlyTop = (s->statusFlags & 0xC0) == 0x80;
                    if (sameCourse && (exactlyTop || (ed->shipFlags & SHIPF_DONT_CHASE)))
                        heading = away;
                    else if (((away - 4 * s->facing + 8) & 63) <= 16)
                        heading = away;
                }
            }
        }
    }
    Steer(copy, heading, turn, thrust);
}

// Serves both AVOID and ENTICE. AVOID sidesteps at once; otherwise a very heavy object is steered
// around, and anything else is kept at a distance that suits the weapon range.
void Avoid(Element* copy, EvaluationRecord* r)
{
    Element* o = r->object;
    const uint16_t n = r->urgency;
    StarShip* s = copy->owner;
    ShipDescriptor* d = s->descriptor;
    const int f = F();
    const Prediction p = Predict(copy, o, n);
    const int b = p.bearing;
    const int away = (b + 32) & 63;
    // Direction of the ship's motion as seen from the object.
    const int t = AngleFromDelta(p.ownDx - p.otherDx, p.ownDy - p.otherDy);
    bool turn = copy->turnWait == 0, thrust = copy->thrustWait == 0;
    const int nose = 4 * s->facing;
    if (r->moveIntent == AVOID) {
        const int c = r->facing;
        // How far the ship lies off the threat's line. With c = 10 and away = 20, u is 10, so it
        // steers for 22 and moves further out on the same side.
        const int u = (away - c) & 63;
        int target;
        // Almost on the line neither side is nearer, so the nose decides. If the nose is parallel
        // to the line as well, a random draw picks the side.
        if (u == 62 || u == 63 || u == 0 || u == 1) {
            const int v = nose - c;
            if ((v & 31) == 0)
                target = (GlobalRandom() & 1) ? c + 12 : c - 12;
            else
                target = (v & 0x20) ? c - 12 : c + 12;
        } else {
            target = u < 33 ? c + 12 : c - 12;
        }
        Steer(copy, target, turn, thrust);
        return;
    }
    if (o->mass > IMMOVABLE_MASS) {
        // Near such a mass, thrust is normally kept for ships that reach full speed in one
        // increment.
        thrust = thrust && d->thrustIncrement == d->maxThrust;
        const int g = ((b + 2) >> 2) & 15;
        // Shifted by 4 so that 4 means straight ahead, 0 and 8 a quarter turn to either side, and
        // above 8 behind. Facing 0 and a mass at 2 give 6.
        const int k = (g - s->facing + 4) & 15;
        if (k > 8) {
            Steer(copy, b, turn, thrust);
        } else if (k == 4) {
            // The ship also moves toward the mass, so it turns away; otherwise it follows its
            // present motion past it.
            if ((((t + 2) >> 2) & 15) == g) {
                if (thrust)
                    Steer(copy, away, turn, true);
                else if (turn)
                    TurnShipToward(copy, uint16_t(away));
            } else {
                Steer(copy, t, turn, thrust);
            }
        } else if (thrust && k != 0 && k != 8) {
            Steer(copy, away, turn, true);
        } else if (!thrust && k >= 2 && k <= 6) {
            if (turn)
                TurnShipToward(copy, uint16_t(away));
        } else {
            // The mass is off to the side here. The ship follows its relative motion, or its nose
            // if that is within a quarter turn of it.
            int target = t;
            if (((nose - t + 16) & 63) < 33)
                target = nose;
            // The wait counter alone decides here, so ships that had thrust withheld above may
            // thrust too.
            if (copy->thrustWait == 0)
                Steer(copy, target, turn, true);
            else
                Steer(copy, target, turn, thrust);
        }
        return;
    }
    const int32_t range = d->weaponRange;
    if (o->stateFlags & EF_SHIP) {
        ShipDescriptor* od = o->owner && o->owner->descriptor ? o->owner->descriptor : nullptr;
        bool gotoStep2 = false;
        if (od) {
            const uint16_t arcs[4] = {0x80, 0x100, 0x200, 0x400};
            for (int k = 0; k < 4; ++k) {
                if (!(od->shipFlags & arcs[k]))
                    continue;
                const int a = (r->facing + 16 * k) & 63;
                // The ship lies in one of the enemy's firing directions while the enemy travels
                // the opposite way, within 8 either side.
                if (((away - a + 8) & 63) <= 16 && Moves(p) && ((o->velocity.travelAngle - a + 40) & 63) <= 16) {
                    if (range < (4000 << f)) {
                        if (n <= 32) {
                            Steer(copy, away, turn, thrust);
                            return;
                        }
                        // Still far off, so there is no need to turn away yet, but the close-in
                        // rule below is skipped.
                        gotoStep2 = true;
                    }
                    break;
                }
            }
            // An enemy this near that is at least as fast cannot be outrun, so the ship turns on
            // it.
            if (!gotoStep2 && n <= 8 && od->maxThrust >= d->maxThrust) {
                Steer(copy, b, turn, thrust);
                return;
            }
        }
    }
    if (!(s->statusFlags & 0xC0) && PredictCollision(copy, o, 40, 400 << f)) {
        int target = nose;
        // Turn away if the nose points at the object or the object does not face the ship;
        // otherwise hold the nose.
        if (((b - nose + 8) & 63) <= 16 || ((away - r->facing + 8) & 63) > 16)
            target = away;
        Steer(copy, target, turn, thrust);
        return;
    }
    // Three quarters of the weapon range is the distance wanted. 0 means it is not reached within
    // 10 frames and 1 that the ship is already inside, so in the first case it closes in.
    const uint16_t c = PredictCollision(copy, o, 10, range - (range >> 2));
    if (c == 0 || (d->thrustIncrement == d->maxThrust && c != 1)) {
        Steer(copy, b, turn, thrust);
        return;
    }
    int32_t mx, my;
    Velocity vv = copy->velocity;
    Velocity_advanceLong(&vv, &mx, &my, 1);
    const int v = AngleFromDelta(mx, my);
    if (s->statusFlags & 0xC0) {
        // Already drifting away, or not about to come close: coast and just point the nose at the
        // object.
        if (((away - v + 10) & 63) <= 20 || PredictCollision(copy, o, 30, 400 << f) == 0) {
            if (turn)
                TurnShipToward(copy, uint16_t(b));
            return;
        }
    }
    if (turn)
        TurnShipToward(copy, uint16_t(away));
    int target = away;
    // While still drifting toward the object, thrust goes along nose, which was taken before the
    // turn above changed facing.
    if (((b - v + 10) & 63) <= 20)
        target = nose;
    if (thrust)
        ThrustToward(copy, uint16_t(target));
}

void Maneuver(Element* copy, EvaluationRecord* r)
{
    // Urgency serves as the number of frames to predict, and zero would predict no motion at all.
    if (r->urgency == 0)
        r->urgency = 1;
    if (r->moveIntent == PURSUE)
        Pursue(copy, r);
    else if (r->moveIntent == AVOID || r->moveIntent == ENTICE)
        Avoid(copy, r);
}

}  // namespace

uint16_t ComputeManeuverability(uint16_t maxThrust, uint16_t thrustIncrement, uint8_t turnWait, uint8_t thrustWait)
{
    // Kept to 16 bits. A maxThrust of 30, an increment of 6 and waits of 2 and 1 give 180 / 3 =
    // 60.
    const uint16_t product = uint16_t(maxThrust * thrustIncrement);
    // Without waits the sum would be a zero divisor, so half the product is used.
    if (turnWait == 0 && thrustWait == 0)
        return uint16_t(product / 2);
    return uint16_t(product / (turnWait + thrustWait));
}

// Turns by one facing at most and returns 1 if it did. The input bit and the new facing go to the
// ship, the new frame to the copy.
int TurnShipToward(Element* copy, uint16_t angle)
{
    StarShip* s = copy->owner;
    // Adding 2 rounds to the nearest facing: angle 62 gives 16, which masks to 0. From facing 1,
    // angle 40 gives 10 - 1 = 9, and the 8 bit means that left is shorter.
    const int d = ((((angle + 2) >> 2)) - s->facing) & 15;
    if (d == 0)
        return 0;
    bool left;
    // Straight behind, both ways are equally long, so a random draw decides.
    if (d == 8)
        left = (GlobalRandom() & 1) != 0;
    else
        left = (d & 8) != 0;
    if (left) {
        s->inputBits |= SHIP_LEFT;
        copy->nextFrame = GetPrevFrame(copy->currentFrame);
        s->facing = uint16_t((s->facing + 15) & 15);
    } else {
        s->inputBits |= SHIP_RIGHT;
        copy->nextFrame = GetNextFrame(copy->currentFrame);
        s->facing = uint16_t((s->facing + 1) & 15);
    }
    return 1;
}

// Returns 1 if the ship thrusts, 0 if thrust toward angle would be useless or the nose is wrong
// for it.
int ThrustToward(Element* copy, uint16_t angle)
{
    StarShip* s = copy->owner;
    if (s->inputBits & SHIP_THRUST)
        return 1;
    const int c = ((angle + 2) & 63) >> 2;
    const int travel = ((copy->velocity.travelAngle + 2) & 63) >> 2;
    // Already travelling that way with a 0xC0 status bit set, so thrust is saved, except in a
    // gravity well, where the pull must be countered.
    if (c == travel && (s->statusFlags & 0xC0) && !(s->statusFlags & SHIP_IN_GRAVITY_WELL))
        return 0;
    // Normally the nose must point exactly there. With the 0x40 bit set, up to 4 facings to either
    // side will do.
    if (c != s->facing && (!(s->statusFlags & 0x40) || ((c - s->facing + 4) & 15) >= 9))
        return 0;
    ThrustShip(copy);
    s->inputBits |= SHIP_THRUST;
    return 1;
}

// Returns the first frame, counted from 1, in which the two meet, or 0 if they do not. A box sweep
// narrows down the frames. With a radius its answer is final; with radius 0 those frames are then
// tested by pixel.
uint16_t PredictCollision(Element* e, Element* o, uint16_t frames, int32_t radius)
{
    uint32_t horizon = frames;
    // A timed element cannot hit anything after its life ends, so the shorter life limits the
    // search.
    if ((e->stateFlags & EF_TIMED) && e->lifeSpan < horizon)
        horizon = e->lifeSpan;
    if ((o->stateFlags & EF_TIMED) && o->lifeSpan < horizon)
        horizon = o->lifeSpan;
    if (horizon == 0)
        return 0;
    int32_t evx, evy, ovx, ovy;
    Velocity_getComponentsLong(&e->velocity, &evx, &evy);
    Velocity_getComponentsLong(&o->velocity, &ovx, &ovy);
    // Way of e relative to o over the whole horizon. Velocities are in 32nds of a unit a frame: 64
    // over 10 frames gives 20 units.
    const int32_t r[2] = {(evx * int32_t(horizon) >> 5) - (ovx * int32_t(horizon) >> 5),
                          (evy * int32_t(horizon) >> 5) - (ovy * int32_t(horizon) >> 5)};
    int32_t es[2], ee[2], os[2], oe[2];
    if (radius == 0) {
        Rect eb{}, ob{};
        if (e->collisionControl.stamp.frame)
            GetFrameBounds(e->collisionControl.stamp.frame, &eb);
        if (o->collisionControl.stamp.frame)
            GetFrameBounds(o->collisionControl.stamp.frame, &ob);
        // Frame bounds are in pixels and locations four times finer, so the bounds are scaled up.
        es[0] = e->currentLocation.x + 4 * eb.corner.x;
        es[1] = e->currentLocation.y + 4 * eb.corner.y;
        ee[0] = es[0] + 4 * eb.extent.width;
        ee[1] = es[1] + 4 * eb.extent.height;
        os[0] = o->currentLocation.x + 4 * ob.corner.x;
        os[1] = o->currentLocation.y + 4 * ob.corner.y;
        oe[0] = os[0] + 4 * ob.extent.width;
        oe[1] = os[1] + 4 * ob.extent.height;
    } else {
        // With a radius, e shrinks to a single point and o becomes a square reaching radius to
        // each side.
        es[0] = e->currentLocation.x;
        es[1] = e->currentLocation.y;
        ee[0] = es[0] + 1;
        ee[1] = es[1] + 1;
        os[0] = o->currentLocation.x - radius;
        os[1] = o->currentLocation.y - radius;
        oe[0] = os[0] + 2 * radius;
        oe[1] = os[1] + 2 * radius;
    }
    int64_t entryNum[2], exitNum[2], den[2];
    bool moving[2];
    for (int k = 0; k < 2; ++k) {
        int32_t g, far;
        // Already overlapping on this axis: entry is at distance 0, and far is how much longer the
        // overlap lasts.
        if (os[k] < ee[k] && oe[k] > es[k]) {
            g = 0;
            far = r[k] >= 0 ? oe[k] - es[k] - 1 : ee[k] - os[k] - 1;
        } else if (os[k] >= ee[k]) {
            // The relative way needed to touch. An edge at 10 and a box starting at 30 need 21; if
            // the motion covers less, or goes the other way, they cannot meet.
            g = os[k] - ee[k] + 1;
            far = oe[k] - es[k] - 1;
            if (r[k] < g)
                return 0;
        } else {
            g = es[k] - oe[k] + 1;
            far = ee[k] - os[k] - 1;
            if (r[k] > -g)
                return 0;
        }
        const int32_t ar = r[k] < 0 ? -r[k] : r[k];
        // Capped at the way really covered, so the exit does not fall beyond the horizon.
        if (far > ar)
            far = ar;
        moving[k] = ar != 0;
        entryNum[k] = g;
        exitNum[k] = far;
        den[k] = ar;
    }
    uint32_t first, last;
    // No relative motion, and a gap on either axis would have returned above, so the boxes overlap
    // now.
    if (!moving[0] && !moving[1]) {
        first = last = 0;
    } else {
        int64_t enN, enD, exN, exD;
        if (moving[0] && moving[1]) {
            // The larger entry and the smaller exit, by cross-multiplying.
            if (entryNum[0] * den[1] >= entryNum[1] * den[0]) {
                enN = entryNum[0];
                enD = den[0];
            } else {
                enN = entryNum[1];
                enD = den[1];
            }
            if (exitNum[0] * den[1] <= exitNum[1] * den[0]) {
                exN = exitNum[0];
                exD = den[0];
            } else {
                exN = exitNum[1];
                exD = den[1];
            }
        } else {
            // The axis at rest overlaps throughout and sets no limit, so the moving one decides
            // alone.
            const int k = moving[0] ? 0 : 1;
            enN = entryNum[k];
            enD = den[k];
            exN = exitNum[k];
            exD = den[k];
        }
        // Turns a share of the way into frames: an entry at 21 of 42 units over 10 frames gives
        // frame 5.
        first = uint32_t(enN * horizon / enD);
        last = exN >= exD ? horizon - 1 : uint32_t(exN * horizon / exD);
    }
    // One axis has parted before the other meets, so the boxes pass each other.
    if (last < first)
        return 0;
    if (radius > 0)
        return uint16_t(first + 1);
    Velocity ev = e->velocity, ov = o->velocity;
    int32_t ex = e->currentLocation.x, ey = e->currentLocation.y;
    int32_t ox = o->currentLocation.x, oy = o->currentLocation.y;
    // Skip straight to the first possible frame, then go on frame by frame with the same velocity
    // copies, so their state carries over.
    if (first) {
        int32_t dx, dy;
        Velocity_advanceLong(&ev, &dx, &dy, first);
        ex += dx;
        ey += dy;
        Velocity_advanceLong(&ov, &dx, &dy, first);
        ox += dx;
        oy += dy;
    }
    for (uint32_t n = first + 1;; ++n) {
        int32_t dx, dy;
        CollisionControl a{}, b{};
        // Origins are taken before the advance and ends after it, so each test sweeps exactly one
        // frame.
        a.stamp.origin = Point{int16_t(ex >> 2), int16_t(ey >> 2)};
        b.stamp.origin = Point{int16_t(ox >> 2), int16_t(oy >> 2)};
        Velocity_advanceLong(&ev, &dx, &dy, 1);
        ex += dx;
        ey += dy;
        Velocity_advanceLong(&ov, &dx, &dy, 1);
        ox += dx;
        oy += dy;
        a.end = Point{int16_t(ex >> 2), int16_t(ey >> 2)};
        b.end = Point{int16_t(ox >> 2), int16_t(oy >> 2)};
        a.stamp.frame = e->collisionControl.stamp.frame;
        b.stamp.frame = o->collisionControl.stamp.frame;
        const int t = BattleFrameContact(&a, &b, 257);
        // A new element may start out touching the other, so contact on the very first step of the
        // first frame does not count.
        if (t && !(n == 1 && t == 1 && ((e->stateFlags | o->stateFlags) & EF_NEW)))
            return uint16_t(n);
        if (n >= last)
            return 0;
    }
}

// Fires a trial shot from a copy of the shooter and reports whether one of its elements would
// reach the target. The elements it creates are real and have to be freed.
int TestWeaponHit(Element* shooter, Element* target, int32_t range)
{
    StarShip* s = shooter->owner;
    if (!s || !s->descriptor || !s->descriptor->initWeapon)
        return 0;
    const BatchPrimitive& tp = DisplayPrimitives[target->primIndex];
    // Such a target gets a wider range. A range of 0, which asks for the pixel test, thereby
    // becomes a box test.
    if (tp.kind > 7 || IsBlackFill(tp))
        range += 160 << F();
    Element copy = *shooter;
    int32_t dx, dy;
    Velocity v = copy.velocity;
    Velocity_advanceLong(&v, &dx, &dy, 1);
    // The shot would leave one frame later, so the copy is moved to where the shooter will be.
    copy.currentLocation.x = int16_t(copy.currentLocation.x + dx);
    copy.currentLocation.y = int16_t(copy.currentLocation.y + dy);
    copy.nextLocation = copy.currentLocation;
    // The trial shot must not change the battle: no random draws (both
    // netplay machines replay every draw), and what the species changes
    // on the ship's records is put back.
    const uint32_t keptRandom = g_randomState;
    const StarShip keptShip = *s;
    Element* shot[MAX_WEAPON_ELEMENTS] = {};
    const int n = s->descriptor->initWeapon(&copy, shot);
    g_randomState = keptRandom;
    *s = keptShip;
    int hit = 0;
    for (int i = 0; i < n && i < MAX_WEAPON_ELEMENTS; ++i) {
        Element* w = shot[i];
        if (!w)
            continue;
        // After a hit the loop still runs on, because the remaining elements must be freed as
        // well.
        if (!hit) {
            // PredictCollision reads the current location, so a new shot first has to take over
            // its next state.
            if (w->stateFlags & EF_NEW)
                ApplyElementNextState(w);
            if (PredictCollision(w, target, w->lifeSpan, range))
                hit = 1;
        }
        FreeElement(w);
    }
    return hit;
}

// Steers by the filled record with the highest index, then looks for something to shoot, starting
// at that record and going down.
void ShipIntelligenceCommon(Element* copy, EvaluationRecord* records, int count)
{
    StarShip* s = copy->owner;
    ShipDescriptor* d = s->descriptor;
    bool shotOpen = false;
    // While the weapon is still counting down, the bit keeps its old value and no shot is tried.
    // Seeking weapons clear the bit but get no aimed test here.
    if (s->weaponCounter == 0) {
        s->inputBits &= uint8_t(~SHIP_WEAPON);
        shotOpen = !(d->shipFlags & SHIPF_SEEKING_WEAPON);
    }
    const int f = F();
    // The control settings make aiming stricter: half the range, or 0 for the exact pixel test.
    int32_t range = 160 << f;
    if (s->control & CONTROL_NO_RANGE)
        range = 0;
    else if (s->control & CONTROL_SHORT_RANGE)
        range = 80 << f;
    const bool maneuver = !(copy->turnWait && copy->thrustWait);
    int from = -1;
    for (int i = count - 1; i >= 0; --i) {
        EvaluationRecord* r = &records[i];
        if (!r->object)
            continue;
        // Recorded before the wait check, so a ship that can neither turn nor thrust may still
        // shoot.
        from = i;
        if (!maneuver)
            break;
        // A ship that is not agile does not dodge here. It tries to shoot the weapon down and
        // moves for crew instead, or for the enemy ship if there is no crew.
        if (i == ENEMY_WEAPON_INDEX && r->moveIntent != PURSUE && !(r->object->stateFlags & EF_CREW) && !Agile(d)) {
            if (shotOpen && r->moveIntent != AVOID && TestWeaponHit(copy, r->object, range)) {
                s->inputBits |= SHIP_WEAPON;
                shotOpen = false;
            }
            EvaluationRecord* alt = records[CREW_OBJECT_INDEX].object ? &records[CREW_OBJECT_INDEX]
                                                                       : &records[ENEMY_SHIP_INDEX];
            if (alt->object)
                Maneuver(copy, alt);
        } else {
            Maneuver(copy, r);
        }
        // One record steers each call; lower ones are left for the shot test.
        break;
    }
    if (!shotOpen || from < 0)
        return;
    for (int i = from; i >= 0; --i) {
        EvaluationRecord* r = &records[i];
        if (!r->object)
            continue;
        if (i == ENEMY_WEAPON_INDEX && r->moveIntent != AVOID) {
            if (TestWeaponHit(copy, r->object, range)) {
                s->inputBits |= SHIP_WEAPON;
                return;
            }
        } else if (i == ENEMY_SHIP_INDEX) {
            if (TestWeaponHit(copy, r->object, range))
                s->inputBits |= SHIP_WEAPON;
        }
    }
}

uint8_t ShipIntelligence(PlayerInputContext*, StarShip* ship)
{
    ShipDescriptor* d = ship->descriptor;
    Element* e = ship->element;
    if (!d || !e)
        return 0;
    // Worked out at the first use and kept in the descriptor.
    if (d->maneuverability == 0)
        d->maneuverability = ComputeManeuverability(d->maxThrust, d->thrustIncrement, d->turnWait, d->thrustWait);
    if (d->crew == 0 || DisplayPrimitives[e->primIndex].kind == PRIM_NOT_DRAWN)
        return 0;
    if (ship->control & CONTROL_HANDICAP_SPECIAL)
        ++ship->specialCounter;
    // Steering moves and turns this copy, so the battle's own element is not advanced here.
    Element copy = *e;
    EvaluationRecord records[EVALUATION_COUNT];
    for (EvaluationRecord& r : records)
        r = EvaluationRecord{nullptr, 0, 0xFFFF, NO_MOVEMENT};
    const int f = F();
    const bool agile = Agile(d);
    const bool agileOrbit = d->maxThrust == d->thrustIncrement && agile;
    // Bits are cleared once their wait has run out; until then the last choice stays in force.
    if (copy.turnWait == 0)
        ship->inputBits &= uint8_t(~(SHIP_LEFT | SHIP_RIGHT));
    if (copy.thrustWait == 0)
        ship->inputBits &= uint8_t(~SHIP_THRUST);
    const bool busy = copy.turnWait != 0 && copy.thrustWait != 0;
    const ArenaSize a = GetArenaSize();
    const uint16_t savedFacing = ship->facing;
    for (Element* n = FirstElement(); n; n = NextElement(n)) {
        // These tests mirror SkipPair: what cannot collide with the ship is no concern of the
        // pilot.
        if (n == e || (n->stateFlags & (EF_DYING | EF_NO_COLLIDE)))
            continue;
        if ((n->stateFlags & EF_HIT) && (copy.stateFlags & EF_HIT))
            continue;
        if (n->owner == copy.owner && (n->stateFlags & EF_NO_KIN_COLLIDE) && (copy.stateFlags & EF_NO_KIN_COLLIDE))
            continue;
        if (n->mass == 0 && copy.mass == 0)
            continue;
        // The difference runs from the ship to n; where the opposite direction is needed below,
        // both parts are negated.
        const int32_t dx = WrapDelta(int32_t(n->nextLocation.x) - copy.nextLocation.x, a.width);
        const int32_t dy = WrapDelta(int32_t(n->nextLocation.y) - copy.nextLocation.y, a.height);
        const uint32_t sq = uint32_t(dx * dx + dy * dy);
        const int32_t root = IntSqrt(sq);
        // Distance in steps of 64 world units, made independent of the resolution: 640 at factor 0
        // gives 10.
        const int32_t dist = (root >> 6) >> f;
        if (n->mass > IMMOVABLE_MASS) {
            if (busy)
                continue;
            // The less nimble the ship, the further ahead it looks: 16, 32 or 48 frames.
            const int u = agileOrbit ? 16 : (d->maneuverability > (45 << (2 * f)) ? 32 : 48);
            Rect fb{};
            if (d->shipFrames[0])
                GetFrameBounds(d->shipFrames[0], &fb);
            const int sz = fb.extent.width + fb.extent.height;
            // The radius grows with the ship's size. At factor 0 with width plus height 20, it is
            // (30 + 60) * 4 = 360.
            const uint16_t c = PredictCollision(n, &copy, uint16_t(u), ((30 << f) + 3 * sz) * 4);
            // Already within the outer radius, outside the inner one and not about to sink toward
            // the mass: this passes for an orbit, so no record is made and thrust may be put off.
            if (c == 1 && PredictCollision(n, &copy, 1, ((35 << f) + sz) * 4) == 0 &&
                PredictCollision(n, &copy, uint16_t(2 * u), ((40 << f) + sz) * 4) <= 1) {
                if (!agileOrbit && copy.velocity.vectorY != 0)
                    ++copy.thrustWait;
            } else if (c) {
                records[GRAVITY_MASS_INDEX] =
                    EvaluationRecord{n, AngleFromDelta(-dx, -dy), c, uint32_t(agileOrbit ? 1 : 2)};
            }
        } else if (n->stateFlags & EF_SHIP) {
            // The nearest enemy ship wins; at equal distance the later one in the list replaces
            // the earlier.
            if (dist > records[ENEMY_SHIP_INDEX].urgency)
                continue;
            int32_t urgency = root >> 6;
            // Raised before the shift, so a higher resolution can still give 0, which Maneuver
            // turns into 1.
            if (urgency < 1)
                urgency = 1;
            urgency >>= f;
            uint32_t state = PURSUE;
            ShipDescriptor* ed = n->owner && n->owner->descriptor ? n->owner->descriptor : nullptr;
            if (!busy && n->mass <= 10 && ed) {
                // A long range makes keeping away worthwhile. In the middle range the ship still
                // closes in if the enemy both outranges and outruns it.
                if (d->weaponRange >= (4000 << f)) {
                    state = ENTICE;
                } else if (d->weaponRange > (200 << f)) {
                    if (ed->weaponRange < (4000 << f) || !(ed->shipFlags & SHIPF_SEEKING_WEAPON))
                        state = ENTICE;
                    if (d->weaponRange < ed->weaponRange && d->maxThrust < ed->maxThrust)
                        state = PURSUE;
                }
            }
            const uint16_t facing = n->owner ? uint16_t(4 * n->owner->facing) : 0;
            records[ENEMY_SHIP_INDEX] = EvaluationRecord{n, facing, uint16_t(urgency), state};
            // The enemy's shot is tried with the pixel test. If it would hit, urgency 1 keeps the
            // weapon elements found later from replacing this record.
            if (ed && (ed->shipFlags & SHIPF_IMMEDIATE_WEAPON) && TestWeaponHit(n, &copy, 0))
                records[ENEMY_WEAPON_INDEX] = EvaluationRecord{n, facing, 1, AVOID};
        } else if (!n->owner && !(n->stateFlags & EF_TIMED)) {
            // Objects without an owner or a life limit compete by distance for this record.
            if (dist < records[FIRST_EMPTY_INDEX].urgency)
                records[FIRST_EMPTY_INDEX] = EvaluationRecord{n, n->velocity.travelAngle, uint16_t(dist), PURSUE};
        } else if (((n->stateFlags & EF_CREW) && n->side == copy.side &&
                    (!(n->stateFlags & EF_NO_KIN_COLLIDE) || n->preprocess == CrewPodPreprocess)) ||
                   (n->preprocess == CrewPodPreprocess && (n->stateFlags & EF_CREW))) {
            const int32_t dd = dist < 1 ? 1 : dist;
            // Crew is fetched while the enemy ship is far enough off; at medium distance, just
            // crew that targets this ship. An enemy later in the list has not been seen yet and
            // counts as farthest.
            if (records[CREW_OBJECT_INDEX].urgency > 1 && dd < records[CREW_OBJECT_INDEX].urgency &&
                (records[ENEMY_SHIP_INDEX].urgency > 32 ||
                 (records[ENEMY_SHIP_INDEX].urgency > 8 && n->target == e)))
                records[CREW_OBJECT_INDEX] = EvaluationRecord{n, 0, uint16_t(dd), PURSUE};
        } else if (n->side != copy.side && n->owner && n->lifeSpan &&
                   records[ENEMY_WEAPON_INDEX].urgency > 1) {
            ShipDescriptor* od = n->owner->descriptor;
            if (!od)
                continue;
            // The image set tells whether the shot came from the special or the main weapon, and
            // so which seeking flag applies.
            const bool usesSpecial = n->currentImages == od->specialFrames;
            const bool homing = ((od->shipFlags & SHIPF_SEEKING_WEAPON) && !usesSpecial) ||
                                ((od->shipFlags & SHIPF_SEEKING_SPECIAL) && usesSpecial);
            if (!homing) {
                if (ship->control & CONTROL_NO_RANGE) {
                    // For a shot that flies straight, the predicted frame of the hit is its
                    // urgency, so the soonest hit wins.
                    const uint16_t c = PredictCollision(n, &copy, n->lifeSpan, 160 << f);
                    if (c && c <= records[ENEMY_WEAPON_INDEX].urgency)
                        records[ENEMY_WEAPON_INDEX] = EvaluationRecord{n, n->velocity.travelAngle, c, AVOID};
                }
            } else if (((n->stateFlags & (EF_TIMED | EF_CREW)) || d->maxThrust <= (32 << f)) &&
                       ((n->velocity.travelAngle - AngleFromDelta(-dx, -dy) + 16) & 63) <= 32 && dist <= 20 &&
                       dist < records[ENEMY_WEAPON_INDEX].urgency) {
                // Taken if it travels within a quarter turn of the direction to the ship and is no
                // more than 20 distance steps away.
                records[ENEMY_WEAPON_INDEX] =
                    EvaluationRecord{n, n->velocity.travelAngle, uint16_t(dist == 0 ? 1 : dist), ENTICE};
            }
        }
    }
    if (d->intelligence)
        d->intelligence(&copy, records, 4);
    // Steering changed the real facing to plan ahead; what leaves this function is the input
    // alone.
    ship->facing = savedFacing;
    uint8_t input = 0;
    // If both bits were set, left would win.
    if (ship->inputBits & SHIP_LEFT)
        input |= BATTLE_LEFT;
    else if (ship->inputBits & SHIP_RIGHT)
        input |= BATTLE_RIGHT;
    if (ship->inputBits & SHIP_THRUST)
        input |= BATTLE_THRUST;
    if (ship->inputBits & SHIP_WEAPON)
        input |= BATTLE_WEAPON;
    if (ship->inputBits & SHIP_SPECIAL)
        input |= BATTLE_SPECIAL;
    return input;
}
