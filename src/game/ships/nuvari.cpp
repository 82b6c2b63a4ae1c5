// The Nuvari blade: a forward glob, and a special that turns the thrust and
// turn keys into sideways and backward thrust.
#include "core/runtime/random.h"
#include "game/battle/computer_pilot.h"
#include "game/ships/species_common.h"
#include "game/ships/ship_modules.h"

namespace {

// Fires a missile along the facing and, while the special key is held, lets the ship thrust in a
// direction it does not face. Preprocess turns the facing for one ThrustShip call and puts it
// back. Intelligence uses this in two ways: to back off while firing at an enemy that comes
// head-on, and to sidestep an incoming weapon.
constexpr uint16_t kMaxThrust = 40, kThrustIncrement = 8, kWeaponRange = 600;

ShipDescriptor g_template = {
    "blade", 0x80, 16, 12, 12, 16, 16,
    "ship.nuvari.text", "ship.nuvari.icons", "ship.nuvari.meleeicons",
    nullptr, nullptr, nullptr,
    60, 7468, 9246,
    kMaxThrust, kThrustIncrement, 1, 1, 1, 4, 1, 0, 2, 0, 4,
    {"ship.nuvari.graphics.blade.large", "ship.nuvari.graphics.blade.medium", "ship.nuvari.graphics.blade.small"},
    {"ship.nuvari.graphics.glob.large", "ship.nuvari.graphics.glob.medium", "ship.nuvari.graphics.glob.small"},
    {nullptr, nullptr, nullptr},
    "ship.nuvari.graphics.captain",
    nullptr, nullptr, nullptr, nullptr, nullptr, {0, 0, 0, 0, 0},
    "ship.nuvari.ditty", "ship.nuvari.sounds",
    {}, {}, {}, nullptr, nullptr,
    0, kWeaponRange,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

int InitWeapon(Element* ship, Element* out[MAX_WEAPON_ELEMENTS])
{
    const int f = species::Factor();
    MissileSpec m = ShipMissile(ship);
    m.offset = int16_t(23 << f);
    m.speed = int16_t(120 << f);
    m.hitPoints = 1;
    m.damage = 1;
    m.lifeSpan = 10;
    m.blastOffset = 2;
    out[0] = SpawnMissile(&m);
    return 1;
}

void Preprocess(Element* e)
{
    StarShip* s = e->owner;
    const uint16_t S = s->statusFlags;
    if (!(S & SHIP_SPECIAL))
        return;
    const bool thrust = S & SHIP_THRUST, left = S & SHIP_LEFT, right = S & SHIP_RIGHT;
    int k;
    // Facings run from 0 to 15, so 8 is astern, 4 a right angle to the right and -4 one to the
    // left; 10 and 6 lie 45 degrees either side of astern. From facing 2, left alone gives (2 - 4)
    // & 15 = 14. With both turn keys down, left wins.
    if (thrust)
        k = left ? 10 : right ? 6 : 8;
    else if (left)
        k = -4;
    else if (right)
        k = 4;
    else
        return;
    // A nonzero wait holds back the ordinary turn and thrust, so the keys that steer the slide do
    // not also turn the hull.
    if ((left || right) && e->turnWait == 0)
        e->turnWait = 1;
    if (thrust && e->thrustWait == 0)
        e->thrustWait = 1;
    uint16_t bits;
    {
        RestoreOnExit<uint16_t> keepFacing(s->facing);
        s->facing = uint16_t((s->facing + k) & 15);
        bits = ThrustShip(e);
    }
    // Bits 6 to 8 are replaced by what ThrustShip returned; without the mask, stale ones would
    // stay set.
    s->statusFlags = uint16_t((s->statusFlags & 0xFE3F) | bits);
}

void Intelligence(Element* ship, EvaluationRecord* records, int count)
{
    StarShip* s = ship->owner;
    EvaluationRecord& enemy = records[ENEMY_SHIP_INDEX];
    if (s->specialCounter != 0 || !enemy.object) {
        s->inputBits &= uint8_t(~SHIP_SPECIAL);
    } else {
        const int a = AngleFromDelta(enemy.object->nextLocation.x - ship->nextLocation.x,
                                     enemy.object->nextLocation.y - ship->nextLocation.y);
        const int F = 4 * s->facing;
        // Angles have 64 units to the circle. The enemy must lie within 16 of the nose and face
        // within 8 of the opposite direction: with F = 0, an enemy facing of 32 gives 8 and
        // passes, while 20 gives 60 and fails.
        const bool lined = ((a - F + 16) & 63) <= 32 && enemy.urgency <= 20 && ((enemy.facing - F - 24) & 63) <= 16;
        if (!lined) {
            s->inputBits &= uint8_t(~SHIP_SPECIAL);
        } else if (enemy.urgency <= 12) {
            s->inputBits |= SHIP_SPECIAL;
            enemy.moveIntent = PURSUE;
        } else if (s->inputBits & SHIP_SPECIAL) {
            // From urgency 13 to 20 a special already held is kept but a new one is not begun, so
            // the key does not flicker at the edge. The intent has to be set before the common
            // pilot runs below.
            enemy.moveIntent = PURSUE;
        }
    }
    ShipIntelligenceCommon(ship, records, count);
    if (s->inputBits & SHIP_SPECIAL)
        s->inputBits |= SHIP_THRUST | SHIP_WEAPON;
    const EvaluationRecord& w = records[ENEMY_WEAPON_INDEX];
    if (s->specialCounter == 0 && w.object && w.moveIntent == AVOID && ship->turnWait == 0) {
        // With thrust dropped, Preprocess picks a pure sideways push. A turn already under way
        // keeps its side; otherwise a coin toss picks one.
        s->inputBits &= uint8_t(~SHIP_THRUST);
        s->inputBits |= SHIP_SPECIAL;
        const uint16_t turn = s->statusFlags & (SHIP_LEFT | SHIP_RIGHT);
        if (turn)
            s->inputBits |= uint8_t(turn);
        else
            s->inputBits |= (GlobalRandom() & 1) ? SHIP_RIGHT : SHIP_LEFT;
    }
}

}  // namespace

ShipDescriptor* Nuvari_init(void)
{
    g_template.maxThrust = ScaledAtFactor2(kMaxThrust);
    g_template.thrustIncrement = ScaledAtFactor2(kThrustIncrement);
    g_template.weaponRange = ScaledAtFactor2(kWeaponRange);
    g_template.intelligence = Intelligence;
    g_template.preprocess = Preprocess;
    g_template.initWeapon = InitWeapon;
    return &g_template;
}
