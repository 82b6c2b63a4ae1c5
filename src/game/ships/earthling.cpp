// The Earthling cruiser: homing missiles that speed up as they fly, and
// defence lasers that shoot everything close to the ship.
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

// Defends the ship in two stages and steers its missiles one step at a time. Postprocess does not
// fire when the special button is held; it adds a hidden trigger element whose death callback,
// FireDefenseLasers, scans the display list and spawns a laser for each target in range. Energy
// and the special counter are touched only once a target is found. SaturnPreprocess keeps a
// missile's heading in its frame number, so InitWeapon must start it with an image equal to the
// ship's facing.
constexpr uint16_t kMaxThrust = 24, kThrustIncrement = 3, kWeaponRange = 4000;

ShipDescriptor g_template = {
    .shipClass = "cruiser", .shipFlags = 0x94, .cost = 11, .crew = 18, .maxCrew = 18, .energy = 18,
    .maxEnergy = 18, .raceStringsKey = "ship.earthling.text", .iconsKey = "ship.earthling.icons",
    .meleeIconsKey = "ship.earthling.meleeicons", .fleetStrength = 0, .homeX = 1752, .homeY = 1450,
    .maxThrust = kMaxThrust, .thrustIncrement = kThrustIncrement, .energyRegeneration = 1, .weaponEnergyCost = 9,
    .specialEnergyCost = 4, .energyWait = 8, .turnWait = 1, .thrustWait = 4, .weaponWait = 10, .specialWait = 9,
    .shipMass = 6, .shipGraphicsKeys = SPECIES_IMAGE_KEYS("earthling", "human"),
    .weaponGraphicsKeys = SPECIES_IMAGE_KEYS("earthling", "saturn"), .specialGraphicsKeys = SPECIES_NO_IMAGE_KEYS,
    .captainGraphicsKey = "ship.earthling.graphics.captain", .dittyKey = "ship.earthling.ditty",
    .soundsKey = "ship.earthling.sounds", .weaponRange = kWeaponRange,
};

void SaturnPreprocess(Element* missile)
{
    uint16_t f = uint16_t(GetFrameNumber(missile->nextFrame));
    // Steers on every fourth call, as the wait runs 3, 2, 1, 0. In between, the missile keeps its
    // heading but still gains speed.
    if (missile->turnWait == 0) {
        const uint16_t r = TrackNearestEnemy(missile, &f);
        // Only a result that is neither 0 nor 0xFFFF changes the picture.
        if (r != 0xFFFF && r > 0) {
            missile->nextFrame = GetFrameAt(missile->nextFrame, f);
            missile->stateFlags |= EF_MOVED;
        }
        missile->turnWait = 3;
    } else {
        --missile->turnWait;
    }
    const int factor = Factor();
    // At factor 0 the speed is 40 at life 60, 60 at life 55 and 80 from life 50 on, where the cap
    // holds it.
    int speed = (40 << factor) + (60 - int(missile->lifeSpan)) * (4 << factor);
    if (speed > (80 << factor))
        speed = 80 << factor;
    Velocity_setVector(&missile->velocity, speed, f & 15);
}

int InitWeapon(Element* ship, Element* out[MAX_WEAPON_ELEMENTS])
{
    StarShip* s = ship->owner;
    MissileSpec m{};
    m.origin = ship->nextLocation;
    m.flags = 0;
    m.side = ship->side;
    m.offset = int16_t(42 << Factor());
    m.speed = int16_t(40 << Factor());
    m.hitPoints = 1;
    m.damage = 4;
    m.facing = s->facing;
    m.imageIndex = s->facing;
    m.lifeSpan = 60;
    m.images = s->descriptor->weaponFrames;
    m.preprocess = SaturnPreprocess;
    m.blastOffset = int16_t(8 << Factor());
    Element* missile = SpawnMissile(&m);
    // Delays the first steering by three calls. The slot is filled even when it is null.
    if (missile)
        missile->turnWait = 3;
    out[0] = missile;
    return 1;
}

