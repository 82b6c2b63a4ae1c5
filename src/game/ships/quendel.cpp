// The Quendel skiff: an aimed laser, flight only while thrusting, and a warp
// that jumps to a random place of the arena.
#include "core/runtime/random.h"
#include "core/runtime/utils.h"
#include "core/startup/startup_globals.h"
#include "game/battle/computer_pilot.h"
#include "game/battle/element.h"
#include "game/battle/ship_descriptor.h"
#include "game/battle/ship_gauges.h"
#include "game/battle/space_bodies.h"
#include "game/battle/starship.h"
#include "game/battle/weapon.h"
#include "game/battle/battle_sounds.h"
#include "game/state/game_sound.h"
#include "game/state/game_activity.h"
#include "game/ships/ship_modules.h"
#include "graphics/frames/drawable.h"

namespace {

// Base values for a ResolutionFactor below 2; at factor 2 InitWeapon and Quendel_init multiply
// them by four. The laser is twice as long as the weapon range, so change the two together.
constexpr uint16_t kMaxThrust = 40, kWeaponRange = 218;
constexpr int kLaserLength = 436;

ShipDescriptor g_template = {
    "skiff", 0x20, 16, 6, 6, 20, 20,
    "ship.quendel.text", "ship.quendel.icons", "ship.quendel.meleeicons",
    nullptr, nullptr, nullptr,
    44, 438, 6372,
    kMaxThrust, kMaxThrust, 1, 2, 3, 6, 0, 0, 1, 2, 1,
    {"ship.quendel.graphics.skiff.large", "ship.quendel.graphics.skiff.medium",
     "ship.quendel.graphics.skiff.small"},
    {nullptr, nullptr, nullptr},
    {"ship.quendel.graphics.warp.large", "ship.quendel.graphics.warp.medium", "ship.quendel.graphics.warp.small"},
    "ship.quendel.graphics.captain",
    nullptr, nullptr, nullptr, nullptr, nullptr, {0, 0, 0, 0, 0},
    "ship.quendel.ditty", "ship.quendel.sounds",
    {}, {}, {}, nullptr, nullptr,
    0, kWeaponRange,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

int Factor(void) { return ResolutionFactor; }

// Both tests are needed: the warp images alone identify the state that Preprocess starts and later
// undoes by restoring the ship images.
bool Warping(const Element* e)
{
    return (e->stateFlags & EF_NO_COLLIDE) && e->nextImages == e->owner->descriptor->specialFrames;
}

int InitWeapon(Element* ship, Element* out[MAX_WEAPON_ELEMENTS])
{
    StarShip* s = ship->owner;
    uint16_t f = s->facing;
    const uint16_t d = TrackNearestEnemy(ship, &f);
    // 0xFFFF means no enemy was found. Otherwise d is a turn relative to the ship's facing,
    // wrapped to 16 facings: facing 14 with d 5 gives 19 & 15 = 3.
    if (d != 0xFFFF && d > 0)
        f = uint16_t((s->facing + d) & 15);
    ship->target = nullptr;
    const int length = ResolutionFactor == 2 ? 4 * kLaserLength : kLaserLength;
    LaserSpec l{};
    l.origin = ship->nextLocation;
    // Sixteen facings spread over 64 table entries, so one facing is four entries, and x reads a
    // quarter turn ahead of y. Facing 15 reads entry 76 & 63 = 12 for x and 60 for y. The shift
    // removes the table's 14-bit fraction.
    l.deltaX = int16_t((length * SineTable[(4 * f + 16) & 63]) >> 14);
    l.deltaY = int16_t((length * SineTable[(4 * f) & 63]) >> 14);
    l.flags = EF_NO_KIN_COLLIDE;
    l.side = ship->side;
    l.offset = int16_t(9 << Factor());
    l.facing = f;
    l.colour = Color{255, 255, 82, 255};
    out[0] = SpawnLaser(&l);
    return 1;
}

void Preprocess(Element* e)
{
    StarShip* s = e->owner;
    ShipDescriptor* d = s->descriptor;
    if (!Warping(e)) {
        // Once no thrust delay is pending the ship stops dead instead of coasting, and the
        // full-speed flag has to go with the velocity.
        if (e->thrustWait == 0) {
            Velocity_clear(&e->velocity);
            s->statusFlags &= uint16_t(~SHIP_AT_MAX_SPEED);
        }
        if ((s->statusFlags & SHIP_SPECIAL) && s->specialCounter == 0) {
            // Paying comes first: if the energy cannot be drawn, nothing of the warp has been set
            // up yet and the ship carries on as before.
            if (!DeltaShipEnergy(e, -int(d->specialEnergyCost)))
                return;
            Velocity_clear(&e->velocity);
            s->statusFlags &= 0xFF70;
            // This lifespan is the clock of the warp. The branches below step the images on at 5
            // and 4, jump at 3, step back at 2 and restore the ship at 1.
            e->lifeSpan = 5;
            e->stateFlags |= EF_NO_COLLIDE | EF_MOVED | EF_TIMED;
            e->nextImages = d->specialFrames;
            e->nextFrame = d->specialFrames[0];
            QueueBattleSound(d->sounds, 1, e);
            s->specialCounter = d->specialWait;
        }
        return;
    }
    const uint16_t life = e->lifeSpan;
    // Raising the counters on each warp frame offsets their countdown and keeps them above zero,
    // so tests that wait for zero, like those on thrustWait and specialCounter above, do not pass
    // straight after it.
    ++s->energyCounter;
    ++s->weaponCounter;
    ++s->specialCounter;
    ++e->turnWait;
    ++e->thrustWait;
    // Last frame's input bits replace the new ones, so keys pressed or released during the warp do
    // not register; the other status bits stay.
    s->statusFlags = uint16_t((s->statusFlags & ~SHIP_INPUT_MASK) | (s->oldStatusFlags & SHIP_INPUT_MASK));
    if (life == 5 || life == 4) {
        e->nextFrame = GetNextFrame(e->nextFrame);
    } else if (life == 2) {
        e->nextFrame = GetPrevFrame(e->nextFrame);
    } else if (life == 3) {
        const ArenaSize a = GetArenaSize();
        // Only the final battle enforces this distance from the arena centre. At factor 0 an
        // offset of (2000, 2000) is 2828 away and accepted, while (1900, 2000) is 2758 away and
        // drawn again.
        const int32_t minimum = 2800 << Factor();
        // Bounded like every placement; the last draw is kept.
        for (int tries = 0; tries < 256; ++tries) {
            e->nextLocation.x = RandomArenaX();
            e->nextLocation.y = RandomArenaY();
            if (CurrentActivity() != ACTIVITY_FINAL_BATTLE)
                break;
            const int32_t dx = e->nextLocation.x - a.width / 2, dy = e->nextLocation.y - a.height / 2;
            if (IntSqrt(uint32_t(dx * dx + dy * dy)) >= minimum)
                break;
        }
    } else if (life == 1) {
        // The timer must come off on this last frame, or the ship would expire like any timed
        // element. Restoring the images below also makes Warping false again.
        e->stateFlags &= ~(EF_TIMED | EF_NO_COLLIDE);
        e->stateFlags |= EF_NEW;
        e->nextImages = e->currentImages = d->shipFrames;
        e->nextFrame = e->currentFrame = GetFrameAt(d->shipFrames[0], s->facing);
        e->collisionControl.stamp.origin =
            Point{int16_t(e->currentLocation.x >> 2), int16_t(e->currentLocation.y >> 2)};
    }
    e->stateFlags |= EF_MOVED;
}

// A weapon counts when its images match the kind its owner's descriptor marks as seeking, and it
// is either very close in time or itself a ship or crew. Without an owner the answer is false.
bool SeekingThreat(const Element* w, const EvaluationRecord& r)
{
    const ShipDescriptor* od = w->owner ? w->owner->descriptor : nullptr;
    if (!od)
        return false;
    const bool seeking = ((od->shipFlags & SHIPF_SEEKING_WEAPON) && w->currentImages == od->weaponFrames) ||
                         ((od->shipFlags & SHIPF_SEEKING_SPECIAL) && w->currentImages == od->specialFrames);
    return seeking && (r.urgency <= 1 || (w->stateFlags & (EF_SHIP | EF_CREW)));
}

void Intelligence(Element* ship, EvaluationRecord* records, int count)
{
    StarShip* s = ship->owner;
    ShipDescriptor* d = s->descriptor;
    s->inputBits |= SHIP_THRUST;
    // The intent has to be in the record before the common pilot receives it.
    records[ENEMY_SHIP_INDEX].moveIntent = ENTICE;
    ShipIntelligenceCommon(ship, records, count);
    if (s->specialCounter == 0) {
        s->inputBits &= uint8_t(~SHIP_SPECIAL);
        const EvaluationRecord& w = records[ENEMY_WEAPON_INDEX];
        if (w.object && w.urgency <= 6) {
            const bool real = (w.object->stateFlags & EF_SHIP) || SeekingThreat(w.object, w) ||
                              PredictCollision(w.object, ship, 3, 0) != 0;
            // The random draw comes last, so it is made only for a real threat, and one in four
            // succeeds. Assigning the whole input drops thrust, turning and fire for that frame.
            if (real && (GlobalRandom() & 3) == 0) {
                s->inputBits = SHIP_SPECIAL;
            }
        }
    }
    // At 6 energy or less the pilot holds fire, keeping the rest for the warp.
    if (d->energy <= 6)
        s->inputBits &= uint8_t(~SHIP_WEAPON);
}

}  // namespace

// Sizes are recomputed from the constants, so repeated calls do not multiply them again. Each call
// returns the same shared descriptor. An increment equal to the maximum gives full speed in a
// single thrust.
ShipDescriptor* Quendel_init(void)
{
    const int scale = ResolutionFactor == 2 ? 4 : 1;
    g_template.maxThrust = uint16_t(kMaxThrust * scale);
    g_template.thrustIncrement = g_template.maxThrust;
    g_template.weaponRange = uint16_t(kWeaponRange * scale);
    g_template.intelligence = Intelligence;
    g_template.preprocess = Preprocess;
    g_template.initWeapon = InitWeapon;
    return &g_template;
}
