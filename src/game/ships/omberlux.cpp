// The Omberlux probe: a forking lightning bolt that seeks the nearest enemy,
// a harvest of nearby asteroids for energy, and constant-speed flight in
// which the thrust key reverses the course.
#include <cstdlib>

#include "core/runtime/random.h"
#include "game/battle/computer_pilot.h"
#include "game/battle/ship_gauges.h"
#include "game/battle/battle_sounds.h"
#include "game/state/game_activity.h"
#include "game/state/game_globals.h"
#include "game/state/game_state.h"
#include "game/ships/species_common.h"
#include "game/ships/ship_modules.h"
#include "graphics/frames/drawable.h"

namespace {

// Builds a lightning bolt as a chain of laser elements, one spawned from another, and flies the
// probe at a fixed speed. The ship's weaponCounter sets how long the chain is, and a segment's
// turnWait holds how many more may follow it. Postprocess starts a chain while the counter is from
// 1 to 16, SegmentPostprocess extends it, and SegmentCollision cuts both the chain and the
// counter. The special key harvests neutral bodies for energy, and the pilot goes looking for them
// when the battery is empty.
constexpr uint16_t kMaxThrust = 60, kWeaponRange = 400;
constexpr uint16_t kNoEnemy = 0xFFFF;

const Color kBoltColours[4] = {
    {255, 255, 255, 255}, {181, 189, 255, 255}, {49, 57, 255, 255}, {0, 0, 198, 255},
};

ShipDescriptor g_template = {
    "probe", 0x44, 17, 12, 12, 20, 20,
    "ship.omberlux.text", "ship.omberlux.icons", "ship.omberlux.meleeicons",
    nullptr, nullptr, nullptr,
    0xFFFF, 333, 9812,
    kMaxThrust, kMaxThrust, 0, 2, 0, 10, 0, 0, 17, 20, 1,
    {"ship.omberlux.graphics.probe.large", "ship.omberlux.graphics.probe.medium",
     "ship.omberlux.graphics.probe.small"},
    {nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr},
    "ship.omberlux.graphics.captain",
    nullptr, nullptr, nullptr, nullptr, nullptr, {0, 0, 0, 0, 0},
    "ship.omberlux.ditty", "ship.omberlux.sounds",
    {}, {}, {}, nullptr, nullptr,
    0, kWeaponRange,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

// As the counter runs down, the bolt grows and then shrinks: 16 gives 1, 9 and 8 both give 8, and
// 1 gives 1. The template's weapon wait of 17 gives 0; a larger counter would give a negative
// length.
int BoltLength(uint8_t weaponCounter)
{
    if (weaponCounter == 0)
        return 0;
    return weaponCounter <= 8 ? weaponCounter : 17 - weaponCounter;
}

void SegmentPostprocess(Element* segment);
void SegmentCollision(Element* segment, Point* point, Element* other, Point* otherPoint);

// Serves both as the ship's weapon and as the step from one segment to the next; EF_SHIP on the
// source tells which. It returns 1 even when no laser could be spawned, so callers must test
// out[0].
int InitWeapon(Element* from, Element* out[MAX_WEAPON_ELEMENTS])
{
    StarShip* s = from->owner;
    const bool fromShip = (from->stateFlags & EF_SHIP) != 0;
    LaserSpec l{};
    l.origin = from->nextLocation;
    l.flags = EF_NO_KIN_COLLIDE;
    l.side = from->side;
    Element* seg = SpawnLaser(&l);
    out[0] = seg;
    if (!seg)
        return 1;
    seg->postprocess = SegmentPostprocess;
    seg->collision = SegmentCollision;
    const uint32_t r = GlobalRandom();
    uint16_t f;
    uint16_t d;
    int base;
    if (fromShip) {
        f = s->facing;
        // Clearing the target before and after the call makes the ship search afresh and leaves no
        // target behind on it.
        from->target = nullptr;
        d = TrackNearestEnemy(from, &f);
        from->target = nullptr;
        seg->turnWait = uint8_t(BoltLength(s->weaponCounter));
        DisplayPrimitives[seg->primIndex].colour = kBoltColours[(r >> 8) & 3];
        base = 4 * f;
    } else {
        f = uint16_t(AngleToFacing(from->velocity.travelAngle));
        d = TrackNearestEnemy(from, &f);
        seg->turnWait = uint8_t(from->turnWait - 1);
        // The ship's first segment draws a random colour and later ones copy their parent's, so
        // one bolt has one colour.
        DisplayPrimitives[seg->primIndex].colour = DisplayPrimitives[from->primIndex].colour;
        base = from->velocity.travelAngle;
    }
    int a;
    // The tracker's result is the turn toward the enemy in facings. On course, the segment strays
    // by one unit of 64; from 1 to 7 it bends up to 15 units one way, from 9 to 15 the other way,
    // and with the enemy straight behind or absent the direction is random.
    if (d == 0)
        a = (r & 1) ? base - 1 : base + 1;
    else if (d == 8 || d == kNoEnemy)
        a = base + int(r);
    else if (d <= 7)
        a = base + int(r & 15);
    else
        a = base - int(r & 15);
    // At factor 0 the length runs from 4 * 128 = 512 to 35 * 128 = 4480; the added 4 keeps a
    // segment from shrinking to nothing. The velocity set from it carries the segment's direction,
    // which the next segment reads as its base.
    const int32_t length = int32_t(((r >> 16) & ((32u << species::Factor()) - 1)) + 4) * 128;
    Velocity_setComponents(&seg->velocity, (length * CosineOf(a)) >> 14, (length * SineOf(a)) >> 14);
    seg->owner = s;
    return 1;
}

void SegmentPostprocess(Element* segment)
{
    // A first segment with turnWait 3 is followed by ones with 2, 1 and 0, four in all. A segment
    // that has hit something spawns no successor.
    if (segment->turnWait == 0 || (segment->stateFlags & EF_HIT))
        return;
    Element* next[MAX_WEAPON_ELEMENTS] = {};
    InitWeapon(segment, next);
    if (next[0])
        AppendLink(&DisplayList, &next[0]->link);
}

void SegmentCollision(Element* segment, Point* point, Element* other, Point* otherPoint)
{
    (void)otherPoint;
    StarShip* s = segment->owner;
    if (s) {
        // The counter is set to the length reached before this segment, which shortens the bolt in
        // later frames too. With counter 12 the length is 5; a hit by the segment with turnWait 2
        // leaves 3. turnWait must be read here before it is zeroed below.
        const int w = BoltLength(s->weaponCounter) - segment->turnWait;
        s->weaponCounter = uint8_t(w < 0 ? 0 : w);
    }
    segment->turnWait = 0;
    ResolveWeaponHit(segment, point, other);
}

bool Harvestable(const Element* e, const Element* ship)
{
    if (e->stateFlags & (EF_SHIP | EF_NEW | EF_TIMED))
        return false;
    if (e->side != NEUTRAL_SIDE || e->mass > IMMOVABLE_MASS || (e->stateFlags & (EF_DYING | EF_NO_COLLIDE)))
        return false;
    if ((e->stateFlags & EF_HIT) && (ship->stateFlags & EF_HIT))
        return false;
    if ((e->stateFlags & EF_NO_KIN_COLLIDE) && (ship->stateFlags & EF_NO_KIN_COLLIDE) && e->owner == ship->owner)
        return false;
    if (e->mass == 0 && ship->mass == 0)
        return false;
    // Distances are compared in quarter units, so 78 at factor 0 reaches 312 world units. The box
    // test rejects far bodies before the circle test.
    const int32_t r = 78 << species::Factor();
    const int32_t dx = std::abs(e->nextLocation.x - ship->nextLocation.x) >> 2;
    const int32_t dy = std::abs(e->nextLocation.y - ship->nextLocation.y) >> 2;
    return dx <= r && dy <= r && dx * dx + dy * dy <= r * r;
}

void Postprocess(Element* e)
{
    StarShip* s = e->owner;
    ShipDescriptor* d = s->descriptor;
    if (s->weaponCounter >= 1 && s->weaponCounter <= 16) {
        Element* chain[MAX_WEAPON_ELEMENTS] = {};
        InitWeapon(e, chain);
        if (chain[0])
            AppendLink(&DisplayList, &chain[0]->link);
    }
    if (s->specialCounter != 0 || !(s->statusFlags & SHIP_SPECIAL))
        return;
    bool any = false;
    for (Element* x = FirstElement(); x; x = NextElement(x)) {
        if (!Harvestable(x, e))
            continue;
        // The flag makes Harvestable refuse this body from now on, and the zero life ends it.
        // Sound and energy come once per harvest, however many bodies are caught.
        x->stateFlags |= EF_NO_COLLIDE;
        x->lifeSpan = 0;
        if (!any) {
            QueueBattleSound(d->sounds, 1, e);
            DeltaShipEnergy(e, 20);
        }
        any = true;
    }
    // A press that finds nothing starts no wait, so the key can be held until a body drifts into
    // range.
    if (any)
        s->specialCounter = d->specialWait;
}

void Preprocess(Element* e)
{
    if (e->stateFlags & (EF_NEW | EF_NO_COLLIDE))
        return;
    StarShip* s = e->owner;
    ShipDescriptor* d = s->descriptor;
    const uint16_t S = s->statusFlags;
    // The course reverses on the press, not while the key stays down; otherwise a held key would
    // flip the probe in frame after frame. Facing 3 becomes 11.
    if ((S & SHIP_THRUST) && !(s->oldStatusFlags & SHIP_THRUST))
        s->facing = uint16_t((s->facing + 8) & 15);
    if (e->turnWait == 0) {
        e->turnWait = uint8_t(d->turnWait + 1);
        if (S & SHIP_LEFT)
            s->facing = uint16_t((s->facing - 1) & 15);
        else if (S & SHIP_RIGHT)
            s->facing = uint16_t((s->facing + 1) & 15);
    }
    if (e->thrustWait == 0) {
        e->thrustWait = uint8_t(d->thrustWait + 1);
        // The velocity is replaced, not added to, so the probe has no drift and goes straight to
        // full speed along its new facing.
        Velocity_setVector(&e->velocity, d->maxThrust, s->facing);
        s->statusFlags = uint16_t((s->statusFlags & ~SHIP_IN_GRAVITY_WELL) | SHIP_AT_MAX_SPEED);
    }
    e->nextFrame = GetNextFrame(e->nextFrame);
    e->stateFlags |= EF_MOVED;
}

void Intelligence(Element* ship, EvaluationRecord* records, int count)
{
    StarShip* s = ship->owner;
    ShipDescriptor* d = s->descriptor;
    EvaluationRecord& enemy = records[ENEMY_SHIP_INDEX];
    if (CurrentActivity() == ACTIVITY_ENCOUNTER && getGameState("STARBASE_AVAILABLE") != 0 &&
        GlobData.sis.difficulty != 2)
        records[ENEMY_WEAPON_INDEX].object = nullptr;
    // With an empty battery and no gravity mass about, the common pilot is given the full record
    // table, which takes in the harvest record read at the end.
    if (s->specialCounter == 0 && d->energy == 0 && !records[GRAVITY_MASS_INDEX].object)
        count = EVALUATION_COUNT;
    if (enemy.object && enemy.moveIntent == PURSUE && enemy.urgency <= 6)
        enemy.moveIntent = ENTICE;
    {
        // The raised wait makes thrust look unready to the common pilot, since here that key would
        // reverse the course. No return may come between this and the decrement.
        ++ship->thrustWait;
        ShipIntelligenceCommon(ship, records, count);
        --ship->thrustWait;
    }
    // Range alone decides, not aim, because the bolt steers itself toward the enemy.
    if (enemy.object && enemy.urgency <= 14)
        s->inputBits |= SHIP_WEAPON;
    else
        s->inputBits &= uint8_t(~SHIP_WEAPON);
    s->inputBits &= uint8_t(~SHIP_SPECIAL);
    const EvaluationRecord& near = records[FIRST_EMPTY_INDEX];
    if (d->energy < d->maxEnergy && near.object && near.urgency <= 14)
        s->inputBits |= SHIP_SPECIAL;
}

}  // namespace

ShipDescriptor* Omberlux_init(void)
{
    g_template.maxThrust = ScaledAtFactor2(kMaxThrust);
    g_template.thrustIncrement = g_template.maxThrust;
    g_template.weaponRange = ScaledAtFactor2(kWeaponRange);
    g_template.intelligence = Intelligence;
    g_template.preprocess = Preprocess;
    g_template.postprocess = Postprocess;
    g_template.initWeapon = InitWeapon;
    return &g_template;
}
