/*
 * Creates laser and missile elements, settles what a weapon's contact does, and turns a facing
 * towards the nearest enemy ship. Weapon data rides in general element fields: mass holds the
 * damage and thrustWait the blast offset, which ResolveWeaponHit reads back on contact. Display
 * pixels become world units by a factor of 4, and velocities count 1/32 of a world unit. A circle
 * has 16 facings or 64 angles. The spawn functions return their element without linking it, while
 * a blast is appended to DisplayList here.
 */
#include "game/battle/weapon.h"

#include "core/runtime/random.h"
#include "core/startup/startup_globals.h"
#include "game/battle/battle_panel_hooks.h"
#include "game/battle/collision.h"
#include "game/battle/damage.h"
#include "game/battle/element.h"
#include "game/battle/ship_descriptor.h"
#include "game/battle/space_graphics.h"
#include "game/battle/starship.h"
#include "game/battle/battle_sounds.h"
#include "game/state/game_sound.h"
#include "graphics/frames/drawable.h"

namespace {

// TrackNearestEnemy passes over a ship drawn this way, so opaque black hides it from a seeker that
// is still choosing its target.
bool IsBlackFill(const BatchPrimitive& p)
{
    return p.kind == PRIM_STAMPFILL && p.colour.r == 0 && p.colour.g == 0 && p.colour.b == 0 && p.colour.a == 0xFF;
}

// The pointers are tested before the crew is read, so an element without an owner or descriptor
// counts as dead.
bool ShipAlive(const Element* x)
{
    return x->lifeSpan != 0 && x->owner && x->owner->descriptor && x->owner->descriptor->crew != 0;
}

// Gives the shorter way round a wrapping arena. With a span of 1000, -700 becomes 300 and 600
// becomes -400, while exactly half the span stays as it is.
int32_t WrapDelta(int32_t d, int32_t span)
{
    if (d < 0 && -d > span / 2)
        d += span;
    else if (d > span / 2)
        d -= span;
    return d;
}

// Marks drawn at random inside a status picture give up after this many
// tries; the draws are the same on both netplay machines.
constexpr int kMaxMarkTries = 256;

}  // namespace

Element* SpawnLaser(const LaserSpec* spec)
{
    Element* e = AllocElement();
    if (!e)
        return nullptr;
    e->side = spec->side;
    e->stateFlags = uint16_t(spec->flags | EF_NEW | EF_TIMED);
    e->lifeSpan = 1;
    e->hitPoints = 1;
    e->mass = 1;
    // ResolveWeaponHit reads this as the blast offset, so a laser's blast sits one display pixel
    // further along its travel.
    e->thrustWait = 1;
    e->collision = OnWeaponCollision;
    const int a = FacingToAngle(spec->facing);
    e->currentLocation.x = int16_t(spec->origin.x + VectorX(a, spec->offset * 4));
    e->currentLocation.y = int16_t(spec->origin.y + VectorY(a, spec->offset * 4));
    BatchPrimitive& p = DisplayPrimitives[e->primIndex];
    p.kind = PRIM_LINE;
    p.colour = spec->colour;
    e->currentImages = &StarsFrame;
    e->currentFrame = LastStarFrame();
    // The velocity is the line itself: it reaches from the shifted start to origin plus delta.
    // With origin 1000, a shift of 40 and delta 400, the x part is 32 * 360.
    Velocity_setComponents(&e->velocity, 32 * (spec->origin.x + spec->deltaX - e->currentLocation.x),
                           32 * (spec->origin.y + spec->deltaY - e->currentLocation.y));
    return e;
}

Element* SpawnMissile(const MissileSpec* spec)
{
    Element* e = AllocElement();
    if (!e)
        return nullptr;
    e->hitPoints = spec->hitPoints;
    e->stateFlags = uint16_t(spec->flags | EF_NEW | EF_TIMED);
    e->lifeSpan = spec->lifeSpan;
    e->side = spec->side;
    e->mass = uint8_t(spec->damage);
    DisplayPrimitives[e->primIndex].kind = PRIM_STAMP;
    e->currentImages = spec->images;
    e->currentFrame = spec->images && spec->images[0] ? GetFrameAt(spec->images[0], spec->imageIndex) : nullptr;
    e->preprocess = spec->preprocess;
    e->collision = OnWeaponCollision;
    e->thrustWait = uint8_t(spec->blastOffset);
    const int a = FacingToAngle(spec->facing);
    e->currentLocation.x = int16_t(spec->origin.x + VectorX(a, spec->offset * 4));
    e->currentLocation.y = int16_t(spec->origin.y + VectorY(a, spec->offset * 4));
    const int32_t vx = VectorX(a, spec->speed * 32), vy = VectorY(a, spec->speed * 32);
    Velocity_setComponents(&e->velocity, vx, vy);
    // Steps back by one frame's travel, so that the first move brings the missile to its offset
    // point. The shift by 5 undoes the factor of 32 in the velocity.
    e->currentLocation.x = int16_t(e->currentLocation.x - (vx >> 5));
    e->currentLocation.y = int16_t(e->currentLocation.y - (vy >> 5));
    return e;
}

