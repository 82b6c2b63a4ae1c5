/*
 * Finds which battle elements touch within a step and settles the contact. World locations are
 * four times as fine as the pixel places held in a CollisionControl, so the code keeps converting
 * between the two. TestElementCollisions walks the element list for one element, sweeps each pair
 * through BattleFrameContact, looks for earlier contacts by calling itself, then runs the
 * collision callbacks and, for untimed pairs, Bounce. EF_HIT is the shared signal that a contact
 * counted. Gravity and the placement test walk the same list on their own and leave those
 * callbacks alone.
 */
#include "game/battle/collision.h"

#include "core/runtime/utils.h"
#include "core/startup/startup_globals.h"
#include "game/battle/damage.h"
#include "game/battle/element.h"
#include "game/battle/starship.h"
#include "graphics/drawing/frame_contact.h"
#include "graphics/frames/context.h"
#include "graphics/frames/drawable.h"

namespace {

// Created on the first pair that gets past the box check, then reused for every later test.
GraphicsContext* g_collisionContext = nullptr;

// The shift rounds down, also below zero: 43 gives 10 and -1 gives -1. The low two bits are lost,
// so going to pixels and back can change a location.
Point Quarter(Point p) { return Point{int16_t(p.x >> 2), int16_t(p.y >> 2)}; }

// The contact test leaves the place of contact in end. Unless it is reset from nextLocation, the
// next pair would be swept along a shortened path.
void RestoreEnd(Element* e) { e->collisionControl.end = Quarter(e->nextLocation); }

void MoveToContact(Element* e, Point contact)
{
    // Origin and end become the same point, so later tests in this step see the element standing
    // still. Contact 10 gives nextLocation 40, which quarters back to 10.
    e->collisionControl.stamp.origin = contact;
    e->nextLocation = Point{int16_t(contact.x * 4), int16_t(contact.y * 4)};
    e->collisionControl.end = Quarter(e->nextLocation);
}

// Undoes a new image that made the two overlap (step 4.3).
void UndoNewImage(Element* e)
{
    // Same frame number but another frame means that the image set changed, so the old frame and
    // its set come back together.
    if (e->currentFrame && e->nextFrame && GetFrameNumber(e->currentFrame) == GetFrameNumber(e->nextFrame)) {
        if (e->currentFrame != e->nextFrame) {
            e->nextFrame = e->currentFrame;
            e->nextImages = e->currentImages;
            if (e->lifeSpan > 1)
                e->lifeSpan = 1;
        }
    } else if (e->nextFrame && e->currentFrame) {
        // The number changed: keep the next image set but return to the old number. If the sets
        // differ too, a second contact lands in the branch above and restores the old set.
        e->nextFrame = GetFrameAt(e->nextFrame, uint16_t(GetFrameNumber(e->currentFrame)));
    }
    CollisionControl& c = e->collisionControl;
    // The sweep must start again from the current location with the restored frame, because the
    // contact test is about to be repeated.
    c.stamp.origin = Quarter(e->currentLocation);
    c.end = Quarter(e->nextLocation);
    c.stamp.frame = CollisionFrameOf(e->nextImages, e->nextFrame);
    // A ship's facing is its frame number, so undoing a turn of the image must undo the turn of
    // the ship as well.
    if ((e->stateFlags & EF_SHIP) && e->owner && e->nextFrame)
        e->owner->facing = uint16_t(GetFrameNumber(e->nextFrame));
}

bool SkipPair(const Element* e, const Element* o)
{
    const uint16_t ef = e->stateFlags, of = o->stateFlags;
    if (o == e || (of & (EF_DYING | EF_NO_COLLIDE)))
        return true;
    // Both have already been stopped in this step, so another contact between them would change
    // nothing more.
    if ((ef & EF_HIT) && (of & EF_HIT))
        return true;
    if ((ef & EF_NO_KIN_COLLIDE) && (of & EF_NO_KIN_COLLIDE) && e->owner == o->owner)
        return true;
    if (e->mass == 0 && o->mass == 0)
        return true;
    // A new element with more than one frame to live sits out its first step if either of the pair
    // is timed. The two flags may belong to different elements.
    if (((ef | of) & EF_TIMED) &&
        (((ef & EF_NEW) && e->lifeSpan > 1) || ((of & EF_NEW) && o->lifeSpan > 1)))
        return true;
    return false;
}

// Takes the shorter way round a wrapping arena: with a span of 1000, 700 becomes -300 and -700
// becomes 300. Exactly half the span stays as it is. One correction suffices for places within one
// span.
int32_t WrapDelta(int32_t d, int32_t span)
{
    if (d < 0 && -d > span / 2)
        d += span;
    else if (d > span / 2)
        d -= span;
    return d;
}

void PushAway(Element* e, int32_t c, int push)
{
    // Angles run 64 to the circle and the table has 14 fraction bits; adding 16, a quarter turn,
    // gives the x part.
    Velocity_addComponents(&e->velocity, (c * SineTable[(push + 16) & 63]) >> 14, (c * SineTable[push & 63]) >> 14);
    int32_t x, y;
    Velocity_getComponentsLong(&e->velocity, &x, &y);
    // Too slow a result is replaced by a speed of 127 along the push, so that the two part.
    // PredictCollision treats 32 as one world unit a frame, which makes this just under one pixel
    // a frame.
    if ((x < 0 ? -x : x) + (y < 0 ? -y : y) <= 127)
        Velocity_setComponents(&e->velocity, (SineTable[(push + 16) & 63] * 127) >> 14,
                               (SineTable[push & 63] * 127) >> 14);
}

void BounceOne(Element* e, int32_t w, int massSum, int push)
{
    if (e->mass >= IMMOVABLE_MASS)
        return;
    if ((e->stateFlags & EF_SHIP) && e->owner) {
        e->owner->statusFlags &= uint16_t(~(SHIP_AT_MAX_SPEED | SHIP_BEYOND_MAX_SPEED));
        // Bounce sets EF_STUCK before coming here, so a ship caught in a standing contact keeps
        // its controls. Others wait at least one frame to turn, and a thrust wait of up to 2 grows
        // by 3.
        if (!(e->stateFlags & EF_STUCK)) {
            if (e->turnWait < 1)
                e->turnWait = 1;
            if (e->thrustWait <= 2)
                e->thrustWait = uint8_t(e->thrustWait + 3);
        }
    }
    // w holds both masses, so this leaves v times the other's share of the total. Masses 2 and 6
    // with v 80 give w 960: the lighter gets 960 / 16 = 60, the heavier 960 / 48 = 20.
    const int32_t c = int16_t(w / (massSum * int32_t(e->mass)));
    PushAway(e, c, push);
}

}  // namespace

