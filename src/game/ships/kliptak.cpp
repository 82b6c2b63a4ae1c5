// The Kliptak xform: a laser form and a torpedo form with their own
// characteristics; the form the ship is not in is kept in private data.
#include "core/runtime/memory.h"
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

// Runs a ship with two forms, told apart by which image set the element uses. Preprocess pays for
// a change and switches nextImages; Postprocess notices that they differ from currentImages and
// exchanges the figures in the descriptor with those in privateData. InitWeapon then fires
// converging lasers or steering torpedoes to suit the form. The private block therefore holds the
// form not in use, is allocated by the init and replaced at each change, and is released by
// Uninit.
constexpr uint16_t kMaxThrust = 20, kThrustIncrement = 5, kWeaponRange = 200;

// These are the laser form's figures. A change costs 10 energy, the whole battery, so a ship must
// be fully charged to transform.
ShipDescriptor g_template = {
    .shipClass = "xform", .shipFlags = 0xA0, .cost = 19, .crew = 20, .maxCrew = 20, .energy = 10,
    .maxEnergy = 10, .raceStringsKey = "ship.kliptak.text", .iconsKey = "ship.kliptak.icons",
    .meleeIconsKey = "ship.kliptak.meleeicons", .fleetStrength = 0, .homeX = 0, .homeY = 0,
    .maxThrust = kMaxThrust, .thrustIncrement = kThrustIncrement, .energyRegeneration = 2, .weaponEnergyCost = 1,
    .specialEnergyCost = 10, .energyWait = 6, .turnWait = 2, .thrustWait = 1, .weaponWait = 0, .specialWait = 0,
    .shipMass = 3, .shipGraphicsKeys = SPECIES_IMAGE_KEYS("kliptak", "xform"),
    .weaponGraphicsKeys = SPECIES_IMAGE_KEYS("kliptak", "torpedo"),
    .specialGraphicsKeys = SPECIES_IMAGE_KEYS("kliptak", "ywing"),
    .captainGraphicsKey = "ship.kliptak.graphics.captain", .dittyKey = "ship.kliptak.ditty",
    .soundsKey = "ship.kliptak.sounds", .weaponRange = kWeaponRange,
};

// The init's working copy, which the loader copies for each ship.
ShipDescriptor g_working;

// The characteristics of the form the ship is not in.
struct FormCharacteristics {
    uint16_t maxThrust;
    uint16_t thrustIncrement;
    int8_t energyRegeneration;
    uint8_t weaponEnergyCost, specialEnergyCost, energyWait, turnWait, thrustWait, weaponWait, specialWait,
        shipMass;
    // Take fills this with 0 and Put does not read it back.
    uint8_t spare;
};

// The values are listed in the struct's field order. A characteristic added here must be added to
// Put as well, or it would not follow the change of form.
FormCharacteristics Take(const ShipDescriptor* d)
{
    return FormCharacteristics{d->maxThrust,  d->thrustIncrement, d->energyRegeneration, d->weaponEnergyCost,
                               d->specialEnergyCost, d->energyWait, d->turnWait, d->thrustWait,
                               d->weaponWait, d->specialWait, d->shipMass, 0};
}

void Put(ShipDescriptor* d, const FormCharacteristics& c)
{
    d->maxThrust = c.maxThrust;
    d->thrustIncrement = c.thrustIncrement;
    d->energyRegeneration = c.energyRegeneration;
    d->weaponEnergyCost = c.weaponEnergyCost;
    d->specialEnergyCost = c.specialEnergyCost;
    d->energyWait = c.energyWait;
    d->turnWait = c.turnWait;
    d->thrustWait = c.thrustWait;
    d->weaponWait = c.weaponWait;
    d->specialWait = c.specialWait;
    d->shipMass = c.shipMass;
}

// Looks at nextImages, so the answer changes as soon as Preprocess switches the set, before
// currentImages has caught up.
bool TorpedoForm(const Element* ship) { return ship->nextImages == ship->owner->descriptor->specialFrames; }

