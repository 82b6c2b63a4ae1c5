// Race-wide orders to the groups of a system and the default group slots:
// a system's groups set up, stored on leaving and restored after a meeting.
#include <gtest/gtest.h>

#include "core/runtime/random.h"
#include "game/game_fixture.h"
#include "game/world/ip_groups.h"
#include "game/world/sol_system.h"
#include "game/world/system_visit.h"
#include "game/world/battle_groups.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_state.h"
#include "game/state/star_data.h"
#include "game/state/state_files.h"

namespace ip_groups_test {

namespace {

unsigned ThreePlanets(void) { return 3; }
uint32_t PlanetAt(unsigned planet) { return 1000u * (planet + 1); }

class IpGroups : public gametest::GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        saved_ = g_groupSystemServices;
        g_groupSystemServices = {ThreePlanets, PlanetAt};
        StartGame();
        g_currentStar = &g_starArray[100];
        GlobData.battleGroupRef = 0;
        g_lastEncounterRace = -1;
        SeedGlobalRandom(3);
    }
    void TearDown() override
    {
        DeleteGroupFiles();
        g_currentStar = nullptr;
        g_lastEncounterRace = -1;
        g_groupSystemServices = saved_;
        GameTest::TearDown();
    }
    static IpGroup* Group(unsigned race, uint8_t task, uint8_t dest, uint8_t orbitPos)
    {
        IpGroup* g = AddIpGroup(&GlobData.ipGroupQueue, race);
        g->task = task;
        g->dest = dest;
        g->orbitPos = orbitPos;
        g->inSystem = 1;
        g->groupNumber = uint8_t(CountLinks(&GlobData.ipGroupQueue));
        return g;
    }
    GroupSystemServices saved_{};
};

TEST_F(IpGroups, OrdersReachEveryGroupOfTheRaceAndNoOther)
{
    struct Case {
        uint8_t order;
        uint8_t task, dest, orbitPos;
        uint8_t taskAfter, destAfter;
        int orbitAfter;  // -1: any of 0..15
    };
    const Case cases[] = {
        {GROUP_ORDER_PURSUE, 4 | 1, 3, 7, 1, 0, 3},        // pursue: back-to planet kept in orbitPos
        {GROUP_ORDER_RETURN, 0, 0, 2, 4, 2, -1},           // return: the remembered planet again
        {GROUP_ORDER_RETURN, 3, 1, 5, 4 | 3, 1, 5},        // with a destination it keeps it
        {GROUP_ORDER_LEAVE, 8 | 1, 2, 4, 8 | 6, 0, 4},     // leave keeps the timer bit
        {7, 3, 2, 4, 6, 0, 4},                             // any other order leaves too
    };
    for (const Case& c : cases) {
        ReinitQueue(&GlobData.ipGroupQueue);
        IpGroup* mine = Group(14, c.task, c.dest, c.orbitPos);
        IpGroup* other = Group(11, c.task, c.dest, c.orbitPos);
        SetGroupsTask(14, c.order);
        EXPECT_EQ(mine->task, c.taskAfter) << int(c.order);
        EXPECT_EQ(mine->dest, c.destAfter);
        if (c.orbitAfter >= 0)
            EXPECT_EQ(mine->orbitPos, c.orbitAfter);
        else
            EXPECT_LT(mine->orbitPos, 16);
        EXPECT_EQ(other->task, c.task);
        EXPECT_EQ(other->dest, c.dest);
    }
    // Returning with the timer running keeps the counter; a task-1 group
    // without it waits a multiple of 16 orbit points.
    ReinitQueue(&GlobData.ipGroupQueue);
    IpGroup* timed = Group(14, 8 | 1, 2, 0);
    timed->counter = 100;
    IpGroup* waiting = Group(14, 1, 2, 0);
    waiting->counter = 7;
    SetGroupsTask(14, GROUP_ORDER_RETURN);
    EXPECT_EQ(timed->counter, 100);
    EXPECT_EQ(waiting->counter % 16, 0);
    EXPECT_LE(waiting->counter, 64);
}

TEST_F(IpGroups, GroupSpeedsByRace)
{
    EXPECT_EQ(IpGroupSpeed(0), 80);
    EXPECT_EQ(IpGroupSpeed(16), 120);
    EXPECT_EQ(IpGroupSpeed(26), 180);
    EXPECT_EQ(IpGroupSpeed(27), 0);
    EXPECT_EQ(IpGroupSpeed(255), 0);
}

