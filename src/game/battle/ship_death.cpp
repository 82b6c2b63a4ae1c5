/*
 * Takes a ship from its death to its replacement through a chain of death callbacks on one
 * element. OnShipDeath marks the winner and BeginShipExplosion gives the wreck 36 steps of debris.
 * ExplosionDeath then strips the ship's other elements and starts the winner's ditty, and
 * NextShipDeath re-arms itself until the ditty is over and both inputs are ready, frees the
 * descriptor and asks for the next ship. g_victoryShip and the ditty flag tie these stages
 * together. A fleeing ship joins the chain at ExplosionDeath, and trail and warp images fade
 * through IonTrailDeath.
 */
#include "game/battle/ship_death.h"

#include "core/options/option_globals.h"
#include "core/runtime/random.h"
#include "core/startup/startup_globals.h"
#include "game/battle/battle_input.h"
#include "game/battle/battle_peers.h"
#include "game/battle/battle_loop.h"
#include "game/battle/battle_panel_hooks.h"
#include "game/battle/crew_pods.h"
#include "game/battle/element.h"
#include "game/battle/ship_descriptor.h"
#include "game/battle/ship_gauges.h"
#include "game/battle/space_graphics.h"
#include "game/battle/starship.h"
#include "game/battle/battle_sounds.h"
#include "game/state/game_sound.h"
#include "game/state/game_activity.h"
#include "game/battle/player_input.h"
#include "graphics/drawing/draw_batch.h"
#include "graphics/frames/drawable.h"
#include "media/sound/music_resume.h"
#include "media/sound/sound_effects.h"
#include "media/sound/sound_resources.h"

StarShip* g_victoryShip = nullptr;
int g_dittyPlaying = 0;

namespace {

// The ditty started by the last explosion. The wait after a death is for
// this ditty alone: music that happens to stream (music left by the screen
// before, or none at all with the music off) must not make the battle wait,
// or the battle would depend on what played before it.
MusicHandle* g_dittyMusic = nullptr;

}  // namespace

namespace {

// Indexed by an element's cycleIndex, 0 to 11. IonTrailDeath lets the element go after index 11,
// so its test must change with the length of this table.
constexpr Color kIonTrailColors[12] = {
    {0xFF, 0xAD, 0x00, 0xFF}, {0xFF, 0x8C, 0x00, 0xFF}, {0xFF, 0x73, 0x00, 0xFF}, {0xFF, 0x52, 0x00, 0xFF},
    {0xFF, 0x39, 0x00, 0xFF}, {0xFF, 0x18, 0x00, 0xFF}, {0xFF, 0x00, 0x00, 0xFF}, {0xDE, 0x00, 0x00, 0xFF},
    {0xBD, 0x00, 0x00, 0xFF}, {0x9C, 0x00, 0x00, 0xFF}, {0x7B, 0x00, 0x00, 0xFF}, {0x5A, 0x00, 0x00, 0xFF},
};

// One pulse of a fleeing ship, from dark red to the palest entry at index 10 and back.
// FleePreprocess wraps at 20 and warps out at 10, so both numbers are bound to this table.
constexpr Color kFleeFlashColors[20] = {
    {0x52, 0, 0, 0xFF},       {0x73, 0, 0, 0xFF},       {0x9C, 0, 0, 0xFF},       {0xBD, 0, 0, 0xFF},
    {0xDE, 0, 0, 0xFF},       {0xFF, 0, 0, 0xFF},       {0xFF, 0x21, 0x21, 0xFF}, {0xFF, 0x52, 0x52, 0xFF},
    {0xFF, 0x7B, 0x7B, 0xFF}, {0xFF, 0x9C, 0x9C, 0xFF}, {0xFF, 0xCE, 0xCE, 0xFF}, {0xFF, 0x9C, 0x9C, 0xFF},
    {0xFF, 0x7B, 0x7B, 0xFF}, {0xFF, 0x52, 0x52, 0xFF}, {0xFF, 0x21, 0x21, 0xFF}, {0xFF, 0, 0, 0xFF},
    {0xDE, 0, 0, 0xFF},       {0xBD, 0, 0, 0xFF},       {0x9C, 0, 0, 0xFF},       {0x73, 0, 0, 0xFF},
};

bool HasCrew(const StarShip* s) { return s && s->descriptor && s->descriptor->crew != 0; }

// The burst swells and ebbs as the life runs down from 36: 1, 2, 3, 2, then 1 piece a step. The
// last return serves lives outside 11 to 36; SpawnExplosionDebris unhooks itself at 11.
int DebrisCount(int life)
{
    if (life >= 34 && life <= 36)
        return 1;
    if (life >= 31 && life <= 33)
        return 2;
    if (life >= 19 && life <= 30)
        return 3;
    if (life == 17 || life == 18)
        return 2;
    if (life >= 11 && life <= 16)
        return 1;
    return 3;
}

// Corrects by one span at most, so v must lie less than a span outside the arena: with a span of
// 1000, -30 becomes 970, but -1030 would stay negative.
int16_t WrapCoord(int32_t v, int32_t span)
{
    if (v < 0)
        v += span;
    else if (v >= span)
        v -= span;
    return int16_t(v);
}

bool IsCrewPod(const Element* x) { return (x->stateFlags & EF_CREW) && x->preprocess == CrewPodPreprocess; }

}  // namespace

