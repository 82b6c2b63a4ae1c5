// The Plim nemesis: a howitzer on a turret that turns apart from the hull,
// and boarders that fly to an enemy ship, kill its crew and come home.
#include "core/runtime/random.h"
#include "core/runtime/utils.h"
#include "game/battle/battle_panel_hooks.h"
#include "game/battle/computer_pilot.h"
#include "game/battle/ship_gauges.h"
#include "game/battle/weapon.h"
#include "game/battle/battle_sounds.h"
#include "game/state/game_sound.h"
#include "game/ships/plim.h"
#include "game/ships/ship_modules.h"
#include "game/ships/species_common.h"
#include "graphics/frames/drawable.h"

using namespace species;

namespace {

// Runs a ship with three kinds of helper element: a turret, shells and boarders. Preprocess
// creates the turret right behind the ship in the display list, and TurretPostprocess then
// replaces it with a fresh copy again and again, turning it, adding the muzzle flash and launching
// boarders. A boarder flies under BoarderPreprocess, goes over to BoardedPreprocess when
// BoarderCollision puts it on an enemy, and flies again once that ship is dead. Turret and
// boarders keep their state in turnWait and thrustWait, whose meaning depends on the element and
// its phase.
constexpr uint16_t kMaxThrust = 35, kThrustIncrement = 5, kWeaponRange = 1440;
constexpr int kMaxBoarders = 8;
// Shares a boarder's thrustWait with the two speed bits below it, so code that changes one must
// mask out the other.
constexpr uint8_t kPlanetBit = 0x04;
constexpr uint8_t kFightFrames = 12;

ShipDescriptor g_template = {
    .shipClass = "nemesis", .shipFlags = 0x88, .cost = 23, .crew = 16, .maxCrew = 16, .energy = 20,
    .maxEnergy = 20, .raceStringsKey = "ship.plim.text", .iconsKey = "ship.plim.icons",
    .meleeIconsKey = "ship.plim.meleeicons", .fleetStrength = 60, .homeX = 3608, .homeY = 2637,
    .maxThrust = kMaxThrust, .thrustIncrement = kThrustIncrement, .energyRegeneration = 1, .weaponEnergyCost = 6,
    .specialEnergyCost = 0, .energyWait = 6, .turnWait = 1, .thrustWait = 0, .weaponWait = 4, .specialWait = 12,
    .shipMass = 4, .shipGraphicsKeys = SPECIES_IMAGE_KEYS("plim", "nemesis"),
    .weaponGraphicsKeys = SPECIES_IMAGE_KEYS("plim", "howitzer"),
    .specialGraphicsKeys = SPECIES_IMAGE_KEYS("plim", "turret"), .captainGraphicsKey = "ship.plim.graphics.captain",
    .dittyKey = "ship.plim.ditty", .soundsKey = "ship.plim.sounds", .weaponRange = kWeaponRange,
};

constexpr Color kTrail[5] = {
    {255, 173, 0, 255}, {255, 115, 0, 255}, {255, 24, 0, 255}, {222, 0, 0, 255}, {156, 0, 0, 255}};

void TurretPostprocess(Element* turret);
void BoarderPreprocess(Element* boarder);
void BoarderCollision(Element* boarder, Point* point, Element* other, Point* otherPoint);
void BoardedPreprocess(Element* boarder);

// An element without an owner, or whose owner has no ship element, counts as orphaned too, so
// callers may use the owner's fields once this returns false.
bool OwnShipDead(const Element* e)
{
    const StarShip* s = e->owner;
    return !s || !s->element || s->element->hitPoints == 0;
}

void EndElement(Element* e)
{
    e->stateFlags |= EF_DYING | EF_NO_COLLIDE;
    e->lifeSpan = 0;
}

// Finds the turret by its place directly after the ship. Code that inserts something between the
// two hides it, and the postprocess and owner tests then yield null rather than a wrong element,
// so callers must handle null.
Element* TurretOf(const Element* ship)
{
    Element* t = NextElement(ship);
    return t && t->postprocess == TurretPostprocess && t->owner == ship->owner ? t : nullptr;
}

// Testing both preprocess handlers covers a boarder in flight and one aboard an enemy. Other
// elements that use the special images, such as the turret and its flash, fail this test.
bool IsBoarder(const Element* e, const StarShip* s)
{
    return e->owner == s && s && e->currentImages == s->descriptor->specialFrames &&
           (e->preprocess == BoarderPreprocess || e->preprocess == BoardedPreprocess);
}

}  // namespace

