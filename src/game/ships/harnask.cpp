// The Harnask mauler: a heavy cannon whose shot kicks the ship back and
// its target away, and a special that trades crew for energy.
#include "game/battle/computer_pilot.h"
#include "game/battle/ship_gauges.h"
#include "game/battle/weapon.h"
#include "game/battle/battle_sounds.h"
#include "game/state/game_sound.h"
#include "game/ships/ship_modules.h"
#include "game/ships/species_common.h"
#include "graphics/frames/drawable.h"

using namespace species;

namespace {

// Sets up a ship whose cannon moves both parties. InitWeapon launches the ball, CannonCollision
// pushes the ship it strikes, and Postprocess pushes the firing ship the opposite way, both
// through KickAlong. Preprocess turns one crew member into energy when the special is accepted.
// Intelligence chooses when to close in, shoot and make that trade.
constexpr uint16_t kMaxThrust = 20, kThrustIncrement = 2, kWeaponRange = 2400;

// The figures tie the two actions together: one crew member buys 16 energy, which pays for four
// shots at 4 each.
ShipDescriptor g_template = {
    .shipClass = "mauler", .shipFlags = 0x80, .cost = 17, .crew = 14, .maxCrew = 14, .energy = 32,
    .maxEnergy = 32, .raceStringsKey = "ship.harnask.text", .iconsKey = "ship.harnask.icons",
    .meleeIconsKey = "ship.harnask.meleeicons", .fleetStrength = 254, .homeX = 9500, .homeY = 2792,
    .maxThrust = kMaxThrust, .thrustIncrement = kThrustIncrement, .energyRegeneration = 1, .weaponEnergyCost = 4,
    .specialEnergyCost = 16, .energyWait = 50, .turnWait = 4, .thrustWait = 1, .weaponWait = 10, .specialWait = 30,
    .shipMass = 5, .shipGraphicsKeys = SPECIES_IMAGE_KEYS("harnask", "mauler"),
    .weaponGraphicsKeys = SPECIES_IMAGE_KEYS("harnask", "cannon"), .specialGraphicsKeys = SPECIES_NO_IMAGE_KEYS,
    .captainGraphicsKey = "ship.harnask.graphics.captain", .dittyKey = "ship.harnask.ditty",
    .soundsKey = "ship.harnask.sounds", .weaponRange = kWeaponRange,
};

// The kick in velocity units (1/32 world unit per frame).
int32_t Kick(void) { return (6 << Factor()) * 128; }

// Adds the kick along `angle` and limits the speed to four kicks.
void KickAlong(Element* e, int angle)
{
    // At factor 0 the kick is 6 * 128 = 768 velocity units, or 24 world units a frame, so the
    // limit of four kicks is 96 world units a frame.
    const int32_t k = Kick();
    Velocity_addComponents(&e->velocity, VectorX(angle, k), VectorY(angle, k));
    int32_t vx, vy;
    Velocity_getComponentsLong(&e->velocity, &vx, &vy);
    // Squares are compared to avoid a root, with 16 being four squared, and in 64 bits because a
    // component above 46340 would overflow a 32-bit square. Over the limit, the direction is kept
    // and just the length is cut.
    if (int64_t(vx) * vx + int64_t(vy) * vy > 16 * int64_t(k) * k) {
        const int a = AngleFromDelta(vx, vy);
        Velocity_setComponents(&e->velocity, VectorX(a, 4 * k), VectorY(a, 4 * k));
    }
}

void CannonCollision(Element* ball, Point* point, Element* other, Point*)
{
    ResolveWeaponHit(ball, point, other);
    // The hit is resolved first, so a ship it has destroyed has no hitPoints left and gets no
    // kick. Bodies of immovable mass are passed over, and the owner is needed for the flags below.
    if ((other->stateFlags & EF_SHIP) && other->hitPoints && other->mass < IMMOVABLE_MASS && other->owner) {
        other->owner->statusFlags &= uint16_t(~(SHIP_BEYOND_MAX_SPEED | SHIP_AT_MAX_SPEED));
        // The ball's frame number serves as its facing, because InitWeapon set imageIndex from the
        // ship's facing. The target is thus pushed along the line of flight.
        KickAlong(other, FacingToAngle(GetFrameNumber(ball->currentFrame)));
    }
}

int InitWeapon(Element* ship, Element* out[MAX_WEAPON_ELEMENTS])
{
    StarShip* s = ship->owner;
    MissileSpec m = ShipMissile(ship);
    m.offset = int16_t(24 << Factor());
    // At factor 0 a speed of 120 over 20 frames gives 2400, and at factor 2 480 gives 9600, both
    // equal to kWeaponRange at that scale.
    m.speed = int16_t(Factor() == 2 ? 480 : 120);
    m.hitPoints = 4;
    m.damage = 6;
    m.imageIndex = s->facing;
    m.lifeSpan = 20;
    m.blastOffset = int16_t(6 << Factor());
    Element* ball = SpawnMissile(&m);
    if (ball)
        ball->collision = CannonCollision;
    out[0] = ball;
    return 1;
}

void Postprocess(Element* ship)
{
    StarShip* s = ship->owner;
    // A counter still at the full weaponWait marks a fresh shot; once it has fallen to 9 the
    // recoil is not given again.
    if ((s->statusFlags & SHIP_WEAPON) && s->weaponCounter == s->descriptor->weaponWait) {
        s->statusFlags &= uint16_t(~SHIP_AT_MAX_SPEED);
        // A circle has 64 angles and 16 facings, so facing * 4 is the nose and 32 more is the half
        // turn behind it. Facing 4 gives 48, opposite to 16.
        KickAlong(ship, s->facing * 4 + 32);
    }
}

void Preprocess(Element* ship)
{
    StarShip* s = ship->owner;
    ShipDescriptor* d = s->descriptor;
    if (!(s->statusFlags & SHIP_SPECIAL))
        return;
    // The last crew member cannot be traded away, and a full battery refuses the trade. A refusal
    // clears the special flag, so later code sees no special in use.
    if (s->specialCounter == 0 && ship->hitPoints != 1 && d->energy < d->maxEnergy) {
        QueueBattleSound(d->sounds, 1, ship);
        DeltaShipCrew(ship, -1);
        DeltaShipEnergy(ship, 16);
        s->specialCounter = d->specialWait;
    } else {
        s->statusFlags &= uint16_t(~SHIP_SPECIAL);
    }
}

void Intelligence(Element* ship, EvaluationRecord* records, int count)
{
    StarShip* s = ship->owner;
    ShipDescriptor* d = s->descriptor;
    EvaluationRecord& enemy = records[ENEMY_SHIP_INDEX];
    const EvaluationRecord& weapon = records[ENEMY_WEAPON_INDEX];
    const int f = Factor();
    const bool beyond = (s->statusFlags & SHIP_BEYOND_MAX_SPEED) != 0;
    // The factor cancels out: 2400 * 3 >> 8 is 28 at factor 0, and at factor 2 112 >> 2 is 28
    // again.
    const int closeTurns = (((2400 << f) * 3) >> 8) >> f;
    if (beyond) {
        enemy.moveIntent = ENTICE;
        ShipIntelligenceCommon(ship, records, count);
    } else if (enemy.object && enemy.urgency <= closeTurns && enemy.object->owner) {
        // The enemy's weapon arcs are hidden from the judgement for the
        // one call and put back whatever the call does.
        ShipDescriptor* ed = enemy.object->owner->descriptor;
        // This descriptor belongs to the live enemy, so its flags must be restored straight after
        // the call.
        const uint16_t keptFlags = ed->shipFlags;
        ed->shipFlags &= uint16_t(~0x0780);
        enemy.moveIntent = PURSUE;
        if (ship->thrustWait == 0)
            ship->thrustWait = 1;
        ShipIntelligenceCommon(ship, records, count);
        ed->shipFlags = keptFlags;
    } else {
        ShipIntelligenceCommon(ship, records, count);
    }
    if (!beyond && ((enemy.object && enemy.urgency <= 12) || (weapon.object && weapon.urgency <= 6))) {
        s->inputBits |= SHIP_WEAPON;
    } else if (!(s->inputBits & SHIP_WEAPON)) {
        s->inputBits &= uint8_t(~SHIP_SPECIAL);
        return;
    }
    // Energy of 3 or less cannot pay for a shot costing 4, so crew is spent just when the cannon
    // would otherwise stay silent, and with at least one member to remain.
    if (d->energy <= 3 && ship->hitPoints >= 2)
        s->inputBits |= SHIP_SPECIAL;
    else
        s->inputBits &= uint8_t(~SHIP_SPECIAL);
}

}  // namespace

// The postprocess hook is required here as well, since the recoil is applied there and not in
// InitWeapon.
ShipDescriptor* Harnask_init(void)
{
    ScaleTemplate(&g_template, kMaxThrust, kThrustIncrement, kWeaponRange);
    g_template.intelligence = Intelligence;
    g_template.preprocess = Preprocess;
    g_template.postprocess = Postprocess;
    g_template.initWeapon = InitWeapon;
    return &g_template;
}
