// The Temurak marauder: buzzsaws that fly while the fire button is held,
// then slow down and home on near enemies, and a ring of gas clouds.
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

// A fired saw passes through a chain of preprocess callbacks: SawPreprocess while the fire key is
// held, SawSlowdown after release, then SawHoming, with SawBreakup once a hit has finished it. The
// descriptor's specialWait is shared state, used as a count of saws: the ship's Preprocess zeroes
// it and each saw adds one through SpinSaw. That works only if saws are processed after their
// ship, which SawPostprocess arranges by moving a new saw behind it in the display list.
// Postprocess releases the gas ring, and Intelligence decides when to hold, release or gas.
constexpr uint16_t kMaxThrust = 30, kThrustIncrement = 6, kWeaponRange = 200;
constexpr int kMaxSaws = 8;

// The specialWait given here does not last, because Preprocess and SpinSaw overwrite the field
// with the saw count.
ShipDescriptor g_template = {
    .shipClass = "marauder", .shipFlags = 0x80, .cost = 30, .crew = 42, .maxCrew = 42, .energy = 42,
    .maxEnergy = 42, .raceStringsKey = "ship.temurak.text", .iconsKey = "ship.temurak.icons",
    .meleeIconsKey = "ship.temurak.meleeicons", .fleetStrength = 484, .homeX = 6000, .homeY = 6250,
    .maxThrust = kMaxThrust, .thrustIncrement = kThrustIncrement, .energyRegeneration = 1, .weaponEnergyCost = 6,
    .specialEnergyCost = 21, .energyWait = 4, .turnWait = 4, .thrustWait = 6, .weaponWait = 6, .specialWait = 9,
    .shipMass = 10, .shipGraphicsKeys = SPECIES_IMAGE_KEYS("temurak", "marauder"),
    .weaponGraphicsKeys = SPECIES_IMAGE_KEYS("temurak", "buzzsaw"),
    .specialGraphicsKeys = SPECIES_IMAGE_KEYS("temurak", "gas"), .captainGraphicsKey = "ship.temurak.graphics.captain",
    .dittyKey = "ship.temurak.ditty", .soundsKey = "ship.temurak.sounds", .weaponRange = kWeaponRange,
};

void SawPreprocess(Element* saw);
void SawSlowdown(Element* saw);
void SawHoming(Element* saw);
void SawPostprocess(Element* saw);
void SawCollision(Element* saw, Point* point, Element* other, Point* otherPoint);

// The common tail of every saw pre-process: count the saw, keep it from
// ageing, and alternate its two frames.
void SpinSaw(Element* saw)
{
    StarShip* s = saw->owner;
    // Counts only while the ship lives, since the ship's Preprocess is what resets the count. The
    // ninth saw counted is ended; new saws go in directly behind the ship, so that is the one
    // furthest back, normally the oldest.
    if (s && s->element && s->element->hitPoints) {
        ShipDescriptor* d = s->descriptor;
        d->specialWait = uint8_t(d->specialWait + 1);
        if (d->specialWait > kMaxSaws) {
            saw->stateFlags |= EF_DYING;
            saw->lifeSpan = 1;
            return;
        }
    }
    ++saw->lifeSpan;
    if (saw->turnWait) {
        --saw->turnWait;
        return;
    }
    if (GetFrameNumber(saw->currentFrame) != 0)
        saw->nextFrame = GetFrameAt(saw->currentFrame, 0);
    else
        saw->nextFrame = GetNextFrame(saw->currentFrame);
    saw->stateFlags |= EF_MOVED;
}

void SawPreprocess(Element* saw)
{
    StarShip* s = saw->owner;
    if (!s || !(s->statusFlags & SHIP_WEAPON)) {
        saw->preprocess = SawSlowdown;
        // Halving turns the launch value of 64 into about 32. SpinSaw keeps either value from
        // running down, so HeldSawOf can tell held from released saws by its limit of 48.
        saw->lifeSpan = uint16_t(saw->lifeSpan >> 1);
    }
    SpinSaw(saw);
}

