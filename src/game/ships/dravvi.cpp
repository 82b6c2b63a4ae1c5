// The Dravvi fury: three small shots at once, shouts that win back energy,
// and a coin flip on entering the battle that lets it rise again after its
// destruction.
#include "game/ships/dravvi.h"

#include "core/runtime/memory.h"
#include "core/runtime/random.h"
#include "game/battle/collision.h"
#include "game/battle/computer_pilot.h"
#include "game/battle/ship_death.h"
#include "game/battle/ship_gauges.h"
#include "game/battle/space_bodies.h"
#include "game/battle/battle_sounds.h"
#include "game/ships/species_common.h"
#include "game/ships/ship_modules.h"
#include "graphics/frames/drawable.h"
#include "media/sound/sound_resources.h"

namespace {

// Gives a ship a second life by hanging a hidden marker element on it. PlaceMarker may create the
// marker when the ship enters; MarkerDeath keeps renewing it while crew remain, then swaps the
// ship's death callback for RebirthExplosion, which leads to Rise. Rise resets the ship, sets its
// target to itself and hands over to Preprocess, which plays the return with four lines of
// coloured echoes closing in on the ship. The link between these steps is the DravviPrivate block
// behind the descriptor, which may be null and must outlive them.
constexpr uint16_t kMaxThrust = 64, kThrustIncrement = 16, kWeaponRange = 201;
constexpr uint16_t kCrew = 8;
constexpr uint8_t kEnergy = 12;
constexpr int kEchoSteps = 12;
constexpr int kPlacementTries = 256;

// Per-ship state allocated by Dravvi_init and freed by Uninit. The saved callbacks are filled by
// MarkerDeath and put back by Rise, so they mean nothing before the ship is destroyed.
struct DravviPrivate {
    Element* marker;  // null: the ship will not rise again
    ElementCallback savedPreprocess;
    ElementCallback savedPostprocess;
    ElementCallback savedDeath;
    bool holdsKessikBank;
};

// Indexed by an echo's cycleIndex, so it needs exactly kEchoSteps entries. The same count sets how
// long the ship's return lasts.
const Color kEchoColours[kEchoSteps] = {
    {255, 173, 0, 255}, {255, 140, 0, 255}, {255, 115, 0, 255}, {255, 82, 0, 255},
    {255, 57, 0, 255},  {255, 24, 0, 255},  {255, 0, 0, 255},   {222, 0, 0, 255},
    {189, 0, 0, 255},   {156, 0, 0, 255},   {123, 0, 0, 255},   {90, 0, 0, 255},
};

ShipDescriptor g_template = {
    "fury", 0x580, 20, kCrew, kCrew, kEnergy, kEnergy,
    "ship.dravvi.text", "ship.dravvi.icons", "ship.dravvi.meleeicons",
    nullptr, nullptr, nullptr,
    120, 502, 401,
    kMaxThrust, kThrustIncrement, 0, 1, 2, 0, 0, 0, 0, 0, 1,
    {"ship.dravvi.graphics.fury.large", "ship.dravvi.graphics.fury.medium", "ship.dravvi.graphics.fury.small"},
    {"ship.dravvi.graphics.bug.large", "ship.dravvi.graphics.bug.medium", "ship.dravvi.graphics.bug.small"},
    {nullptr, nullptr, nullptr},
    "ship.dravvi.graphics.captain",
    nullptr, nullptr, nullptr, nullptr, nullptr, {0, 0, 0, 0, 0},
    "ship.dravvi.ditty", "ship.dravvi.sounds",
    {}, {}, {}, nullptr, nullptr,
    0, kWeaponRange,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};
// Refilled from the template by each init call. Preprocess clears its own callback in the
// descriptor, and the template must not lose it.
ShipDescriptor g_working;

// Entry last played. Clips start at 2, so the 0 set by Dravvi_init matches none of them.
uint16_t g_lastShout = 0;
// The Kessik voice of a reborn ship captained by a Kessik: one bank shared
// by every Dravvi ship that needed it, released with the last of them.
SoundBank* g_kessikBank = nullptr;
int g_kessikBankUsers = 0;

DravviPrivate* PrivateOf(const ShipDescriptor* d) { return static_cast<DravviPrivate*>(d->privateData); }

// The flag in the private block makes each ship count once, however often it asks. Only the first
// user loads the bank, and the result can be null if loading fails.
SoundBank* TakeKessikBank(DravviPrivate* p)
{
    if (!p->holdsKessikBank) {
        if (g_kessikBankUsers == 0)
            g_kessikBank = AcquireSoundBank("ship.kessik.sounds");
        ++g_kessikBankUsers;
        p->holdsKessikBank = true;
    }
    return g_kessikBank;
}

// Does nothing for a ship that holds no share, so it can be called twice. The last holder releases
// the bank and clears the pointer, so the next taker loads it again.
void DropKessikBank(DravviPrivate* p)
{
    if (!p->holdsKessikBank)
        return;
    p->holdsKessikBank = false;
    if (--g_kessikBankUsers == 0) {
        if (g_kessikBank)
            ReleaseSoundBank(g_kessikBank);
        g_kessikBank = nullptr;
    }
}

void Animate(Element* e)
{
    // The wait is reloaded from thrustWait, so a value of 0 advances the picture on every call.
    if (e->turnWait == 0) {
        e->turnWait = e->thrustWait;
        e->nextFrame = GetNextFrame(e->currentFrame);
        e->stateFlags |= EF_MOVED;
    } else {
        --e->turnWait;
    }
}

int InitWeapon(Element* ship, Element* out[MAX_WEAPON_ELEMENTS])
{
    StarShip* s = ship->owner;
    const int f = species::Factor();
    // Turns in sixteenths of a circle: straight ahead and a quarter turn to each side. At facing
    // 14 the second shot gets 18 & 15 = 2.
    static const int kTurns[3] = {0, 4, 12};
    int32_t vx, vy;
    Velocity_getComponentsLong(&ship->velocity, &vx, &vy);
    for (int i = 0; i < 3; ++i) {
        MissileSpec m = ShipMissile(ship);
        m.offset = int16_t(15 << f);
        m.speed = int16_t(96 << f);
        m.hitPoints = 1;
        m.damage = 1;
        m.facing = uint16_t((s->facing + kTurns[i]) & 15);
        m.imageIndex = 0;
        m.lifeSpan = 5;
        m.blastOffset = int16_t(1 << f);
        Element* b = SpawnMissile(&m);
        out[i] = b;
        if (!b)
            continue;
        // The shot inherits the ship's motion. Its start is then moved back by the velocity over
        // 32, so a component of 320 shifts it by 10.
        Velocity_addComponents(&b->velocity, vx, vy);
        b->currentLocation.x = int16_t(b->currentLocation.x - (vx >> 5));
        b->currentLocation.y = int16_t(b->currentLocation.y - (vy >> 5));
        b->preprocess = Animate;
    }
    return 3;
}

// The voice clips are the entries from 2 on; a new one is never the last
// one played, unless it is the only clip.
void Postprocess(Element* e)
{
    StarShip* s = e->owner;
    ShipDescriptor* d = s->descriptor;
    // The wait in the descriptor serves as the running timer here. After a shout it is 16, so the
    // next 16 calls only count down.
    if (d->specialWait != 0) {
        --d->specialWait;
        return;
    }
    if (!(s->statusFlags & SHIP_SPECIAL) || d->energy >= d->maxEnergy)
        return;
    const uint32_t entries = d->sounds ? d->sounds->count : 0;
    if (entries > 2) {
        const uint32_t clips = entries - 2;
        uint16_t n;
        do {
            // The mask keeps the value non-negative before the remainder. The clips > 1 test ends
            // the loop when a repeat cannot be avoided.
            n = uint16_t((GlobalRandom() & 0xFFFF) % clips + 2);
        } while (n == g_lastShout && clips > 1);
        QueueBattleSound(d->sounds, n, e);
        g_lastShout = n;
    }
    // The energy is won even when the bank has no voice clips.
    DeltaShipEnergy(e, 2);
    d->specialWait = 16;
}

void MarkerDeath(Element* marker);

// Half of the calls leave no marker, and so does a failed allocation. The result is stored either
// way, replacing any pointer from an earlier life. The marker has a life of 1, so its death
// callback comes round again and again and serves as a regular check on the crew.
void PlaceMarker(Element* ship, DravviPrivate* p)
{
    Element* m = nullptr;
    if (GlobalRandom() & 1) {
        m = AllocElement();
        if (m) {
            InsertLink(&DisplayList, &m->link, DisplayList.head);
            m->stateFlags = EF_NO_KIN_COLLIDE | EF_TIMED | EF_NO_COLLIDE;
            m->lifeSpan = 1;
            m->side = ship->side;
            m->owner = ship->owner;
            m->death = MarkerDeath;
        }
    }
    p->marker = m;
}

void Echo(Element* e);

// Uses death as a clock: the echo revives itself with a life of 1 and the next colour. Starting
// from index 0 it is recoloured 11 times; at step 12 the function returns early and the echo is
// allowed to die.
void EchoDeath(Element* echo)
{
    const int step = echo->cycleIndex + 1;
    if (step >= kEchoSteps)
        return;
    echo->cycleIndex = uint8_t(step);
    DisplayPrimitives[echo->primIndex].colour = kEchoColours[step];
    echo->lifeSpan = 1;
    echo->stateFlags = uint16_t((echo->stateFlags & ~EF_DYING) | EF_MOVED);
}

// Each call places one echo and makes Echo its preprocess callback, so every line grows by one
// link per step. Called on the ship, it starts a line behind the current facing; called on an
// echo, it continues one step nearer to the ship.
void Echo(Element* from)
{
    StarShip* s = from->owner;
    Element* ship = s->element;
    // Once the ship is solid again the lines stop growing.
    if (!ship || !(ship->stateFlags & EF_NO_COLLIDE)) {
        if (from != ship)
            from->preprocess = nullptr;
        return;
    }
    Element* echo = AllocElement();
    if (!echo)
        return;
    const int f = species::Factor();
    const int32_t step = 80 << f;
    int angle;
    Point at;
    if (from == ship) {
        angle = FacingToAngle(s->facing);
        // With lifeSpan 12 and factor 0 the line starts 11 * 80 = 880 away. Eleven further steps
        // of 80 bring it to the ship.
        const int32_t back = int32_t(ship->lifeSpan - 1) * step;
        at.x = int16_t(ship->currentLocation.x - VectorX(angle, back));
        at.y = int16_t(ship->currentLocation.y - VectorY(angle, back));
    } else {
        // Echoes store their direction in mass, set near the end of this function.
        angle = from->mass;
        at.x = int16_t(from->currentLocation.x + VectorX(angle, step));
        at.y = int16_t(from->currentLocation.y + VectorY(angle, step));
        // An echo makes just one successor; otherwise each line would branch on later calls.
        from->preprocess = nullptr;
    }
    const ArenaSize a = GetArenaSize();
    int32_t x = at.x, y = at.y;
    if (a.width > 0 && a.height > 0) {
        // The remainder of a negative number is negative in C++, hence the second step: -30 in a
        // width of 1000 becomes 970. A zero size skips this and avoids dividing by zero.
        x = ((x % a.width) + a.width) % a.width;
        y = ((y % a.height) + a.height) % a.height;
    }
    echo->currentLocation = echo->nextLocation = Point{int16_t(x), int16_t(y)};
    echo->side = NEUTRAL_SIDE;
    echo->stateFlags = EF_NEW | EF_NO_COLLIDE | EF_TIMED;
    echo->lifeSpan = 1;
    BatchPrimitive& prim = DisplayPrimitives[echo->primIndex];
    prim.kind = PRIM_STAMPFILL;
    prim.colour = kEchoColours[0];
    echo->cycleIndex = 0;
    // Pictures are handed down from link to link, so all echoes show the ship's frame.
    echo->currentImages = echo->nextImages = from->currentImages;
    echo->currentFrame = echo->nextFrame = from->currentFrame;
    echo->preprocess = Echo;
    echo->death = EchoDeath;
    echo->owner = s;
    echo->mass = uint8_t(angle & 63);
    AppendLink(&DisplayList, &echo->link);
}

void Preprocess(Element* e)
{
    StarShip* s = e->owner;
    ShipDescriptor* d = s->descriptor;
    DravviPrivate* p = PrivateOf(d);
    if (e->stateFlags & EF_NEW) {
        // Runs on every entry, including a rebirth, so a ship that has risen gets a new chance to
        // rise again.
        if (p)
            PlaceMarker(e, p);
        // Only Rise sets the target, so a null target means an ordinary entry, which needs no
        // further calls.
        if (!e->target) {
            d->preprocess = nullptr;
            return;
        }
        SoundBank* bank = d->sounds;
        if (s->speciesId == SPECIES_KESSIK && s->captainIndex == 21 && p)
            bank = TakeKessikBank(p);
        QueueBattleSound(bank, 1, e);
        // Life and EF_NO_COLLIDE must be set before the Echo calls below: Echo takes its starting
        // distance from the one and refuses to work without the other.
        e->lifeSpan = kEchoSteps;
        DisplayPrimitives[e->primIndex].kind = PRIM_NOT_DRAWN;
        e->stateFlags |= EF_NO_COLLIDE | EF_MOVED | EF_TIMED;
        static const int kEchoTurns[4] = {2, 6, 10, 14};
        // Echo reads the direction from s->facing, so it is changed for each line and restored at
        // the end of the block.
        RestoreOnExit<uint16_t> keepFacing(s->facing);
        const uint16_t facing = s->facing;
        for (int turn : kEchoTurns) {
            s->facing = uint16_t((facing + turn) & 15);
            Echo(e);
        }
    }
    // Input is dropped on every call until the return is complete.
    s->statusFlags &= uint16_t(~SHIP_INPUT_MASK);
    // The last step makes the ship visible, solid and still, then removes this callback so that
    // the player's input gets through again.
    if (e->lifeSpan == 1) {
        e->currentFrame = e->nextFrame = GetFrameAt(d->shipFrames[0], s->facing);
        e->currentImages = e->nextImages = d->shipFrames;
        DisplayPrimitives[e->primIndex].kind = PRIM_STAMP;
        RefreshCollisionRecord(e);
        Velocity_clear(&e->velocity);
        e->stateFlags = uint16_t((e->stateFlags & ~(EF_TIMED | EF_NO_COLLIDE)) | EF_MOVED);
        d->preprocess = nullptr;
    }
}

// Runs as the death callback of the explosion and turns the same element back into a fresh ship.
// The private block is used unchecked because MarkerDeath installs this path only when there is
// one.
void Rise(Element* e)
{
    StarShip* s = e->owner;
    ShipDescriptor* d = s->descriptor;
    DravviPrivate* p = PrivateOf(d);
    const int f = species::Factor();
    // Assigned rather than merged, so the dying flag and all other old flags go. EF_NEW makes
    // Preprocess treat this as an entry.
    e->stateFlags = EF_SHIP | EF_NEW | EF_NO_KIN_COLLIDE;
    // Undoes the mass of 11 given by MarkerDeath.
    e->mass = 1;
    e->preprocess = p->savedPreprocess;
    e->postprocess = p->savedPostprocess;
    e->death = p->savedDeath;
    d->crew = kCrew;
    d->energy = kEnergy;
    d->maxThrust = uint16_t(kMaxThrust << f);
    d->thrustIncrement = uint16_t(kThrustIncrement << f);
    d->turnWait = d->thrustWait = 0;
    d->specialWait = 0;
    d->preprocess = Preprocess;
    s->oldStatusFlags = 0;
    // Everything but the victory ditty flag is forgotten.
    s->statusFlags &= SHIP_PLAY_VICTORY_DITTY;
    s->weaponCounter = s->specialCounter = s->energyCounter = 0;
    s->inputBits = 0;
    e->turnWait = e->thrustWait = 0;
    e->lifeSpan = 1;
    e->hitPoints = 0;
    s->facing = uint16_t(GlobalRandom() & 15);
    e->currentImages = e->nextImages = d->shipFrames;
    e->currentFrame = e->nextFrame = d->shipFrames[0] ? GetFrameAt(d->shipFrames[0], s->facing) : nullptr;
    DisplayPrimitives[e->primIndex].kind = PRIM_STAMP;
    Velocity_clear(&e->velocity);
    // Looks for a spot outside gravity wells and clear of other elements. The collision record is
    // refreshed before each overlap test so that it covers the new position. After 256 failures
    // the last spot is used as it is.
    for (int tries = 0; tries < kPlacementTries; ++tries) {
        e->currentLocation.x = RandomArenaX();
        e->currentLocation.y = RandomArenaY();
        e->nextLocation = e->currentLocation;
        RefreshCollisionRecord(e);
        if (!ApplyGravityWells(e) && !ElementOverlapsAny(e))
            break;
    }
    // Clears any velocity the gravity checks may have given the ship.
    Velocity_clear(&e->velocity);
    // Marks the entry as a rebirth for Preprocess.
    e->target = e;
}

void RebirthExplosion(Element* e)
{
    SilenceBattleMusic();
    // Rise is set after the explosion begins, so that it is the callback left in place.
    BeginShipExplosion(e, 1);
    e->death = Rise;
}

void MarkerDeath(Element* marker)
{
    StarShip* s = marker->owner;
    ShipDescriptor* d = s->descriptor;
    DravviPrivate* p = PrivateOf(d);
    // While crew remain the marker cancels its own death and waits one more step.
    if (d->crew != 0) {
        marker->stateFlags &= uint16_t(~EF_DYING);
        marker->lifeSpan = 1;
        return;
    }
    if (p && p->marker == marker)
        p->marker = nullptr;  // the engine frees the marker now
    Element* ship = s->element;
    // A ship at or above the immovable mass keeps its normal death.
    if (!p || !ship || ship->mass >= IMMOVABLE_MASS)
        return;
    ship->mass = 11;
    // The callbacks must be saved before the death callback is replaced below, or Rise would
    // restore the wrong one.
    p->savedPreprocess = ship->preprocess;
    p->savedPostprocess = ship->postprocess;
    p->savedDeath = ship->death;
    ship->death = RebirthExplosion;
}

void Intelligence(Element* ship, EvaluationRecord* records, int count)
{
    StarShip* s = ship->owner;
    ShipDescriptor* d = s->descriptor;
    DravviPrivate* p = PrivateOf(d);
    // With this control bit set the ship gives up its rebirth. The marker is unlinked before it is
    // freed, and the pointer is cleared so that nothing uses it later.
    if (p && p->marker && (s->control & 0x10)) {
        RemoveElement(p->marker);
        FreeElement(p->marker);
        p->marker = nullptr;
    }
    // While the counter runs, the button is still pressed for 20 of 256 random values, about 8
    // percent of the time.
    if (d->energy < d->maxEnergy && (s->specialCounter == 0 || (GlobalRandom() & 0xFF) <= 19))
        s->inputBits |= SHIP_SPECIAL;
    else
        s->inputBits &= uint8_t(~SHIP_SPECIAL);
    ShipIntelligenceCommon(ship, records, count);
}

void Uninit(ShipDescriptor* d)
{
    DravviPrivate* p = PrivateOf(d);
    if (!p)
        return;
    // The share in the bank is recorded inside the block, so it must be dropped before the block
    // is freed.
    DropKessikBank(p);
    HFree(p);
    d->privateData = nullptr;
}

}  // namespace

int DravviKessikBankUsers(void) { return g_kessikBankUsers; }

ShipDescriptor* Dravvi_init(void)
{
    g_template.maxThrust = ScaledAtFactor2(kMaxThrust);
    g_template.thrustIncrement = ScaledAtFactor2(kThrustIncrement);
    g_template.weaponRange = ScaledAtFactor2(kWeaponRange);
    g_template.intelligence = Intelligence;
    g_template.uninit = Uninit;
    g_template.preprocess = Preprocess;
    g_template.postprocess = Postprocess;
    g_template.initWeapon = InitWeapon;
    g_working = g_template;
    auto* p = static_cast<DravviPrivate*>(HMalloc(sizeof(DravviPrivate)));
    // If allocation fails the ship still works, but Preprocess places no marker and it cannot rise
    // again.
    if (p)
        *p = DravviPrivate{};
    g_working.privateData = p;
    g_lastShout = 0;
    return &g_working;
}
