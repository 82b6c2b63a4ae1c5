/*
 * Creates and animates the neutral bodies of the arena and loads planet, creature and orbit
 * resources. An asteroid turns through AsteroidPreprocess until AsteroidDeath puts short-lived
 * debris in its place, whose own death callback calls SpawnAsteroid, so the cycle repeats.
 * SpawnPlanet takes its picture from BattlePlanetFrames, which LoadBattlePlanetFrames has to fill
 * beforehand. Placement uses the shared random generator, and as both machines must draw the same
 * numbers, the count and order of draws matter.
 */
#include "game/battle/space_bodies.h"

#include <cstdio>

#include "core/options/option_globals.h"
#include "core/runtime/random.h"
#include "core/startup/startup_globals.h"
#include "game/battle/collision.h"
#include "game/battle/element.h"
#include "game/battle/space_graphics.h"
#include "game/battle/star_field.h"
#include "game/battle/starship.h"
#include "game/state/game_activity.h"
#include "game/state/game_globals.h"
#include "game/state/game_state.h"
#include "game/battle/player_input.h"
#include "graphics/files/gfx_resources.h"
#include "media/sound/sound_resources.h"
#include "game/state/kernel_globals.h"
#include "graphics/frames/drawable.h"

Frame* BattlePlanetFrames[3];

namespace {

// The two discarded draws still advance the shared generator, so dropping them would shift the
// numbers drawn later.
uint32_t ThirdDraw(void)
{
    GlobalRandom();
    GlobalRandom();
    return GlobalRandom();
}

// One span at most is added or taken off, so v must lie less than a span outside the range: with
// span 1000, 1200 becomes 200.
int16_t WrapInto(int32_t v, int32_t span)
{
    if (int16_t(v) < 0)
        v += span;
    else if (v >= span)
        v -= span;
    return int16_t(v);
}

}  // namespace

int16_t RandomArenaX(void) { return int16_t((ThirdDraw() % uint32_t(GetArenaSize().width)) & ~3u); }
int16_t RandomArenaY(void) { return int16_t((ThirdDraw() % uint32_t(GetArenaSize().height)) & ~3u); }

bool ObstaclesRemoved(void)
{
    return g_optMeleeObstacles != 0 && !((g_playerControl[0] | g_playerControl[1]) & 0x08);
}

Element* SpawnAsteroid(Element* dying)
{
    Element* a = AllocElement();
    if (!a) {
        // With no free element, the dying debris is hidden and kept for one more turn. Its death
        // callback is what leads here, so its next death tries the spawn again.
        if (dying) {
            dying->stateFlags &= ~EF_DYING;
            DisplayPrimitives[dying->primIndex].kind = PRIM_NOT_DRAWN;
            dying->lifeSpan = 1;
        }
        return nullptr;
    }
    a->side = NEUTRAL_SIDE;
    // With obstacles removed the asteroid starts out dying, but it is still filled in and linked,
    // and the random draws below are still made.
    a->stateFlags = ObstaclesRemoved() ? EF_DYING : EF_NEW;
    a->lifeSpan = 1;
    a->hitPoints = 1;
    a->mass = 3;
    DisplayPrimitives[a->primIndex].kind = PRIM_STAMP;
    const ArenaSize arena = GetArenaSize();
    // Bit 0 picks the axis and bit 1 the edge: r = 3 gives x = arena.width with a random y, r = 0
    // gives y = 0 with a random x.
    const uint32_t r = GlobalRandom();
    if (r & 1) {
        a->currentLocation.x = int16_t((r & 2) ? arena.width : 0);
        a->currentLocation.y = RandomArenaY();
    } else {
        a->currentLocation.x = RandomArenaX();
        a->currentLocation.y = int16_t((r & 2) ? arena.height : 0);
    }
    // Separate statements fix the order of the two draws, which C++ leaves open between function
    // arguments. The magnitude runs from 16 to 44 in steps of 4.
    const uint32_t r1 = GlobalRandom();
    const uint32_t r2 = GlobalRandom();
    Velocity_setVector(&a->velocity, int32_t((r1 & 7) * 4 + 16), int(r2));
    a->currentImages = AsteroidFrames;
    a->currentFrame = AsteroidFrames[0] ? GetFrameAt(AsteroidFrames[0], uint16_t(GlobalRandom() & 15)) : nullptr;
    const uint8_t spin = uint8_t(GlobalRandom() & 3);
    // The low seven bits of thrustWait keep the delay that turnWait counts down; bit 7, added
    // below, keeps the direction of rotation.
    a->turnWait = spin;
    a->thrustWait = spin;
    a->thrustWait = uint8_t(a->thrustWait + (GlobalRandom() & 0x80));
    a->preprocess = AsteroidPreprocess;
    a->collision = OnShipCollision;
    a->death = AsteroidDeath;
    AppendLink(&DisplayList, &a->link);
    return a;
}

void AsteroidPreprocess(Element* a)
{
    // With a delay of 2 the picture changes on every third call.
    if (a->turnWait) {
        --a->turnWait;
        return;
    }
    uint16_t n = uint16_t(GetFrameNumber(a->currentFrame));
    n = (a->thrustWait & 0x80) ? uint16_t(n - 1) : uint16_t(n + 1);
    const uint16_t index = ResolutionFactor == 2 ? uint16_t(n % 30) : uint16_t(n & 15);
    a->nextFrame = GetFrameAt(a->currentFrame, index);
    a->stateFlags |= EF_MOVED;
    a->turnWait = uint8_t(a->thrustWait & 0x7F);
}

