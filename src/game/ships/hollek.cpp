// The Hollek jugger: six lances in a forward-swept fan, and a shield that
// makes the ship immune to weapon damage and turns absorbed damage into
// energy, its only energy source.
#include "core/runtime/random.h"
#include "game/battle/computer_pilot.h"
#include "game/battle/ship_gauges.h"
#include "game/battle/battle_sounds.h"
#include "game/ships/species_common.h"
#include "game/ships/ship_modules.h"

namespace {

// Runs a ship whose shield state is kept in the element's lifeSpan: 1 means down, 2 means up, and
// anything above 2 is damage absorbed since the last frame. ShieldCollision adds to that value,
// and the next Preprocess turns the surplus into energy before setting it again. The
// specialCounter times the shield's upkeep and decides whether it stays up. Intelligence holds or
// releases the special according to the nearest threat, while InitWeapon fires the lances without
// touching the shield.
constexpr uint16_t kMaxThrust = 36, kThrustIncrement = 6, kWeaponRange = 200;
constexpr int kShieldColours = 7;

const Color kShield[kShieldColours] = {
    {255, 173, 0, 255}, {255, 115, 0, 255}, {255, 57, 0, 255}, {255, 0, 0, 255},
    {189, 0, 0, 255},   {156, 0, 0, 255},   {123, 0, 0, 255},
};
const Color kNormal{255, 231, 0, 255};

// (forward, lateral) of the three lance pairs, by resolution factor.
const int16_t kLances[3][3][2] = {
    {{72, 20}, {36, 52}, {16, 68}},
    {{72, 40}, {36, 52}, {16, 68}},
    {{252, 80}, {100, 192}, {44, 256}},
};

// The initialiser is positional, so the values must keep the order of the descriptor's fields.
// Regeneration and weapon cost are both 0, and the shield costs 1 per payment.
ShipDescriptor g_template = {
    "jugger", 0x890, 22, 20, 20, 10, 20,
    "ship.hollek.text", "ship.hollek.icons", "ship.hollek.meleeicons",
    nullptr, nullptr, nullptr,
    120, 8534, 8797,
    kMaxThrust, kThrustIncrement, 0, 0, 1, 255, 1, 6, 7, 12, 8,
    {"ship.hollek.graphics.jugger.large", "ship.hollek.graphics.jugger.medium",
     "ship.hollek.graphics.jugger.small"},
    {"ship.hollek.graphics.lance.large", "ship.hollek.graphics.lance.medium", "ship.hollek.graphics.lance.small"},
    {nullptr, nullptr, nullptr},
    "ship.hollek.graphics.captain",
    nullptr, nullptr, nullptr, nullptr, nullptr, {0, 0, 0, 0, 0},
    "ship.hollek.ditty", "ship.hollek.sounds",
    {}, {}, {}, nullptr, nullptr,
    0, kWeaponRange,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

// Fills six slots, three pairs with one lance on each side, so the array must hold at least six. A
// slot is null if its spawn failed, and the count stays 6.
int InitWeapon(Element* ship, Element* out[MAX_WEAPON_ELEMENTS])
{
    StarShip* s = ship->owner;
    const int f = species::Factor();
    const int a = FacingToAngle(s->facing);
    const int32_t fx = CosineOf(a), fy = SineOf(a);          // forward
    const int32_t rx = CosineOf(a + 16), ry = SineOf(a + 16);  // 90 degrees clockwise
    int n = 0;
    // The factor is clamped because kLances has three rows; without this an unusual factor would
    // read outside the table.
    for (const auto& pair : kLances[f < 0 ? 0 : f > 2 ? 2 : f]) {
        for (int side : {1, -1}) {
            MissileSpec m = ShipMissile(ship);
            const int32_t fwd = pair[0], lat = side * pair[1];
            // Sine and cosine are scaled by 16384, hence the shift by 14. With a forward cosine of
            // 16384 and no lateral share, 72 ahead gives 72 * 16384 >> 14 = 72.
            m.origin.x = int16_t(ship->nextLocation.x + ((fwd * fx + lat * rx) >> 14));
            m.origin.y = int16_t(ship->nextLocation.y + ((fwd * fy + lat * ry) >> 14));
            m.offset = 0;
            m.speed = int16_t(120 << f);
            m.hitPoints = 1;
            m.damage = 1;
            m.lifeSpan = 10;
            m.blastOffset = int16_t(1 << f);
            out[n++] = SpawnMissile(&m);
        }
    }
    return 6;
}

// This ends the shield as well as its colour: a lifeSpan of 1 stops ShieldCollision from
// absorbing, and a zero specialCounter lets the next raise start afresh.
void NormalLook(Element* e)
{
    StarShip* s = e->owner;
    s->specialCounter = 0;
    BatchPrimitive& p = DisplayPrimitives[e->primIndex];
    p.colour = kNormal;
    e->cycleIndex = 0;
    e->lifeSpan = 1;
    p.kind = PRIM_STAMP;
}

void ShieldCollision(Element* e, Point* point, Element* other, Point* otherPoint)
{
    // Hits add up within a frame. Two shots of mass 1 and 3 take a lifeSpan of 2 to 6, and the
    // next Preprocess pays out 6 - 2 = 4 energy. With the shield down nothing is added.
    if (e->lifeSpan > 1 && (other->stateFlags & EF_TIMED) && other->mass > 0)
        e->lifeSpan = uint16_t(e->lifeSpan + other->mass);
    OnShipCollision(e, point, other, otherPoint);
}

void Preprocess(Element* e)
{
    StarShip* s = e->owner;
    ShipDescriptor* d = s->descriptor;
    if (e->stateFlags & EF_NEW)
        e->collision = ShieldCollision;
    // The payout must come before the branches below, because each way out of this method
    // overwrites lifeSpan.
    if (e->lifeSpan > 2) {
        DeltaShipEnergy(e, e->lifeSpan - 2);
        QueueBattleSound(d->sounds, 1, e);
    }
    // Letting go of the special drops the shield at once, whatever is left on the counter, so it
    // has to be held.
    if (!(s->statusFlags & SHIP_SPECIAL)) {
        NormalLook(e);
        return;
    }
    // Payment falls due at 0, when the shield is raised or renewed, and at 6, halfway down from
    // the specialWait of 12. If it fails at 0 the counter stays there and the shield drops just
    // below; if it fails at 6 the shield lasts until the counter runs out.
    if (s->specialCounter % 6 == 0) {
        if (DeltaShipEnergy(e, -int(d->specialEnergyCost))) {
            if (s->specialCounter == 0) {
                s->specialCounter = d->specialWait;
                QueueBattleSound(d->sounds, 2, e);
            }
        } else {
            d->shipFlags &= uint16_t(~(0x10 | 0x800));
        }
    }
    if (s->specialCounter == 0) {
        NormalLook(e);
        return;
    }
    // The weapon counter is held off zero while the shield is up, which keeps the lances waiting.
    if (s->weaponCounter == 0)
        s->weaponCounter = 1;
    BatchPrimitive& p = DisplayPrimitives[e->primIndex];
    p.colour = kShield[e->cycleIndex];
    e->cycleIndex = uint8_t((e->cycleIndex + 1) % kShieldColours);
    e->lifeSpan = 2;
    p.kind = PRIM_STAMPFILL;
}

void MaybeRaise(StarShip* s)
{
    // The low two bits are nonzero in three cases out of four, so a threat sometimes goes
    // unanswered. Raising the shield also gives up the weapon input.
    if (GlobalRandom() & 3) {
        s->inputBits |= SHIP_SPECIAL;
        s->inputBits &= uint8_t(~SHIP_WEAPON);
    }
}

void Intelligence(Element* ship, EvaluationRecord* records, int count)
{
    StarShip* s = ship->owner;
    ShipDescriptor* d = s->descriptor;
    EvaluationRecord& enemy = records[ENEMY_SHIP_INDEX];
    EvaluationRecord& w = records[ENEMY_WEAPON_INDEX];
    // The special input is cleared just when the counter is zero. While a shield is running the
    // input is left alone, since dropping it would end the shield early.
    const bool ready = s->specialCounter == 0;
    if (d->energy == 0) {
        if (ready)
            s->inputBits &= uint8_t(~SHIP_SPECIAL);
        ShipIntelligenceCommon(ship, records, count);
        return;
    }
    if (!w.object) {
        if (ready)
            s->inputBits &= uint8_t(~SHIP_SPECIAL);
    } else if (w.moveIntent == ENTICE) {
        const uint16_t flags = w.object->stateFlags;
        if ((flags & EF_TIMED) && w.object->mass > 0) {
            // Halving makes a shot count as nearer, with 1 as the floor: urgency 5 becomes 2 and
            // meets the test below, and 1 stays 1.
            w.urgency = uint16_t(w.urgency / 2 ? w.urgency / 2 : 1);
            if (ready) {
                s->inputBits &= uint8_t(~SHIP_SPECIAL);
                if (w.urgency <= 2)
                    MaybeRaise(s);
            }
            // The record is emptied so that the common judgement does not try to dodge a shot the
            // shield can take.
            w.object = nullptr;
        } else if ((flags & EF_TIMED) && (flags & EF_CREW)) {
            w.moveIntent = PURSUE;
            w.urgency = uint16_t(w.urgency / 2 ? w.urgency / 2 : 1);
            if (ready) {
                s->inputBits &= uint8_t(~SHIP_SPECIAL);
                if (w.urgency <= 2)
                    MaybeRaise(s);
            }
            w.object = nullptr;
        } else if (flags & EF_TIMED) {
            if (ready)
                s->inputBits &= uint8_t(~SHIP_SPECIAL);
        } else {
            w.moveIntent = PURSUE;
            if (ready)
                s->inputBits &= uint8_t(~SHIP_SPECIAL);
        }
    } else {
        if (ready) {
            s->inputBits &= uint8_t(~SHIP_SPECIAL);
            // For other intents the shield is considered at urgency 2 or less, and an object that
            // is not a ship must also be on a collision course.
            if (w.urgency <= 2 && ((w.object->stateFlags & EF_SHIP) || PredictCollision(w.object, ship, 2, 0)))
                MaybeRaise(s);
        }
        w.object = nullptr;
    }
    const ShipDescriptor* ed = enemy.object && enemy.object->owner ? enemy.object->owner->descriptor : nullptr;
    if (ed && !(ed->shipFlags & SHIPF_IMMEDIATE_WEAPON))
        enemy.moveIntent = PURSUE;
    ShipIntelligenceCommon(ship, records, count);
}

}  // namespace

ShipDescriptor* Hollek_init(void)
{
    // The scaled figures are worked out from the constants, not from the template's own values, so
    // calling this again does not scale them twice.
    g_template.maxThrust = ScaledAtFactor2(kMaxThrust);
    g_template.thrustIncrement = ScaledAtFactor2(kThrustIncrement);
    g_template.weaponRange = ScaledAtFactor2(kWeaponRange);
    g_template.intelligence = Intelligence;
    g_template.preprocess = Preprocess;
    g_template.initWeapon = InitWeapon;
    return &g_template;
}
