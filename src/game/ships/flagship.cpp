// The flagship: its descriptor built from the fitted modules, thrusters and
// turning jets; guns at up to four mounts with homing shots and a point
// defence laser in battle, and the autopilot and fuel-dependent thrust in
// hyperspace and quasispace.
#include "game/ships/flagship.h"

#include <cstdlib>

#include "core/options/option_globals.h"
#include "core/runtime/memory.h"
#include "core/runtime/utils.h"
#include "game/battle/computer_pilot.h"
#include "game/battle/ship_gauges.h"
#include "game/battle/battle_sounds.h"
#include "game/state/game_activity.h"
#include "game/state/game_globals.h"
#include "game/state/game_state.h"
#include "game/ui/input_loop.h"
#include "game/ships/species_common.h"
#include "game/ships/ship_modules.h"
#include "graphics/frames/drawable.h"

void (*g_runHyperspaceMenu)(void) = nullptr;
void (*g_autopilotArrived)(Element* ship, int16_t x, int16_t y) = nullptr;

namespace {

constexpr uint16_t kMaxThrust = 10, kThrustIncrement = 4, kWeaponRange = 1152;
// The three gun ids must stay consecutive, since Flagship_init takes the level as id - 8: ids 9,
// 10 and 11 give levels 1, 2 and 3.
constexpr uint8_t kCrewPod = 3, kEnergyWaitModule = 7, kRegenerationModule = 8, kGunLevel1 = 9, kGunLevel3 = 11,
                  kTrackingModule = 12, kDefenceModule = 13;
constexpr uint8_t kThruster = 1, kTurningJet = 2;
// Set in shipFlags by Flagship_init when crew includes the captain as one extra, and read by
// Uninit to subtract that one again.
constexpr uint16_t kCaptainCounts = 0x2000;
constexpr uint16_t kGunBits = 0x80 | 0x100 | 0x200 | 0x400;

// Indexed by specialEnergyCost; the cost is capped at 8, which takes the
// last colour of the ramp.
const Color kDefenceRamp[9] = {
    {255, 24, 0, 255},  {255, 57, 0, 255},  {255, 82, 0, 255},  {255, 115, 0, 255}, {255, 140, 0, 255},
    {255, 173, 0, 255}, {255, 198, 0, 255}, {255, 231, 0, 255}, {255, 231, 0, 255},
};

// slot indexes sis.moduleSlots. The facings are relative to the ship's nose in sixteenths of a
// turn, so 4 is right, 8 astern and 15 one step left.
struct GunMount {
    uint8_t slot;
    uint8_t barrels;
    uint8_t facings[2];
    uint8_t offset;  // display pixels at factor 0
    uint16_t flag;
    bool pair;
};
// The barrels add up to 1 + 2 + 2 + 1 = 6, which is FLAGSHIP_MAX_GUNS; another barrel needs a
// larger guns array. The side mount covers right and left at once, hence 0x500 = 0x100 | 0x400.
const GunMount kMounts[4] = {
    {15, 1, {0, 0}, 28, 0x80, false},
    {14, 2, {1, 15}, 28, 0x80, true},
    {13, 2, {4, 12}, 20, 0x500, true},
    {0, 1, {8, 0}, 28, 0x200, false},
};

ShipDescriptor g_template = {
    "flagship", 0, 16, 42, 42, 42, 42,
    nullptr, "ship.flagship.icons", nullptr,
    nullptr, nullptr, nullptr,
    0, 0, 0,
    kMaxThrust, kThrustIncrement, 1, 1, 0, 10, 17, 6, 6, 9, 10,
    {"ship.flagship.graphics.flagship.large", "ship.flagship.graphics.flagship.medium",
     "ship.flagship.graphics.flagship.small"},
    {"ship.flagship.graphics.blaster.large", "ship.flagship.graphics.blaster.medium",
     "ship.flagship.graphics.blaster.small"},
    {nullptr, nullptr, nullptr},
    "ship.flagship.graphics.captain",
    nullptr, nullptr, nullptr, nullptr, nullptr, {0, 0, 0, 0, 0},
    "ship.flagship.ditty", "ship.flagship.sounds",
    {}, {}, {}, nullptr, nullptr,
    0, kWeaponRange,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};
// Copied afresh from g_template on each Flagship_init, so module bonuses do not pile up from one
// call to the next.
ShipDescriptor g_working;

FlagshipWeapons* WeaponsOf(const ShipDescriptor* d) { return static_cast<FlagshipWeapons*>(d->privateData); }
int ShotSpeed(void) { return species::Factor() == 2 ? 384 : 96; }

// A missing fitting is held off by clearing its key flag and pinning its counter at 2, so that it
// does not come to read as ready at 0.
void Preprocess(Element* e)
{
    StarShip* s = e->owner;
    ShipDescriptor* d = s->descriptor;
    if (d->specialEnergyCost == 0) {
        s->statusFlags &= uint16_t(~SHIP_SPECIAL);
        s->specialCounter = 2;
    }
    if (!(d->shipFlags & kGunBits)) {
        s->statusFlags &= uint16_t(~SHIP_WEAPON);
        s->weaponCounter = 2;
    }
}

// mass tells the gun levels apart: 2, 4 and 6 match the 2 * level of GunShot. Level 1 plays up to
// frame 8 and stays there, level 2 keeps its frame, and level 3 loops over 16 to 19. The homing
// follows for all three.
void ShotPreprocess(Element* e)
{
    if (e->mass == 2) {
        if (GetFrameNumber(e->currentFrame) <= 7) {
            e->nextFrame = GetNextFrame(e->currentFrame);
            e->stateFlags |= EF_MOVED;
        }
    } else if (e->mass == 6) {
        e->nextFrame = GetFrameNumber(e->currentFrame) > 18 ? GetFrameAt(e->currentFrame, 16)
                                                            : GetNextFrame(e->currentFrame);
        e->stateFlags |= EF_MOVED;
    }
    // The low four bits of turnWait count down and the high four hold the reload value. 0x33 thus
    // waits three calls and steers on the fourth; a high half of 0 means no homing.
    uint8_t t = e->turnWait & 15;
    const uint8_t h = e->turnWait >> 4;
    if (t != 0) {
        e->turnWait = uint8_t((h << 4) | (t - 1));
        return;
    }
    if (h == 0)
        return;
    uint16_t f = uint16_t(AngleToFacing(e->velocity.travelAngle));
    const uint16_t d = TrackNearestEnemy(e, &f);
    if (d != 0xFFFF && d > 0)
        Velocity_setVector(&e->velocity, ShotSpeed(), f & 15);
    e->turnWait = uint8_t((h << 4) | h);
}

void ShotCollision(Element* e, Point* point, Element* other, Point* otherPoint)
{
    (void)otherPoint;
    Element* blast = ResolveWeaponHit(e, point, other);
    if (!blast)
        return;
    if (e->mass == 2) {
        blast->lifeSpan = 2;
        blast->currentFrame = e->currentImages && e->currentImages[0] ? GetFrameAt(e->currentImages[0], 0) : nullptr;
        blast->preprocess = nullptr;
    } else if (e->mass == 4) {
        blast->lifeSpan = 6;
        blast->currentFrame = GetNextFrame(e->currentFrame);
    } else if (e->mass == 6) {
        blast->lifeSpan = 7;
        blast->currentFrame = e->currentImages && e->currentImages[0] ? GetFrameAt(e->currentImages[0], 20) : nullptr;
    }
}

int InitWeapon(Element* ship, Element* out[MAX_WEAPON_ELEMENTS])
{
    StarShip* s = ship->owner;
    FlagshipWeapons* w = WeaponsOf(s->descriptor);
    if (!w || w->gunCount == 0)
        return 0;
    // The negation turns levels 1, 2 and 3 into 3, 2 and 1, and times 17 copies that into both
    // halves of the byte: 0x33, 0x22, 0x11. ShotPreprocess then steers on every fourth, third or
    // second call; level 0 stays 0.
    const uint8_t tracking = uint8_t(((-int(w->trackingLevel)) & 3) * 17);
    for (int i = 0; i < w->gunCount; ++i) {
        // Works on a copy, because the stored facing is relative to the ship and must stay so. A
        // gun at 12 on a ship facing 6 fires towards 18 & 15 = 2.
        MissileSpec m = w->guns[i];
        m.images = s->descriptor->weaponFrames;
        m.side = ship->side;
        m.origin = ship->nextLocation;
        m.facing = uint16_t((m.facing + s->facing) & 15);
        Element* shot = SpawnMissile(&m);
        out[i] = shot;
        if (shot) {
            shot->collision = ShotCollision;
            shot->turnWait = tracking;
        }
    }
    return w->gunCount;
}

bool DefenceCandidate(const Element* c, const Element* ship)
{
    if (c == ship || (c->stateFlags & (EF_DYING | EF_NO_COLLIDE)))
        return false;
    const BatchPrimitive& p = DisplayPrimitives[c->primIndex];
    if (p.kind > 7)
        return false;
    if (p.kind == PRIM_STAMPFILL && p.colour.r == 0 && p.colour.g == 0 && p.colour.b == 0 && p.colour.a == 255)
        return false;
    const int32_t r = 100 << species::Factor();
    const int32_t dx = std::abs(c->nextLocation.x - ship->nextLocation.x) >> 2;
    const int32_t dy = std::abs(c->nextLocation.y - ship->nextLocation.y) >> 2;
    return dx <= r && dy <= r && dx * dx + dy * dy <= r * r;
}

// Runs in two stages. Postprocess calls it with the ship, and it just appends a relay of lifeSpan
// 0; the relay's death calls it again, and this time the lasers are fired. The relay carries owner
// as the way back to the ship, whose element may be gone by then.
void InterceptLasers(Element* e)
{
    if (e->stateFlags & EF_SHIP) {
        Element* relay = AllocElement();
        if (!relay)
            return;
        relay->stateFlags = EF_NEW | EF_NO_COLLIDE | EF_TIMED;
        relay->lifeSpan = 0;
        relay->side = e->side;
        relay->owner = e->owner;
        relay->death = InterceptLasers;
        AppendLink(&DisplayList, &relay->link);
        return;
    }
    StarShip* s = e->owner;
    Element* ship = s ? s->element : nullptr;
    if (!ship)
        return;
    ShipDescriptor* d = s->descriptor;
    bool paid = false;
    for (Element* c = FirstElement(); c; c = NextElement(c)) {
        if (!DefenceCandidate(c, ship))
            continue;
        // Energy is charged once, at the first candidate found, so an empty neighbourhood costs
        // nothing and does not start the wait. A specialEnergyCost of 3 takes 12 units however
        // many lasers follow.
        if (!paid) {
            if (!DeltaShipEnergy(ship, -4 * int(d->specialEnergyCost)))
                return;
            QueueBattleSound(d->sounds, 1, e);
            s->specialCounter = d->specialWait;
            paid = true;
        }
        LaserSpec l{};
        l.origin = ship->nextLocation;
        l.deltaX = int16_t(c->nextLocation.x - ship->nextLocation.x);
        l.deltaY = int16_t(c->nextLocation.y - ship->nextLocation.y);
        l.flags = EF_NO_KIN_COLLIDE;
        l.side = ship->side;
        l.offset = 0;
        l.facing = 0;
        l.colour = FlagshipDefenceColour(d->specialEnergyCost);
        Element* laser = SpawnLaser(&l);
        if (!laser)
            continue;
        laser->owner = s;
        laser->target = nullptr;
        laser->mass = d->specialEnergyCost;
        AppendLink(&DisplayList, &laser->link);
    }
}

void Postprocess(Element* e)
{
    StarShip* s = e->owner;
    if ((s->statusFlags & SHIP_SPECIAL) && s->specialCounter == 0 && s->descriptor->specialEnergyCost > 0)
        InterceptLasers(e);
}

void Intelligence(Element* ship, EvaluationRecord* records, int count)
{
    StarShip* s = ship->owner;
    ShipDescriptor* d = s->descriptor;
    EvaluationRecord& enemy = records[ENEMY_SHIP_INDEX];
    EvaluationRecord& weapon = records[ENEMY_WEAPON_INDEX];
    const int f = species::Factor();
    if (weapon.object) {
        if (d->specialEnergyCost > 0) {
            if (s->specialCounter == 0 && (weapon.urgency <= 2 || (enemy.object && enemy.urgency <= 4)))
                s->inputBits |= SHIP_SPECIAL;
            else
                s->inputBits &= uint8_t(~SHIP_SPECIAL);
            // Emptied before ShipIntelligenceCommon runs, so that with a defence fitted the common
            // pilot steers without regard to the weapon.
            weapon.object = nullptr;
        } else if (d->maneuverability < (45 << (2 * f)) && weapon.moveIntent == ENTICE) {
            const uint16_t flags = weapon.object->stateFlags;
            const bool keep = ((flags & EF_CREW) && weapon.urgency > 8) ||
                              ((flags & EF_TIMED) && (weapon.object->mass <= 3 || weapon.urgency != 2 ||
                                                      (enemy.object && enemy.urgency <= 16)));
            if (!keep)
                weapon.moveIntent = PURSUE;
        }
    }
    ShipIntelligenceCommon(ship, records, count);
    const FlagshipWeapons* w = WeaponsOf(d);
    if (!w || w->trackingLevel == 0 || s->weaponCounter != 0 || (s->inputBits & SHIP_WEAPON) || !enemy.object ||
        enemy.urgency > 16)
        return;
    const int t = AngleToFacing(AngleFromDelta(enemy.object->currentLocation.x - ship->currentLocation.x,
                                               enemy.object->currentLocation.y - ship->currentLocation.y));
    static const uint16_t kBits[4] = {0x80, 0x100, 0x200, 0x400};
    for (int i = 0; i < 4; ++i) {
        // Adding 2 before the mask turns a deviation of -2 to +2 facings into 0 to 4. With facing
        // 14 the right-hand guns point to 18; an enemy at 0 gives (0 - 18 + 2) & 15 = 0, which is
        // just inside.
        if ((d->shipFlags & kBits[i]) && ((t - (s->facing + 4 * i) + 2) & 15) <= 4) {
            s->inputBits |= SHIP_WEAPON;
            return;
        }
    }
}

// After a battle the remaining crew goes back to GlobData without the captain; in hyperspace and
// quasispace the count is left alone. The descriptor owns privateData, so it is freed here.
void Uninit(ShipDescriptor* d)
{
    if (!IsInHyperOrQuasispace())
        GlobData.sis.crewEnlisted = uint16_t((d->shipFlags & kCaptainCounts) ? d->crew - 1 : d->crew);
    HFree(d->privateData);
    d->privateData = nullptr;
}

// Changes the speed by one step and lays all of it along (x, y), so accelerating with a direction
// changes course at once, without drift. With an increment of 4 the step is 128; at maxThrust 10 a
// speed of 300 would reach 428 and is cut to 320. Callers test thrustWait first, as it is reloaded
// here.
void SpeedStep(Element* e, bool accelerate, int32_t dirX, int32_t dirY, bool useDirection)
{
    StarShip* s = e->owner;
    ShipDescriptor* d = s->descriptor;
    const int32_t step = int32_t(d->thrustIncrement) * 32;
    int32_t vx, vy;
    Velocity_getComponentsLong(&e->velocity, &vx, &vy);
    const int32_t v = IntSqrt(uint32_t(vx * vx + vy * vy));
    const int32_t x = useDirection ? dirX : vx, y = useDirection ? dirY : vy;
    int32_t m = IntSqrt(uint32_t(x * x + y * y));
    // A zero vector has length 0; dividing by 1 instead gives a zero velocity.
    if (m < 1)
        m = 1;
    int32_t speed;
    if (accelerate) {
        speed = v + step;
        if (speed > int32_t(d->maxThrust) * 32) {
            speed = int32_t(d->maxThrust) * 32;
            s->statusFlags |= SHIP_AT_MAX_SPEED;
        }
    } else {
        speed = v - step;
        if (speed < 0)
            speed = 0;
        s->statusFlags &= uint16_t(~SHIP_AT_MAX_SPEED);
    }
    Velocity_setComponents(&e->velocity, x * speed / m, y * speed / m);
    e->thrustWait = d->thrustWait;
}

void ClearAutopilot(void)
{
    GlobData.autopilotTargetX = -1;
    GlobData.autopilotTargetY = -1;
}

bool InQuasispace(void) { return getGameState("QUENDEL_SPACE_SIDE") > 1; }

void Coast(Element* e)
{
    StarShip* s = e->owner;
    s->statusFlags &= uint16_t(~SHIP_THRUST);
    if (e->thrustWait == 0)
        SpeedStep(e, false, 0, 0, false);
}

void HyperspacePreprocess(Element* e)
{
    StarShip* s = e->owner;
    ShipDescriptor* d = s->descriptor;
    if (e->stateFlags & EF_NEW)
        e->velocity = GlobData.ipVelocity;
    // This variant has no initWeapon, so the counter is kept above zero to hold the weapon back;
    // the fire key opens the menu in HyperspacePostprocess instead.
    ++s->weaponCounter;
    const int f = species::Factor();
    uint16_t& S = s->statusFlags;
    const uint16_t steer = S & 0x07;
    if (GlobData.autopilotTargetX != -1 && GlobData.autopilotTargetY != -1) {
        if (steer == 0) {
            // Converts the log position to universe points, rounded to the nearest. At factor 0 a
            // logY of 1000 gives 1008 / 16 = 63, and 9999 - 63 = 9936. Universe y runs against log
            // y, which is why dy is subtracted the other way round.
            const int32_t cx = (GlobData.sis.logX + (8 << f)) / (16 << f);
            const int32_t cy = 9999 - (GlobData.sis.logY + (8 << f)) / (16 << f);
            const int32_t dx = GlobData.autopilotTargetX - cx, dy = cy - GlobData.autopilotTargetY;
            if (std::abs(dx) <= (1 << f) && std::abs(dy) <= (1 << f)) {
                // Copied out first because ClearAutopilot overwrites the target that the arrival
                // hook is to receive.
                const int16_t tx = GlobData.autopilotTargetX, ty = GlobData.autopilotTargetY;
                ClearAutopilot();
                Coast(e);
                if (g_autopilotArrived)
                    g_autopilotArrived(e, tx, ty);
                return;
            }
            const int t = AngleToFacing(AngleFromDelta(dx, dy));
            if (S & SHIP_AT_MAX_SPEED) {
                // More than 4 facings off the target at speed means the ship has gone past it.
                // Facing 0 with the target at 5 gives (0 + 4 - 5) & 15 = 15, so the autopilot lets
                // go.
                if (((s->facing + 4 - t) & 15) > 8) {
                    ClearAutopilot();
                    Coast(e);
                    return;
                }
            } else if (t != s->facing && e->turnWait == 0) {
                // A difference of 0 to 7 turns left, 8 to 15 right: from facing 1 to 15 it is 2,
                // so the ship goes left through 0. On the last step the velocity is cleared, so
                // that the run starts from rest.
                const bool left = ((s->facing - t) & 8) == 0;
                S |= left ? SHIP_LEFT : SHIP_RIGHT;
                if (((s->facing + (left ? -1 : 1)) & 15) == t)
                    Velocity_clear(&e->velocity);
            }
            if (GlobData.sis.fuel == 0 && !InQuasispace()) {
                if (e->thrustWait == 0)
                    SpeedStep(e, false, 0, 0, false);
            } else if (t == s->facing) {
                // The flag goes up with the first push, before top speed is reached, and so moves
                // later calls from turning to the overshoot test above. Thrust follows the exact
                // (dx, dy) and not one of the 16 facings.
                S |= SHIP_AT_MAX_SPEED;
                if (e->thrustWait == 0)
                    SpeedStep(e, true, dx, dy, true);
            } else if (e->thrustWait == 0) {
                SpeedStep(e, false, 0, 0, false);
            }
            return;
        }
        ClearAutopilot();
    } else {
        ClearAutopilot();
        if (steer == 0) {
            Coast(e);
            return;
        }
    }
    const bool saved = getGameState("ADV_AUTOPILOT_SAVE_X") != uint32_t(-1) &&
                       getGameState("ADV_AUTOPILOT_SAVE_Y") != uint32_t(-1);
    const bool quasi = getGameState("ADV_AUTOPILOT_QUASI_X") != uint32_t(-1) &&
                       getGameState("ADV_AUTOPILOT_QUASI_Y") != uint32_t(-1);
    if (saved || quasi) {
        setGameState("ADV_AUTOPILOT_SAVE_X", -1);
        setGameState("ADV_AUTOPILOT_SAVE_Y", -1);
        setGameState("ADV_AUTOPILOT_QUASI_X", -1);
        setGameState("ADV_AUTOPILOT_QUASI_Y", -1);
    }
    // SHIP_THRUST is left standing only with fuel or in quasispace. Otherwise Coast clears it, so
    // a ship without fuel keeps its turn flags but slows down.
    if ((S & SHIP_THRUST) && (GlobData.sis.fuel > 0 || InQuasispace()))
        return;
    Coast(e);
    (void)d;
}

void HyperspacePostprocess(Element* e)
{
    StarShip* s = e->owner;
    GlobData.ipVelocity = e->velocity;
    const bool cancel = (RepeatedInputState.cells[MenuCell(KEY_MENU_CANCEL)] & CONTROL_HELD_MASK) != 0;
    // specialCounter serves as a lockout here: set after the menu returns, it keeps a key that is
    // still held from opening the menu again at once.
    if (((s->statusFlags & SHIP_WEAPON) || cancel) && s->specialCounter == 0) {
        if (g_runHyperspaceMenu)
            g_runHyperspaceMenu();
        s->statusFlags &= uint16_t(~SHIP_AT_MAX_SPEED);
        s->specialCounter = 10;
    }
}

// Prepares the part of a shot that does not depend on the ship's position; InitWeapon adds images,
// side, origin and heading. Level 2 gets 4 hit points and 4 damage, starts at frame 9 and has a
// lifeSpan of 3 * 2 + 9 = 15.
MissileSpec GunShot(const GunMount& mount, int barrel, int level)
{
    const int f = species::Factor();
    MissileSpec m{};
    m.flags = EF_NO_KIN_COLLIDE;
    m.offset = int16_t(mount.offset << f);
    m.speed = int16_t(ShotSpeed());
    m.hitPoints = uint8_t(2 * level);
    m.damage = uint16_t(2 * level);
    m.facing = mount.facings[barrel];
    m.imageIndex = uint16_t(level == 1 ? 0 : level == 2 ? 9 : 16);
    m.lifeSpan = uint16_t(3 * level + 9);
    m.preprocess = ShotPreprocess;
    m.blastOffset = int16_t(8 << f);
    return m;
}

}  // namespace

