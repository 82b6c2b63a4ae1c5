// The Harnask kick and crew-for-energy special, the Earthling missiles and
// defence lasers, and the Gostrane cloak, driven through their callbacks.
#include "game/battle/computer_pilot.h"
#include "game/state/velocity.h"
#include "game/battle/weapon.h"
#include "game/ships/ship_fixture.h"
#include "game/ships/ship_modules.h"
#include "game/state/game_activity.h"
#include "game/state/game_state.h"
#include "game/state/lua_glue.h"

namespace harnask_earthling_gostrane_test {

namespace {

using shiptest::ShipFixture;

class HarnaskTest : public ShipFixture {};
class EarthlingTest : public ShipFixture {};
class GostraneTest : public ShipFixture {};

// Calls initWeapon directly, so no energy or waiting time comes into it. Only the first element
// made gets an owner and a place in the display list; the result is null if the weapon made none.
Element* Fire(StarShip* s)
{
    Element* out[MAX_WEAPON_ELEMENTS] = {};
    s->descriptor->initWeapon(s->element, out);
    if (out[0]) {
        out[0]->owner = s;
        AppendLink(&DisplayList, &out[0]->link);
    }
    return out[0];
}

// Squared, so that speeds can be compared without taking a root. The widening to 64 bits comes
// before each product, since a component above 46340 would already overflow 32 bits.
int64_t Speed2(const Element* e)
{
    int32_t vx, vy;
    Velocity_getComponentsLong(&e->velocity, &vx, &vy);
    return int64_t(vx) * vx + int64_t(vy) * vy;
}

TEST_F(HarnaskTest, RecoilAtFullSpeedStopsAtFourKicks)
{
    for (int factor : {0, 2}) {
        SCOPED_TRACE(factor);
        ResetDisplayList();
        ResolutionFactor = factor;
        // One kick in velocity units: 768 at factor 0 and 3072 at factor 2. The limit checked
        // below is four of them.
        const int32_t k = (6 << factor) * 128;
        StarShip* s = AddShip(0, Harnask_init, Point{2000, 2000}, 0);
        // Flying backwards (away from the facing) at twice the limit.
        Velocity_setComponents(&s->element->velocity, -VectorX(0, 8 * k), -VectorY(0, 8 * k));
        // The weapon bit with a full weaponCounter stands for a shot fired in this very frame.
        // SHIP_AT_MAX_SPEED is set beforehand so that the check below can see it cleared.
        s->statusFlags = uint16_t(SHIP_WEAPON) | uint16_t(SHIP_AT_MAX_SPEED);
        s->weaponCounter = s->descriptor->weaponWait;
        s->descriptor->postprocess(s->element);
        // A speed of 4 * k + 1 would square to 16 * k * k + 8 * k + 1, so the upper slack is just
        // under one unit of rounding. The lower bound, about 3.87 * k, shows that the ship is held
        // at the limit, not stopped.
        EXPECT_LE(Speed2(s->element), 16 * int64_t(k) * k + 2 * 4 * k);
        EXPECT_GE(Speed2(s->element), 15 * int64_t(k) * k);
        EXPECT_FALSE(s->statusFlags & SHIP_AT_MAX_SPEED);
        // Standing still, one kick.
        Velocity_clear(&s->element->velocity);
        // The weapon bit and weaponCounter are not set again; the second kick works from what the
        // first call left.
        s->descriptor->postprocess(s->element);
        EXPECT_NEAR(double(Speed2(s->element)), double(k) * k, 2.0 * k);
    }
}

TEST_F(HarnaskTest, CannonPushesShipsButNotPlanetMassBodies)
{
    StarShip* s = AddShip(0, Harnask_init, Point{2000, 2000}, 4);
    StarShip* enemy = AddShip(1, Harnask_init, Point{3000, 2000});
    Element* ball = Fire(s);
    Point p{0, 0}, q{0, 0};
    ball->collision(ball, &p, enemy->element, &q);
    EXPECT_GT(Speed2(enemy->element), 0);
    EXPECT_EQ(enemy->element->hitPoints, 14 - 6);

    Element* planet = AllocElement();
    planet->mass = 200;
    planet->hitPoints = 1;
    planet->lifeSpan = 1;
    planet->stateFlags = EF_SHIP;  // even a ship-flagged body of planet mass
    planet->owner = enemy;
    AppendLink(&DisplayList, &planet->link);
    // A fresh ball, so that nothing the first hit changed in the old one can explain the missing
    // push.
    Element* second = Fire(s);
    second->collision(second, &p, planet, &q);
    EXPECT_EQ(Speed2(planet), 0);
}

TEST_F(HarnaskTest, SpecialSparesTheLastCrewAndWantsRoomForEnergy)
{
    struct Case {
        uint16_t crew;
        uint8_t energy;
        bool trades;
    };
    // In order: a plain trade, 10 + 16 = 26; refused for the last crew member; refused because
    // energy is already 32; and 31 + 16 = 47, cut to 32.
    const Case cases[] = {{14, 10, true}, {1, 10, false}, {14, 32, false}, {2, 31, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.crew * 100 + c.energy);
        ResetDisplayList();
        StarShip* s = AddShip(0, Harnask_init, Point{2000, 2000});
        s->element->hitPoints = c.crew;
        // Crew is held in both the element and the descriptor, so both are set alike. AddShip
        // copies the descriptor for each ship, so no case alters the next.
        s->descriptor->crew = c.crew;
        s->descriptor->energy = c.energy;
        s->statusFlags = SHIP_SPECIAL;
        s->descriptor->preprocess(s->element);
        if (c.trades) {
            EXPECT_EQ(s->element->hitPoints, c.crew - 1);
            EXPECT_EQ(s->descriptor->energy, c.energy + 16 > 32 ? 32 : c.energy + 16);
            EXPECT_EQ(s->specialCounter, 30);
        } else {
            EXPECT_EQ(s->element->hitPoints, c.crew);
            EXPECT_EQ(s->descriptor->energy, c.energy);
            EXPECT_FALSE(s->statusFlags & SHIP_SPECIAL);
        }
    }
}

// At facing 4 the missile flies along one axis, so its whole speed lies in one component and can
// be compared exactly. It starts at 160, gains 16 a frame and reaches 320 in frame 10; four more
// frames show that it stays there.
TEST_F(EarthlingTest, MissileAcceleratesToItsTopSpeedAtFactorTwo)
{
    ResolutionFactor = 2;
    ScreenWidth = 1280;
    ScreenHeight = 960;
    StarShip* s = AddShip(0, Earthling_init, Point{8000, 8000}, 4);
    Element* m = Fire(s);
    ASSERT_EQ(Speed2(m), int64_t(160 * 32) * (160 * 32));
    m->nextFrame = m->currentFrame;
    for (int frame = 1; frame <= 14; ++frame) {
        --m->lifeSpan;  // the engine's ageing before the next pre-process
        m->preprocess(m);
        const int expected = frame <= 10 ? 160 + 16 * frame : 320;
        EXPECT_EQ(Speed2(m), int64_t(expected * 32) * (expected * 32)) << frame;
    }
}

// The special works in two steps: postprocess appends a trigger element, and the trigger's death
// callback fires. The ship 240 world units away and the missiles at about 144 and 253 are in
// range, the ship at 600 is not. Three lasers still cost one charge of 4 and one sound.
TEST_F(EarthlingTest, DefenceLasersPayOnceForEverythingInRange)
{
    StarShip* s = AddShip(0, Earthling_init, Point{4000, 4000});
    StarShip* enemy = AddShip(1, Earthling_init, Point{4000 + 4 * 60, 4000});
    (void)enemy;
    StarShip* far = AddShip(1, Earthling_init, Point{4000 + 4 * 150, 4000});
    (void)far;
    for (int i = 0; i < 2; ++i) {
        Element* missile = AllocElement();
        missile->side = 1;
        missile->nextLocation = Point{int16_t(4000 - 4 * 30 * (i + 1)), int16_t(4000 + 4 * 20)};
        DisplayPrimitives[missile->primIndex].kind = PRIM_STAMP;
        AppendLink(&DisplayList, &missile->link);
    }
    for (Element* e = FirstElement(); e; e = NextElement(e))
        e->nextLocation = e->stateFlags & EF_SHIP ? e->currentLocation : e->nextLocation;
    s->statusFlags = SHIP_SPECIAL;
    s->descriptor->postprocess(s->element);
    Element* trigger = ElementOf(DisplayList.tail);
    ASSERT_NE(trigger->death, nullptr);
    trigger->death(trigger);
    int lasers = 0;
    // The ships and missiles above are stamps, so the lasers can be told by their line primitives.
    for (Element* e = FirstElement(); e; e = NextElement(e))
        if (DisplayPrimitives[e->primIndex].kind == PRIM_LINE)
            ++lasers;
    EXPECT_EQ(lasers, 3);
    EXPECT_EQ(s->descriptor->energy, 18 - 4);
    EXPECT_EQ(s->specialCounter, 9);
    EXPECT_EQ(CountSounds(1), 1);
}

// The trigger is made even with no target near. Energy, waiting time and sound hang on finding
// one, not on pressing the button.
TEST_F(EarthlingTest, DefenceLasersWithNothingInRangeCostNothing)
{
    StarShip* s = AddShip(0, Earthling_init, Point{4000, 4000});
    AddShip(1, Earthling_init, Point{4000 + 4 * 150, 4000});
    s->statusFlags = SHIP_SPECIAL;
    s->descriptor->postprocess(s->element);
    Element* trigger = ElementOf(DisplayList.tail);
    trigger->death(trigger);
    EXPECT_EQ(s->descriptor->energy, 18);
    EXPECT_EQ(s->specialCounter, 0);
    EXPECT_EQ(CountSounds(1), 0);
}

TEST_F(GostraneTest, CloakFadesInAndFiringSnapsTowardTheTarget)
{
    StarShip* s = AddShip(0, Gostrane_init, Point{4000, 4000}, 0);
    StarShip* enemy = AddShip(1, Gostrane_init, Point{4000 + 400, 4000});
    // Moving down: four frames on it is 4 x 50 world units lower.
    Velocity_setComponents(&enemy->element->velocity, 0, 50 * 32);
    const BatchPrimitive& p = DisplayPrimitives[s->element->primIndex];
    s->statusFlags = SHIP_SPECIAL;
    s->descriptor->preprocess(s->element);
    EXPECT_EQ(p.kind, PRIM_STAMPFILL);
    EXPECT_EQ(p.colour.r, 255);
    s->statusFlags = 0;
    // The button is up, yet the fade runs on by itself to black.
    for (int frame = 0; frame < 5; ++frame)
        s->descriptor->preprocess(s->element);
    EXPECT_EQ(p.kind, PRIM_STAMPFILL);
    EXPECT_EQ(p.colour.r | p.colour.g | p.colour.b, 0);  // fully cloaked
    s->specialCounter = 0;
    s->statusFlags = SHIP_WEAPON;
    // With the lead, the target is 400 across and 200 down, about 27 degrees below the right. At
    // 22.5 degrees a facing that rounds to 5; aiming at its present place would give 4.
    s->descriptor->preprocess(s->element);
    // Toward (400, 200): angle about 1/8 below the right, facing 5.
    EXPECT_EQ(s->facing, 5);
    EXPECT_EQ(CountSounds(2), 1);
    // The firing frame counts as 1 and five more bring the stamp back, hence 6. The limit of 10
    // ends the loop if the fade never does.
    int frames = 1;
    s->statusFlags = 0;
    while (p.kind == PRIM_STAMPFILL && frames < 10) {
        s->descriptor->preprocess(s->element);
        ++frames;
    }
    EXPECT_EQ(p.kind, PRIM_STAMP);
    EXPECT_EQ(frames, 6);
}

}  // namespace

namespace {

// In an encounter with the probe story set, the computer Gostrane never
// cloaks; elsewhere, far from its enemy, it does.
TEST_F(GostraneTest, ProbeEncounterKeepsThePilotFromCloaking)
{
    StarShip* s = AddShip(0, Gostrane_init, Point{2000, 2000});
    StarShip* enemy = AddShip(1, Gostrane_init, Point{9000, 6000});
    auto judge = [&] {
        EvaluationRecord records[EVALUATION_COUNT] = {};
        for (EvaluationRecord& r : records)
            r.urgency = 0xFFFF;
        records[ENEMY_SHIP_INDEX].object = enemy->element;
        records[ENEMY_SHIP_INDEX].urgency = 40;
        s->inputBits = 0;
        // The copy is shallow: its owner is still s, so the pilot's buttons arrive in s->inputBits
        // while changes to the element itself are dropped.
        Element copy = *s->element;
        s->descriptor->intelligence(&copy, records, 4);
        return (s->inputBits & SHIP_SPECIAL) != 0;
    };
    EXPECT_TRUE(judge());
    luaVrn_init();
    luaVrn_initState();
    ASSERT_NE(GameLuaState, nullptr);
    setGameState("PROBE_GOSTRANE_ENCOUNTER", 1);
    EXPECT_TRUE(judge()) << "outside an encounter the story does not matter";
    GameActivity.store(ACTIVITY_ENCOUNTER);
    EXPECT_FALSE(judge());
    // The fixture's TearDown restores neither the activity nor the Lua state, so the test must put
    // both back for those that follow.
    GameActivity.store(ACTIVITY_NONE);
    luaVrn_uninitState();
}

}  // namespace

}  // namespace harnask_earthling_gostrane_test
