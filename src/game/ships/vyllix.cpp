// The Vyllix avatar: a colour-cycling laser, a tractor beam that pulls the
// nearest enemy toward the ship's nose, and three orbiting satellites that
// shoot down objects around the ship.
#include "core/runtime/random.h"
#include "core/runtime/utils.h"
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

// Runs a ship whose weapons work largely through helper elements and their death callbacks. The
// laser's colour index travels in a circle: InitWeapon reads it from specialCounter and stores the
// next one in the laser, Postprocess zeroes the counter, and LaserDeath writes the next one back,
// so a pause in firing restarts the cycle. A timer made on the first Preprocess call launches the
// satellites when it dies. Each satellite then creates short-lived shooters, whose death callbacks
// pick the targets.
constexpr uint16_t kMaxThrust = 35, kThrustIncrement = 7, kWeaponRange = 200;
constexpr int kLaserLength = 600;

ShipDescriptor g_template = {
    .shipClass = "avatar", .shipFlags = 0xB8, .cost = 30, .crew = 42, .maxCrew = 42, .energy = 42,
    .maxEnergy = 42, .raceStringsKey = "ship.vyllix.text", .iconsKey = "ship.vyllix.icons",
    .meleeIconsKey = "ship.vyllix.meleeicons", .fleetStrength = 0, .homeX = 0, .homeY = 0,
    .maxThrust = kMaxThrust, .thrustIncrement = kThrustIncrement, .energyRegeneration = 1, .weaponEnergyCost = 2,
    .specialEnergyCost = 1, .energyWait = 1, .turnWait = 3, .thrustWait = 5, .weaponWait = 0, .specialWait = 0,
    .shipMass = 10, .shipGraphicsKeys = SPECIES_IMAGE_KEYS("vyllix", "avatar"),
    .weaponGraphicsKeys = SPECIES_IMAGE_KEYS("vyllix", "muzzle"),
    .specialGraphicsKeys = SPECIES_IMAGE_KEYS("vyllix", "satellite"),
    .captainGraphicsKey = "ship.vyllix.graphics.captain", .dittyKey = "ship.vyllix.ditty",
    .soundsKey = "ship.vyllix.sounds", .weaponRange = kWeaponRange,
};

// Entries 1 and 3 are equal, so the cycle rises to the brightest colour and comes back the same
// way.
constexpr Color kLaserColours[4] = {{189, 0, 0, 255}, {255, 24, 0, 255}, {255, 140, 0, 255}, {255, 24, 0, 255}};
// The gaps widen from 36 to 72 while the colours below darken, so the trail thins out with
// distance.
constexpr int kTrailDistance[5] = {32, 68, 112, 168, 240};
constexpr Color kTrailColours[5] = {
    {0, 0, 132, 255}, {0, 0, 115, 255}, {0, 0, 99, 255}, {0, 0, 74, 255}, {0, 0, 57, 255}};
constexpr Color kSatelliteLaser{0, 8, 255, 255};
constexpr int kOrbit = 256;

// Shared by the laser's glint and by a dying satellite. It does not extend the life span, so both
// end when their frames have run.
void Animate(Element* e)
{
    e->nextFrame = GetNextFrame(e->currentFrame);
    e->stateFlags |= EF_MOVED;
}

// Passes the next colour index on to the ship, then in seven cases out of eight puts a glint at a
// random place along the line from the ship to the laser's location.
void LaserDeath(Element* laser)
{
    StarShip* s = laser->owner;
    if (!s)
        return;
    s->specialCounter = laser->turnWait;
    Element* ship = s->element;
    if (!ship)
        return;
    if ((GlobalRandom() & 7) == 0)
        return;
    const int32_t dx = int32_t(laser->currentLocation.x) - ship->currentLocation.x;
    const int32_t dy = int32_t(laser->currentLocation.y) - ship->currentLocation.y;
    const int32_t dist = IntSqrt(uint32_t(dx * dx + dy * dy));
    const int32_t near = 4 * (28 << Factor());
    // Leaves out glints too close to the ship, and also keeps the modulus below at 1 or more. At
    // factor 0 the minimum is 112, so a distance of 300 gives a radius from 112 to 300.
    if (dist < near)
        return;
    Element* glint = AllocElement();
    if (!glint)
        return;
    const int32_t r = near + int32_t(GlobalRandom() % uint32_t(dist - near + 1));
    const int a = AngleFromDelta(dx, dy);
    glint->stateFlags = 0x548;
    glint->lifeSpan = 9;
    glint->side = laser->side;
    glint->turnWait = glint->thrustWait = glint->cycleIndex = 0;
    glint->currentLocation.x = int16_t(ship->currentLocation.x + VectorX(a, r));
    glint->currentLocation.y = int16_t(ship->currentLocation.y + VectorY(a, r));
    glint->currentImages = s->descriptor->weaponFrames;
    // The weapon images hold three groups: 0 to 15 place the muzzle, 16 to 31 are flashes by
    // facing, and the glint starts at 32.
    glint->currentFrame = GetFrameAt(s->descriptor->weaponFrames[0], 32);
    glint->preprocess = Animate;
    PrimitiveOf(glint).kind = PRIM_STAMP;
    glint->owner = s;
    Append(glint);
}

