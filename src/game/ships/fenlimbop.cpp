// The Fenlimbop stinger: blobs of spit that slow down as they age, and a
// tongue that licks forward for the special's duration, hurting only on its
// first frame.
#include "core/runtime/random.h"
#include "game/battle/computer_pilot.h"
#include "game/battle/ship_gauges.h"
#include "game/battle/battle_sounds.h"
#include "game/ships/species_common.h"
#include "game/ships/ship_modules.h"
#include "graphics/frames/drawable.h"

namespace {

constexpr uint16_t kMaxThrust = 40, kThrustIncrement = 10, kWeaponRange = 400;
constexpr uint16_t kTongueDamage = 12;

ShipDescriptor g_template = {
    "stinger", 0x80, 6, 10, 10, 10, 10,
    "ship.fenlimbop.text", "ship.fenlimbop.icons", "ship.fenlimbop.meleeicons",
    nullptr, nullptr, nullptr,
    58, 3761, 5333,
    kMaxThrust, kThrustIncrement, 1, 1, 7, 4, 1, 0, 0, 6, 5,
    {"ship.fenlimbop.graphics.stinger.large", "ship.fenlimbop.graphics.stinger.medium",
     "ship.fenlimbop.graphics.stinger.small"},
    {"ship.fenlimbop.graphics.spit.large", "ship.fenlimbop.graphics.spit.medium",
     "ship.fenlimbop.graphics.spit.small"},
    {"ship.fenlimbop.graphics.proboscis.large", "ship.fenlimbop.graphics.proboscis.medium",
     "ship.fenlimbop.graphics.proboscis.small"},
    "ship.fenlimbop.graphics.captain",
    nullptr, nullptr, nullptr, nullptr, nullptr, {0, 0, 0, 0, 0},
    "ship.fenlimbop.ditty", "ship.fenlimbop.sounds",
    {}, {}, {}, nullptr, nullptr,
    0, kWeaponRange,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

int SpitFrames(const Element* e) { return CountFrames(e->owner->descriptor->weaponFrames[0]); }

// The animation advances on each call, but the velocity is recomputed on every third one, with
// turnWait counting down in between. The frame number stands in for age: half of it comes off the
// speed, so the slowing follows the animation and not lifeSpan.
void SpitPreprocess(Element* spit)
{
    spit->nextFrame = GetNextFrame(spit->nextFrame);
    if (spit->turnWait != 0) {
        --spit->turnWait;
        return;
    }
    int a = spit->velocity.travelAngle;
    const int n = GetFrameNumber(spit->nextFrame);
    int h;
    // Frame 1 is the one point where the spit may veer, by -1, 0 or +1 of the 64 angle steps. Its
    // h is set by hand because 1 / 2 would give 0 and no slowing.
    if (n == 1) {
        a += int((GlobalRandom() & 0xFFFF) % 3) - 1;
        h = 1;
    } else {
        h = n / 2;
    }
    // With 8 frames at factor 0, frame 6 gives (8 - 3) * 256 = 1280. The bracket must stay below
    // 128, or the product no longer fits in int16_t.
    const int32_t speed = int16_t(((SpitFrames(spit) << species::Factor()) - h) * 256);
    Velocity_setComponents(&spit->velocity, (speed * SineTable[(a + 16) & 63]) >> 14,
                           (speed * SineTable[a & 63]) >> 14);
    spit->stateFlags |= EF_MOVED;
    spit->turnWait = 2;
}

int InitWeapon(Element* ship, Element* out[MAX_WEAPON_ELEMENTS])
{
    const int f = species::Factor();
    ShipDescriptor* d = ship->owner->descriptor;
    MissileSpec m = ShipMissile(ship);
    m.offset = int16_t(13 << f);
    m.speed = int16_t((CountFrames(d->weaponFrames[0]) << f) * 8);
    m.hitPoints = 1;
    m.damage = 1;
    m.imageIndex = 0;
    m.lifeSpan = 10;
    m.preprocess = SpitPreprocess;
    m.blastOffset = 0;
    Element* spit = SpawnMissile(&m);
    out[0] = spit;
    // At factor 2 the collision stamp gets the last frame of the first spit set; the frame being
    // shown is not touched here.
    if (spit && f == 2 && d->weaponFrames[0])
        spit->collisionControl.stamp.frame =
            GetFrameAt(d->weaponFrames[0], uint16_t(CountFrames(d->weaponFrames[0]) - 1));
    return 1;
}

void TongueSegment(Element* from);

// Each link spawns the next from its own postprocess until a link carries turnWait 0. A
// specialCounter of 3 at the ship thus leads to links with 3, 2, 1 and 0, and a lower counter
// makes a shorter tongue.
void TonguePostprocess(Element* segment)
{
    if (segment->turnWait != 0)
        TongueSegment(segment);
}

void TongueCollision(Element* segment, Point* point, Element* other, Point* otherPoint)
{
    (void)otherPoint;
    StarShip* s = segment->owner;
    ShipDescriptor* d = s->descriptor;
    if (s->specialCounter == d->specialWait)
        ResolveWeaponHit(segment, point, other);
    // The reach beyond the touching link is taken off the counter: at 6, a hit by the link with
    // turnWait 4 leaves 2, while a hit by a first link holding the full count leaves 0. The clamp
    // keeps the uint8_t from wrapping.
    s->specialCounter = uint8_t(s->specialCounter > segment->turnWait ? s->specialCounter - segment->turnWait : 0);
    // Zero stops TonguePostprocess from growing the chain past what it touched, and EF_NO_COLLIDE
    // below keeps this link from hitting again.
    segment->turnWait = 0;
    segment->stateFlags |= EF_NO_COLLIDE;
}

// Builds one link, at the ship or at the link before it. Speed and offset stay 0 from the empty
// spec, so the tongue's movement comes from rebuilding the chain and not from links that fly.
void TongueSegment(Element* from)
{
    StarShip* s = from->owner;
    ShipDescriptor* d = s->descriptor;
    const int f = species::Factor();
    const bool fromShip = (from->stateFlags & EF_SHIP) != 0;
    MissileSpec m{};
    m.origin = from->nextLocation;
    m.flags = EF_NO_KIN_COLLIDE;
    m.side = from->side;
    m.hitPoints = 1;
    m.damage = kTongueDamage;
    m.facing = m.imageIndex = s->facing;
    m.lifeSpan = 1;
    m.images = d->specialFrames;
    m.blastOffset = int16_t(4 << f);
    Element* seg = SpawnMissile(&m);
    if (!seg)
        return;
    seg->postprocess = TonguePostprocess;
    seg->collision = TongueCollision;
    if (fromShip) {
        seg->turnWait = s->specialCounter;
    } else {
        seg->turnWait = uint8_t(from->turnWait - 1);
        Rect r{};
        if (seg->currentFrame)
            GetFrameBounds(seg->currentFrame, &r);
        const int facing = s->facing & 15;
        // A follow-up link moves on by half its frame along the ship's facing, times 4 to turn
        // display pixels into world units: a width of 9 gives 9 / 2 * 4 = 16. Facing 0 is up and 4
        // is right, so 0 and 8 leave x alone, 4 and 12 leave y alone.
        const int hx = r.extent.width / 2 * 4, hy = r.extent.height / 2 * 4;
        if (facing >= 9)
            seg->currentLocation.x = int16_t(seg->currentLocation.x - hx);
        else if (facing >= 1 && facing <= 7)
            seg->currentLocation.x = int16_t(seg->currentLocation.x + hx);
        if (facing <= 3 || facing >= 13)
            seg->currentLocation.y = int16_t(seg->currentLocation.y - hy);
        else if (facing >= 5 && facing <= 11)
            seg->currentLocation.y = int16_t(seg->currentLocation.y + hy);
    }
    seg->owner = s;
    AppendLink(&DisplayList, &seg->link);
}

void Postprocess(Element* e)
{
    StarShip* s = e->owner;
    ShipDescriptor* d = s->descriptor;
    // The energy call stands last because it spends, and must not run while the key is up or the
    // counter is going. The counter is set before TongueSegment so that the first link gets the
    // full specialWait.
    if ((s->statusFlags & SHIP_SPECIAL) && s->specialCounter == 0 && DeltaShipEnergy(e, -int(d->specialEnergyCost))) {
        QueueBattleSound(d->sounds, 1, e);
        s->specialCounter = d->specialWait;
    }
    if (s->specialCounter != 0)
        TongueSegment(e);
}

// The common pilot with the weapon counter raised by one, so that it leaves
// the fire decision to this pilot; true when the spit was ready.
bool CommonWithSpitHeld(Element* ship, EvaluationRecord* records, int count)
{
    StarShip* s = ship->owner;
    ++s->weaponCounter;
    ShipIntelligenceCommon(ship, records, count);
    --s->weaponCounter;
    return s->weaponCounter == 0;
}

void Intelligence(Element* ship, EvaluationRecord* records, int count)
{
    StarShip* s = ship->owner;
    EvaluationRecord& enemy = records[ENEMY_SHIP_INDEX];
    const int f = species::Factor();
    if (s->specialCounter == 0) {
        s->inputBits &= uint8_t(~SHIP_SPECIAL);
        // With the tongue ready and the enemy this near, the pilot chases, licks only when the
        // facing matches exactly, and holds back a ready spit.
        if (enemy.object && enemy.urgency <= 4) {
            enemy.moveIntent = PURSUE;
            const int t = AngleToFacing(AngleFromDelta(enemy.object->nextLocation.x - ship->nextLocation.x,
                                                       enemy.object->nextLocation.y - ship->nextLocation.y));
            if (t == s->facing)
                s->inputBits |= SHIP_SPECIAL;
            if (CommonWithSpitHeld(ship, records, count))
                s->inputBits &= uint8_t(~SHIP_WEAPON);
            return;
        }
    }
    if (!CommonWithSpitHeld(ship, records, count))
        return;
    s->inputBits &= uint8_t(~SHIP_WEAPON);
    const int32_t range = 80 << f;
    for (int i = count - 1; i >= 0; --i) {
        if (i != ENEMY_SHIP_INDEX && i != ENEMY_WEAPON_INDEX)
            continue;
        const EvaluationRecord& r = records[i];
        if (!r.object)
            continue;
        if (i == ENEMY_WEAPON_INDEX) {
            // A weapon to be avoided is not shot at; the spit goes to the enemy ship if it would
            // hit, and the search ends.
            if (r.moveIntent == AVOID) {
                if (enemy.object && TestWeaponHit(ship, enemy.object, range))
                    s->inputBits |= SHIP_WEAPON;
                return;
            }
            if (TestWeaponHit(ship, r.object, range)) {
                s->inputBits |= SHIP_WEAPON;
                return;
            }
            continue;
        }
        if (TestWeaponHit(ship, r.object, range))
            s->inputBits |= SHIP_WEAPON;
        return;
    }
}

}  // namespace

// Scaling starts from the constants and not from the stored fields, so a repeated call does not
// scale twice. Each call returns the same static descriptor.
ShipDescriptor* Fenlimbop_init(void)
{
    g_template.maxThrust = ScaledAtFactor2(kMaxThrust);
    g_template.thrustIncrement = ScaledAtFactor2(kThrustIncrement);
    g_template.weaponRange = ScaledAtFactor2(kWeaponRange);
    g_template.intelligence = Intelligence;
    g_template.postprocess = Postprocess;
    g_template.initWeapon = InitWeapon;
    return &g_template;
}