void LaserCollision(Element* laser, Point* point, Element* other, Point*)
{
    // A beam that meets a ship of its own side is ignored, with no damage done and the hit left
    // unresolved.
    if ((other->stateFlags & EF_SHIP) && other->side == laser->side)
        return;
    ResolveWeaponHit(laser, point, other);
}

// Steers on every sixth call: five calls count turnWait down from 5 and the sixth tracks. The
// facing is read back from the frame number, which is why InitWeapon must give imageIndex and
// facing the same value.
void TorpedoPreprocess(Element* torpedo)
{
    if (torpedo->turnWait) {
        --torpedo->turnWait;
        return;
    }
    uint16_t facing = uint16_t(GetFrameNumber(torpedo->currentFrame));
    const uint16_t r = TrackNearestEnemy(torpedo, &facing);
    if (r != 0xFFFF && r > 0) {
        torpedo->nextFrame = GetFrameAt(torpedo->currentFrame, facing);
        torpedo->stateFlags |= EF_MOVED;
        Velocity_setVector(&torpedo->velocity, 80 << Factor(), facing);
    }
    torpedo->turnWait = 5;
}

int InitWeapon(Element* ship, Element* out[MAX_WEAPON_ELEMENTS])
{
    StarShip* s = ship->owner;
    ShipDescriptor* d = s->descriptor;
    const int f = s->facing & 15;
    const int a = FacingToAngle(f);
    const int factor = Factor();
    const Point muzzle{int16_t(ship->nextLocation.x + VectorX(a, 16 << factor)),
                       int16_t(ship->nextLocation.y + VectorY(a, 16 << factor))};
    if (!TorpedoForm(ship)) {
        const int side = factor == 2 ? 192 : 40;
        // Both beams aim at this one point ahead of the muzzle. At factor 0 they start 40 units to
        // either side of it and meet 564 units on, so the deltas are taken from each beam's own
        // origin.
        const int32_t endX = muzzle.x + VectorX(a, 564 << factor), endY = muzzle.y + VectorY(a, 564 << factor);
        for (int i = 0; i < 2; ++i) {
            const int across = a + (i == 0 ? -16 : 16);
            LaserSpec l{};
            l.origin = Point{int16_t(muzzle.x + VectorX(across, side)), int16_t(muzzle.y + VectorY(across, side))};
            l.deltaX = int16_t(endX - l.origin.x);
            l.deltaY = int16_t(endY - l.origin.y);
            l.flags = 0;
            l.side = ship->side;
            l.offset = 0;
            l.facing = uint16_t(f);
            l.colour = Color{255, 82, 82, 255};
            out[i] = SpawnLaser(&l);
            if (out[i])
                out[i]->collision = LaserCollision;
        }
        // Both forms report two slots even when a spawn returned null.
        return 2;
    }
    // Both starting points use the line at right angles to the first torpedo's facing, with
    // opposite signs, so they lie evenly about the muzzle. For facing 0 the torpedoes leave on
    // facings 15 and 1, slightly apart.
    const int across = FacingToAngle((f - 1) & 15) + 16;
    for (int i = 0; i < 2; ++i) {
        const int sign = i == 0 ? -1 : 1;
        const uint16_t facing = uint16_t((f + sign) & 15);
        MissileSpec m{};
        m.origin = Point{int16_t(muzzle.x + sign * VectorX(across, 16 << factor)),
                         int16_t(muzzle.y + sign * VectorY(across, 16 << factor))};
        m.flags = EF_NO_KIN_COLLIDE;
        m.side = ship->side;
        m.offset = 0;
        m.speed = int16_t(80 << factor);
        m.hitPoints = 1;
        m.damage = 1;
        m.facing = facing;
        m.imageIndex = facing;
        m.lifeSpan = 40;
        m.images = d->weaponFrames;
        m.preprocess = TorpedoPreprocess;
        m.blastOffset = 0;
        out[i] = SpawnMissile(&m);
        // Starting at 5 makes the torpedo fly straight for five calls before it first steers.
        if (out[i])
            out[i]->turnWait = 5;
    }
    return 2;
}