// Tests a circle around the ship in quarter units. At factor 0, offsets of 300 and 200 become 75
// and 50, and 8125 is within 10000. Offsets of 320 and 320 become 80 and 80; each passes its axis
// check, but 12800 is too far.
bool InDefenceRange(const Element* e, const Element* ship)
{
    int32_t dx = (int32_t(e->nextLocation.x) - ship->nextLocation.x) >> 2;
    int32_t dy = (int32_t(e->nextLocation.y) - ship->nextLocation.y) >> 2;
    dx = dx < 0 ? -dx : dx;
    dy = dy < 0 ? -dy : dy;
    const int32_t reach = 100 << Factor();
    return dx <= reach && dy <= reach && dx * dx + dy * dy <= reach * reach;
}

void FireDefenseLasers(Element* trigger)
{
    StarShip* s = trigger->owner;
    Element* ship = s ? s->element : nullptr;
    if (!ship)
        return;
    ShipDescriptor* d = s->descriptor;
    bool paid = false;
    // Walks from the tail towards the head, so lasers appended during the walk are not visited. No
    // side is checked, so the ship's own missiles are targets too.
    for (Element* e = LastElement(); e; e = PrevElement(e)) {
        if (e == ship || e == trigger || (e->stateFlags & (EF_DYING | EF_NO_COLLIDE)) || !IsVisible(e))
            continue;
        if (!InDefenceRange(e, ship))
            continue;
        // The first target pays 4 energy for the whole volley and starts the wait. With no target
        // nothing is spent; without enough energy nothing is fired.
        if (!paid) {
            if (!DeltaShipEnergy(ship, -4))
                return;
            QueueBattleSound(d->sounds, 1, trigger);
            s->specialCounter = d->specialWait;
            paid = true;
        }
        LaserSpec l{};
        l.origin = ship->nextLocation;
        l.deltaX = int16_t(e->nextLocation.x - ship->nextLocation.x);
        l.deltaY = int16_t(e->nextLocation.y - ship->nextLocation.y);
        l.flags = EF_NO_KIN_COLLIDE;
        l.side = ship->side;
        l.offset = 0;
        l.facing = 0;
        l.colour = Color{255, 255, 255, 255};
        Element* laser = SpawnLaser(&l);
        // One failed laser does not stop the rest of the volley.
        if (!laser)
            continue;
        laser->target = nullptr;
        laser->owner = s;
        Append(laser);
    }
}

void Postprocess(Element* ship)
{
    StarShip* s = ship->owner;
    // The counter is started only by a volley that found a target, so holding the button keeps
    // scanning until then.
    if (!(s->statusFlags & SHIP_SPECIAL) || s->specialCounter != 0)
        return;
    // If no element is free the attempt is lost at no cost.
    Element* trigger = AllocElement();
    if (!trigger)
        return;
    trigger->stateFlags = 0x448;
    trigger->side = ship->side;
    trigger->owner = s;
    trigger->death = FireDefenseLasers;
    PrimitiveOf(trigger).kind = PRIM_NOT_DRAWN;
    Append(trigger);
}

void Intelligence(Element* ship, EvaluationRecord* records, int count)
{
    StarShip* s = ship->owner;
    const EvaluationRecord& enemy = records[ENEMY_SHIP_INDEX];
    EvaluationRecord& weapon = records[ENEMY_WEAPON_INDEX];
    // The lasers are used for a weapon at urgency 2 or less, or an enemy ship at 4 or less.
    if (s->specialCounter == 0 &&
        ((weapon.object && weapon.urgency <= 2) || (enemy.object && enemy.urgency <= 4)))
        s->inputBits |= SHIP_SPECIAL;
    else
        s->inputBits &= uint8_t(~SHIP_SPECIAL);
    // Hides the weapon from the common pilot, so it is not steered by it. This must follow the
    // test above, which needs the object.
    weapon.object = nullptr;
    ShipIntelligenceCommon(ship, records, count);
    // Runs after the common pilot and only adds the fire button. Homing makes a rough aim good
    // enough, so it fires when not turning, or at urgency 12 or less even in a turn.
    if (s->weaponCounter == 0 && enemy.object &&
        (!(s->inputBits & (SHIP_LEFT | SHIP_RIGHT)) || enemy.urgency <= 12))
        s->inputBits |= SHIP_WEAPON;
}

}  // namespace

ShipDescriptor* Earthling_init(void)
{
    // The base constants are passed in on each call, so the scaled values do not build up.
    ScaleTemplate(&g_template, kMaxThrust, kThrustIncrement, kWeaponRange);
    g_template.intelligence = Intelligence;
    g_template.postprocess = Postprocess;
    g_template.initWeapon = InitWeapon;
    return &g_template;
}