TEST_F(IpGroups, DefaultSlotsKeepTheGroupsAcrossAMeetingAndALeave)
{
    for (QueueLink* l = GlobData.raceQueue.head; l; l = l->succ)
        LinkAs<RaceFleet>(l)->strength = 0;
    RaceFleet* f = GetRaceFleet(14);
    f->strength = INFINITE_FLEET;
    f->locationX = g_currentStar->x;
    f->locationY = g_currentStar->y;
    unsigned groups = 0;
    for (uint32_t seed = 1; groups == 0 && seed < 50; ++seed) {
        SeedGlobalRandom(seed);
        ResetGroupFiles(0);
        EXPECT_EQ(SetUpDefaultGroups(nullptr), 1);
        groups = CountLinks(&GlobData.ipGroupQueue);
    }
    ASSERT_GT(groups, 0u);
    // Meet the first group and destroy it.
    const unsigned met = LinkAs<IpGroup>(GlobData.ipGroupQueue.head)->groupNumber;
    ASSERT_TRUE(LoadSystemGroups(0, met));
    ReinitQueue(&GlobData.npcShipQueue);
    EXPECT_EQ(RestoreDefaultGroups(nullptr), 1);
    EXPECT_EQ(CountLinks(&GlobData.ipGroupQueue), groups - 1);
    EXPECT_EQ(SaveDefaultGroups(nullptr), 1);
    EXPECT_EQ(CountLinks(&GlobData.ipGroupQueue), 0u);
    // Coming back within the week finds the rest.
    EXPECT_EQ(SetUpDefaultGroups(nullptr), 1);
    EXPECT_EQ(CountLinks(&GlobData.ipGroupQueue), groups - 1);
}

TEST_F(IpGroups, TheCivilWarSendsDisengagedCorvathGroupsAway)
{
    Group(11, 4 | 1, 2, 0);
    Group(11, 1, 2, 0);
    Group(14, 4 | 1, 2, 0);
    StoreSystemGroups(0, 255);
    setGameState("CORVATH_CIVIL_WAR", 1);
    RestoreDefaultGroups(nullptr);
    ASSERT_EQ(CountLinks(&GlobData.ipGroupQueue), 3u);
    const IpGroup* a = LinkAs<IpGroup>(GetLinkByIndex(&GlobData.ipGroupQueue, 0));
    const IpGroup* b = LinkAs<IpGroup>(GetLinkByIndex(&GlobData.ipGroupQueue, 1));
    const IpGroup* c = LinkAs<IpGroup>(GetLinkByIndex(&GlobData.ipGroupQueue, 2));
    EXPECT_EQ(a->task, 6);
    EXPECT_EQ(a->dest, 0);
    EXPECT_EQ(b->task, 1);
    EXPECT_EQ(c->task, 4 | 1);
}

}  // namespace

namespace {

// The home system until the probe's message is delivered: its only group is
// the XANDREL probe, circling the third planet, kept as a story group.
TEST_F(IpGroups, TheHomeSystemHoldsOnlyTheProbeUntilItsMessageIsDelivered)
{
    ResetGroupFiles(1);
    setGameState("XANDREL_PROBE_GRPOFFS", 0);
    setGameState("PROBE_MESSAGE_DELIVERED", 0);
    SystemVisit visit{};
    ASSERT_EQ(SolGeneratorSet.setUpGroups(&visit), 1);
    ASSERT_EQ(CountLinks(&GlobData.ipGroupQueue), 1u);
    const IpGroup* probe = LinkAs<IpGroup>(GlobData.ipGroupQueue.head);
    EXPECT_EQ(probe->race, 26);
    EXPECT_EQ(probe->sysLoc, 3);
    EXPECT_EQ(probe->dest, 3);
    EXPECT_EQ(probe->task, 0);
    const uint32_t offset = getGameState("XANDREL_PROBE_GRPOFFS");
    EXPECT_NE(offset, 0u);
    EXPECT_EQ(GlobData.battleGroupRef, offset);

    // A second visit finds the same record, not a new one.
    ReinitQueue(&GlobData.ipGroupQueue);
    ASSERT_EQ(SolGeneratorSet.setUpGroups(&visit), 1);
    EXPECT_EQ(getGameState("XANDREL_PROBE_GRPOFFS"), offset);
    EXPECT_EQ(CountLinks(&GlobData.ipGroupQueue), 1u);

    ReinitQueue(&GlobData.ipGroupQueue);
}

}  // namespace

}  // namespace ip_groups_test
