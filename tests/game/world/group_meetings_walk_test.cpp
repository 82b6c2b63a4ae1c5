// A new game's flagship arrives at the KESSIK home star of the map it
// seeded and flies into one of the groups there; the captain, hostile since
// an earlier fight, is told the fight goes on; after the battle the groups
// come for the flagship once its grace is over, and a second captain is
// told goodbye. The groups then leave the flagship alone, and it reaches a
// world of the system.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "fakes/log_capture.h"
#include "game/battle/battle_loop.h"
#include "game/hyperspace/encounter_battle.h"
#include "game/solarsys/ip_group_flight.h"
#include "game/story_map.h"
#include "game/story_walk.h"
#include "game/world/battle_groups.h"

namespace group_meetings_walk_test {

namespace {

using storywalk::g_talks;

// KESSIK responses: told that the fight goes on, and goodbye.
constexpr int kFightOn = 84;
constexpr int kGoodbye = 86;
constexpr int kKessikRace = 6;

// The game time at which each talk began, and whether a group meeting
// (as the game logs it) began it.
std::vector<uint32_t> g_talkStarts;
std::vector<bool> g_talkMet;
fakes::ManualClock* g_clock = nullptr;
LogCapture* g_log = nullptr;
constexpr const char* kMeetingLine = "The flagship meets group";

void TimedSession(void)
{
    g_talkStarts.push_back(g_clock->nowMs());
    size_t before = 0;
    for (bool met : g_talkMet)
        before += met ? 1 : 0;
    g_talkMet.push_back(g_log->count(kMeetingLine) > before);
    storywalk::HeadlessSession();
}

// Neither side wins: the ships of both live on, and no tally is shown.
void DrawnBattle(void)
{
    ++storywalk::g_battles;
    BattleShipsLeft[0] = BattleShipsLeft[1] = 1;
}

class GroupMeetingsWalk : public storywalk::StoryWalk {
protected:
    void SetUp() override
    {
        StoryWalk::SetUp();
        g_clock = &clock_;
        g_log = &log_;
        g_talkStarts.clear();
        g_talkMet.clear();
        // The meeting's sides are built as in the game: the grace after a
        // meeting in a system starts there.
        CommEncounterOps ops = g_commEncounter;
        ops.buildBattleSide = BuildBattleSide;
        ops.runEncounterBattle = DrawnBattle;
        ops.runSession = TimedSession;
        g_commEncounter = ops;
    }
    void TearDown() override
    {
        g_clock = nullptr;
        g_log = nullptr;
        g_talkStarts.clear();
        g_talkMet.clear();
        g_lastEncounterRace = -1;
        g_encounterGroup = 0;
        setGameState("ESCAPE_COUNTER", 0);
        setGameState("BATTLE_SEGUE", 0);
        StoryWalk::TearDown();
    }
    LogCapture log_;
};

// The group nearest to the flagship among those shown in its view.
const IpGroup* NearestShownGroup(void)
{
    const IpGroup* best = nullptr;
    int64_t bestDistance = INT64_MAX;
    const Point at = FlagshipIpPoint();
    for (QueueLink* l = GlobData.ipGroupQueue.pool ? GlobData.ipGroupQueue.head : nullptr; l; l = l->succ) {
        const IpGroup* g = LinkAs<IpGroup>(l);
        const IpGroupMotion* m = IpGroupMotionOf(g);
        if (!m || (m->flags & (IP_MOTION_HIDDEN | IP_MOTION_GONE)))
            continue;
        const int64_t dx = m->point.x - at.x, dy = m->point.y - at.y;
        if (dx * dx + dy * dy < bestDistance) {
            bestDistance = dx * dx + dy * dy;
            best = g;
        }
    }
    return best;
}

// Whether a group keeps to planet number `n` + 1.
bool Guarded(int n)
{
    for (QueueLink* l = GlobData.ipGroupQueue.pool ? GlobData.ipGroupQueue.head : nullptr; l; l = l->succ)
        if (LinkAs<IpGroup>(l)->inSystem && LinkAs<IpGroup>(l)->dest == n + 1)
            return true;
    return false;
}

// The world the flagship heads for: the nearest planet in the outer
// system that no group keeps to (flying through the groups circling one
// would meet them); inside, the planet at the centre.
Point WorldTarget(void)
{
    const SystemVisit* v = g_systemVisit;
    if (v->shownWorlds != v->planets)
        return SpaceWindowCentre();
    const Point at = FlagshipIpPoint();
    Point best = v->planets[0].displayPoint;
    int64_t bestDistance = INT64_MAX;
    for (int i = 0; i < v->sun.moonCount && i < MAX_PLANETS; ++i) {
        if (Guarded(i))
            continue;
        const Point p = v->planets[i].displayPoint;
        const int64_t dx = p.x - at.x, dy = p.y - at.y;
        if (dx * dx + dy * dy < bestDistance) {
            bestDistance = dx * dx + dy * dy;
            best = p;
        }
    }
    return best;
}

// A point toward `target` that keeps the flagship clear of the groups
// shown near it: a player going round the groups circling a world.
Point AroundTheGroups(Point target)
{
    const Point at = FlagshipIpPoint();
    double tx = target.x - at.x, ty = target.y - at.y;
    const double d = std::max(1.0, std::sqrt(tx * tx + ty * ty));
    tx = tx * 20 / d;
    ty = ty * 20 / d;
    for (QueueLink* l = GlobData.ipGroupQueue.pool ? GlobData.ipGroupQueue.head : nullptr; l; l = l->succ) {
        const IpGroupMotion* m = IpGroupMotionOf(LinkAs<IpGroup>(l));
        if (!m || (m->flags & (IP_MOTION_HIDDEN | IP_MOTION_GONE)))
            continue;
        const double gx = at.x - m->nextPoint.x, gy = at.y - m->nextPoint.y;
        const double g = std::max(1.0, std::sqrt(gx * gx + gy * gy));
        if (g < 14) {
            tx += gx * 40 / g;
            ty += gy * 40 / g;
        }
    }
    return Point{int16_t(at.x + tx), int16_t(at.y + ty)};
}

// While the flagship waits: when the window shows a group coming near (the
// groups on station circle their world and pass by where the flagship was
// met), it makes way toward the sun, clear of the worlds' circles.
void KeepClearOfTheGroups(void)
{
    const Point at = FlagshipIpPoint();
    const IpGroupMotion* nearest = nullptr;
    double nearestDistance = 40;
    for (QueueLink* l = GlobData.ipGroupQueue.pool ? GlobData.ipGroupQueue.head : nullptr; l; l = l->succ) {
        const IpGroupMotion* m = IpGroupMotionOf(LinkAs<IpGroup>(l));
        if (!m || (m->flags & (IP_MOTION_HIDDEN | IP_MOTION_GONE)))
            continue;
        const double d = std::hypot(double(m->nextPoint.x - at.x), double(m->nextPoint.y - at.y));
        if (d < nearestDistance) {
            nearestDistance = d;
            nearest = m;
        }
    }
    if (!nearest) {
        storywalk::ReleaseFlightKeys();
        return;
    }
    storywalk::SteerTowards(SpaceWindowCentre(), 100);
}

// Inside a planet's system: the flagship waits outside the circle of the
// groups round the planet until they are all on its far side, then makes
// for the planet.
void DashPastTheCirclingGroups(void)
{
    const Point c = SpaceWindowCentre(), at = FlagshipIpPoint();
    const double bx = at.x - c.x, by = at.y - c.y;
    const double b = std::max(1.0, std::sqrt(bx * bx + by * by));
    bool clear = true;
    for (QueueLink* l = GlobData.ipGroupQueue.pool ? GlobData.ipGroupQueue.head : nullptr; l; l = l->succ) {
        const IpGroupMotion* m = IpGroupMotionOf(LinkAs<IpGroup>(l));
        if (!m || (m->flags & (IP_MOTION_HIDDEN | IP_MOTION_GONE)))
            continue;
        const double gx = m->nextPoint.x - c.x, gy = m->nextPoint.y - c.y;
        const double g = std::max(1.0, std::sqrt(gx * gx + gy * gy));
        if ((gx * bx + gy * by) / (g * b) > std::cos(120 * M_PI / 180))
            clear = false;
    }
    if (clear && b < 55)
        storywalk::SteerTowards(c, 400);
    else
        storywalk::SteerTowards(Point{int16_t(c.x + bx * 45 / b), int16_t(c.y + by * 45 / b)}, 30);
}

TEST_F(GroupMeetingsWalk, AGroupToldGoodbyeLeavesTheFlagshipAloneAndAWorldIsReached)
{
    StarRecord* kessik = storymap::StarOfPlot(storymap::PLOT_KESSIK);
    ASSERT_NE(kessik, nullptr);
    ASSERT_NE(RaceAllianceState(kKessikRace), 0) << "the KESSIK are alive in a new game";

    // A fresh arrival at the star, the KESSIK hostile since a fight.
    setGameState("KESSIK_MANNER", 1);
    storywalk::g_answers[CONV_KESSIK] = {kFightOn, kGoodbye};
    g_currentStar = kessik;
    GlobData.shipFacing = 0;
    GlobData.ipPlanet = 0;
    GlobData.inOrbit = 0;
    LastActivity = 0;
    ReplaceActivityWord(ACTIVITY_SOLAR_SYSTEM);
    SetActivityFlags(START_INTERPLANETARY);

    // Game time of the first flight pass after each talk.
    std::vector<uint32_t> backInFlight;
    uint32_t quietUntil = 0;  // after the goodbye: the flagship waits till then
    bool reached = false;
    storywalk::g_onPass = [&]() {
        clock_.advanceMs(20);
        if (!g_systemVisit)
            return;
        if (g_systemVisit->inOrbit) {
            reached = true;
            SetActivityFlags(CHECK_ABORT);
            return;
        }
        if (g_talks.size() > 2) {
            SetActivityFlags(CHECK_ABORT);  // a talk after the goodbye
            return;
        }
        if (backInFlight.size() < g_talks.size())
            backInFlight.push_back(clock_.nowMs());
        if (g_talks.empty()) {
            // Into the nearest group shown.
            if (const IpGroup* g = NearestShownGroup())
                storywalk::SteerTowards(IpGroupMotionOf(g)->point);
            else
                storywalk::ReleaseFlightKeys();
            return;
        }
        if (g_talks.size() == 1) {
            storywalk::ReleaseFlightKeys();  // the groups come for it
            return;
        }
        if (quietUntil == 0)
            quietUntil = backInFlight[1] + 30000;
        if (clock_.nowMs() < quietUntil) {
            KeepClearOfTheGroups();
            return;
        }
        const WorldDesc* near = g_systemVisit->nearWorld;
        if (g_systemVisit->shownWorlds != g_systemVisit->planets && near && near->moonCount > 0)
            // A moon lies beyond the circle of the groups round the planet.
            storywalk::SteerTowards(AroundTheGroups(g_systemVisit->moons[0].displayPoint), 100);
        else if (g_systemVisit->shownWorlds != g_systemVisit->planets)
            DashPastTheCirclingGroups();
        else
            storywalk::SteerTowards(AroundTheGroups(WorldTarget()), 100);
    };
    RunGame();

    ASSERT_GE(g_talks.size(), 2u) << "the groups did not meet the flagship";
    ASSERT_EQ(g_talkMet.size(), g_talks.size());
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_TRUE(g_talkMet[i]) << "talk " << i;
        EXPECT_EQ(g_talks[i].id, CONV_KESSIK) << "talk " << i;
        ASSERT_FALSE(g_talks[i].ships.empty()) << "talk " << i;
        EXPECT_EQ(g_talks[i].ships.front(), kKessikRace) << "talk " << i;
    }
    EXPECT_EQ(g_talks[0].chosen, std::vector<int>{kFightOn});
    EXPECT_EQ(g_talks[0].segue, int(SEGUE_HOSTILE));
    EXPECT_EQ(storywalk::g_battles, 1);
    // After the fight the race comes for the flagship, once the grace of
    // 110 flight frames (28 ms each) is over.
    ASSERT_GE(backInFlight.size(), 1u);
    ASSERT_GE(g_talkStarts.size(), 2u);
    EXPECT_GE(g_talkStarts[1] - backInFlight[0], 110u * 28u);
    EXPECT_EQ(g_talks[1].chosen, std::vector<int>{kGoodbye});
    EXPECT_EQ(g_talks[1].segue, int(SEGUE_PEACE));
    // Told goodbye, no group meets the flagship again, neither while it
    // waits for half a minute near where it was met (making way for the
    // groups circling past on station) nor on its way to the world (whose
    // own talk, in orbit, is no meeting).
    EXPECT_EQ(log_.count(kMeetingLine), 2u);
    for (size_t i = 2; i < g_talks.size(); ++i)
        EXPECT_FALSE(g_talkMet[i]) << "met again " << g_talkStarts[i] - backInFlight[1] << " ms after the goodbye";
    EXPECT_TRUE(reached) << "the flagship never reached a world";
    EXPECT_EQ(g_lastEncounterRace, -1);
}

// The place on the circle the groups fly round a planet in its inner
// system (radius 2400) on the side of the window's bottom edge: where a
// flagship coming in from the south waits beside the planet.
Point OnTheGroupsCircle(void) { return IpToScreen(PackIpLocation(0, 2400), WIDEST_VIEW); }

// Stops the flagship at `target` (a point of the space window).
void StopAt(Point target)
{
    const Point at = FlagshipIpPoint();
    const double d = std::hypot(double(target.x - at.x), double(target.y - at.y));
    storywalk::SteerTowards(target, int(std::min(150.0, d * 4)));
}

// As in the saved game of a KESSIK meeting after a fight in Planet I's
// view: the flagship, met in the outer system and fought, flies into
// Planet I's inner system and waits beside the planet, on the circle the
// groups keeping to the planet fly; the race, sent after it by the fight,
// meets it there and is told goodbye. Touching nothing for half a minute
// it is met no more, and then it reaches Planet I's orbit.
TEST_F(GroupMeetingsWalk, ToldGoodbyeBesidePlanetOneTheRaceLeavesTheFlagshipWaitingThereAlone)
{
    StarRecord* kessik = storymap::StarOfPlot(storymap::PLOT_KESSIK);
    ASSERT_NE(kessik, nullptr);
    setGameState("KESSIK_MANNER", 1);
    storywalk::g_answers[CONV_KESSIK] = {kFightOn, kGoodbye};
    g_currentStar = kessik;
    GlobData.shipFacing = 0;
    GlobData.ipPlanet = 0;
    GlobData.inOrbit = 0;
    LastActivity = 0;
    ReplaceActivityWord(ACTIVITY_SOLAR_SYSTEM);
    SetActivityFlags(START_INTERPLANETARY);

    std::vector<uint32_t> backInFlight;
    unsigned circlingPlanetOne = 0;  // groups keeping to Planet I's inner system after the goodbye
    bool planetOneOrbit = false, metInPlanetOne = false;
    uint32_t parkedAt = 0;  // when the flagship came to rest beside the planet
    storywalk::g_onPass = [&]() {
        clock_.advanceMs(20);
        if (!g_systemVisit)
            return;
        SystemVisit* v = g_systemVisit;
        const bool inPlanetOne = v->shownWorlds != v->planets && v->nearWorld == &v->planets[0];
        if (v->inOrbit) {
            planetOneOrbit = v->nearWorld == &v->planets[0];
            SetActivityFlags(CHECK_ABORT);
            return;
        }
        if (g_talks.size() > 2) {
            SetActivityFlags(CHECK_ABORT);  // a talk after the goodbye
            return;
        }
        if (backInFlight.size() < g_talks.size()) {
            backInFlight.push_back(clock_.nowMs());
            if (g_talks.size() == 2) {
                metInPlanetOne = inPlanetOne;
                for (QueueLink* l = GlobData.ipGroupQueue.head; l; l = l->succ) {
                    const IpGroup* g = LinkAs<IpGroup>(l);
                    if (g->inSystem && g->sysLoc == 1 && g->dest == 1 && (g->task & IP_TASK_MASK) != 3)
                        ++circlingPlanetOne;
                }
            }
        }
        if (g_talks.empty()) {
            if (const IpGroup* g = NearestShownGroup())
                storywalk::SteerTowards(IpGroupMotionOf(g)->point);
            else
                storywalk::ReleaseFlightKeys();
            return;
        }
        if (g_talks.size() == 1) {
            // Into Planet I's inner system, to wait beside the planet.
            if (inPlanetOne)
                StopAt(OnTheGroupsCircle());
            else if (v->shownWorlds == v->planets)
                storywalk::SteerTowards(v->planets[0].displayPoint, 200);
            else
                storywalk::SteerTowards(Point{0, 0}, 300);  // out of another world's system
            return;
        }
        // Told goodbye: to rest beside the planet, on the groups' circle;
        // there nothing is touched for half a minute; then to the planet.
        if (parkedAt == 0) {
            const Point at = FlagshipIpPoint(), spot = OnTheGroupsCircle();
            int16_t vx = 0, vy = 0;
            Velocity_getComponents(&GlobData.ipVelocity, &vx, &vy);
            if (inPlanetOne && std::abs(at.x - spot.x) <= 1 && std::abs(at.y - spot.y) <= 1 && vx * vx + vy * vy < 64) {
                parkedAt = clock_.nowMs();
                storywalk::ReleaseFlightKeys();
            } else {
                StopAt(spot);
            }
            return;
        }
        if (clock_.nowMs() < parkedAt + 30000) {
            storywalk::ReleaseFlightKeys();
            return;
        }
        storywalk::SteerTowards(SpaceWindowCentre(), 100);
    };
    RunGame();

    ASSERT_GE(g_talks.size(), 2u) << "the groups did not meet the flagship";
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_TRUE(g_talkMet[i]) << "talk " << i;
        EXPECT_EQ(g_talks[i].id, CONV_KESSIK) << "talk " << i;
    }
    EXPECT_EQ(g_talks[0].segue, int(SEGUE_HOSTILE));
    EXPECT_EQ(storywalk::g_battles, 1);
    EXPECT_EQ(g_talks[1].chosen, std::vector<int>{kGoodbye});
    EXPECT_EQ(g_talks[1].segue, int(SEGUE_PEACE));
    EXPECT_TRUE(metInPlanetOne) << "the race fought met the flagship elsewhere than beside Planet I";
    EXPECT_GE(circlingPlanetOne, 1u) << "no group flies the circle round Planet I";
    EXPECT_EQ(log_.count(kMeetingLine), 2u);
    for (size_t i = 2; i < g_talks.size(); ++i)
        EXPECT_FALSE(g_talkMet[i]) << "met again " << g_talkStarts[i] - backInFlight[1] << " ms after the goodbye";
    EXPECT_NE(parkedAt, 0u) << "the flagship never came to rest beside Planet I";
    EXPECT_TRUE(planetOneOrbit) << "the flagship never reached Planet I's orbit";
}

}  // namespace

}  // namespace group_meetings_walk_test