int Plim_countBoarders(Element* ship, bool freeSlot)
{
    StarShip* s = ship->owner;
    bool used[kMaxBoarders] = {};
    int count = 0;
    for (Element* e = LastElement(); e && count < kMaxBoarders; e = PrevElement(e)) {
        if (!IsBoarder(e, s) || e->lifeSpan == 0 || (e->stateFlags & (EF_DYING | EF_TIMED)))
            continue;
        ++count;
        // A boarder in flight is counted but takes no slot, because its turnWait holds a facing
        // and a wait instead of a slot number.
        if (e->preprocess == BoardedPreprocess && e->turnWait < kMaxBoarders)
            used[e->turnWait] = true;
    }
    if (!freeSlot)
        return count;
    // With slots 0, 1 and 3 taken this returns 2. If the whole row is taken the last slot is
    // shared, so the result stays a valid index.
    for (int slot = 0; slot < kMaxBoarders; ++slot)
        if (!used[slot])
            return slot;
    return kMaxBoarders - 1;
}

namespace {

void FlashPreprocess(Element* flash)
{
    flash->nextFrame = GetNextFrame(flash->currentFrame);
    flash->stateFlags |= EF_MOVED;
}

void TrailDeath(Element* ember)
{
    // Each death moves the ember to its next colour and revives it for thrustWait frames. The
    // index goes from 0 to 4, and the fifth death is final, which also keeps the table access in
    // bounds.
    ++ember->cycleIndex;
    if (ember->cycleIndex >= 5)
        return;
    PrimitiveOf(ember).colour = kTrail[ember->cycleIndex];
    ember->lifeSpan = ember->thrustWait;
    ember->stateFlags = uint16_t((ember->stateFlags & ~EF_DYING) | EF_MOVED);
}

Point SlotPoint(int slot)
{
    const int f = Factor();
    // Slots fill two rows of four. At factor 0, slot 6 is column 2 of row 1, giving x = 2 * 9 + 16
    // = 34 and y = 11 + 14 = 25.
    return Point{int16_t(((slot & 3) * 9 + 16) << f), int16_t(((slot >> 2) * 11 + 14) << f)};
}

// Stamps the boarder's mark at its slot in the boarded ship's status
// picture (mode 2 redraws the picture first).
void MarkSlot(Element* ship, Element* boarder, int mode)
{
    if (mode & 2)
        MarkShipSilhouette(ship, boarder, 2);
    if (g_battlePanel.stampStatusMark) {
        // The boarder's turnWait must hold its slot by now, so calls belong after the slot is
        // assigned and before flight state overwrites it.
        Point pt = SlotPoint(boarder->turnWait & 7);
        pt.y = int16_t(pt.y + StatusBlockTopOf(ship->side));
        g_battlePanel.stampStatusMark(&pt, boarder);
    }
}

void LaunchBoarder(Element* ship)
{
    StarShip* s = ship->owner;
    ShipDescriptor* d = s->descriptor;
    Element* b = AllocElement();
    // Leaving here costs nothing, since crew and wait are charged further down.
    if (!b)
        return;
    const int f = Factor();
    // The result is the facing opposite the hull's: facing 3 gives (12 + 34) >> 2 = 11. The
    // boarder leaves from the stern.
    const int reverse = ((s->facing * 4 + 34) >> 2) & 15;
    const int32_t back = 4 * ((14 << f) << ((f + 1) >> 1));
    b->hitPoints = 3;
    b->mass = 1;
    b->stateFlags = 0x4108;
    b->lifeSpan = 1;
    b->side = ship->side;
    b->currentImages = d->specialFrames;
    b->currentFrame = GetFrameAt(d->specialFrames[0], 20);
    b->preprocess = BoarderPreprocess;
    b->collision = BoarderCollision;
    b->owner = s;
    // The facing sits in the upper four bits; the lower four, the wait before steering, start at
    // zero.
    b->turnWait = uint8_t(reverse << 4);
    PrimitiveOf(b).kind = PRIM_STAMP;
    const int a = FacingToAngle(reverse);
    b->currentLocation.x = int16_t(ship->currentLocation.x + VectorX(a, back));
    b->currentLocation.y = int16_t(ship->currentLocation.y + VectorY(a, back));
    Append(b);
    // A boarder is one of the ship's own crew. BoarderCollision gives the member back when it
    // comes home.
    if (!GodModeSpares(ship->side))
        DeltaShipCrew(ship, -1);
    QueueBattleSound(d->sounds, 1, b);
    s->specialCounter = d->specialWait;
}

void TurretPostprocess(Element* old)
{
    // The replacement is made when the old turret's life has run out. Acting sooner would leave
    // two turrets in the list.
    if (old->lifeSpan != 0)
        return;
    PrimitiveOf(old).kind = PRIM_NOT_DRAWN;
    StarShip* s = old->owner;
    Element* ship = s ? s->element : nullptr;
    if (!ship || !ship->hitPoints)
        return;
    ShipDescriptor* d = s->descriptor;
    Element* n = AllocElement();
    if (!n)
        return;
    const int factor = Factor();
    const uint16_t status = s->statusFlags;
    n->stateFlags = 0x1D60;
    n->lifeSpan = 1;
    n->side = old->side;
    n->currentImages = n->nextImages = old->nextImages ? old->nextImages : old->currentImages;
    n->turnWait = old->turnWait;
    n->thrustWait = old->thrustWait;
    n->currentLocation = n->nextLocation = ship->nextLocation;
    // thrustWait is the turret's offset from the hull in facings, so adding 15 under the mask is
    // one step left. The wait of 3 spaces out the steps.
    if (old->turnWait == 0 && (status & SHIP_SPECIAL) && (status & (SHIP_LEFT | SHIP_RIGHT))) {
        n->turnWait = 3;
        n->thrustWait = uint8_t((old->thrustWait + ((status & SHIP_RIGHT) ? 1 : 15)) & 15);
    } else if (old->turnWait) {
        // A turret that may turn again stays ready.
        n->turnWait = uint8_t(old->turnWait - 1);
    }
    const int f = (n->thrustWait + s->facing) & 15;
    // Sets one of four adjacent flag bits by the quarter the barrel points to. Facings 14, 15, 0
    // and 1 give 0x80 and 2 to 5 give 0x100; facing 15, for example, gives (17 >> 2) & 3 = 0. The
    // old bit must go first or several would be set.
    d->shipFlags = uint16_t((d->shipFlags & ~0x0780) | (0x80 << (((f + 2) >> 2) & 3)));
    n->currentFrame = n->nextFrame = GetFrameAt(d->specialFrames[0], uint16_t(f));
    Element* last = LastElement();
    // A shell just fired is recognised as the newest element in the list, on this side and drawn
    // as a stamp. The turret then recoils against its barrel and a flash appears ahead of it.
    if ((status & SHIP_WEAPON) && last && last != old && last->side == ship->side && (last->stateFlags & EF_NEW) &&
        PrimitiveOf(last).kind == PRIM_STAMP) {
        const int a = FacingToAngle(f);
        n->currentLocation.x = n->nextLocation.x = int16_t(ship->nextLocation.x - VectorX(a, 8 << factor));
        n->currentLocation.y = n->nextLocation.y = int16_t(ship->nextLocation.y - VectorY(a, 8 << factor));
        Element* flash = AllocElement();
        if (flash) {
            flash->stateFlags = 0x548;
            flash->lifeSpan = 4;
            flash->side = ship->side;
            flash->currentImages = d->specialFrames;
            flash->currentFrame = GetFrameAt(d->specialFrames[0], 16);
            flash->currentLocation.x = int16_t(n->currentLocation.x + VectorX(a, 56 << factor));
            flash->currentLocation.y = int16_t(n->currentLocation.y + VectorY(a, 56 << factor));
            flash->preprocess = FlashPreprocess;
            flash->owner = s;
            PrimitiveOf(flash).kind = PRIM_STAMP;
            Append(flash);
        }
    }
    const BatchPrimitive& shipPrim = PrimitiveOf(ship);
    // Taking over the ship's drawing kind and colour makes the turret change its look together
    // with the hull.
    PrimitiveOf(n).kind = shipPrim.kind;
    PrimitiveOf(n).colour = shipPrim.colour;
    n->owner = s;
    n->postprocess = TurretPostprocess;
    // The new turret follows the old one, which follows the ship, so once the old one is removed
    // TurretOf finds the new one in its place.
    InsertAfter(n, old);

    if (s->specialCounter == 0 && (status & SHIP_WEAPON) && (status & SHIP_SPECIAL) && ship->hitPoints >= 2 &&
        Plim_countBoarders(ship, false) <= 7) {
        // The tracker may change the facing it is given, so it works on a copy. The launch needs
        // an enemy to be found, and the hit point test above keeps the ship from sending off its
        // last one.
        uint16_t facing = s->facing;
        if (TrackNearestEnemy(ship, &facing) != 0xFFFF)
            LaunchBoarder(ship);
    }
}

void HowitzerCollision(Element* shell, Point* point, Element* other, Point*)
{
    // Shells pass through their own side, including the ship that fired them and its boarders.
    if (other->side == shell->side)
        return;
    ResolveWeaponHit(shell, point, other);
}

int InitWeapon(Element* ship, Element* out[MAX_WEAPON_ELEMENTS])
{
    StarShip* s = ship->owner;
    // The turret of the real ship: the element copies of the pilot share it.
    Element* turret = s->element ? TurretOf(s->element) : nullptr;
    const uint16_t status = s->statusFlags;
    uint8_t offset = turret ? turret->thrustWait : 0;
    if (turret && turret->turnWait == 0 && (status & SHIP_SPECIAL) && (status & (SHIP_LEFT | SHIP_RIGHT))) {
        // The nonzero wait stops TurretPostprocess from turning the turret a second time. It
        // lowers the 4 to 3, the same wait as after a turn made there.
        turret->turnWait = 4;
        offset = uint8_t((offset + ((status & SHIP_RIGHT) ? 1 : 15)) & 15);
        turret->thrustWait = offset;
    }
    // The barrel's direction is the hull's plus the offset: hull 14 with offset 3 fires along
    // facing 1. Without a turret the offset is 0 and the shell goes straight ahead.
    const uint16_t f = uint16_t((s->facing + offset) & 15);
    MissileSpec m{};
    m.origin = ship->nextLocation;
    m.flags = EF_NO_KIN_COLLIDE;
    m.side = ship->side;
    m.offset = int16_t(14 << Factor());
    m.speed = int16_t(120 << Factor());
    m.hitPoints = 2;
    m.damage = 3;
    m.facing = f;
    m.imageIndex = f;
    m.lifeSpan = 12;
    m.images = s->descriptor->weaponFrames;
    m.preprocess = nullptr;
    m.blastOffset = 1;
    Element* shell = SpawnMissile(&m);
    if (shell)
        shell->collision = HowitzerCollision;
    out[0] = shell;
    return 1;
}

void Preprocess(Element* ship)
{
    StarShip* s = ship->owner;
    ShipDescriptor* d = s->descriptor;
    // The turret is placed directly behind the ship, as TurretOf requires, and starts along the
    // hull's facing. The controls are left for later frames.
    if (ship->stateFlags & EF_NEW) {
        Element* turret = AllocElement();
        if (!turret)
            return;
        turret->stateFlags = 0x540;
        turret->lifeSpan = 1;
        turret->side = ship->side;
        turret->currentImages = turret->nextImages = d->specialFrames;
        turret->currentFrame = turret->nextFrame = GetFrameAt(d->specialFrames[0], s->facing);
        turret->currentLocation = turret->nextLocation = ship->nextLocation;
        turret->postprocess = TurretPostprocess;
        turret->owner = s;
        PrimitiveOf(turret).kind = PRIM_STAMP;
        InsertAfter(turret, ship);
        return;
    }
    const uint16_t status = s->statusFlags;
    // The turn keys steer the turret while special is held, so the hull's turn is held back.
    // Looking at the previous frame too keeps the hull from turning in the frame in which special
    // is let go.
    if (((status | s->oldStatusFlags) & SHIP_SPECIAL) && (status & (SHIP_LEFT | SHIP_RIGHT)) && ship->turnWait == 0)
        ship->turnWait = 1;
    // Both keys together mean a launch, so the howitzer is kept from firing.
    if ((status & SHIP_WEAPON) && (status & SHIP_SPECIAL) && s->weaponCounter == 0)
        s->weaponCounter = 1;
}

// One thrust of the boarder, flown with its own facing and limits; the
// owner's fields it borrows are put back at once.
uint16_t ThrustBoarder(Element* b, int facing)
{
    StarShip* s = b->owner;
    ShipDescriptor* d = s->descriptor;
    const uint16_t keptFacing = s->facing, keptStatus = s->statusFlags;
    const uint16_t keptMax = d->maxThrust, keptIncrement = d->thrustIncrement;
    s->facing = uint16_t(facing & 15);
    // ThrustShip takes the speed state from bits 6 and 7 of the owner's status, so the boarder's
    // two low bits are moved there; the caller shifts the result back down. A return between here
    // and the restoring lines would leave the ship with the boarder's limits.
    s->statusFlags = uint16_t((b->thrustWait & 3) << 6);
    d->maxThrust = uint16_t(32 << Factor());
    d->thrustIncrement = uint16_t(8 << Factor());
    const uint16_t r = ThrustShip(b);
    s->facing = keptFacing;
    s->statusFlags = keptStatus;
    d->maxThrust = keptMax;
    d->thrustIncrement = keptIncrement;
    return r;
}

void DropEmber(Element* b, int facing)
{
    Element* ember = AllocElement();
    if (!ember)
        return;
    const int a = FacingToAngle(facing);
    ember->side = NEUTRAL_SIDE;
    PrimitiveOf(ember).kind = PRIM_POINT;
    PrimitiveOf(ember).colour = kTrail[0];
    ember->currentLocation.x = int16_t(b->currentLocation.x - VectorX(a, 8 << Factor()));
    ember->currentLocation.y = int16_t(b->currentLocation.y - VectorY(a, 8 << Factor()));
    ember->stateFlags = 0xC48;
    ember->lifeSpan = 0;
    // This is not a thrust delay here: TrailDeath uses it as the life of the later colours.
    ember->thrustWait = 1;
    ember->cycleIndex = 0;
    ember->death = TrailDeath;
    ember->owner = b->owner;
    InsertFront(ember);
}

// Runs one steering pass: choose a target, turn by at most one facing, then perhaps thrust. In
// flight, turnWait packs the facing above the wait, while thrustWait holds two speed bits and the
// planet bit.
void BoarderPreprocess(Element* b)
{
    if (OwnShipDead(b)) {
        EndElement(b);
        return;
    }
    int facing = b->turnWait >> 4;
    const int wait = b->turnWait & 15;
    if (wait) {
        b->turnWait = uint8_t((facing << 4) | (wait - 1));
        return;
    }
    b->thrustWait &= uint8_t(~kPlanetBit);
    const int f = Factor();
    const bool seeking = (b->stateFlags & EF_NO_KIN_COLLIDE) != 0;
    // A boarder at rest has no travel angle, so its facing stands in for the course.
    const int travel = AngleToFacing(b->velocity.travelAngle == NO_ANGLE ? FacingToAngle(facing)
                                                                          : b->velocity.travelAngle);
    Element* target = nullptr;
    bool planet = false;
    int planetFacing = 0;
    const int32_t nearPlanet = (255 << f) * 4;
    for (Element* e = FirstElement(); e; e = NextElement(e)) {
        if (e->mass > IMMOVABLE_MASS) {
            int32_t dx, dy;
            WrappedDifference(b->currentLocation, e->currentLocation, &dx, &dy);
            // The squares are taken in 64 bits so that the sum cannot overflow on a large arena.
            if (int64_t(dx) * dx + int64_t(dy) * dy <= int64_t(nearPlanet) * nearPlanet) {
                b->thrustWait |= kPlanetBit;
                const int pf = AngleToFacing(AngleFromDelta(dx, dy));
                // The planet matters when it lies within two facings of the course: travel 15 and
                // planet 1 give (1 - 15 + 2) & 15 = 4, which passes. The search then stops, so
                // avoiding it comes before any ship found so far.
                if (((pf - travel + 2) & 15) < 5) {
                    target = e;
                    planet = true;
                    planetFacing = pf;
                    break;
                }
            }
            continue;
        }
        if (!(e->stateFlags & EF_SHIP) || !e->hitPoints || !IsVisible(e))
            continue;
        if (e->side != b->side) {
            // An enemy replaces whatever was found before, while the own ship is taken when
            // nothing else is there yet. The order of the two in the list therefore does not
            // matter.
            if (seeking)
                target = e;
        } else if (e->owner == b->owner && !target) {
            target = e;
        }
    }
    bool turned = false, thrust = false;
    if (target && !planet) {
        if (target->owner == b->owner && seeking) {
            // With no enemy left to seek, the boarder drops this flag and heads home.
            // BoarderCollision boards enemies with the flag set, so one on its way home does not
            // board.
            b->stateFlags = uint16_t((b->stateFlags & ~EF_NO_KIN_COLLIDE) | EF_MOVED);
            b->nextFrame = GetFrameAt(b->currentFrame, 21);
        }
        int32_t dx, dy;
        WrappedDifference(b->currentLocation, target->currentLocation, &dx, &dy);
        const uint32_t dist = IntSqrt(uint32_t(int64_t(dx) * dx + int64_t(dy) * dy > 0xFFFFFFFFll
                                                   ? 0xFFFFFFFFu
                                                   : uint32_t(int64_t(dx) * dx + int64_t(dy) * dy)));
        // Aims ahead of the target by a time that grows with distance: 640 units at factor 0 give
        // 10 steps. The floor of 1 keeps some lead at close range.
        int32_t t = int32_t((dist >> 6) >> f);
        if (t < 1)
            t = 1;
        // Advancing changes the velocity record it works on, so a copy is used and the target's
        // own motion is left alone.
        Velocity v = target->velocity;
        int32_t ax, ay;
        Velocity_advanceLong(&v, &ax, &ay, uint32_t(t));
        const int w = AngleToFacing(AngleFromDelta(dx + ax, dy + ay));
        // The difference is the turn still needed: below 8 the short way is up, above 8 down, and
        // at exactly 8 both are equal, so chance decides. Thrust waits until the boarder faces its
        // aim point.
        const int k = (w - facing) & 15;
        if (k == 0) {
            thrust = true;
        } else {
            if (k == 8)
                facing += (GlobalRandom() & 1) ? 1 : -1;
            else if (k < 8)
                ++facing;
            else
                --facing;
            turned = true;
        }
    } else if (planet) {
        // Here the turn goes away from the planet. With the planet at 5 and the boarder at 4, e is
        // 3 and the facing drops to 3, then to 2; then e is 5 and it thrusts clear.
        const int e = (planetFacing - facing + 2) & 15;
        if (e > 4) {
            thrust = true;
        } else {
            if (e == 2)
                facing += (GlobalRandom() & 1) ? 1 : -1;
            else if (e < 2)
                ++facing;
            else
                --facing;
            turned = true;
            thrust = e == 0;
        }
    }
    facing &= 15;
    b->turnWait = uint8_t(facing << 4);
    // A boarder with both speed bits set keeps thrusting while it turns, unless a planet is near;
    // otherwise an unaligned one coasts.
    if (!thrust && !((b->thrustWait & 3) == 3 && !(b->thrustWait & kPlanetBit)))
        return;
    const uint16_t r = uint16_t(ThrustBoarder(b, facing) >> 6);
    b->thrustWait = uint8_t((b->thrustWait & ~3) | (r & 3));
    if ((b->thrustWait & kPlanetBit) || turned || r < 2)
        DropEmber(b, facing);
}

// Fights aboard an enemy ship. turnWait is now the slot in the status picture and thrustWait
// counts down to the next roll.
void BoardedPreprocess(Element* b)
{
    if (OwnShipDead(b)) {
        EndElement(b);
        return;
    }
    if (b->thrustWait)
        --b->thrustWait;
    Element* ship = nullptr;
    for (Element* e = FirstElement(); e; e = NextElement(e)) {
        if ((e->stateFlags & EF_SHIP) && e->side != b->side) {
            ship = e;
            break;
        }
    }
    StarShip* s = b->owner;
    if (ship) {
        // A kill sets the countdown to 13, so this value turns up one frame later and changes the
        // highlighted mark back to the ordinary one. Dropping to 11 at once keeps the spacing of
        // rolls at 12 frames, as after a roll without effect.
        if (b->thrustWait == kFightFrames) {
            b->thrustWait = kFightFrames - 1;
            const int count = CountFrames(b->currentFrame);
            Element mark = *b;
            mark.currentFrame = GetFrameAt(b->currentFrame, uint16_t(count > 1 ? count - 2 : 0));
            MarkSlot(ship, &mark, Factor() == 2 ? 2 : 0);
            if (Factor() == 2)
                MarkSlot(ship, &mark, 0);
        }
        // Following the host means the boarder comes out where that ship was when it dies.
        b->nextLocation = ship->nextLocation;
        if (ship->hitPoints && b->lifeSpan) {
            if (b->thrustWait == 0) {
                b->thrustWait = kFightFrames;
                // Of 256 outcomes, 0 to 15 kill the boarder, 16 to 143 kill one of the crew and
                // the remaining 112 do nothing.
                const uint32_t r = GlobalRandom() & 0xFF;
                if (r <= 15) {
                    b->stateFlags |= EF_DYING;
                    b->lifeSpan = 0;
                    QueueBattleSound(s->descriptor->sounds, 4, b);
                    MarkSlot(ship, b, 2);
                } else if (r <= 143) {
                    if (!GodModeSpares(ship->side) && !DeltaShipCrew(ship, -1))
                        ship->lifeSpan = 0;
                    b->thrustWait = kFightFrames + 1;
                    Element mark = *b;
                    const int count = CountFrames(b->currentFrame);
                    mark.currentFrame = GetFrameAt(b->currentFrame, uint16_t(count > 0 ? count - 1 : 0));
                    MarkSlot(ship, &mark, 0);
                    QueueBattleSound(s->descriptor->sounds, 3, b);
                }
            }
            if (ship->hitPoints && b->lifeSpan)
                return;
        }
        // Redraws the picture for a boarder that died or whose host did. It must come before
        // turnWait is overwritten, since the slot is read from there.
        MarkSlot(ship, b, 2);
    }
    if (b->lifeSpan == 0)
        return;
    // The host is gone and the boarder lives, so it becomes solid and visible again. It starts at
    // rest in its speed bits, with a random facing and no wait.
    b->stateFlags = uint16_t((b->stateFlags & ~EF_NO_COLLIDE) | 0x4020);
    PrimitiveOf(b).kind = PRIM_STAMP;
    b->nextFrame = GetFrameAt(b->currentFrame, 21);
    b->thrustWait = 0;
    b->turnWait = uint8_t(GlobalRandom() << 4);
    b->preprocess = BoarderPreprocess;
}

void BoarderCollision(Element* b, Point*, Element* other, Point*)
{
    if (b->lifeSpan == 0 || (b->stateFlags & (EF_HIT | EF_NO_COLLIDE)) || (other->stateFlags & EF_TIMED))
        return;
    if (other->side != b->side) {
        // Contact with anything of another side costs the boarder its speed state and five passes
        // of steering. If it gets aboard below, these values are replaced.
        b->thrustWait &= uint8_t(~3);
        b->stateFlags |= EF_HIT;
        b->turnWait = uint8_t((b->turnWait & 0xF0) | 5);
    }
    if (other->mass > IMMOVABLE_MASS) {
        b->stateFlags |= EF_NO_COLLIDE | EF_TIMED;
        b->lifeSpan = 0;
        b->hitPoints = 0;
    } else if (other->stateFlags & EF_SHIP) {
        // The ship's hit mark is cleared, as touching a boarder is not a weapon hit on it.
        other->stateFlags &= uint16_t(~EF_HIT);
        if (other->owner == b->owner) {
            if (!(b->stateFlags & EF_HIT) || other->side == b->side) {
                // The crew member taken at launch goes back to the ship, and the boarder element
                // ends here.
                DeltaShipCrew(other, 1);
                b->stateFlags |= EF_DYING | EF_NO_COLLIDE | EF_TIMED;
                b->lifeSpan = 0;
                b->hitPoints = 0;
            }
        } else if (other->hitPoints && (b->stateFlags & EF_NO_KIN_COLLIDE)) {
            if (!GodModeSpares(other->side) && !DeltaShipCrew(other, -1))
                other->lifeSpan = 0;
            // The slot is looked up while this boarder still has its flight handler, so it cannot
            // count its own turnWait as a taken slot. The fallback to b works because the count
            // reads nothing but the owner.
            const int slot = Plim_countBoarders(b->owner && b->owner->element ? b->owner->element : b, true);
            b->turnWait = uint8_t(slot);
            b->thrustWait = kFightFrames;
            b->nextFrame = b->currentFrame = GetFrameAt(b->currentFrame, uint16_t(22 + slot));
            b->stateFlags = uint16_t((b->stateFlags & ~EF_CREW) | EF_NO_COLLIDE);
            PrimitiveOf(b).kind = PRIM_NOT_DRAWN;
            b->preprocess = BoardedPreprocess;
            MarkSlot(other, b, 0);
            if (b->owner)
                QueueBattleSound(b->owner->descriptor->sounds, 2, other);
        }
    }
    // The mark set above serves within this function, so it must not outlive the call, or the next
    // contact would be ignored by the first test.
    b->stateFlags &= uint16_t(~EF_HIT);
}

void Intelligence(Element* ship, EvaluationRecord* records, int count)
{
    StarShip* s = ship->owner;
    ShipDescriptor* d = s->descriptor;
    const EvaluationRecord& enemy = records[ENEMY_SHIP_INDEX];
    const int f = Factor();
    Element* turret = s->element ? TurretOf(s->element) : nullptr;
    // The common pilot may try out InitWeapon on copies of the ship, and those share the real
    // turret. A raised wait keeps such trials from turning it; the decrement below undoes this
    // exactly.
    if (turret)
        ++turret->turnWait;
    ShipIntelligenceCommon(ship, records, count);
    if (turret)
        --turret->turnWait;
    if (!enemy.object) {
        s->inputBits &= uint8_t(~SHIP_SPECIAL);
        return;
    }
    if (s->specialCounter == 1)
        return;
    if (ship->turnWait == 0) {
        if (enemy.moveIntent == ENTICE && enemy.urgency < 24 &&
            (s->statusFlags & (SHIP_BEYOND_MAX_SPEED | SHIP_AT_MAX_SPEED)) && !(s->inputBits & SHIP_THRUST)) {
            const int bearing = AngleFromDelta(int32_t(enemy.object->currentLocation.x) - ship->currentLocation.x,
                                               int32_t(enemy.object->currentLocation.y) - ship->currentLocation.y);
            // The masked value is at most 23 when the course lies from 12 units left to 11 right
            // of the enemy's bearing. Outside that, the retreating ship stops turning, which frees
            // the turn keys for the turret.
            if (((ship->velocity.travelAngle - bearing + 12) & 63) > 23)
                s->inputBits &= uint8_t(~(SHIP_LEFT | SHIP_RIGHT));
        }
        s->inputBits &= uint8_t(~SHIP_SPECIAL);
        if (!(s->inputBits & (SHIP_LEFT | SHIP_RIGHT | SHIP_WEAPON)) && turret && turret->turnWait == 0) {
            const uint16_t absolute = uint16_t((turret->thrustWait + s->facing) & 15);
            uint16_t facing = absolute;
            // The search runs on a copy placed at the ship's next position, so the real turret
            // keeps its target and flags.
            Element probe = *turret;
            probe.stateFlags |= EF_PRE_DONE;
            probe.nextLocation = ship->nextLocation;
            probe.target = nullptr;
            const uint16_t dir = TrackNearestEnemy(&probe, &facing);
            if (dir != 0xFFFF && dir > 0) {
                // Straight behind, the tracker's own random step decides.
                const bool left = dir == 8 ? facing != ((absolute + 1) & 15) : dir > 7;
                s->inputBits |= SHIP_SPECIAL | (left ? SHIP_LEFT : SHIP_RIGHT);
            }
        }
    } else {
        s->inputBits &= uint8_t(~SHIP_SPECIAL);
    }
    const ShipDescriptor* ed = enemy.object->owner ? enemy.object->owner->descriptor : nullptr;
    // Boarders are sent while more than a quarter of the crew limit remains, 5 or more of 16. The
    // enemy must also be sluggish, close, or faced with at most one boarder so far; the limit of
    // 25 grows to 100 and 400 with the factor.
    if (s->specialCounter == 0 && !(s->inputBits & SHIP_WEAPON) && ship->hitPoints > (d->maxCrew >> 2) && ed &&
        !(ed->shipFlags & SHIPF_POINT_DEFENSE) &&
        (ed->maneuverability < (25 << (2 * f)) || enemy.urgency <= 12 || Plim_countBoarders(s->element, false) <= 1))
        s->inputBits |= SHIP_WEAPON | SHIP_SPECIAL;
}

}  // namespace

ShipDescriptor* Plim_init(void)
{
    // The base constants are passed in rather than read from the template, which is shared and
    // changed in place.
    ScaleTemplate(&g_template, kMaxThrust, kThrustIncrement, kWeaponRange);
    g_template.intelligence = Intelligence;
    g_template.preprocess = Preprocess;
    g_template.initWeapon = InitWeapon;
    return &g_template;
}
