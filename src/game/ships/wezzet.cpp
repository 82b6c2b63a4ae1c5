// The Wezzet podship: homing plasma that weakens as it ages, and crew that
// regrows for energy.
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

// Fills one static ship descriptor with figures and callbacks, which Wezzet_init scales and hands
// out. A shot starts in InitWeapon, is aged and steered by PlasmaPreprocess and ends in
// PlasmaCollision, which turns the resolved hit into a blast run by BlastPreprocess. The plasma's
// strength lives in three linked fields, hitPoints, mass and lifeSpan, so a change to one must
// keep the others in step. Intelligence corrects the input bits after the common pilot has run,
// and Postprocess acts on the special key.
constexpr uint16_t kMaxThrust = 27, kThrustIncrement = 9, kWeaponRange = 3200;
constexpr uint16_t kPlasmaLife = 143;

// A full battery of 40 pays for two shots at 20 or one regrowth at 40, so regrowing crew takes the
// whole battery.
ShipDescriptor g_template = {
    .shipClass = "podship", .shipFlags = 0x84, .cost = 21, .crew = 20, .maxCrew = 20, .energy = 40,
    .maxEnergy = 40, .raceStringsKey = "ship.wezzet.text", .iconsKey = "ship.wezzet.icons",
    .meleeIconsKey = "ship.wezzet.meleeicons", .fleetStrength = 194, .homeX = 6392, .homeY = 2200,
    .maxThrust = kMaxThrust, .thrustIncrement = kThrustIncrement, .energyRegeneration = 1, .weaponEnergyCost = 20,
    .specialEnergyCost = 40, .energyWait = 4, .turnWait = 6, .thrustWait = 6, .weaponWait = 5, .specialWait = 0,
    .shipMass = 7, .shipGraphicsKeys = SPECIES_IMAGE_KEYS("wezzet", "podship"),
    .weaponGraphicsKeys = SPECIES_IMAGE_KEYS("wezzet", "plasma"), .specialGraphicsKeys = SPECIES_NO_IMAGE_KEYS,
    .captainGraphicsKey = "ship.wezzet.graphics.captain", .dittyKey = "ship.wezzet.ditty",
    .soundsKey = "ship.wezzet.sounds", .weaponRange = kWeaponRange,
};

void PlasmaPreprocess(Element* plasma)
{
    // mass still holds the strength set by the previous call, so lower hitPoints mean the plasma
    // was damaged since. Its life is then cut to match: 4 points left give 52 frames. Otherwise
    // the points follow the life, rounded up: 143 frames give 10, 128 give 9 and 1 still gives 1.
    if (plasma->hitPoints < plasma->mass)
        plasma->lifeSpan = uint16_t(plasma->hitPoints * 13);
    else
        plasma->hitPoints = uint16_t((plasma->lifeSpan * 10 + 142) / kPlasmaLife);
    plasma->mass = uint8_t(plasma->hitPoints);
    // Full life gives frame 0 and the last 13 frames of life give frame 10. A life of 144 or more
    // would give a negative number, hence the clamp to 0 below.
    const int frame = 11 - (plasma->lifeSpan + 12) / 13;
    if (GetFrameNumber(plasma->currentFrame) != frame) {
        plasma->nextFrame = GetFrameAt(plasma->currentFrame, uint16_t(frame < 0 ? 0 : frame));
        plasma->stateFlags |= EF_MOVED;
    }
    // Setting turnWait back to 1 after a search makes the plasma steer on every second call. With
    // a result of 0 or 0xFFFF it keeps its course.
    if (plasma->turnWait == 0) {
        uint16_t f = uint16_t(AngleToFacing(plasma->velocity.travelAngle));
        const uint16_t r = TrackNearestEnemy(plasma, &f);
        if (r != 0xFFFF && r > 0)
            Velocity_setVector(&plasma->velocity, 32 << Factor(), f);
        plasma->turnWait = 1;
    } else {
        --plasma->turnWait;
    }
}

// The blast's turning point is kept in its cycle byte.
void BlastPreprocess(Element* blast)
{
    // With a cycleIndex of 8 the blast starts at lifeSpan 15, steps forward while the life is 8 or
    // more, and then steps back.
    if (blast->lifeSpan < blast->cycleIndex)
        blast->nextFrame = GetPrevFrame(blast->currentFrame);
    else
        blast->nextFrame = GetNextFrame(blast->currentFrame);
    if (blast->target)
        blast->nextLocation = blast->target->nextLocation;
    blast->stateFlags |= EF_MOVED;
}

