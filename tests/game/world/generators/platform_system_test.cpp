// The final-battle platform's system: its guard ring, the talk at the
// platform and the final battle after it, the flagship pushed away when it
// comes back after a fight, and the XANDREL and TEMU-RAK bases and the
// destroyed starbase of the extended game.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "game/state/velocity.h"
#include "game/world/ip_geometry.h"
#include "game/world/ip_groups.h"
#include "game/world/special_system_fixture.h"
#include "game/state/ip_group.h"

namespace platform_system_test {

namespace {

using specialtest::g_guardsWin;
using specialtest::g_pagesShown;
using specialtest::g_talks;

// Plot number that Visit takes to enter the platform's own system. The bases and the destroyed
// starbase have plots 55 to 61, written out in their tests.
constexpr uint8_t kPlatformPlot = 29;

// Fixture for the platform and the bases. A test first sets the game state and the flags it
// depends on, then enters a system with Visit or VisitPlatform, and after that calls setUpGroups,
// restoreGroups or Arrive. The order matters, because the visit and the calls after it read that
// state. What happened is then read from the queues in GlobData and from the recorded talks and
// pages.
class Platform : public specialtest::SpecialSystemTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first, so that the values written below are the ones in force when
        // the test body starts.
        SpecialSystemTest::SetUp();
        // These are the keys the tests below raise or expect to change. Starting from zero means
        // no frenzy, no mess-up and no stored guard groups, and a case needs to set just what
        // differs.
        for (const char* key : {"VALDECOR_GRPOFFS", "XANDREL_MESSED_UP", "XANDREL_PROTECTING_VALDECOR",
                                "TEMU_RAK_FRENZY", "HM_ENCOUNTERS", "CORVATH_CIVIL_WAR", "STARBASE_AVAILABLE"})
            setGameState(key, 0);
        // Deliberately neither 0 nor -1: the tests that expect g_encounterGroup 0 and
        // g_lastEncounterRace -1 then prove a real reset instead of finding the starting values.
        g_encounterGroup = 5;
        g_lastEncounterRace = 3;
    }
    // Enters the platform's system with the special planet drawn at a known
    // place of the widest view.
    void VisitPlatform()
    {
        // Has to come before the two lines below, since SpecialPlanet() refers to the world picked
        // during the visit.
        Visit(kPlatformPlot);
        visit_.sun.orbitRadius = WIDEST_VIEW;
        SpecialPlanet()->displayPoint = Point{200, 150};
    }
    // Packed location of the platform's planet, the centre of the guard ring. Callers unpack it
    // before doing arithmetic on x and y.
    uint32_t PlanetLocation() { return PlanetIpLocation(visit_.sun.specialPlanet); }
    // Ids of the recorded talks in the order they took place, so that comparing the whole vector
    // checks order and number as well as the ids.
    std::vector<int> TalkIds() const
    {
        std::vector<int> ids;
        for (const auto& t : g_talks)
            ids.push_back(t.id);
        return ids;
    }
    // The races of the ships stored as group g of the guards.
    std::vector<int> GroupShips(unsigned g)
    {
        // Emptied before loading, so that the list returned holds group g's ships and no
        // leftovers.
        ReinitQueue(&GlobData.npcShipQueue);
        // The offset comes from the game state, so setUpGroups must have stored the guards first.
        // Stored groups count from 1 while the queue index counts from 0: group 13 is the entry at
        // index 12.
        LoadSystemGroups(int32_t(getGameState("VALDECOR_GRPOFFS")), g);
        std::vector<int> races;
        for (QueueLink* l = GlobData.npcShipQueue.head; l; l = l->succ)
            races.push_back(LinkAs<ShipFragment>(l)->raceIndex);
        // The ships were loaded just to be counted. Clearing them keeps them out of the next call
        // and out of whatever the test does afterwards.
        ReinitQueue(&GlobData.npcShipQueue);
        return races;
    }
};