void SawSlowdown(Element* saw)
{
    int32_t vx, vy;
    Velocity_getComponentsLong(&saw->velocity, &vx, &vy);
    // Division rounds toward zero, so negative components also reach it: -5, -2, -1, 0. A right
    // shift would stick at -1 and homing would never start.
    vx /= 2;
    vy /= 2;
    Velocity_setComponents(&saw->velocity, vx, vy);
    if (vx == 0 && vy == 0)
        saw->preprocess = SawHoming;
    SpinSaw(saw);
}

void SawHoming(Element* saw)
{
    // After each aim the saw keeps its course for four calls and aims again on the fifth.
    if (saw->thrustWait) {
        --saw->thrustWait;
        SpinSaw(saw);
        return;
    }
    Element* target = saw->target;
    if (!target) {
        uint16_t facing = 0;
        // A negative result means no enemy was found. The saw then stands still and, with
        // thrustWait still zero, searches again on the next call.
        const uint16_t r = TrackNearestEnemy(saw, &facing);
        if (int16_t(r) < 0) {
            Velocity_clear(&saw->velocity);
            SpinSaw(saw);
            return;
        }
        target = saw->target;
    }
    if (!target) {
        Velocity_clear(&saw->velocity);
        SpinSaw(saw);
        return;
    }
    int32_t dx, dy;
    WrappedDifference(saw->currentLocation, target->currentLocation, &dx, &dy);
    const int facing = AngleToFacing(AngleFromDelta(dx, dy));
    const int32_t px = (dx < 0 ? -dx : dx) >> 2, py = (dy < 0 ? -dy : dy) >> 2;
    const int32_t reach = 224 << Factor();
    // The reach is a circle in quarter units. At factor 0, offsets of 200 and 200 pass both axis
    // tests but fail the last, as 80000 exceeds 224 * 224 = 50176. The axis tests also keep the
    // squares small.
    if (px < reach && py < reach && px * px + py * py < reach * reach) {
        saw->thrustWait = 4;
        Velocity_setVector(&saw->velocity, 8 << Factor(), facing);
    } else {
        Velocity_clear(&saw->velocity);
    }
    SpinSaw(saw);
}

// Moves the saw right behind its ship in the display list, so that it is
// processed after the ship from then on.
void SawPostprocess(Element* saw)
{
    saw->postprocess = nullptr;
    StarShip* s = saw->owner;
    if (!s || !s->element)
        return;
    // If no element is free, the saw flies on from its old place in the list; its postprocess is
    // already cleared, so the move is not tried again.
    Element* copy = AllocElement();
    if (!copy)
        return;
    const uint16_t prim = copy->primIndex;
    // The link, the primitive index and the primitive's own links belong to the new element's
    // slot. They are saved and put back around the whole-structure copies, or both lists would be
    // corrupted.
    const QueueLink link = copy->link;
    *copy = *saw;
    copy->link = link;
    copy->primIndex = prim;
    const uint32_t primLinks = DisplayPrimitives[prim].links;
    DisplayPrimitives[prim] = DisplayPrimitives[saw->primIndex];
    DisplayPrimitives[prim].links = primLinks;
    copy->currentLocation = copy->nextLocation;
    copy->currentFrame = copy->nextFrame;
    copy->currentImages = copy->nextImages;
    const Point pixel{int16_t(copy->currentLocation.x >> 2), int16_t(copy->currentLocation.y >> 2)};
    copy->collisionControl.stamp.origin = pixel;
    copy->collisionControl.end = pixel;
    // The copy begins as an element already through this frame: no longer new or moved, its
    // postprocessing marked done, and its current state set to what was the next one.
    copy->stateFlags = uint16_t((copy->stateFlags & ~(EF_NEW | EF_MOVED | EF_PRE_DONE)) | EF_POST_DONE);
    InsertAfter(copy, s->element);
    saw->lifeSpan = 0;
}