int InitWeapon(Element* ship, Element* out[MAX_WEAPON_ELEMENTS])
{
    StarShip* s = ship->owner;
    ShipDescriptor* d = s->descriptor;
    // Stays zero if there is no muzzle frame, so the laser then starts at the ship's own position.
    Rect bounds{};
    Frame* muzzle = GetFrameAt(d->weaponFrames[0], s->facing);
    if (muzzle)
        GetFrameBounds(muzzle, &bounds);
    const int length = kLaserLength << Factor();
    const int f = s->facing & 15;
    const uint8_t index = uint8_t(s->specialCounter & 3);
    LaserSpec l{};
    // Drops the two lowest bits of the position and adds the frame's corner at 4 units per pixel:
    // x of 1003 with a corner of -5 gives 1000 - 20 = 980.
    l.origin.x = int16_t((ship->nextLocation.x & ~3) + 4 * bounds.corner.x);
    l.origin.y = int16_t((ship->nextLocation.y & ~3) + 4 * bounds.corner.y);
    // A facing covers 4 of the 64 angle steps, and an offset of 16, a quarter turn, gives the
    // other axis. The shift by 14 removes the table's fixed-point scale.
    l.deltaX = int16_t((length * SineTable[(4 * f + 16) & 63]) >> 14);
    l.deltaY = int16_t((length * SineTable[(4 * f) & 63]) >> 14);
    l.flags = EF_NO_KIN_COLLIDE;
    l.side = ship->side;
    l.offset = 0;
    l.facing = 0;
    l.colour = kLaserColours[index];
    Element* laser = SpawnLaser(&l);
    if (laser) {
        laser->mass = 2;
        laser->death = LaserDeath;
        // The laser carries the next index until its death, because Postprocess clears
        // specialCounter before then. Index 3 is followed by 0.
        laser->turnWait = uint8_t((index + 1) & 3);
    }
    out[0] = laser;
    return 1;
}

// Pulls the target toward a point ahead of the nose, not toward the ship itself, then refreshes
// the target's speed flags and draws five fading copies of it along the direction of the pull.
void Tractor(Element* ship)
{
    StarShip* s = ship->owner;
    ShipDescriptor* d = s->descriptor;
    // The beam's sound plays at the target, so there must be one first.
    uint16_t facing = 0;
    TrackNearestEnemy(ship, &facing);
    Element* t = ship->target;
    if (!t)
        return;
    QueueBattleSound(d->sounds, 1, t);
    // Besides sparing immovable objects, this keeps a zero mass away from the division below.
    if (t->mass >= IMMOVABLE_MASS || t->mass == 0)
        return;
    // At factor 0 the point lies 72 + 200 = 272 units ahead of the ship.
    const int32_t reach = (72 << Factor()) + (kLaserLength << Factor()) / 3;
    const int nose = s->facing * 4;
    const int32_t px = ship->nextLocation.x + VectorX(nose, reach);
    const int32_t py = ship->nextLocation.y + VectorY(nose, reach);
    const int a = AngleFromDelta(px - t->nextLocation.x, py - t->nextLocation.y);
    // Heavier targets move less: at factor 0 a mass of 6 receives 64 and a mass of 10 receives 38.
    const int32_t pull = (384 << Factor()) / t->mass;
    Velocity_addComponents(&t->velocity, VectorX(a, pull), VectorY(a, pull));
    if (t->owner && (t->stateFlags & EF_SHIP)) {
        int16_t vx, vy;
        Velocity_getComponents(&t->velocity, &vx, &vy);
        // Brings the thrust limit to the scale of the velocity components, so 24 becomes 768. The
        // comparison uses squares and needs no root.
        const int32_t m = uint16_t(t->owner->descriptor->maxThrust << 5);
        const int32_t speed2 = int32_t(vx) * vx + int32_t(vy) * vy;
        StarShip* ts = t->owner;
        // Above the limit both flags are set, at exactly the limit just SHIP_AT_MAX_SPEED, and
        // below it neither. Stale flags would misstate the speed after the pull.
        if (speed2 > m * m) {
            ts->statusFlags |= SHIP_BEYOND_MAX_SPEED | SHIP_AT_MAX_SPEED;
        } else {
            ts->statusFlags &= uint16_t(~(SHIP_BEYOND_MAX_SPEED | SHIP_AT_MAX_SPEED));
            if (speed2 == m * m)
                ts->statusFlags |= SHIP_AT_MAX_SPEED;
        }
    }
    for (int step = 0; step < 5; ++step) {
        Element* trail = AllocElement();
        if (!trail)
            break;
        trail->side = t->side;
        trail->stateFlags = 0x1540;
        // One frame of life is enough, since the trail is built again on each call that pulls.
        trail->lifeSpan = 1;
        trail->currentImages = trail->nextImages = t->nextImages;
        trail->currentFrame = trail->nextFrame = t->nextFrame;
        trail->owner = t->owner;
        const int32_t r = kTrailDistance[step] << Factor();
        trail->currentLocation.x = trail->nextLocation.x = int16_t(t->nextLocation.x + VectorX(a, r));
        trail->currentLocation.y = trail->nextLocation.y = int16_t(t->nextLocation.y + VectorY(a, r));
        trail->velocity = t->velocity;
        BatchPrimitive& p = PrimitiveOf(trail);
        p.kind = PRIM_STAMPFILL;
        p.colour = kTrailColours[step];
        InsertFront(trail);
    }
}