TEST_F(Platform, ThePlatformIsTheOnlyMoonOfTheFifthPlanet)
{
    Visit(kPlatformPlot);
    ASSERT_GT(visit_.sun.moonCount, 0);
    // The sun's moonCount is its number of planets. With 9 planets the index is 4, the fifth; with
    // 3 it is 2, the last there is.
    const int expected = visit_.sun.moonCount > 4 ? 4 : visit_.sun.moonCount - 1;
    EXPECT_EQ(visit_.sun.specialPlanet, expected);
    EXPECT_EQ(SpecialPlanet()->moonCount, 1);
    const WorldDesc* platform = SpecialMoon();
    EXPECT_EQ(visit_.sun.specialMoon, 0);
    EXPECT_EQ(platform->type, 254);
    // Both parts are shifted by ResolutionFactor, so the radius is 75 at factor 0 and 150 at
    // factor 1.
    EXPECT_EQ(platform->orbitRadius, (35 << ResolutionFactor) + (40 << ResolutionFactor));
}

TEST_F(Platform, SixteenGuardGroupsOfTheTwoRacesByTheFrenzy)
{
    // The frenzy swaps the main and the second race. With the extended game as well, the TEMU-RAK
    // fill both roles and also do the talking; in the other three cases the XANDREL speak.
    const struct {
        uint32_t frenzy;
        uint8_t extended;
        int main, second, talk;
    } kCases[] = {
        {0, 0, RACE_XANDREL, RACE_TEMURAK, RACE_XANDREL},
        {0, 1, RACE_XANDREL, RACE_TEMURAK, RACE_XANDREL},
        {1, 0, RACE_TEMURAK, RACE_XANDREL, RACE_XANDREL},
        {1, 1, RACE_TEMURAK, RACE_TEMURAK, RACE_TEMURAK},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << "frenzy " << c.frenzy << " extended " << int(c.extended));
        setGameState("TEMU_RAK_FRENZY", c.frenzy);
        GlobData.sis.extended = c.extended;
        // Asked before the visit: the speaker follows from the frenzy and the extended flag alone.
        EXPECT_EQ(PlatformConversation(), c.talk);
        VisitPlatform();
        visit_.generators->setUpGroups(&visit_);
        ASSERT_NE(getGameState("VALDECOR_GRPOFFS"), 0u);
        // Both values must name the same stored groups, since GroupShips loads them through the
        // game state.
        EXPECT_EQ(GlobData.battleGroupRef, getGameState("VALDECOR_GRPOFFS"));
        ASSERT_EQ(CountLinks(&GlobData.ipGroupQueue), 16u);
        int i = 0;
        // The queue keeps the order of creation: indexes 0 to 11 are the main race, 12 to 15 the
        // second.
        for (QueueLink* l = GlobData.ipGroupQueue.head; l; l = l->succ, ++i)
            EXPECT_EQ(LinkAs<IpGroup>(l)->race, i < 12 ? c.main : c.second) << i;
        // Groups 1, 12, 13 and 16 are the two ends of each race's run, so a boundary shifted by
        // one shows up here. Each holds 14 ships of a single race.
        EXPECT_EQ(GroupShips(1), std::vector<int>(14, c.main));
        EXPECT_EQ(GroupShips(12), std::vector<int>(14, c.main));
        EXPECT_EQ(GroupShips(13), std::vector<int>(14, c.second));
        EXPECT_EQ(GroupShips(16), std::vector<int>(14, c.second));
        // Leaves the queue empty, so the next case's count of 16 covers its own groups alone.
        ReinitQueue(&GlobData.ipGroupQueue);
    }
}

