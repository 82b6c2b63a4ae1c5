// The Rindak scout: darts, and a self-destruct armed by three presses of the
// special button. At the Rindak home star before the species joins, an older,
// slower scout without the self-destruct.
#include "core/runtime/utils.h"
#include "core/runtime/random.h"
#include "game/battle/computer_pilot.h"
#include "game/battle/ship_death.h"
#include "game/battle/ship_gauges.h"
#include "game/battle/battle_sounds.h"
#include "game/state/game_activity.h"
#include "game/state/game_globals.h"
#include "game/state/game_state.h"
#include "game/ships/species_common.h"
#include "game/ships/ship_modules.h"
#include "game/state/star_data.h"
#include "graphics/frames/drawable.h"

namespace {

constexpr uint16_t kMaxThrust = 35, kThrustIncrement = 5, kWeaponRange = 960;
constexpr uint8_t kRindakHomePlot = 2;
constexpr int kArmState = 4;  // the byte of captainAnimation
// Value of the arming byte at which Postprocess blows up the ship; Preprocess reaches it from 0 by
// way of 1 and 3.
constexpr uint8_t kFireState = 5;

// The ship's flash uses the first two entries; the expanding blast walks through all five by
// cycleIndex.
const Color kGlow[5] = {
    {255, 255, 255, 255}, {255, 255, 82, 255}, {255, 82, 82, 255}, {165, 82, 0, 255}, {165, 0, 0, 255},
};

ShipDescriptor g_template = {
    "scout", 0x80, 5, 6, 6, 4, 4,
    "ship.rindak.text", "ship.rindak.icons", "ship.rindak.meleeicons",
    nullptr, nullptr, nullptr,
    0, 0, 0,
    kMaxThrust, kThrustIncrement, 1, 1, 0, 9, 1, 0, 3, 0, 1,
    {"ship.rindak.graphics.scout.large", "ship.rindak.graphics.scout.medium", "ship.rindak.graphics.scout.small"},
    {"ship.rindak.graphics.missile.large", "ship.rindak.graphics.missile.medium",
     "ship.rindak.graphics.missile.small"},
    {"ship.rindak.graphics.destruct.large", "ship.rindak.graphics.destruct.medium",
     "ship.rindak.graphics.destruct.small"},
    "ship.rindak.graphics.captain",
    nullptr, nullptr, nullptr, nullptr, nullptr, {0, 0, 0, 0, 0},
    "ship.rindak.ditty", "ship.rindak.sounds",
    {}, {}, {}, nullptr, nullptr,
    0, kWeaponRange,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};
// The descriptor handed out. Being a copy, it can be turned into the old scout without spoiling
// g_template for the next call.
ShipDescriptor g_working;

int InitWeapon(Element* ship, Element* out[MAX_WEAPON_ELEMENTS])
{
    const int f = species::Factor();
    MissileSpec m = ShipMissile(ship);
    m.offset = int16_t(f == 2 ? 51 : 15);
    // Speed times lifespan, 96 * 10 = 960, equals kWeaponRange, so a change to one calls for a
    // change to the others.
    m.speed = int16_t(96 << f);
    m.hitPoints = 1;
    m.damage = 1;
    m.lifeSpan = 10;
    m.blastOffset = int16_t(1 << f);
    out[0] = SpawnMissile(&m);
    return 1;
}

void Preprocess(Element* e)
{
    StarShip* s = e->owner;
    uint8_t& arm = s->descriptor->captainAnimation[kArmState];
    // Counts releases, not presses: the bit must have changed and now be off, so holding the
    // button counts once. An even value gains 1 and an odd one 2, which gives 0, 1, 3, 5.
    if (((s->statusFlags ^ s->oldStatusFlags) & SHIP_SPECIAL) && !(s->statusFlags & SHIP_SPECIAL))
        arm = uint8_t(arm + ((arm & 1) ? 2 : 1));
}

// Serves two elements in turn. On the ship it flashes the hull, then hides it and creates the
// blast element; on that element, which lacks EF_SHIP, it plays the frames and fades the colour.
void DestructAnimation(Element* e)
{
    BatchPrimitive& prim = DisplayPrimitives[e->primIndex];
    if (e->stateFlags & EF_SHIP) {
        const int life = e->lifeSpan;
        if (life == 36 || life == 34) {
            prim.kind = PRIM_STAMPFILL;
            prim.colour = kGlow[0];
        } else if (life == 35) {
            prim.kind = PRIM_STAMPFILL;
            prim.colour = kGlow[1];
        } else if (life == 33) {
            prim.kind = PRIM_NOT_DRAWN;
            // The ship's part ends here, before anything can fail: with no special images, as on
            // the old scout, or no free element, the hull still vanishes and only the blast
            // picture is missing.
            e->preprocess = nullptr;
            ShipDescriptor* d = e->owner->descriptor;
            Element* g = d->specialFrames[0] ? AllocElement() : nullptr;
            if (!g)
                return;
            g->side = NEUTRAL_SIDE;
            g->stateFlags = EF_NEW | EF_NO_COLLIDE | EF_TIMED;
            g->hitPoints = 0;
            g->mass = 0;
            DisplayPrimitives[g->primIndex].kind = PRIM_STAMPFILL;
            DisplayPrimitives[g->primIndex].colour = kGlow[0];
            g->currentImages = g->nextImages = d->specialFrames;
            g->currentFrame = g->nextFrame = d->specialFrames[0];
            // One unit of life per image, so the element expires when the sequence has played
            // once.
            g->lifeSpan = uint16_t(CountFrames(d->specialFrames[0]));
            g->currentLocation = g->nextLocation = e->currentLocation;
            g->preprocess = DestructAnimation;
            g->owner = e->owner;
            AppendLink(&DisplayList, &g->link);
        }
        return;
    }
    e->nextFrame = GetNextFrame(e->currentFrame);
    // The index stops at 4, the last entry of kGlow, however many frames the blast has.
    if (e->cycleIndex + 1 < 5)
        ++e->cycleIndex;
    prim.colour = kGlow[e->cycleIndex];
    e->stateFlags |= EF_MOVED;
}

void DestructDeath(Element* e)
{
    StarShip* s = e->owner;
    SilenceBattleMusic();
    BeginShipExplosion(e, 0);
    // Set after BeginShipExplosion so that this animation is the one left in place.
    e->preprocess = DestructAnimation;
    QueueBattleSound(s->descriptor->sounds, 1, e);
    if (!GetVictoryShip()) {
        StarShip* queued = QueueVictoryDitty(FindOtherLiveShip(e));
        // If the search hands back the dying ship itself, its victory flag is withdrawn so that it
        // does not celebrate its own end.
        if (queued == s)
            s->statusFlags &= uint16_t(~SHIP_PLAY_VICTORY_DITTY);
    }
    CountShipLoss(e);
}

// Runs as the death handler of the trigger element that Postprocess creates, and hurts what lies
// within a circle around it, more strongly towards the centre.
void DestructBlast(Element* trigger)
{
    const int f = species::Factor();
    const int32_t r = 180 << f;
    // Settled once for the whole blast, by asking about the side opposite the trigger's. It spares
    // ships only; other objects are still damaged.
    const bool shipsSafe = trigger->owner && species::GodModeSpares(uint16_t(trigger->side ^ 1)) &&
                           (trigger->owner->control & 0x06);
    for (Element* e = FirstElement(); e; e = NextElement(e)) {
        // This also passes over the exploding ship and the trigger, since Postprocess marks both
        // EF_NO_COLLIDE.
        if (e->stateFlags & (EF_DYING | EF_NO_COLLIDE))
            continue;
        const int32_t dx = std::abs(e->nextLocation.x - trigger->nextLocation.x) >> 2;
        const int32_t dy = std::abs(e->nextLocation.y - trigger->nextLocation.y) >> 2;
        // The box test comes first, which rejects far objects early and keeps the squares small.
        if (dx > r || dy > r || dx * dx + dy * dy > r * r)
            continue;
        // Falls evenly from 19 at the centre to 1 at the rim. With r = 180, a distance of 90 gives
        // 90 * 18 / 180 + 1 = 10.
        const int damage = int(((r - IntSqrt(uint32_t(dx * dx + dy * dy))) * 18) / r + 1);
        if (e->stateFlags & EF_SHIP) {
            if (shipsSafe)
                continue;
            // A false result means the crew is used up, so the ship's life is ended here.
            if (!DeltaShipCrew(e, -damage))
                e->lifeSpan = 0;
        } else if (e->mass <= IMMOVABLE_MASS) {
            // Hit points equal to the damage are not enough to survive. Objects heavier than
            // IMMOVABLE_MASS never get here and stay untouched.
            if (e->hitPoints > damage) {
                e->hitPoints = uint16_t(e->hitPoints - damage);
            } else {
                e->lifeSpan = 0;
                e->hitPoints = 0;
            }
        }
    }
}

void Postprocess(Element* e)
{
    StarShip* s = e->owner;
    ShipDescriptor* d = s->descriptor;
    if (d->captainAnimation[kArmState] != kFireState)
        return;
    if (Element* t = AllocElement()) {
        t->side = e->side;
        t->stateFlags = EF_NEW | EF_NO_COLLIDE | EF_TIMED;
        // A timed element with no life left expires at once, and its death handler delivers the
        // blast. If no element is free, the ship below still dies, but without hurting others.
        t->lifeSpan = 0;
        t->currentLocation = t->nextLocation = e->nextLocation;
        t->owner = s;
        t->target = nullptr;
        t->death = DestructBlast;
        AppendLink(&DisplayList, &t->link);
    }
    // Removing the whole crew and the lifespan kills the ship; DestructDeath then takes over as
    // its death handler.
    DeltaShipCrew(e, -int(d->crew));
    e->lifeSpan = 0;
    e->stateFlags |= EF_NO_COLLIDE;
    Velocity_clear(&e->velocity);
    e->death = DestructDeath;
    s->statusFlags |= 0x400;
}

void Intelligence(Element* ship, EvaluationRecord* records, int count)
{
    StarShip* s = ship->owner;
    ShipDescriptor* d = s->descriptor;
    ShipIntelligenceCommon(ship, records, count);
    if (s->specialCounter != 0)
        return;
    // Arming counts releases, so a special bit found set is cleared and nothing else is decided
    // this time; that makes the release.
    if (s->inputBits & SHIP_SPECIAL) {
        s->inputBits &= uint8_t(~SHIP_SPECIAL);
        return;
    }
    // Without special images, as on the old scout, the computer pilot never presses the button
    // itself.
    if (!d->specialFrames[0])
        return;
    const EvaluationRecord& enemy = records[ENEMY_SHIP_INDEX];
    if (d->captainAnimation[kArmState] <= 3 || (enemy.object && enemy.urgency <= 4)) {
        s->inputBits |= SHIP_SPECIAL;
        return;
    }
    const EvaluationRecord& w = records[ENEMY_WEAPON_INDEX];
    if (!w.object)
        return;
    // Against a ship the pilot presses only with one crew member left. Against other objects it
    // needs a predicted hit, a mass no smaller than the crew, and then an even chance.
    if ((w.object->stateFlags & EF_SHIP) && d->crew == 1) {
        s->inputBits |= SHIP_SPECIAL;
    } else if (PredictCollision(w.object, ship, 2, 0) && w.object->mass >= d->crew && (GlobalRandom() & 1)) {
        s->inputBits |= SHIP_SPECIAL;
    }
}

// The star pointer may be null, so it is tested before its plotId is read.
bool AtRindakHomeBeforeRecruiting(void)
{
    return CurrentActivity() == ACTIVITY_ENCOUNTER && g_currentStar && g_currentStar->plotId == kRindakHomePlot &&
           getGameState("RINDAK_RECRUITED") == 0;
}

void MakeOldScout(ShipDescriptor* d)
{
    d->shipGraphicsKeys[0] = "ship.rindak.graphics.oldscout.large";
    d->shipGraphicsKeys[1] = "ship.rindak.graphics.oldscout.medium";
    d->shipGraphicsKeys[2] = "ship.rindak.graphics.oldscout.small";
    d->iconsKey = "ship.rindak.oldicons";
    d->captainGraphicsKey = "ship.rindak.graphics.oldcaptain";
    // Null keys leave the special frames empty, which DestructAnimation and Intelligence both
    // check for.
    d->specialGraphicsKeys[0] = d->specialGraphicsKeys[1] = d->specialGraphicsKeys[2] = nullptr;
    // At difficulty 2 only the looks change; the handling stays that of the newer scout.
    if (GlobData.sis.difficulty == 2)
        return;
    const int f = species::Factor();
    d->weaponWait = 10;
    for (int pass = 0; pass < 3; ++pass) {
        // The cap keeps the byte from wrapping to 0, which would turn the slowest wait into the
        // shortest.
        if (d->turnWait < 255)
            ++d->turnWait;
        if (d->thrustWait < 255)
            ++d->thrustWait;
        if (d->thrustIncrement > (4 << f)) {
            // Keeps the number of thrust steps while shrinking each one, so it must run before the
            // increment changes. At factor 0, 35 / 5 * 4 = 28 with increment 4; the next two
            // passes take the other branch and leave a maximum of 2 * 4 = 8.
            d->maxThrust = uint16_t(d->maxThrust / d->thrustIncrement * (d->thrustIncrement - (1 << f)));
            d->thrustIncrement = uint16_t(d->thrustIncrement - (1 << f));
        } else {
            d->maxThrust = uint16_t(2 * d->thrustIncrement);
        }
    }
}

}  // namespace

// The order matters: scale the template, install the handlers, copy, and only then slow the copy,
// because MakeOldScout works on scaled values. Each call overwrites the descriptor returned by the
// one before.
ShipDescriptor* Rindak_init(void)
{
    g_template.maxThrust = ScaledAtFactor2(kMaxThrust);
    g_template.thrustIncrement = ScaledAtFactor2(kThrustIncrement);
    g_template.weaponRange = ScaledAtFactor2(kWeaponRange);
    g_template.intelligence = Intelligence;
    g_template.preprocess = Preprocess;
    g_template.postprocess = Postprocess;
    g_template.initWeapon = InitWeapon;
    g_working = g_template;
    if (AtRindakHomeBeforeRecruiting())
        MakeOldScout(&g_working);
    return &g_working;
}
