// The Sorvane growing blast and confusion, the Kliptak's two forms and the
// Wezzet plasma and regeneration, driven through their callbacks.
#include "game/battle/computer_pilot.h"
#include "game/state/velocity.h"
#include "game/battle/weapon.h"
#include "game/ships/ship_fixture.h"
#include "game/ships/ship_modules.h"

namespace sorvane_kliptak_wezzet_test {

namespace {

using shiptest::ShipFixture;

// Drives the weapons and specials of three ships through their descriptor callbacks, with the
// tests standing in for the battle loop. Fire takes what initWeapon built and makes it owned,
// linked elements; Charge then steps a Sorvane blast frame by frame and hands on the newest
// replacement. Whatever a running frame would supply is set by hand: status flags, counters,
// energy and the copy of the next images into the current ones. Results are read back from the
// descriptor, the star ship and the list's head or tail, so the order of calls decides which
// element a check looks at.
class SorvaneTest : public ShipFixture {};
class KliptakTest : public ShipFixture {};
class WezzetTest : public ShipFixture {};

// Elements are appended at the tail, so this is the newest one only until something else is
// appended.
Element* LastElement(void) { return ElementOf(DisplayList.tail); }

int Fire(StarShip* s, Element** out)
{
    // Starts out all null, so a slot that initWeapon leaves unset is skipped by the check in the
    // loop.
    Element* shot[MAX_WEAPON_ELEMENTS] = {};
    const int n = s->descriptor->initWeapon(s->element, shot);
    for (int i = 0; i < n; ++i) {
        // Null entries are copied too, so out needs room for all n results and callers can index
        // it as initWeapon filled it.
        out[i] = shot[i];
        if (shot[i]) {
            shot[i]->owner = s;
            // Linking matters to Charge, which finds blasts at the list's tail and unlinks the old
            // one with RemoveElement.
            AppendLink(&DisplayList, &shot[i]->link);
        }
    }
    return n;
}

// Runs a charging blast for `frames` frames with the button held (or let
// go on the last one) and returns the newest blast.
Element* Charge(StarShip* s, Element* blast, int frames, bool releaseAtEnd)
{
    for (int frame = 0; frame < frames; ++frame) {
        // With releaseAtEnd only the last frame counts as let go: for 1 frame that is the very
        // first step, for 230 frames without it the button stays down throughout.
        const bool held = !(releaseAtEnd && frame == frames - 1);
        // The old flags say the button was already down, so each step is a continued hold or a
        // release and not a fresh press.
        s->oldStatusFlags = SHIP_WEAPON;
        s->statusFlags = held ? SHIP_WEAPON : 0;
        blast->stateFlags &= uint16_t(~EF_NEW);
        blast->postprocess(blast);
        // A blast is not changed in place. Its postprocess appends a successor, and the old one is
        // flagged to collide no more so that the two cannot both hit.
        Element* next = LastElement();
        EXPECT_NE(next, blast);
        EXPECT_TRUE(blast->stateFlags & EF_NO_COLLIDE);
        // The link lives inside the element, so it has to leave the list before its memory is
        // given back.
        RemoveElement(blast);
        FreeElement(blast);
        blast = next;
        // Moves the frame chosen for the next step into the current one, which is what the swing
        // check reads. A successor that chose none keeps its present frame.
        blast->currentFrame = blast->nextFrame ? blast->nextFrame : blast->currentFrame;
        if (held) {
            // While the button is held the weapon counter is kept at 1, so it does not run out
            // during the charge.
            EXPECT_EQ(s->weaponCounter, 1);
        }
    }
    return blast;
}

TEST_F(SorvaneTest, HeldBlastGrowsToLevelThreeAndSwingsWithinItsGroup)
{
    StarShip* s = AddShip(0, Sorvane_init, Point{4000, 4000}, 0, 24);
    Element* shot[MAX_WEAPON_ELEMENTS] = {};
    Fire(s, shot);
    Element* blast = Charge(s, shot[0], 230, false);
    // The mask drops the top bit, leaving the blast's level in the lower seven.
    EXPECT_EQ(blast->turnWait & 0x7F, 3);
    EXPECT_EQ(blast->hitPoints, 16);
    EXPECT_EQ(blast->mass, 16);
    for (int frame = 0; frame < 20; ++frame) {
        blast = Charge(s, blast, 1, false);
        const int index = GetFrameNumber(blast->currentFrame);
        // At level 3 the pictures stay within 15 to 19: five frames, starting at 3 * 5.
        EXPECT_GE(index, 15);
        EXPECT_LE(index, 19);
    }
    blast = Charge(s, blast, 1, true);
    EXPECT_EQ(blast->lifeSpan, 10);
    // With no postprocess left the released blast makes no more successors. It flies on with its
    // own velocity for the 10 frames of its life.
    EXPECT_EQ(blast->postprocess, nullptr);
    EXPECT_FALSE(Velocity_isZero(&blast->velocity));
}

TEST_F(SorvaneTest, ReleasingAtOnceFiresALevelZeroBlast)
{
    StarShip* s = AddShip(0, Sorvane_init, Point{4000, 4000}, 0, 24);
    Element* shot[MAX_WEAPON_ELEMENTS] = {};
    Fire(s, shot);
    // The first step is already the release, so the level stays 0 and the mass is 2, against 16 at
    // level 3.
    Element* blast = Charge(s, shot[0], 1, true);
    EXPECT_EQ(blast->turnWait & 0x7F, 0);
    EXPECT_EQ(blast->mass, 2);
    EXPECT_EQ(blast->lifeSpan, 10);
    EXPECT_EQ(CountSounds(1), 1);
}

TEST_F(SorvaneTest, GodModesGrowTheHumansBlastEveryFiveFrames)
{
    // The mode and the two control settings are in place before the ship is added. Side 0 is the
    // human one here and side 1 the computer.
    g_optGodModes = 2;
    g_playerControl[0] = 1;
    g_playerControl[1] = 2;
    StarShip* s = AddShip(0, Sorvane_init, Point{4000, 4000}, 0, 24);
    Element* shot[MAX_WEAPON_ELEMENTS] = {};
    Fire(s, shot);
    // At five frames a level, three levels take 15 frames, so 16 held frames are enough where the
    // ordinary test holds for 230.
    Element* blast = Charge(s, shot[0], 16, false);
    EXPECT_EQ(blast->turnWait & 0x7F, 3);
}

TEST_F(SorvaneTest, SecondConfusionHitRenewsTheEffect)
{
    StarShip* s = AddShip(0, Sorvane_init, Point{4000, 4000});
    StarShip* enemy = AddShip(1, Sorvane_init, Point{5000, 4000});
    Point p{0, 0}, q{0, 0};
    // One complete special shot. The counter and energy are reset on each call so that the second
    // ray is not held back by the first, and the collision is called directly, so the positions
    // play no part.
    auto hit = [&] {
        s->statusFlags = SHIP_SPECIAL;
        s->specialCounter = 0;
        s->descriptor->energy = 42;
        s->descriptor->postprocess(s->element);
        Element* ray = LastElement();
        EXPECT_EQ(ray->currentImages, s->descriptor->specialFrames);
        ray->collision(ray, &p, enemy->element, &q);
        EXPECT_EQ(ray->lifeSpan, 0);
    };
    hit();
    // The ray sits at the tail, but the effect it leaves on the enemy is found at the head of the
    // list.
    Element* effect = FirstElement();
    ASSERT_EQ(effect->target, enemy->element);
    EXPECT_EQ(effect->lifeSpan, 400);
    // Ages the effect, so that 400 after the second hit can only come from a renewal.
    effect->lifeSpan = 150;
    enemy->inputBits = SHIP_LEFT | SHIP_RIGHT | SHIP_SPECIAL | SHIP_THRUST;
    effect->preprocess(effect);
    // Left, right and special are dropped and the bits held in the effect's turnWait take their
    // place; thrust passes through.
    EXPECT_EQ(enemy->inputBits, SHIP_THRUST | effect->turnWait);
    hit();
    EXPECT_EQ(FirstElement(), effect);  // the same effect, renewed
    EXPECT_EQ(effect->lifeSpan, 400);
    // A second effect added beside the first would share its preprocess and have a long life left,
    // so it would be counted here.
    int effects = 0;
    for (Element* e = FirstElement(); e; e = NextElement(e))
        if (e->preprocess == effect->preprocess && e->lifeSpan >= 150)
            ++effects;
    EXPECT_EQ(effects, 1);
}

TEST_F(SorvaneTest, PilotPutsItsWeaponBackAfterJudging)
{
    StarShip* s = AddShip(0, Sorvane_init, Point{4000, 4000});
    AddShip(1, Sorvane_init, Point{4600, 4000});
    const auto original = s->descriptor->initWeapon;
    // A value other than zero, so that a pilot which cleared the counter while judging would be
    // noticed.
    s->weaponCounter = 1;
    EvaluationRecord records[EVALUATION_COUNT] = {};
    for (EvaluationRecord& r : records)
        r.urgency = 0xFFFF;
    // The enemy was added last and is therefore at the tail. Its record is the one given a lower
    // urgency than 0xFFFF, which leaves the pilot a single object to weigh.
    records[ENEMY_SHIP_INDEX].object = ElementOf(DisplayList.tail);
    records[ENEMY_SHIP_INDEX].urgency = 10;
    // The pilot works on a copy of the ship's element, and the last check compares the two to show
    // that turnWait came back unchanged.
    Element copy = *s->element;
    s->descriptor->intelligence(&copy, records, 4);
    EXPECT_EQ(s->descriptor->initWeapon, original);
    EXPECT_EQ(s->weaponCounter, 1);
    EXPECT_EQ(copy.turnWait, s->element->turnWait);
}

TEST_F(KliptakTest, FormsSwapCharacteristicsAtFactorOne)
{
    // The thrust and range numbers below hold for factor 1, so it is set before the ship is set
    // up.
    ResolutionFactor = 1;
    ScreenWidth = 640;
    ScreenHeight = 480;
    StarShip* s = AddShip(0, Kliptak_init, Point{4000, 4000});
    ShipDescriptor* d = s->descriptor;
    EXPECT_EQ(d->maxThrust, 20);
    EXPECT_EQ(d->thrustIncrement, 5);
    // Plays one frame with the special pressed. The flag is added rather than assigned, so a speed
    // flag set beforehand survives, and the images are swapped at the end so that the next call
    // starts from the new form.
    auto transform = [&] {
        s->statusFlags |= SHIP_SPECIAL;
        s->specialCounter = 0;
        d->energy = 10;
        d->preprocess(s->element);
        d->postprocess(s->element);
        s->element->currentImages = s->element->nextImages;
    };
    s->statusFlags = 0;
    transform();
    EXPECT_EQ(s->element->nextImages, d->specialFrames);
    EXPECT_EQ(d->maxThrust, 100);
    EXPECT_EQ(d->thrustIncrement, 20);
    EXPECT_EQ(d->turnWait, 14);
    EXPECT_EQ(d->weaponRange, 3999 << 1);
    // The form exchanges two flag bits: 0x04 alone is set here and 0x20 alone after changing back.
    EXPECT_EQ(d->shipFlags & 0x24, 0x04);
    Element* out[MAX_WEAPON_ELEMENTS] = {};
    ASSERT_EQ(Fire(s, out), 2);
    EXPECT_NE(DisplayPrimitives[out[0]->primIndex].kind, PRIM_LINE);
    EXPECT_EQ(out[0]->turnWait, 5);

    s->statusFlags = SHIP_AT_MAX_SPEED;  // at full torpedo speed
    transform();
    EXPECT_EQ(s->element->nextImages, d->shipFrames);
    EXPECT_EQ(d->maxThrust, 20);
    EXPECT_EQ(d->thrustIncrement, 5);
    EXPECT_EQ(d->weaponRange, 200 << 1);
    EXPECT_EQ(d->shipFlags & 0x24, 0x20);
    // Top speed falls from 100 to 20 with the change, so a ship at full torpedo speed is now above
    // its limit and must carry both flags.
    EXPECT_EQ(s->statusFlags & (SHIP_BEYOND_MAX_SPEED | SHIP_AT_MAX_SPEED),
              SHIP_BEYOND_MAX_SPEED | SHIP_AT_MAX_SPEED);
    ASSERT_EQ(Fire(s, out), 2);
    EXPECT_EQ(DisplayPrimitives[out[0]->primIndex].kind, PRIM_LINE);
    EXPECT_EQ(DisplayPrimitives[out[1]->primIndex].kind, PRIM_LINE);
}

// The engine plays the weapon's sound when a shot leaves the ship: bank
// entry 0 in the laser form, entry 2 in the torpedo form.
TEST_F(KliptakTest, EachFormFiresWithItsOwnSound)
{
    StarShip* s = AddShip(0, Kliptak_init, Point{4000, 4000});
    ShipDescriptor* d = s->descriptor;
    auto transform = [&] {
        s->statusFlags |= SHIP_SPECIAL;
        s->specialCounter = 0;
        d->energy = 10;
        d->preprocess(s->element);
        d->postprocess(s->element);
        s->element->currentImages = s->element->nextImages;
        // Lets go of the special, or the next shot would run with the button still down.
        s->statusFlags = 0;
    };
    auto fire = [&] {
        // An empty queue makes the size check below count this shot alone.
        g_queuedBattleSounds.clear();
        d->energy = 10;
        s->weaponCounter = 0;
        s->statusFlags = SHIP_WEAPON;
        OnShipPostProcess(s->element);
        s->statusFlags = 0;
        EXPECT_EQ(g_queuedBattleSounds.size(), 1u);
        // Calling back() on an empty vector is undefined, so a silent shot yields -1, which
        // matches neither form's sound.
        return g_queuedBattleSounds.empty() ? -1 : g_queuedBattleSounds.back().index;
    };
    EXPECT_EQ(fire(), 0);
    transform();
    ASSERT_EQ(s->element->currentImages, d->specialFrames);
    EXPECT_EQ(fire(), 2);
    // The second shot shows that the torpedo sound stays selected after the first.
    EXPECT_EQ(fire(), 2);
    transform();
    ASSERT_EQ(s->element->currentImages, d->shipFrames);
    EXPECT_EQ(fire(), 0);
}

TEST_F(KliptakTest, TransformNeedsEnergyAndAZeroCounter)
{
    StarShip* s = AddShip(0, Kliptak_init, Point{4000, 4000});
    ShipDescriptor* d = s->descriptor;
    s->statusFlags = SHIP_SPECIAL;
    // One unit short of the 10 that the change costs: the form stays and the low energy flag is
    // raised.
    d->energy = 9;
    d->preprocess(s->element);
    EXPECT_EQ(s->element->nextImages, d->shipFrames);
    EXPECT_TRUE(s->statusFlags & SHIP_LOW_ENERGY);
    d->energy = 10;
    // Energy is now sufficient, so the new mark is what holds the change back.
    s->element->stateFlags |= EF_NEW;  // not on the first frame
    d->preprocess(s->element);
    EXPECT_EQ(s->element->nextImages, d->shipFrames);
}

TEST_F(WezzetTest, PlasmaHitByFourAtFullStrengthKeepsSixPointsAnd78Frames)
{
    StarShip* s = AddShip(0, Wezzet_init, Point{4000, 4000}, 0, 16);
    Element* out[MAX_WEAPON_ELEMENTS] = {};
    Fire(s, out);
    Element* plasma = out[0];
    EXPECT_EQ(plasma->hitPoints, 10);
    // The lifetime follows from the strength that is left: 6 * 13 = 78 frames. The rows of the
    // next test fit the same 13 frames a point.
    plasma->hitPoints = 6;  // a weapon of 4 damage
    plasma->preprocess(plasma);
    EXPECT_EQ(plasma->hitPoints, 6);
    EXPECT_EQ(plasma->mass, 6);
    EXPECT_EQ(plasma->lifeSpan, 78);
}

TEST_F(WezzetTest, PlasmaWeakensWithAge)
{
    const struct {
        uint16_t life, strength, frame;
    } cases[] = {{143, 10, 0}, {130, 10, 1}, {72, 6, 5}, {13, 1, 10}, {1, 1, 10}};
    StarShip* s = AddShip(0, Wezzet_init, Point{4000, 4000}, 0, 16);
    for (const auto& c : cases) {
        // Each case fires a new shot, because preprocess rewrites the one it is given.
        Element* out[MAX_WEAPON_ELEMENTS] = {};
        Fire(s, out);
        out[0]->lifeSpan = c.life;
        out[0]->preprocess(out[0]);
        EXPECT_EQ(out[0]->hitPoints, c.strength) << c.life;
        EXPECT_EQ(out[0]->mass, c.strength) << c.life;
        EXPECT_EQ(GetFrameNumber(out[0]->nextFrame), c.frame) << c.life;
    }
}

TEST_F(WezzetTest, FullCrewNeverRegeneratesAndKeepsTheShortRange)
{
    StarShip* s = AddShip(0, Wezzet_init, Point{4000, 4000});
    ShipDescriptor* d = s->descriptor;
    s->statusFlags = SHIP_SPECIAL;
    d->postprocess(s->element);
    // The special is held but the crew is full, so no energy is spent.
    EXPECT_EQ(d->energy, 40);
    EvaluationRecord records[EVALUATION_COUNT] = {};
    for (EvaluationRecord& r : records)
        r.urgency = 0xFFFF;
    Element copy = *s->element;
    d->intelligence(&copy, records, 4);
    EXPECT_EQ(d->weaponRange, 3200);
    EXPECT_FALSE(s->inputBits & SHIP_SPECIAL);

    // Hit points and crew are lowered together, as both stand for the crew. Regeneration then adds
    // 4, from 15 to 19, and uses up all 40 energy.
    s->element->hitPoints = 15;
    d->crew = 15;
    d->postprocess(s->element);
    EXPECT_EQ(s->element->hitPoints, 19);
    EXPECT_EQ(d->energy, 0);
    copy = *s->element;
    s->specialCounter = 0;
    d->intelligence(&copy, records, 4);
    EXPECT_EQ(d->weaponRange, 4576);
}

}  // namespace

}  // namespace sorvane_kliptak_wezzet_test
