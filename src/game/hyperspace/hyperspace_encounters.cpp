/*
 * Creates, moves, fades and removes the alien groups around the flagship.
 * SpawnHyperspaceEncounters only queues a race with its sphere; UpdateHyperspaceEncounters later
 * gives the entry ships, a place and a display element, then steers it and drops it when it
 * strays. The element's callbacks run the fades and the contact with the flagship, while the
 * entry's appearCounter tells which phase it is in. On contact the element's target marks the
 * group, and DetachEncounterElements must run while the elements still exist, to bring that group
 * to the head of the queue.
 */
#include "game/hyperspace/hyperspace_encounters.h"

#include <cstdlib>

#include "core/options/option_globals.h"
#include "core/runtime/random.h"
#include "core/startup/startup_globals.h"
#include "game/battle/element.h"
#include "game/battle/starship.h"
#include "game/state/velocity.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_activity.h"
#include "game/state/game_globals.h"
#include "game/state/game_state.h"
#include "game/world/hyperspace_coords.h"
#include "game/hyperspace/hyperspace_flight.h"
#include "game/hyperspace/hyperspace_graphics.h"
#include "game/hyperspace/hyperspace_transition.h"
#include "game/state/star_data.h"
#include "graphics/drawing/drawing_api.h"
#include "graphics/frames/drawable.h"