void SilenceBattleMusic(void)
{
    if (g_dittyPlaying)
        StopGameMusic();
    g_dittyPlaying = 0;
    StopGameMusic();
}

void StopVictoryDitty(void)
{
    if (g_dittyPlaying)
        StopGameMusic();
    g_dittyPlaying = 0;
}

StarShip* GetVictoryShip(void) { return g_victoryShip; }
void ClearVictoryShip(void) { g_victoryShip = nullptr; }

// Only marks the ship; the ditty starts in ExplosionDeath, which clears the mark. A second ship
// queued before the next replacement gets the mark but not the place in g_victoryShip.
StarShip* QueueVictoryDitty(StarShip* ship)
{
    if (!ship)
        return nullptr;
    ship->statusFlags |= SHIP_PLAY_VICTORY_DITTY;
    if (!g_victoryShip)
        g_victoryShip = ship;
    return ship;
}

// The first ship element other than e with a mass below 12 settles the search. With mass 11 its
// owner is returned even without crew; with a smaller mass and no crew the answer is null, and
// later elements are not looked at.
StarShip* FindOtherLiveShip(Element* e)
{
    for (Element* x = FirstElement(); x; x = NextElement(x)) {
        if (!(x->stateFlags & EF_SHIP) || x == e || x->mass >= 12)
            continue;
        if (HasCrew(x->owner))
            return x->owner;
        return x->mass == 11 ? x->owner : nullptr;
    }
    return nullptr;
}

void CountShipLoss(Element* e)
{
    StarShip* s = e->owner;
    if (e->mass <= 10 && s && BattleShipsLeft[s->side & 1])
        --BattleShipsLeft[s->side & 1];
    if (CurrentActivity() == ACTIVITY_NONE && g_battleServices.markShipLostInPicker)
        g_battleServices.markShipLostInPicker(s);
}

int NoOtherDeadShip(StarShip* ship)
{
    for (Element* x = FirstElement(); x; x = NextElement(x))
        if (x->owner && x->owner != ship && x->owner->descriptor && x->owner->descriptor->crew == 0)
            return 0;
    return 1;
}

void OnShipDeath(Element* e)
{
    StarShip* s = e->owner;
    RememberMusicPosition();
    if (g_dittyPlaying)
        StopGameMusic();
    g_dittyPlaying = 0;
    StopGameMusic();
    // Without this, a ship that won a moment ago and now dies too would still have its ditty
    // started when the other ship's explosion ends.
    s->statusFlags &= uint16_t(~SHIP_PLAY_VICTORY_DITTY);
    BeginShipExplosion(e, 1);
    StarShip* o = FindOtherLiveShip(e);
    if (o) {
        o->statusFlags |= SHIP_PLAY_VICTORY_DITTY;
        if (!g_victoryShip)
            g_victoryShip = o;
    }
    CountShipLoss(e);
}