void Preprocess(Element* ship)
{
    // A ship that has just entered the battle cannot change form on its first frame.
    if (ship->stateFlags & EF_NEW)
        return;
    StarShip* s = ship->owner;
    ShipDescriptor* d = s->descriptor;
    // The energy call is last because it spends the points on success. With specialWait 0 in both
    // forms, it is this cost and not the counter that spaces the changes.
    if ((s->statusFlags & SHIP_SPECIAL) && s->specialCounter == 0 &&
        DeltaShipEnergy(ship, -int(d->specialEnergyCost))) {
        // The other set has to be chosen before nextImages is assigned, since TorpedoForm reads
        // that field. The matching frame keeps the ship pointing the same way.
        Frame** other = TorpedoForm(ship) ? d->shipFrames : d->specialFrames;
        ship->nextImages = other;
        ship->nextFrame = GetMatchingFrame(other[0], ship->nextFrame);
        ship->stateFlags |= EF_MOVED;
        s->specialCounter = d->specialWait;
    }
}

void Postprocess(Element* ship)
{
    // The exchange relies on currentImages catching up before the next call; otherwise it would
    // run again and undo itself.
    if (ship->nextImages == ship->currentImages)
        return;
    StarShip* s = ship->owner;
    ShipDescriptor* d = s->descriptor;
    QueueBattleSound(d->sounds, 1, ship);
    // The old form's wait is dropped, so a ship leaving the torpedo form does not sit out the rest
    // of its 20 frames.
    s->weaponCounter = 0;
    if (d->privateData) {
        // The stored figures are copied out before their block is freed, and the current ones are
        // taken before Put overwrites them. Changing this order would lose one form's values.
        const FormCharacteristics entering = *static_cast<FormCharacteristics*>(d->privateData);
        auto* leaving = static_cast<FormCharacteristics*>(HMalloc(sizeof(FormCharacteristics)));
        *leaving = Take(d);
        HFree(d->privateData);
        d->privateData = leaving;
        Put(d, entering);
    }
    d->maneuverability = 0;
    const int factor = Factor();
    if (TorpedoForm(ship)) {
        d->weaponRange = uint16_t(3999 << factor);
        d->shipFlags = uint16_t((d->shipFlags & ~SHIPF_IMMEDIATE_WEAPON) | SHIPF_SEEKING_WEAPON);
        // Top thrust rises from 20 to 50 here, before scaling, so a ship that was at its limit no
        // longer is.
        s->statusFlags &= uint16_t(~(SHIP_BEYOND_MAX_SPEED | SHIP_AT_MAX_SPEED));
    } else {
        d->weaponRange = uint16_t(200 << factor);
        d->shipFlags = uint16_t((d->shipFlags & ~SHIPF_SEEKING_WEAPON) | SHIPF_IMMEDIATE_WEAPON);
        // The other way the limit falls from 50 to 20, so a ship at or beyond the old limit is
        // beyond the new one and gets both flags.
        if (s->statusFlags & (SHIP_BEYOND_MAX_SPEED | SHIP_AT_MAX_SPEED))
            s->statusFlags |= SHIP_BEYOND_MAX_SPEED | SHIP_AT_MAX_SPEED;
    }
}

// The pointer is cleared after the free, so Postprocess would skip the exchange rather than read a
// released block.
void Uninit(ShipDescriptor* d)
{
    HFree(d->privateData);
    d->privateData = nullptr;
}