// The box a frame covers on its whole way: every place of the sweep lies
// inside it. The contact test moves 2^factor pixels a step, so the sweep
// reaches that many times the distance from start to end.
static bool SweptBox(const CollisionControl* c, int32_t box[4])
{
    const Frame* f = c->stamp.frame;
    // Without a frame there is no box, and the caller goes on to the full contact test.
    if (!f)
        return false;
    const int32_t x0 = c->stamp.origin.x - f->hotSpot.x, y0 = c->stamp.origin.y - f->hotSpot.y;
    const int32_t x1 = x0 + (int32_t(c->end.x - c->stamp.origin.x) << ResolutionFactor);
    const int32_t y1 = y0 + (int32_t(c->end.y - c->stamp.origin.y) << ResolutionFactor);
    box[0] = x0 < x1 ? x0 : x1;
    box[1] = y0 < y1 ? y0 : y1;
    box[2] = (x0 > x1 ? x0 : x1) + f->extent.width;
    box[3] = (y0 > y1 ? y0 : y1) + f->extent.height;
    return true;
}

int BattleFrameContact(CollisionControl* a, CollisionControl* b, int limit)
{
    // Sweeps whose boxes never meet cannot touch: most pairs of a crowded
    // arena end here instead of being stepped through.
    int32_t ba[4], bb[4];
    // Boxes that merely share an edge count as apart, since the far edge lies one past the last
    // pixel.
    if (SweptBox(a, ba) && SweptBox(b, bb) &&
        (ba[2] <= bb[0] || bb[2] <= ba[0] || ba[3] <= bb[1] || bb[3] <= ba[1])) {
        a->time = b->time = 0;
        return 0;
    }
    if (!g_collisionContext)
        g_collisionContext = CreateGraphicsContext();
    GraphicsContext* old = SetGraphicsContext(g_collisionContext);
    const int t = FindFrameContact(a, b, limit);
    SetGraphicsContext(old);
    return t;
}