void BeginShipExplosion(Element* e, int withSound)
{
    ShipDescriptor* d = e->owner->descriptor;
    const bool drift = g_optExtended && !((g_playerControl[0] | g_playerControl[1]) & CONTROL_NETWORK);
    if (!drift)
        Velocity_clear(&e->velocity);
    // Draws exactly what is left, so the too-low test in DeltaShipEnergy cannot refuse it: with 20
    // left the delta is -20 and, unless a god mode holds the energy, 0 remains.
    DeltaShipEnergy(e, -int(d->energy));
    e->death = ExplosionDeath;
    e->lifeSpan = 36;
    e->target = nullptr;
    // Taking EF_DYING off and giving a new lifeSpan is how an element is kept going for another
    // stage.
    e->stateFlags = uint16_t((e->stateFlags & ~EF_DYING) | EF_NO_COLLIDE | EF_TIMED);
    e->preprocess = SpawnExplosionDebris;
    e->postprocess = UpdateCaptainStatus;
    if (withSound)
        QueueBattleSound(BattleSounds, 1, e);
}

void SpawnExplosionDebris(Element* e)
{
    const int life = e->lifeSpan;
    const int n = DebrisCount(life);
    // The hull vanishes at 21, while pieces go on appearing until 11.
    if (life == 21) {
        DisplayPrimitives[e->primIndex].kind = PRIM_NOT_DRAWN;
        e->stateFlags |= EF_MOVED;
    }
    if (life == 11)
        e->preprocess = nullptr;
    const int f = ResolutionFactor;
    for (int i = 0; i < n; ++i) {
        Element* x = AllocElement();
        if (!x)
            continue;
        AppendLink(&DisplayList, &x->link);
        x->side = NEUTRAL_SIDE;
        x->stateFlags = EF_NEW | EF_TIMED | EF_NO_COLLIDE;
        x->lifeSpan = 9;
        DisplayPrimitives[x->primIndex].kind = PRIM_STAMP;
        x->currentImages = BoomFrames;
        x->currentFrame = BoomFrames[0];
        x->preprocess = StepElementAnimation;
        const uint32_t r = GlobalRandom();
        // At factor 0 the offset is 0 to 28 in steps of 4, and about one piece in three is thrown
        // 32 further out. Low bits of 0x1234 give 4 * 4 = 16 and, being at most 0x54FF, add 32,
        // which makes 48.
        int32_t dist = 4 * int32_t((r & 7) << f);
        if ((r & 0xFFFF) <= 0x54FF)
            dist += 32 << f;
        const int angle = int((r >> 16) & 63);
        x->currentLocation.x = int16_t(e->currentLocation.x + VectorX(angle, dist));
        x->currentLocation.y = int16_t(e->currentLocation.y + VectorY(angle, dist));
        const uint32_t r2 = GlobalRandom();
        // One of five speeds, 0 to 4 times 128 at factor 0: a byte of 13 leaves 3, so 384.
        const int32_t speed = int32_t(((r2 >> 8) & 0xFF) % 5) << f << 7;
        const int a2 = int(r2 & 63);
        Velocity_setComponents(&x->velocity, VectorX(a2, speed), VectorY(a2, speed));
    }
}

void ExplosionDeath(Element* e)
{
    StarShip* s = e->owner;
    ShipDescriptor* d = s->descriptor;
    QueueBattleSound(nullptr, -1, nullptr);
    // Saved while the descriptor still exists, since NextShipDeath frees it before it hands s to
    // storeBattleShipCrew. A ship that fled can come through here with crew left.
    s->crew = d->crew;
    bool dittyStarted = false;
    for (Element* x = FirstElement(); x; x = NextElement(x)) {
        StarShip* q = x->owner;
        if (q == s) {
            // Crew pods merely lose their owner and stay in play; the ship's other elements are
            // hidden and end with their callbacks removed.
            x->owner = nullptr;
            if (!IsCrewPod(x)) {
                DisplayPrimitives[x->primIndex].kind = PRIM_NOT_DRAWN;
                x->preprocess = x->postprocess = x->death = nullptr;
                x->collision = nullptr;
                x->stateFlags = EF_DYING | EF_TIMED | EF_NO_COLLIDE;
                x->lifeSpan = 0;
            }
        } else if (q && (q->statusFlags & SHIP_PLAY_VICTORY_DITTY)) {
            if (q->descriptor)
                PlayGameMusic(q->descriptor->ditty, 0, 3);
            q->statusFlags &= uint16_t(~SHIP_PLAY_VICTORY_DITTY);
            g_dittyPlaying = 1;
            g_dittyMusic = q->descriptor ? q->descriptor->ditty : nullptr;
            dittyStarted = true;
        }
    }
    // Must follow the loop, which strips e along with the ship's other elements: e gets its owner
    // and callbacks back for the wait.
    e->death = NextShipDeath;
    e->preprocess = MuteBattleSounds;
    e->stateFlags = uint16_t((e->stateFlags & ~EF_DYING) | EF_TIMED | EF_NO_COLLIDE);
    DisplayPrimitives[e->primIndex].kind = PRIM_NOT_DRAWN;
    e->owner = s;
    // A winner that has died too waits 74 steps against 73, so it comes up after a loser whose
    // wait began in the same step. Without a ditty 2 steps do.
    e->lifeSpan = s == g_victoryShip ? 74 : dittyStarted ? 73 : 2;
}

