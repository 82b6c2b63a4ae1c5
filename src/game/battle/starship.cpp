/*
 * Keeps the two sides' queues of ships and drives a ship's display element from its arrival
 * through steering, firing and collisions. A picker chooses a StarShip; SpawnShip then loads its
 * descriptor, binds an element to it and installs the callbacks. From then on the element's owner
 * leads to the StarShip, whose descriptor holds the crew and energy. ShipPreprocess turns input
 * bits into statusFlags, then regenerates energy, turns and thrusts; OnShipPostProcess reads the
 * same flags to fire. A set descriptor marks a ship as used, and its element passes on to the ship
 * that replaces it.
 */
#include "game/battle/starship.h"

#include <cstring>

#include "core/runtime/random.h"
#include "core/startup/startup_globals.h"
#include "game/battle/battle_loop.h"
#include "game/battle/battle_panel_hooks.h"
#include "game/battle/collision.h"
#include "game/battle/damage.h"
#include "game/battle/element.h"
#include "game/battle/ship_death.h"
#include "game/battle/ship_descriptor.h"
#include "game/battle/ship_gauges.h"
#include "game/battle/space_bodies.h"
#include "game/battle/battle_sounds.h"
#include "game/state/game_sound.h"
#include "game/state/game_activity.h"
#include "game/state/game_globals.h"
#include "graphics/drawing/drawing_api.h"
#include "graphics/frames/color_map.h"
#include "graphics/frames/drawable.h"

int (*g_preprocessHyperspaceShip)(Element* element) = nullptr;

namespace {

// Stays non-null because SetNextShipPicker puts the default back when given null; ReplaceShip
// calls it without a check.
NextShipPicker g_nextShipPicker = PickFirstUnusedShip;

// Widens before multiplying, since a squared velocity component can pass the 32-bit range: 50000
// squared is 2.5 billion.
int64_t Square(int32_t v) { return int64_t(v) * v; }

// The most placement draws before the last place drawn is kept: both
// netplay machines draw the same numbers, so they give up alike.
constexpr int kMaxPlacementTries = 256;

}  // namespace

// A queue that already has a pool is skipped, so repeated calls leave queued ships alone. If the
// second queue fails, the first keeps its pool and a later call retries only the missing one.
bool InitSideShipQueues(void)
{
    for (LinkQueue& q : g_sideShipQueues)
        if (!q.pool && !InitQueue(&q, SIDE_QUEUE_CAPACITY, sizeof(StarShip)))
            return false;
    return true;
}

void UninitSideShipQueues(void)
{
    for (LinkQueue& q : g_sideShipQueues)
        if (q.pool)
            UninitQueue(&q);
}

StarShip* AddBattleShip(int side, uint32_t speciesId, uint16_t crew)
{
    if (!InitSideShipQueues())
        return nullptr;
    QueueLink* link = AllocLink(&g_sideShipQueues[side & 1]);
    if (!link)
        return nullptr;
    StarShip* s = StarShipOf(link);
    // Must come before the append, as it wipes the whole record. The zeroed descriptor marks the
    // ship as unused, and the zeroed element makes SpawnShip allocate one.
    std::memset(s, 0, sizeof(StarShip));
    s->speciesId = speciesId;
    s->crew = crew;
    s->side = uint16_t(side & 1);
    // Counted before the append, so a side's first ship gets 0 and its third gets 2.
    s->fleetIndex = uint16_t(CountLinks(&g_sideShipQueues[side & 1]));
    AppendLink(&g_sideShipQueues[side & 1], link);
    return s;
}

void SetNextShipPicker(NextShipPicker picker) { g_nextShipPicker = picker ? picker : PickFirstUnusedShip; }
NextShipPicker GetNextShipPicker(void) { return g_nextShipPicker; }

StarShip* PickFirstUnusedShip(int side, StarShip*)
{
    for (QueueLink* l = g_sideShipQueues[side & 1].head; l; l = l->succ) {
        StarShip* s = StarShipOf(l);
        // SpawnShip sets the descriptor, so a ship that has already been brought in is passed
        // over, as is a record without a species.
        if (s->speciesId != 0 && !s->descriptor)
            return s;
    }
    return nullptr;
}

