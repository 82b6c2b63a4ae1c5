// The Xandrel dreadnought: a heavy fusion bolt, and fighters launched from
// its stern that each carry one crew member, attack with lasers and fly home
// to return their crew.
#include "game/battle/computer_pilot.h"
#include "game/battle/ship_gauges.h"
#include "game/battle/battle_sounds.h"
#include "game/ships/species_common.h"
#include "game/ships/ship_modules.h"
#include "graphics/frames/drawable.h"

namespace {

// Drives a ship whose fighters are independent elements once launched. Postprocess pays for a
// launch and calls Launch for one or two fighters; FighterPreprocess then steers each one,
// FighterLaser fires for it, and FighterCollision decides whether it is deflected, spent or taken
// back aboard. The descriptor's specialWait is not used as a delay here: fighters count themselves
// in it and Intelligence reads and clears it. In a fighter, turnWait holds its side and thrustWait
// serves as laser delay and, briefly, as laser facing.
constexpr uint16_t kMaxThrust = 30, kThrustIncrement = 6, kWeaponRange = 1600;
constexpr uint16_t kFighterLife = 400;

// The values are positional and must stay in the order in which ShipDescriptor declares its
// fields.
ShipDescriptor g_template = {
    "dreadnought", 0x88, 30, 42, 42, 42, 42,
    "ship.xandrel.text", "ship.xandrel.icons", "ship.xandrel.meleeicons",
    nullptr, nullptr, nullptr,
    484, 5750, 6000,
    kMaxThrust, kThrustIncrement, 1, 6, 8, 4, 4, 6, 6, 9, 10,
    {"ship.xandrel.graphics.dreadnought.large", "ship.xandrel.graphics.dreadnought.medium",
     "ship.xandrel.graphics.dreadnought.small"},
    {"ship.xandrel.graphics.fusion.large", "ship.xandrel.graphics.fusion.medium",
     "ship.xandrel.graphics.fusion.small"},
    {"ship.xandrel.graphics.fighter.large", "ship.xandrel.graphics.fighter.medium",
     "ship.xandrel.graphics.fighter.small"},
    "ship.xandrel.graphics.captain",
    nullptr, nullptr, nullptr, nullptr, nullptr, {0, 0, 0, 0, 0},
    "ship.xandrel.ditty", "ship.xandrel.sounds",
    {}, {}, {}, nullptr, nullptr,
    0, kWeaponRange,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

int InitWeapon(Element* ship, Element* out[MAX_WEAPON_ELEMENTS])
{
    const int f = species::Factor();
    // ShipMissile supplies the common part of the shot, and the fields below overwrite what is
    // particular to this bolt.
    MissileSpec m = ShipMissile(ship);
    m.offset = int16_t(32 << f);
    m.speed = int16_t(80 << f);
    m.hitPoints = 10;
    m.damage = 6;
    m.lifeSpan = 20;
    m.blastOffset = int16_t(f == 2 ? 21 : 8);
    out[0] = SpawnMissile(&m);
    return 1;
}

// Runs as a one-time postprocess: FighterPreprocess installs it when a target is in range, and it
// removes itself after firing.
void FighterLaser(Element* fighter)
{
    const int f = species::Factor();
    // The low four bits of thrustWait carry the laser's facing from FighterPreprocess. They must
    // be read before the field becomes the firing delay again at the end.
    const int b = fighter->thrustWait & 15;
    LaserSpec l{};
    l.origin = fighter->nextLocation;
    l.deltaX = int16_t(VectorX(4 * b, 176 << f));
    l.deltaY = int16_t(VectorY(4 * b, 176 << f));
    l.flags = EF_NO_KIN_COLLIDE;
    l.side = fighter->side;
    l.offset = int16_t(4 << f);
    l.facing = uint16_t(b);
    l.colour = Color{255, 255, 82, 255};
    if (Element* laser = SpawnLaser(&l)) {
        laser->owner = fighter->owner;
        QueueBattleSound(fighter->owner->descriptor->sounds, 2, laser);
        AppendLink(&DisplayList, &laser->link);
    }
    fighter->postprocess = nullptr;
    // FighterPreprocess lowers this before testing it, so the next shot can come on its eighth
    // steering pass.
    fighter->thrustWait = 8;
}

void FighterPreprocess(Element* fighter)
{
    StarShip* s = fighter->owner;
    ShipDescriptor* d = s->descriptor;
    const int fac = species::Factor();
    // Counted before the early return, so fighters still on their launch course are included in
    // the total Intelligence reads.
    ++d->specialWait;
    // For its first 7 values of lifeSpan, 400 to 394, a fighter keeps its launch velocity.
    // EF_MOVED also skips steering, and FighterCollision sets it on a deflected copy so that the
    // new course is not overwritten at once.
    if (fighter->lifeSpan > kFighterLife - 7 || (fighter->stateFlags & EF_MOVED))
        return;
    const int k = GetFrameNumber(fighter->currentFrame);
    int f = k;
    const uint16_t C = d->crew;
    bool attack = false;
    bool decided = false;
    // A fighter without a target searches only on even values of lifeSpan. If the search returns
    // 0xFFFF it heads home, unless the ship has no crew left.
    if ((fighter->lifeSpan & 1) == 0 && !fighter->target) {
        uint16_t tf = uint16_t(f);
        const uint16_t found = TrackNearestEnemy(fighter, &tf);
        f = tf & 15;
        if (found == 0xFFFF) {
            decided = true;
            attack = C == 0;
        }
    }
    if (!decided) {
        // Fighters attack until 124 frames of life remain, then turn back. With no crew aboard
        // they go on attacking to the end.
        attack = C == 0 || fighter->lifeSpan > 124;
        if (attack)
            fighter->stateFlags |= EF_NO_KIN_COLLIDE;
    }
    if (!attack) {
        if (s->element) {
            int32_t dx, dy;
            species::WrappedDifference(fighter->currentLocation, s->element->currentLocation, &dx, &dy);
            f = AngleToFacing(AngleFromDelta(dx, dy));
        }
        // A returning fighter must be able to touch its own ship, because boarding is handled in
        // FighterCollision. While attacking, the flag is set so that it passes its own side.
        fighter->stateFlags &= uint16_t(~EF_NO_KIN_COLLIDE);
    }
    if (fighter->thrustWait != 0)
        --fighter->thrustWait;
    if (Element* t = fighter->target) {
        int32_t dx, dy;
        species::WrappedDifference(fighter->currentLocation, t->currentLocation, &dx, &dy);
        // This gives 132 at factor 0, inside the laser's length of 176. The tests on each axis
        // come before the squares and keep those products small, as wrapped distances could
        // otherwise overflow 32 bits.
        const int32_t r = (44 << fac) * 12 / 4;
        if (fighter->thrustWait == 0 && std::abs(dx) < r && std::abs(dy) < r && dx * dx + dy * dy < r * r) {
            fighter->postprocess = FighterLaser;
            // Rounds an angle of 64 steps to one of 16 facings: angle 1 gives 0, angle 2 gives 1,
            // and 62 wraps round to 0.
            fighter->thrustWait = uint8_t(((AngleFromDelta(dx, dy) * 4 + 8) & 255) >> 4);
        }
        if (attack) {
            const int g = GetFrameNumber(t->currentFrame);
            // The fighter aims at a point beside the target, a quarter turn from the facing its
            // frame number gives. Launch stores 1 or 2 in turnWait, so the two of a pair take
            // opposite sides.
            const int dir = (fighter->turnWait & 1) ? 4 * g - 16 : 4 * g + 16;
            const int32_t px = dx + VectorX(dir, 120 << fac), py = dy + VectorY(dir, 120 << fac);
            f = AngleToFacing(AngleFromDelta(px, py));
        }
    }
    fighter->stateFlags |= EF_MOVED;
    if (f != k && fighter->currentFrame)
        fighter->nextFrame = GetFrameAt(fighter->currentFrame, uint16_t(f));
    Velocity_setVector(&fighter->velocity, 32 << fac, f & 15);
}

// Ends a fighter's life in one place and takes it out of the count in specialWait. The hit
// argument adds EF_HIT, which marks a fighter that was spent, boarded or replaced.
void RemoveFighter(Element* fighter, bool hit)
{
    if (hit)
        fighter->stateFlags |= EF_HIT;
    fighter->stateFlags = uint16_t((fighter->stateFlags | EF_NO_COLLIDE) & ~EF_DYING);
    fighter->lifeSpan = 0;
    fighter->hitPoints = 0;
    ShipDescriptor* d = fighter->owner->descriptor;
    --d->specialWait;
}

void FighterCollision(Element* fighter, Point* point, Element* other, Point* otherPoint)
{
    StarShip* s = fighter->owner;
    // A fighter that meets something immovable is replaced by a copy on a new course. If no
    // element can be allocated, the fighter is simply lost.
    if (other->mass > IMMOVABLE_MASS) {
        if (Element* copy = AllocElement()) {
            const uint16_t prim = copy->primIndex;
            const QueueLink link = copy->link;
            *copy = *fighter;
            // The struct assignment overwrote the copy's own primitive index and list link, so
            // both are put back. Otherwise the two elements would share a primitive and the
            // display list would be corrupted.
            copy->primIndex = prim;
            copy->link = link;
            DisplayPrimitives[prim] = DisplayPrimitives[fighter->primIndex];
            copy->nextLocation = copy->currentLocation;
            copy->nextFrame = copy->currentFrame;
            copy->nextImages = copy->currentImages;
            copy->stateFlags = uint16_t((copy->stateFlags & ~EF_PRE_DONE) | EF_MOVED);
            const int v = fighter->velocity.travelAngle;
            const int a = AngleFromDelta(otherPoint->x - point->x, otherPoint->y - point->y);
            // The turn is a quarter circle away from the side of contact. With v = 0 and a = 8 the
            // difference is 8, so the angle becomes -16, or 48 after masking, which is facing 12.
            // On a dead centre hit the fighter's side decides.
            const int diff = (a - v) & 63;
            int angle;
            if (diff == 0)
                angle = (fighter->turnWait & 1) ? v - 16 : v + 16;
            else
                angle = diff <= 32 ? v - 16 : v + 16;
            const int facing = AngleToFacing(angle & 63);
            if (copy->currentFrame)
                copy->nextFrame = GetFrameAt(copy->currentFrame, uint16_t(facing));
            Velocity_setVector(&copy->velocity, 32 << species::Factor(), facing);
            AppendLink(&DisplayList, &copy->link);
        }
        RemoveFighter(fighter, true);
        return;
    }
    // This also covers objects without an owner, since they differ from s as well.
    if (other->owner != s) {
        fighter->thrustWait = 0;
        ResolveWeaponHit(fighter, point, other);
        RemoveFighter(fighter, true);
        return;
    }
    // Reaching its own ship gives back the one crew member that Launch took.
    if (other->stateFlags & EF_SHIP) {
        QueueBattleSound(s->descriptor->sounds, 3, other);
        DeltaShipCrew(other, 1);
        RemoveFighter(fighter, true);
        return;
    }
    if (fighter->stateFlags & EF_DYING)
        RemoveFighter(fighter, false);
}

void Launch(Element* ship, Point start, int launchFacing, uint8_t side)
{
    StarShip* s = ship->owner;
    ShipDescriptor* d = s->descriptor;
    const int f = species::Factor();
    Element* fighter = AllocElement();
    if (!fighter)
        return;
    // Crew is taken only after the allocation has succeeded, so a failed launch costs none.
    if (!species::GodModeSpares(ship->side))
        DeltaShipCrew(ship, -1);
    AppendLink(&DisplayList, &fighter->link);
    fighter->stateFlags = EF_NEW | EF_NO_KIN_COLLIDE | EF_TIMED | EF_CREW;
    fighter->lifeSpan = kFighterLife;
    fighter->hitPoints = 1;
    fighter->mass = 0;
    fighter->side = ship->side;
    fighter->owner = s;
    DisplayPrimitives[fighter->primIndex].kind = PRIM_STAMP;
    fighter->turnWait = side;
    fighter->thrustWait = 7;
    fighter->preprocess = FighterPreprocess;
    fighter->collision = FighterCollision;
    // Velocity components are in 1/32 units: 1024 is 32 a frame, the same speed FighterPreprocess
    // sets later. The current location is put one such step behind the start.
    const int32_t speed = 1024 << f;
    const int angle = 4 * launchFacing;
    const int32_t vx = (speed * CosineOf(angle)) >> 14, vy = (speed * SineOf(angle)) >> 14;
    Velocity_setComponents(&fighter->velocity, vx, vy);
    fighter->nextLocation = start;
    fighter->currentLocation = Point{int16_t(start.x - (vx >> 5)), int16_t(start.y - (vy >> 5))};
    fighter->currentImages = fighter->nextImages = d->specialFrames;
    fighter->currentFrame = fighter->nextFrame =
        d->specialFrames[0] ? GetFrameAt(d->specialFrames[0], uint16_t(launchFacing)) : nullptr;
}

void Postprocess(Element* e)
{
    StarShip* s = e->owner;
    ShipDescriptor* d = s->descriptor;
    if (!(s->statusFlags & SHIP_SPECIAL) || d->crew <= 1 || s->specialCounter != 0)
        return;
    if (!DeltaShipEnergy(e, -int(d->specialEnergyCost)))
        return;
    QueueBattleSound(d->sounds, 1, e);
    const int f = species::Factor();
    const int a = 4 * (s->facing + 8);
    const int32_t sx = VectorX(a, 56 << f), sy = VectorY(a, 56 << f);
    const int32_t x = e->nextLocation.x, y = e->nextLocation.y;
    // Each launch needs a crew member and one must stay aboard. With a crew of 2 only the second
    // call runs; with 3 both do.
    if (d->crew > 2)
        Launch(e, Point{int16_t(x + sx - sy), int16_t(y + sy + sx)}, (s->facing + 10) & 15, 1);
    Launch(e, Point{int16_t(x + sx + sy), int16_t(y + sy - sx)}, (s->facing + 6) & 15, 2);
    // Written as a number because specialWait in the descriptor holds the fighter count.
    s->specialCounter = 9;
}

// An opaque pure black filled stamp counts as invisible, so Intelligence launches no fighters at a
// ship drawn that way.
bool Visible(const Element* e)
{
    const BatchPrimitive& p = DisplayPrimitives[e->primIndex];
    return p.kind <= 7 &&
           !(p.kind == PRIM_STAMPFILL && p.colour.r == 0 && p.colour.g == 0 && p.colour.b == 0 && p.colour.a == 255);
}

void Intelligence(Element* ship, EvaluationRecord* records, int count)
{
    StarShip* s = ship->owner;
    ShipDescriptor* d = s->descriptor;
    EvaluationRecord& enemy = records[ENEMY_SHIP_INDEX];
    EvaluationRecord& weapon = records[ENEMY_WEAPON_INDEX];
    const int f = species::Factor();
    enemy.moveIntent = PURSUE;
    if (weapon.object && weapon.moveIntent == ENTICE) {
        const uint16_t flags = weapon.object->stateFlags;
        const bool keep = ((flags & EF_CREW) && weapon.urgency > 8) ||
                          ((flags & EF_TIMED) && (weapon.object->mass <= 3 || weapon.urgency != 2 ||
                                                  (enemy.object && enemy.urgency <= 16)));
        if (!keep)
            weapon.moveIntent = PURSUE;
    }
    ShipIntelligenceCommon(ship, records, count);
    bool launch = false;
    const ShipDescriptor* ed = enemy.object && enemy.object->owner ? enemy.object->owner->descriptor : nullptr;
    // With a maximum crew of 42 the quarter is 10, so at least 11 must be aboard. Up to 5 counted
    // fighters a launch is free of further conditions; above that the enemy must be slow, or near
    // while this ship is turning with at least half its energy.
    if (ed && s->specialCounter == 0 && d->crew > d->maxCrew / 4 && !(ed->shipFlags & SHIPF_POINT_DEFENSE)) {
        if (d->specialWait <= 5)
            launch = true;
        else if (ed->maneuverability <= (25 << (2 * f)) && !(enemy.object->owner->statusFlags & 0x40))
            launch = true;
        else
            launch = enemy.urgency <= 12 && (s->inputBits & (SHIP_LEFT | SHIP_RIGHT)) && d->energy >= d->maxEnergy / 2;
        launch = launch && Visible(enemy.object);
    }
    if (launch)
        s->inputBits |= SHIP_SPECIAL;
    else
        s->inputBits &= uint8_t(~SHIP_SPECIAL);
    // Cleared only after the decision above, so that the fighters' next passes start a new count.
    d->specialWait = 0;
}

}  // namespace

ShipDescriptor* Xandrel_init(void)
{
    // Scaling starts from the constants, not from the stored values, so a repeated call does not
    // scale twice.
    g_template.maxThrust = ScaledAtFactor2(kMaxThrust);
    g_template.thrustIncrement = ScaledAtFactor2(kThrustIncrement);
    g_template.weaponRange = ScaledAtFactor2(kWeaponRange);
    g_template.intelligence = Intelligence;
    g_template.postprocess = Postprocess;
    g_template.initWeapon = InitWeapon;
    return &g_template;
}