// Twelve groups between the compass points, four on them; every group
// keeps to the platform's planet.
TEST_F(Platform, TheGuardsStandOnARingAroundThePlatformsPlanet)
{
    VisitPlatform();
    visit_.generators->setUpGroups(&visit_);
    const IpPoint l = UnpackIpLocation(PlanetLocation());
    // A full circle has 64 angles. The first twelve entries skip the multiples of 16, which are
    // the compass points and come last.
    const int kAngles[16] = {4, 8, 12, 20, 24, 28, 36, 40, 44, 52, 56, 60, 0, 16, 32, 48};
    // Each place is the angle divided by 4, giving sixteen places numbered 0 to 15: angle 20 is
    // place 5, angle 60 is place 15.
    const int kOrbitPos[16] = {1, 2, 3, 5, 6, 7, 9, 10, 11, 13, 14, 15, 0, 4, 8, 12};
    int i = 0;
    for (QueueLink* q = GlobData.ipGroupQueue.head; q; q = q->succ, ++i) {
        SCOPED_TRACE(i);
        const IpGroup* g = LinkAs<IpGroup>(q);
        const int dx = g->locX - l.x, dy = g->locY - l.y;
        // The mask brings the angle into 0 to 63, the range of the table.
        EXPECT_EQ(AngleFromDelta(dx, dy) & 63, kAngles[i]);
        // Locations are whole numbers, so a slanted radius can miss 1600 slightly; two units cover
        // the rounding.
        EXPECT_NEAR(std::sqrt(double(dx) * dx + double(dy) * dy), 1600.0, 2.0);
        EXPECT_EQ(g->orbitPos, kOrbitPos[i]);
        EXPECT_EQ(g->sysLoc, 0);
        EXPECT_EQ(g->task, 7);
        // The destination is the planet's index plus one. Zero is kept for groups that leave the
        // system, as the test after the mess-up shows.
        EXPECT_EQ(g->dest, visit_.sun.specialPlanet + 1);
        EXPECT_EQ(g->counter, 0);
    }
    // An empty or short queue would pass the loop without a failure, so the count is checked here.
    // It also has to hold before entries 12 and 13 are fetched below.
    ASSERT_EQ(i, 16);
    // Angle 0 points up (negative y), angle 16 right: exactly on the ring.
    const IpGroup* up = LinkAs<IpGroup>(GetLinkByIndex(&GlobData.ipGroupQueue, 12));
    const IpGroup* right = LinkAs<IpGroup>(GetLinkByIndex(&GlobData.ipGroupQueue, 13));
    EXPECT_EQ(up->locX, l.x);
    EXPECT_EQ(up->locY, l.y - 1600);
    EXPECT_EQ(right->locX, l.x + 1600);
    EXPECT_EQ(right->locY, l.y);
}

TEST_F(Platform, OnceTheXandrelAreMessedUpTheSystemHasNoGuardsAndOldOnesLeave)
{
    // Must be set before setUpGroups, which then creates nothing and leaves the stored offset at
    // zero.
    setGameState("XANDREL_MESSED_UP", 1);
    VisitPlatform();
    visit_.generators->setUpGroups(&visit_);
    EXPECT_EQ(GlobData.ipGroupQueue.head, nullptr);
    EXPECT_EQ(getGameState("VALDECOR_GRPOFFS"), 0u);

    // Groups met before the mess-up leave when the flagship comes back.
    setGameState("XANDREL_MESSED_UP", 0);
    // With the flag lowered again the same call makes the full ring, which gives the second half
    // sixteen groups to send away.
    visit_.generators->setUpGroups(&visit_);
    // Writes the groups out, because restoreGroups works from the stored copy. The flag goes up
    // between storing and restoring, as if the mess-up had happened during the fight.
    StoreSystemGroups(0, 255);
    setGameState("XANDREL_MESSED_UP", 1);
    visit_.generators->restoreGroups(&visit_);
    ASSERT_EQ(CountLinks(&GlobData.ipGroupQueue), 16u);
    for (QueueLink* q = GlobData.ipGroupQueue.head; q; q = q->succ) {
        // Destination 0 is no planet of this system; on guard it was the planet's index plus one.
        EXPECT_EQ(LinkAs<IpGroup>(q)->dest, 0);
        // The low three bits hold the task and the mask drops any flags above them. The guards had
        // task 7; leaving is 6.
        EXPECT_EQ(LinkAs<IpGroup>(q)->task & 7, 6);
    }
    // The fight with the guards is forgotten too: SetUp had put 5 and 3 here.
    EXPECT_EQ(g_encounterGroup, 0);
    EXPECT_EQ(g_lastEncounterRace, -1);
}