namespace {

Encounter* First(void) { return EncounterOf(GlobData.encounterQueue.head); }
Encounter* Next(const Encounter* e) { return EncounterOf(e->link.succ); }

bool QueueHoldsRace(int race)
{
    for (Encounter* e = First(); e; e = Next(e))
        if (e->raceIndex == race)
            return true;
    return false;
}

Frame* EncounterSetFirst(void) { return g_hyperStarFrames ? GetFrameAt(g_hyperStarFrames, 0) : nullptr; }
// Counts k frames back from frame 0, wrapping round the end: with 200 frames, k = 1 gives 199. The
// outer remainder turns a result equal to the count into 0.
Frame* EncounterFrameBeforeFirst(int k)
{
    if (!g_hyperStarFrames)
        return nullptr;
    const int count = CountFrames(g_hyperStarFrames);
    return GetFrameAt(g_hyperStarFrames, uint16_t((count - k % count) % count));
}

// With the animated stars a group's fades run over twice the frames, and a
// steady group loops through frames 139..169 of the star frames.
constexpr uint16_t ANIM_FLEET_FIRST = 139, ANIM_FLEET_LAST = 169;
int FadeFrames(void) { return g_hyperStarsAnimated ? 2 * ENCOUNTER_FADE_FRAMES : ENCOUNTER_FADE_FRAMES; }

// Preprocess callback of a steady animated group. Frame 169 is followed by 139, and an element
// without a frame also starts at 139.
void LoopFleetFrames(Element* e)
{
    const uint16_t next = uint16_t((e->currentFrame ? e->currentFrame->index : ANIM_FLEET_LAST) + 1);
    e->nextFrame = GetFrameAt(g_hyperStarFrames, next > ANIM_FLEET_LAST ? ANIM_FLEET_FIRST : next);
    e->stateFlags |= EF_MOVED;
}

// The low four bits give the least number of ships and the high four the most, each ship in
// between joining at even odds. A value of 0x52 means two ships plus three tosses, so two to five.
void Compose(Encounter* E)
{
    const uint8_t c = EncounterComposition(E->raceIndex);
    const int lo = c & 15, hi = c >> 4;
    int n = lo;
    for (int i = 0; i < hi - lo; ++i)
        if (GlobalRandom() % 100 < 50)
            ++n;
    if (n > MAX_ENCOUNTER_SHIPS)
        n = MAX_ENCOUNTER_SHIPS;
    E->shipCount = uint8_t(n);
    const RaceFleet* r = GetRaceFleet(E->raceIndex);
    for (int i = 0; i < n; ++i) {
        E->ships[i].raceIndex = E->raceIndex;
        E->ships[i].crew = r ? r->crew : 0;
        E->ships[i].maxCrew = r ? r->maxCrew : 0;
        E->ships[i].maxEnergy = r ? r->maxEnergy : 0;
    }
}

// Draws places around the flagship until one lies in the group's sphere;
// false when none of the bounded tries did.
bool Place(Encounter* E, Point f)
{
    const int32_t sx = 2 * ElementAreaHalfWidth(), sy = 2 * ElementAreaHalfHeight();
    const uint32_t mx = uint32_t(sx & ~1), my = uint32_t(sy & ~1);
    const int64_t r2 = int64_t(E->sphereRadius) * E->sphereRadius;
    for (int tries = 0; tries < ENCOUNTER_PLACEMENT_TRIES; ++tries) {
        // One random number serves both axes, its low half for x and its high half for y.
        const uint32_t r = GlobalRandom();
        int32_t x = f.x - sx / 2 + int32_t((r & 0xFFFF) % mx);
        int32_t y = f.y - sy / 2 + int32_t((r >> 16) % my);
        // Clamped to the map before the sphere test, so the place tested is exactly the place
        // stored.
        x = x < 0 ? 0 : x > 9999 ? 9999 : x;
        y = y < 0 ? 0 : y > 9999 ? 9999 : y;
        const int64_t dx = x - E->sphereX, dy = y - E->sphereY;
        if (dx * dx + dy * dy <= r2) {
            E->x = int16_t(x);
            E->y = int16_t(y);
            E->logX = UniverseToLogX(x);
            E->logY = UniverseToLogY(y);
            return true;
        }
    }
    return false;
}

// The sign of appearCounter picks the state: positive fades in from that many frames before the
// first, negative fades out, and 0 is steady at once. The element starts undrawn and without
// collision; UpdateHyperspaceEncounters reveals it once it is near enough.
void MakeElement(Encounter* E)
{
    Element* e = AddHyperspaceElement(PackUniversePoint(E->x, E->y));
    // With no element to be had, E->element stays null, and the next update tries again with the
    // ships and place already chosen.
    if (!e)
        return;
    const int c = E->appearCounter;
    if (c != 0) {
        const int k = std::min(std::abs(c), FadeFrames());
        if (c < 0)
            e->hitPoints = 1;
        e->currentFrame = EncounterFrameBeforeFirst(k);
        e->death = EncounterFadeStep;
    } else if (g_hyperStarsAnimated) {
        e->preprocess = LoopFleetFrames;
        // The 31 possible values cover 139 to 169, so groups do not all loop in step.
        e->currentFrame = GetFrameAt(g_hyperStarFrames, uint16_t(ANIM_FLEET_FIRST + GlobalRandom() % 31));
    } else {
        e->currentFrame = EncounterFrameBeforeFirst(1);
    }
    e->turnWait = 1;
    e->collision = EncounterCollision;
    ApplyElementNextState(e);
    e->collisionControl.stamp.frame = LastAmbientFrame();
    DisplayPrimitives[e->primIndex].kind = PRIM_NOT_DRAWN;
    e->stateFlags |= EF_NO_MOTION | EF_NO_COLLIDE;
    InsertLink(&DisplayList, &e->link, DisplayList.tail);
    E->element = e;
}

// Turns the group towards the flagship in sixteenths of a circle. A moving group already on course
// keeps its velocity; otherwise the new velocity replaces this frame's step in vx and vy.
void Steer(Encounter* E, Element* e, Point f, int16_t* vx, int16_t* vy)
{
    const int h0 = (e->velocity.travelAngle + 2) >> 2;
    const int g = (AngleFromDelta(f.x - E->x, f.y - E->y) + 2) >> 2;
    const int d = (h0 - g) & 15;
    if (d == 0 && (*vx || *vy))
        return;
    int h = h0;
    int32_t speed = EncounterSpeed(E->raceIndex);
    // Bit 3 of the difference means the goal lies at a higher heading. A gap of one or two
    // sixteenths is turned by one at full speed, a wider one by two at half speed. From heading 2
    // to goal 6, d is 12, so the group turns to 4 and slows down.
    if (d & 8) {
        if (((d + 2) & 15) > 4) {
            h += 2;
            speed /= 2;
        } else {
            h += 1;
        }
    } else {
        if (d + 2 > 4) {
            h -= 2;
            speed /= 2;
        } else {
            h -= 1;
        }
    }
    Velocity_setComponents(&e->velocity, (speed * SineOf(4 * h + 16)) >> 14, (speed * SineOf(4 * h)) >> 14);
    Velocity_advance(&e->velocity, vx, vy, 1);
    // Three frames pass before the next correction, so a chasing group turns in steps.
    e->thrustWait = 3;
}

// Moves and checks a steady group; false when it was removed.
bool MoveSteady(Encounter* E, Element* e, Point f)
{
    // Renewed each frame; without this the element would expire.
    e->lifeSpan = 1;
    int16_t vx, vy;
    Velocity_advance(&e->velocity, &vx, &vy, 1);
    if (e->thrustWait == 0 && !e->target)
        Steer(E, e, f, &vx, &vy);
    else if (e->thrustWait)
        --e->thrustWait;
    E->logX += vx;
    // The heading was worked out from star-map differences, while logY runs the other way, hence
    // the minus sign.
    E->logY -= vy;
    const Point p = ToStarMapPosition(E->logX, E->logY);
    E->x = p.x;
    E->y = p.y;
    // The margin of 100 lets a group wander a little beyond its sphere before it has to vanish.
    const int32_t R = E->sphereRadius + 100;
    const int32_t dx = std::abs(E->x - E->sphereX), dy = std::abs(E->y - E->sphereY);
    if (dx >= R || dy >= R || int64_t(dx) * dx + int64_t(dy) * dy >= int64_t(R) * R) {
        e->stateFlags |= EF_NO_COLLIDE;
        e->lifeSpan = 0;
        if (E->appearCounter != 0) {
            DropEncounter(E);
            return false;
        }
        // Ending the lifespan hands the element to the fade callback, which keeps it alive while
        // the frames run backwards, as the non-zero hitPoints demands.
        e->death = EncounterFadeStep;
        E->appearCounter = -1;
        e->hitPoints = 1;
        if (g_hyperStarsAnimated) {
            // The fade starts from the first frame whatever frame the loop
            // was on, and holds it a frame as a group steady from the
            // start does (one that materialised again has no wait left).
            e->preprocess = nullptr;
            e->currentFrame = e->nextFrame = EncounterSetFirst();
            e->turnWait = 1;
        }
    }
    return true;
}

}  // namespace

