// The Gostrane avenger: a short flame, and a cloak that fades the ship to
// black and back; firing from the cloak snaps the ship toward its target.
#include "game/battle/computer_pilot.h"
#include "game/battle/ship_gauges.h"
#include "game/battle/weapon.h"
#include "game/battle/battle_sounds.h"
#include "game/state/game_sound.h"
#include "game/state/game_activity.h"
#include "game/state/game_state.h"
#include "game/ships/ship_modules.h"
#include "game/ships/species_common.h"
#include "graphics/frames/drawable.h"

using namespace species;

namespace {

// Supplies the descriptor and the hooks that the battle code runs for this ship. The cloak has no
// variable of its own: its fade step lives in the kind and colour of the ship's display primitive,
// where FadeStep reads it and SetFade writes it. Preprocess normally moves that step by one place
// a call. The specialCounter gives the direction: above zero the ship darkens, at zero it
// brightens unless it is already fully black, and firing brightens it in either case. Intelligence
// picks the special and weapon inputs with the same fade step in mind.
constexpr uint16_t kMaxThrust = 25, kThrustIncrement = 5, kWeaponRange = 200;

// The specialWait of 13 has to outlast the fade. After F0 it takes five more calls of Preprocess
// to reach F5, and a counter that ran out sooner would turn the ship back toward visible.
ShipDescriptor g_template = {
    .shipClass = "avenger", .shipFlags = 0x80, .cost = 10, .crew = 22, .maxCrew = 22, .energy = 16,
    .maxEnergy = 16, .raceStringsKey = "ship.gostrane.text", .iconsKey = "ship.gostrane.icons",
    .meleeIconsKey = "ship.gostrane.meleeicons", .fleetStrength = 256, .homeX = 48, .homeY = 1700,
    .maxThrust = kMaxThrust, .thrustIncrement = kThrustIncrement, .energyRegeneration = 4, .weaponEnergyCost = 1,
    .specialEnergyCost = 3, .energyWait = 4, .turnWait = 2, .thrustWait = 0, .weaponWait = 0, .specialWait = 13,
    .shipMass = 7, .shipGraphicsKeys = SPECIES_IMAGE_KEYS("gostrane", "avenger"),
    .weaponGraphicsKeys = SPECIES_IMAGE_KEYS("gostrane", "fire"), .specialGraphicsKeys = SPECIES_NO_IMAGE_KEYS,
    .captainGraphicsKey = "ship.gostrane.graphics.captain", .dittyKey = "ship.gostrane.ditty",
    .soundsKey = "ship.gostrane.sounds", .weaponRange = kWeaponRange,
};

// The fade steps F0 (white) to F5 (black, fully cloaked).
constexpr Color kFade[6] = {{255, 255, 255, 255}, {82, 255, 255, 255}, {0, 165, 165, 255},
                            {82, 82, 255, 255},   {0, 0, 165, 255},    {0, 0, 0, 255}};

// The fade step of the ship's primitive: -1 for a normal stamp, 0-5 for a
// fade colour, 6 for a filled stamp in any other colour.
int FadeStep(const Element* ship)
{
    const BatchPrimitive& p = PrimitiveOf(ship);
    // The kind is tested before the colour because SetFade leaves the last fade colour in place
    // when it restores the normal stamp.
    if (p.kind != PRIM_STAMPFILL)
        return -1;
    for (int i = 0; i < 6; ++i) {
        const Color& c = kFade[i];
        if (p.colour.r == c.r && p.colour.g == c.g && p.colour.b == c.b && p.colour.a == c.a)
            return i;
    }
    return 6;
}

// A negative step restores the normal stamp; other steps index kFade, so a caller must not pass 6,
// the value FadeStep gives for an unknown colour.
void SetFade(Element* ship, int step)
{
    BatchPrimitive& p = PrimitiveOf(ship);
    if (step < 0) {
        p.kind = PRIM_STAMP;
        return;
    }
    p.kind = PRIM_STAMPFILL;
    p.colour = kFade[step];
}

// One step back toward visible; true when it came from full cloak (or an
// unknown colour), which plays the uncloak sound.
bool UncloakStep(Element* ship)
{
    const int step = FadeStep(ship);
    if (step == 5 || step == 6) {
        QueueBattleSound(ship->owner->descriptor->sounds, 2, ship);
        SetFade(ship, 4);
        return true;
    }
    SetFade(ship, step - 1);  // F0 becomes the normal stamp
    return false;
}

void FirePreprocess(Element* flame)
{
    flame->nextFrame = GetNextFrame(flame->currentFrame);
    flame->stateFlags |= EF_MOVED;
}

// Clearing EF_DYING has to follow ResolveWeaponHit, so that a hit does not end the flame early.
// EF_NO_COLLIDE then stops the surviving flame from hitting again in its remaining frames.
void FireCollision(Element* flame, Point* point, Element* other, Point*)
{
    ResolveWeaponHit(flame, point, other);
    flame->stateFlags = uint16_t((flame->stateFlags & ~EF_DYING) | EF_NO_COLLIDE);
}

// Before scaling, a speed of 25 over a lifeSpan of 8 covers 200 units, which is kWeaponRange.
int InitWeapon(Element* ship, Element* out[MAX_WEAPON_ELEMENTS])
{
    MissileSpec m = ShipMissile(ship);
    m.offset = int16_t(29 << Factor());
    m.speed = int16_t(25 << Factor());
    m.hitPoints = 1;
    m.damage = 1;
    m.imageIndex = 0;
    m.lifeSpan = 8;
    m.preprocess = FirePreprocess;
    Element* flame = SpawnMissile(&m);
    if (flame) {
        int32_t vx, vy;
        Velocity_getComponentsLong(&ship->velocity, &vx, &vy);
        // The flame inherits the ship's motion so that it stays in front of a moving ship. Its
        // start is then drawn back by one frame of that motion: a vx of 320 is 10 world units, so
        // x drops by 10.
        Velocity_addComponents(&flame->velocity, vx, vy);
        flame->currentLocation.x = int16_t(flame->currentLocation.x - (vx >> 5));
        flame->currentLocation.y = int16_t(flame->currentLocation.y - (vy >> 5));
        flame->turnWait = 0;
        flame->collision = FireCollision;
    }
    // The slot may hold null when no element could be spawned, yet the count returned is still 1.
    out[0] = flame;
    return 1;
}

// Turns the ship toward where its target will be four frames on.
void SnapToTarget(Element* ship)
{
    StarShip* s = ship->owner;
    uint16_t facing = s->facing;
    // The tracker gets a local copy of the facing, so s->facing is untouched by it. The call
    // matters for the target it leaves in ship->target; the facing itself is worked out below.
    if (TrackNearestEnemy(ship, &facing) != 0xFFFF && ship->target) {
        Element* t = ship->target;
        int16_t tx, ty, sx, sy;
        // Copies are advanced, not the real velocities, so looking ahead does not disturb either
        // ship's motion. With the target 100 units to the right and drifting 5 a frame, and this
        // ship at rest, dx is 100 + 20 = 120.
        Velocity tv = t->velocity, sv = ship->velocity;
        Velocity_advance(&tv, &tx, &ty, 4);
        Velocity_advance(&sv, &sx, &sy, 4);
        const int32_t dx = int32_t(t->currentLocation.x) + tx - sx - ship->currentLocation.x;
        const int32_t dy = int32_t(t->currentLocation.y) + ty - sy - ship->currentLocation.y;
        s->facing = uint16_t(AngleToFacing(AngleFromDelta(dx, dy)));
        if (ship->turnWait == 0)
            ship->turnWait = 1;
        ship->nextFrame = GetFrameAt(ship->nextFrame, s->facing);
    }
    ship->target = nullptr;
}

void Preprocess(Element* ship)
{
    StarShip* s = ship->owner;
    ShipDescriptor* d = s->descriptor;
    auto tryCloak = [&] {
        // The energy call comes last in the chain because it spends the 3 points when it succeeds;
        // a failed earlier test must cost nothing.
        if (FadeStep(ship) < 0 && (s->statusFlags & SHIP_SPECIAL) && s->specialCounter == 0 &&
            DeltaShipEnergy(ship, -3)) {
            SetFade(ship, 0);
            QueueBattleSound(d->sounds, 1, ship);
            s->specialCounter = d->specialWait;
            ship->stateFlags |= EF_MOVED;
        }
    };
    if (FadeStep(ship) < 0) {
        tryCloak();
        return;
    }
    const bool firing = (s->statusFlags & SHIP_WEAPON) && d->energy != 0;
    if (firing || s->specialCounter == 0) {
        if (firing) {
            // UncloakStep is true when leaving full black, so the snap happens once, on the first
            // firing frame. Firing at F2, for example, just steps back to F1 without turning the
            // ship.
            if (UncloakStep(ship))
                SnapToTarget(ship);
        } else if ((s->statusFlags & SHIP_SPECIAL) || PrimitiveOf(ship).colour.r != 0) {
            UncloakStep(ship);
        } else {
            // The special is not pressed and the red part is zero, which leaves F2, F4, F5 or an
            // unknown colour. F5 holds, so a finished cloak lasts without further input, while F4
            // and F2 go on brightening.
            const int step = FadeStep(ship);
            if (step == 5)
                return;
            if (step == 4) {
                SetFade(ship, 3);
            } else if (step == 2) {
                SetFade(ship, 1);
            } else {
                QueueBattleSound(d->sounds, 2, ship);
                SetFade(ship, 4);
            }
        }
        ship->stateFlags |= EF_MOVED;
        // Zeroing the counter cancels what is left of a fade to black, so the following calls keep
        // brightening even after the weapon is released.
        s->specialCounter = 0;
        return;
    }
    // Fading in.
    const int step = FadeStep(ship);
    if (step == 5)
        return;
    if (step >= 0 && step < 5) {
        SetFade(ship, step + 1);
        // The references are cleared on the step that arrives at black, not on each cloaked frame,
        // since later calls return at step 5.
        if (step + 1 == 5)
            ClearTargetReferences(ship);
    } else {
        SetFade(ship, 1);
    }
    ship->stateFlags |= EF_MOVED;
}

bool FullyCloaked(const Element* ship) { return FadeStep(ship) == 5; }

void Intelligence(Element* ship, EvaluationRecord* records, int count)
{
    StarShip* s = ship->owner;
    EvaluationRecord& enemy = records[ENEMY_SHIP_INDEX];
    EvaluationRecord& weapon = records[ENEMY_WEAPON_INDEX];
    enemy.moveIntent = PURSUE;
    // With the enemy ship this near its weapon record is dropped, so the common judgement deals
    // with the ship and not with its shots.
    if (enemy.object && enemy.urgency <= 10)
        weapon.object = nullptr;
    ShipIntelligenceCommon(ship, records, count);
    const bool far = !enemy.object ||
                     (enemy.urgency > 6 && (enemy.urgency > 10 || !weapon.object || weapon.urgency > 10));
    if (far) {
        const bool probe = CurrentActivity() == ACTIVITY_ENCOUNTER && getGameState("PROBE_GOSTRANE_ENCOUNTER") != 0;
        // The special is pressed until the ship is black and then released, because Preprocess
        // takes a press at counter zero as an order to uncloak.
        if (s->specialCounter == 0 && !probe) {
            s->inputBits &= uint8_t(~SHIP_SPECIAL);
            if (!FullyCloaked(ship) && !(s->inputBits & SHIP_WEAPON))
                s->inputBits |= SHIP_SPECIAL;
        }
        return;
    }
    s->inputBits &= uint8_t(~SHIP_SPECIAL);
    // In close range a visible or half-faded ship simply fires. A black one also thrusts and drops
    // the left turn, since its first shot turns it toward the target through SnapToTarget.
    if (!FullyCloaked(ship)) {
        s->inputBits |= SHIP_WEAPON;
    } else {
        s->inputBits &= uint8_t(~(SHIP_LEFT | SHIP_SPECIAL));
        s->inputBits |= SHIP_THRUST | SHIP_WEAPON;
    }
}

}  // namespace

// Returns the address of the one static template, so repeated calls set up and hand out the same
// object.
ShipDescriptor* Gostrane_init(void)
{
    ScaleTemplate(&g_template, kMaxThrust, kThrustIncrement, kWeaponRange);
    g_template.intelligence = Intelligence;
    g_template.preprocess = Preprocess;
    g_template.initWeapon = InitWeapon;
    return &g_template;
}