TEST_F(Platform, TheFlagshipIsPushedOutOnTheLineFromThePlanet)
{
    // Starting distances of 100, 40, 500 and 700 all end at exactly 3000, so the result depends on
    // the direction and not on how far out the flagship was. In the third case y goes from -500 by
    // -3000 to -3500.
    const struct {
        IpPoint planet, flagship, expected;
    } kCases[] = {
        {{0, 0}, {100, 0}, {3000, 0}},
        {{0, 0}, {0, 40}, {0, 3000}},
        {{500, -500}, {500, -1000}, {500, -3500}},
        {{-200, 300}, {-900, 300}, {-3200, 300}},
    };
    for (const auto& c : kCases) {
        const IpPoint got = UnpackIpLocation(
            PushedAwayFrom(PackIpLocation(c.planet.x, c.planet.y), PackIpLocation(c.flagship.x, c.flagship.y)));
        EXPECT_EQ(got.x, c.expected.x);
        EXPECT_EQ(got.y, c.expected.y);
    }
    // Off the axes: 3000 units out, on the same side.
    const IpPoint got = UnpackIpLocation(PushedAwayFrom(PackIpLocation(100, 100), PackIpLocation(400, 500)));
    // The flagship stands at (300, 400) from the planet, a distance of 500. Six times that is
    // (1800, 2400), which is 3000 units out in the same direction.
    const double dx = got.x - 100, dy = got.y - 100;
    EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 3000.0, 3.0);
    // The margin in radians leaves room for a heading rounded to one of 64 angles: a step is about
    // 0.098, so rounding is off by 0.049 at most.
    EXPECT_NEAR(std::atan2(dy, dx), std::atan2(400.0, 300.0), 0.06);
}

// Back in the system after fighting a guard group: the groups on their
// timer come back to the ring and the flagship starts 3000 units out.
TEST_F(Platform, ReturningAfterAFightPlacesTheFlagship3000UnitsOut)
{
    VisitPlatform();
    visit_.generators->setUpGroups(&visit_);
    const IpPoint l = UnpackIpLocation(PlanetLocation());
    // The flagship begins 100 units left of the planet. If the group was on its timer it ends 3000
    // units left on the same line; without the timer it stays where it was.
    const struct {
        bool timer;
        IpPoint expected;
    } kCases[] = {{true, {l.x - 3000, l.y}}, {false, {l.x - 100, l.y}}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.timer);
        IpGroup* g = LinkAs<IpGroup>(GlobData.ipGroupQueue.head);
        // Sets or clears just the timer bit and keeps the task. The cast is there because the bit
        // operators widen the value to int.
        g->task = uint8_t(c.timer ? (g->task | IP_TASK_TIMER) : (g->task & ~IP_TASK_TIMER));
        // A leftover count, so that the zero expected after a timed return shows a real reset.
        g->counter = 9;
        // The changed bit and count must be stored before restoreGroups, which reads the stored
        // groups back.
        StoreSystemGroups(0, 255);
        SetFlagshipIpLocation(PackIpLocation(l.x - 100, l.y));
        visit_.generators->restoreGroups(&visit_);
        const IpPoint at = UnpackIpLocation(FlagshipIpLocation());
        EXPECT_EQ(at.x, c.expected.x);
        EXPECT_EQ(at.y, c.expected.y);
        ASSERT_NE(GlobData.ipGroupQueue.head, nullptr);
        // Fetched again, since restoring rebuilds the queue and the earlier pointer may no longer
        // belong to it.
        g = LinkAs<IpGroup>(GlobData.ipGroupQueue.head);
        EXPECT_EQ(g->task & IP_TASK_TIMER, 0);
        if (c.timer) {
            EXPECT_EQ(g->counter, 0);
            // The point on the screen has to follow the new location, or the flagship would be
            // drawn at its old place.
            EXPECT_EQ(FlagshipIpPoint().x, IpToScreen(FlagshipIpLocation(), visit_.sun.orbitRadius).x);
        }
    }
}