// Unlinks and frees the entry only. A caller walking the queue must have read the next entry
// first, and must see to any element that is still on display.
void DropEncounter(Encounter* E)
{
    RemoveLink(&GlobData.encounterQueue, &E->link);
    FreeLink(&GlobData.encounterQueue, &E->link);
}

void SpawnHyperspaceEncounters(void)
{
    const Point f = FlagshipUniversePosition();
    int race = 0;
    // The race number is the position in the queue, so it advances for skipped races too.
    for (QueueLink* l = GlobData.raceQueue.head; l && ActivityFlagsSet(IN_BATTLE); l = l->succ, ++race) {
        RaceFleet* fleet = LinkAs<RaceFleet>(l);
        if (fleet->strength == 0)
            continue;
        const bool noHome = g_optNoHQEncounters != 0;
        uint32_t chance = noHome ? 0 : EncounterSpawnChance(race);
        uint8_t flags = 0;
        uint32_t radius;
        const bool frenzy = GlobData.sis.extended && getGameState("TEMU_RAK_FRENZY");
        if (fleet->strength == INFINITE_FLEET) {
            // Wider than the map's diagonal of about 14,140, so an endless race can be met
            // anywhere.
            radius = 20000;
            if (race == 16) {
                chance = getGameState("STARBASE_AVAILABLE") == 0
                             ? 100
                             : uint16_t(getGameState("OMBERLUX_MULTIPLIER") * EncounterSpawnChance(race));
                if (noHome)
                    chance = 0;
                flags = ENCOUNTER_ONE_SHOT;
            } else if (race == 12 && !frenzy) {
                const bool broadcast = getGameState("USED_BROADCASTER") != 0;
                if ((GlobData.sis.fuel == 0 || broadcast) && getGameState("SORVANE_ANGER") <= 2) {
                    chance = broadcast ? 100 : 30;
                    flags = ENCOUNTER_ONE_SHOT;
                }
            }
            // An endless race gets no second group while one is still queued.
            if (QueueHoldsRace(race))
                chance = 0;
            if (chance == 100 && race == 12)
                setGameState("BROADCASTER_RESPONSE", 1);
        } else if (frenzy && race == 21 && getGameState("USED_BROADCASTER")) {
            // During the frenzy race 21 answers the broadcaster; race 12 is shut out of its own
            // answer above.
            setGameState("BROADCASTER_RESPONSE", 1);
            chance = 100;
            flags = ENCOUNTER_ONE_SHOT;
            radius = 20000;
        } else {
            // A strength of 100 gives a radius of 550, so a race's sphere shrinks with its losses.
            radius = uint32_t(fleet->strength) * 11 / 2;
        }
        const uint32_t dx = uint16_t(std::abs(f.x - fleet->locationX));
        const uint32_t dy = uint16_t(std::abs(f.y - fleet->locationY));
        const bool covers = (dx > dy ? dx : dy) < radius && dx * dx + dy * dy < radius * radius;
        // The draw is 0 to 99, so a chance of 0 yields no group and 100 is certain.
        if (!covers || (GlobalRandom() & 0xFFFF) % 100 >= chance)
            continue;
        QueueLink* link = AllocLink(&GlobData.encounterQueue);
        if (!link)
            continue;
        Encounter* E = EncounterOf(link);
        *E = Encounter{};
        // Ships, place and element stay empty here; the zero ship count is what makes the update
        // compose and place the group.
        E->raceIndex = uint8_t(race);
        E->sphereX = fleet->locationX;
        E->sphereY = fleet->locationY;
        E->sphereRadius = uint16_t(radius);
        E->encounterFlags = flags;
        AppendLink(&GlobData.encounterQueue, link);
    }
    // One pass uses up the broadcast, whether or not a group came of it.
    setGameState("USED_BROADCASTER", 0);
}

