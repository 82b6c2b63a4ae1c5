// The final battle's platform: a station at the arena centre whose eight
// generators shield its core, with sentinels that ram the enemy and flare
// chains that chase it. When the generators are gone the core opens, and a
// ship carrying the bomb that touches it ends the battle.
#include "core/runtime/random.h"
#include "core/runtime/utils.h"
#include "game/battle/computer_pilot.h"
#include "game/battle/ship_gauges.h"
#include "game/battle/weapon.h"
#include "game/battle/battle_sounds.h"
#include "game/state/game_sound.h"
#include "game/state/game_activity.h"
#include "game/state/game_globals.h"
#include "game/state/game_state.h"
#include "game/ships/ship_modules.h"
#include "game/ships/species_common.h"
#include "graphics/frames/drawable.h"

using namespace species;

namespace {

// Drives a battle platform made of many elements that report to one descriptor, whose fields serve
// as shared counters. maxThrust is the number of living generators, weaponWait the number of flare
// chains and specialWait the number of sentinels. Preprocess zeroes the last two, flares and
// sentinels add themselves again in their own preprocess calls, and Postprocess launches more
// while the counts are below the difficulty's limits. Generators are counted once when built and
// taken off as they die; at zero the launches stop and the core changes its behaviour.
ShipDescriptor g_template = {
    .shipClass = "valdecor", .shipFlags = 0x60, .cost = 16, .crew = 1, .maxCrew = 1, .energy = 42,
    .maxEnergy = 42, .raceStringsKey = nullptr, .iconsKey = nullptr, .meleeIconsKey = nullptr,
    .fleetStrength = 0, .homeX = 0, .homeY = 0, .maxThrust = 0, .thrustIncrement = 0,
    .energyRegeneration = 1, .weaponEnergyCost = 2, .specialEnergyCost = 3, .energyWait = 6, .turnWait = 0,
    .thrustWait = 0, .weaponWait = 240, .specialWait = 72, .shipMass = 100,
    .shipGraphicsKeys = SPECIES_IMAGE_KEYS("valdecor", "valdecor"),
    .weaponGraphicsKeys = SPECIES_IMAGE_KEYS("valdecor", "sentinel"),
    .specialGraphicsKeys = SPECIES_IMAGE_KEYS("valdecor", "generator"),
    .captainGraphicsKey = "ship.valdecor.graphics.captain", .dittyKey = nullptr,
    .soundsKey = "ship.valdecor.sounds", .weaponRange = 0,
};

constexpr int kGenerators = 8;
// Flares share the weapon image set with the sentinels, which use its first six frames. The last
// number is a stop mark: FlarePreprocess ends the animation before showing it.
constexpr uint16_t kFlareFirstFrame = 24, kFlareLastFrame = 29;
constexpr int kSentinelFrames = 6;

struct Difficulty {
    // sentinels and flares are limits on how many may exist at once, not totals for the battle.
    uint8_t generatorHitPoints, sentinels, sentinelHitPoints, sentinelDamage, flares, flareHitPoints;
    int flareSpeed, ramPush;  // << factor
    // Whether a sentinel's ram also takes up to 8 units of the ship's energy.
    bool drains;
};
// Normal, Easy, Hard.
constexpr Difficulty kDifficulty[3] = {
    {15, 4, 10, 1, 3, 12, 40, 32, false},
    {12, 4, 9, 1, 2, 10, 48, 40, false},
    {18, 5, 12, 2, 4, 15, 40, 32, true},
};

// Offsets from the arena centre, multiplied by 4 when placed, so -136 means 544 units.
// BuildPlatform uses the second table at factor 2 and this one otherwise.
constexpr int16_t kGeneratorsNear[kGenerators][2] = {{-136, -35}, {-47, -70}, {35, -67}, {118, -42},
                                                    {115, 46},   {64, 79},   {-96, 76}, {-145, 47}};
constexpr int16_t kGeneratorsFar[kGenerators][2] = {{-500, -156}, {-150, -300}, {174, -284}, {508, -188},
                                                   {492, 164},   {300, 292},   {-340, 292}, {-548, 164}};

// A stored difficulty outside the table falls back to row 0, so the index cannot run past the
// three rows.
const Difficulty& Level(void)
{
    const uint8_t d = GlobData.sis.difficulty;
    return kDifficulty[d < 3 ? d : 0];
}
bool Extended(void) { return GlobData.sis.extended != 0; }

Point ArenaCentre(void)
{
    const ArenaSize a = GetArenaSize();
    return Point{int16_t(a.width / 2), int16_t(a.height / 2)};
}

// Gives null for an element without an owner, so callers test the result before touching the
// counters.
ShipDescriptor* PlatformOf(const Element* e) { return e->owner ? e->owner->descriptor : nullptr; }

// Adds the push along `angle` and limits the speed to four pushes.
void Push(Element* ship, int angle, int32_t k)
{
    Velocity_addComponents(&ship->velocity, VectorX(angle, k), VectorY(angle, k));
    int32_t vx, vy;
    Velocity_getComponentsLong(&ship->velocity, &vx, &vy);
    // Compares squares, 16 being 4 squared, in 64 bits because the products may outgrow 32. With k
    // at 1024 the limit is 4096; a faster ship keeps its direction and is cut to that length.
    if (int64_t(vx) * vx + int64_t(vy) * vy > 16 * int64_t(k) * k) {
        const int a = AngleFromDelta(vx, vy);
        Velocity_setComponents(&ship->velocity, VectorX(a, 4 * k), VectorY(a, 4 * k));
    }
}

// Declared ahead because SpawnFlare installs both callbacks and FlarePreprocess in turn calls
// SpawnFlare.
void FlarePreprocess(Element* flare);
void FlareCollision(Element* flare, Point* point, Element* other, Point* otherPoint);

// Creates one link of a chain. The platform starts a chain in a random direction with fresh hit
// points; a later link takes over velocity, hit points, target and steering delay from the link
// before it, so damage and course carry along the chain. Returns null if no missile could be made.
Element* SpawnFlare(Element* from, bool fromPlatform)
{
    StarShip* s = from->owner;
    const Difficulty& level = Level();
    MissileSpec m{};
    m.origin = from->nextLocation;
    m.flags = EF_NO_KIN_COLLIDE;
    m.side = from->side;
    m.offset = 0;
    m.speed = 0;
    m.hitPoints = level.flareHitPoints;
    m.damage = 2;
    m.facing = 0;
    m.imageIndex = kFlareFirstFrame;
    m.lifeSpan = 2;
    m.images = s ? s->descriptor->weaponFrames : from->currentImages;
    m.preprocess = FlarePreprocess;
    m.blastOffset = 0;
    Element* flare = SpawnMissile(&m);
    if (!flare)
        return nullptr;
    Append(flare);
    flare->collision = FlareCollision;
    flare->turnWait = from->turnWait;
    flare->owner = s;
    flare->target = from->target;
    const int speed = level.flareSpeed << Factor();
    uint16_t f;
    if (fromPlatform) {
        // Zero makes the first link steer at once in the test below.
        flare->turnWait = 0;
        f = uint16_t(GlobalRandom());
        Velocity_setVector(&flare->velocity, speed, f & 15);
    } else {
        flare->velocity = from->velocity;
        flare->hitPoints = from->hitPoints;
        f = uint16_t((from->velocity.travelAngle + 2) >> 2);
    }
    if (flare->turnWait == 0) {
        f &= 15;
        const uint16_t r = TrackNearestEnemy(flare, &f);
        // Tracking may turn f; the velocity is rewritten unless the result is 0 or 0xFFFF, which
        // leave the present course as it is.
        if (r != 0xFFFF && r > 0)
            Velocity_setVector(&flare->velocity, speed, f);
        // The delay is handed from link to link as 3, 2, 1, 0, so every fourth link corrects the
        // course.
        flare->turnWait = 3;
    } else {
        --flare->turnWait;
    }
    return flare;
}

void FlarePreprocess(Element* flare)
{
    const uint16_t n = uint16_t(GetFrameNumber(flare->currentFrame) + 1);
    // From here the life span is no longer extended, so the link runs out by itself.
    if (n >= kFlareLastFrame)
        return;
    // True on the call that leaves the first frame, once per link. The link counts its chain,
    // creates its successor and then turns into a harmless trail at half speed. Since older links
    // skip this block, a chain adds one to weaponWait however long its tail is.
    if (n == kFlareFirstFrame + 1) {
        if (ShipDescriptor* d = PlatformOf(flare))
            ++d->weaponWait;
        // The successor must be made before the velocity is halved below, or each link would start
        // slower than the last.
        SpawnFlare(flare, false);
        flare->stateFlags |= EF_NO_COLLIDE;
        int32_t vx, vy;
        Velocity_getComponentsLong(&flare->velocity, &vx, &vy);
        Velocity_setComponents(&flare->velocity, vx / 2, vy / 2);
    }
    ++flare->lifeSpan;
    flare->nextFrame = GetFrameAt(flare->currentFrame, n);
    flare->stateFlags |= EF_MOVED;
}

// Strikes elements of side 0. A ship takes the hit but does not stop the flare: hit points, life
// span and flags are put back and the explosion is discarded. Other objects meet a mass of 50 and
// may destroy the flare.
void FlareCollision(Element* flare, Point* point, Element* other, Point*)
{
    if (other->side != 0)
        return;
    const bool ship = (other->stateFlags & EF_SHIP) != 0;
    flare->mass = ship ? 2 : 50;
    const uint16_t hitPoints = flare->hitPoints, life = flare->lifeSpan;
    Element* blast = ResolveWeaponHit(flare, point, other);
    if (ship) {
        flare->hitPoints = hitPoints;
        flare->lifeSpan = life;
        flare->stateFlags &= 0xFF2F;
        if (blast) {
            RemoveElement(blast);
            FreeElement(blast);
        }
    }
    // A link destroyed at this point leaves no successor, so its chain comes off the count without
    // waiting for the next recount.
    if (flare->stateFlags & EF_DYING) {
        if (ShipDescriptor* d = PlatformOf(flare))
            d->weaponWait = uint8_t(d->weaponWait - 1);
    }
}

// Counts the sentinel, keeps it alive and steers it at a fixed speed, turning at most one facing
// at a time. It chases its target, but goes back toward the platform when the target is nearer to
// the platform than to the sentinel, which keeps it between the two.
void SentinelPreprocess(Element* sentinel)
{
    if (ShipDescriptor* d = PlatformOf(sentinel))
        ++d->specialWait;
    ++sentinel->lifeSpan;
    if (sentinel->thrustWait == 0) {
        sentinel->nextFrame =
            GetFrameAt(sentinel->currentFrame, uint16_t((GetFrameNumber(sentinel->currentFrame) + 1) % kSentinelFrames));
        sentinel->stateFlags |= EF_MOVED;
        sentinel->thrustWait = 1;
    } else {
        --sentinel->thrustWait;
    }
    // Holds the course for as long as the delay lasts: 3 calls after launch, 12 after ramming a
    // ship, and 1 between normal corrections.
    if (sentinel->turnWait) {
        --sentinel->turnWait;
        return;
    }
    const int factor = Factor();
    int f;
    if (sentinel->stateFlags & EF_NO_COLLIDE) {
        sentinel->stateFlags &= uint16_t(~EF_NO_COLLIDE);
        f = int(GlobalRandom() & 15);
        Velocity_setVector(&sentinel->velocity, 32 << factor, f);
    } else {
        f = (sentinel->velocity.travelAngle + 2) >> 2;
    }
    Element* platform = sentinel->owner ? sentinel->owner->element : nullptr;
    Element* destination = sentinel->target;
    if (!destination) {
        // The call is made for the target it stores in the sentinel; the turned facing in probe is
        // thrown away, as steering is worked out below.
        uint16_t probe = uint16_t(f & 15);
        if (TrackNearestEnemy(sentinel, &probe) != 0xFFFF)
            destination = sentinel->target;
    }
    if (destination && platform) {
        const auto dist2 = [](Point a, Point b) {
            const int64_t dx = int64_t(a.x) - b.x, dy = int64_t(a.y) - b.y;
            return dx * dx + dy * dy;
        };
        if (dist2(destination->currentLocation, platform->currentLocation) <
            dist2(destination->currentLocation, sentinel->currentLocation))
            destination = platform;
    } else if (!destination) {
        // With nothing to chase, the platform becomes the destination.
        destination = platform;
    }
    if (!destination) {
        sentinel->turnWait = 1;
        return;
    }
    int32_t dx, dy;
    WrappedDifference(sentinel->currentLocation, destination->currentLocation, &dx, &dy);
    // The sum is kept in 64 bits and clamped, because IntSqrt takes a 32-bit value.
    const int64_t d2 = int64_t(dx) * dx + int64_t(dy) * dy;
    // Look-ahead time grows with distance: 1280 units at factor 0 give 1280 / 64 = 20 steps. The
    // minimum of 1 keeps some lead at close range.
    int32_t t = int32_t((IntSqrt(uint32_t(d2 > 0xFFFFFFFFll ? 0xFFFFFFFFll : d2)) >> 6) >> factor);
    if (t < 1)
        t = 1;
    // Works on a copy, so predicting the path does not advance the destination's real velocity.
    Velocity v = destination->velocity;
    int32_t ax, ay;
    Velocity_advanceLong(&v, &ax, &ay, uint32_t(t));
    const Point ahead{int16_t(destination->currentLocation.x + ax), int16_t(destination->currentLocation.y + ay)};
    WrappedDifference(sentinel->currentLocation, ahead, &dx, &dy);
    const int want = AngleToFacing(AngleFromDelta(dx, dy));
    // The difference modulo 16 picks the shorter way round. From facing 14 to 1 it is 3, so f goes
    // up to 15; a difference of exactly 8 also turns upward.
    const int turn = (want - f) & 15;
    if (turn >= 1 && turn <= 8)
        ++f;
    else if (turn >= 9)
        --f;
    Velocity_setVector(&sentinel->velocity, 32 << factor, f & 15);
    sentinel->turnWait = 1;
}

// On its own side a sentinel reacts just to another sentinel and bounces off it. Against anything
// else it deals its damage, and a live, movable ship is also shoved, slowed and perhaps drained,
// while the sentinel keeps its hit points and rests.
void SentinelCollision(Element* sentinel, Point* point, Element* other, Point* otherPoint)
{
    const int factor = Factor();
    if (other->side == 1) {
        // The callback pointer identifies another sentinel. EF_STUCK prevents a second bounce, and
        // a contact point equal to the sentinel's own origin is skipped because it gives no
        // direction to bounce in.
        if (other->preprocess == SentinelPreprocess && !(sentinel->stateFlags & EF_STUCK) &&
            (point->x != sentinel->collisionControl.stamp.origin.x ||
             point->y != sentinel->collisionControl.stamp.origin.y)) {
            const Point from = otherPoint ? *otherPoint : *point;
            const int a = AngleFromDelta(int32_t(sentinel->collisionControl.stamp.origin.x) - from.x,
                                         int32_t(sentinel->collisionControl.stamp.origin.y) - from.y);
            Velocity_setComponents(&sentinel->velocity, VectorX(a, 1024 << factor), VectorY(a, 1024 << factor));
            sentinel->stateFlags |= EF_HIT | EF_STUCK;
            sentinel->turnWait = 1;
        }
        return;
    }
    const Difficulty& level = Level();
    const uint16_t hitPoints = sentinel->hitPoints, life = sentinel->lifeSpan;
    sentinel->thrustWait = 0;
    Element* blast = ResolveWeaponHit(sentinel, point, other);
    if ((other->stateFlags & EF_SHIP) && other->hitPoints && other->mass < IMMOVABLE_MASS && other->owner) {
        sentinel->turnWait = 12;
        sentinel->hitPoints = hitPoints;
        sentinel->lifeSpan = life;
        sentinel->stateFlags = uint16_t((sentinel->stateFlags & ~EF_DYING) | EF_STUCK);
        StarShip* target = other->owner;
        target->statusFlags &= uint16_t(~(SHIP_BEYOND_MAX_SPEED | SHIP_AT_MAX_SPEED));
        if (other->turnWait == 0)
            other->turnWait = 1;
        // Delays the ship's engines without piling up over repeated rams: 2 becomes 5, while 3 or
        // more stays as it is.
        if (other->thrustWait < 3)
            other->thrustWait = uint8_t(other->thrustWait + 3);
        // Takes the direction from the sentinel's velocity, so it has to come before
        // Velocity_clear below.
        Push(other, sentinel->velocity.travelAngle, (level.ramPush << factor) * 32);
        if (level.drains) {
            const int energy = target->descriptor->energy;
            // Never asks for more than the ship has: 5 units left means a drain of 5, 20 left
            // means 8.
            DeltaShipEnergy(other, -(energy < 8 ? energy : 8));
            if (Extended() && sentinel->owner)
                QueueBattleSound(sentinel->owner->descriptor->sounds, 1, sentinel);
        }
        Velocity_clear(&sentinel->velocity);
    }
    // Lowers the count at once, so a replacement need not wait for the next recount.
    if (sentinel->stateFlags & EF_DYING) {
        if (ShipDescriptor* d = PlatformOf(sentinel))
            d->specialWait = uint8_t(d->specialWait - 1);
    }
    if (blast) {
        blast->lifeSpan = 7;
        if (blast->currentImages && blast->currentImages[0])
            blast->currentFrame = GetFrameAt(blast->currentImages[0], 6);
    }
}

void GeneratorPreprocess(Element* g)
{
    if (g->turnWait) {
        --g->turnWait;
        return;
    }
    // Damage slows the animation. With 15 hit points at full strength, 15 left gives no delay and
    // 5 left gives 2 calls between frames; from 3 upward the picture freezes. More hit points than
    // the level grants would make the value negative, hence the clamp.
    const int wait = (Level().generatorHitPoints - int(g->hitPoints)) / 5;
    g->turnWait = uint8_t(wait > 0 ? wait : 0);
    if (wait < 3) {
        g->nextFrame = GetFrameAt(g->currentFrame, uint16_t((GetFrameNumber(g->currentFrame) + 1) % 10));
        g->stateFlags |= EF_MOVED;
    }
}

void GeneratorCollision(Element* g, Point*, Element* other, Point*)
{
    if (!(other->stateFlags & EF_TIMED))
        g->stateFlags |= EF_HIT;
}

// Postpones the generator's removal while its explosion plays. The first call takes it off the
// shield count; EF_TIMED then marks that as done, so later calls do not count it twice. Each call
// that extends life clears EF_DYING, and the twelve pictures last two calls each. The 25th call
// changes nothing, and the death goes through.
void GeneratorDeath(Element* g)
{
    if (!(g->stateFlags & EF_TIMED)) {
        if (ShipDescriptor* d = PlatformOf(g))
            if (d->maxThrust)
                --d->maxThrust;
        g->stateFlags |= EF_TIMED | EF_NO_COLLIDE;
        g->turnWait = 12;
        g->thrustWait = 0;
        // GeneratorPreprocess uses the same turnWait and would wrap the frames back below 10.
        g->preprocess = nullptr;
        g->nextFrame = GetFrameAt(g->currentFrame, 9);
    }
    if (g->thrustWait == 0 && g->turnWait != 0) {
        --g->turnWait;
        ++g->lifeSpan;
        g->stateFlags = uint16_t((g->stateFlags & ~EF_DYING) | EF_MOVED);
        g->nextFrame = GetNextFrame(g->nextFrame ? g->nextFrame : g->currentFrame);
        g->thrustWait = 1;
    } else if (g->thrustWait != 0) {
        ++g->lifeSpan;
        --g->thrustWait;
        g->stateFlags = uint16_t((g->stateFlags & ~EF_DYING) | EF_MOVED);
    }
}

void OverlayPreprocess(Element* overlay)
{
    const int n = GetFrameNumber(overlay->currentFrame);
    // Loops over frames 1 to 10; frame 11 and up belong to the core.
    overlay->nextFrame = GetFrameAt(overlay->currentFrame, uint16_t(n >= 10 ? 1 : n + 1));
    overlay->stateFlags |= EF_MOVED;
}

// While a generator lives, extends the core's life and loops its picture from frame 11 to the
// last. Once none is left it opens the core in a single pass, and clearing the preprocess pointer
// keeps that from being repeated.
void CorePreprocess(Element* core)
{
    ShipDescriptor* d = PlatformOf(core);
    if (d && d->maxThrust) {
        ++core->lifeSpan;
        const int n = GetFrameNumber(core->currentFrame) + 1;
        core->nextFrame = GetFrameAt(core->currentFrame, uint16_t(n >= CountFrames(core->currentFrame) ? 11 : n));
        core->stateFlags |= EF_MOVED;
        return;
    }
    core->stateFlags &= uint16_t(~EF_TIMED);
    core->lifeSpan = 2;
    core->mass = 100;
    core->preprocess = nullptr;
    BatchPrimitive& p = PrimitiveOf(core);
    // The change of primitive is also the sign by which CoreCollision knows that the core has
    // opened.
    p.kind = PRIM_STAMPFILL;
    p.colour = Color{0, 0, 0, 255};
}

// Behind the shield the core hits whatever touches it, as a weapon would, and is then restored so
// that it cannot be worn down. With the generators gone, contact can end the battle.
void CoreCollision(Element* core, Point* point, Element* other, Point*)
{
    if (other->side != 0)
        return;
    ShipDescriptor* d = PlatformOf(core);
    if (d && d->maxThrust) {
        core->mass = (other->stateFlags & EF_SHIP) ? 1 : 50;
        core->hitPoints = 100;
        Element* blast = ResolveWeaponHit(core, point, other);
        core->stateFlags &= uint16_t(~(EF_DYING | EF_NO_COLLIDE | EF_HIT));
        core->lifeSpan = 1;
        if (blast) {
            RemoveElement(blast);
            FreeElement(blast);
        }
        return;
    }
    if (!(other->stateFlags & EF_TIMED))
        core->stateFlags |= EF_HIT;
    // The last generator may die before CorePreprocess has run again, so the primitive is checked
    // as well as the count. The contact counts once the core has really opened.
    if ((other->stateFlags & EF_SHIP) && PrimitiveOf(core).kind == PRIM_STAMPFILL &&
        getGameState("BOMB_CARRIER") != 0)
        ClearActivityFlags(IN_BATTLE);
}

// Fills in a part but does not link it into the element list; the caller sets the callbacks first
// and then inserts it. Returns null when no element is free, and leaves the frame null without
// images.
Element* MakePart(Element* platform, uint16_t flags, uint16_t life, uint16_t hitPoints, uint8_t mass, Frame** images,
                  uint16_t frame, Point at)
{
    Element* e = AllocElement();
    if (!e)
        return nullptr;
    e->hitPoints = hitPoints;
    e->mass = mass;
    e->side = platform->side;
    e->stateFlags = flags;
    e->lifeSpan = life;
    PrimitiveOf(e).kind = PRIM_STAMP;
    e->currentImages = images;
    e->currentFrame = images && images[0] ? GetFrameAt(images[0], frame) : nullptr;
    e->currentLocation = at;
    e->owner = platform->owner;
    return e;
}

void BuildPlatform(Element* platform)
{
    StarShip* s = platform->owner;
    ShipDescriptor* d = s->descriptor;
    const Difficulty& level = Level();
    const Point centre = ArenaCentre();
    const bool far = Factor() == 2;
    // Counting starts at zero and rises for each generator really created, so a failed allocation
    // cannot leave a shield that nobody can bring down.
    d->maxThrust = 0;
    for (int i = 0; i < kGenerators; ++i) {
        const int16_t* pos = far ? kGeneratorsFar[i] : kGeneratorsNear[i];
        // Places the part on a 16-unit grid, rounding downward for negative values too: an offset
        // of -35 gives -140, which becomes -144 from a centre on the grid.
        const Point at{int16_t((centre.x + 4 * pos[0]) & ~15), int16_t((centre.y + 4 * pos[1]) & ~15)};
        // Random starting frames keep the eight animations out of step.
        const uint16_t frame = uint16_t((GlobalRandom() & 0xFF) % 10);
        Element* g = MakePart(platform, 0x108, 1, level.generatorHitPoints, 100, d->specialFrames, frame, at);
        if (!g)
            continue;
        g->preprocess = GeneratorPreprocess;
        g->collision = GeneratorCollision;
        g->death = GeneratorDeath;
        InsertFront(g);
        ++d->maxThrust;
    }
    if (Element* overlay = MakePart(platform, 0x148, 1, 1, 0, d->shipFrames, 1, centre)) {
        overlay->preprocess = OverlayPreprocess;
        InsertAfter(overlay, platform);
    }
    if (Element* core = MakePart(platform, 0x508, 2, 100, 1, d->shipFrames, 11, centre)) {
        core->preprocess = CorePreprocess;
        core->collision = CoreCollision;
        // Inserted after the overlay but directly behind the platform, so the list order is
        // platform, core, overlay.
        InsertAfter(core, platform);
    }
    // Both first launches come after half the usual interval, which is 240 for flares and 72 for
    // sentinels.
    s->weaponCounter = 120;
    s->specialCounter = 36;
}

void Preprocess(Element* platform)
{
    ShipDescriptor* d = platform->owner->descriptor;
    // These counts have to be cleared before the flares and sentinels add themselves again, or
    // they would grow each frame and block new launches.
    d->weaponWait = 0;
    d->specialWait = 0;
    if (platform->stateFlags & EF_NEW) {
        BuildPlatform(platform);
        return;
    }
    ++platform->turnWait;
    ++platform->thrustWait;
}

void Postprocess(Element* platform)
{
    StarShip* s = platform->owner;
    ShipDescriptor* d = s->descriptor;
    if (d->maxThrust == 0)
        return;
    const Difficulty& level = Level();
    // SpawnFlare is tried last and its success is part of the test, so a failed launch leaves the
    // counter at zero and is tried again on the next call.
    if (s->weaponCounter == 0 && d->weaponWait < level.flares && SpawnFlare(platform, true)) {
        s->weaponCounter = 240;
        if (Extended())
            QueueBattleSound(d->sounds, 0, platform);
    }
    if (s->specialCounter == 0 && d->specialWait < level.sentinels) {
        MissileSpec m{};
        m.origin = platform->nextLocation;
        m.flags = 0;
        m.side = platform->side;
        m.offset = 0;
        m.speed = int16_t(32 << Factor());
        m.hitPoints = level.sentinelHitPoints;
        m.damage = level.sentinelDamage;
        m.facing = 0;
        m.imageIndex = 0;
        m.lifeSpan = 2;
        m.images = d->weaponFrames;
        m.preprocess = SentinelPreprocess;
        m.blastOffset = 0;
        Element* sentinel = SpawnMissile(&m);
        if (sentinel) {
            sentinel->collision = SentinelCollision;
            sentinel->turnWait = 3;
            sentinel->owner = s;
            // Set after a successful spawn, so a failure here is retried as well.
            s->specialCounter = 72;
            Append(sentinel);
        }
    }
}

}  // namespace

// Installs no initWeapon, because Postprocess makes the launches itself. Sizes and speeds are
// scaled where they are used, so the template needs no scaling.
ShipDescriptor* Valdecor_init(void)
{
    g_template.intelligence = ShipIntelligenceCommon;
    g_template.preprocess = Preprocess;
    g_template.postprocess = Postprocess;
    return &g_template;
}