// Returns 0 when the descriptor cannot be loaded or no element is free, 1 when the ship is ready
// for its first ShipPreprocess.
int SpawnShip(StarShip* ship)
{
    ShipDescriptor* d = LoadShip(ship->speciesId, 1);
    if (!d)
        return 0;
    ship->descriptor = d;
    ship->inputBits = 0;
    ship->statusFlags = ship->oldStatusFlags = 0;
    const uint8_t activity = CurrentActivity();
    if (activity == ACTIVITY_FINAL_BATTLE || activity == ACTIVITY_ENCOUNTER) {
        // A crew of 0 in the record keeps the descriptor's own count. The result is capped: a
        // record of 25 with a maxCrew of 20 gives 20.
        if (ship->crew)
            d->crew = ship->crew;
        if (d->crew > d->maxCrew)
            d->crew = d->maxCrew;
    }
    ship->weaponCounter = ship->specialCounter = ship->energyCounter = 0;
    Element* e = ship->element;
    // An element handed over by ReplaceShip is reset in place and is already linked; only a newly
    // allocated one goes into the display list, at its head.
    if (!e) {
        e = AllocElement();
        if (!e) {
            ship->element = nullptr;
            return 0;
        }
        InsertLink(&DisplayList, &e->link, DisplayList.head);
        ship->element = e;
    }
    e->side = ship->side;
    e->stateFlags = EF_SHIP | EF_NEW | EF_NO_KIN_COLLIDE;
    e->lifeSpan = 1;
    // Stays 0 until ShipPreprocess copies the crew into it on the first frame.
    e->hitPoints = 0;
    e->mass = d->shipMass;
    e->turnWait = e->thrustWait = e->cycleIndex = 0;
    DisplayPrimitives[e->primIndex].kind = PRIM_STAMP;
    e->currentImages = d->shipFrames;
    const ArenaSize a = GetArenaSize();
    if (ship->side == 1 && activity == ACTIVITY_FINAL_BATTLE) {
        // This ship has a fixed place and facing, so the branch draws no random numbers.
        ship->facing = 0;
        e->currentFrame = GetFrameAt(d->shipFrames[0], 0);
        e->lifeSpan = 2;
        e->currentLocation = Point{int16_t(a.width / 2), int16_t(a.height / 2)};
    } else {
        ship->facing = uint16_t(GlobalRandom() & 15);
        if (IsInHyperOrQuasispace()) {
            // The saved facing is one-based with 0 for none: 5 gives facing 4, and 0 gives facing
            // 0. The random draw above has been made by then in either case.
            ship->facing = GlobData.shipFacing ? uint16_t(GlobData.shipFacing - 1) : 0;
            if (ResolutionFactor == 2) {
                // The hyperspace tint of the large ship images. Draw mode 7
                // as the ship placement specifies it (the linear burn).
                const Color tint = GetColorMapColor(53, 251);
                Drawable* large = GetOwningDrawable(d->shipFrames[0]);
                for (int i = 0; large && i <= large->maxIndex; ++i)
                    ApplyFrameMask(nullptr, &large->frames[i], MakeDrawMode(DRAWMODE_LINEAR_BURN, 255), &tint);
            }
        }
        e->currentFrame = GetFrameAt(d->shipFrames[0], ship->facing);
        // Each try replaces the whole location until it passes both the gravity well and the
        // overlap test.
        for (int tries = 0; tries < kMaxPlacementTries; ++tries) {
            e->currentLocation.x = RandomArenaX();
            e->currentLocation.y = RandomArenaY();
            if (!ApplyGravityWells(e) && !ElementOverlapsAny(e))
                break;
        }
    }
    Velocity_clear(&e->velocity);
    e->preprocess = ShipPreprocess;
    e->postprocess = OnShipPostProcess;
    e->collision = OnShipCollision;
    e->death = OnShipDeath;
    e->owner = ship;
    e->target = nullptr;
    return 1;
}