// Does not call SpinSaw, so a breaking saw ages normally and no longer counts toward the limit of
// eight.
void SawBreakup(Element* saw)
{
    saw->nextFrame = GetNextFrame(saw->currentFrame);
    saw->stateFlags |= EF_MOVED;
}

void SawCollision(Element* saw, Point* point, Element* other, Point*)
{
    ResolveWeaponHit(saw, point, other);
    if (saw->stateFlags & EF_DYING) {
        // A saw finished by the hit is kept for five more frames to show its breakup, from image 2
        // on, and can no longer collide. A saw that survives the hit carries on unchanged.
        saw->stateFlags = uint16_t((saw->stateFlags & ~EF_DYING) | EF_NO_COLLIDE | EF_MOVED);
        saw->lifeSpan = 5;
        saw->nextFrame = GetFrameAt(saw->currentFrame, 2);
        saw->preprocess = SawBreakup;
    }
}

int InitWeapon(Element* ship, Element* out[MAX_WEAPON_ELEMENTS])
{
    MissileSpec m = ShipMissile(ship);
    m.offset = int16_t(28 << Factor());
    m.speed = int16_t(64 << Factor());
    m.hitPoints = 10;
    m.damage = 4;
    m.imageIndex = 0;
    m.lifeSpan = 64;
    m.preprocess = SawPreprocess;
    m.blastOffset = int16_t(9 << Factor());
    Element* saw = SpawnMissile(&m);
    if (saw) {
        // SpinSaw and SawHoming read these two as delays, so both have to start at zero.
        saw->turnWait = saw->thrustWait = 0;
        saw->postprocess = SawPostprocess;
        saw->collision = SawCollision;
    }
    out[0] = saw;
    return 1;
}

void GasPreprocess(Element* gas)
{
    if (gas->turnWait) {
        --gas->turnWait;
        return;
    }
    gas->turnWait = 2;
    gas->nextFrame = GetNextFrame(gas->currentFrame);
    gas->stateFlags |= EF_MOVED;
}

void GasCollision(Element* gas, Point* point, Element* other, Point*)
{
    // Set anew on each contact and before the hit is resolved, because the same cloud may meet a
    // ship after something else.
    gas->mass = (other->stateFlags & EF_SHIP) ? 3 : 50;
    ResolveWeaponHit(gas, point, other);
}

void Preprocess(Element* ship)
{
    StarShip* s = ship->owner;
    s->descriptor->specialWait = 0;
    // A key held over two frames keeps the counter from resting at zero, so holding one saw out
    // does not launch the next; a fresh press is needed.
    if (s->weaponCounter == 0 && (s->statusFlags & SHIP_WEAPON) && (s->oldStatusFlags & SHIP_WEAPON))
        s->weaponCounter = 1;
}

void Postprocess(Element* ship)
{
    StarShip* s = ship->owner;
    ShipDescriptor* d = s->descriptor;
    if (!(s->statusFlags & SHIP_SPECIAL) || s->specialCounter != 0 || !DeltaShipEnergy(ship, -21))
        return;
    int32_t vx, vy;
    Velocity_getComponentsLong(&ship->velocity, &vx, &vy);
    const int frames = CountFrames(d->specialFrames[0]);
    for (uint16_t facing = 0; facing < 16; ++facing) {
        MissileSpec m{};
        m.origin = ship->nextLocation;
        m.flags = EF_NO_KIN_COLLIDE;
        m.side = ship->side;
        m.offset = int16_t(20 << Factor());
        m.speed = int16_t(16 << Factor());
        m.hitPoints = 100;
        m.damage = 3;
        m.facing = facing;
        m.imageIndex = 0;
        // GasPreprocess shows each image for three frames, but the first wait is 1 instead of 2,
        // which makes the first image one frame shorter. Eight images give 3 * 8 - 1 = 23.
        m.lifeSpan = uint16_t(frames > 0 ? 3 * frames - 1 : 0);
        m.images = d->specialFrames;
        m.preprocess = GasPreprocess;
        m.blastOffset = int16_t(2 << Factor());
        Element* gas = SpawnMissile(&m);
        if (!gas)
            continue;
        gas->owner = s;
        gas->target = nullptr;
        gas->turnWait = 1;
        gas->collision = GasCollision;
        // Adding the ship's velocity makes the ring drift along with the ship instead of being
        // left behind.
        Velocity_addComponents(&gas->velocity, vx, vy);
        Append(gas);
    }
    QueueBattleSound(d->sounds, 1, ship);
    // A plain 9, because specialWait holds the saw count at this point.
    s->specialCounter = 9;
}