void MuteBattleSounds(Element*) { QueueBattleSound(nullptr, -1, nullptr); }

void NextShipDeath(Element* e)
{
    StarShip* s = e->owner;
    bool ready;
    // The flag drops when this ditty's own stream ends, or at once when the winner has no ditty.
    if (g_dittyPlaying)
        g_dittyPlaying = g_dittyMusic && IsMusicStreamPlaying(g_dittyMusic) ? 1 : 0;
    if (g_dittyPlaying) {
        ready = false;
    } else {
        ready = !PlayerInput[0] || PlayerInput[0]->ops->battleEndReady(PlayerInput[0]);
        if (ready)
            ready = !PlayerInput[1] || PlayerInput[1]->ops->battleEndReady(PlayerInput[1]);
    }
    // Tries again in one step. Other dead ships that are waiting are held back so that they do not
    // overtake this one: a dead winner is kept at 2 or more against this element's 1.
    if (!ready) {
        e->stateFlags &= ~EF_DYING;
        e->lifeSpan = 1;
        if (!g_victoryShip) {
            for (Element* x = FirstElement(); x; x = NextElement(x))
                if (x != e && x->owner && x->owner->descriptor && x->owner->descriptor->crew == 0 &&
                    x->death == NextShipDeath && x->lifeSpan < e->lifeSpan)
                    x->lifeSpan = e->lifeSpan;
        } else if (g_victoryShip != s && g_victoryShip->descriptor && g_victoryShip->descriptor->crew == 0 &&
                   g_victoryShip->element && g_victoryShip->element->death == NextShipDeath &&
                   g_victoryShip->element->lifeSpan < 2) {
            g_victoryShip->element->lifeSpan = 2;
        }
        return;
    }
    g_victoryShip = nullptr;
    BeginShipChange();
    SilenceBattleMusic();
    StopAllEffectChannels();
    e->owner = nullptr;
    bool otherDead = false;
    // Another dead ship still has its own replacement ahead, so the battle music is left to the
    // last one.
    for (Element* x = FirstElement(); x; x = NextElement(x))
        if (x->owner && x->owner != s && x->owner->descriptor && x->owner->descriptor->crew == 0)
            otherDead = true;
    FreeShip(s->descriptor, 1, 1);
    s->descriptor = nullptr;
    EndDrawBatch();
    // Netplay peers leave the battle together, pick together and come back
    // together (without peers the synchronisations succeed at once).
    BattlePeers_clearBattleEndFrames();
    if (!BattlePeers_syncBetweenShips()) {
        ClearActivityFlags(IN_BATTLE);
        BeginDrawBatch();
        return;
    }
    // In an endless battle the ship keeps its species number. Otherwise the crew is stored before
    // the number is zeroed, while the hook can still tell which species it was.
    const bool endless = g_battleServices.isFleetEndless && g_battleServices.isFleetEndless(s->side);
    if (!endless) {
        if (g_battleServices.storeBattleShipCrew)
            g_battleServices.storeBattleShipCrew(s);
        s->speciesId = 0;
    }
    if (!ReplaceShip(s, s->side)) {
        if (BattleShipsLeft[0] && BattleShipsLeft[1])
            SetActivityFlags(CHECK_ABORT);
        else
            ClearActivityFlags(IN_BATTLE);
    } else if (!BattlePeers_syncInBattle()) {
        ClearActivityFlags(IN_BATTLE);
    } else if (!otherDead) {
        PlayBattleMusic(1);
    }
    EndShipChange();
    BeginDrawBatch();
}

