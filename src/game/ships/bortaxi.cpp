// The Bortaxi broodhome: a spark that flies while the fire button is held
// and shatters into eight shards on release, and drones that chase enemy
// ships and drain their energy.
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

constexpr uint16_t kMaxThrust = 27, kThrustIncrement = 3, kWeaponRange = 4000;
// Larger than any distance the pilot can measure, so the first comparison against it passes.
constexpr uint32_t kFar = 0xFFFFFFFFu;

ShipDescriptor g_template = {
    .shipClass = "broodhome", .shipFlags = 0x8C, .cost = 28, .crew = 36, .maxCrew = 36, .energy = 30,
    .maxEnergy = 30, .raceStringsKey = "ship.bortaxi.text", .iconsKey = "ship.bortaxi.icons",
    .meleeIconsKey = "ship.bortaxi.meleeicons", .fleetStrength = 0, .homeX = 0, .homeY = 0,
    .maxThrust = kMaxThrust, .thrustIncrement = kThrustIncrement, .energyRegeneration = 1, .weaponEnergyCost = 5,
    .specialEnergyCost = 30, .energyWait = 4, .turnWait = 6, .thrustWait = 4, .weaponWait = 0, .specialWait = 0,
    .shipMass = 10, .shipGraphicsKeys = SPECIES_IMAGE_KEYS("bortaxi", "broodhome"),
    .weaponGraphicsKeys = SPECIES_IMAGE_KEYS("bortaxi", "spark"),
    .specialGraphicsKeys = SPECIES_IMAGE_KEYS("bortaxi", "doggy"), .captainGraphicsKey = "ship.bortaxi.graphics.captain",
    .dittyKey = "ship.bortaxi.ditty", .soundsKey = "ship.bortaxi.sounds", .weaponRange = kWeaponRange,
};

// The pilot's last predicted distance of a held spark, per battle side.
uint32_t g_lastDistance[2] = {kFar, kFar};

// Shows one frame for thrustWait + 1 calls: turnWait counts down and is then reloaded from
// thrustWait. The blast and the dying drone set both to 0, so they change frame on every call.
void Animate(Element* e)
{
    if (e->turnWait) {
        --e->turnWait;
        return;
    }
    e->turnWait = e->thrustWait;
    e->nextFrame = GetNextFrame(e->currentFrame);
    e->stateFlags |= EF_MOVED;
}

// Runs as the spark's postprocess once SparkPreprocess has seen the button released. The facing
// goes 0, 2, ... 14 out of 16, giving eight evenly spread shards that all start at the spark's
// next position. A spark without an owner lends its current images and makes no sound.
void ShatterSpark(Element* spark)
{
    StarShip* s = spark->owner;
    Frame** images = s ? s->descriptor->weaponFrames : spark->currentImages;
    for (uint16_t facing = 0; facing < 16; facing += 2) {
        MissileSpec m{};
        m.origin = spark->nextLocation;
        m.flags = EF_NO_KIN_COLLIDE;
        m.side = spark->side;
        m.offset = 0;
        m.speed = int16_t(64 << Factor());
        m.hitPoints = 1;
        m.damage = 2;
        m.facing = facing;
        m.imageIndex = 1;
        m.lifeSpan = 10;
        m.images = images;
        m.preprocess = nullptr;
        m.blastOffset = int16_t(2 << Factor());
        Element* shard = SpawnMissile(&m);
        if (!shard)
            continue;
        shard->owner = s;
        Append(shard);
    }
    if (s)
        QueueBattleSound(s->descriptor->sounds, 1, spark);
}

// While the owner holds fire, each call adds one to lifeSpan, so the button and not the initial 90
// decides how long the spark flies. On release, or with no owner, lifeSpan drops to 1 and the
// shatter is hooked in to run after this step.
void SparkPreprocess(Element* spark)
{
    StarShip* s = spark->owner;
    if (s && (s->statusFlags & SHIP_WEAPON)) {
        ++spark->lifeSpan;
    } else {
        spark->postprocess = ShatterSpark;
        spark->lifeSpan = 1;
    }
}

// Turns the blast from ResolveWeaponHit into an eight-step animation placed on the thing that was
// hit. A null blast means there is nothing to dress up.
void SparkCollision(Element* spark, Point* point, Element* other, Point*)
{
    Element* blast = ResolveWeaponHit(spark, point, other);
    if (!blast)
        return;
    blast->currentLocation = other->currentLocation;
    blast->lifeSpan = 8;
    blast->currentImages = spark->currentImages;
    blast->currentFrame = spark->owner ? GetFrameAt(spark->owner->descriptor->weaponFrames[0], 2)
                                       : GetFrameAt(spark->currentFrame, 2);
    blast->turnWait = blast->thrustWait = 0;
    blast->preprocess = Animate;
}