void AsteroidDeath(Element* a)
{
    Element* b = AllocElement();
    // Without a free element there is no debris, and so no successor to this asteroid.
    if (!b)
        return;
    b->side = a->side;
    b->stateFlags = EF_NEW | EF_TIMED | EF_NO_COLLIDE;
    b->lifeSpan = 5;
    b->mass = 0;
    DisplayPrimitives[b->primIndex].kind = PRIM_STAMP;
    b->currentImages = AsteroidFrames;
    b->currentFrame =
        AsteroidFrames[0] ? GetFrameAt(AsteroidFrames[0], uint16_t(ResolutionFactor == 2 ? 29 : 16)) : nullptr;
    b->currentLocation = a->currentLocation;
    b->preprocess = StepElementAnimation;
    // Passing the debris itself lets SpawnAsteroid keep it for another try when no element is
    // free.
    b->death = [](Element* e) { SpawnAsteroid(e); };
    AppendLink(&DisplayList, &b->link);
}

void SpawnPlanet(void)
{
    Element* p = AllocElement();
    Point where{0, 0};
    if (p) {
        p->side = NEUTRAL_SIDE;
        p->lifeSpan = 2;
        p->hitPoints = 200;
        DisplayPrimitives[p->primIndex].kind = PRIM_STAMP;
        p->currentImages = BattlePlanetFrames;
        p->currentFrame = BattlePlanetFrames[0];
        Velocity_clear(&p->velocity);
        if (!ObstaclesRemoved()) {
            p->stateFlags = EF_NEW;
            p->postprocess = [](Element* e) { ApplyGravityWells(e); };
            p->collision = OnShipCollision;
            // Bounded: both machines draw the same numbers, so a fallback
            // after the last try is computed alike on both.
            for (int tries = 0; tries < 256; ++tries) {
                // Braces evaluate from left to right, so x takes its three draws before y does.
                // The planet is not linked into the display list until a place is settled.
                p->currentLocation = Point{RandomArenaX(), RandomArenaY()};
                if (!ApplyGravityWells(p) && !ElementOverlapsAny(p))
                    break;
            }
        } else {
            // The planet still exists without obstacles, but as a point that collides with
            // nothing, has no gravity callback and takes the first position drawn.
            p->stateFlags = EF_NEW | EF_NO_COLLIDE;
            DisplayPrimitives[p->primIndex].kind = PRIM_POINT;
            DisplayPrimitives[p->primIndex].colour = Color{0, 0, 0, 0};
            p->currentLocation = Point{RandomArenaX(), RandomArenaY()};
        }
        // The 200 hit points fit into eight bits; a value above 255 would be cut off here.
        p->mass = uint8_t(p->hitPoints);
        AppendLink(&DisplayList, &p->link);
        where = p->currentLocation;
    }
    if (GlobData.sis.extended && getGameState("XANDREL_PROTECTING_VALDECOR") != 0) {
        const ArenaSize a = GetArenaSize();
        const int16_t x = WrapInto(where.x + 1200, a.width);
        const int16_t y = WrapInto(where.y + 780, a.height);
        // SetStarPosition expects x in the low half and y in the high half. Going through uint16_t
        // keeps a negative x from filling the high half with ones.
        SetStarPosition(uint32_t(uint16_t(x)) | uint32_t(uint16_t(y)) << 16, 31);
    }
}

void LoadBattlePlanetFrames(uint8_t t)
{
    FreeBattlePlanetFrames();
    // 254 also has bit 7 set, so it must be tested before the slaveshield case. It fills slot 0
    // only; the free above leaves the other two null.
    if (t == 254) {
        const char* key = (GlobData.sis.extended && CurrentActivity() != ACTIVITY_FINAL_BATTLE)
                              ? "graphics.scenery"
                              : "planet.valdecor.final";
        BattlePlanetFrames[0] = GetFirstFrame(static_cast<Drawable*>(LoadGfxResource(key)));
        return;
    }
    // Types from 59 to 127 share the name at index 0, which keeps the table access in range.
    const char* name = (t & 0x80) ? "slaveshield" : (t < 59 ? PlanetTypeNames[t] : PlanetTypeNames[0]);
    static const char* const sizes[3] = {"large", "medium", "small"};
    for (int i = 0; i < 3; ++i) {
        char key[80];
        std::snprintf(key, sizeof key, "planet.%s.%s", name, sizes[i]);
        BattlePlanetFrames[i] = GetFirstFrame(static_cast<Drawable*>(LoadGfxResource(key)));
    }
}

Frame* LoadLifeFormFrames(int kind)
{
    char key[80];
    std::snprintf(key, sizeof key, "graphics.life.%d", kind);
    return GetFirstFrame(static_cast<Drawable*>(LoadGfxResource(key)));
}

AudioSample** LoadOrbitMusic(int n)
{
    char key[80];
    std::snprintf(key, sizeof key, "music.orbit%d", n + 1);
    return AcquireMusic(key);
}

int OrbitMusicVariantCount(void) { return g_remixPackLoaded ? 6 : 5; }

void FreeBattlePlanetFrames(void)
{
    // Each slot must own a separate drawable, because shared ones are not looked for as in
    // FreeFrameTriple. Clearing the slots makes a second call harmless.
    for (Frame*& f : BattlePlanetFrames) {
        if (f)
            DeleteDrawable(GetOwningDrawable(f));
        f = nullptr;
    }
}
