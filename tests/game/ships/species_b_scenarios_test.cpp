// Scenarios of the Omberlux, Kessik, Nuvari, Lyssane, Brogmash, Zibbit,
// Xandrel, Hollek, Ganz, Corvath and Fenlimbop ships, and the Tessarine
// blazer's drained-energy path.
#include <cmath>

#include "core/runtime/utils.h"
#include "game/battle/computer_pilot.h"
#include "game/ships/ship_modules.h"
#include "game/ships/ship_harness.h"

namespace species_b_scenarios_test {

namespace {

using SpeciesScenario = ShipBench;

// Sets up small scenes of one or two ships, rocks and shots, and calls their descriptor and
// element callbacks by hand. A typical test launches a ship at this centre, sets its status flags,
// energy and counters, runs preprocess or postprocess, and then reads the descriptor or the
// element found at the head or tail of the display list. No frame loop runs between the calls, so
// countdowns are stepped by the tests themselves. Tests with several cases rebuild the scene for
// each one, as ships and elements would otherwise pile up.
const Point kCentre{4000, 4000};

// There are 4 world units to a pixel: Offset(79, 0) is x = 4000 + 316 = 4316.
Point Offset(int dxPixels, int dyPixels)
{
    return Point{int16_t(kCentre.x + 4 * dxPixels), int16_t(kCentre.y + 4 * dyPixels)};
}

TEST_F(SpeciesScenario, OmberluxHarvestWithNothingInRangeCostsNothing)
{
    Element* e = Launch(Omberlux_init, 0, kCentre);
    ShipDescriptor* d = e->owner->descriptor;
    d->energy = 5;
    Rock(Offset(79, 0));  // just outside 78 pixels
    e->owner->statusFlags = SHIP_SPECIAL;
    d->postprocess(e);
    EXPECT_EQ(d->energy, 5);
    // A harvest that catches nothing must not start the wait either, so the special can be tried
    // again at once.
    EXPECT_EQ(e->owner->specialCounter, 0);
    EXPECT_TRUE(shipbench::g_shipSounds.empty());
}

TEST_F(SpeciesScenario, OmberluxHarvestTakesEveryRockInRangeForOneGain)
{
    Element* e = Launch(Omberlux_init, 0, kCentre);
    ShipDescriptor* d = e->owner->descriptor;
    d->energy = 0;
    Element* a = Rock(Offset(30, 0));
    Element* b = Rock(Offset(0, -70));
    Element* far = Rock(Offset(60, 60));  // 85 pixels away
    e->owner->statusFlags = SHIP_SPECIAL;
    d->postprocess(e);
    // Two rocks are caught, yet the energy rises by 20 once and a single sound is played.
    EXPECT_EQ(d->energy, 20);
    EXPECT_EQ(e->owner->specialCounter, d->specialWait);
    // A harvested rock ends its life and is also barred from colliding, so it cannot hit anything
    // before it is removed.
    EXPECT_EQ(a->lifeSpan, 0);
    EXPECT_EQ(b->lifeSpan, 0);
    EXPECT_NE(a->stateFlags & EF_NO_COLLIDE, 0);
    EXPECT_EQ(far->lifeSpan, 1);
    EXPECT_EQ(shipbench::g_shipSounds.size(), 1u);
}

TEST_F(SpeciesScenario, OmberluxReversesOnlyWhenThrustGoesDown)
{
    Element* e = Launch(Omberlux_init, 0, kCentre, 3);
    StarShip* s = e->owner;
    e->turnWait = e->thrustWait = 1;  // no turn, no speed step
    s->statusFlags = SHIP_THRUST;
    s->oldStatusFlags = 0;
    s->descriptor->preprocess(e);
    // Half of the 16 facings further on: 3 + 8 = 11.
    EXPECT_EQ(s->facing, 11);
    e->turnWait = e->thrustWait = 1;
    // Thrust was already down in the frame before, so this is no new press and the ship must not
    // swing back to 3.
    s->oldStatusFlags = SHIP_THRUST;
    s->descriptor->preprocess(e);
    EXPECT_EQ(s->facing, 11);
}

TEST_F(SpeciesScenario, TrialShotsOfThePilotDrawNoRandomNumbers)
{
    for (ShipModuleInit init : {Omberlux_init, Zibbit_init, Dravvi_init, Kessik_init, Fenlimbop_init, Hollek_init}) {
        // Rebuilds the bench for each ship, so the element count and random state come from this
        // case alone.
        TearDown();
        SetUp();
        Element* e = Launch(init, 0, kCentre);
        Element* enemy = Launch(Kessik_init, 1, Offset(0, -40));
        e->owner->weaponCounter = 4;  // a bolt in progress
        // The pilot fires trial shots just to judge them. One random number drawn there would
        // shift all later draws of the battle, and a leftover element or changed counter would
        // alter the real weapon.
        const uint32_t before = g_randomState;
        const int count = CountElements();
        TestWeaponHit(e, enemy, 0);
        EXPECT_EQ(g_randomState, before) << e->owner->descriptor->shipClass;
        EXPECT_EQ(CountElements(), count);
        EXPECT_EQ(e->owner->weaponCounter, 4);
    }
}

TEST_F(SpeciesScenario, KessikShotsStartAtTheirOffsetsAtFactorTwo)
{
    ResolutionFactor = 2;
    Element* e = Launch(Kessik_init, 0, kCentre, 0);
    ShipDescriptor* d = e->owner->descriptor;
    // Adds one step of velocity, its components divided by 32, to the location before measuring,
    // because the expected offsets hold for the position after that step.
    auto startDistance = [](const Element* m) {
        int32_t vx, vy;
        Velocity_getComponentsLong(&m->velocity, &vx, &vy);
        const int32_t x = m->currentLocation.x + (vx >> 5) - kCentre.x, y = m->currentLocation.y + (vy >> 5) - kCentre.y;
        return int(std::lround(std::sqrt(double(x) * x + double(y) * y)));
    };
    Element* out[MAX_WEAPON_ELEMENTS] = {};
    ASSERT_EQ(d->initWeapon(e, out), 1);
    ASSERT_NE(out[0], nullptr);
    // 59 pixels are 236 world units; the margin of 1 allows for rounding in the angle and the
    // shift.
    EXPECT_NEAR(startDistance(out[0]), 59 * 4, 1);
    // initWeapon returns the shot without linking it, so it can be freed directly. The torpedo is
    // different: postprocess puts it in the display list itself.
    FreeElement(out[0]);
    e->owner->statusFlags = SHIP_SPECIAL;
    d->postprocess(e);
    Element* torpedo = ElementOf(DisplayList.tail);
    ASSERT_NE(torpedo, e);
    EXPECT_NEAR(startDistance(torpedo), 71 * 4, 1);
    EXPECT_EQ(torpedo->stateFlags & EF_NO_KIN_COLLIDE, 0);  // it may hit its own ship
    // Only the torpedo is paid for, with 3 units. Calling initWeapon directly takes no energy.
    EXPECT_EQ(d->energy, 10 - 3);
}

TEST_F(SpeciesScenario, NuvariSpecialMovesSidewaysAndKeepsTheFacing)
{
    Element* e = Launch(Nuvari_init, 0, kCentre, 2);
    StarShip* s = e->owner;
    s->statusFlags = SHIP_SPECIAL;
    s->descriptor->preprocess(e);
    // The special alone gives no movement; it needs a turn key to choose the side.
    EXPECT_TRUE(Velocity_isZero(&e->velocity));
    s->statusFlags = SHIP_SPECIAL | SHIP_RIGHT;
    s->descriptor->preprocess(e);
    EXPECT_EQ(s->facing, 2);
    EXPECT_FALSE(Velocity_isZero(&e->velocity));
    // A quarter of the 16 facings to the right of 2 is 6, so the ship slides sideways while still
    // facing 2.
    EXPECT_EQ(e->velocity.travelAngle, FacingToAngle(6));
    EXPECT_EQ(e->turnWait, 1);
}

TEST_F(SpeciesScenario, LyssaneLureLeavesEveryVictimACrewMember)
{
    struct Case {
        int side;
        uint16_t crew;
        int pixels;
        uint16_t left;
        int god;
    };
    // The loss falls from 9 at the centre to 1 at 208 pixels and nothing at 209. It is cut short
    // so that one member remains: 5 - 9 would be below zero, so the result is 1.
    const Case cases[] = {
        {1, 20, 0, 11, 0},    // 9 at the centre
        {1, 5, 0, 1, 0},      // never the last one
        {1, 1, 0, 1, 0},      // a ship with 1 crew is left alone
        {0, 20, 0, 20, 0},    // the luring side is left alone
        {1, 20, 208, 19, 0},  // 1 at the edge
        {1, 20, 209, 20, 0},
        {1, 20, 0, 20, 2},    // a protected human side
        {1, 20, 0, 20, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.side << "/" << c.crew << "/" << c.pixels << "/" << c.god);
        TearDown();
        SetUp();
        g_optGodModes = c.god;
        g_playerControl[0] = 0x02;  // the Lyssane is flown by the computer
        Element* lyssane = Launch(Lyssane_init, 0, kCentre);
        Element* victim = Launch(Kessik_init, c.side, Offset(c.pixels, 0));
        victim->owner->descriptor->crew = c.crew;
        // Hit points are set along with the crew, so that the element and the descriptor agree.
        victim->hitPoints = c.crew;
        lyssane->owner->statusFlags = SHIP_SPECIAL;
        lyssane->owner->descriptor->postprocess(lyssane);
        Element* relay = ElementOf(DisplayList.tail);
        ASSERT_NE(relay->death, nullptr);
        // The special appends a relay element, and the crew is taken in its death callback.
        // Calling that here stands in for the end of its life.
        relay->death(relay);
        EXPECT_EQ(victim->owner->descriptor->crew, c.left);
        // The mode is global, so it is cleared after each case.
        g_optGodModes = 0;
    }
}

TEST_F(SpeciesScenario, BrogmashAfterburnerThrustsHardForOneCallAndLaysHiddenNapalm)
{
    Element* e = Launch(Brogmash_init, 0, kCentre, 4);
    StarShip* s = e->owner;
    ShipDescriptor* d = s->descriptor;
    s->statusFlags = SHIP_SPECIAL;
    s->oldStatusFlags = 0;
    d->preprocess(e);
    EXPECT_EQ(d->maxThrust, 28);
    EXPECT_EQ(d->thrustIncrement, 7);
    EXPECT_EQ(d->energy, 23);
    EXPECT_FALSE(Velocity_isZero(&e->velocity));
    // The napalm is put at the head of the list, ahead of the ship. It starts undrawn and unable
    // to collide, so it does not touch the ship that lays it.
    Element* napalm = FirstElement();
    ASSERT_NE(napalm, e);
    EXPECT_EQ(DisplayPrimitives[napalm->primIndex].kind, PRIM_NOT_DRAWN);
    EXPECT_NE(napalm->stateFlags & EF_NO_COLLIDE, 0);
    EXPECT_EQ(napalm->lifeSpan, 48);
    // Released at top speed: flagged beyond top speed.
    s->oldStatusFlags = SHIP_SPECIAL;
    s->statusFlags = SHIP_AT_MAX_SPEED;
    d->preprocess(e);
    EXPECT_NE(s->statusFlags & SHIP_BEYOND_MAX_SPEED, 0);
}

TEST_F(SpeciesScenario, ZibbitJumpsOnceAndStops)
{
    Element* e = Launch(Zibbit_init, 0, kCentre, 0);
    StarShip* s = e->owner;
    ShipDescriptor* d = s->descriptor;
    EXPECT_EQ(d->weaponRange, 16000);  // only its pilot rewrites it
    // A pending thrust wait holds the jump back: no movement, and the energy stays at 30.
    e->thrustWait = 1;
    s->statusFlags = SHIP_SPECIAL;
    d->preprocess(e);
    EXPECT_TRUE(Velocity_isZero(&e->velocity));
    EXPECT_EQ(d->energy, 30);
    e->thrustWait = 0;
    d->preprocess(e);
    EXPECT_EQ(d->energy, 29);
    EXPECT_EQ(s->specialCounter, 2);
    // Angles run to 64 for a full circle, so 32 is directly opposite facing 0.
    EXPECT_EQ(e->velocity.travelAngle, 32);  // straight back
    // The jump lasts for this one frame: postprocess clears both the velocity and the counter that
    // marks it.
    d->postprocess(e);
    EXPECT_EQ(s->specialCounter, 0);
    EXPECT_TRUE(Velocity_isZero(&e->velocity));
}

TEST_F(SpeciesScenario, XandrelLaunchesFightersThatCarryCrew)
{
    struct Case {
        uint16_t crew;
        int fighters;
    };
    // Each fighter takes one crew member. With 2 aboard, one fighter leaves and one member stays;
    // with 1 none may leave; with 10 the launch stops at two.
    for (const Case& c : {Case{2, 1}, Case{1, 0}, Case{10, 2}}) {
        SCOPED_TRACE(c.crew);
        TearDown();
        SetUp();
        Element* e = Launch(Xandrel_init, 0, kCentre);
        ShipDescriptor* d = e->owner->descriptor;
        d->crew = c.crew;
        e->hitPoints = c.crew;
        e->owner->statusFlags = SHIP_SPECIAL;
        const int before = CountElements();
        d->postprocess(e);
        EXPECT_EQ(CountElements() - before, c.fighters);
        EXPECT_EQ(d->crew, c.crew - c.fighters);
        if (c.fighters == 0)
            continue;
        EXPECT_EQ(e->owner->specialCounter, 9);
        // The tail holds the fighter launched last.
        Element* fighter = ElementOf(DisplayList.tail);
        EXPECT_EQ(fighter->stateFlags, EF_NEW | EF_NO_KIN_COLLIDE | EF_TIMED | EF_CREW);
        // Docking gives the crew member back with sound 3.
        shipbench::g_shipSounds.clear();
        Point p{0, 0};
        // The fighter meets the ship that launched it, which counts as docking and not as a hit.
        // For a crew of 10 the ship goes to 8 at launch and back to 9.
        fighter->collision(fighter, &p, e, &p);
        EXPECT_EQ(d->crew, c.crew - c.fighters + 1);
        ASSERT_EQ(shipbench::g_shipSounds.size(), 1u);
        EXPECT_EQ(shipbench::g_shipSounds[0].index, 3);
        EXPECT_EQ(fighter->lifeSpan, 0);
    }
}

TEST_F(SpeciesScenario, HollekShieldChargesEverySixthFrameAndAbsorbsHits)
{
    Element* e = Launch(Hollek_init, 0, kCentre);
    StarShip* s = e->owner;
    ShipDescriptor* d = s->descriptor;
    e->stateFlags |= EF_NEW;
    s->statusFlags = SHIP_SPECIAL;
    d->preprocess(e);  // raised: 1 energy, counter 12
    EXPECT_EQ(d->energy, 9);
    EXPECT_EQ(s->specialCounter, 12);
    EXPECT_EQ(e->lifeSpan, 2);
    EXPECT_EQ(DisplayPrimitives[e->primIndex].kind, PRIM_STAMPFILL);
    // The shield costs nothing at these five counts. The next unit is due at 6, six frames after
    // the counter was set to 12.
    for (uint8_t counter : {11, 10, 9, 8, 7}) {
        s->specialCounter = counter;
        d->preprocess(e);
    }
    EXPECT_EQ(d->energy, 9);
    s->specialCounter = 6;
    d->preprocess(e);
    EXPECT_EQ(d->energy, 8);
    // A timed weapon of damage 3 hits the raised shield: 3 energy next frame.
    Element* shot = Rock(Offset(5, 0));
    shot->stateFlags |= EF_TIMED;
    Point p{0, 0};
    e->collision(e, &p, shot, &p);
    // While the shield is up, lifeSpan also stores the damage absorbed: the 2 of a raised shield
    // plus 3 from the hit.
    EXPECT_EQ(e->lifeSpan, 2 + 3);
    s->specialCounter = 5;
    d->preprocess(e);
    // The 3 stored points are turned into energy: 8 + 3 = 11. Nothing is charged, because the
    // counter is 5.
    EXPECT_EQ(d->energy, 11);
    // Key released: the normal look.
    s->statusFlags = 0;
    d->preprocess(e);
    EXPECT_EQ(e->lifeSpan, 1);
    EXPECT_EQ(s->specialCounter, 0);
}

TEST_F(SpeciesScenario, GanzLimpetsSlowAShipDownToTheFloor)
{
    Element* ganz = Launch(Ganz_init, 0, kCentre);
    Element* victim = Launch(Kessik_init, 1, Offset(40, 0));
    ShipDescriptor* v = victim->owner->descriptor;
    ASSERT_EQ(v->thrustIncrement, 12);
    // Each limpet takes 1 from the increment of 12, so the eighth reaches the floor of 4 and the
    // last two change nothing.
    const uint16_t expectIncrement[] = {11, 10, 9, 8, 7, 6, 5, 4, 4, 4};
    for (uint16_t want : expectIncrement) {
        ganz->owner->statusFlags = SHIP_SPECIAL;
        // Counter and energy are renewed for every round, so each call really releases a limpet.
        ganz->owner->specialCounter = 0;
        ganz->owner->descriptor->energy = 40;
        ganz->owner->descriptor->postprocess(ganz);
        Element* limpet = ElementOf(DisplayList.tail);
        ASSERT_NE(limpet->collision, nullptr);
        Point p{0, 0};
        limpet->collision(limpet, &p, victim, &p);
        EXPECT_EQ(v->thrustIncrement, want);
        EXPECT_EQ(limpet->lifeSpan, 0);
    }
    // 2 * 4 = 8: the top speed follows the increment down.
    EXPECT_EQ(v->maxThrust, 8);  // twice the floor increment
    EXPECT_EQ(v->maneuverability, 0);
}

TEST_F(SpeciesScenario, GanzLimpetOnAShipWithoutSlimeFramesOnlyMarksNothing)
{
    Element* ganz = Launch(Ganz_init, 0, kCentre, 0, /*weaponFrames=*/0);
    Element* victim = Launch(Kessik_init, 1, Offset(40, 0));
    ganz->owner->statusFlags = SHIP_SPECIAL;
    ganz->owner->descriptor->postprocess(ganz);
    Element* limpet = ElementOf(DisplayList.tail);
    const uint32_t before = g_randomState;
    Point p{0, 0};
    limpet->collision(limpet, &p, victim, &p);
    // Without slime pictures there is no mark to pick, so no random number may be drawn. The
    // limpet still slows its victim, from 12 to 11.
    EXPECT_EQ(g_randomState, before);
    EXPECT_EQ(victim->owner->descriptor->thrustIncrement, 11);
}

TEST_F(SpeciesScenario, GanzEntranceByBattleKind)
{
    struct Case {
        uint16_t activity;
        uint8_t difficulty;
        bool moves;
    };
    // The difficulty belongs to global game state, so the whole record is kept and put back at the
    // end for the tests that follow.
    const DurUruru saved = GlobData.sis;
    // In an encounter the difficulty decides: the ship stays put at 0 and moves at 2. The other
    // two kinds of battle move it even at 0.
    for (const Case& c : {Case{ACTIVITY_ENCOUNTER, 0, false}, Case{ACTIVITY_ENCOUNTER, 2, true},
                          Case{ACTIVITY_NONE, 0, true}, Case{ACTIVITY_FINAL_BATTLE, 0, true}}) {
        SCOPED_TRACE(testing::Message() << c.activity << "/" << int(c.difficulty));
        TearDown();
        SetUp();
        ReplaceActivityWord(c.activity);
        GlobData.sis.difficulty = c.difficulty;
        Element* ganz = Launch(Ganz_init, 0, Point{200, 200});
        Element* enemy = Launch(Kessik_init, 1, kCentre);
        ganz->stateFlags |= EF_NEW;
        ganz->owner->descriptor->preprocess(ganz);
        // The entrance runs once: this preprocess takes itself out of the descriptor.
        EXPECT_EQ(ganz->owner->descriptor->preprocess, nullptr);
        // The ship starts at 200, 200, so a difference on either axis means it was moved.
        const bool moved = ganz->currentLocation.x != 200 || ganz->currentLocation.y != 200;
        EXPECT_EQ(moved, c.moves);
        EXPECT_EQ(ganz->target, nullptr);
        if (c.activity == ACTIVITY_FINAL_BATTLE) {
            // Pushed 1000 world units outward on both axes.
            EXPECT_GE(std::abs(ganz->currentLocation.x - enemy->currentLocation.x) +
                          std::abs(ganz->currentLocation.y - enemy->currentLocation.y),
                      1000);
        }
    }
    GlobData.sis = saved;
}

TEST_F(SpeciesScenario, CorvathShieldNeedsThreeEnergyAndChargesOncePerRaise)
{
    Element* e = Launch(Corvath_init, 0, kCentre);
    StarShip* s = e->owner;
    ShipDescriptor* d = s->descriptor;
    // One unit short of the price, so the shield stays down and the low energy flag is raised.
    d->energy = 2;
    s->statusFlags = SHIP_SPECIAL;
    d->preprocess(e);
    EXPECT_EQ(e->lifeSpan, 1);
    EXPECT_NE(s->statusFlags & SHIP_LOW_ENERGY, 0);
    d->energy = 3;
    s->statusFlags = SHIP_SPECIAL;
    d->preprocess(e);
    // Raising the shield sets the life to 11. It then counts down by 1 a frame, and 1 means the
    // shield is down.
    EXPECT_EQ(e->lifeSpan, 11);
    EXPECT_EQ(e->nextImages, d->specialFrames);
    // The 3 units are taken in postprocess, so the energy is read after this call.
    d->postprocess(e);
    EXPECT_EQ(d->energy, 0);
    // The shielded frames that follow charge nothing.
    s->statusFlags = 0;
    // Nine frames bring 11 down to 2, with the shield still up; the call after the loop makes it 1
    // and restores the ship's own pictures. The special counter is stepped here because no battle
    // loop does it.
    for (int frame = 0; frame < 9; ++frame) {
        if (s->specialCounter)
            --s->specialCounter;
        d->preprocess(e);
        d->postprocess(e);
    }
    EXPECT_EQ(d->energy, 0);
    EXPECT_EQ(e->lifeSpan, 2);
    d->preprocess(e);
    EXPECT_EQ(e->lifeSpan, 1);
    EXPECT_EQ(e->nextImages, d->shipFrames);
}

TEST_F(SpeciesScenario, FenlimbopTongueHurtsOnlyOnTheLickAndIsCutByAHit)
{
    Element* e = Launch(Fenlimbop_init, 0, kCentre);
    StarShip* s = e->owner;
    ShipDescriptor* d = s->descriptor;
    Element* target = Launch(Kessik_init, 1, Offset(0, -30));
    s->statusFlags = SHIP_SPECIAL;
    const int before = CountElements();
    d->postprocess(e);
    EXPECT_EQ(s->specialCounter, 6);
    EXPECT_EQ(CountElements() - before, 1);
    Element* first = ElementOf(DisplayList.tail);
    EXPECT_EQ(first->turnWait, 6);
    EXPECT_EQ(first->mass, 12);
    // The lick's frame: a hit does 12 damage and cuts the tongue.
    Point p{int16_t(target->nextLocation.x >> 2), int16_t(target->nextLocation.y >> 2)};
    const uint16_t crew = target->owner->descriptor->crew;
    first->collision(first, &p, target, &p);
    EXPECT_EQ(target->owner->descriptor->crew, crew - 12);
    EXPECT_EQ(s->specialCounter, 0);
    // The hit clears both the ship's counter and the segment's remaining length, so the tongue
    // stops growing.
    EXPECT_EQ(first->turnWait, 0);
    // A later frame of a new lick only touches.
    s->statusFlags = SHIP_SPECIAL;
    d->energy = d->maxEnergy;
    d->postprocess(e);
    Element* second = ElementOf(DisplayList.tail);
    ASSERT_EQ(second->turnWait, 6);
    // The lick hurts while the counter is at 6, its value in the frame of the press. At 5 the same
    // touch leaves the crew as it was.
    s->specialCounter = 5;
    second->collision(second, &p, target, &p);
    EXPECT_EQ(target->owner->descriptor->crew, crew - 12);
}

// The normal turn wait survives a blazer whose energy another ship drained
// after its pre-process: the saved wait is not overwritten by the blazer's.
TEST_F(SpeciesScenario, TessarineKeepsItsTurnWaitThroughADrainedBlazer)
{
    Element* e = Launch(Tessarine_init, 0, kCentre);
    StarShip* s = e->owner;
    ShipDescriptor* d = s->descriptor;
    // Noted before the switch, because the blazer form writes its own value of 1 into the same
    // field.
    const uint8_t normalTurn = d->turnWait;
    s->statusFlags = SHIP_SPECIAL;
    d->preprocess(e);  // switch to the blazer
    ASSERT_EQ(e->nextImages, d->specialFrames);
    d->postprocess(e);  // the frame of the switch
    EXPECT_EQ(d->turnWait, 1);
    d->energy = 0;  // drained after the pre-process
    d->postprocess(e);
    // The postprocess puts one unit back, so the ship is still a blazer after this frame despite
    // the drain.
    EXPECT_EQ(d->energy, 1);
    EXPECT_EQ(d->turnWait, 1);
    d->energy = 0;  // the regeneration takes the unit back
    // With no energy at preprocess the ship returns to its normal form, gets its own turn wait
    // back and is stopped.
    d->preprocess(e);
    EXPECT_EQ(e->nextImages, d->shipFrames);
    EXPECT_EQ(d->turnWait, normalTurn);
    EXPECT_TRUE(Velocity_isZero(&e->velocity));
}

}  // namespace

namespace {

// Runs the post-processing of every element added after `from` (as the
// display list does in one pass) and returns how many were added.
int RunChain(Element* from)
{
    int n = 0;
    // The next element is looked up after the current one's postprocess has run, so a segment
    // appended by that call is still reached in the same pass.
    for (Element* e = NextElement(from); e; e = NextElement(e)) {
        ++n;
        if (e->postprocess)
            e->postprocess(e);
    }
    return n;
}

void DropAfter(Element* from)
{
    // Looks up the successor of `from` afresh each time, since a freed element cannot be used to
    // find the next.
    while (Element* e = NextElement(from)) {
        RemoveElement(e);
        FreeElement(e);
    }
}

TEST_F(SpeciesScenario, OmberluxBoltGrowsAndShrinksOverItsSixteenFrames)
{
    Element* e = Launch(Omberlux_init, 0, kCentre);
    StarShip* s = e->owner;
    std::vector<int> chains;
    for (int w = 16; w >= 1; --w) {
        s->weaponCounter = uint8_t(w);
        s->descriptor->postprocess(e);
        chains.push_back(RunChain(e));
        DropAfter(e);
    }
    // The chain has 18 - w segments while the counter w runs from 16 to 9, and w + 1 from 8 to 1.
    // So it grows from 2 to 9, stays there for one more frame and shrinks back to 2.
    const std::vector<int> expected = {2, 3, 4, 5, 6, 7, 8, 9, 9, 8, 7, 6, 5, 4, 3, 2};
    EXPECT_EQ(chains, expected);
    Element* out[MAX_WEAPON_ELEMENTS] = {};
    s->weaponCounter = 0;  // the shot itself
    EXPECT_EQ(s->descriptor->initWeapon(e, out), 1);
    ASSERT_NE(out[0], nullptr);
    // The shot itself is a single segment: a turnWait of 0 means none are to follow.
    EXPECT_EQ(out[0]->turnWait, 0);
    FreeElement(out[0]);
}

TEST_F(SpeciesScenario, OmberluxHitShortensTheRestOfTheBolt)
{
    Element* e = Launch(Omberlux_init, 0, kCentre);
    StarShip* s = e->owner;
    Element* enemy = Launch(Kessik_init, 1, Offset(300, 300));
    // 18 - 10 = 8 segments. turnWait holds how many are still to come: 7 in the first, 6 in the
    // second.
    s->weaponCounter = 10;  // a chain of 1 + 7
    s->descriptor->postprocess(e);
    Element* first = ElementOf(DisplayList.tail);
    ASSERT_EQ(first->turnWait, 7);
    first->postprocess(first);
    Element* second = ElementOf(DisplayList.tail);
    ASSERT_EQ(second->turnWait, 6);
    Point p{0, 0};
    second->collision(second, &p, enemy, &p);
    EXPECT_EQ(second->turnWait, 0);
    // The hit on the second segment sets the counter to 1, the last step of the bolt, so the
    // frames that would have followed are lost as well.
    EXPECT_EQ(s->weaponCounter, 7 - 6);
    const int before = CountElements();
    second->postprocess(second);  // cut: no further segment
    EXPECT_EQ(CountElements(), before);
}

}  // namespace

}  // namespace species_b_scenarios_test