// Searches only behind the ship, where SawPostprocess puts the saws, and so meets the newest
// first. When nothing matches, found is left untouched.
bool HeldSawOf(Element* ship, StarShip* s, Element** found)
{
    for (Element* e = NextElement(ship); e; e = NextElement(e)) {
        if (e->collision == SawCollision && e->currentImages == s->descriptor->weaponFrames && e->lifeSpan > 48 &&
            e->side == ship->side && !(e->stateFlags & EF_NO_COLLIDE)) {
            *found = e;
            return true;
        }
    }
    return false;
}

void Intelligence(Element* ship, EvaluationRecord* records, int count)
{
    StarShip* s = ship->owner;
    ShipDescriptor* d = s->descriptor;
    EvaluationRecord& enemy = records[ENEMY_SHIP_INDEX];
    EvaluationRecord& weapon = records[ENEMY_WEAPON_INDEX];
    if (weapon.object && weapon.moveIntent == ENTICE && (weapon.object->stateFlags & EF_CREW) && weapon.urgency <= 8)
        weapon.moveIntent = PURSUE;
    ShipIntelligenceCommon(ship, records, count);

    // Drops whatever the common code chose for the gas; the rules below decide it alone, and ask
    // for more than 20 energy because a ring costs 21.
    s->inputBits &= uint8_t(~SHIP_SPECIAL);
    if (s->specialCounter == 0 && d->energy > 20 && weapon.object && weapon.urgency <= 8)
        s->inputBits |= SHIP_SPECIAL;

    if (enemy.object) {
        if (!(s->oldStatusFlags & SHIP_WEAPON)) {
            if (s->weaponCounter == 0 && TestWeaponHit(ship, enemy.object, 320 << Factor()))
                s->inputBits |= SHIP_WEAPON;
        } else {
            Element* saw = nullptr;
            if (HeldSawOf(ship, s, &saw)) {
                // The key stays down while the held saw is on course to hit. Otherwise it is let
                // go, which makes the saw slow down and start homing. Either way the return skips
                // the last gas rule.
                if (PredictCollision(saw, enemy.object, saw->lifeSpan, 320 << Factor())) {
                    if (s->weaponCounter == 0)
                        s->inputBits |= SHIP_WEAPON;
                } else {
                    s->inputBits &= uint8_t(~SHIP_WEAPON);
                }
                return;
            }
            // The key was down but no held saw is left, so it is released to allow a fresh press.
            s->inputBits &= uint8_t(~SHIP_WEAPON);
        }
    }
    // A second use of the gas: the enemy ship is close, and this ship is turning without firing.
    if (s->specialCounter == 0 && !(s->inputBits & SHIP_WEAPON) && enemy.object && enemy.urgency <= 8 &&
        (s->inputBits & (SHIP_LEFT | SHIP_RIGHT)) && d->energy > 20)
        s->inputBits |= SHIP_SPECIAL;
}

}  // namespace

ShipDescriptor* Temurak_init(void)
{
    ScaleTemplate(&g_template, kMaxThrust, kThrustIncrement, kWeaponRange);
    g_template.intelligence = Intelligence;
    g_template.preprocess = Preprocess;
    g_template.postprocess = Postprocess;
    g_template.initWeapon = InitWeapon;
    return &g_template;
}