void UpdateHyperspaceEncounters(void)
{
    const Point f = FlagshipUniversePosition();
    const int fct = ResolutionFactor;
    const int32_t ax = ElementAreaHalfWidth(), ay = ElementAreaHalfHeight();
    const ArenaSize a = GetArenaSize();
    const bool quasi = getGameState("QUENDEL_SPACE_SIDE") >= 2;
    for (Encounter *E = First(), *next = nullptr; E; E = next) {
        // Read in advance, because the entry may be freed in this round.
        next = Next(E);
        Element* e = E->element;
        const bool fresh = !e;
        if (!e) {
            if (quasi) {
                DropEncounter(E);
                continue;
            }
            // Tested before the ship count: a group wiped out in battle also has no ships, and
            // would otherwise be composed afresh.
            if (E->encounterFlags & ENCOUNTER_MET) {
                E->encounterFlags &= uint8_t(~ENCOUNTER_MET);
                // Starts well above the number of fade frames, so the group stays hidden for a
                // while before it fades back in.
                E->appearCounter = g_hyperStarsAnimated ? 108 : 100;
                if ((E->encounterFlags & ENCOUNTER_ONE_SHOT) || E->shipCount == 0) {
                    DropEncounter(E);
                    continue;
                }
            } else if (E->shipCount == 0) {
                Compose(E);
                if (!Place(E, f)) {
                    DropEncounter(E);
                    continue;
                }
            }
            MakeElement(E);
            e = E->element;
            if (!e)
                continue;
        }
        if (fresh) {
            // made this frame: shown where it was placed
        } else if (e->death) {
            if (E->appearCounter != 0 && e->turnWait == 0)
                --E->appearCounter;
            // While the counter is still too high the wait is set again, which keeps
            // EncounterFadeStep from advancing the frame, and the element is not yet switched to
            // drawn.
            if (E->appearCounter > FadeFrames() - 1) {
                e->turnWait = 1;
            } else if (E->appearCounter == -FadeFrames()) {
                // Without its death callback nothing renews the element's life, so it goes by
                // itself after the entry is freed.
                e->death = nullptr;
                E->element = nullptr;
                DropEncounter(E);
                continue;
            } else {
                DisplayPrimitives[e->primIndex].kind = PRIM_STAMP;
            }
        } else if (!MoveSteady(E, e, f)) {
            continue;
        }
        const int32_t dx = E->x - f.x, dy = E->y - f.y;
        // Two limits apply: past the first the group lives on unseen and cannot be touched, past
        // the element area it is dropped.
        if (std::abs(dx) > (63 << fct) || std::abs(dy) > (50 << fct)) {
            e->stateFlags |= EF_NO_COLLIDE;
            if (std::abs(dx) > ax || std::abs(dy) > ay) {
                e->lifeSpan = 0;
                e->death = nullptr;
                E->element = nullptr;
                DropEncounter(E);
                continue;
            }
            DisplayPrimitives[e->primIndex].kind = PRIM_NOT_DRAWN;
        } else {
            e->nextLocation.x = int16_t(a.windowWidth * 16 - GlobData.sis.logX + E->logX);
            e->nextLocation.y = int16_t(a.windowHeight * 16 - GlobData.sis.logY + E->logY);
            // Entered when a group first appears or comes back into view. Current and next
            // location are made equal, and the collision path starts and ends at one point, so no
            // sweep from an old position can hit the flagship. A group still in its fade stays
            // untouchable.
            if ((e->stateFlags & EF_NO_COLLIDE) && E->appearCounter == 0) {
                e->currentLocation = e->nextLocation;
                DisplayPrimitives[e->primIndex].kind = PRIM_STAMP;
                if (!e->death) {
                    const Point p{int16_t(e->currentLocation.x >> 2), int16_t(e->currentLocation.y >> 2)};
                    e->collisionControl.stamp.origin = p;
                    e->collisionControl.end = p;
                    e->stateFlags &= uint16_t(~EF_NO_COLLIDE);
                }
            }
        }
        // On the radar's one scale, the stars': a group shows where it is
        // among them.
        if (FlagshipStatusContext && g_beaconFrames)
            AddRadarBlip(GetFrameAt(g_beaconFrames, BEACON_FLEET), RadarPosition(E->x, E->y, f));
    }
}