// The arrival at the platform: who defends it, and whether the final
// battle follows.
TEST_F(Platform, ArrivingAtThePlatform)
{
    // Before the mess-up the whole fleet defends, whatever the difficulty. After it the number of
    // pairs depends on the difficulty: 1, easy, gives two; 0, normal, three; 2, hard, five. Talk
    // 25 follows talk 18 when the defenders are beaten, except on hard with bit 0x80 set.
    const struct {
        const char* what;
        uint32_t messedUp;
        uint8_t difficulty;
        uint32_t hm;
        bool guardsWin;
        int pairs;  // 0: one entry of the whole fleet
        bool finalBattle;
        std::vector<int> talks;
    } kCases[] = {
        {"the whole fleet", 0, 0, 0, false, 0, true, {18, 25}},
        {"two pairs on easy", 1, 1, 0, false, 2, true, {18, 25}},
        {"three pairs on normal", 1, 0, 0, false, 3, true, {18, 25}},
        {"five pairs on hard", 1, 2, 0, false, 5, true, {18, 25}},
        {"defenders left", 0, 0, 0, true, 0, false, {18}},
        // Hard, with the DRAVVI taken in by the CORVATH: the battle still
        // starts, without the rebels.
        {"hard after the civil war", 0, 2, 0x80, false, 0, true, {18}},
        {"normal with the bit", 0, 0, 0x80, false, 0, true, {18, 25}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        // Talks pile up across cases, and g_talks[0] below must be this case's first.
        g_talks.clear();
        setGameState("XANDREL_MESSED_UP", c.messedUp);
        setGameState("HM_ENCOUNTERS", c.hm);
        setGameState("CORVATH_CIVIL_WAR", 1);
        // Put back to 0, because a case that reaches the final battle leaves it at 1 and the next
        // one may expect 0.
        setGameState("XANDREL_PROTECTING_VALDECOR", 0);
        GlobData.sis.difficulty = c.difficulty;
        g_guardsWin = c.guardsWin;
        // The case before may have left the activity set to the final battle. The arrival must
        // start from ordinary flight in the system.
        GameActivity = ACTIVITY_SOLAR_SYSTEM;
        // This and the next check are preconditions. With the race tracked and room left for
        // escorts, a missing talk 25 can be put down to the case's own values.
        ASSERT_TRUE(StartRaceTracking(RACE_CORVATH));
        ASSERT_GT(EscortRoomLeft(25), 0);
        VisitPlatform();
        Arrive(SpecialMoon());
        ASSERT_FALSE(g_talks.empty());
        EXPECT_EQ(TalkIds(), c.talks);
        const auto& talk = g_talks[0];
        EXPECT_EQ(talk.where, 128u);
        EXPECT_TRUE(talk.encounterFlag);
        // The pairs come with their default crews; the whole fleet is one
        // entry of crew 0xFFFF.
        std::vector<int> races, got;
        // Two pairs are four entries in turn: XANDREL, TEMU-RAK, XANDREL, TEMU-RAK.
        for (int i = 0; i < c.pairs; ++i) {
            races.push_back(RACE_XANDREL);
            races.push_back(RACE_TEMURAK);
        }
        if (c.pairs == 0)
            races.push_back(RACE_XANDREL);
        for (const auto& ship : talk.ships) {
            got.push_back(ship.first);
            // Works in both directions: the fleet entry must have crew 0xFFFF, and no ship of a
            // pair may have it.
            EXPECT_EQ(ship.second == 0xFFFF, c.pairs == 0);
        }
        EXPECT_EQ(got, races);
        // The defenders must be out of the queue once the arrival is over, whoever won.
        EXPECT_EQ(GlobData.npcShipQueue.head, nullptr);
        if (c.finalBattle) {
            EXPECT_EQ(GameActivity.load(), START_ENCOUNTER | ACTIVITY_FINAL_BATTLE);
            EXPECT_EQ(getGameState("XANDREL_PROTECTING_VALDECOR"), 1u);
            EXPECT_EQ(g_encounterGroup, 0);
            EXPECT_EQ(g_lastEncounterRace, -1);
        } else {
            // Defenders who are left keep the platform: the activity is unchanged, no final battle
            // is set up and the flagship may not orbit.
            EXPECT_EQ(GameActivity.load(), ACTIVITY_SOLAR_SYSTEM);
            EXPECT_EQ(getGameState("XANDREL_PROTECTING_VALDECOR"), 0u);
            EXPECT_TRUE(visit_.noOrbit);
        }
    }
}

TEST_F(Platform, OtherWorldsOfThePlatformsSystemAreOrdinary)
{
    VisitPlatform();
    // This is the planet the platform circles, the closest neighbour that must not set off the
    // talk.
    Arrive(SpecialPlanet());
    EXPECT_TRUE(g_talks.empty());
    EXPECT_FALSE(visit_.noOrbit);
    EXPECT_EQ(GameActivity.load(), ACTIVITY_SOLAR_SYSTEM);
}

// Without the extended game the bases and the destroyed starbase are plain
// systems; with it or without, none of them has ship groups.
TEST_F(Platform, TheBasesExistOnlyInTheExtendedGameAndHaveNoGroups)
{
    for (uint8_t plot = 55; plot <= 61; ++plot) {
        for (uint8_t extended : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "plot " << int(plot) << " extended " << int(extended));
            GlobData.sis.extended = extended;
            Visit(plot);
            visit_.generators->setUpGroups(&visit_);
            EXPECT_EQ(GlobData.ipGroupQueue.head, nullptr);
            EXPECT_EQ(GlobData.battleGroupRef, 0u);
            // A plain system has no special planet or moon, so the checks below would have nothing
            // to refer to.
            if (!extended) {
                EXPECT_EQ(visit_.sun.specialPlanet, NO_SPECIAL_WORLD);
                continue;
            }
            // Both asserts come before SpecialMoon(), whose planet and moon must exist before its
            // type is read.
            ASSERT_LT(visit_.sun.specialPlanet, visit_.sun.moonCount);
            ASSERT_GE(SpecialPlanet()->moonCount, 1);
            EXPECT_EQ(SpecialMoon()->type, 253);
        }
    }
}

