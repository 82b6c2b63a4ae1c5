// The Corvath terminator: twin missiles fired side by side, and a short
// shield that makes the ship immune to weapon damage for ten frames.
#include "core/runtime/random.h"
#include "game/battle/computer_pilot.h"
#include "game/battle/ship_gauges.h"
#include "game/battle/battle_sounds.h"
#include "game/ships/species_common.h"
#include "game/ships/ship_modules.h"
#include "graphics/frames/drawable.h"

namespace {

// Runs a shield on the ship element's own lifeSpan: 1 or less means unshielded, and a larger value
// is the shield counting down. Preprocess raises the shield, swaps in its pictures and sets
// specialCounter; Postprocess reads both values to charge energy and to clear the counter.
// Intelligence only presses the button, after adjusting the threat records that it then hands to
// the common pilot. The weapon works apart from this and fills two slots for each shot.
constexpr uint16_t kMaxThrust = 30, kThrustIncrement = 6, kWeaponRange = 266;
constexpr uint16_t kWeaponRangeFactor2 = 1066;  // not four times the base
// Preprocess lowers this to 1 over ten calls.
constexpr uint16_t kShieldLife = 11;

ShipDescriptor g_template = {
    "terminator", 0x880, 23, 20, 20, 10, 10,
    "ship.corvath.text", "ship.corvath.icons", "ship.corvath.meleeicons",
    nullptr, nullptr, nullptr,
    136, 4970, 40,
    kMaxThrust, kThrustIncrement, 2, 1, 3, 6, 2, 2, 0, 2, 3,
    {"ship.corvath.graphics.terminator.large", "ship.corvath.graphics.terminator.medium",
     "ship.corvath.graphics.terminator.small"},
    {"ship.corvath.graphics.missile.large", "ship.corvath.graphics.missile.medium",
     "ship.corvath.graphics.missile.small"},
    {"ship.corvath.graphics.shield.large", "ship.corvath.graphics.shield.medium",
     "ship.corvath.graphics.shield.small"},
    "ship.corvath.graphics.captain",
    nullptr, nullptr, nullptr, nullptr, nullptr, {0, 0, 0, 0, 0},
    "ship.corvath.ditty", "ship.corvath.sounds",
    {}, {}, {}, nullptr, nullptr,
    0, kWeaponRange,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

int InitWeapon(Element* ship, Element* out[MAX_WEAPON_ELEMENTS])
{
    const int f = species::Factor();
    const int facing = ship->owner->facing;
    const int32_t len = 32 << f;
    // The two offsets use table entries a quarter turn apart. The shift by 14 removes the table's
    // fixed-point scale, leaving a distance of up to 32 << f.
    const int32_t rx = (-len * SineTable[(4 * facing) & 63]) >> 14;
    const int32_t ry = (len * SineTable[(4 * facing + 16) & 63]) >> 14;
    for (int i = 0; i < 2; ++i) {
        MissileSpec m = ShipMissile(ship);
        // Flipping the sign mirrors the second missile to the other side of the ship.
        const int sign = i == 0 ? 1 : -1;
        m.origin.x = int16_t(ship->nextLocation.x + sign * rx);
        m.origin.y = int16_t(ship->nextLocation.y + sign * ry);
        m.offset = int16_t(16 << f);
        m.speed = int16_t(80 << f);
        m.hitPoints = 1;
        m.damage = 1;
        m.lifeSpan = 10;
        m.blastOffset = int16_t(1 << f);
        out[i] = SpawnMissile(&m);
    }
    return 2;
}

// Puts the ship's pictures back, choosing the frame that matches the shield frame now shown so
// that the heading does not jump.
void ShowShip(Element* e)
{
    ShipDescriptor* d = e->owner->descriptor;
    e->nextImages = d->shipFrames;
    if (d->shipFrames[0])
        e->nextFrame = GetMatchingFrame(d->shipFrames[0], e->nextFrame);
    e->stateFlags |= EF_MOVED;
}

void Preprocess(Element* e)
{
    if (e->stateFlags & EF_NEW)
        return;
    StarShip* s = e->owner;
    ShipDescriptor* d = s->descriptor;
    if (e->lifeSpan > 1) {
        // The ship's look returns in the same call that brings the life to 1.
        if (--e->lifeSpan == 1)
            ShowShip(e);
    } else if (e->nextImages == d->specialFrames) {
        ShowShip(e);
    }
    if ((s->statusFlags & SHIP_SPECIAL) && s->specialCounter == 0) {
        // The shield costs 3, so it needs more than 2 energy. It is charged in Postprocess, not
        // here.
        if (d->energy > 2) {
            e->nextImages = d->specialFrames;
            if (d->specialFrames[0])
                e->nextFrame = GetMatchingFrame(d->specialFrames[0], e->nextFrame);
            e->lifeSpan = kShieldLife;
            e->stateFlags |= EF_MOVED;
            // A nonzero counter is what tells Postprocess to charge.
            s->specialCounter = d->specialWait;
        } else {
            DeltaShipEnergy(e, -int(d->specialEnergyCost));
        }
    }
}

// Charges for the shield and plays its sound on each call where the counter is nonzero and the
// life is not 1. Once the life is back to 1 it zeroes the counter, so the shield can be raised
// again.
void Postprocess(Element* e)
{
    StarShip* s = e->owner;
    ShipDescriptor* d = s->descriptor;
    if ((e->stateFlags & EF_NO_COLLIDE) || s->specialCounter == 0)
        return;
    if (e->lifeSpan == 1) {
        s->specialCounter = 0;
        return;
    }
    QueueBattleSound(d->sounds, 1, e);
    DeltaShipEnergy(e, -int(d->specialEnergyCost));
}

void TryShield(StarShip* s)
{
    // Three of the four possible values are nonzero, so the button is pressed three times in four.
    if (GlobalRandom() & 3)
        s->inputBits |= SHIP_SPECIAL;
}

void Intelligence(Element* ship, EvaluationRecord* records, int count)
{
    StarShip* s = ship->owner;
    EvaluationRecord& enemy = records[ENEMY_SHIP_INDEX];
    EvaluationRecord& W = records[ENEMY_WEAPON_INDEX];
    // Readiness and life are read once, before the common pilot runs.
    const bool ready = s->specialCounter == 0;
    const uint16_t L = ship->lifeSpan;
    auto clearSpecial = [&] {
        if (ready)
            s->inputBits &= uint8_t(~SHIP_SPECIAL);
    };
    // Never falls below 1: 5 becomes 2, and 1 stays 1.
    auto halve = [](uint16_t w) { return uint16_t(w / 2 > 1 ? w / 2 : 1); };
    auto decide = [&] {
        if (ready) {
            s->inputBits &= uint8_t(~SHIP_SPECIAL);
            // Shields only when the old one is down or on its last step and the threat is at most
            // 2 away in urgency.
            if (L <= 2 && W.urgency <= 2)
                TryShield(s);
        }
    };
    if (!W.object) {
        clearSpecial();
    } else if (W.moveIntent == ENTICE) {
        // Copied first, because W.object may be nulled before the later tests.
        const uint16_t flags = W.object->stateFlags;
        const uint8_t mass = W.object->mass;
        if (!(flags & (EF_TIMED | EF_CREW))) {
            W.moveIntent = PURSUE;
            clearSpecial();
        } else if (mass > 0 && (flags & EF_TIMED)) {
            // Halving widens the reaction: urgency 5 becomes 2 and passes the test in decide.
            // Nulling the object then hides this threat from the common pilot, while decide still
            // has the urgency.
            W.urgency = halve(W.urgency);
            W.object = nullptr;
            decide();
        } else if (mass > 0) {
            // Doubling narrows the reaction: 1 becomes 2 and passes, 2 becomes 4 and fails.
            W.urgency = uint16_t(W.urgency * 2);
            decide();
        } else if (!(flags & EF_CREW)) {
            clearSpecial();
        } else {
            if (flags & EF_TIMED) {
                W.urgency = halve(W.urgency);
                W.moveIntent = PURSUE;
            } else {
                W.urgency = uint16_t(W.urgency * 2);
            }
            decide();
        }
    } else {
        if (ready) {
            s->inputBits &= uint8_t(~SHIP_SPECIAL);
            // A ship needs no prediction; anything else must be on course to hit.
            if (L <= 2 && W.urgency <= 2 && ((W.object->stateFlags & EF_SHIP) || PredictCollision(W.object, ship, 2, 0)))
                TryShield(s);
        }
        // Only weapons flagged as crew are left for the common pilot to react to.
        if (!(W.object->stateFlags & EF_CREW))
            W.object = nullptr;
    }
    const ShipDescriptor* ed = enemy.object && enemy.object->owner ? enemy.object->owner->descriptor : nullptr;
    // Closes in on every enemy that lacks the immediate weapon flag.
    if (ed && !(ed->shipFlags & SHIPF_IMMEDIATE_WEAPON))
        enemy.moveIntent = PURSUE;
    ShipIntelligenceCommon(ship, records, count);
}

}  // namespace

ShipDescriptor* Corvath_init(void)
{
    g_template.maxThrust = ScaledAtFactor2(kMaxThrust);
    g_template.thrustIncrement = ScaledAtFactor2(kThrustIncrement);
    g_template.weaponRange = ResolutionFactor == 2 ? kWeaponRangeFactor2 : kWeaponRange;
    g_template.intelligence = Intelligence;
    g_template.preprocess = Preprocess;
    g_template.postprocess = Postprocess;
    g_template.initWeapon = InitWeapon;
    return &g_template;
}