void Postprocess(Element* ship)
{
    StarShip* s = ship->owner;
    ShipDescriptor* d = s->descriptor;
    Element* last = LastElement();
    // The laser is recognised as a new line element of the same side at the end of the list, so
    // nothing else may be appended before this test. specialCounter still holds the colour index
    // used for the shot, which puts the flash on every other colour.
    if ((s->statusFlags & SHIP_WEAPON) && last && last != ship && last->side == ship->side &&
        (last->stateFlags & EF_NEW) && PrimitiveOf(last).kind == PRIM_LINE && (s->specialCounter & 1) == 0) {
        Element* flash = AllocElement();
        if (flash) {
            flash->stateFlags = 0x548;
            flash->lifeSpan = 1;
            flash->side = ship->side;
            flash->currentLocation = ship->nextLocation;
            flash->currentImages = d->weaponFrames;
            flash->currentFrame = GetFrameAt(d->weaponFrames[0], uint16_t(16 + s->facing));
            flash->owner = s;
            PrimitiveOf(flash).kind = PRIM_STAMP;
            Append(flash);
        }
    }
    // The beam works when its energy could be paid for.
    if ((s->statusFlags & SHIP_SPECIAL) && DeltaShipEnergy(ship, -int(d->specialEnergyCost)))
        Tractor(ship);
    // Must follow the flash test, which reads the counter. LaserDeath sets it again if a laser was
    // fired; otherwise the next shot starts at colour 0.
    s->specialCounter = 0;
}

// Keeps the satellite alive, spins it and moves it toward its place on the orbit. turnWait is the
// orbit angle and advances one step of 64 per call, so a round takes 64 calls. Without a live ship
// the velocity stays as it was.
void SatellitePreprocess(Element* sat)
{
    ++sat->lifeSpan;
    sat->nextFrame = GetFrameAt(sat->currentFrame, uint16_t((GetFrameNumber(sat->currentFrame) + 1) & 7));
    sat->stateFlags |= EF_MOVED;
    sat->turnWait = uint8_t((sat->turnWait + 1) & 63);
    Element* ship = LiveShipOf(sat);
    if (!ship)
        return;
    // Raised again on each call by every satellite still in orbit, because SatelliteDeath clears
    // the flag for the whole ship even when others survive.
    sat->owner->descriptor->shipFlags |= SHIPF_POINT_DEFENSE;
    const int32_t r = kOrbit << Factor();
    const Point orbit{int16_t(ship->nextLocation.x + VectorX(sat->turnWait, r)),
                      int16_t(ship->nextLocation.y + VectorY(sat->turnWait, r))};
    int32_t dx, dy;
    WrappedDifference(sat->currentLocation, orbit, &dx, &dy);
    const int32_t step = 80 << Factor();
    // Far from its place the satellite flies at 80 units per step, held as 80 * 32 = 2560. Within
    // that distance it takes just the remaining way: 30 across and 40 down give components of 960
    // and 1280, so it does not overshoot.
    if (dx * dx + dy * dy > step * step) {
        const int a = AngleFromDelta(dx, dy);
        Velocity_setComponents(&sat->velocity, VectorX(a, 2560 << Factor()), VectorY(a, 2560 << Factor()));
    } else {
        Velocity_setComponents(&sat->velocity, dx << 5, dy << 5);
    }
}