void DestroyElement(Element* e)
{
    DoDamage(e, e->hitPoints);
    if (e->owner)
        ClearTargetReferences(e);
    // The flags are set before the death callback runs, and EF_DYING makes SkipPair pass over the
    // element from then on.
    e->stateFlags |= EF_DYING | EF_HIT;
    if (e->death)
        e->death(e);
}

// Returns EF_HIT if e was hit and 0 if not. Contacts later than timeLimit are ignored. Elements
// without a doneMask flag are preprocessed first, because the sweep needs their next location.
uint16_t TestElementCollisions(Element* start, Element* e, int timeLimit, uint16_t doneMask)
{
    for (Element* o = start; o;) {
        if (!(o->stateFlags & doneMask))
            PreProcessElement(o);
        Element* next = NextElement(o);
        if (SkipPair(e, o)) {
            o = next;
            continue;
        }
        const uint16_t eFlags = e->stateFlags, oFlags = o->stateFlags;
        int t = BattleFrameContact(&e->collisionControl, &o->collisionControl, timeLimit);
        // A result of 1 means that the two overlap from the first step. A new image may be the
        // cause, so the images are undone and the pair tested again until the overlap goes or no
        // image is left to undo.
        while (t == 1 && !((e->stateFlags | o->stateFlags) & EF_TIMED)) {
            if (eFlags & EF_HIT) {
                // Already hit: test o standing still over one step.
                const Point keepStart = o->collisionControl.stamp.origin;
                o->collisionControl.stamp.origin = Quarter(o->nextLocation);
                o->collisionControl.end = Quarter(o->nextLocation);
                const int still = BattleFrameContact(&e->collisionControl, &o->collisionControl, 1);
                o->collisionControl.stamp.origin = keepStart;
                if (!still) {
                    t = 0;
                    break;
                }
            }
            if (e->currentFrame == e->nextFrame && o->currentFrame == o->nextFrame) {
                // A new element may not appear inside another.
                if (oFlags & EF_NEW) {
                    DestroyElement(o);
                    if (eFlags & EF_NEW) {
                        DestroyElement(e);
                        return EF_HIT;
                    }
                } else if (eFlags & EF_NEW) {
                    DestroyElement(e);
                    return EF_HIT;
                }
                // Two old elements that overlap with unchanged images are let through as if apart,
                // so they can move out of each other.
                t = 0;
                break;
            }
            UndoNewImage(e);
            UndoNewImage(o);
            t = BattleFrameContact(&e->collisionControl, &o->collisionControl, timeLimit);
        }
        if (t == 0) {
            RestoreEnd(e);
            RestoreEnd(o);
            o = next;
            continue;
        }
        const Point eContactRaw = e->collisionControl.end, oContactRaw = o->collisionControl.end;
        // The callbacks get these copies by pointer and may change them; the raw points still say
        // where to stop the elements.
        Point eContact = eContactRaw, oContact = oContactRaw;
        RestoreEnd(e);
        RestoreEnd(o);
        // Either one may meet something else before step t, so both are tested with a limit of t -
        // 1: for t = 5, contacts up to step 4 count. If one is found, this pair's contact is
        // dropped.
        if (t > 1) {
            if (!(eFlags & EF_HIT) && TestElementCollisions(NextElement(o), e, t - 1, doneMask)) {
                o = next;
                continue;
            }
            if (!(oFlags & EF_HIT) &&
                TestElementCollisions((oFlags & EF_NEW) ? FirstElement() : NextElement(e), o, t - 1, doneMask)) {
                o = next;
                continue;
            }
        }
        // Read again here, since the nested tests may have set EF_HIT after eFlags and oFlags were
        // taken.
        const uint16_t eBefore = e->stateFlags, oBefore = o->stateFlags;
        // When o is a ship its callback runs first, otherwise e's does.
        if (o->stateFlags & EF_SHIP) {
            if (o->collision)
                o->collision(o, &oContact, e, &eContact);
            if (e->collision)
                e->collision(e, &eContact, o, &oContact);
        } else {
            if (e->collision)
                e->collision(e, &eContact, o, &oContact);
            if (o->collision)
                o->collision(o, &oContact, e, &eContact);
        }
        if ((o->stateFlags & EF_HIT) && !(oBefore & EF_HIT))
            MoveToContact(o, oContactRaw);
        if (e->stateFlags & EF_HIT) {
            // An element that was already hit keeps its first contact place and does not bounce
            // again.
            if (eBefore & EF_HIT)
                return EF_HIT;
            MoveToContact(e, eContactRaw);
            if (!((eBefore | oBefore) & EF_TIMED)) {
                Bounce(e, o);
                // After the bounce both are checked against the whole list at their new places.
                // The recursion ends because pairs in which both are hit are skipped.
                TestElementCollisions(FirstElement(), e, 257, doneMask);
                TestElementCollisions(FirstElement(), o, 257, doneMask);
            }
            return EF_HIT;
        }
        if (e->stateFlags & (EF_DYING | EF_NO_COLLIDE)) {
            // The callback removed e without marking a hit; the flag tells the caller to stop
            // using it.
            e->stateFlags |= EF_HIT;
            return EF_HIT;
        }
        o = next;
    }
    return e->stateFlags & EF_HIT;
}