// Always reports one element, even when SpawnMissile fails, so callers must check out[0] for null.
// The collision handler set here is also the mark by which OwnSpark recognises a spark.
int InitWeapon(Element* ship, Element* out[MAX_WEAPON_ELEMENTS])
{
    MissileSpec m = ShipMissile(ship);
    m.offset = int16_t(16 << Factor());
    m.speed = int16_t(64 << Factor());
    m.hitPoints = 10;
    m.damage = 6;
    m.imageIndex = 0;
    m.lifeSpan = 90;
    m.preprocess = SparkPreprocess;
    Element* spark = SpawnMissile(&m);
    if (spark)
        spark->collision = SparkCollision;
    out[0] = spark;
    return 1;
}

void Preprocess(Element* ship)
{
    StarShip* s = ship->owner;
    // Postprocess leaves this counter at 1 and every living drone adds one. A count already above
    // 1 here is pushed past the launch limit: 2 becomes 6, and Postprocess wants less than 4.
    if (s->specialCounter > 1)
        s->specialCounter = uint8_t(s->specialCounter + 4);
    // The template's weaponWait is 0, so this is what keeps the weapon counted as busy while the
    // button stays down.
    if ((s->statusFlags & SHIP_WEAPON) && (s->oldStatusFlags & SHIP_WEAPON))
        ++s->weaponCounter;
}

// Steers one drone: straight at the nearest enemy, aside when that enemy is facing it, or in a
// random direction when there is no target.
void DoggyPreprocess(Element* doggy)
{
    StarShip* s = doggy->owner;
    // Counted before the wait check, so that a drone still recoiling from a bump takes up its
    // place in the launch limit too.
    if (s)
        ++s->specialCounter;
    if (doggy->thrustWait) {
        --doggy->thrustWait;
        return;
    }
    const uint16_t travel = doggy->velocity.travelAngle;
    uint16_t f = uint16_t(AngleToFacing(travel));
    const uint16_t r = TrackNearestEnemy(doggy, &f);
    if (r == 0xFFFF || !doggy->target) {
        f = uint16_t(GlobalRandom() & 15);
    } else {
        Element* t = doggy->target;
        const int a = AngleFromDelta(int32_t(t->currentLocation.x) - doggy->currentLocation.x,
                                     int32_t(t->currentLocation.y) - doggy->currentLocation.y);
        f = uint16_t(AngleToFacing(a));
        // A difference of 8 means the target points straight at the drone. With the drone heading
        // 0 and the target facing 8, aim is 8 and the drone turns to 12, a quarter turn aside.
        // With the target facing 9, aim is 7 and it turns to 4, the other way.
        const int aim = (f - GetFrameNumber(t->currentFrame)) & 15;
        if (aim == 7)
            f = uint16_t((f + 4) & 15);
        else if (aim == 8 || aim == 9)
            f = uint16_t((f - 4) & 15);
    }
    // The velocity is rewritten only when the heading changes or the drone has no travel angle;
    // otherwise it keeps the motion it has.
    if (travel == NO_ANGLE || f != AngleToFacing(travel))
        Velocity_setVector(&doggy->velocity, 32 << Factor(), f);
}

void DoggyCollision(Element* doggy, Point* point, Element* other, Point* otherPoint)
{
    OnShipCollision(doggy, point, other, otherPoint);
    if ((other->stateFlags & EF_SHIP) && other->side != doggy->side && other->owner) {
        StarShip* s = doggy->owner;
        if (s)
            QueueBattleSound(s->descriptor->sounds, 2, doggy);
        // Takes at most 10, and no more than the enemy has: with 7 left the change is -7.
        const int energy = other->owner->descriptor->energy;
        DeltaShipEnergy(other, -(energy < 10 ? energy : 10));
    }
    // Any collision suspends steering for a while, so the drone drifts before it chases again. A
    // wait of 0 becomes 6 and 3 becomes 9; from 4 up it is left alone, so repeated contacts cannot
    // pile it up beyond 9.
    if (doggy->thrustWait < 4)
        doggy->thrustWait = uint8_t(doggy->thrustWait + 6);
}

// Reuses the drone element as its own explosion. Clearing EF_DYING and setting a timed life of 6
// keeps it on screen, and dropping the death handler stops this from running again. With Animate
// as its preprocess it no longer adds to the owner's specialCounter.
void DoggyDeath(Element* doggy)
{
    StarShip* s = doggy->owner;
    if (s)
        QueueBattleSound(s->descriptor->sounds, 3, doggy);
    doggy->preprocess = Animate;
    doggy->collision = nullptr;
    doggy->death = nullptr;
    doggy->stateFlags = uint16_t((doggy->stateFlags & ~EF_DYING) | EF_TIMED | EF_NO_COLLIDE);
    doggy->lifeSpan = 6;
    Velocity_clear(&doggy->velocity);
    doggy->turnWait = doggy->thrustWait = 0;
}