void SpawnIonTrail(Element* e, int dx, int dy)
{
    StarShip* s = e->owner;
    Element* t = AllocElement();
    if (!t)
        return;
    const int a = FacingToAngle(s->facing) + 32;
    Rect bounds{};
    if (s->descriptor && s->descriptor->shipFrames[0])
        GetFrameBounds(s->descriptor->shipFrames[0], &bounds);
    // The lower edge of the ship's first image, at 4 world units a pixel: a corner at -10 and a
    // height of 24 give 4 * 14 = 56. The 32 added above is half the circle of 64, which puts the
    // trail behind the ship.
    const int32_t r = 4 * (bounds.corner.y + bounds.extent.height);
    InsertLink(&DisplayList, &t->link, DisplayList.head);
    t->thrustWait = 1;
    t->side = NEUTRAL_SIDE;
    t->stateFlags = EF_NEW | EF_TIMED | EF_NO_COLLIDE;
    t->lifeSpan = 1;
    t->cycleIndex = 0;
    BatchPrimitive& p = DisplayPrimitives[t->primIndex];
    if (ResolutionFactor == 2) {
        p.kind = PRIM_STAMPFILL;
        t->currentImages = StarsMiscFrames;
        t->currentFrame = StarsMiscFrames[0] ? GetFrameAt(StarsMiscFrames[0], 1) : nullptr;
    } else {
        p.kind = PRIM_POINT;
        t->currentImages = &StarsFrame;
        t->currentFrame = LastStarFrame();
    }
    p.colour = kIonTrailColors[0];
    // Drops the two low bits, leaving 16 directions, and wraps round the circle as well: 40 + 32 =
    // 72 becomes 8.
    const int am = a & 0x3C;
    t->currentLocation.x = int16_t(e->currentLocation.x + dx + VectorX(am, r));
    t->currentLocation.y = int16_t(e->currentLocation.y + dy + VectorY(am, r));
    // Life 0 leads straight to IonTrailDeath, which steps the colours. EF_PRE_DONE and the next
    // fields filled in below stand in for a preprocess pass.
    t->lifeSpan = 0;
    t->stateFlags |= EF_PRE_DONE;
    t->death = IonTrailDeath;
    t->owner = s;
    t->nextLocation = t->currentLocation;
    t->nextFrame = t->currentFrame;
    t->nextImages = t->currentImages;
}

void IonTrailDeath(Element* t)
{
    const uint8_t was = t->cycleIndex++;
    // On the last colour EF_DYING stays set and the element goes; before that it is revived for
    // thrustWait more steps.
    if (was == 11)
        return;
    DisplayPrimitives[t->primIndex].colour = kIonTrailColors[t->cycleIndex];
    t->lifeSpan = t->thrustWait;
    t->stateFlags &= ~EF_DYING;
    t->stateFlags |= EF_MOVED;
}

// thrustWait counts the pulses still to come and also sets the pace: a colour is held ((thrustWait
// - 1) >> 1) + 1 steps, 3 for 5 and 1 for 1, so the flashing quickens. At 0 the ship leaves on the
// palest colour, halfway through a pulse. turnWait must start at 1 or more, as it is lowered
// before the test.
void FleePreprocess(Element* e)
{
    if (--e->turnWait == 0) {
        const uint8_t c = e->thrustWait;
        ++e->cycleIndex;
        BatchPrimitive& p = DisplayPrimitives[e->primIndex];
        bool warpOut = false;
        if (e->cycleIndex == 20) {
            e->cycleIndex = 0;
            p.colour = kFleeFlashColors[0];
            e->thrustWait = uint8_t(c - 1);
            e->turnWait = uint8_t(c - 1 != 0 ? ((c - 2) >> 1) + 1 : 1);
        } else {
            p.colour = kFleeFlashColors[e->cycleIndex];
            if (c != 0)
                e->turnWait = uint8_t(((c - 1) >> 1) + 1);
            else if (e->cycleIndex == 10)
                warpOut = true;
            else
                e->turnWait = 1;
        }
        if (warpOut) {
            e->preprocess = WarpInPreprocess;
            e->postprocess = nullptr;
            e->death = ExplosionDeath;
            e->lifeSpan = 16;
            // Zero hitPoints tell WarpInPreprocess that the ship is leaving: it does not turn
            // solid again, and its images run forward from where it is. The descriptor's crew is
            // not touched.
            e->hitPoints = 0;
            p.kind = PRIM_NOT_DRAWN;
            e->stateFlags |= EF_NO_COLLIDE | EF_MOVED | EF_TIMED;
        }
    }
    if (e->owner)
        e->owner->statusFlags &= uint16_t(~SHIP_INPUT_MASK);
    AnimateCaptain(e);
}