void OnWeaponCollision(Element* weapon, Point* contactPoint, Element* other, Point*)
{
    ResolveWeaponHit(weapon, contactPoint, other);
}

// Returns the new blast, or null when the weapon had already hit, when it outlives the contact, or
// when no element is free. In the last case the weapon is spent all the same.
Element* ResolveWeaponHit(Element* w, Point* contactPoint, Element* o)
{
    // A weapon in contact with several elements deals its damage until EF_HIT is set, and no
    // longer.
    if (w->stateFlags & EF_HIT)
        return nullptr;
    const int d = w->mass;
    const bool oWeapon = (o->stateFlags & EF_TIMED) != 0;
    if (d > 0 && (oWeapon || o->lifeSpan == 1)) {
        DoDamage(o, d);
        if (o->hitPoints)
            w->stateFlags |= EF_HIT;
    }
    // Against another weapon, this one flies on if the other is already spent or deals less damage
    // than it has hit points: with 3 hit points it survives a damage of 2 but not of 3.
    if (oWeapon && ((o->stateFlags & EF_HIT) || o->mass < w->hitPoints))
        return nullptr;
    // Heavier hits pick a later sound, up to 5: damage 1 gives 2, damage 4 gives 4, and 6 or more
    // gives 5.
    if (d > 0)
        QueueBattleSound(BattleSounds, d / 2 + 2 < 5 ? d / 2 + 2 : 5, o);
    w->lifeSpan = 0;
    w->hitPoints = 0;
    w->stateFlags |= EF_HIT | EF_NO_COLLIDE;
    if (DisplayPrimitives[w->primIndex].kind != PRIM_LINE)
        w->stateFlags |= EF_DYING;
    Element* b = AllocElement();
    if (!b)
        return nullptr;
    AppendLink(&DisplayList, &b->link);
    b->stateFlags = EF_NEW | EF_TIMED | EF_NO_COLLIDE;
    b->side = w->side;
    DisplayPrimitives[b->primIndex].kind = PRIM_STAMP;
    // Contact points come in display pixels and element locations are in world units, hence the
    // factor of 4.
    b->currentLocation = Point{int16_t(contactPoint->x * 4), int16_t(contactPoint->y * 4)};
    const int ta = w->velocity.travelAngle;
    const int blastOffset = w->thrustWait;
    if (blastOffset) {
        b->currentLocation.x = int16_t(b->currentLocation.x + VectorX(ta, 4 * blastOffset));
        b->currentLocation.y = int16_t(b->currentLocation.y + VectorY(ta, 4 * blastOffset));
    }
    Frame* own = w->currentImages && w->currentImages[0] ? w->currentImages[0] : nullptr;
    // An image set with more than 16 frames brings its own blast from frame 16 on. With 20 frames
    // the blast starts at 16 and lives 4 frames.
    if (own && CountFrames(own) > 16 && DisplayPrimitives[w->primIndex].kind != PRIM_LINE) {
        b->preprocess = StepElementAnimation;
        b->turnWait = b->thrustWait = 0;
        b->lifeSpan = uint16_t(CountFrames(own) - 16);
        b->currentImages = w->currentImages;
        b->currentFrame = GetFrameAt(own, 16);
    } else {
        b->currentImages = BlastFrames;
        b->lifeSpan = 2;
        // Picks one of eight frames from the reverse of the travel angle; 34 is half a turn plus 2
        // for rounding. Angle 0 gives frame 4, angle 8 gives 5 and angle 16 gives 6. Even frames
        // cover the four angles around each quarter turn.
        const int frame = 2 * (((ta + 34) >> 4) % 4) + ((((ta + 34) >> 2) % 4) != 0 ? 1 : 0);
        b->currentFrame = BlastFrames[0] ? GetFrameAt(BlastFrames[0], uint16_t(frame)) : nullptr;
    }
    return b;
}