// Returns 0 when the picker has no ship left; the old ship then still lets go of its element. A
// picker may return the old ship itself, which keeps its element and is spawned again.
int ReplaceShip(StarShip* oldShip, int side)
{
    StarShip* next = g_nextShipPicker(side, oldShip);
    if (!next) {
        if (oldShip)
            oldShip->element = nullptr;
        return 0;
    }
    if (oldShip && next != oldShip) {
        // The element changes hands before SpawnShip runs, which would otherwise allocate a second
        // one.
        next->element = oldShip->element;
        oldShip->element = nullptr;
    }
    return SpawnShip(next);
}

int SpawnFirstShips(void)
{
    if (CurrentActivity() == ACTIVITY_NONE && g_battleServices.pickFirstBattleShips) {
        // The fleet battle mode: both sides pick at once, and both netplay
        // machines spawn in the same order.
        StarShip* picked[2] = {nullptr, nullptr};
        if (!g_battleServices.pickFirstBattleShips(picked))
            return 0;
        for (int i = 0; i < 2; ++i) {
            StarShip* s = picked[PlayerOrderIndex(i)];
            if (!s || !SpawnShip(s))
                return 0;
        }
        return 1;
    }
    // Side 1 first, then side 0.
    if (!ReplaceShip(nullptr, 1))
        return 0;
    return ReplaceShip(nullptr, 0);
}

// Runs the ship's step before movement. A new ship in battle ends its step early, after its panels
// are drawn, so neither input nor thrust acts on it yet.
void ShipPreprocess(Element* e)
{
    StarShip* s = e->owner;
    ShipDescriptor* d = s->descriptor;
    const uint8_t activity = CurrentActivity();
    bool useInput = true;
    if (e->stateFlags & EF_NEW) {
        e->hitPoints = d->crew;
        if (s->side == 1 && activity == ACTIVITY_FINAL_BATTLE) {
            // The platform's captain picture is shown once by the panel.
            d->captainBackground = nullptr;
        } else if (activity <= ACTIVITY_ENCOUNTER) {
            if (g_battlePanel.drawShipStatusBlock)
                g_battlePanel.drawShipStatusBlock(d, s, nullptr, 0);
            if (g_battlePanel.drawCaptainWindow)
                g_battlePanel.drawCaptainWindow(s);
            if (ResolutionFactor == 2 && g_battlePanel.drawStatusBlockBevel)
                g_battlePanel.drawStatusBlockBevel(s);
            if (d->preprocess)
                d->preprocess(e);
            // An empty target sends the new ship through the warp-in step. A set one is only a
            // marker here, cleared so that it is not taken for a real target later.
            if (!e->target) {
                WarpInPreprocess(e);
                return;
            }
            e->target = nullptr;
            if (!IsMusicStreamPlaying(MUSIC_ANY) && NoOtherDeadShip(s))
                PlayBattleMusic(1);
            return;
        } else {
            const ArenaSize a = GetArenaSize();
            const Point centre{int16_t(a.width / 2), int16_t(a.height / 2)};
            e->currentLocation = e->nextLocation = centre;
            // Collision positions are a quarter of arena positions, 1000 becoming 250. Start and
            // end are set alike so that the move to the centre is not swept as a path.
            e->collisionControl.stamp.origin = e->collisionControl.end =
                Point{int16_t(centre.x >> 2), int16_t(centre.y >> 2)};
            if (g_preprocessHyperspaceShip && g_preprocessHyperspaceShip(e))
                return;
            useInput = false;
        }
    }
    uint16_t status = uint16_t(s->statusFlags & ~SHIP_INPUT_MASK);
    // The old input bits are replaced as a whole, while the bits above them, such as the speed
    // flags, carry over from the last frame.
    if (useInput && !(e->stateFlags & EF_NEW)) {
        status = uint16_t(status | (s->inputBits & SHIP_INPUT_MASK));
        s->statusFlags = status;
    }
    if (s->energyCounter)
        --s->energyCounter;
    else if (d->energy < d->maxEnergy || d->energyRegeneration < 0)
        DeltaShipEnergy(e, d->energyRegeneration);
    if (d->preprocess)
        d->preprocess(e);
    // Read again because the ship's own preprocess may have changed the flags.
    status = s->statusFlags;
    if (e->turnWait) {
        --e->turnWait;
    } else if (status & (SHIP_LEFT | SHIP_RIGHT)) {
        // Facings run 0 to 15 and wrap: left from 0 gives 15, right from 15 gives 0. Left wins
        // when both are held.
        s->facing = (status & SHIP_LEFT) ? uint16_t((s->facing + 15) & 15) : uint16_t((s->facing + 1) & 15);
        e->nextFrame = GetFrameAt(e->nextFrame, s->facing);
        e->stateFlags |= EF_MOVED;
        e->turnWait = d->turnWait;
    }
    if (e->thrustWait) {
        --e->thrustWait;
    } else if (status & SHIP_THRUST) {
        // ThrustShip still sees the previous speed flags, because the assignment happens after it
        // returns; its result then replaces them.
        s->statusFlags = uint16_t((s->statusFlags & ~(SHIP_BEYOND_MAX_SPEED | SHIP_AT_MAX_SPEED |
                                                      SHIP_IN_GRAVITY_WELL)) |
                                  ThrustShip(e));
        e->thrustWait = d->thrustWait;
        if (activity <= ACTIVITY_ENCOUNTER) {
            const BatchPrimitive& p = DisplayPrimitives[e->primIndex];
            // A ship drawn as a solid black fill leaves no ion trail.
            const bool blackFill = p.kind == PRIM_STAMPFILL && p.colour.r == 0 && p.colour.g == 0 &&
                                   p.colour.b == 0 && p.colour.a == 0xFF;
            if (!blackFill && p.kind <= 7)
                SpawnIonTrail(e, 0, 0);
        }
    }
    if (activity <= ACTIVITY_ENCOUNTER)
        AnimateCaptain(e);
}

