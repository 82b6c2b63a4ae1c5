// The battle loop's start rules, the gauges' crew and energy changes, and
// crew pods.
#include <gtest/gtest.h>

#include "battle_fixture.h"
#include "fakes/manual_clock.h"
#include "fakes/log_capture.h"
#include "game/battle/crew_pods.h"
#include "game/battle/ship_gauges.h"

namespace battle_loop_test {

namespace {

using battletest::BattleTest;

// Checks how a battle starts and ends, how the gauges change, and how crew pods travel. The
// fixture cases queue or place ships by hand, call one engine function and read the result back
// from the globals, descriptors and display list. The paced case needs no fixture: it runs
// headless battles on a manual clock, and its frame callback takes no arguments, so the clock, the
// work and the end time reach it through globals set before each run.
TEST_F(BattleTest, InstantVictoryEndsTheBattleBeforeItsFirstFrame)
{
    AddBattleShip(0, SPECIES_QUENDEL, 0);
    AddBattleShip(1, SPECIES_QUENDEL, 0);
    g_instantVictory = 1;
    EXPECT_EQ(RunBattle(nullptr), 0);
    EXPECT_EQ(g_instantVictory, 0);
    EXPECT_EQ(BattleShipsLeft[0], 1);
    EXPECT_EQ(BattleShipsLeft[1], 0);
    EXPECT_FALSE(ActivityFlagsSet(IN_BATTLE));
}

TEST_F(BattleTest, BothSidesOverTheNetworkIsRefused)
{
    LogCapture log;
    AddBattleShip(0, SPECIES_QUENDEL, 0);
    AddBattleShip(1, SPECIES_QUENDEL, 0);
    g_playerControl[0] = g_playerControl[1] = CONTROL_NETWORK;
    EXPECT_EQ(RunBattle(nullptr), 0);
    EXPECT_TRUE(log.contains("Only one side at a time can be network controlled."));
    EXPECT_FALSE(ActivityFlagsSet(CHECK_ABORT)) << "the fleet battle mode clears the abort again";
    // A refused start still empties the queue: the ship added to side 0 is gone although no frame
    // ran.
    EXPECT_EQ(CountLinks(&g_sideShipQueues[0]), 0u);
}

TEST_F(BattleTest, CrewAndEnergyChanges)
{
    Element* e = Ship(0, SPECIES_TESSARINE, Point{4000, 4000});
    StarShip* s = e->owner;
    ShipDescriptor* d = s->descriptor;
    // A cost above the store is refused whole: 4 - 5 would pass zero, so the 4 stays and only the
    // low-energy flag records the attempt.
    d->energy = 4;
    EXPECT_FALSE(DeltaShipEnergy(e, -5));
    EXPECT_EQ(d->energy, 4);
    EXPECT_TRUE(s->statusFlags & SHIP_LOW_ENERGY);
    // A gain is cut off at the maximum: two short plus 10 gives the maximum, not 8 over. It also
    // restarts the wait counter and clears the low-energy flag.
    d->energy = uint8_t(d->maxEnergy - 2);
    s->energyCounter = 0;
    EXPECT_TRUE(DeltaShipEnergy(e, 10));
    EXPECT_EQ(d->energy, d->maxEnergy);
    EXPECT_EQ(s->energyCounter, d->energyWait);
    EXPECT_FALSE(s->statusFlags & SHIP_LOW_ENERGY);
    // Crew is held twice, as the element's hit points and in the descriptor, and both must move
    // together. Unlike energy, a loss that is too large is still taken: 7 - 20 stops at 0, and
    // false reports that nobody is left.
    d->crew = e->hitPoints = 7;
    EXPECT_FALSE(DeltaShipCrew(e, -20));
    EXPECT_EQ(e->hitPoints, 0);
    EXPECT_EQ(d->crew, 0);
    d->crew = e->hitPoints = d->maxCrew - 1;
    EXPECT_TRUE(DeltaShipCrew(e, 5));
    EXPECT_EQ(e->hitPoints, d->maxCrew);
    EXPECT_EQ(d->crew, d->maxCrew);
}

TEST_F(BattleTest, CrewPodsLeaveAShipAndFeedTheOneTheyTouch)
{
    Element* victim = Ship(0, SPECIES_TESSARINE, Point{4000, 4000});
    Element* drainer = Ship(1, SPECIES_QUENDEL, Point{6000, 4000});
    for (Element* e : {victim, drainer}) {
        e->stateFlags &= ~EF_NEW;
        ApplyElementNextState(e);
    }
    const uint16_t crew = victim->hitPoints;
    SpawnCrewPods(victim, drainer, 3);
    EXPECT_EQ(victim->hitPoints, crew - 3);
    int pods = 0;
    Element* pod = nullptr;
    for (Element* e = FirstElement(); e; e = NextElement(e))
        if (e->stateFlags & EF_CREW)
            ++pods, pod = e;
    ASSERT_EQ(pods, 3);
    EXPECT_EQ(pod->target, drainer);
    // One crew leaves the drainer room to gain, so the pod shows as 1 becoming 2.
    drainer->owner->descriptor->crew = drainer->hitPoints = 1;
    OnCrewPodCollision(pod, nullptr, drainer, nullptr);
    EXPECT_EQ(drainer->hitPoints, 2);
    EXPECT_TRUE(pod->stateFlags & EF_DYING);
    // A crew-immune ship gives no pods.
    victim->owner->descriptor->shipFlags |= SHIPF_CREW_IMMUNE;
    SpawnCrewPods(victim, drainer, 2);
    EXPECT_EQ(victim->hitPoints, crew - 3);
}

TEST_F(BattleTest, ACrewPodStepsAcrossTheWrapWhenThatIsShorter)
{
    Element* target = Ship(1, SPECIES_QUENDEL, Point{1000, 4000});
    const ArenaSize a = GetArenaSize();
    Element* pod = AllocElement();
    pod->stateFlags = EF_CREW | EF_TIMED;
    pod->lifeSpan = 300;
    pod->hitPoints = 1;
    pod->target = target;
    // Going left to the target is three quarters of the arena's width; going right across the edge
    // is one quarter. The pod must therefore step by +4, away from the target's plain x.
    pod->currentLocation = pod->nextLocation = Point{int16_t(1000 + a.width * 3 / 4), 4000};
    AppendLink(&DisplayList, &pod->link);
    CrewPodPreprocess(pod);
    EXPECT_EQ(pod->nextLocation.x, 1000 + a.width * 3 / 4 + 4) << "right, across the edge";
    EXPECT_EQ(pod->nextLocation.y, 4000);
}

// A battle run as the game runs it keeps its 24 frames a game second
// whatever a frame's work, up to a frame's length: no key is held, and each
// frame sleeps to its time. (Its pilots sit still: the battle lasts.)
fakes::ManualClock* g_pacedClock;
uint32_t g_pacedWorkMs, g_pacedEndMs;

void PacedBattleFrame(void)
{
    g_pacedClock->advanceMs(g_pacedWorkMs);
    // The clock moves in jumps and can pass the end time, hence the >=. Clearing IN_BATTLE is what
    // ends the run.
    if (g_pacedClock->nowMs() >= g_pacedEndMs)
        ClearActivityFlags(IN_BATTLE);
}

TEST(PacedBattle, ABattleKeeps24FramesASecondWhateverTheWork)
{
    ASSERT_TRUE(battletest::OpenBattleContent());
    // Work a frame, and how much longer than asked each sleep lasts.
    const struct {
        // A frame lasts 1000 / 24, about 41.7 ms, so even 40 ms of work fits. Late sleeps must be
        // made up: 3 ms lost in each frame would leave about 224 frames in ten seconds, not 240.
        uint32_t workMs, oversleepMs;
    } cases[] = {{2, 0}, {8, 0}, {20, 0}, {40, 0}, {2, 3}, {20, 3}};
    for (const auto& c : cases) {
        const uint32_t workMs = c.workMs;
        fakes::ManualClock clock(5000);
        clock.setOversleepMs(c.oversleepMs);
        battletest::BattleSetup setup;
        setup.seed = 4242;
        setup.sides[0].species = SPECIES_QUENDEL;
        setup.sides[0].computer = setup.sides[1].computer = false;
        setup.paced = true;
        setup.frameCallback = PacedBattleFrame;
        g_pacedClock = &clock;
        g_pacedWorkMs = workMs;
        g_pacedEndMs = clock.nowMs() + 10000;
        const battletest::BattleRun run = battletest::RunHeadlessBattle(setup);
        // 240 frame times in the ten seconds; the frame that reaches the end
        // counts too.
        EXPECT_GE(run.frames, 240) << workMs << " ms of work a frame, sleeps " << c.oversleepMs << " ms long";
        EXPECT_LE(run.frames, 242) << workMs << " ms of work a frame, sleeps " << c.oversleepMs << " ms long";
    }
    // Each clock lives for one pass of the loop, so the pointer must not outlast it.
    g_pacedClock = nullptr;
}

}  // namespace

}  // namespace battle_loop_test