void Postprocess(Element* ship)
{
    StarShip* s = ship->owner;
    ShipDescriptor* d = s->descriptor;
    // The energy call comes last because it spends: an unpressed button or too high a drone count
    // must cost nothing. The price of 30 is the ship's whole battery.
    if ((s->statusFlags & SHIP_SPECIAL) && s->specialCounter < 4 && DeltaShipEnergy(ship, -30)) {
        Element* doggy = AllocElement();
        if (doggy) {
            ship->stateFlags |= EF_STUCK;
            doggy->mass = 4;
            doggy->hitPoints = 3;
            doggy->thrustWait = 0;
            doggy->stateFlags = EF_NEW;
            doggy->lifeSpan = 1;
            doggy->side = ship->side;
            PrimitiveOf(doggy).kind = PRIM_STAMP;
            doggy->preprocess = DoggyPreprocess;
            doggy->postprocess = nullptr;
            doggy->collision = DoggyCollision;
            doggy->death = DoggyDeath;
            doggy->owner = s;
            // There are 64 angles to a circle and 4 to a facing, so adding 32 points astern.
            // Facing 12 gives 80, which the mask below turns into facing 4, the opposite of 12.
            const int a = s->facing * 4 + 32;
            doggy->currentLocation.x = int16_t(ship->nextLocation.x + VectorX(a, 136 << Factor()));
            doggy->currentLocation.y = int16_t(ship->nextLocation.y + VectorY(a, 136 << Factor()));
            doggy->currentImages = d->specialFrames;
            doggy->currentFrame = d->specialFrames[0];
            Velocity_setVector(&doggy->velocity, 32 << Factor(), (a >> 2) & 15);
            Append(doggy);
            QueueBattleSound(d->sounds, 4, doggy);
        }
    }
    // Restarts the count on every call, after the test above has used it; the drones add
    // themselves again in their own preprocess.
    s->specialCounter = 1;
}

// Finds the spark still in flight for this side. The search runs from the tail, where Append puts
// new elements. Shards share the images but have no preprocess, and the remaining tests pass over
// sparks that are spent or can no longer collide.
Element* OwnSpark(Element* ship)
{
    StarShip* s = ship->owner;
    for (Element* e = LastElement(); e; e = PrevElement(e)) {
        if (e->collision == SparkCollision && e->currentImages == s->descriptor->weaponFrames && e->preprocess &&
            e->lifeSpan && e->side == ship->side && !(e->stateFlags & EF_NO_COLLIDE))
            return e;
    }
    return nullptr;
}

// A trial spark at factor 2: fired, judged and freed again, with every
// random draw and the ship's records put back.
bool TrialSparkHits(Element* ship, Element* aim)
{
    StarShip* s = ship->owner;
    // Firing goes through the real initWeapon, which may draw random numbers or alter the ship.
    // Both are restored at once, so a trial leaves no trace in the battle.
    const uint32_t keptRandom = g_randomState;
    const StarShip keptShip = *s;
    Element* shot[MAX_WEAPON_ELEMENTS] = {};
    const int n = s->descriptor->initWeapon(ship, shot);
    g_randomState = keptRandom;
    *s = keptShip;
    bool hit = false;
    for (int i = 0; i < n && i < MAX_WEAPON_ELEMENTS; ++i) {
        Element* w = shot[i];
        if (!w)
            continue;
        if (i == 0) {
            // The trial spark is never appended to the battle, so the fields PredictCollision may
            // read are filled in by hand. The stamp is in display units, a quarter of the world
            // position at this factor: 400 becomes 100.
            w->nextLocation = w->currentLocation;
            w->nextFrame = w->currentFrame;
            w->nextImages = w->currentImages;
            w->collisionControl.stamp.origin =
                Point{int16_t(w->currentLocation.x >> 2), int16_t(w->currentLocation.y >> 2)};
            hit = PredictCollision(w, aim, w->lifeSpan, 320 << Factor()) < 80;
        }
        // Every element returned is freed, though only the first one is judged.
        FreeElement(w);
    }
    return hit;
}

