// Temurak saws and gas, the Bortaxi spark and drone, the Vyllix laser,
// tractor beam and satellites, driven through their callbacks.
#include "game/battle/computer_pilot.h"
#include "game/state/velocity.h"
#include "game/battle/weapon.h"
#include "game/ships/ship_fixture.h"
#include "game/ships/ship_modules.h"

namespace temurak_bortaxi_vyllix_test {

namespace {

using shiptest::ShipFixture;

// Takes the tail of the display list. The tests call it straight after a callback has appended
// something, because any further append changes the answer.
Element* LastElement(void) { return ElementOf(DisplayList.tail); }

// Empty subclasses: the shared set-up comes from ShipFixture, and the separate names group the
// tests by species.
class TemurakTest : public ShipFixture {};
class BortaxiTest : public ShipFixture {};
class VyllixTest : public ShipFixture {};

// Calls the ship's initWeapon directly, without going through ShipFrame, then sets the owner and
// links the new elements into the display list. Returns the first element, which the callers use
// as the shot.
Element* Fire(StarShip* s)
{
    // Cleared first, so a slot that initWeapon leaves unfilled reads as null and is skipped in the
    // loop.
    Element* out[MAX_WEAPON_ELEMENTS] = {};
    const int n = s->descriptor->initWeapon(s->element, out);
    EXPECT_GE(n, 1);
    for (int i = 0; i < n; ++i) {
        if (out[i]) {
            out[i]->owner = s;
            AppendLink(&DisplayList, &out[i]->link);
        }
    }
    return out[0];
}

// Holding the button for 20 frames must give one saw. One frame with the button up then allows a
// second.
TEST_F(TemurakTest, HoldingTheButtonFiresOneSaw)
{
    StarShip* s = AddShip(0, Temurak_init, Point{2000, 2000});
    for (int frame = 0; frame < 20; ++frame) {
        ShipFrame(s, SHIP_WEAPON);
        // Clears the new flag by hand, so that the following frames treat the ship as one already
        // in play.
        s->element->stateFlags &= uint16_t(~EF_NEW);
    }
    EXPECT_EQ(ElementsWith(s->descriptor->weaponFrames).size(), 1u);
    // This single frame without input is what separates the two shots; without it the count would
    // stay at one.
    ShipFrame(s, 0);
    // Eight frames are more than the Temurak's weapon wait of 6, so a wait still running from the
    // first shot cannot hide the second.
    for (int frame = 0; frame < 8; ++frame)
        ShipFrame(s, SHIP_WEAPON);
    EXPECT_EQ(ElementsWith(s->descriptor->weaponFrames).size(), 2u);
}

TEST_F(TemurakTest, NinthSawDiesWhileEightLive)
{
    StarShip* s = AddShip(0, Temurak_init, Point{2000, 2000});
    // The saws look at their owner's status, so the button must read as held while their
    // preprocess runs.
    s->statusFlags = SHIP_WEAPON;
    std::vector<Element*> saws;
    for (int i = 0; i < 9; ++i)
        saws.push_back(Fire(s));
    // The ship's preprocess has to run before the saws': they are counted as they are processed,
    // so the first eight stay and the ninth is over the limit.
    s->descriptor->preprocess(s->element);  // resets the count
    for (Element* saw : saws)
        saw->preprocess(saw);
    for (int i = 0; i < 8; ++i) {
        EXPECT_FALSE(saws[size_t(i)]->stateFlags & EF_DYING) << i;
        // A saw starts with 64. The held preprocess adds one to make up for the one that ageing
        // takes off per frame, and ageing does not run here, so 65 remains.
        EXPECT_EQ(saws[size_t(i)]->lifeSpan, 65) << i;  // held saws do not age
    }
    EXPECT_TRUE(saws[8]->stateFlags & EF_DYING);
    EXPECT_EQ(saws[8]->lifeSpan, 1);
}

// Follows one saw from launch through release to rest, then places the enemy at a chosen distance
// and checks whether the next step sends the saw after it.
TEST_F(TemurakTest, ReleasedSawHalvesItsLifeStopsAndHomesOnlyOnNearTargets)
{
    struct Case {
        int factor;
        int16_t enemyOffsetPixels;
        bool homes;
    };
    // The cases sit on both sides of the limit and show that it grows with the factor: between 200
    // and 230 pixels at factor 0, between 800 and 900 at factor 2.
    const Case cases[] = {{0, 200, true}, {0, 230, false}, {2, 800, true}, {2, 900, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.factor * 1000 + c.enemyOffsetPixels);
        ResetDisplayList();
        // The factor and the screen size are set together and before AddShip, so that the ships
        // load for this case. Factor 2 gives a screen of 1280 by 960.
        ResolutionFactor = c.factor;
        ScreenWidth = 320 << c.factor;
        ScreenHeight = 240 << c.factor;
        StarShip* s = AddShip(0, Temurak_init, Point{200, 200});
        StarShip* enemy = AddShip(1, Temurak_init, Point{200, 200});
        s->statusFlags = SHIP_WEAPON;
        Element* saw = Fire(s);
        ASSERT_EQ(saw->lifeSpan, 64);
        s->statusFlags = 0;
        // One frame in the order the saw needs: the ship clears the count first. Without that,
        // repeated steps of this single saw would add up as if there were many.
        auto step = [&] {
            s->descriptor->preprocess(s->element);  // the ship resets the saw count
            saw->preprocess(saw);
        };
        step();
        EXPECT_EQ(saw->lifeSpan, 33);  // halved, then the spin's +1
        // The limit of 40 steps keeps a saw that never comes to rest from hanging the test; the
        // assertion after the loop then reports it.
        for (int i = 0; i < 40 && !Velocity_isZero(&saw->velocity); ++i)
            step();
        ASSERT_TRUE(Velocity_isZero(&saw->velocity));
        enemy->element->currentLocation = saw->currentLocation;
        // A pixel is four world units here, so an offset of 200 pixels puts the enemy 800 units to
        // the right of the saw.
        enemy->element->currentLocation.x = int16_t(saw->currentLocation.x + 4 * c.enemyOffsetPixels);
        step();
        EXPECT_FALSE(saw->stateFlags & EF_DYING);
        int32_t vx, vy;
        Velocity_getComponentsLong(&saw->velocity, &vx, &vy);
        // Velocity components count in 1/32 of a unit, so the speed is 256 at factor 0 and 1024 at
        // factor 2. The check compares squares against half the full value, 32768 at factor 0,
        // which leaves room for rounding, while a resting saw gives 0.
        const int32_t speed = (8 << c.factor) * 32;
        EXPECT_EQ(vx * vx + vy * vy > speed * speed / 2, c.homes);
        EXPECT_EQ(saw->thrustWait, c.homes ? 4 : 0);
    }
}

TEST_F(TemurakTest, BrokenSawShowsFiveFramesAndCollidesNoMore)
{
    StarShip* s = AddShip(0, Temurak_init, Point{2000, 2000});
    StarShip* enemy = AddShip(1, Temurak_init, Point{2400, 2000});
    Element* saw = Fire(s);
    Point p{0, 0}, q{0, 0};
    Element* body = enemy->element;
    body->stateFlags |= EF_TIMED;  // a weapon-like body that outlasts the saw
    body->mass = 20;
    body->hitPoints = 50;
    // Calls the collision callback directly, so the two elements need not overlap. The saw must
    // survive it as a harmless remnant: not dying, flagged against further collisions, with five
    // frames left.
    saw->collision(saw, &p, body, &q);
    EXPECT_FALSE(saw->stateFlags & EF_DYING);
    EXPECT_TRUE(saw->stateFlags & EF_NO_COLLIDE);
    EXPECT_EQ(saw->lifeSpan, 5);
    EXPECT_EQ(GetFrameNumber(saw->nextFrame), 2);
}

TEST_F(TemurakTest, GasDoesThreeToShipsAndFiftyToAnythingElse)
{
    StarShip* s = AddShip(0, Temurak_init, Point{2000, 2000});
    StarShip* enemy = AddShip(1, Temurak_init, Point{4000, 2000});
    s->statusFlags = SHIP_SPECIAL;
    // The special is released from the ship's postprocess, which also takes the energy and starts
    // the wait of 9.
    s->descriptor->postprocess(s->element);
    std::vector<Element*> clouds = ElementsWith(s->descriptor->specialFrames);
    ASSERT_EQ(clouds.size(), 16u);
    EXPECT_EQ(s->descriptor->energy, 42 - 21);
    EXPECT_EQ(s->specialCounter, 9);
    Point p{0, 0}, q{0, 0};
    clouds[0]->collision(clouds[0], &p, enemy->element, &q);
    EXPECT_EQ(enemy->element->hitPoints, 42 - 3);
    // A neutral body with 60 hit points outlasts the 50 points of damage, so the exact amount can
    // be read from the 10 that remain.
    Element* rock = AllocElement();
    rock->hitPoints = 60;
    rock->lifeSpan = 1;
    rock->mass = 3;
    rock->side = NEUTRAL_SIDE;
    AppendLink(&DisplayList, &rock->link);
    clouds[1]->collision(clouds[1], &p, rock, &q);
    EXPECT_EQ(rock->hitPoints, 10);
}

TEST_F(BortaxiTest, HeldSparkKeepsFlyingAndShattersIntoEightShardsOnRelease)
{
    StarShip* s = AddShip(0, Bortaxi_init, Point{2000, 2000});
    s->statusFlags = SHIP_WEAPON;
    Element* spark = Fire(s);
    // Plays 120 frames by hand, more than the spark's life of 90. A held spark must regain in
    // preprocess what ageing takes, or it would have run out long before the end.
    for (int i = 0; i < 120; ++i) {
        spark->preprocess(spark);
        --spark->lifeSpan;  // the engine's ageing
    }
    EXPECT_EQ(spark->lifeSpan, 90);
    s->statusFlags = 0;
    spark->preprocess(spark);
    EXPECT_EQ(spark->lifeSpan, 1);
    // Gives the break-up a known position, against which the shards' starting points are checked.
    spark->nextLocation = Point{3000, 3000};
    ASSERT_NE(spark->postprocess, nullptr);
    spark->postprocess(spark);
    int shards = 0;
    for (Element* e = FirstElement(); e; e = NextElement(e)) {
        // Shards share the spark's picture set, so the spark itself has to be left out of the
        // count.
        if (e->currentImages == s->descriptor->weaponFrames && e != spark) {
            ++shards;
            EXPECT_EQ(GetFrameNumber(e->currentFrame), 1);
            EXPECT_EQ(e->lifeSpan, 10);
            // Shifting right by 5 turns 1/32 units into whole units per frame. A shard with vx 320
            // moves 10, so it must start at x 2990 to be at 3000 after one frame.
            int32_t vx, vy;
            Velocity_getComponentsLong(&e->velocity, &vx, &vy);
            // Started at the spark (one frame back along its course).
            EXPECT_EQ(e->currentLocation.x + (vx >> 5), 3000);
            EXPECT_EQ(e->currentLocation.y + (vy >> 5), 3000);
        }
    }
    EXPECT_EQ(shards, 8);
}

TEST_F(BortaxiTest, DroneDrainsAtMostTheEnemysEnergy)
{
    // The drain is capped at 10 and stops at zero: 4 and 10 both end at 0, while 25 keeps 15.
    // Energy is unsigned, so a plain subtraction from 4 would wrap round.
    const struct {
        uint8_t energy, left;
    } cases[] = {{4, 0}, {10, 0}, {25, 15}};
    for (const auto& c : cases) {
        ResetDisplayList();
        StarShip* s = AddShip(0, Bortaxi_init, Point{2000, 2000});
        StarShip* enemy = AddShip(1, Bortaxi_init, Point{3000, 2000});
        enemy->descriptor->energy = c.energy;
        s->statusFlags = SHIP_SPECIAL;
        s->specialCounter = 0;
        s->descriptor->postprocess(s->element);
        std::vector<Element*> drones = ElementsWith(s->descriptor->specialFrames);
        ASSERT_EQ(drones.size(), 1u);
        EXPECT_EQ(s->specialCounter, 1);
        // Launching the drone also marks the ship itself with EF_STUCK, besides setting the
        // counter to 1.
        EXPECT_TRUE(s->element->stateFlags & EF_STUCK);
        Point p{0, 0}, q{0, 0};
        drones[0]->collision(drones[0], &p, enemy->element, &q);
        EXPECT_EQ(enemy->descriptor->energy, c.left);
        EXPECT_EQ(drones[0]->thrustWait, 6);
    }
}

TEST_F(VyllixTest, LaserCyclesItsColoursWhileHeldAndRestartsAfterAPause)
{
    StarShip* s = AddShip(0, Vyllix_init, Point{2000, 2000});
    // Plays one frame and returns the index of the laser's colour, or -1 without fire or without a
    // match. The laser's death comes before the ship's postprocess.
    auto fireAndDie = [&](bool firing) -> int {
        s->statusFlags = firing ? SHIP_WEAPON : 0;
        int index = -1;
        if (firing) {
            Element* laser = Fire(s);
            const Color c = DisplayPrimitives[laser->primIndex].colour;
            const Color table[4] = {{189, 0, 0, 255}, {255, 24, 0, 255}, {255, 140, 0, 255}, {255, 24, 0, 255}};
            // Entries 1 and 3 have the same colour, so colour alone cannot tell them apart. The
            // laser's turnWait holds the next index, wrapping from 3 to 0, and settles which one
            // it is.
            for (int i = 0; i < 4; ++i)
                if (c.r == table[i].r && c.g == table[i].g && laser->turnWait == ((i + 1) & 3))
                    index = i;
            laser->death(laser);  // it dies in the next frame
        }
        s->descriptor->postprocess(s->element);
        return index;
    };
    // The death of the previous laser sets the index of the next one; the
    // post-process then clears the counter, so the step shows from the death.
    s->specialCounter = 0;
    Element* laser = Fire(s);
    EXPECT_EQ(laser->turnWait, 1);
    laser->death(laser);
    // The laser's death hands its turnWait to the ship's specialCounter, from which the next laser
    // takes its colour index. That is why the second laser carries 2.
    EXPECT_EQ(s->specialCounter, 1);
    Element* second = Fire(s);
    EXPECT_EQ(second->turnWait, 2);
    second->death(second);
    EXPECT_EQ(s->specialCounter, 2);
    s->descriptor->postprocess(s->element);  // a frame's end without fire
    EXPECT_EQ(s->specialCounter, 0);
    // With the counter back at 0, the cycle must begin again at the first colour.
    EXPECT_EQ(fireAndDie(true), 0);
}

TEST_F(VyllixTest, TractorWithoutTargetQueuesNoSound)
{
    StarShip* s = AddShip(0, Vyllix_init, Point{2000, 2000});
    s->statusFlags = SHIP_SPECIAL;
    s->descriptor->postprocess(s->element);
    EXPECT_EQ(CountSounds(1), 0);
    EXPECT_EQ(s->specialCounter, 0);

    // The special is still held from above, so the enemy's arrival is the one thing that changes
    // before the second postprocess.
    StarShip* enemy = AddShip(1, Vyllix_init, Point{3000, 2000});
    s->descriptor->postprocess(s->element);
    ASSERT_EQ(CountSounds(1), 1);
    // The sound belongs to the ship being pulled, not to the one that uses the beam.
    EXPECT_EQ(g_queuedBattleSounds.back().element, enemy->element);
    EXPECT_FALSE(Velocity_isZero(&enemy->element->velocity));
}

TEST_F(VyllixTest, SatelliteShootsOnlyWithinItsCircle)
{
    struct Case {
        int factor;
        int16_t dxPixels, dyPixels;
        bool fires;
    };
    // The diagonal cases tell a circle from a square. At factor 2, (200, 200) is about 283 pixels
    // away and out of reach, while (150, 150) is about 212 and within it. At factor 0, (60, 0) is
    // within reach but (50, 50), about 71 away, is not.
    const Case cases[] = {{2, 200, 200, false}, {2, 150, 150, true}, {0, 60, 0, true}, {0, 50, 50, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.factor * 1000 + c.dxPixels);
        ResetDisplayList();
        ResolutionFactor = c.factor;
        ScreenWidth = 320 << c.factor;
        ScreenHeight = 240 << c.factor;
        StarShip* s = AddShip(0, Vyllix_init, Point{4000, 4000});
        Element* timer = nullptr;
        s->descriptor->preprocess(s->element);
        // The ship's preprocess runs once and then removes itself. It leaves behind a timer
        // element, whose death creates the satellites.
        EXPECT_EQ(s->descriptor->preprocess, nullptr);
        // The timer is recognised by its death callback, so this search has to run before other
        // elements with such a callback are added.
        for (Element* e = FirstElement(); e; e = NextElement(e))
            if (e->death)
                timer = e;
        ASSERT_NE(timer, nullptr);
        EXPECT_EQ(timer->lifeSpan, 16);
        Element* target = AllocElement();
        target->side = 1;
        target->hitPoints = 5;
        target->mass = 3;
        target->lifeSpan = 1;
        DisplayPrimitives[target->primIndex].kind = PRIM_STAMP;
        InsertLink(&DisplayList, &target->link, DisplayList.head);
        timer->death(timer);
        std::vector<Element*> sats = ElementsWith(s->descriptor->specialFrames);
        ASSERT_EQ(sats.size(), 3u);
        Element* sat = sats[0];
        // The distance is set up between next locations, so the satellite's must be filled in
        // before the target is placed relative to it.
        sat->nextLocation = sat->currentLocation;
        target->nextLocation.x = int16_t(sat->nextLocation.x + 4 * c.dxPixels);
        target->nextLocation.y = int16_t(sat->nextLocation.y + 4 * c.dyPixels);
        sat->postprocess(sat);
        // The satellite does not shoot at once: its postprocess appends a helper element that
        // points back to it, and the helper's death decides whether to fire.
        Element* shooter = LastElement();
        ASSERT_EQ(shooter->target, sat);
        shooter->death(shooter);
        // A shot appends a laser, so the tail of the list is then a line. Without a shot the tail
        // must be something else, and the satellite's wait stays 0 instead of 2.
        EXPECT_EQ(DisplayPrimitives[LastElement()->primIndex].kind == PRIM_LINE, c.fires);
        EXPECT_EQ(sat->thrustWait, c.fires ? 2 : 0);
    }
}

}  // namespace

}  // namespace temurak_bortaxi_vyllix_test
