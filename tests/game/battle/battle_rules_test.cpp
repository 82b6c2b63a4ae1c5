// The battle engine's rules on small arenas: elements and the display list,
// collisions against a pixel reference, damage, ships, weapons, the pilot's
// trial shot, and the bounded placements.
#include <gtest/gtest.h>

#include <random>

#include "battle_fixture.h"
#include "game/battle/computer_pilot.h"
#include "game/battle/damage.h"
#include "game/battle/weapon.h"
#include "graphics/frames/context.h"

namespace battle_rules_test {

namespace {

using battletest::BattleTest;
using battletest::Mask;

// Checks the engine's rules one call at a time. A case places bodies or ships, which the fixture
// also links into the display list, sets by hand the flags and next positions that a frame would
// have prepared, then calls one engine function and reads the elements, the list or the globals.
// Handlers capture nothing and so count through g_deaths or function statics, reset before use.
// Two scales meet here: element locations are four times the pixel coordinates in collisionControl
// and contact points, so 440 and 110 name the same place.
int g_deaths = 0;
void CountDeath(Element*) { ++g_deaths; }

TEST_F(BattleTest, ElementPoolHands150ElementsThenNothing)
{
    std::vector<Element*> got;
    while (Element* e = AllocElement())
        got.push_back(e);
    // The star field took no elements, only primitives.
    EXPECT_EQ(got.size(), DISPLAY_LIST_CAPACITY);
    // A fresh element's primitive is not drawn until its owner sets a kind. The primitives below
    // STAR_COUNT belong to the star field, so an element must not be given one of them.
    EXPECT_EQ(DisplayPrimitives[got[0]->primIndex].kind, PRIM_NOT_DRAWN);
    EXPECT_GE(got[0]->primIndex, STAR_COUNT);
    for (Element* e : got)
        FreeElement(e);
    EXPECT_NE(AllocElement(), nullptr);
}

TEST_F(BattleTest, NewElementWithNoLifeDiesAtOnceAndATimedOneLivesOneFrame)
{
    Mask* m = Solid(2, 2);
    g_deaths = 0;
    // Zero life on a new element means that its death handler runs, once, and the element is
    // unlinked within the same pass.
    Element* dead = Body(m, Point{400, 400}, 1, EF_NEW);
    dead->lifeSpan = 0;
    dead->death = CountDeath;
    Velocity_setComponents(&dead->velocity, 320, 0);
    Element* brief = Body(m, Point{4000, 4000}, 1, EF_NEW | EF_TIMED);
    brief->lifeSpan = 1;
    ProcessDisplayList(0);
    EXPECT_EQ(g_deaths, 1);
    EXPECT_EQ(CountLinks(&DisplayList), 1u) << "the dead element left the list in its frame";
    EXPECT_EQ(FirstElement(), brief);
    // The count goes from 1 to 0 during the first pass, but the element stays linked until the
    // next pass finds it at 0.
    EXPECT_EQ(brief->lifeSpan, 0);
    ProcessDisplayList(0);
    EXPECT_EQ(CountLinks(&DisplayList), 0u) << "a one-frame element is gone in the next";
}

TEST_F(BattleTest, ElementAddedByAPostProcessIsPreprocessedInTheSameFrame)
{
    Mask* m = Solid(2, 2);
    static Mask* s_mask;
    static Element* s_added;
    s_mask = m;
    s_added = nullptr;
    Element* parent = Body(m, Point{400, 400}, 1);
    parent->postprocess = [](Element* e) {
        // The parent's postprocess runs again in later passes; this check limits it to one new
        // element.
        if (s_added)
            return;
        s_added = AllocElement();
        s_added->mass = 1;
        s_added->lifeSpan = 5;
        s_added->stateFlags = EF_NEW;
        s_added->currentImages = s_mask->images;
        s_added->currentFrame = s_mask->images[0];
        // 2000 units to the side keeps the new element clear of its parent, so no collision takes
        // part in the result.
        s_added->currentLocation = Point{int16_t(e->currentLocation.x + 2000), 400};
        DisplayPrimitives[s_added->primIndex].kind = PRIM_STAMP;
        AppendLink(&DisplayList, &s_added->link);
    };
    ProcessDisplayList(0);
    ASSERT_NE(s_added, nullptr);
    // Both flags together show that an element appended in the middle of the pass went through its
    // whole frame: its first preprocess cleared EF_NEW and its postprocess was reached too.
    EXPECT_TRUE(s_added->stateFlags & EF_POST_DONE);
    EXPECT_FALSE(s_added->stateFlags & EF_NEW);
}

TEST_F(BattleTest, FinalBattleKeepsTwoCloseShipsAtZoomLevelOne)
{
    GameActivity.store(ACTIVITY_FINAL_BATTLE);
    Element* a = Ship(0, SPECIES_QUENDEL, Point{4000, 4000});
    Element* b = Ship(1, SPECIES_QUENDEL, Point{4200, 4000});
    a->stateFlags &= ~EF_NEW;
    b->stateFlags &= ~EF_NEW;
    // Without their preprocess the ships' own frame code stays out of it, and the two keep their
    // distance of 200 units for both passes.
    a->preprocess = b->preprocess = nullptr;
    ProcessDisplayList(0);
    EXPECT_EQ(g_spaceZoom, 1);
    // The positions are the same as before, so the change from level 1 to 0 comes from the
    // activity alone.
    GameActivity.store(ACTIVITY_NONE);
    ProcessDisplayList(0);
    EXPECT_EQ(g_spaceZoom, 0);
}

// Element collisions agree with a pixel reference: a shape sweeping right
// across a standing shape collides exactly when some pixel position of the
// sweep overlaps it.
TEST_F(BattleTest, SweepCollisionsAgreeWithAPixelReference)
{
    // A fixed seed gives the same 60 rounds on each run, so a failing round number can be
    // reproduced.
    std::mt19937 rng(7);
    int hits = 0, misses = 0;
    for (int round = 0; round < 60; ++round) {
        Mask shapes[2];
        for (Mask& s : shapes) {
            s.w = 2 + int(rng() % 10);
            s.h = 2 + int(rng() % 10);
            s.bits.resize(size_t(s.w * s.h));
            for (size_t i = 0; i < s.bits.size(); ++i)
                s.bits[i] = rng() % 3 != 0;
            // The corner pixel is always set, so no shape can come out empty.
            s.bits[0] = true;
        }
        Mask* a = Keep(shapes[0]);
        Mask* b = Keep(shapes[1]);
        const int bx = 100, by = 100;
        // The mover's row lies from 8 above to 7 below the standing shape's, so some sweeps pass
        // by without sharing a row.
        const int ay = by + int(rng() % 16) - 8;
        // The sweep starts with three empty columns between the shapes and ends between 6 pixels
        // before bx and 5 past it. A mover 2 wide starts at 95 and may end at 94; the reference
        // loop then takes no step and expects a miss, which is right for a shape still left of the
        // other.
        const int startX = bx - a->w - 3, endX = bx + int(rng() % 12) - 6;
        bool reference = false;
        for (int x = startX; x <= endX && !reference; ++x)
            for (int py = 0; py < a->h && !reference; ++py)
                for (int px = 0; px < a->w && !reference; ++px)
                    reference = a->at(px, py) && b->at(x + px - bx, ay + py - by);
        // The last round's bodies have to leave the list before the new pair is placed.
        ResetDisplayList();
        static int s_hits;
        s_hits = 0;
        Element* mover = Body(a, Point{int16_t(startX * 4), int16_t(ay * 4)}, 5);
        Element* still = Body(b, Point{int16_t(bx * 4), int16_t(by * 4)}, 5);
        mover->collision = [](Element* self, Point*, Element*, Point*) {
            ++s_hits;
            self->stateFlags |= EF_DYING;
        };
        still->collision = [](Element*, Point*, Element*, Point*) {};
        // The collision test is called here without a frame pass, so both bodies are marked as
        // already preprocessed, the state it is told to look for.
        mover->stateFlags |= EF_PRE_DONE;
        still->stateFlags |= EF_PRE_DONE;
        mover->nextLocation = Point{int16_t(endX * 4), int16_t(ay * 4)};
        // The end of the sweep is given in pixels and must name the same place as nextLocation,
        // which is four times as large.
        mover->collisionControl.end = Point{int16_t(endX), int16_t(ay)};
        TestElementCollisions(still, mover, 257, EF_PRE_DONE);
        // Only whether the shapes met is compared, not how often the handler ran.
        EXPECT_EQ(s_hits > 0, reference) << "round " << round;
        (reference ? hits : misses) += 1;
    }
    // Enough rounds of both kinds are required; a run of nothing but misses would agree with a
    // collision test that never fires.
    EXPECT_GT(hits, 5);
    EXPECT_GT(misses, 5);
}

TEST_F(BattleTest, CollisionsDoNotDependOnTheDrawingContext)
{
    Mask* m = Solid(4, 4);
    static int s_calls;
    // The count is reset once, before both passes, so it must read 1 after the pass without a
    // context and 2 after the one with it.
    s_calls = 0;
    for (int withContext = 0; withContext < 2; ++withContext) {
        ResetDisplayList();
        GraphicsContext* made = withContext ? CreateGraphicsContext() : nullptr;
        GraphicsContext* old = SetGraphicsContext(made);
        Element* a = Body(m, Point{400, 400}, 5, EF_PRE_DONE);
        Element* b = Body(m, Point{440, 400}, 5, EF_PRE_DONE);
        a->collision = [](Element* self, Point*, Element*, Point*) {
            ++s_calls;
            self->stateFlags |= EF_DYING;
        };
        // The move of 40 units is 10 pixels and ends exactly on b, so the solid shapes must meet.
        a->nextLocation = Point{440, 400};
        a->collisionControl.end = Point{110, 100};
        TestElementCollisions(b, a, 257, EF_PRE_DONE);
        // The old context is made current again before the new one is destroyed, so a destroyed
        // context is never left current.
        SetGraphicsContext(old);
        if (made)
            DestroyGraphicsContext(made);
        EXPECT_EQ(s_calls, withContext + 1) << (withContext ? "with" : "without") << " a current context";
    }
}

// One row of the pair table. A is the mover and carries the counting handler, B stands still;
// sameOwner gives both elements the same StarShip.
struct PairCase {
    const char* name;
    uint16_t flagsA, flagsB;
    uint8_t massA, massB;
    uint16_t lifeA, lifeB;
    bool sameOwner;
    bool collides;
};

TEST_F(BattleTest, WhichPairsCollide)
{
    // The rows mark where each rule stops. Two bodies of mass 0 pass through each other, but one
    // with mass is enough for a hit. Kin are spared only if both carry the flag. A new timed
    // element is skipped at a life of 30 but tested at a life of 1, since a one-frame laser has no
    // later frame to hit in.
    const PairCase cases[] = {
        {"plain pair", 0, 0, 5, 5, 1, 1, false, true},
        {"both mass 0", 0, 0, 0, 0, 1, 1, false, false},
        {"mass 0 against mass", 0, 0, 0, 5, 1, 1, false, true},
        {"kin, both flagged", EF_NO_KIN_COLLIDE, EF_NO_KIN_COLLIDE, 5, 5, 1, 1, true, false},
        {"kin, one flagged", EF_NO_KIN_COLLIDE, 0, 5, 5, 1, 1, true, true},
        {"new missile", EF_TIMED | EF_NEW, 0, 5, 5, 30, 1, false, false},
        {"new laser", EF_TIMED | EF_NEW, 0, 5, 5, 1, 1, false, true},
        {"other dying", 0, EF_DYING, 5, 5, 1, 1, false, false},
    };
    Mask* m = Solid(4, 4);
    // This owner stays empty: the pair rule needs only that both elements point to the same one.
    static StarShip s_owner;
    for (const PairCase& c : cases) {
        ResetDisplayList();
        static int s_calls;
        s_calls = 0;
        Element* a = Body(m, Point{400, 400}, c.massA, uint16_t(c.flagsA | EF_PRE_DONE));
        Element* b = Body(m, Point{440, 400}, c.massB, uint16_t(c.flagsB | EF_PRE_DONE));
        a->lifeSpan = c.lifeA;
        b->lifeSpan = c.lifeB;
        if (c.sameOwner)
            a->owner = b->owner = &s_owner;
        a->collision = [](Element* self, Point*, Element*, Point*) {
            ++s_calls;
            self->stateFlags |= EF_DYING;
        };
        a->nextLocation = Point{440, 400};
        a->collisionControl.end = Point{110, 100};
        TestElementCollisions(b, a, 257, EF_PRE_DONE);
        EXPECT_EQ(s_calls > 0, c.collides) << c.name;
    }
}

TEST_F(BattleTest, TwoElementsCreatedOnTopOfEachOtherAreBothDestroyed)
{
    Mask* m = Solid(6, 6);
    g_deaths = 0;
    // Both are new and share one place, so there is no earlier position where they stood apart and
    // no sweep to shorten.
    Element* a = Body(m, Point{4000, 4000}, 5, EF_NEW | EF_PRE_DONE);
    Element* b = Body(m, Point{4000, 4000}, 5, EF_NEW | EF_PRE_DONE);
    a->death = b->death = CountDeath;
    // No display list pass follows, so the two deaths counted below have to happen inside this
    // call.
    EXPECT_EQ(TestElementCollisions(b, a, 257, EF_PRE_DONE), EF_HIT);
    EXPECT_TRUE(a->stateFlags & EF_DYING);
    EXPECT_TRUE(b->stateFlags & EF_DYING);
    EXPECT_EQ(g_deaths, 2);
}

TEST_F(BattleTest, BounceOffThePlanetMovesOnlyTheLightBody)
{
    Mask* m = Solid(4, 4);
    Element* light = Body(m, Point{400, 400}, 5);
    // At mass 200 the planet must gain no velocity at all, not just a little, while the light
    // body's x speed of 320 turns negative.
    Element* planet = Body(m, Point{430, 400}, 200);
    Velocity_setComponents(&light->velocity, 320, 0);
    light->nextLocation = Point{404, 400};
    Bounce(light, planet);
    int32_t x, y;
    Velocity_getComponentsLong(&planet->velocity, &x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    Velocity_getComponentsLong(&light->velocity, &x, &y);
    EXPECT_LT(x, 0) << "pushed back, away from the planet";
}

TEST_F(BattleTest, StuckStationaryPairLosesItsMotionAndSeparates)
{
    Mask* m = Solid(4, 4);
    Element* a = Body(m, Point{400, 400}, 5, EF_STUCK);
    Element* b = Body(m, Point{400, 404}, 5, EF_STUCK);
    // The bodies are one pixel apart in y and move towards each other, so keeping these speeds
    // would press them further together.
    Velocity_setComponents(&a->velocity, 0, 40);
    Velocity_setComponents(&b->velocity, 0, -40);
    Bounce(a, b);
    for (Element* e : {a, b}) {
        int32_t x, y;
        Velocity_getComponentsLong(&e->velocity, &x, &y);
        // The way in was at 40, so reaching 120 takes a new speed rather than a reflected one. The
        // sum of both components is never less than the true speed, and 120 leaves room below 127
        // for rounding.
        EXPECT_GE(std::abs(x) + std::abs(y), 120) << "leaves at no less than 127/32 units a frame";
        EXPECT_TRUE(e->stateFlags & EF_STUCK);
        EXPECT_TRUE(e->stateFlags & EF_HIT);
    }
}

// One row of the damage table. The damage is an int so that a row can pass more than a byte holds,
// and dead means that the life span is 0 afterwards.
struct DamageCase {
    const char* name;
    uint8_t mass;
    uint16_t hitPoints;
    int damage;
    uint16_t hitPointsAfter;
    bool dead;
};

TEST_F(BattleTest, DamageToBodies)
{
    // The first row loses 300 - 256 = 44 of its 200 points and keeps 156. Damage equal to the hit
    // points is enough to destroy, and a body of mass 200 loses nothing however hard it is hit.
    const DamageCase cases[] = {
        {"300 as a byte is 44", 50, 200, 300, 156, false},
        {"planet unharmed", 200, 200, 50, 200, false},
        {"destroyed", 3, 1, 1, 0, true},
        {"exactly its hit points", 10, 10, 10, 0, true},
    };
    Mask* m = Solid(2, 2);
    for (const DamageCase& c : cases) {
        Element* e = Body(m, Point{400, 400}, c.mass);
        e->hitPoints = c.hitPoints;
        DoDamage(e, c.damage);
        EXPECT_EQ(e->hitPoints, c.hitPointsAfter) << c.name;
        EXPECT_EQ(e->lifeSpan == 0, c.dead) << c.name;
    }
}

// One row of the planet table: the crew before and after the hit, and the index of the expected
// sound in BattleSounds.
struct PlanetHitCase {
    uint16_t crew;
    uint16_t crewAfter;
    int sound;
};

TEST_F(BattleTest, ShipsHittingThePlanetLoseAQuarterOfTheirCrew)
{
    // The loss is a quarter rounded down, but at least one: 20 loses 5, 6 loses 1, 40 loses 10,
    // and 3 loses 1 because 3 / 4 is 0. The sound grows with the loss: 2 for one crew, 4 for five
    // and 5 for ten.
    const PlanetHitCase cases[] = {{20, 15, 4}, {3, 2, 2}, {6, 5, 2}, {40, 30, 5}};
    Mask* m = Solid(4, 4);
    Element* planet = Body(m, Point{400, 400}, 200);
    for (const PlanetHitCase& c : cases) {
        Element* ship = Ship(0, SPECIES_TESSARINE, Point{2000, 2000});
        ship->owner->descriptor->crew = c.crew;
        // The maximum is raised so that the row with 40 crew is a valid ship.
        ship->owner->descriptor->maxCrew = 42;
        ship->hitPoints = c.crew;
        // Placing a ship or an earlier row may have queued sounds; only the one from this hit
        // should be compared.
        g_queuedBattleSounds.clear();
        OnShipCollision(ship, nullptr, planet, nullptr);
        EXPECT_EQ(ship->hitPoints, c.crewAfter) << c.crew;
        EXPECT_EQ(ship->owner->descriptor->crew, c.crewAfter) << c.crew;
        EXPECT_EQ(SoundsOf(BattleSounds), std::vector<int>{c.sound}) << c.crew;
    }
}

TEST_F(BattleTest, AsteroidHittingThePlanetUsesItsHitPointsNotADescriptor)
{
    Mask* m = Solid(4, 4);
    Element* planet = Body(m, Point{400, 400}, 200);
    Element* asteroid = SpawnAsteroid(nullptr);
    ASSERT_NE(asteroid, nullptr);
    // The ship handler also serves asteroids, which have no owner, so it has to tell them apart
    // before it reaches for a descriptor.
    ASSERT_EQ(asteroid->owner, nullptr);
    OnShipCollision(asteroid, nullptr, planet, nullptr);
    // A quarter of one hit point is 0, raised to the least loss of 1, which is all the asteroid
    // has.
    EXPECT_EQ(asteroid->hitPoints, 0);
    EXPECT_EQ(asteroid->lifeSpan, 0) << "one hit point: the asteroid breaks up";
}

TEST_F(BattleTest, ThrustAtATopSpeedEqualToTheIncrementIsAlwaysTopSpeedAlongTheFacing)
{
    Element* e = Ship(0, SPECIES_QUENDEL, Point{4000, 4000});
    // The ship keeps its velocity from one facing to the next, so the step from 3 to 9 also shows
    // that old motion is replaced and not added to. A facing is four angle steps: 3 gives 12 and 9
    // gives 36.
    for (uint16_t facing : {0, 3, 9}) {
        e->owner->facing = facing;
        EXPECT_EQ(ThrustShip(e), SHIP_AT_MAX_SPEED);
        EXPECT_EQ(e->velocity.travelAngle, facing * 4);
    }
}

TEST_F(BattleTest, HoldingLeftAndRightTurnsLeft)
{
    Element* e = Ship(0, SPECIES_QUENDEL, Point{4000, 4000});
    StarShip* s = e->owner;
    e->stateFlags &= ~EF_NEW;
    // ShipPreprocess is called outside a frame, so the next image that a pass would have copied is
    // set by hand.
    e->nextFrame = e->currentFrame;
    e->nextImages = e->currentImages;
    s->facing = 5;
    s->inputBits = SHIP_LEFT | SHIP_RIGHT;
    ShipPreprocess(e);
    // Left lowers the facing. A result of 5 would mean that the keys cancel out, and 6 that right
    // wins.
    EXPECT_EQ(s->facing, 4);
}

TEST_F(BattleTest, WeaponWaitsForItsCounterAndItsEnergy)
{
    Element* e = Ship(0, SPECIES_TESSARINE, Point{4000, 4000});
    StarShip* s = e->owner;
    e->nextLocation = e->currentLocation;
    s->statusFlags = SHIP_WEAPON;
    // A shot is seen by the display list growing by one element.
    const unsigned before = CountLinks(&DisplayList);
    // A running counter blocks the shot and still ticks down, from 2 to 1.
    s->weaponCounter = 2;
    OnShipPostProcess(e);
    EXPECT_EQ(CountLinks(&DisplayList), before);
    EXPECT_EQ(s->weaponCounter, 1);
    s->weaponCounter = 0;
    // The counter is now free, but 1 energy is below the shot's cost of 3, so nothing is fired and
    // the flag is raised. With 10 the shot goes out and 7 is left.
    s->descriptor->energy = 1;
    OnShipPostProcess(e);
    EXPECT_EQ(CountLinks(&DisplayList), before);
    EXPECT_TRUE(s->statusFlags & SHIP_LOW_ENERGY);
    s->descriptor->energy = 10;
    OnShipPostProcess(e);
    EXPECT_EQ(CountLinks(&DisplayList), before + 1) << "a bubble";
    EXPECT_EQ(s->descriptor->energy, 7);
}

TEST_F(BattleTest, MissileHitTakesCrewPlaysItsSoundAndLeavesABlast)
{
    Element* ship = Ship(1, SPECIES_QUENDEL, Point{4000, 4000});
    ship->owner->descriptor->crew = ship->hitPoints = 10;
    ship->owner->descriptor->maxCrew = 10;
    // A hit without damage still ends the missile and leaves a blast, but takes no crew and plays
    // nothing. The crew goes from 10 to 6 and then stays at 6.
    for (int damage : {4, 0}) {
        MissileSpec spec{};
        spec.origin = Point{2000, 2000};
        spec.hitPoints = 1;
        spec.damage = uint16_t(damage);
        spec.lifeSpan = 10;
        spec.speed = 10;
        spec.images = BlastFrames;
        Element* w = SpawnMissile(&spec);
        AppendLink(&DisplayList, &w->link);
        const uint16_t crew = ship->hitPoints;
        g_queuedBattleSounds.clear();
        // The contact point is in pixels: 500 is the missile's origin of 2000 units.
        Point contact{500, 500};
        Element* blast = ResolveWeaponHit(w, &contact, ship);
        ASSERT_NE(blast, nullptr);
        EXPECT_EQ(blast->lifeSpan, 2);
        EXPECT_EQ(ship->hitPoints, crew - damage);
        EXPECT_EQ(SoundsOf(BattleSounds), damage ? std::vector<int>{4} : std::vector<int>{});
        EXPECT_TRUE(w->stateFlags & EF_DYING);
    }
}

TEST_F(BattleTest, LaserHitsInItsFirstFrameAndDiesOnlyAtItsNextPreprocess)
{
    Element* target = Ship(1, SPECIES_TESSARINE, Point{4000, 4000});
    target->stateFlags &= ~EF_NEW;
    ApplyElementNextState(target);
    // The target is marked as preprocessed by hand, since the collision test below looks only for
    // elements with that flag.
    target->stateFlags |= EF_PRE_DONE;
    LaserSpec spec{};
    spec.origin = Point{3600, 4000};
    // The beam runs from x 3600 to 4400 at the target's own height, so it crosses the ship at
    // 4000.
    spec.deltaX = 800;
    spec.side = 0;
    spec.facing = 4;
    spec.colour = Color{255, 255, 82, 255};
    Element* laser = SpawnLaser(&spec);
    AppendLink(&DisplayList, &laser->link);
    PreProcessElement(laser);
    const uint16_t crew = target->hitPoints;
    TestElementCollisions(FirstElement(), laser, 257, EF_PRE_DONE);
    EXPECT_LT(target->hitPoints, crew);
    EXPECT_TRUE(laser->stateFlags & EF_HIT);
    // The laser is marked as hit but not yet as dying, so it is still there for the rest of its
    // frame.
    EXPECT_FALSE(laser->stateFlags & EF_DYING);
}

TEST_F(BattleTest, TrialShotOfThePilotChangesNothingOutsideItsCopy)
{
    Element* shooter = Ship(0, SPECIES_QUENDEL, Point{4000, 4000});
    Element* target = Ship(1, SPECIES_TESSARINE, Point{4800, 4000});
    shooter->stateFlags &= ~EF_NEW;
    target->stateFlags &= ~EF_NEW;
    ApplyElementNextState(shooter);
    ApplyElementNextState(target);
    // The Quendel laser aims with TrackNearestEnemy, which draws a random
    // direction for a target straight behind.
    shooter->owner->facing = 12;
    // Everything a real shot would touch is noted first. The random state matters most: a draw
    // left behind by the pilot's trial would change all later draws of the battle.
    const uint32_t random = g_randomState;
    const StarShip ship = *shooter->owner;
    const unsigned elements = CountLinks(&DisplayList);
    TestWeaponHit(shooter, target, 0);
    EXPECT_EQ(g_randomState, random);
    EXPECT_EQ(shooter->owner->facing, ship.facing);
    EXPECT_EQ(shooter->target, nullptr);
    EXPECT_EQ(CountLinks(&DisplayList), elements);
    Element* probe = AllocElement();
    EXPECT_NE(probe, nullptr) << "the trial elements went back to the pool";
    FreeElement(probe);
}

TEST_F(BattleTest, PredictCollisionOfTwoBodiesAtRestApartIsZero)
{
    Mask* m = Solid(4, 4);
    Element* a = Body(m, Point{400, 400}, 5);
    Element* b = Body(m, Point{800, 400}, 5);
    // The bodies are 400 units apart and neither moves, so a longer look ahead must not produce a
    // hit; 0 means none.
    for (uint16_t frames : {1, 10, 500})
        EXPECT_EQ(PredictCollision(a, b, frames, 0), 0) << frames;
}

TEST_F(BattleTest, ShipWithoutCrewGetsNoPilotInput)
{
    Element* e = Ship(0, SPECIES_TESSARINE, Point{4000, 4000});
    // An enemy close by rules out the lack of a target as the reason for the empty input.
    Ship(1, SPECIES_QUENDEL, Point{4400, 4000});
    e->owner->descriptor->crew = 0;
    // The weapon bit from before must not be handed back: the result is 0, not the old input.
    e->owner->inputBits = SHIP_WEAPON;
    EXPECT_EQ(ShipIntelligence(nullptr, e->owner), 0);
}

TEST_F(BattleTest, ShipPlacementGivesUpAfterBoundedTriesAlikeOnEveryMachine)
{
    // A planet whose gravity well (255 pixels) covers the whole arena: no
    // place qualifies.
    Mask* m = Solid(4, 4);
    Body(m, Point{0, 0}, 200);
    // The random state is kept so that the second spawn can start from exactly the same point.
    const uint32_t seed = g_randomState;
    StarShip* s = AddBattleShip(0, SPECIES_QUENDEL, 0);
    ASSERT_EQ(SpawnShip(s), 1) << "the spawn ends";
    const uint32_t after = g_randomState;
    const Point place = s->element->currentLocation;
    // The same StarShip is spawned twice, so its first descriptor is released and cleared in
    // between.
    FreeShip(s->descriptor, 1, 1);
    s->descriptor = nullptr;
    // The same start gives the same draws and the same place.
    g_randomState = seed;
    ASSERT_EQ(SpawnShip(s), 1);
    // Equal random states after both spawns show that giving up took the same draws each time,
    // which keeps later random events alike too.
    EXPECT_EQ(g_randomState, after);
    EXPECT_EQ(s->element->currentLocation.x, place.x);
    EXPECT_EQ(s->element->currentLocation.y, place.y);
}

TEST_F(BattleTest, TrackNearestEnemyDropsADeadTargetOnceThenFindsANewOne)
{
    Element* hunter = Ship(0, SPECIES_QUENDEL, Point{4000, 4000});
    Element* dead = Ship(1, SPECIES_QUENDEL, Point{4400, 4000});
    Element* alive = Ship(1, SPECIES_TESSARINE, Point{4000, 3000});
    for (Element* e : {hunter, dead, alive})
        e->stateFlags &= ~EF_NEW, DisplayPrimitives[e->primIndex].kind = PRIM_STAMP;
    // The dead ship is still in the list and still the hunter's target, and at 400 units it is
    // nearer than the living one at 1000.
    dead->lifeSpan = 0;
    hunter->target = dead;
    uint16_t facing = 0;
    // The first call only lets go of the dead target: 0xFFFF means that no target was followed,
    // and the search waits for the next call.
    EXPECT_EQ(TrackNearestEnemy(hunter, &facing), 0xFFFF);
    EXPECT_EQ(hunter->target, nullptr);
    // The living ship lies straight up from the hunter, which is facing 0, so no turn is needed
    // and the result is 0.
    EXPECT_EQ(TrackNearestEnemy(hunter, &facing), 0) << "straight ahead";
    EXPECT_EQ(hunter->target, alive);
}

}  // namespace

}  // namespace battle_rules_test