// Serves both the hidden ship and its images. The ship starts an image when new and while its life
// is above 14; an image then makes the next one a step further along the facing and drops this
// callback, leaving itself to fade in IonTrailDeath.
void WarpInPreprocess(Element* e)
{
    StarShip* s = e->owner;
    const int32_t step = 160 << ResolutionFactor;
    if (e->stateFlags & EF_SHIP) {
        if (e->stateFlags & EF_NEW) {
            e->lifeSpan = 15;
            e->preprocess = WarpInPreprocess;
            e->postprocess = nullptr;
            DisplayPrimitives[e->primIndex].kind = PRIM_NOT_DRAWN;
            e->stateFlags |= EF_NO_COLLIDE | EF_MOVED | EF_TIMED;
        } else if (e->lifeSpan > 14) {
        } else if (e->lifeSpan == 1 && e->hitPoints != 0) {
            // The ship arrives: its collision stamp is set by hand at a quarter of world scale, it
            // stands still, and the ordinary ship callbacks take over.
            e->currentFrame = e->nextFrame = CollisionFrameOf(e->currentImages, e->currentFrame);
            DisplayPrimitives[e->primIndex].kind = PRIM_STAMP;
            e->collisionControl.stamp.origin =
                Point{int16_t(e->currentLocation.x >> 2), int16_t(e->currentLocation.y >> 2)};
            e->collisionControl.end = Point{int16_t(e->nextLocation.x >> 2), int16_t(e->nextLocation.y >> 2)};
            e->collisionControl.stamp.frame = CollisionFrameOf(e->nextImages, e->nextFrame);
            Velocity_clear(&e->velocity);
            e->stateFlags &= ~(EF_TIMED | EF_NO_COLLIDE);
            e->stateFlags |= EF_MOVED;
            e->preprocess = ShipPreprocess;
            e->postprocess = OnShipPostProcess;
            return;
        } else {
            return;
        }
    }
    // Once the arriving ship can collide, the chain of images ends. A leaving ship keeps
    // EF_NO_COLLIDE; its images are stripped in ExplosionDeath.
    if (s && s->element && !(s->element->stateFlags & EF_NO_COLLIDE)) {
        e->preprocess = nullptr;
        return;
    }
    Element* t = AllocElement();
    if (!t)
        return;
    AppendLink(&DisplayList, &t->link);
    t->side = NEUTRAL_SIDE;
    t->stateFlags = EF_NEW | EF_TIMED | EF_NO_COLLIDE;
    t->lifeSpan = 1;
    t->thrustWait = 1;
    t->cycleIndex = 0;
    DisplayPrimitives[t->primIndex].kind = PRIM_STAMPFILL;
    DisplayPrimitives[t->primIndex].colour = kIonTrailColors[0];
    t->currentFrame = e->currentFrame;
    t->currentImages = e->currentImages;
    t->currentLocation = e->currentLocation;
    const int a = s ? FacingToAngle(s->facing) : 0;
    const int32_t sx = VectorX(a & 0x3C, step), sy = VectorY(a & 0x3C, step);
    if (!(e->stateFlags & EF_SHIP)) {
        t->currentLocation.x = int16_t(t->currentLocation.x + sx);
        t->currentLocation.y = int16_t(t->currentLocation.y + sy);
        e->preprocess = nullptr;
    } else if (e->hitPoints != 0) {
        const ArenaSize arena = GetArenaSize();
        // An arriving ship's first image lies as many steps behind as the ship has life to close
        // the gap: with life 15 it is 14 steps, 2240 units at factor 0.
        const int32_t back = int32_t(e->lifeSpan) - 1;
        t->currentLocation.x = WrapCoord(e->currentLocation.x - back * sx, arena.width);
        t->currentLocation.y = WrapCoord(e->currentLocation.y - back * sy, arena.height);
    }
    t->preprocess = WarpInPreprocess;
    t->death = IonTrailDeath;
    t->owner = s;
}