TEST_F(Platform, EachBaseShowsItsReportOnArrival)
{
    GlobData.sis.extended = 1;
    // Plots 55 and 57 share page 0 and plots 58 and 60 share page 1. For plot 61 the page depends
    // on STARBASE_AVAILABLE: 1 while it is 0, and 0 once it is 1.
    const struct {
        uint8_t plot;
        uint32_t starbase;
        const char* page;
    } kCases[] = {
        {55, 0, "text.xandrelbase 0"},   {57, 0, "text.xandrelbase 0"},   {58, 0, "text.xandrelbase 1"},
        {60, 0, "text.xandrelbase 1"},   {61, 0, "text.destroyedbase 1"}, {61, 1, "text.destroyedbase 0"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(int(c.plot));
        g_pagesShown.clear();
        setGameState("STARBASE_AVAILABLE", c.starbase);
        Visit(c.plot);
        Arrive(SpecialMoon());
        // Compares the whole list, so a second page or a repeated one would fail as well.
        EXPECT_EQ(g_pagesShown, std::vector<std::string>{c.page});
        EXPECT_TRUE(visit_.noOrbit);
        EXPECT_TRUE(g_talks.empty());
    }
}

// The planet is shielded once the QUENDEL are gone, unless the TEMU-RAK
// are in their frenzy.
TEST_F(Platform, TheDestroyedStarbasesPlanetIsShieldedByTheQuendelsEnd)
{
    GlobData.sis.extended = 1;
    RaceFleet* quendel = GetRaceFleet(RACE_QUENDEL);
    ASSERT_NE(quendel, nullptr);
    // Kept so that it can be put back. It must not be zero, because zero is how the cases below
    // mark the race as gone.
    const uint8_t alliance = quendel->allianceState;
    ASSERT_NE(alliance, 0);
    const struct {
        bool quendelGone;
        uint32_t frenzy;
        bool shielded;
    } kCases[] = {{false, 0, false}, {true, 0, true}, {true, 1, false}, {false, 1, false}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.quendelGone << " " << c.frenzy);
        quendel->allianceState = c.quendelGone ? 0 : alliance;
        setGameState("TEMU_RAK_FRENZY", c.frenzy);
        // The visit comes after both changes, since the shield is part of the planet's type as it
        // is laid out.
        Visit(61);
        // The shield is a flag inside the type, so it is masked out and the rest of the type does
        // not matter.
        EXPECT_EQ((SpecialPlanet()->type & SHIELDED_WORLD) != 0, c.shielded);
    }
    quendel->allianceState = alliance;
}