// Whether the collision test would skip the pair (the hit and same-owner
// flags shared with the ship, or two massless elements).
bool SkippedLikeCollision(const Element* e, const Element* ship)
{
    if ((e->stateFlags & ship->stateFlags) & EF_HIT)
        return true;
    if ((e->stateFlags & EF_NO_KIN_COLLIDE) && (ship->stateFlags & EF_NO_KIN_COLLIDE) && e->owner == ship->owner)
        return true;
    return e->mass == 0 && ship->mass == 0;
}

// Runs as the death callback of the shooter, whose target field points back to the satellite. Of
// the visible enemies within reach it picks the one with the fewest hit points, and the nearer one
// on a tie, then fires a laser that ends exactly at it.
void SatelliteShot(Element* shooter)
{
    Element* sat = shooter->target;
    StarShip* s = shooter->owner;
    if (!sat || !s || !s->element)
        return;
    Element* ship = s->element;
    const int32_t radius = 64 << Factor();
    Element* best = nullptr;
    // Together with a starting distance just beyond the radius, this admits targets of up to 255
    // hit points and passes over stronger ones.
    uint16_t bestHp = 255;
    int32_t bestDist = (65 << Factor()) * (65 << Factor());
    // Stops at the shooter, so elements placed behind it in the list are not considered.
    for (Element* e = FirstElement(); e && e != shooter; e = NextElement(e)) {
        if (e->side == ship->side || e->side == NEUTRAL_SIDE)
            continue;
        if (e->stateFlags & (EF_DYING | EF_NO_COLLIDE))
            continue;
        if (SkippedLikeCollision(e, ship) || !IsVisible(e))
            continue;
        // Converts to units of 4, so at factor 0 the radius of 64 reaches 256 world units. An
        // enemy 300 units away on one axis gives 75 and is rejected before any squaring.
        int32_t dx = (int32_t(e->nextLocation.x) - sat->nextLocation.x) >> 2;
        int32_t dy = (int32_t(e->nextLocation.y) - sat->nextLocation.y) >> 2;
        dx = dx < 0 ? -dx : dx;
        dy = dy < 0 ? -dy : dy;
        if (dx > radius || dy > radius)
            continue;
        const int32_t dist = dx * dx + dy * dy;
        if (dist > radius * radius)
            continue;
        // An object with 1 hit point at distance 50 is preferred to one with 3 at distance 10.
        if (e->hitPoints < bestHp || (e->hitPoints == bestHp && dist < bestDist)) {
            best = e;
            bestHp = e->hitPoints;
            bestDist = dist;
        }
    }
    if (!best)
        return;
    LaserSpec l{};
    l.origin = sat->nextLocation;
    l.deltaX = int16_t(best->nextLocation.x - sat->nextLocation.x);
    l.deltaY = int16_t(best->nextLocation.y - sat->nextLocation.y);
    l.flags = EF_NO_KIN_COLLIDE;
    l.side = sat->side;
    l.offset = 0;
    l.colour = kSatelliteLaser;
    Element* laser = SpawnLaser(&l);
    if (!laser)
        return;
    laser->target = nullptr;
    laser->owner = s;
    Append(laser);
    // The reload delay starts after a laser was really made; without a target the satellite
    // searches again on its next turn.
    sat->thrustWait = 2;
}

// Creates an undrawn shooter when the satellite is ready, which puts off the search until that
// element dies. After a shot the delay of 2 is counted down first, so a satellite fires at most on
// every third call.
void SatellitePostprocess(Element* sat)
{
    if (sat->thrustWait == 0 && sat->lifeSpan) {
        Element* shooter = AllocElement();
        if (!shooter)
            return;
        shooter->side = sat->side;
        shooter->stateFlags = 0x448;
        shooter->owner = sat->owner;
        shooter->target = sat;
        shooter->death = SatelliteShot;
        PrimitiveOf(shooter).kind = PRIM_NOT_DRAWN;
        Append(shooter);
    } else if (sat->thrustWait) {
        --sat->thrustWait;
    }
}

// Contact has no effect from the satellite's side, neither damage nor a bounce.
void SatelliteCollision(Element*, Point*, Element*, Point*) {}