// Turns `facing` by at most one step and returns the difference before that step, 0 to 15, or
// 0xFFFF with no target set when there is nobody to follow.
uint16_t TrackNearestEnemy(Element* e, uint16_t* facing)
{
    Element* only = nullptr;
    // An earlier target is kept while it lives, even if it has turned black or another ship is
    // nearer. Once it is dead, this call gives up, and a later one searches afresh.
    if (e->target) {
        Element* t = e->target;
        e->target = nullptr;
        if (!ShipAlive(t))
            return 0xFFFF;
        only = t;
    }
    const ArenaSize a = GetArenaSize();
    const bool seesAll = (e->stateFlags & EF_SHIP) && (e->stateFlags & EF_NEW);
    int32_t best = -1;
    int b = 0;
    for (Element* x = only ? only : FirstElement(); x; x = only ? nullptr : NextElement(x)) {
        if (!only) {
            if (!(x->stateFlags & EF_SHIP) || x->side == e->side || !ShipAlive(x))
                continue;
            const BatchPrimitive& p = DisplayPrimitives[x->primIndex];
            if (!seesAll && (p.kind > 7 || IsBlackFill(p)))
                continue;
        }
        // Both positions are taken from the same stage of the frame, chosen by the seeker's flag;
        // mixing them would add a frame's motion to the difference.
        const bool useNext = (e->stateFlags & EF_PRE_DONE) != 0;
        const Point ep = useNext ? e->nextLocation : e->currentLocation;
        const Point xp = useNext ? x->nextLocation : x->currentLocation;
        const int32_t dx = WrapDelta(int32_t(xp.x) - ep.x, a.width);
        const int32_t dy = WrapDelta(int32_t(xp.y) - ep.y, a.height);
        const int32_t dist = (dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy);
        // Distance is the sum of both axes, which is enough for ranking. A best of 0 gives way to
        // any later candidate.
        if (best < 0 || dist < best || best == 0) {
            best = dist;
            e->target = x;
            const int t = AngleFromDelta(dx, dy);
            // Rounds the angle to a facing before comparing. Angle 62 rounds to 16, so from facing
            // 15 the difference is 1 and the facing steps to 0.
            b = ((((t + 2) >> 2)) - *facing) & 15;
        }
    }
    if (best < 0)
        return 0xFFFF;
    // Differences 1 to 7 step up and 9 to 15 step down. Only at 8, directly behind, is a random
    // number drawn, so the random sequence depends on this case.
    if (b > 0) {
        int step;
        if (b < 8)
            step = 1;
        else if (b > 8)
            step = -1;
        else
            step = (GlobalRandom() & 1) ? 1 : -1;
        *facing = uint16_t((*facing + step) & 15);
    }
    return uint16_t(b);
}

// Bit 1 of `mode` picks a random spot on the ship's picture, and bit 2 redraws the status block
// shifted to the point instead of stamping the mark.
void MarkShipSilhouette(Element* e, Element* mark, int mode)
{
    StarShip* s = e->owner;
    if (!s || !s->descriptor)
        return;
    ShipDescriptor* d = s->descriptor;
    Point pt{0, 0};
    if (mode & 1) {
        Frame* picture = d->icons ? GetFrameAt(d->icons, 1) : nullptr;
        if (!picture)
            return;
        Frame* markFrame = mark ? mark->currentFrame : nullptr;
        const int pw = picture->extent.width, ph = picture->extent.height;
        const int mw = markFrame ? markFrame->extent.width : 1, mh = markFrame ? markFrame->extent.height : 1;
        const int spanX = pw - mw > 0 ? pw - mw : 1, spanY = ph - mh > 0 ? ph - mh : 1;
        // Bounded: after the last try the mark stays at its last place.
        for (int tries = 0; tries < kMaxMarkTries; ++tries) {
            // Offsets are taken from the picture's middle: a picture 40 wide and a mark 4 wide
            // give x from -18 to 17. Each try draws two random numbers, x first.
            pt.x = int16_t(int((GlobalRandom() & 0xFFFF) % uint32_t(spanX)) + (mw - pw) / 2);
            pt.y = int16_t(int((GlobalRandom() & 0xFFFF) % uint32_t(spanY)) + (mh - ph) / 2);
            if (!markFrame)
                break;
            CollisionControl a{}, b{};
            a.stamp.origin = a.end = pt;
            a.stamp.frame = markFrame;
            b.stamp.origin = b.end = Point{0, 0};
            b.stamp.frame = picture;
            // A spot counts only if the mark touches the picture's shape, not just its rectangle.
            if (BattleFrameContact(&a, &b, 257))
                break;
        }
        const int f = ResolutionFactor;
        pt.x = int16_t(pt.x + (64 << f) / 2);
        pt.y = int16_t(pt.y + (31 << f));
    }
    pt.y = int16_t(pt.y + StatusBlockTopOf(e->side));
    if (mode & 2) {
        if (g_battlePanel.drawShipStatusBlock)
            g_battlePanel.drawShipStatusBlock(d, s, &pt, 0);
    } else if (g_battlePanel.stampStatusMark) {
        g_battlePanel.stampStatusMark(&pt, mark);
    }
}