TEST_F(Platform, TheDestroyedStarbasesPlanetHoldsRuins)
{
    GlobData.sis.extended = 1;
    Visit(61);
    WorldDesc* planet = SpecialPlanet();
    // Arriving at the planet instead of its moon: orbit is allowed here, while the moon shows its
    // report and refuses it.
    Arrive(planet);
    EXPECT_FALSE(visit_.noOrbit);
    EXPECT_EQ(EnergyNodes(planet), 16);
    // A result of 0 means the ruin stays on the surface. Nodes 0 and 3 are different ruins, yet
    // the pages come in reading order, 0 and then 1.
    EXPECT_EQ(Touch(planet, 1, 0), 0);
    EXPECT_EQ(Touch(planet, 1, 3), 0);
    EXPECT_EQ(g_pagesShown, (std::vector<std::string>{"text.ruins 0", "text.ruins 1"}));
}

// Where the base goes by the moons of the planets: the first planet with
// at most one moon, else the outermost planet.
TEST_F(Platform, TheBasePlanetIsTheFirstWithAtMostOneMoonElseTheLast)
{
    GlobData.sis.extended = 1;
    // In the second case planets 0 and 1 have 3 and 2 moons, so planet 2 is the first with at most
    // one. It has none and is given between 1 and 4. A planet that already has one keeps exactly
    // that one.
    const struct {
        std::vector<uint8_t> moons;
        uint8_t planet;
        int moonsAfterMin, moonsAfterMax;
    } kCases[] = {
        {{2, 1, 0}, 1, 1, 1},
        {{3, 2, 0, 1}, 2, 1, 4},
        {{0, 1}, 0, 1, 4},
        {{2, 3, 4}, 2, 4, 4},  // none qualifies: the outermost
        {{2}, 0, 2, 2},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.moons.size());
        // Each case starts from a fresh system, because ChooseBasePlanet changes moon counts and
        // the special worlds.
        Visit(55);
        visit_.sun.moonCount = uint8_t(c.moons.size());
        for (size_t i = 0; i < c.moons.size(); ++i)
            visit_.planets[i].moonCount = c.moons[i];
        EXPECT_EQ(ChooseBasePlanet(&visit_), c.planet);
        // The choice is both returned and recorded in the sun; SpecialMoon() below relies on the
        // recorded one.
        EXPECT_EQ(visit_.sun.specialPlanet, c.planet);
        const WorldDesc* p = &visit_.planets[c.planet];
        EXPECT_GE(p->moonCount, c.moonsAfterMin);
        EXPECT_LE(p->moonCount, c.moonsAfterMax);
        EXPECT_LT(visit_.sun.specialMoon, p->moonCount);
        if (p->moonCount == 1) {
            EXPECT_EQ(visit_.sun.specialMoon, 0);
        }
        // The base stands on the chosen moon.
        EXPECT_EQ(SpecialMoon()->type, 253);
    }
    // A star without planets is given one for its base.
    Visit(55);
    // No planets at all: there is no outermost one to fall back on, so planet 0 has to be made,
    // with an orbit and at least one moon.
    visit_.sun.moonCount = 0;
    EXPECT_EQ(ChooseBasePlanet(&visit_), 0);
    EXPECT_EQ(visit_.sun.moonCount, 1);
    EXPECT_GE(visit_.planets[0].moonCount, 1);
    EXPECT_GT(visit_.planets[0].orbitRadius, 0);
}

}  // namespace

}  // namespace platform_system_test