// Chooses the movement intent, lets the common pilot act on it, then decides on fire and drones.
// Holding fire keeps a spark flying and letting go shatters it, so the choice depends on whether
// the button was down last time.
void Intelligence(Element* ship, EvaluationRecord* records, int count)
{
    StarShip* s = ship->owner;
    ShipDescriptor* d = s->descriptor;
    const int f = Factor();
    const int side = s->side & 1;
    EvaluationRecord& enemy = records[ENEMY_SHIP_INDEX];
    EvaluationRecord& weapon = records[ENEMY_WEAPON_INDEX];
    s->inputBits &= uint8_t(~SHIP_SPECIAL);
    if (enemy.object && enemy.object->owner) {
        const ShipDescriptor* ed = enemy.object->owner->descriptor;
        // Must come before ShipIntelligenceCommon, which receives these records. Pursues a nimble
        // enemy that is close, or a sluggish one with long-range seeking weapons. The
        // maneuverability limits grow with the square of the scale: 45 at factor 0 is 720 at
        // factor 2.
        if ((enemy.urgency <= 16 && ed->maneuverability >= (45 << (2 * f))) ||
            (ed->maneuverability <= (25 << (2 * f)) && ed->weaponRange >= (f == 2 ? 12000 : 3000) &&
             (ed->shipFlags & SHIPF_SEEKING_WEAPON)))
            enemy.moveIntent = PURSUE;
    }
    Element* aim = enemy.object;
    bool aimIsWeapon = false;
    // A counter of 1 means no drone has added itself since Postprocess reset it. Only then is a
    // nearby enemy weapon taken as the target instead of the ship.
    if (s->specialCounter == 1 && weapon.object && weapon.moveIntent == ENTICE && weapon.urgency <= 8) {
        aim = weapon.object;
        aimIsWeapon = true;
    }
    ShipIntelligenceCommon(ship, records, count);
    if (!aim)
        return;
    if (s->oldStatusFlags & SHIP_WEAPON) {
        Element* spark = OwnSpark(ship);
        // With no spark to guide or no enemy to guide it to, the button is let go and the
        // remembered distance is forgotten, so the next spark starts afresh.
        if (!spark || !enemy.object) {
            s->inputBits &= uint8_t(~SHIP_WEAPON);
            g_lastDistance[side] = kFar;
            if (aimIsWeapon)
                s->weaponCounter = 3;
        } else {
            bool keep;
            // At factor 2 the spark is held while a hit is predicted and the gap is not widening.
            // Gaps of 900 and then 850 keep it flying; 870 next would release it, so it bursts
            // near its closest approach.
            if (f == 2 && !aimIsWeapon) {
                const int32_t dx = int32_t(spark->nextLocation.x) - enemy.object->nextLocation.x;
                const int32_t dy = int32_t(spark->nextLocation.y) - enemy.object->nextLocation.y;
                const uint32_t dist = IntSqrt(uint32_t(dx * dx + dy * dy));
                const uint16_t p = PredictCollision(spark, enemy.object, spark->lifeSpan, 20480);
                keep = p && dist <= g_lastDistance[side];
                if (keep)
                    g_lastDistance[side] = dist;
            } else {
                const uint16_t p = PredictCollision(spark, enemy.object, spark->lifeSpan, 320 << f);
                // A prediction of 0 releases the spark and anything above 1 holds it. Exactly 1
                // holds it only if a second prediction, with 0 as its last argument, also finds a
                // hit.
                keep = (p && p != 1) || (p == 1 && PredictCollision(spark, enemy.object, spark->lifeSpan, 0));
            }
            if (keep) {
                if (s->weaponCounter == 0)
                    s->inputBits |= SHIP_WEAPON;
                aim = enemy.object;
                aimIsWeapon = false;
            } else {
                s->inputBits &= uint8_t(~SHIP_WEAPON);
                g_lastDistance[side] = kFar;
                // With the enemy and its weapons not close, waits a little before the next spark.
                if (f == 2 && enemy.urgency > 16 && (!weapon.object || weapon.urgency > 8))
                    s->weaponCounter = 10;
            }
        }
    } else if (s->weaponCounter == 0) {
        // The trial shot is made only at factor 2, and only after the simpler test has passed.
        if (TestWeaponHit(ship, aim, 320 << f) && (f != 2 || TrialSparkHits(ship, aim)))
            s->inputBits |= SHIP_WEAPON;
    }
    // Matches the limit in Postprocess, which also makes the final check that the energy is there.
    // No drone is asked for while fire is held, since that would compete with guiding the spark.
    if (s->specialCounter <= 3 && aim && d->energy <= 30 && !(s->inputBits & SHIP_WEAPON))
        s->inputBits |= SHIP_SPECIAL;
}

}  // namespace

// Returns the one shared template, not a copy. Scaling is given the base constants rather than the
// template's own fields, so a repeated call starts from the same numbers.
ShipDescriptor* Bortaxi_init(void)
{
    ScaleTemplate(&g_template, kMaxThrust, kThrustIncrement, kWeaponRange);
    g_template.intelligence = Intelligence;
    g_template.preprocess = Preprocess;
    g_template.postprocess = Postprocess;
    g_template.initWeapon = InitWeapon;
    return &g_template;
}