void Bounce(Element* e, Element* o)
{
    // The angle from o to e, along which e must go to get away from o.
    const int a = AngleFromDelta(int16_t(e->nextLocation.x - o->nextLocation.x),
                                 int16_t(e->nextLocation.y - o->nextLocation.y));
    int32_t ex, ey, ox, oy;
    Velocity_getComponentsLong(&e->velocity, &ex, &ey);
    Velocity_getComponentsLong(&o->velocity, &ox, &oy);
    const int ae = e->velocity.travelAngle, ao = o->velocity.travelAngle;
    const int g = AngleFromDelta(ex - ox, ey - oy);
    const int32_t h = IntSqrt(uint32_t((ex - ox) * (ex - ox) + (ey - oy) * (ey - oy)));
    int me, mo, i;
    const int rel = (g - a) & 63;
    // The relative motion already leads e away from o or across, so the line between them is no
    // guide. Each is pushed against its own travel, with the 32 that a head-on approach would
    // have.
    if (rel < 17 || rel > 47) {
        me = ae + 32;
        mo = ao + 32;
        i = 32;
    } else {
        // The two approach: with a = 10 and g = 42, rel is 32, e is pushed along 10 and o along
        // 42.
        me = a;
        mo = (a + 32) & 63;
        i = rel;
    }
    if (e->currentLocation.x == e->nextLocation.x && e->currentLocation.y == e->nextLocation.y &&
        o->currentLocation.x == o->nextLocation.x && o->currentLocation.y == o->nextLocation.y) {
        // Both were stuck before and still have not moved. Dropping their speed and turning the
        // push by 24 instead of 32 breaks the repeated contact.
        if ((e->stateFlags & EF_STUCK) && (o->stateFlags & EF_STUCK)) {
            Velocity_clear(&e->velocity);
            Velocity_clear(&o->velocity);
            me = ae + 24;
            mo = ao + 24;
        }
        e->stateFlags |= EF_HIT | EF_STUCK;
        o->stateFlags |= EF_HIT | EF_STUCK;
    }
    const int32_t v = (2 * h * SineTable[i & 63]) >> 14;
    const int32_t w = v * e->mass * o->mass;
    const int massSum = e->mass + o->mass;
    if (massSum == 0)
        return;
    BounceOne(e, w, massSum, me);
    BounceOne(o, w, massSum, mo);
}

