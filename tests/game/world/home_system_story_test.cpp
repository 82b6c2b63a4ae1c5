// The story's steps in the home system of the map a new game seeded: the
// captive's encounter after the lander found him, the starbase arrival that
// takes no group along, the probe that leaves once its message is heard,
// and the nodes a lost lander's cargo leaves on a world.
#include <gtest/gtest.h>

#include "game/solarsys/ip_flight.h"
#include "game/world/settled_nodes.h"
#include "game/world/sol_system.h"
#include "game/world/special_system_fixture.h"
#include "game/story_map.h"

namespace home_system_story_test {

namespace {

class HomeSystemStory : public specialtest::SpecialSystemTest {
protected:
    void SetUp() override
    {
        SpecialSystemTest::SetUp();
        sol_ = storymap::StarOfPlot(storymap::PLOT_SOL);
        ASSERT_NE(sol_, nullptr);
        Visit(storymap::PLOT_SOL, sol_->x, sol_->y, sol_->type);
        g_currentStar = sol_;
        ASSERT_EQ(visit_.generators, &SolGeneratorSet);
        NextActivity = 0;
        savedLastRace_ = g_lastEncounterRace;
    }
    void TearDown() override
    {
        NextActivity = 0;
        g_encounterGroup = 0;
        g_lastEncounterRace = savedLastRace_;
        SpecialSystemTest::TearDown();
    }
    // The probe waits at the third planet, as a fresh entry sets it up.
    IpGroup* Probe()
    {
        GlobData.battleGroupRef = 0;
        ReinitQueue(&GlobData.ipGroupQueue);
        ReinitQueue(&GlobData.npcShipQueue);
        visit_.generators->setUpGroups(&visit_);
        return GlobData.ipGroupQueue.head ? LinkAs<IpGroup>(GlobData.ipGroupQueue.head) : nullptr;
    }
    StarRecord* sol_ = nullptr;
    int16_t savedLastRace_ = -1;
};

// The lander brought word of the captive: his ship talks at once.
TEST_F(HomeSystemStory, TheCaptiveFoundTalksAtOnce)
{
    WorldDesc* pluto = &visit_.planets[8];
    Arrive(pluto);
    visit_.inOrbit = 1;
    ASSERT_NE(Probe(), nullptr);
    struct Case {
        uint32_t found;
        bool talk;
    };
    for (const Case c : {Case{0, false}, Case{2, false}, Case{1, true}}) {
        SCOPED_TRACE(c.found);
        setGameState("FOUND_PLUTO_KESSIK", int(c.found));
        GameActivity = ACTIVITY_SOLAR_SYSTEM;
        g_encounterGroup = 3;
        EXPECT_EQ(StartCastawayEncounter(), c.talk);
        EXPECT_EQ(ActivityFlagsSet(START_ENCOUNTER), c.talk);
        if (!c.talk)
            continue;
        EXPECT_EQ(g_encounterGroup, 0);
        EXPECT_EQ(GlobData.ipGroupQueue.head, nullptr) << "the system's groups are stored and let go";
        ASSERT_EQ(CountLinks(&GlobData.npcShipQueue), 1u);
        const ShipFragment* castaway = LinkAs<ShipFragment>(GlobData.npcShipQueue.head);
        EXPECT_EQ(castaway->raceIndex, 6);
        EXPECT_EQ(castaway->crew, 1);
        EXPECT_EQ(castaway->captainIndex, 21);
        EXPECT_TRUE(NextActivity.load() & CHECK_LOAD);
        EXPECT_EQ(GlobData.inOrbit, 1) << "the orbit place is saved";
    }
}

// Reaching the starbase after meeting the probe takes none of its ships
// along to the visit.
TEST_F(HomeSystemStory, TheStarbaseArrivalTakesNoGroupAlong)
{
    IpGroup* probe = Probe();
    ASSERT_NE(probe, nullptr);
    g_encounterGroup = probe->groupNumber;  // the probe met the flagship
    GenerateMoons(&visit_, &visit_.planets[2]);
    visit_.generators->makeWorldData(&visit_, &visit_.moons[0]);
    EXPECT_TRUE(ActivityFlagsSet(START_ENCOUNTER));
    EXPECT_EQ(getGameState("GLOBAL_FLAGS_AND_DATA"), 255u);
    EXPECT_EQ(g_encounterGroup, 0);
    EXPECT_EQ(CountLinks(&GlobData.npcShipQueue), 0u);
}

// Once its message is heard the probe leaves: it notices the flagship no
// more, whichever race was met last, and a later entry finds it gone.
TEST_F(HomeSystemStory, TheProbeHeardLeavesForGood)
{
    IpGroup* probe = Probe();
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->race, 26);
    // The meeting: the group blinks on its timer; its ships make the
    // encounter and the system's groups are stored with the visit.
    probe->task |= IP_TASK_TIMER;
    probe->counter = 100;
    g_encounterGroup = probe->groupNumber;
    ASSERT_TRUE(LoadSystemGroups(int32_t(GlobData.battleGroupRef), g_encounterGroup));
    setGameState("PROBE_MESSAGE_DELIVERED", 1);
    g_lastEncounterRace = 26;  // the encounter ended with the probe's ship in the queue
    visit_.generators->restoreGroups(&visit_);
    ASSERT_NE(GlobData.ipGroupQueue.head, nullptr);
    probe = LinkAs<IpGroup>(GlobData.ipGroupQueue.head);
    EXPECT_EQ(probe->race, 26);
    EXPECT_EQ(probe->dest, 0);
    EXPECT_EQ(probe->task & 3, 2) << "it leaves";
    EXPECT_TRUE(probe->task & 4) << "and pays the flagship no heed";
    EXPECT_EQ(g_lastEncounterRace, -1) << "the probe's race is not sent after the flagship";
    // A fresh entry later: the probe is not waiting any more.
    GlobData.battleGroupRef = 0;
    ReinitQueue(&GlobData.ipGroupQueue);
    visit_.generators->setUpGroups(&visit_);
    for (QueueLink* l = GlobData.ipGroupQueue.head; l; l = l->succ)
        EXPECT_NE(LinkAs<IpGroup>(l)->race, 26);
}

// The nodes a lost lander's cargo settled into stay on their world for the
// rest of the visit: the world's node list counts and gives them after its
// own, and another world has none of them.
TEST_F(HomeSystemStory, SettledNodesStayOnTheirWorld)
{
    WorldDesc* mars = &visit_.planets[3];
    Arrive(mars);
    const uint16_t own = visit_.generators->makeMineralNodes(&visit_, mars, ALL_NODES, nullptr);
    ASSERT_LT(own, MAX_NODES - 2);
    SettleMineralNode(&visit_, mars, own, 7, 12, 40, 30);
    SettleMineralNode(&visit_, mars, own + 1, 3, 30, 50, 20);
    EXPECT_EQ(MineralNodesWithSettled(&visit_, mars, ALL_NODES, nullptr), own + 2);
    SurfaceNode node{};
    ASSERT_EQ(MineralNodesWithSettled(&visit_, mars, uint16_t(own + 1), &node), 1);
    EXPECT_EQ(node.x, 50);
    EXPECT_EQ(node.y, 20);
    EXPECT_EQ(node.kind, 3);
    EXPECT_EQ(node.amountAndSize >> 8, 30);
    // The world's own nodes are as before.
    SurfaceNode first{}, again{};
    visit_.generators->makeMineralNodes(&visit_, mars, 0, &first);
    MineralNodesWithSettled(&visit_, mars, 0, &again);
    EXPECT_EQ(first.x, again.x);
    EXPECT_EQ(first.kind, again.kind);
    // Another world, then back in orbit of this one.
    WorldDesc* venus = &visit_.planets[1];
    Arrive(venus);
    const uint16_t venusOwn = visit_.generators->makeMineralNodes(&visit_, venus, ALL_NODES, nullptr);
    EXPECT_EQ(MineralNodesWithSettled(&visit_, venus, ALL_NODES, nullptr), venusOwn);
    Arrive(mars);
    EXPECT_EQ(MineralNodesWithSettled(&visit_, mars, ALL_NODES, nullptr), own + 2);
}

}  // namespace

}  // namespace home_system_story_test