// Adds one thrust step to the velocity and returns the new speed flags. Speeds are compared as
// squares, and thrust values are scaled by 32 to match the velocity components.
uint16_t ThrustShip(Element* e)
{
    StarShip* s = e->owner;
    ShipDescriptor* d = s->descriptor;
    const int32_t top = d->maxThrust, inc = d->thrustIncrement;
    const int fa = FacingToAngle(s->facing);
    const int ta = e->velocity.travelAngle;
    const uint16_t status = s->statusFlags;
    // A ship that reaches top speed in one step has no inertia: its velocity simply follows its
    // facing.
    if (top == inc) {
        Velocity_setVector(&e->velocity, top, s->facing);
        return SHIP_AT_MAX_SPEED;
    }
    // Already at the limit and thrusting straight ahead, so nothing changes and the flags are
    // kept. In a gravity well the step is worked out afresh.
    if (fa == ta && (status & (SHIP_AT_MAX_SPEED | SHIP_BEYOND_MAX_SPEED)) && !(status & SHIP_IN_GRAVITY_WELL))
        return uint16_t(status & (SHIP_AT_MAX_SPEED | SHIP_BEYOND_MAX_SPEED));
    int32_t vx, vy;
    Velocity_getComponentsLong(&e->velocity, &vx, &vy);
    const int32_t nx = vx + VectorX(fa, inc * 32), ny = vy + VectorY(fa, inc * 32);
    const int64_t u = Square(nx) + Square(ny);
    const int64_t t = Square(int16_t(top * 32));
    if (u <= t) {
        Velocity_setComponents(&e->velocity, nx, ny);
        return 0;
    }
    if ((status & SHIP_IN_GRAVITY_WELL) && u <= Square(2304 << ResolutionFactor)) {
        Velocity_setComponents(&e->velocity, nx, ny);
        return SHIP_AT_MAX_SPEED | SHIP_BEYOND_MAX_SPEED;
    }
    const int64_t v = Square(vx) + Square(vy);
    // Still above top speed but slower than before, so thrusting against the motion always brakes.
    if (u < v) {
        Velocity_setComponents(&e->velocity, nx, ny);
        return SHIP_AT_MAX_SPEED | SHIP_BEYOND_MAX_SPEED;
    }
    if (fa == ta) {
        // A ship that is already faster than top keeps its speed instead of being cut back to it.
        if (t >= v)
            Velocity_setVector(&e->velocity, top, s->facing);
        return SHIP_AT_MAX_SPEED;
    }
    Velocity copy = e->velocity;
    // At the limit, thrust bends the course: half a step along the facing, a full step off the old
    // direction. With top 32 and inc 4, a ship at 1024 thrusting at a right angle gets 896 and 64,
    // which is within the limit.
    Velocity_addComponents(&copy, VectorX(fa, inc * 16) - VectorX(ta, inc * 32),
                           VectorY(fa, inc * 16) - VectorY(ta, inc * 32));
    int32_t cx, cy;
    Velocity_getComponentsLong(&copy, &cx, &cy);
    const int64_t e2 = Square(cx) + Square(cy);
    if (e2 <= t) {
        e->velocity = copy;
        return 0;
    }
    // Over the limit, the bent course is taken only if it slows the ship; otherwise the velocity
    // stays as it was.
    if (e2 < v)
        e->velocity = copy;
    return SHIP_AT_MAX_SPEED | SHIP_BEYOND_MAX_SPEED;
}

