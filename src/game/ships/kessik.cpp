// The Kessik eluder: a forward missile and a homing torpedo launched
// backwards.
#include "game/battle/computer_pilot.h"
#include "game/battle/ship_gauges.h"
#include "game/battle/battle_sounds.h"
#include "game/ships/species_common.h"
#include "game/ships/ship_modules.h"
#include "graphics/frames/drawable.h"

namespace {

// Pairs a straight missile with a slower torpedo that leaves from the stern and steers itself. The
// missile goes through the usual weapon hook, while Postprocess handles the special input and puts
// the torpedo on the display list itself. TorpedoPreprocess then corrects its course during
// flight. Intelligence presses the special when the enemy lies behind and the movements favour a
// hit.
constexpr uint16_t kMaxThrust = 48, kThrustIncrement = 12, kWeaponRange = 1200;

ShipDescriptor g_template = {
    "eluder", 0x1288, 18, 30, 30, 10, 10,
    "ship.kessik.text", "ship.kessik.icons", "ship.kessik.meleeicons",
    nullptr, nullptr, nullptr,
    180, 2549, 3600,
    kMaxThrust, kThrustIncrement, 1, 2, 3, 10, 1, 1, 0, 7, 5,
    {"ship.kessik.graphics.eluder.large", "ship.kessik.graphics.eluder.medium",
     "ship.kessik.graphics.eluder.small"},
    {"ship.kessik.graphics.missile.large", "ship.kessik.graphics.missile.medium",
     "ship.kessik.graphics.missile.small"},
    {"ship.kessik.graphics.butt.large", "ship.kessik.graphics.butt.medium", "ship.kessik.graphics.butt.small"},
    "ship.kessik.graphics.captain",
    nullptr, nullptr, nullptr, nullptr, nullptr, {0, 0, 0, 0, 0},
    "ship.kessik.ditty", "ship.kessik.sounds",
    {}, {}, {}, nullptr, nullptr,
    0, kWeaponRange,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

int InitWeapon(Element* ship, Element* out[MAX_WEAPON_ELEMENTS])
{
    const int f = species::Factor();
    MissileSpec m = ShipMissile(ship);
    m.offset = int16_t(f == 2 ? 59 : 16);
    // At factor 0 a speed of 120 over 10 frames reaches 1200 units, the same as kWeaponRange.
    m.speed = int16_t(120 << f);
    m.hitPoints = 1;
    m.damage = 1;
    m.lifeSpan = 10;
    m.blastOffset = int16_t(1 << f);
    out[0] = SpawnMissile(&m);
    return 1;
}

// Steers on every second call, since turnWait goes back to 1 after each attempt. A result of
// 0xFFFF or 0 leaves the course alone. A correction changes the frame and the velocity together,
// at the launch speed, so the image keeps pointing along the path.
void TorpedoPreprocess(Element* t)
{
    if (t->turnWait != 0) {
        --t->turnWait;
        return;
    }
    uint16_t f = uint16_t(GetFrameNumber(t->nextFrame));
    const uint16_t d = TrackNearestEnemy(t, &f);
    if (d != 0xFFFF && d > 0) {
        t->nextFrame = GetFrameAt(t->nextFrame, f & 15);
        t->stateFlags |= EF_MOVED;
        Velocity_setVector(&t->velocity, 32 << species::Factor(), f & 15);
    }
    t->turnWait = 1;
}

void Postprocess(Element* e)
{
    StarShip* s = e->owner;
    ShipDescriptor* d = s->descriptor;
    if (!(s->statusFlags & SHIP_SPECIAL) || s->specialCounter != 0)
        return;
    // Energy is taken before the torpedo is created, so a failed spawn still costs the energy and
    // starts the wait.
    if (!DeltaShipEnergy(e, -int(d->specialEnergyCost)))
        return;
    const int f = species::Factor();
    MissileSpec m = ShipMissile(e);
    m.flags = 0;
    m.offset = int16_t(f == 2 ? 71 : 20);
    m.speed = int16_t(32 << f);
    m.hitPoints = 1;
    m.damage = 2;
    // Half a turn is 8 of 16 facings, and the mask wraps it: facing 10 gives 18 & 15 = 2.
    m.facing = m.imageIndex = uint16_t((s->facing + 8) & 15);
    m.lifeSpan = 30;
    m.images = d->specialFrames;
    m.preprocess = TorpedoPreprocess;
    m.blastOffset = int16_t(4 << f);
    if (Element* t = SpawnMissile(&m)) {
        t->turnWait = 1;
        t->owner = s;
        QueueBattleSound(d->sounds, 1, t);
        // InitWeapon hands its element back through the out array, but this one has no such path
        // and must be linked here to take part in the battle.
        AppendLink(&DisplayList, &t->link);
    }
    s->specialCounter = d->specialWait;
}

void Intelligence(Element* ship, EvaluationRecord* records, int count)
{
    StarShip* s = ship->owner;
    ShipIntelligenceCommon(ship, records, count);
    s->inputBits &= uint8_t(~SHIP_SPECIAL);
    const EvaluationRecord& enemy = records[ENEMY_SHIP_INDEX];
    if (s->specialCounter != 0 || !enemy.object || enemy.urgency > 24)
        return;
    const int t = AngleToFacing(AngleFromDelta(enemy.object->currentLocation.x - ship->currentLocation.x,
                                               enemy.object->currentLocation.y - ship->currentLocation.y));
    // Passes when the enemy is 4 to 12 facings from the nose, the rear half. With facing 0, an
    // enemy at 8 gives 4 and passes, while one at 2 gives 14 and does not.
    if (((t - s->facing - 4) & 15) > 8)
        return;
    // Beyond urgency 8 the enemy must also be heading back toward this ship: t of 8 with enemy
    // travel 0 gives 4 and passes.
    if (enemy.urgency > 8 && ((t - AngleToFacing(enemy.object->velocity.travelAngle) + 12) & 15) > 8)
        return;
    if ((s->statusFlags & (0x40 | 0x100)) &&
        ((t - (((ship->velocity.travelAngle + 34) >> 2) & 15) + 4) & 15) > 8)
        return;
    s->inputBits |= SHIP_SPECIAL;
}

}  // namespace

// No preprocess hook is set, as the special is handled after movement.
ShipDescriptor* Kessik_init(void)
{
    g_template.maxThrust = ScaledAtFactor2(kMaxThrust);
    g_template.thrustIncrement = ScaledAtFactor2(kThrustIncrement);
    g_template.weaponRange = ScaledAtFactor2(kWeaponRange);
    g_template.intelligence = Intelligence;
    g_template.postprocess = Postprocess;
    g_template.initWeapon = InitWeapon;
    return &g_template;
}