// Turns the satellite into a four-frame explosion instead of letting it vanish. Replacing
// SatellitePreprocess matters most, as it would go on extending the life span and raise the point
// defense flag again. With the death callback cleared, the next death is final.
void SatelliteDeath(Element* sat)
{
    if (sat->owner)
        sat->owner->descriptor->shipFlags &= uint16_t(~SHIPF_POINT_DEFENSE);
    sat->turnWait = 1;
    sat->thrustWait = 0;
    sat->stateFlags = uint16_t((sat->stateFlags & ~EF_DYING) | 0x460);
    sat->lifeSpan = 4;
    // Frames 0 to 7 are the spin, so the explosion starts right after them.
    sat->nextFrame = GetFrameAt(sat->currentFrame, 8);
    sat->preprocess = Animate;
    sat->postprocess = nullptr;
    sat->collision = nullptr;
    sat->death = nullptr;
}

// Runs when the timer dies, and does nothing if the ship is gone or has no hit points by then. If
// elements run out, the satellites already made stay and the rest are left out.
void LaunchSatellites(Element* timer)
{
    StarShip* s = timer->owner;
    Element* ship = s ? s->element : nullptr;
    if (!ship || !ship->hitPoints)
        return;
    ShipDescriptor* d = s->descriptor;
    // Thirds of a 64-step circle, rounded. The three keep this spacing because each advances its
    // angle by one step per call.
    const uint8_t angles[3] = {0, 21, 43};
    for (uint8_t angle : angles) {
        Element* sat = AllocElement();
        if (!sat)
            break;
        sat->stateFlags = 0x508;
        sat->lifeSpan = 2;
        sat->mass = 10;
        sat->hitPoints = 10;
        sat->side = ship->side;
        sat->turnWait = angle;
        sat->thrustWait = 0;
        sat->currentLocation.x = int16_t(ship->nextLocation.x + VectorX(angle, kOrbit << Factor()));
        sat->currentLocation.y = int16_t(ship->nextLocation.y + VectorY(angle, kOrbit << Factor()));
        sat->currentImages = d->specialFrames;
        sat->currentFrame = GetFrameAt(d->specialFrames[0], uint16_t(GlobalRandom() & 7));
        sat->owner = s;
        sat->preprocess = SatellitePreprocess;
        sat->postprocess = SatellitePostprocess;
        sat->collision = SatelliteCollision;
        sat->death = SatelliteDeath;
        PrimitiveOf(sat).kind = PRIM_STAMP;
        Append(sat);
    }
}

// Acts once: it starts a 16-frame timer for the satellites and then removes itself from the
// descriptor, otherwise a new set would be launched again and again.
void Preprocess(Element* ship)
{
    StarShip* s = ship->owner;
    Element* timer = AllocElement();
    if (timer) {
        timer->stateFlags = 0x548;
        timer->lifeSpan = 16;
        timer->side = ship->side;
        timer->owner = s;
        timer->death = LaunchSatellites;
        PrimitiveOf(timer).kind = PRIM_NOT_DRAWN;
        Append(timer);
    }
    s->descriptor->preprocess = nullptr;
}

// Discards the common routine's choice for the special and decides again. The beam is used when
// the laser is not firing, the enemy is not close, and both ships travel in directions less than
// 16 of 64 steps apart: a difference of 0 gives 48 and passes, while 16 gives 0 and fails.
void Intelligence(Element* ship, EvaluationRecord* records, int count)
{
    StarShip* s = ship->owner;
    const EvaluationRecord& enemy = records[ENEMY_SHIP_INDEX];
    ShipIntelligenceCommon(ship, records, count);
    s->inputBits &= uint8_t(~SHIP_SPECIAL);
    if (s->specialCounter == 0 && enemy.object && !(s->inputBits & SHIP_WEAPON) && enemy.urgency > 12 &&
        ((ship->velocity.travelAngle - enemy.object->velocity.travelAngle - 16) & 63) > 32)
        s->inputBits |= SHIP_SPECIAL;
}

}  // namespace

ShipDescriptor* Vyllix_init(void)
{
    ScaleTemplate(&g_template, kMaxThrust, kThrustIncrement, kWeaponRange);
    g_template.intelligence = Intelligence;
    // Needs to be set on each call, because Preprocess clears the pointer in the descriptor it
    // runs on.
    g_template.preprocess = Preprocess;
    g_template.postprocess = Postprocess;
    g_template.initWeapon = InitWeapon;
    return &g_template;
}