void PlasmaCollision(Element* plasma, Point* point, Element* other, Point*)
{
    // Plasma ignores its owner's other elements, such as an earlier plasma, but can still hit the
    // owner's ship.
    if (!(other->stateFlags & EF_SHIP) && other->owner == plasma->owner)
        return;
    const int damage = plasma->mass;
    Element* b = ResolveWeaponHit(plasma, point, other);
    if (!b)
        return;
    b->owner = plasma->owner;
    // Only a ship is followed; any other blast has no target and BlastPreprocess leaves its
    // position alone.
    b->target = (other->stateFlags & EF_SHIP) ? other : nullptr;
    b->currentLocation = other->currentLocation;
    b->currentImages = plasma->currentImages;
    b->currentFrame = plasma->currentImages && plasma->currentImages[0] ? GetFrameAt(plasma->currentImages[0], 11)
                                                                        : nullptr;
    b->preprocess = BlastPreprocess;
    // Damage 10 gives n = 8 and a life of 15, damage 1 gives n = 1 and a life of 1. The guards
    // keep zero damage from producing a life of -1, which would wrap.
    int n = (8 * damage + 9) / 10;
    b->lifeSpan = uint16_t(n > 0 ? 2 * n - 1 : 1);
    if (n < 1)
        n = 1;
    b->cycleIndex = uint8_t(n);
}

int InitWeapon(Element* ship, Element* out[MAX_WEAPON_ELEMENTS])
{
    StarShip* s = ship->owner;
    MissileSpec m{};
    m.origin = ship->nextLocation;
    m.flags = 0;
    m.side = ship->side;
    m.offset = int16_t(24 << Factor());
    m.speed = int16_t(32 << Factor());
    m.hitPoints = 10;
    m.damage = 10;
    m.facing = s->facing;
    m.imageIndex = 0;
    m.lifeSpan = kPlasmaLife;
    m.images = s->descriptor->weaponFrames;
    m.preprocess = PlasmaPreprocess;
    m.blastOffset = 0;
    Element* plasma = SpawnMissile(&m);
    if (plasma) {
        plasma->collision = PlasmaCollision;
        // The first three calls of PlasmaPreprocess only count this down, so homing begins on the
        // fourth.
        plasma->turnWait = 3;
    }
    out[0] = plasma;
    return 1;
}

void Postprocess(Element* ship)
{
    StarShip* s = ship->owner;
    ShipDescriptor* d = s->descriptor;
    // The energy charge stands last in the condition, so nothing is spent when the crew is already
    // full.
    if ((s->statusFlags & SHIP_SPECIAL) && s->specialCounter == 0 && ship->hitPoints < d->maxCrew &&
        DeltaShipEnergy(ship, -40)) {
        QueueBattleSound(d->sounds, 1, ship);
        const int missing = d->maxCrew - ship->hitPoints;
        DeltaShipCrew(ship, missing < 4 ? missing : 4);
        s->specialCounter = d->specialWait;
    }
}

void Intelligence(Element* ship, EvaluationRecord* records, int count)
{
    StarShip* s = ship->owner;
    ShipDescriptor* d = s->descriptor;
    const EvaluationRecord& enemy = records[ENEMY_SHIP_INDEX];
    EvaluationRecord& weapon = records[ENEMY_WEAPON_INDEX];
    if (weapon.object && weapon.moveIntent == ENTICE) {
        const uint16_t flags = weapon.object->stateFlags;
        weapon.moveIntent = ((flags & EF_TIMED) && !(flags & EF_CREW)) ? AVOID : PURSUE;
    }
    ShipIntelligenceCommon(ship, records, count);
    if (weapon.object && weapon.moveIntent == PURSUE)
        s->inputBits &= uint8_t(~SHIP_THRUST);
    const bool fullCrew = ship->hitPoints >= d->maxCrew;
    if (s->weaponCounter == 0 && enemy.object && (enemy.urgency <= 16 || fullCrew)) {
        const int f = AngleToFacing(AngleFromDelta(int32_t(enemy.object->currentLocation.x) - ship->currentLocation.x,
                                                   int32_t(enemy.object->currentLocation.y) - ship->currentLocation.y));
        const int a = ship->velocity.travelAngle;
        // The enemy must lie within 4 of 16 facings of the nose: facing 14 accepts 2 but not 3.
        // When the ship is over its top speed or in a gravity well, the enemy must also lie within
        // 2 facings of the direction opposite to travel, since 34 adds a half turn of 32 plus 2
        // for rounding.
        if (((f - s->facing + 4) & 15) < 9 &&
            (!(s->statusFlags & (SHIP_BEYOND_MAX_SPEED | SHIP_IN_GRAVITY_WELL)) ||
             ((f - (((a + 34) >> 2) & 15) + 2) & 15) < 5))
            s->inputBits |= SHIP_WEAPON;
    }
    if (s->specialCounter == 0) {
        s->inputBits &= uint8_t(~SHIP_SPECIAL);
        const int factor = Factor();
        if (fullCrew) {
            // The range is written after the common pilot has run, so it counts from that pilot's
            // next run.
            d->weaponRange = uint16_t(3200 << factor);
        } else {
            d->weaponRange = uint16_t(4576 << factor);
            if (d->energy > 39 && !(s->inputBits & SHIP_WEAPON))
                s->inputBits |= SHIP_SPECIAL;
        }
    }
}

}  // namespace

ShipDescriptor* Wezzet_init(void)
{
    ScaleTemplate(&g_template, kMaxThrust, kThrustIncrement, kWeaponRange);
    g_template.intelligence = Intelligence;
    g_template.postprocess = Postprocess;
    g_template.initWeapon = InitWeapon;
    return &g_template;
}
