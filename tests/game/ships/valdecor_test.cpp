// The final battle's platform: its parts, the caps on sentinels and flare
// chains by difficulty, the generators' animation, and the core opening.
#include "game/battle/computer_pilot.h"
#include "game/state/game_activity.h"
#include "game/state/game_globals.h"
#include "game/state/game_state.h"
#include "game/state/lua_glue.h"
#include "game/ships/ship_fixture.h"
#include "game/ships/ship_modules.h"

namespace valdecor_test {

namespace {

// Builds the final battle's platform on the shared ship fixture and calls its element callbacks by
// hand, with no battle loop running. Build sets the difficulty and creates the platform with its
// parts, Frame stands in for one turn of the battle, and Parts finds the sentinels, flare heads or
// generators by image set and frame range. Tests call Build first, since it fills platform_ and
// enemy_, then change fields and invoke preprocess, collision or death directly to check the
// result.
class ValdecorTest : public shiptest::ShipFixture {
protected:
    void SetUp() override
    {
        ShipFixture::SetUp();
        savedDifficulty_ = GlobData.sis.difficulty;
        savedExtended_ = GlobData.sis.extended;
        // GlobData outlives the test, so both settings are saved before this change and put back
        // in TearDown.
        GlobData.sis.extended = 0;
    }
    void TearDown() override
    {
        GlobData.sis.difficulty = savedDifficulty_;
        GlobData.sis.extended = savedExtended_;
        ShipFixture::TearDown();
    }
    void Build(uint8_t difficulty)
    {
        // The difficulty must be set before the ships are added and preprocessed, because hit
        // points and caps depend on it.
        GlobData.sis.difficulty = difficulty;
        const ArenaSize a = GetArenaSize();
        platform_ = AddShip(1, Valdecor_init, Point{int16_t(a.width / 2), int16_t(a.height / 2)}, 0, 30);
        enemy_ = AddShip(0, Valdecor_init, Point{200, 200}, 0, 30);
        // The enemy comes from the same init function as the platform, so its thrust and mass are
        // overridden here to make it a light, movable ship.
        enemy_->descriptor->maxThrust = 40;
        enemy_->element->mass = 5;
        // EF_NEW is raised for this one preprocess call, the platform's first, and dropped again
        // so that the calls from Frame count as ordinary turns.
        platform_->element->stateFlags |= EF_NEW;
        platform_->descriptor->preprocess(platform_->element);
        platform_->element->stateFlags &= uint16_t(~EF_NEW);
    }
    // Returns a snapshot in display list order, so callers may add or free elements while walking
    // it. Both frame bounds are inclusive; in weaponFrames 0 to 5 are sentinels and 24 is a flare
    // head, in specialFrames 0 to 10 are generators.
    std::vector<Element*> Parts(Frame** images, int firstFrame, int lastFrame)
    {
        std::vector<Element*> out;
        for (Element* e = FirstElement(); e; e = NextElement(e)) {
            const int f = GetFrameNumber(e->currentFrame);
            if (e->currentImages == images && !(e->stateFlags & EF_SHIP) && f >= firstFrame && f <= lastFrame)
                out.push_back(e);
        }
        return out;
    }
    // A frame of the platform: its pre-process resets the counts, each
    // sentinel and flare head counts itself, the post-process launches.
    void Frame()
    {
        ShipDescriptor* d = platform_->descriptor;
        d->preprocess(platform_->element);
        for (Element* s : Parts(d->weaponFrames, 0, 5))
            s->preprocess(s);
        // The heads made inside this loop are not in the snapshot, so each chain advances once per
        // turn and keeps one head.
        for (Element* head : Parts(d->weaponFrames, 24, 24)) {
            head->preprocess(head);  // hands over to a new head
            RemoveElement(head);
            FreeElement(head);
        }
        // Build leaves these waits at 120 and 36; clearing them lets the post-process launch on
        // every call instead of after a long countdown.
        platform_->weaponCounter = 0;
        platform_->specialCounter = 0;
        d->postprocess(platform_->element);
    }
    StarShip* platform_ = nullptr;
    StarShip* enemy_ = nullptr;
    uint8_t savedDifficulty_ = 0, savedExtended_ = 0;
};

TEST_F(ValdecorTest, BuildsEightGeneratorsTheCoreAndTheOverlay)
{
    Build(0);
    ShipDescriptor* d = platform_->descriptor;
    EXPECT_EQ(d->maxThrust, 8);
    std::vector<Element*> generators = Parts(d->specialFrames, 0, 10);
    ASSERT_EQ(generators.size(), 8u);
    for (Element* g : generators) {
        EXPECT_EQ(g->hitPoints, 15);
        EXPECT_EQ(g->mass, 100);
        // The low four bits must be clear: x is a multiple of 16.
        EXPECT_EQ(g->currentLocation.x & 15, 0);
        EXPECT_LT(GetFrameNumber(g->currentFrame), 10);
    }
    // The core directly follows the platform in the display list and the overlay follows the core;
    // other tests find the core the same way.
    Element* core = NextElement(platform_->element);
    Element* overlay = NextElement(core);
    EXPECT_EQ(GetFrameNumber(core->currentFrame), 11);
    EXPECT_EQ(core->hitPoints, 100);
    EXPECT_EQ(GetFrameNumber(overlay->currentFrame), 1);
    EXPECT_EQ(platform_->weaponCounter, 120);
    EXPECT_EQ(platform_->specialCounter, 36);
}

TEST_F(ValdecorTest, DifficultyCapsSentinelsAndFlareChains)
{
    struct Case {
        uint8_t difficulty;
        size_t sentinels, chains;
        uint16_t sentinelHitPoints;
    };
    // The caps do not rise steadily: difficulty 1 has the fewest chains (2) and the weakest
    // sentinels (9), difficulty 2 the most of everything.
    const Case cases[] = {{0, 4, 3, 10}, {1, 4, 2, 9}, {2, 5, 4, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.difficulty));
        // Without this the parts of the previous case would stay in the list and be counted again.
        ResetDisplayList();
        Build(c.difficulty);
        // Twelve turns exceed the largest cap, 5, so the counts show the limit and not the number
        // of launches.
        for (int frame = 0; frame < 12; ++frame)
            Frame();
        const std::vector<Element*> sentinels = Parts(platform_->descriptor->weaponFrames, 0, 5);
        EXPECT_EQ(sentinels.size(), c.sentinels);
        EXPECT_EQ(sentinels.at(0)->hitPoints, c.sentinelHitPoints);
        EXPECT_EQ(Parts(platform_->descriptor->weaponFrames, 24, 24).size(), c.chains);
    }
}

TEST_F(ValdecorTest, DamagedGeneratorsAnimateMoreSlowly)
{
    struct Case {
        uint8_t difficulty;
        uint16_t hitPoints;
        bool steps;
    };
    const Case cases[] = {{0, 15, true}, {2, 18, true}, {2, 8, true}, {2, 3, false}, {0, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.difficulty * 100 + c.hitPoints);
        ResetDisplayList();
        Build(c.difficulty);
        Element* g = Parts(platform_->descriptor->specialFrames, 0, 10).at(0);
        g->hitPoints = c.hitPoints;
        // With no wait left a step is due now, and equal frames mean that any difference
        // afterwards comes from this preprocess call.
        g->turnWait = 0;
        g->nextFrame = g->currentFrame;
        g->preprocess(g);
        EXPECT_EQ(g->nextFrame != g->currentFrame, c.steps);
    }
}

TEST_F(ValdecorTest, EighthGeneratorOpensTheCoreWhichEndsTheBattleOnlyForTheBombCarrier)
{
    Build(0);
    Frame();  // a sentinel lives
    ShipDescriptor* d = platform_->descriptor;
    std::vector<Element*> generators = Parts(d->specialFrames, 0, 10);
    // Mimics a kill by setting the dying state and calling the death callback; maxThrust, 8 after
    // Build, must then be 0.
    for (Element* g : generators) {
        g->lifeSpan = 0;
        g->stateFlags |= EF_DYING;
        g->death(g);
    }
    EXPECT_EQ(d->maxThrust, 0);
    Element* core = NextElement(platform_->element);
    // The core takes on its open look in its own preprocess, so this has to run after the deaths.
    core->preprocess(core);
    EXPECT_EQ(DisplayPrimitives[core->primIndex].kind, PRIM_STAMPFILL);
    EXPECT_EQ(core->mass, 100);
    GameActivity.store(uint16_t(ACTIVITY_FINAL_BATTLE | IN_BATTLE));
    Point p{0, 0}, q{0, 0};
    core->collision(core, &p, enemy_->element, &q);
    EXPECT_TRUE(ActivityFlagsSet(IN_BATTLE)) << "no bomb aboard";

    // setGameState needs a live Lua state, so it is created just before the bomb is put aboard.
    luaVrn_init();
    luaVrn_initState();
    ASSERT_NE(GameLuaState, nullptr);
    setGameState("BOMB_CARRIER", 1);
    core->collision(core, &p, enemy_->element, &q);
    EXPECT_FALSE(ActivityFlagsSet(IN_BATTLE));
    luaVrn_uninitState();
    GameActivity.store(ACTIVITY_NONE);
}

TEST_F(ValdecorTest, ShieldedCoreCannotBeDestroyed)
{
    Build(0);
    Element* core = NextElement(platform_->element);
    Element* shot = AllocElement();
    shot->side = 0;
    shot->stateFlags = EF_TIMED;
    shot->mass = 200;
    shot->hitPoints = 5;
    AppendLink(&DisplayList, &shot->link);
    Point p{0, 0}, q{0, 0};
    // Each hit leaves the core with a life span of 1 and its next preprocess raises it to 2, so
    // repeated hits never add up.
    for (int hit = 0; hit < 3; ++hit) {
        core->collision(core, &p, shot, &q);
        EXPECT_FALSE(core->stateFlags & (EF_DYING | EF_NO_COLLIDE | EF_HIT));
        EXPECT_EQ(core->lifeSpan, 1);
        core->preprocess(core);  // still shielded: it keeps living
        EXPECT_EQ(core->lifeSpan, 2);
    }
    enemy_->element->hitPoints = 10;
    enemy_->descriptor->crew = 10;
    core->collision(core, &p, enemy_->element, &q);
    EXPECT_EQ(enemy_->element->hitPoints, 9);  // a ship touching the shielded core loses 1 crew
    EXPECT_FALSE(core->stateFlags & EF_DYING);
}

TEST_F(ValdecorTest, FlarePassesThroughShipsTakingTwoCrew)
{
    Build(0);
    Frame();
    Element* flare = Parts(platform_->descriptor->weaponFrames, 24, 24).at(0);
    enemy_->element->hitPoints = 20;
    enemy_->descriptor->crew = 20;
    const uint16_t life = flare->lifeSpan, hp = flare->hitPoints;
    // A blast would be a new element in the display list, so an unchanged count shows that none
    // was made.
    const unsigned before = CountLinks(&DisplayList);
    Point p{0, 0}, q{0, 0};
    flare->collision(flare, &p, enemy_->element, &q);
    EXPECT_EQ(enemy_->element->hitPoints, 18);
    EXPECT_EQ(flare->lifeSpan, life);
    EXPECT_EQ(flare->hitPoints, hp);
    EXPECT_FALSE(flare->stateFlags & (EF_DYING | EF_NO_COLLIDE | EF_HIT));
    EXPECT_EQ(CountLinks(&DisplayList), before) << "no blast";
}

TEST_F(ValdecorTest, SentinelRamPushesAndOnHardDrains)
{
    for (uint8_t difficulty : {uint8_t(0), uint8_t(2)}) {
        SCOPED_TRACE(int(difficulty));
        ResetDisplayList();
        Build(difficulty);
        Frame();
        Element* sentinel = Parts(platform_->descriptor->weaponFrames, 0, 5).at(0);
        // The sentinel needs motion to hand over: after the contact it stands still and the enemy
        // moves.
        Velocity_setVector(&sentinel->velocity, 32, 4);
        enemy_->descriptor->energy = 20;
        enemy_->element->hitPoints = 20;
        const uint16_t hp = sentinel->hitPoints;
        Point p{0, 0}, q{0, 0};
        sentinel->collision(sentinel, &p, enemy_->element, &q);
        EXPECT_EQ(sentinel->hitPoints, hp);
        EXPECT_FALSE(sentinel->stateFlags & EF_DYING);
        EXPECT_EQ(sentinel->turnWait, 12);
        EXPECT_TRUE(Velocity_isZero(&sentinel->velocity));
        EXPECT_FALSE(Velocity_isZero(&enemy_->element->velocity));
        // On difficulty 2 the ram takes 8 energy (20 to 12) and 2 crew (20 to 18); on 0 it takes
        // no energy and 1 crew.
        EXPECT_EQ(enemy_->descriptor->energy, difficulty == 2 ? 12 : 20);
        EXPECT_EQ(enemy_->element->hitPoints, difficulty == 2 ? 18 : 19);
    }
}

}  // namespace

}  // namespace valdecor_test