void Intelligence(Element* ship, EvaluationRecord* records, int count)
{
    StarShip* s = ship->owner;
    ShipDescriptor* d = s->descriptor;
    const EvaluationRecord& enemy = records[ENEMY_SHIP_INDEX];
    const int f = Factor();
    // Decided before the common judgement runs, from the counter and energy as they stand at the
    // start.
    const bool mayTransform = s->specialCounter == 0 && d->energy >= d->specialEnergyCost;
    const bool torpedo = ship->currentImages == d->specialFrames;
    if (s->specialCounter != 0 && !enemy.object) {
        ShipIntelligenceCommon(ship, records, count);
        s->inputBits &= uint8_t(~SHIP_SPECIAL);
    } else {
        ShipIntelligenceCommon(ship, records, count);
        s->inputBits &= uint8_t(~SHIP_SPECIAL);
        // A change is weighed when the common judgement does not want to fire, so it does not
        // interrupt an attack. For an enemy at rest the angles and offsets stay 0.
        if (mayTransform && enemy.object && !(s->inputBits & SHIP_WEAPON)) {
            Element* e = enemy.object;
            int b = 0, t = 0;
            int32_t ox = 0, oy = 0;
            if (e->velocity.travelAngle != NO_ANGLE && !Velocity_isZero(&e->velocity)) {
                b = AngleFromDelta(int32_t(ship->currentLocation.x) - e->currentLocation.x,
                                   int32_t(ship->currentLocation.y) - e->currentLocation.y);
                t = e->velocity.travelAngle;
                ox = int32_t(e->currentLocation.x) - ship->currentLocation.x;
                oy = int32_t(e->currentLocation.y) - ship->currentLocation.y;
            }
            const ShipDescriptor* ed = e->owner ? e->owner->descriptor : nullptr;
            if (!torpedo) {
                // To take the torpedo form the enemy must be beyond urgency 8 and either sluggish
                // or not approaching. The angle b runs from enemy to ship: equal to its travel it
                // gives 16 and fails, and half a turn off it gives 48 and passes.
                if (enemy.urgency > 8 && ((ed && ed->maneuverability <= (25 << (2 * f))) || ((b - t + 16) & 63) > 32))
                    s->inputBits |= SHIP_SPECIAL;
            } else {
                int32_t vx, vy;
                Velocity_getComponentsLong(&ship->velocity, &vx, &vy);
                const int a = AngleFromDelta(ox - vx, oy - vy);
                // Going back to lasers is chosen below urgency 9 outright, from 9 to 15 if the two
                // angles agree within 8 of 64 steps, and above 32 if they are more than a quarter
                // turn apart.
                if ((enemy.urgency < 16 && (enemy.urgency < 9 || ((b - a + 8) & 63) < 17)) ||
                    (enemy.urgency > 32 && ((b - a + 16) & 63) > 32))
                    s->inputBits |= SHIP_SPECIAL;
            }
        }
    }
    // In the torpedo form the weapon input is settled here, overriding the common judgement: fire
    // whenever there is an enemy and no change is being asked for.
    if (torpedo) {
        if (!(s->inputBits & SHIP_SPECIAL) && enemy.object)
            s->inputBits |= SHIP_WEAPON;
        else
            s->inputBits &= uint8_t(~SHIP_WEAPON);
    }
}

}  // namespace

ShipDescriptor* Kliptak_init(void)
{
    ScaleTemplate(&g_template, kMaxThrust, kThrustIncrement, kWeaponRange);
    g_template.intelligence = Intelligence;
    g_template.uninit = Uninit;
    g_template.preprocess = Preprocess;
    g_template.postprocess = Postprocess;
    g_template.initWeapon = InitWeapon;
    // The copy is taken after scaling and after the hooks are set, so it carries both. The private
    // block goes on the copy alone, which leaves g_template without one.
    g_working = g_template;
    const int f = Factor();
    // A new block is allocated on each call, holding the torpedo form's opening figures. At factor
    // 2 its thrust values become 50 << 2 = 200 and 10 << 2 = 40.
    auto* torpedo = static_cast<FormCharacteristics*>(HMalloc(sizeof(FormCharacteristics)));
    *torpedo = FormCharacteristics{uint16_t(50 << f), uint16_t(10 << f), 1, 1, 10, 6, 14, 0, 20, 0, 3, 0};
    g_working.privateData = torpedo;
    return &g_working;
}