void OnShipPostProcess(Element* e)
{
    if (e->hitPoints == 0)
        return;
    StarShip* s = e->owner;
    ShipDescriptor* d = s->descriptor;
    if (s->weaponCounter) {
        --s->weaponCounter;
    } else if ((s->statusFlags & SHIP_WEAPON) && DeltaShipEnergy(e, -int(d->weaponEnergyCost))) {
        Element* shot[MAX_WEAPON_ELEMENTS] = {};
        const int n = d->initWeapon ? d->initWeapon(e, shot) : 0;
        Element* soundAt = nullptr;
        for (int i = 0; i < n && i < MAX_WEAPON_ELEMENTS; ++i) {
            if (!shot[i])
                continue;
            shot[i]->owner = s;
            AppendLink(&DisplayList, &shot[i]->link);
            if (!soundAt)
                soundAt = shot[i];
        }
        if (n > 0)
            QueueBattleSound(d->sounds, 0, soundAt ? soundAt : e);
        // The wait starts even if no shot was made. With weaponWait 5, five calls count down and
        // the sixth can fire again.
        s->weaponCounter = d->weaponWait;
    }
    if (s->specialCounter)
        --s->specialCounter;
    if (d->postprocess)
        d->postprocess(e);
    if (CurrentActivity() <= ACTIVITY_ENCOUNTER)
        UpdateCaptainStatus(e);
}

void OnShipCollision(Element* e, Point*, Element* other, Point*)
{
    // Timed elements are ignored before the hit flag is set.
    if (other->stateFlags & EF_TIMED)
        return;
    e->stateFlags |= EF_HIT;
    if (other->mass > IMMOVABLE_MASS) {
        // Asteroids share this callback: their "crew" is their hit points,
        // and they have no descriptor to read.
        const int crew = (e->stateFlags & EF_SHIP) && e->owner && e->owner->descriptor
                             ? e->owner->descriptor->crew
                             : e->hitPoints;
        // The crew was read before the damage, so the sound fits the strength before the blow: 18
        // crew lose 4 and play entry 4, and from 24 crew up it is entry 5.
        int damage = crew / 4;
        if (damage < 1)
            damage = 1;
        DoDamage(e, damage);
        const int entry = (damage == 1 && crew < 4) ? 2 : (crew / 8 + 2 < 5 ? crew / 8 + 2 : 5);
        QueueBattleSound(BattleSounds, entry, e);
    }
}

// Here turnWait is the countdown and thrustWait the period: a thrustWait of 2 shows a new frame on
// every third call.
void StepElementAnimation(Element* e)
{
    if (e->turnWait) {
        --e->turnWait;
        return;
    }
    e->nextFrame = GetNextFrame(e->currentFrame);
    e->stateFlags |= EF_MOVED;
    e->turnWait = e->thrustWait;
}
