// The Zibbit drone: a short antimatter cone in front of the ship that stays
// while the fire key is held, and a backward jump. Its pilot steers the
// common pilot by rewriting its own weapon range.
#include "core/runtime/memory.h"
#include "core/runtime/random.h"
#include "game/battle/computer_pilot.h"
#include "game/battle/ship_gauges.h"
#include "game/battle/battle_sounds.h"
#include "game/ships/species_common.h"
#include "game/ships/ship_modules.h"
#include "graphics/frames/drawable.h"

namespace {

// Runs a ship whose weapon is rebuilt for each shot and whose jump lasts a single frame.
// InitWeapon spawns a cone with a life of 1, and the animation continues between cones because its
// position is kept in the descriptor's specialFrames. Preprocess adds the jump velocity and marks
// it in specialCounter, and Postprocess sees the mark and stops the ship. Intelligence chooses
// weaponRange before calling the common pilot, then corrects the input bits, using specialWait to
// remember the enemy's distance during a chain of jumps.
constexpr uint16_t kMaxThrust = 18, kThrustIncrement = 6, kWeaponRange = 16000;
constexpr uint16_t kShortRange = 200, kJumpRange = 32000;
// No clamped distance can exceed 255, so this value never makes the enemy seem to have moved away.
constexpr uint8_t kNoApproach = 255;

// Holds the facing for which the cone's frame was last chosen, so that InitWeapon can tell when
// the ship has turned.
struct ConeFacing {
    uint16_t facing;
};

// The values are positional. The weapon costs no energy, a jump costs 1, and regeneration adds 30
// at a time, the whole battery.
ShipDescriptor g_template = {
    "drone", 0xA0, 7, 10, 10, 30, 30,
    "ship.zibbit.text", "ship.zibbit.icons", "ship.zibbit.meleeicons",
    nullptr, nullptr, nullptr,
    150, 1798, 6000,
    kMaxThrust, kThrustIncrement, 30, 0, 1, 150, 4, 3, 0, 2, 1,
    {"ship.zibbit.graphics.drone.large", "ship.zibbit.graphics.drone.medium", "ship.zibbit.graphics.drone.small"},
    {"ship.zibbit.graphics.spritz", nullptr, nullptr},
    {"ship.zibbit.graphics.cone.large", "ship.zibbit.graphics.cone.medium", "ship.zibbit.graphics.cone.small"},
    "ship.zibbit.graphics.captain",
    nullptr, nullptr, nullptr, nullptr, nullptr, {0, 0, 0, 0, 0},
    "ship.zibbit.ditty", "ship.zibbit.sounds",
    {}, {}, {}, nullptr, nullptr,
    0, kWeaponRange,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

// Clearing the pointer keeps a freed record from being read and makes the next shot build a new
// one.
void FreeConeRecord(ShipDescriptor* d)
{
    HFree(d->privateData);
    d->privateData = nullptr;
}

void ConePreprocess(Element* cone)
{
    ShipDescriptor* d = cone->owner->descriptor;
    // A step of 16 frames passes over one full set of facings, so the animation advances while the
    // direction stays the same.
    if (d->specialFrames[0])
        d->specialFrames[0] = GetFrameAtOffset(d->specialFrames[0], 16);
    cone->stateFlags |= EF_NEW;
}

void ConeCollision(Element* cone, Point* point, Element* other, Point* otherPoint)
{
    (void)otherPoint;
    // The hit is resolved for its damage, but its blast is unwanted. It must leave the display
    // list before it is freed.
    if (Element* blast = ResolveWeaponHit(cone, point, other)) {
        RemoveElement(blast);
        FreeElement(blast);
    }
    // Undoes the dying mark, so the cone is not used up by what it touches.
    cone->stateFlags &= uint16_t(~EF_DYING);
}

int InitWeapon(Element* ship, Element* out[MAX_WEAPON_ELEMENTS])
{
    StarShip* s = ship->owner;
    ShipDescriptor* d = s->descriptor;
    auto* rec = static_cast<ConeFacing*>(d->privateData);
    // A new or changed facing restarts the animation at the frame for that facing. If the
    // allocation fails, the null record makes the next shot try again.
    if (!rec || rec->facing != s->facing) {
        FreeConeRecord(d);
        rec = static_cast<ConeFacing*>(HMalloc(sizeof(ConeFacing)));
        if (rec)
            rec->facing = s->facing;
        d->privateData = rec;
        if (d->specialFrames[0])
            d->specialFrames[0] = GetFrameAt(d->specialFrames[0], s->facing);
    }
    MissileSpec m = ShipMissile(ship);
    m.hitPoints = 100;
    m.damage = 1;
    m.imageIndex = uint16_t(d->specialFrames[0] ? GetFrameNumber(d->specialFrames[0]) : 0);
    m.lifeSpan = 1;
    m.images = d->specialFrames;
    m.preprocess = ConePreprocess;
    Element* cone = SpawnMissile(&m);
    out[0] = cone;
    if (!cone)
        return 1;
    cone->collision = ConeCollision;
    // Start and end are made equal so that the cone does not sweep through space. The collision
    // data is filled in afterwards because it is taken from these locations.
    cone->nextLocation = cone->currentLocation;
    cone->nextFrame = cone->currentFrame;
    cone->nextImages = cone->currentImages;
    cone->collisionControl.stamp.origin = QuarterPoint(cone->currentLocation);
    cone->collisionControl.end = QuarterPoint(cone->nextLocation);
    cone->collisionControl.stamp.frame = d->specialFrames[0];
    cone->stateFlags &= uint16_t(~EF_NEW);
    return 1;
}

void Preprocess(Element* e)
{
    StarShip* s = e->owner;
    ShipDescriptor* d = s->descriptor;
    if (e->stateFlags & EF_NEW) {
        FreeConeRecord(d);
        return;
    }
    // The energy charge comes last, so a jump refused for another reason costs nothing.
    if (e->thrustWait != 0 || !(s->statusFlags & SHIP_SPECIAL) || !DeltaShipEnergy(e, -int(d->specialEnergyCost)))
        return;
    QueueBattleSound(d->sounds, 1, e);
    // Adding 32 of 64 steps points the jump out of the stern. The length of 5120 is in 1/32 units,
    // which makes 160 a frame at factor 0.
    const int a = 4 * s->facing + 32;
    const int32_t length = 5120 << species::Factor();
    Velocity_addComponents(&e->velocity, (length * CosineOf(a)) >> 14, (length * SineOf(a)) >> 14);
    s->statusFlags &= uint16_t(~(SHIP_BEYOND_MAX_SPEED | SHIP_AT_MAX_SPEED));
    s->specialCounter = 2;
}

void Postprocess(Element* e)
{
    StarShip* s = e->owner;
    if (s->specialCounter != 0) {
        // Clearing the velocity ends the jump and also removes any speed the ship had before it.
        s->specialCounter = 0;
        Velocity_clear(&e->velocity);
    }
}

void Uninit(ShipDescriptor* d) { FreeConeRecord(d); }

void TurnAtRandom(StarShip* s, bool shoot)
{
    s->inputBits |= (GlobalRandom() & 1) ? SHIP_LEFT : SHIP_RIGHT;
    if (shoot)
        s->inputBits |= SHIP_WEAPON;
}

void Intelligence(Element* ship, EvaluationRecord* records, int count)
{
    StarShip* s = ship->owner;
    ShipDescriptor* d = s->descriptor;
    EvaluationRecord& enemy = records[ENEMY_SHIP_INDEX];
    EvaluationRecord& weapon = records[ENEMY_WEAPON_INDEX];
    const int f = species::Factor();
    const uint16_t O = s->oldStatusFlags;
    // Enemy shots are dropped from the records when they are not near or when the ship was just
    // jumping, so the common pilot does not react to them.
    if (weapon.object && weapon.moveIntent == ENTICE) {
        if (weapon.urgency > 3 || (O & SHIP_SPECIAL))
            weapon.object = nullptr;
        else
            weapon.moveIntent = (weapon.object->stateFlags & 0x4400) == 0x400 ? AVOID : PURSUE;
    }
    const uint16_t w = enemy.urgency;
    // During a jump's mark, near a gravity mass or without an enemy, jumping is ruled out and the
    // remembered distance is reset.
    if (s->specialCounter != 0 || records[GRAVITY_MASS_INDEX].object || !enemy.object) {
        d->weaponRange = kShortRange;
        ShipIntelligenceCommon(ship, records, count);
        if (enemy.object && w < 16)
            s->inputBits |= SHIP_WEAPON;
        s->inputBits &= uint8_t(~SHIP_SPECIAL);
        d->specialWait = kNoApproach;
        return;
    }
    // The clamp lets the distance fit the byte it is later stored in.
    const uint16_t wc = w > 255 ? 255 : w;
    // Estimates how far the remaining energy can carry the ship by jumps: 30 units give 30 * 160 /
    // 64 = 75.
    const int32_t reach = (int32_t(d->energy) * (160 << f)) >> f >> 6;
    const int a = AngleFromDelta(enemy.object->nextLocation.x - ship->nextLocation.x,
                                 enemy.object->nextLocation.y - ship->nextLocation.y);
    // Values 0 to 20 mean the enemy lies within 10 of 64 steps of the stern. At facing 0 that is
    // angles 22 to 42, with 32 giving 10.
    const int rel = (a - (4 * s->facing + 32) + 10) & 63;
    const bool close = w <= 15;
    const ShipDescriptor* ed = enemy.object->owner ? enemy.object->owner->descriptor : nullptr;
    const bool slowEnemy = ed && ed->maneuverability <= (25 << (2 * f));
    const bool jump = reach > wc && ((O & SHIP_SPECIAL) || rel <= 20 || (w > 6 && (slowEnemy || (wc >= 16 && wc <= 24))));
    d->weaponRange = jump ? kJumpRange : kShortRange;
    ShipIntelligenceCommon(ship, records, count);
    // The cone points forward, so it is not fired at an enemy lying astern.
    const bool shoot = rel > 20 && close;
    if (!jump) {
        s->inputBits &= uint8_t(~SHIP_SPECIAL);
        if (shoot)
            s->inputBits |= SHIP_WEAPON;
        d->specialWait = kNoApproach;
        return;
    }
    s->inputBits &= uint8_t(~SHIP_THRUST);
    const bool free = ship->turnWait == 0 && !(O & (SHIP_LEFT | SHIP_RIGHT));
    // The enemy is farther away than at the last jump, for example 12 after 10, so the chain ends
    // and the ship thrusts instead.
    if ((O & SHIP_SPECIAL) && d->specialWait < wc) {
        s->inputBits &= uint8_t(~(SHIP_LEFT | SHIP_RIGHT | SHIP_THRUST | SHIP_SPECIAL));
        s->inputBits |= SHIP_THRUST;
        if (shoot)
            s->inputBits |= SHIP_WEAPON;
        d->specialWait = kNoApproach;
    } else if (O & SHIP_SPECIAL) {
        s->inputBits |= SHIP_SPECIAL;
        // Stored for the next run, which compares its own distance with it.
        d->specialWait = uint8_t(wc);
        if (w <= 8 && free)
            TurnAtRandom(s, shoot);
        else if (shoot)
            s->inputBits |= SHIP_WEAPON;
    } else if (rel > 20) {
        if (close)
            s->inputBits |= SHIP_WEAPON;
        if (!(s->inputBits & SHIP_SPECIAL))
            d->specialWait = kNoApproach;
    } else if (free || close) {
        s->inputBits |= SHIP_SPECIAL;
        d->specialWait = uint8_t(wc);
        if (w <= 8 && free)
            TurnAtRandom(s, shoot);
    } else if (!(s->inputBits & SHIP_SPECIAL)) {
        d->specialWait = kNoApproach;
    }
}

}  // namespace

ShipDescriptor* Zibbit_init(void)
{
    g_template.maxThrust = ScaledAtFactor2(kMaxThrust);
    g_template.thrustIncrement = ScaledAtFactor2(kThrustIncrement);
    // At factor 2 the range is 64000, which still fits 16 bits. Intelligence replaces it whenever
    // it runs.
    g_template.weaponRange = uint16_t(ResolutionFactor == 2 ? 64000 : kWeaponRange);
    g_template.intelligence = Intelligence;
    g_template.uninit = Uninit;
    g_template.preprocess = Preprocess;
    g_template.postprocess = Postprocess;
    g_template.initWeapon = InitWeapon;
    return &g_template;
}
