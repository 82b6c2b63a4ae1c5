// The Brogmash torch: a forward horn and an afterburner that leaves a trail
// of burning napalm.
#include "game/battle/computer_pilot.h"
#include "game/battle/ship_gauges.h"
#include "game/battle/battle_sounds.h"
#include "game/ships/species_common.h"
#include "game/ships/ship_modules.h"
#include "graphics/frames/drawable.h"

namespace {

// Lets one button drive a ship well past its normal top speed while leaving damaging fire behind
// it. Intelligence sets the computer's input bits, and Preprocess acts on the ship's status flags:
// it pays energy, thrusts under briefly raised limits and drops a hidden flame element. That flame
// then belongs to NapalmPreprocess, which reveals it on its first call and animates it afterwards.
// Speed limits live in the one descriptor Brogmash_init fills and returns, so a temporary change
// to them must be undone before anyone else reads it.
constexpr uint16_t kMaxThrust = 28, kThrustIncrement = 7, kWeaponRange = 900;

// Values are positional and must follow the field order of ShipDescriptor. The callbacks stay null
// until Brogmash_init sets them.
ShipDescriptor g_template = {
    "torch", 0x80, 10, 8, 8, 24, 24,
    "ship.brogmash.text", "ship.brogmash.icons", "ship.brogmash.meleeicons",
    nullptr, nullptr, nullptr,
    150, 2535, 8358,
    kMaxThrust, kThrustIncrement, 1, 2, 1, 6, 1, 0, 12, 0, 7,
    {"ship.brogmash.graphics.torch.large", "ship.brogmash.graphics.torch.medium",
     "ship.brogmash.graphics.torch.small"},
    {"ship.brogmash.graphics.horn.large", "ship.brogmash.graphics.horn.medium", "ship.brogmash.graphics.horn.small"},
    {"ship.brogmash.graphics.napalm.large", "ship.brogmash.graphics.napalm.medium",
     "ship.brogmash.graphics.napalm.small"},
    "ship.brogmash.graphics.captain",
    nullptr, nullptr, nullptr, nullptr, nullptr, {0, 0, 0, 0, 0},
    "ship.brogmash.ditty", "ship.brogmash.sounds",
    {}, {}, {}, nullptr, nullptr,
    0, kWeaponRange,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

int InitWeapon(Element* ship, Element* out[MAX_WEAPON_ELEMENTS])
{
    // The factor is a shift count: a speed of 120 stays 120 at 0 and becomes 480 at 2.
    const int f = species::Factor();
    MissileSpec m = ShipMissile(ship);
    m.offset = int16_t(9 << f);
    m.speed = int16_t(120 << f);
    m.hitPoints = 2;
    m.damage = 1;
    m.lifeSpan = 15;
    m.blastOffset = int16_t(3 << f);
    out[0] = SpawnMissile(&m);
    return 1;
}

void NapalmPreprocess(Element* n)
{
    Velocity_clear(&n->velocity);
    // A fresh flame still carries EF_NO_COLLIDE. The first call makes it solid and visible, so it
    // cannot touch anything in the frame it was dropped.
    if (n->stateFlags & EF_NO_COLLIDE) {
        n->stateFlags = uint16_t((n->stateFlags & ~EF_NO_COLLIDE) | EF_NEW);
        DisplayPrimitives[n->primIndex].kind = PRIM_STAMP;
        RefreshCollisionRecord(n);
        return;
    }
    // Five calls count down from 5 and the sixth changes the picture.
    if (n->turnWait != 0) {
        --n->turnWait;
        return;
    }
    // While lifeSpan is above 36, frame 6 jumps back to the last frame, which keeps the flame
    // large-numbered; later it simply runs down through the frames.
    if (n->lifeSpan > 36 && GetFrameNumber(n->currentFrame) == 6)
        n->nextFrame = GetFrameAt(n->currentFrame, uint16_t(CountFrames(n->currentFrame) - 1));
    else
        n->nextFrame = GetPrevFrame(n->currentFrame);
    n->stateFlags |= EF_MOVED;
    n->turnWait = 5;
}

void Preprocess(Element* e)
{
    StarShip* s = e->owner;
    ShipDescriptor* d = s->descriptor;
    // S is a reference, so writes reach the ship at once; O is a copy of the previous flags.
    uint16_t& S = s->statusFlags;
    const uint16_t O = s->oldStatusFlags;
    if (!(S & SHIP_SPECIAL)) {
        // Top speed under the burn was measured against 72, not 28, so on release the ship counts
        // as beyond its normal maximum.
        if ((S & SHIP_AT_MAX_SPEED) && (O & SHIP_SPECIAL))
            S |= SHIP_BEYOND_MAX_SPEED;
        return;
    }
    if (!DeltaShipEnergy(e, -1))
        return;
    // On the first burning frame these flags still refer to the normal limit and would mislead
    // ThrustShip.
    if (!(O & SHIP_SPECIAL))
        S &= uint16_t(~(SHIP_BEYOND_MAX_SPEED | SHIP_AT_MAX_SPEED));
    if (e->thrustWait == 0)
        e->thrustWait = 1;
    const int f = species::Factor();
    {
        // The raised limits last only for this block; both guards restore the descriptor when it
        // ends.
        RestoreOnExit<uint16_t> keepIncrement(d->thrustIncrement);
        RestoreOnExit<uint16_t> keepMax(d->maxThrust);
        d->thrustIncrement = uint16_t(12 << f);
        d->maxThrust = uint16_t(72 << f);
        const uint16_t bits = ThrustShip(e);
        // The mask clears bits 6 to 8 before the new thrust result is merged in.
        S = uint16_t((S & 0xFE3F) | bits);
    }
    MissileSpec m{};
    m.origin = e->nextLocation;
    m.flags = EF_NO_KIN_COLLIDE;
    m.side = e->side;
    m.hitPoints = 1;
    m.damage = 2;
    m.imageIndex = uint16_t(d->specialFrames[0] ? CountFrames(d->specialFrames[0]) - 1 : 0);
    m.lifeSpan = 48;
    m.images = d->specialFrames;
    m.preprocess = NapalmPreprocess;
    Element* n = SpawnMissile(&m);
    if (!n)
        return;
    n->owner = s;
    n->target = nullptr;
    n->turnWait = 5;
    DisplayPrimitives[n->primIndex].kind = PRIM_NOT_DRAWN;
    // The flame stays hidden and untouchable until NapalmPreprocess first runs on it.
    n->stateFlags |= EF_NO_COLLIDE | EF_PRE_DONE;
    n->nextLocation = n->currentLocation;
    n->nextFrame = n->currentFrame;
    n->nextImages = n->currentImages;
    InsertLink(&DisplayList, &n->link, DisplayList.head);
    QueueBattleSound(d->sounds, 1, e);
}

void Intelligence(Element* ship, EvaluationRecord* records, int count)
{
    StarShip* s = ship->owner;
    ShipDescriptor* d = s->descriptor;
    EvaluationRecord& enemy = records[ENEMY_SHIP_INDEX];
    const int f = species::Factor();
    if (enemy.object) {
        int32_t vx, vy;
        Velocity_getComponentsLong(&enemy.object->velocity, &vx, &vy);
        // Speeds are compared squared, in 64 bits so that the products cannot overflow.
        const int64_t fast = int64_t(512 << f) * (512 << f);
        enemy.moveIntent = (enemy.urgency <= 8 && int64_t(vx) * vx + int64_t(vy) * vy > fast) ? ENTICE : PURSUE;
    }
    ShipIntelligenceCommon(ship, records, count);
    if (s->specialCounter != 0)
        return;
    // B keeps the bits the common pilot chose, while the special bit is decided afresh below.
    const uint8_t B = s->inputBits;
    s->inputBits &= uint8_t(~SHIP_SPECIAL);
    const uint8_t turnBits = SHIP_LEFT | SHIP_RIGHT;
    bool burn = false;
    const EvaluationRecord& w = records[ENEMY_WEAPON_INDEX];
    if (w.object && w.moveIntent == ENTICE) {
        // The last test is false when the shot flies within two facings of head-on. With facing 0,
        // travel angle 32 gives 18 & 15 = 2, no burn; angle 0 gives 10, burn.
        burn = (B & SHIP_THRUST) || (!(B & turnBits) && ship->turnWait == 0) ||
               ((((w.object->velocity.travelAngle + 42) >> 2) - s->facing) & 15) > 4;
        if (!burn)
            return;
    } else if (enemy.object) {
        if (enemy.moveIntent == PURSUE) {
            const uint16_t S = s->statusFlags;
            if (d->energy > 2 && !(B & turnBits) && ship->turnWait == 0 &&
                !((S & SHIP_SPECIAL) && (S & (SHIP_BEYOND_MAX_SPEED | SHIP_AT_MAX_SPEED)))) {
                s->inputBits |= SHIP_SPECIAL;
                s->inputBits &= uint8_t(~SHIP_THRUST);
            }
            return;
        }
        if (enemy.moveIntent != ENTICE)
            return;
        const int a = AngleFromDelta(enemy.object->nextLocation.x - ship->nextLocation.x,
                                     enemy.object->nextLocation.y - ship->nextLocation.y);
        // True within a quarter turn of dead astern: at facing 0, angles 16 to 48 pass.
        const bool behind = enemy.urgency <= 16 && ((a - (4 * s->facing + 32) + 16) & 63) <= 32;
        // The range of 20 accepts an enemy whose course is within 10 angle units of straight at
        // this ship.
        burn = (behind && (enemy.urgency <= 11 || ((a - enemy.object->velocity.travelAngle - 22) & 63) <= 20)) ||
               !(B & turnBits);
    } else {
        return;
    }
    if (!burn)
        return;
    s->inputBits |= SHIP_SPECIAL;
    // With no energy the burn cannot be paid for, so ordinary thrust is kept.
    if (d->energy != 0)
        s->inputBits &= uint8_t(~SHIP_THRUST);
}

}  // namespace

ShipDescriptor* Brogmash_init(void)
{
    // Scaling starts from the constants, so repeated calls do not compound.
    g_template.maxThrust = ScaledAtFactor2(kMaxThrust);
    g_template.thrustIncrement = ScaledAtFactor2(kThrustIncrement);
    g_template.weaponRange = ScaledAtFactor2(kWeaponRange);
    g_template.intelligence = Intelligence;
    g_template.preprocess = Preprocess;
    g_template.initWeapon = InitWeapon;
    return &g_template;
}