Color FlagshipDefenceColour(unsigned specialEnergyCost)
{
    return kDefenceRamp[specialEnergyCost < 9 ? specialEnergyCost : 8];
}

ShipDescriptor* Flagship_init(void)
{
    const int f = species::Factor();
    const DurUruru& sis = GlobData.sis;
    g_template.maxThrust = ScaledAtFactor2(kMaxThrust);
    g_template.thrustIncrement = ScaledAtFactor2(kThrustIncrement);
    g_template.weaponRange = ScaledAtFactor2(kWeaponRange);
    g_working = g_template;
    ShipDescriptor& d = g_working;
    d.uninit = Uninit;
    if (IsInHyperOrQuasispace()) {
        d.iconsKey = nullptr;
        d.shipGraphicsKeys[0] = "ship.flagship.graphics.hyperspace";
        d.shipGraphicsKeys[1] = d.shipGraphicsKeys[2] = nullptr;
        for (const char*& k : d.weaponGraphicsKeys)
            k = nullptr;
        d.captainGraphicsKey = d.dittyKey = d.soundsKey = nullptr;
        d.maxThrust = uint16_t(d.maxThrust - (4 << f));
        d.preprocess = HyperspacePreprocess;
        d.postprocess = HyperspacePostprocess;
    } else {
        d.intelligence = Intelligence;
        d.preprocess = Preprocess;
        d.postprocess = Postprocess;
        d.initWeapon = InitWeapon;
        if (g_optFlagshipColor == 1) {
            d.iconsKey = "ship.flagship.red.icons";
            d.shipGraphicsKeys[0] = "ship.flagship.graphics.flagship.red.large";
            d.shipGraphicsKeys[1] = "ship.flagship.graphics.flagship.red.medium";
            d.shipGraphicsKeys[2] = "ship.flagship.graphics.flagship.red.small";
        }
        if (getGameState("VYLLIX_BOMB_STATE") == 3)
            setGameState("BOMB_CARRIER", 1);
    }
    // Released by Uninit. If the allocation fails, InitWeapon finds no record and fires nothing.
    auto* w = static_cast<FlagshipWeapons*>(HMalloc(sizeof(FlagshipWeapons)));
    if (w)
        *w = FlagshipWeapons{};
    d.privateData = w;

    d.maxCrew = 0;
    int pods = 0, waitModules = 0, regenModules = 0, tracking = 0, defence = 0;
    for (int slot = 15; slot >= 0; --slot) {
        switch (sis.moduleSlots[slot]) {
        case kCrewPod: ++pods; break;
        case kEnergyWaitModule: ++waitModules; break;
        case kRegenerationModule: ++regenModules; break;
        case kTrackingModule: ++tracking; break;
        case kDefenceModule: ++defence; break;
        default: break;
        }
    }
    if (pods)
        d.maxCrew = uint16_t(50 * pods);
    if (waitModules) {
        // Computed as int so that many modules meet the floor of 4 instead of wrapping: 10 - 2 * 4
        // = 2 becomes 4.
        const int wait = int(d.energyWait) - 2 * waitModules;
        d.energyWait = uint8_t(wait < 4 ? 4 : wait);
    }
    if (regenModules)
        d.energyRegeneration = int8_t(d.energyRegeneration + regenModules);
    if (defence)
        d.specialEnergyCost = uint8_t(d.specialEnergyCost + defence);
    // InitWeapon depends on this cap: its & 3 would turn a level of 4 into 0, which means no
    // homing.
    const uint16_t trackingLevel = uint16_t(tracking > 3 ? 3 : tracking);
    const bool hard = sis.difficulty == 2;
    d.weaponEnergyCost = uint8_t(d.weaponEnergyCost + trackingLevel * (hard ? 6 : 3));
    if (d.specialEnergyCost > 0) {
        d.shipFlags |= SHIPF_POINT_DEFENSE;
        if (d.specialEnergyCost > 8)
            d.specialEnergyCost = 8;
    }
    uint16_t guns = 0;
    for (const GunMount& mount : kMounts) {
        const uint8_t id = sis.moduleSlots[mount.slot];
        if (id < kGunLevel1 || id > kGunLevel3)
            continue;
        const int level = id - 8;
        d.weaponEnergyCost = uint8_t(d.weaponEnergyCost + (mount.pair && hard ? 4 : 2) * level);
        for (int b = 0; b < mount.barrels; ++b) {
            if (w && guns < FLAGSHIP_MAX_GUNS)
                w->guns[guns] = GunShot(mount, b, level);
            ++guns;
        }
        d.shipFlags |= mount.flag;
    }
    if (w) {
        w->trackingLevel = trackingLevel;
        w->gunCount = guns;
    }
    int thrusters = 0;
    for (uint8_t drive : sis.driveSlots)
        if (drive == kThruster)
            ++thrusters;
    d.maxThrust = uint16_t(d.maxThrust + thrusters * (2 << f));
    d.thrustWait = uint8_t(6 - thrusters / 2);
    // Goes to a whole number of increments, one up even from an exact multiple: with an increment
    // of 4, 30 becomes 32 and 32 becomes 36.
    d.maxThrust = uint16_t((d.maxThrust / d.thrustIncrement + 1) * d.thrustIncrement);
    // turnWait is unsigned, so the template's value must be at least twice the number of jets.
    for (uint8_t jet : sis.jetSlots)
        if (jet == kTurningJet)
            d.turnWait = uint8_t(d.turnWait - 2);
    // With a non-zero low byte the crew is the saved count plus the captain, which Uninit undoes
    // by the flag. With zero there, crew is simply what the pods hold.
    if ((GameActivity.load() & 0xFF) != 0) {
        d.shipFlags |= kCaptainCounts;
        d.maxCrew = uint16_t(50 * pods + 1);
        d.crew = uint16_t(sis.crewEnlisted + 1);
    } else {
        d.crew = uint16_t(50 * pods);
    }
    d.energy = d.maxEnergy;
    return &g_working;
}