// Works in two ways. A heavy element pulls each light one in range and gets 0; for a light one the
// walk merely reports 1 if a heavy one is in range.
int ApplyGravityWells(Element* e)
{
    const bool heavy = !(e->stateFlags & (EF_DYING | EF_NO_COLLIDE)) && e->mass >= IMMOVABLE_MASS;
    const ArenaSize a = GetArenaSize();
    const int32_t range = 255 << ResolutionFactor;
    for (Element* n = FirstElement(); n; n = NextElement(n)) {
        if (n == e || (n->stateFlags & (EF_DYING | EF_NO_COLLIDE)))
            continue;
        const bool nHeavy = n->mass >= IMMOVABLE_MASS;
        if (nHeavy == heavy)
            continue;
        // Both places must come from the same moment, so e's progress through the step decides for
        // the two.
        const bool usesNext = (e->stateFlags & EF_PRE_DONE) != 0;
        const Point ep = usesNext ? e->nextLocation : e->currentLocation;
        const Point np = usesNext ? n->nextLocation : n->currentLocation;
        const int32_t dx = WrapDelta(int32_t(ep.x) - np.x, a.width);
        const int32_t dy = WrapDelta(int32_t(ep.y) - np.y, a.height);
        const int32_t gx = uint16_t((dx < 0 ? -dx : dx) >> 2), gy = uint16_t((dy < 0 ? -dy : dy) >> 2);
        // The larger side is checked first, which keeps the squares small enough for 32 bits.
        if ((gx > gy ? gx : gy) > range || gx * gx + gy * gy > range * range)
            continue;
        if (!heavy)
            return 1;
        // The difference runs from n to e, so the push goes toward the heavy element.
        const int angle = AngleFromDelta(dx, dy);
        const int32_t pull = 32 << ResolutionFactor;
        Velocity_addComponents(&n->velocity, (pull * SineTable[(angle + 16) & 63]) >> 14,
                               (pull * SineTable[angle & 63]) >> 14);
        if ((n->stateFlags & EF_SHIP) && n->owner) {
            n->owner->statusFlags |= SHIP_IN_GRAVITY_WELL;
            // The pull changes the speed, so the mark no longer holds. ThrustToward reads the well
            // flag and lets a ship thrust on.
            n->owner->statusFlags &= uint16_t(~SHIP_AT_MAX_SPEED);
        }
    }
    return 0;
}

int ElementOverlapsAny(Element* e)
{
    CollisionControl self{};
    self.stamp.origin = Quarter(e->currentLocation);
    // Origin and end are equal, so this is a test at rest.
    self.end = self.stamp.origin;
    self.stamp.frame = CollisionFrameOf(e->currentImages, e->currentFrame);
    for (Element* o = FirstElement(); o; o = NextElement(o)) {
        if (o == e)
            continue;
        // A dying or non-colliding ship still blocks the place, unlike other elements with those
        // flags.
        if ((o->stateFlags & (EF_DYING | EF_NO_COLLIDE)) && !(o->stateFlags & EF_SHIP))
            continue;
        CollisionControl other{};
        other.stamp.origin = Quarter(o->currentLocation);
        other.end = other.stamp.origin;
        other.stamp.frame = CollisionFrameOf(o->currentImages, o->currentFrame);
        if (BattleFrameContact(&self, &other, 257))
            return 1;
    }
    return 0;
}
