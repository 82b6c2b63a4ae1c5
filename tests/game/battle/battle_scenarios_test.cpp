// Whole battles in the harness: ships dying together, a ship fleeing, and
// the species' own rules on a live arena.
#include <gtest/gtest.h>

#include "battle_fixture.h"
#include "core/runtime/utils.h"
#include "game/battle/damage.h"
#include "game/battle/weapon.h"
#include "game/state/game_globals.h"

namespace battle_scenarios_test {

namespace {

using battletest::BattleRun;
using battletest::BattleSetup;
using battletest::BattleTest;

// Plays whole battles through the headless harness and steps the species' own functions on a
// fixture arena. A battle is steered by its setup, with a key script by frame, a hook after each
// frame and a frame limit, and is judged by the run it returns. The cases that change GlobData put
// the old values back after the run, as it is shared with later tests. ShipOfSide walks the
// display list and gives null once a side has no ship there, so the damage hook must strike while
// both ships are present.
Element* ShipOfSide(int side)
{
    for (Element* e = FirstElement(); e; e = NextElement(e))
        if ((e->stateFlags & EF_SHIP) && e->side == side)
            return e;
    return nullptr;
}

// The hook captures nothing, so it reports here. The flag stays set, so a victory ship that shows
// for a single frame is still noticed.
bool g_victoryShipSeen;

TEST(BattleScenarios, ShipsDyingTogetherQueueNoDittyAndEndTheBattle)
{
    ASSERT_TRUE(battletest::OpenBattleContent());
    BattleSetup s;
    s.seed = 31;
    s.sides[0].species = SPECIES_QUENDEL;
    s.sides[1].species = SPECIES_QUENDEL;
    s.maxFrames = 400;
    g_victoryShipSeen = false;
    s.afterFrame = [](int frame) {
        // Both ships are struck between the same two frames, so neither outlives the other and
        // becomes the winner.
        if (frame == 30) {
            DoDamage(ShipOfSide(0), 99);
            DoDamage(ShipOfSide(1), 99);
        }
        if (frame > 30 && GetVictoryShip())
            g_victoryShipSeen = true;
    };
    const BattleRun run = battletest::RunHeadlessBattle(s);
    EXPECT_TRUE(run.ended);
    EXPECT_LT(run.frames, 200) << "both waits end: no ditty to wait for";
    EXPECT_EQ(run.shipsLeft[0], 0);
    EXPECT_EQ(run.shipsLeft[1], 0);
    EXPECT_FALSE(g_victoryShipSeen);
}

TEST(BattleScenarios, AFleeingShipIsCountedOnceAndLeaves)
{
    ASSERT_TRUE(battletest::OpenBattleContent());
    const uint8_t nomad = GlobData.sis.nomad, difficulty = GlobData.sis.difficulty;
    GlobData.sis.nomad = 1;
    GlobData.sis.difficulty = 1;
    BattleSetup s;
    s.activity = ACTIVITY_ENCOUNTER;
    s.sides[0].species = SPECIES_TESSARINE;
    s.sides[0].computer = false;
    s.sides[0].script.assign(40, 0);
    // The resize keeps the first 40 idle frames and holds escape for the 360 after them, so the
    // ship is well past its first frame when it starts to flee.
    s.sides[0].script.resize(400, BATTLE_ESCAPE);
    s.sides[1].species = SPECIES_QUENDEL;
    s.sides[1].computer = false;
    s.maxFrames = 400;
    const BattleRun run = battletest::RunHeadlessBattle(s);
    GlobData.sis.nomad = nomad;
    GlobData.sis.difficulty = difficulty;
    EXPECT_TRUE(run.ended);
    EXPECT_EQ(run.shipsLeft[0], 0) << "counted at the flee start, not again when it leaves";
    EXPECT_EQ(run.shipsLeft[1], 1);
}

TEST(BattleScenarios, EscapeOnTheFirstFrameOfANewShipDoesNothing)
{
    ASSERT_TRUE(battletest::OpenBattleContent());
    const uint8_t nomad = GlobData.sis.nomad, difficulty = GlobData.sis.difficulty;
    GlobData.sis.nomad = 1;
    GlobData.sis.difficulty = 1;
    BattleSetup s;
    s.activity = ACTIVITY_ENCOUNTER;
    s.sides[0].computer = false;
    // Escape is pressed in the first frame only, while the ship is still new.
    s.sides[0].script.assign(1, BATTLE_ESCAPE);
    s.sides[1].computer = false;
    s.maxFrames = 60;
    const BattleRun run = battletest::RunHeadlessBattle(s);
    GlobData.sis.nomad = nomad;
    GlobData.sis.difficulty = difficulty;
    // The run stops at its limit of 60 frames with the battle still going, so the early key was
    // dropped and not saved for later.
    EXPECT_FALSE(run.ended);
    EXPECT_EQ(run.shipsLeft[0], 1);
}

TEST_F(BattleTest, QuendelLaserWithoutAnEnemyPointsAlongTheFacing)
{
    Element* e = Ship(0, SPECIES_QUENDEL, Point{4000, 4000});
    e->nextLocation = e->currentLocation;
    e->owner->facing = 4;
    Element* shot[MAX_WEAPON_ELEMENTS] = {};
    // The weapon returns how many elements it filled in. With no enemy to aim at, the shot takes
    // the ship's facing of 4, which is angle 4 * 4 = 16.
    ASSERT_EQ(e->owner->descriptor->initWeapon(e, shot), 1);
    ASSERT_NE(shot[0], nullptr);
    EXPECT_EQ(shot[0]->velocity.travelAngle, 16);
    EXPECT_EQ(DisplayPrimitives[shot[0]->primIndex].kind, PRIM_LINE);
    // The shot was never linked into the display list, so it goes straight back to the pool.
    FreeElement(shot[0]);
}

TEST_F(BattleTest, QuendelWarpInTheFinalBattleLandsFarFromTheCentre)
{
    GameActivity.store(ACTIVITY_FINAL_BATTLE);
    Element* e = Ship(0, SPECIES_QUENDEL, Point{4000, 4000});
    StarShip* s = e->owner;
    const ArenaSize a = GetArenaSize();
    for (int round = 0; round < 20; ++round) {
        // This wipes the flags left by the last round, so that each warp starts from a plain ship
        // with full energy and a free special counter.
        e->stateFlags = EF_SHIP;
        e->nextImages = e->currentImages = s->descriptor->shipFrames;
        e->nextFrame = e->currentFrame;
        s->statusFlags = SHIP_SPECIAL;
        s->specialCounter = 0;
        s->descriptor->energy = s->descriptor->maxEnergy;
        s->descriptor->preprocess(e);
        ASSERT_TRUE(e->stateFlags & EF_NO_COLLIDE) << "warping";
        // No frame pass runs here to count the counters down, so the warp's own increase shows up:
        // one more after the step at life 5, five more after the step at life 1.
        const uint8_t counters[3] = {s->weaponCounter, s->specialCounter, s->energyCounter};
        // The life span is set by hand, from 5 down to 1, in place of the engine's countdown. The
        // new place is checked at 3.
        for (uint16_t life = 5; life >= 1; --life) {
            e->lifeSpan = life;
            s->descriptor->preprocess(e);
            if (life == 3) {
                const int32_t dx = e->nextLocation.x - a.width / 2, dy = e->nextLocation.y - a.height / 2;
                // The distance is measured from the arena's centre in element units, and the 20
                // rounds try many random landings.
                EXPECT_GE(IntSqrt(uint32_t(dx * dx + dy * dy)), 2800);
            }
            // The warp holds the counters where they were (the engine counts
            // them down once per frame after this).
            EXPECT_EQ(s->weaponCounter, counters[0] + 6 - life);
        }
        EXPECT_FALSE(e->stateFlags & EF_NO_COLLIDE) << "back in view";
    }
}

TEST_F(BattleTest, TessarineBlazerSwitchesKeepOneSavedCollision)
{
    Element* e = Ship(0, SPECIES_TESSARINE, Point{4000, 4000});
    StarShip* s = e->owner;
    ShipDescriptor* d = s->descriptor;
    e->stateFlags &= ~EF_NEW;
    e->nextImages = e->currentImages;
    e->nextFrame = e->currentFrame;
    // The second round matters most: if switching back left the blazer's handler behind, it would
    // now be saved as the ship's own and the normal collision would be lost.
    for (int round = 0; round < 2; ++round) {
        s->statusFlags = SHIP_SPECIAL;
        d->energy = 20;
        d->preprocess(e);
        ASSERT_EQ(e->nextImages, d->specialFrames);
        // The switch takes two calls: preprocess picks the special frames, then postprocess saves
        // the old collision in privateData, lowers the mass to 1 and makes the energy drain.
        d->postprocess(e);
        EXPECT_NE(d->privateData, nullptr);
        EXPECT_EQ(e->mass, 1);
        EXPECT_EQ(d->energyRegeneration, -1);
        // Back to normal when the energy is gone.
        d->energy = 0;
        d->preprocess(e);
        EXPECT_EQ(e->nextImages, d->shipFrames);
        // Switching back must undo each change: the collision handler, the mass of 6 and the turn
        // wait of 4.
        EXPECT_EQ(e->collision, OnShipCollision);
        EXPECT_EQ(e->mass, 6);
        EXPECT_EQ(d->turnWait, 4);
    }
}

TEST_F(BattleTest, StarScrollWithoutAVerticalStepKeepsTheRing)
{
    StarLayer& layer = StarLayers[1];
    const uint16_t start = layer.ringStart;
    // The layer is a reference to the live stars, so their positions are copied before the scroll
    // to have something to compare with.
    std::vector<StarPosition> before(layer.first, layer.first + layer.count);
    ScrollStarLayer(1, 12, 0);
    EXPECT_EQ(layer.ringStart, start);
    // With no vertical step no star changes its place in the ring, so each one can be compared by
    // index: x moves by 12 and y stays.
    for (int i = 0; i < layer.count; ++i) {
        EXPECT_EQ(layer.first[i].x, before[size_t(i)].x + 12);
        EXPECT_EQ(layer.first[i].y, before[size_t(i)].y);
    }
    // A full span moves every star across the edge and back to its row.
    ScrollStarLayer(1, 0, GetArenaSize().height << 1);
    EXPECT_EQ(layer.ringStart, start);
}

}  // namespace

}  // namespace battle_scenarios_test
