// The Tessarine guardian: homing bubbles, and the blazer form in which the
// ship rams its enemies while its energy drains.
#include "core/runtime/memory.h"
#include "core/runtime/random.h"
#include "core/startup/startup_globals.h"
#include "game/battle/computer_pilot.h"
#include "game/battle/element.h"
#include "game/battle/ship_descriptor.h"
#include "game/battle/ship_gauges.h"
#include "game/battle/starship.h"
#include "game/battle/weapon.h"
#include "game/battle/battle_sounds.h"
#include "game/state/game_sound.h"
#include "game/ships/species_common.h"
#include "game/ships/ship_modules.h"
#include "graphics/frames/drawable.h"

namespace {

// Runs a ship with two forms, told apart by the image set the ship element is about to show.
// Preprocess switches the images and sets kTransformBit; Postprocess finds that bit and finishes
// the change: it turns energy regeneration negative, lowers the mass and installs BlazerCollision,
// keeping the usual callback in privateData. Once energy reaches zero, Preprocess puts everything
// back. While the blazer form lasts, specialWait holds the normal turnWait, so neither wait can be
// read as a plain setting then.
constexpr uint16_t kMaxThrust = 24, kThrustIncrement = 3, kWeaponRange = 1000;
constexpr uint16_t kTransformBit = 0x800;
constexpr int kBlazerSpeed = 60;
constexpr uint8_t kNormalMass = 6;

struct SavedCollision {
    CollisionCallback collision;
};

ShipDescriptor g_template = {
    "guardian", 0x84, 15, 20, 20, 24, 24,
    "ship.tessarine.text", "ship.tessarine.icons", "ship.tessarine.meleeicons",
    nullptr, nullptr, nullptr,
    0, 0, 0,
    kMaxThrust, kThrustIncrement, 1, 3, 2, 8, 4, 0, 0, 0, kNormalMass,
    {"ship.tessarine.graphics.guardian.large", "ship.tessarine.graphics.guardian.medium",
     "ship.tessarine.graphics.guardian.small"},
    {"ship.tessarine.graphics.bubble.large", "ship.tessarine.graphics.bubble.medium",
     "ship.tessarine.graphics.bubble.small"},
    {"ship.tessarine.graphics.blazer.large", "ship.tessarine.graphics.blazer.medium",
     "ship.tessarine.graphics.blazer.small"},
    "ship.tessarine.graphics.captain",
    nullptr, nullptr, nullptr, nullptr, nullptr, {0, 0, 0, 0, 0},
    "ship.tessarine.ditty", "ship.tessarine.sounds",
    {}, {}, {}, nullptr, nullptr,
    0, kWeaponRange,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

int Factor(void) { return ResolutionFactor; }

// Looks at nextImages, so the answer changes as soon as Preprocess assigns the new set, and
// Postprocess already sees the new form.
bool InBlazerForm(const Element* e)
{
    const ShipDescriptor* d = e->owner->descriptor;
    return e->nextImages == d->specialFrames;
}

void BubblePreprocess(Element* e)
{
    // turnWait packs two countdowns, animation in the high four bits and steering in the low four.
    // 0x21 means two waiting calls before the next frame and one before the next course, and this
    // call turns it into 0x10.
    uint8_t a = uint8_t(e->turnWait >> 4), t = uint8_t(e->turnWait & 15);
    if (a == 0) {
        e->nextFrame = GetNextFrame(e->currentFrame);
        e->stateFlags |= EF_MOVED;
        a = uint8_t(GlobalRandom() & 3);
    } else {
        --a;
    }
    if (t == 0) {
        // Rounds a travel angle of 64 steps to one of 16 facings: 13 gives 3, 14 gives 4.
        uint16_t f = uint16_t(((e->velocity.travelAngle + 2) >> 2) & 15);
        const uint16_t r = TrackNearestEnemy(e, &f);
        // Adds the wobble to the homing. Without a target the heading is fully random; otherwise
        // the tracking result picks the side to which the bubble strays by 0 to 7 facings. The
        // subtraction may wrap, and the mask below brings it back: 2 minus 5 ends as facing 13.
        if (r == 0xFFFF)
            f = uint16_t(GlobalRandom());
        else if (r < 9)
            f = uint16_t(f + (GlobalRandom() & 7));
        else
            f = uint16_t(f - (GlobalRandom() & 7));
        Velocity_setVector(&e->velocity, 32 << Factor(), f & 15);
        // Two waiting calls follow, so the bubble steers on every third call.
        t = 2;
    } else {
        --t;
    }
    e->turnWait = uint8_t(a << 4 | t);
}

int InitWeapon(Element* ship, Element* out[MAX_WEAPON_ELEMENTS])
{
    MissileSpec m = ShipMissile(ship);
    m.offset = int16_t(14 << Factor());
    // Must match the speed BubblePreprocess sets, or the bubble changes pace at its first
    // steering.
    m.speed = int16_t(32 << Factor());
    m.hitPoints = 3;
    m.damage = 2;
    m.imageIndex = 0;
    m.lifeSpan = 200;
    m.preprocess = BubblePreprocess;
    m.blastOffset = int16_t(3 << Factor());
    out[0] = SpawnMissile(&m);
    return 1;
}

// Lets the ship strike as a weapon and survive it. Mass and thrustWait are lent to
// ResolveWeaponHit, then restored with hit points, life span and the flags that would mark the
// ship as dying. This must be done before OnShipCollision, which handles the same contact as an
// ordinary ship collision. A thrustWait left at 10 or more would also keep Preprocess from
// steering for that many frames.
void BlazerCollision(Element* e, Point* point, Element* other, Point* otherPoint)
{
    const uint16_t crew = e->hitPoints, life = e->lifeSpan;
    const uint8_t blast = e->thrustWait;
    e->mass = 3;
    e->thrustWait = uint8_t(10 << Factor());
    ResolveWeaponHit(e, point, other);
    e->mass = 1;
    e->thrustWait = blast;
    e->hitPoints = crew;
    e->lifeSpan = life;
    e->stateFlags &= ~(EF_DYING | EF_NO_COLLIDE);
    OnShipCollision(e, point, other, otherPoint);
}

void Preprocess(Element* e)
{
    StarShip* s = e->owner;
    ShipDescriptor* d = s->descriptor;
    if (!InBlazerForm(e)) {
        if (s->statusFlags & SHIP_SPECIAL) {
            if (d->energy >= 2) {
                e->nextImages = d->specialFrames;
                e->nextFrame = GetMatchingFrame(d->specialFrames[0], e->nextFrame);
                // Drops a shot requested in the same frame as the change of form.
                s->statusFlags &= uint16_t(~SHIP_WEAPON);
                s->statusFlags |= kTransformBit;
                e->stateFlags |= EF_MOVED;
            } else {
                s->statusFlags |= SHIP_LOW_ENERGY;
            }
        }
        return;
    }
    // Anything that lengthens turnWait during the blazer form is moved to the saved normal value,
    // so the blazer keeps turning fast and the delay is felt later. With 4 saved and turnWait
    // raised to 3, specialWait becomes 6 and turnWait returns to 1.
    if (d->turnWait > 1) {
        d->specialWait = uint8_t(d->specialWait + d->turnWait - 1);
        d->turnWait = 1;
    }
    if (d->energy == 0) {
        Velocity_clear(&e->velocity);
        d->energyRegeneration = 1;
        d->turnWait = d->specialWait;
        e->mass = kNormalMass;
        if (d->privateData) {
            // The callback has to be copied out before the block that holds it is freed.
            e->collision = static_cast<SavedCollision*>(d->privateData)->collision;
            HFree(d->privateData);
            d->privateData = nullptr;
        }
        e->nextImages = d->shipFrames;
        e->nextFrame = GetMatchingFrame(d->shipFrames[0], e->nextFrame);
        e->stateFlags |= EF_MOVED;
        // Clears 0x40 and 0x80, which the blazer's steering sets, together with the four lowest
        // bits; kTransformBit lies outside the cleared range.
        s->statusFlags &= 0xFF30;
        return;
    }
    if (e->thrustWait == 0) {
        // The facing itself is not changed here, so during a turn the course leads it by one step.
        // Left from facing 0 gives -1, which the mask makes 15.
        int course = s->facing;
        if (e->turnWait == 0) {
            if (s->statusFlags & SHIP_LEFT)
                --course;
            else if (s->statusFlags & SHIP_RIGHT)
                ++course;
        }
        Velocity_setVector(&e->velocity, kBlazerSpeed << Factor(), course & 15);
        s->statusFlags &= uint16_t(~(SHIP_THRUST | SHIP_WEAPON));
        s->statusFlags |= SHIP_SPECIAL | 0x40 | 0x80;
    } else {
        // While thrustWait runs, the velocity is left alone, so a push from outside lasts until
        // the blazer takes up its fixed speed again.
        --e->thrustWait;
        s->statusFlags &= uint16_t(~(SHIP_THRUST | SHIP_WEAPON));
        s->statusFlags |= SHIP_SPECIAL;
    }
}

void Postprocess(Element* e)
{
    StarShip* s = e->owner;
    ShipDescriptor* d = s->descriptor;
    if (!InBlazerForm(e)) {
        if ((s->statusFlags & SHIP_SPECIAL) && (s->statusFlags & kTransformBit))
            s->statusFlags &= uint16_t(~kTransformBit);
        return;
    }
    if (s->statusFlags & kTransformBit) {
        d->energyRegeneration = -1;
        s->energyCounter = 8;
        QueueBattleSound(d->sounds, 1, e);
        e->turnWait = e->thrustWait = 0;
        // The normal turnWait must be saved before the next line overwrites it.
        d->specialWait = d->turnWait;
        d->turnWait = 1;
        e->mass = 1;
        s->statusFlags &= uint16_t(~kTransformBit);
        CollisionCallback normal = e->collision;
        // An existing record already holds the normal callback, whereas e->collision may by now be
        // BlazerCollision; saving that would leave the ship ramming after it changes back.
        if (d->privateData) {
            normal = static_cast<SavedCollision*>(d->privateData)->collision;
            HFree(d->privateData);
        }
        auto* saved = static_cast<SavedCollision*>(HMalloc(sizeof(SavedCollision)));
        saved->collision = normal;
        d->privateData = saved;
        e->collision = BlazerCollision;
    } else if (d->energy == 0) {
        d->energyRegeneration = -1;
        s->energyCounter = 8;
    } else {
        return;
    }
    // Energy ran out after Preprocess looked at it, since that test would have restored the normal
    // form or refused the change. One unit is given back, with the counter at 1 instead of 8.
    if (d->energy == 0) {
        d->turnWait = 1;
        DeltaShipEnergy(e, 1);
        s->energyCounter = 1;
    }
}

// Covers a ship that is discarded while still in blazer form. Clearing the pointer keeps
// Postprocess from freeing the same block again.
void Uninit(ShipDescriptor* d)
{
    HFree(d->privateData);
    d->privateData = nullptr;
}

// Judges whether ramming pays; enemy.object must not be null. At factor 0, an enemy of range 150
// must be down to 3 crew, while one of range 300 qualifies at 9 crew, or at any crew if its
// maneuverability is 25 or less. An object without an owner is never weak.
bool EnemyWeak(const EvaluationRecord& enemy)
{
    const ShipDescriptor* ed = enemy.object->owner ? enemy.object->owner->descriptor : nullptr;
    if (!ed)
        return false;
    const int f = Factor();
    const uint16_t crew = enemy.object->hitPoints;
    if (ed->weaponRange <= (200 << f))
        return crew <= 3;
    return crew <= 9 || ed->maneuverability <= (25 << (2 * f));
}

// Adjusts the records before ShipIntelligenceCommon reads them, then overrides the special and
// weapon bits it chose. In blazer form crew is ignored, and an enticing weapon object is either
// avoided or dropped.
void Intelligence(Element* ship, EvaluationRecord* records, int count)
{
    StarShip* s = ship->owner;
    ShipDescriptor* d = s->descriptor;
    EvaluationRecord& enemy = records[ENEMY_SHIP_INDEX];
    EvaluationRecord& weapon = records[ENEMY_WEAPON_INDEX];
    if (InBlazerForm(ship)) {
        records[CREW_OBJECT_INDEX].object = nullptr;
        if (weapon.object && weapon.moveIntent == ENTICE) {
            if ((weapon.object->stateFlags & EF_TIMED) && !(weapon.object->stateFlags & EF_CREW))
                weapon.moveIntent = AVOID;
            else
                weapon.object = nullptr;
        }
        ShipIntelligenceCommon(ship, records, count);
        return;
    }
    if (enemy.object && enemy.urgency <= 16) {
        const bool ram = s->specialCounter == 0 && d->energy >= 8 && EnemyWeak(enemy);
        if (!ram)
            enemy.moveIntent = ENTICE;
    }
    ShipIntelligenceCommon(ship, records, count);
    if (s->specialCounter == 0) {
        s->inputBits &= uint8_t(~SHIP_SPECIAL);
        // A weapon this close triggers the change whatever the energy; Preprocess still demands 2
        // units.
        if (weapon.object && weapon.urgency <= 4) {
            s->inputBits |= SHIP_SPECIAL;
            return;
        }
        if (!enemy.object)
            return;
        if (d->energy >= 8) {
            const ShipDescriptor* ed = enemy.object->owner ? enemy.object->owner->descriptor : nullptr;
            if ((ed && ed->weaponRange >= 2 * d->weaponRange) || (enemy.urgency <= 15 && EnemyWeak(enemy))) {
                s->inputBits |= SHIP_SPECIAL;
                return;
            }
        }
        if (s->weaponCounter)
            return;
    } else if ((s->inputBits & SHIP_SPECIAL) || s->weaponCounter || !enemy.object) {
        return;
    }
    if (!enemy.object)
        return;
    if (enemy.urgency <= 4) {
        s->inputBits |= SHIP_WEAPON;
        return;
    }
    if (enemy.moveIntent != PURSUE && enemy.urgency <= 12) {
        int32_t ox, oy, ex, ey;
        Velocity_getComponentsLong(&ship->velocity, &ox, &oy);
        Velocity_getComponentsLong(&enemy.object->velocity, &ex, &ey);
        // Compares the ship's motion relative to the enemy with the direction to the enemy, and
        // fires when they differ by at most 8 of 64 steps. With a at 60 and b at 4 the sum wraps
        // to 0 and passes; with a at 20 it is 24 and fails.
        const int a = AngleFromDelta(ox - ex, oy - ey);
        const int b = AngleFromDelta(enemy.object->nextLocation.x - ship->nextLocation.x,
                                     enemy.object->nextLocation.y - ship->nextLocation.y);
        if (((a - b + 8) & 63) <= 16)
            s->inputBits |= SHIP_WEAPON;
    }
}

}  // namespace

ShipDescriptor* Tessarine_init(void)
{
    // Scaling starts from the constants, not from the template's fields, so repeated calls do not
    // compound. Factor 2 gives a thrust of 96 and a range of 4000.
    const int scale = ResolutionFactor == 2 ? 4 : 1;
    g_template.maxThrust = uint16_t(kMaxThrust * scale);
    g_template.thrustIncrement = uint16_t(kThrustIncrement * scale);
    g_template.weaponRange = uint16_t(kWeaponRange * scale);
    g_template.intelligence = Intelligence;
    g_template.uninit = Uninit;
    g_template.preprocess = Preprocess;
    g_template.postprocess = Postprocess;
    g_template.initWeapon = InitWeapon;
    return &g_template;
}