// Serves as a per-frame step hung on the element's death: clearing the dying flag and renewing the
// lifespan keep it alive until the callback is removed.
void EncounterFadeStep(Element* e)
{
    e->stateFlags &= uint16_t(~EF_DYING);
    e->lifeSpan = 1;
    if (e->turnWait) {
        --e->turnWait;
        return;
    }
    if (e->hitPoints) {
        e->nextFrame = GetPrevFrame(e->currentFrame);
    } else {
        Frame* f = GetNextFrame(e->currentFrame);
        // The fade-in ends one frame short of the first, which is the frame a steady group without
        // animation shows.
        if (f == EncounterSetFirst()) {
            e->death = nullptr;
            if (g_hyperStarsAnimated)
                e->preprocess = LoopFleetFrames;
        } else {
            e->nextFrame = f;
        }
    }
    e->stateFlags |= EF_MOVED;
    // Animated fades have twice the frames but step every frame instead of every second one, so
    // both kinds last about equally long.
    e->turnWait = g_hyperStarsAnimated ? 0 : 1;
}

void EncounterCollision(Element* self, Point*, Element* other, Point*)
{
    if (!(other->stateFlags & EF_SHIP) || !ActivityFlagsSet(IN_BATTLE))
        return;
    StartHyperspaceTransition(self->currentLocation.x, self->currentLocation.y, other, TRANSITION_ENCOUNTER);
    // Collisions are switched off for all groups, so that no second group can start another
    // transition while this one runs.
    for (Encounter* E = First(); E; E = Next(E))
        if (E->element)
            E->element->stateFlags |= EF_NO_KIN_COLLIDE | EF_NO_COLLIDE;
    // The target marks the met group for DetachEncounterElements and also stops MoveSteady from
    // steering it.
    self->target = FlagshipElement();
    Velocity_clear(&self->velocity);
}

// Clearing the pointers makes the next update treat the groups as having no element: it builds new
// ones for those it keeps, at their stored places.
void DetachEncounterElements(void)
{
    if (!GlobData.encounterQueue.pool)
        return;
    for (Encounter *E = First(), *next = nullptr; E; E = next) {
        next = Next(E);
        if (E->element && E->element->target) {
            RemoveLink(&GlobData.encounterQueue, &E->link);
            InsertLink(&GlobData.encounterQueue, &E->link, GlobData.encounterQueue.head);
        }
        E->element = nullptr;
    }
}
