// The Ganz intruder: a long green laser, homing limpets that slow the ship
// they stick to, and an entrance beside the enemy.
#include "core/runtime/random.h"
#include "game/battle/collision.h"
#include "game/battle/computer_pilot.h"
#include "game/battle/ship_gauges.h"
#include "game/battle/battle_sounds.h"
#include "game/state/game_activity.h"
#include "game/state/game_globals.h"
#include "game/ships/species_common.h"
#include "game/ships/ship_modules.h"
#include "graphics/frames/drawable.h"

namespace {

constexpr uint16_t kMaxThrust = 21, kThrustIncrement = 7, kWeaponRange = 200;
constexpr int kPlacementTries = 256;

ShipDescriptor g_template = {
    "intruder", 0xA8, 12, 20, 20, 40, 40,
    "ship.ganz.text", "ship.ganz.icons", "ship.ganz.meleeicons",
    nullptr, nullptr, nullptr,
    162, 4412, 1558,
    kMaxThrust, kThrustIncrement, 1, 1, 2, 8, 6, 4, 0, 7, 6,
    {"ship.ganz.graphics.intruder.large", "ship.ganz.graphics.intruder.medium",
     "ship.ganz.graphics.intruder.small"},
    {"ship.ganz.graphics.slime", nullptr, nullptr},
    {"ship.ganz.graphics.limpets.large", "ship.ganz.graphics.limpets.medium", "ship.ganz.graphics.limpets.small"},
    "ship.ganz.graphics.captain",
    nullptr, nullptr, nullptr, nullptr, nullptr, {0, 0, 0, 0, 0},
    "ship.ganz.ditty", "ship.ganz.sounds",
    {}, {}, {}, nullptr, nullptr,
    0, kWeaponRange,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

// The muzzle distance in display pixels. InitWeapon and Preprocess share it, so the entrance
// distance follows the laser's length.
int LaserExtra(void) { return species::Factor() == 2 ? 38 : 12; }

int InitWeapon(Element* ship, Element* out[MAX_WEAPON_ELEMENTS])
{
    StarShip* s = ship->owner;
    const int f = species::Factor();
    const int c = LaserExtra();
    // The muzzle offset is added so that 150 << f display pixels of beam lie beyond it, and times
    // 4 gives world units: (150 + 12) * 4 = 648 at factor 0.
    const int32_t length = ((150 << f) + c) * 4;
    const int a = FacingToAngle(s->facing);
    LaserSpec l{};
    l.origin = ship->nextLocation;
    l.deltaX = int16_t(VectorX(a, length));
    l.deltaY = int16_t(VectorY(a, length));
    l.flags = EF_NO_KIN_COLLIDE;
    l.side = ship->side;
    l.offset = int16_t(c);
    l.facing = s->facing;
    l.colour = Color{82, 255, 82, 255};
    out[0] = SpawnLaser(&l);
    return 1;
}

void LimpetPreprocess(Element* limpet)
{
    uint16_t f = uint16_t(AngleToFacing(limpet->velocity.travelAngle));
    const uint16_t before = f;
    const uint16_t d = TrackNearestEnemy(limpet, &f);
    // The returned difference is added in full to the old facing and wrapped: 14 plus 5 gives 19 &
    // 15 = 3. With 0xFFFF, for no enemy, or 0 the course is kept.
    if (d != 0xFFFF && d > 0)
        Velocity_setVector(&limpet->velocity, 25 << species::Factor(), (before + d) & 15);
    limpet->nextFrame = GetNextFrame(limpet->nextFrame);
    limpet->stateFlags |= EF_MOVED;
}

// The change outlasts the limpet, since it is made in the descriptor, and adds up with each one
// that sticks. The waits stop at 255 because wrapping to 0 would make the ship quicker.
void SlowShip(ShipDescriptor* d)
{
    const int f = species::Factor();
    if (d->turnWait < 255)
        ++d->turnWait;
    if (d->thrustWait < 255)
        ++d->thrustWait;
    if (d->thrustIncrement > (4 << f)) {
        const uint16_t old = d->thrustIncrement;
        d->thrustIncrement = uint16_t(old - (1 << f));
        // Keeps the number of thrust steps to top speed: 21 / 7 = 3 steps become 3 * 6 = 18, which
        // is why the old increment is saved. Once the increment is down to 4 << f, top speed is
        // two increments instead.
        d->maxThrust = uint16_t(d->maxThrust / old * d->thrustIncrement);
    } else {
        d->maxThrust = uint16_t(2 * d->thrustIncrement);
    }
    d->maneuverability = 0;
}

void LimpetCollision(Element* limpet, Point* point, Element* other, Point* otherPoint)
{
    (void)point;
    (void)otherPoint;
    if ((other->stateFlags & EF_SHIP) && other->owner && limpet->owner) {
        ShipDescriptor* mine = limpet->owner->descriptor;
        QueueBattleSound(mine->sounds, 2, other);
        // A spared side still gets the sound but is neither slowed nor marked.
        if (!species::GodModeSpares(other->side)) {
            SlowShip(other->owner->descriptor);
            Frame* slime = mine->weaponFrames[0];
            const int frames = CountFrames(slime);
            if (frames > 0) {
                // A local copy, so giving the mark a slime frame leaves the limpet in the display
                // list unchanged.
                Element mark = *limpet;
                mark.currentFrame = GetFrameAt(slime, uint16_t(GlobalRandom() % uint32_t(frames)));
                MarkShipSilhouette(other, &mark, 1);
            }
        }
    }
    // Reached whatever was hit, so the limpet is also used up by something that is not a ship.
    limpet->stateFlags |= EF_HIT | EF_DYING;
    limpet->lifeSpan = 0;
    limpet->hitPoints = 0;
}

void Postprocess(Element* e)
{
    StarShip* s = e->owner;
    ShipDescriptor* d = s->descriptor;
    if (!(s->statusFlags & SHIP_SPECIAL) || s->specialCounter != 0)
        return;
    if (!DeltaShipEnergy(e, -int(d->specialEnergyCost)))
        return;
    QueueBattleSound(d->sounds, 1, e);
    const int f = species::Factor();
    MissileSpec m = ShipMissile(e);
    m.offset = int16_t(8 << f);
    m.speed = int16_t(25 << f);
    m.hitPoints = 1;
    m.damage = 0;
    m.imageIndex = 0;
    m.lifeSpan = 80;
    m.images = d->specialFrames;
    m.preprocess = LimpetPreprocess;
    if (Element* limpet = SpawnMissile(&m)) {
        limpet->collision = LimpetCollision;
        limpet->owner = s;
        AppendLink(&DisplayList, &limpet->link);
    }
    s->specialCounter = d->specialWait;
}

// Corrects by one arena size at most, so v must not lie further outside than that.
int32_t Wrap(int32_t v, int32_t size)
{
    if (v < 0)
        return v + size;
    if (v >= size)
        return v - size;
    return v;
}

void Preprocess(Element* e)
{
    StarShip* s = e->owner;
    ShipDescriptor* d = s->descriptor;
    // The entrance is tried once: the hook removes itself ahead of the early returns, and
    // Ganz_init puts it back.
    d->preprocess = nullptr;
    if (!(e->stateFlags & EF_NEW))
        return;
    if (CurrentActivity() == ACTIVITY_ENCOUNTER && GlobData.sis.difficulty != 2)
        return;
    uint16_t f = s->facing;
    // Finds the enemy to appear beside; target is cleared again below once the place is fixed.
    if (TrackNearestEnemy(e, &f) == 0xFFFF || !e->target)
        return;
    Element* t = e->target;
    const int fac = species::Factor();
    // The side of a square centred on the enemy. At factor 0 it is (150 + 12 + 46) * 8 = 1664, so
    // before the push the ship lies within 832 world units on each axis, somewhat more than the
    // laser's 648.
    const int32_t span = ((150 << fac) + LaserExtra() + (46 << fac)) * 8;
    const int32_t push = CurrentActivity() == ACTIVITY_FINAL_BATTLE ? 1000 << fac : 0;
    const ArenaSize a = GetArenaSize();
    for (int tries = 0; tries < kPlacementTries; ++tries) {
        int32_t x = t->currentLocation.x - span / 2 + int32_t((GlobalRandom() & 0xFFFF) % uint32_t(span));
        int32_t y = t->currentLocation.y - span / 2 + int32_t((GlobalRandom() & 0xFFFF) % uint32_t(span));
        x += x > 0 ? push : -push;
        y += y > 0 ? push : -push;
        // Taken before wrapping, so that the facing also points at the enemy when the place lies
        // across the arena's edge.
        f = uint16_t(AngleToFacing(AngleFromDelta(t->currentLocation.x - x, t->currentLocation.y - y)));
        if (d->shipFrames[0])
            e->currentFrame = GetFrameAt(d->shipFrames[0], f);
        x = Wrap(x & ~3, a.width);
        y = Wrap(y & ~3, a.height);
        e->currentLocation = Point{int16_t(x), int16_t(y)};
        e->nextLocation = e->currentLocation;
        e->nextFrame = e->currentFrame;
        RefreshCollisionRecord(e);
        // A place clear of gravity wells and other elements ends the search; after kPlacementTries
        // the last one tried is kept.
        if (!ApplyGravityWells(e) && !ElementOverlapsAny(e))
            break;
    }
    e->target = nullptr;
    e->nextLocation = e->currentLocation;
    e->nextFrame = e->currentFrame;
    e->nextImages = e->currentImages;
    RefreshCollisionRecord(e);
    s->facing = f;
}

void Intelligence(Element* ship, EvaluationRecord* records, int count)
{
    StarShip* s = ship->owner;
    ShipDescriptor* d = s->descriptor;
    EvaluationRecord& enemy = records[ENEMY_SHIP_INDEX];
    EvaluationRecord& w = records[ENEMY_WEAPON_INDEX];
    enemy.moveIntent = PURSUE;
    if (w.object && w.moveIntent == ENTICE)
        w.moveIntent = ((w.object->stateFlags & EF_TIMED) && !(w.object->stateFlags & EF_CREW)) ? AVOID : PURSUE;
    ShipIntelligenceCommon(ship, records, count);
    // Comes after the common pilot because it reads the turn bits: limpets go out while the ship
    // is turning, with the enemy near and at least half the energy left.
    if (s->specialCounter == 0 && enemy.object && enemy.urgency <= 12 && (s->inputBits & (SHIP_LEFT | SHIP_RIGHT)) &&
        d->energy >= d->maxEnergy / 2)
        s->inputBits |= SHIP_SPECIAL;
    else
        s->inputBits &= uint8_t(~SHIP_SPECIAL);
}

}  // namespace

// Starts from the constants, so a repeated call does not scale twice, and returns the same static
// descriptor.
ShipDescriptor* Ganz_init(void)
{
    g_template.maxThrust = ScaledAtFactor2(kMaxThrust);
    g_template.thrustIncrement = ScaledAtFactor2(kThrustIncrement);
    g_template.weaponRange = ScaledAtFactor2(kWeaponRange);
    g_template.intelligence = Intelligence;
    g_template.preprocess = Preprocess;
    g_template.postprocess = Postprocess;
    g_template.initWeapon = InitWeapon;
    return &g_template;
}
