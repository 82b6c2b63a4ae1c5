// The timed game events: run from the game clock through the event script,
// moving and growing the species fleets and carrying the story's missions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "core/content/content_dirs.h"
#include "core/resources/resource_index.h"
#include "fakes/manual_clock.h"
#include "game/state/game_activity.h"
#include "game/state/game_event_names.h"
#include "game/state/game_hooks.h"
#include "game/state/game_events.h"
#include "game/game_fixture.h"
#include "game/state/game_state.h"
#include "game/state/star_data.h"

namespace game_events_test {

namespace {

// The event script of the default content in short: every event name runs
// the handler of "custom" of the same name in lower case.
constexpr const char* kEventScript =
    "for _, name in ipairs({'QUENDEL_ENTRANCE_EVENT', 'QUENDEL_EXIT_EVENT', 'HYPERSPACE_ENCOUNTER_EVENT',\n"
    "    'TEMU_RAK_VICTORIOUS_EVENT', 'ADVANCE_DRAVVI_MISSION', 'ADVANCE_BROGM_MISSION', 'FENLIM_DISTRESS_EVENT',\n"
    "    'FENLIM_DEATH_EVENT', 'RINDAK_RETURN_EVENT', 'ADVANCE_HOLLEK_NUVARI_MISSION', 'TEMU_RAK_GENOCIDE_EVENT',\n"
    "    'KESSIK_SHIELD_EVENT', 'ADVANCE_GOSTRANE_MISSION', 'ADVANCE_WEZZET_MISSION', 'QUENDEL_ZIBBIT_CHECK',\n"
    "    'CORVATH_REBEL_EVENT', 'OMBERLUX_RAMP_UP', 'OMBERLUX_RAMP_DOWN'}) do\n"
    "  local handler = custom[string.lower(name)]\n"
    "  event.register(name, function() handler() end)\n"
    "end\n";

using Dated = std::tuple<int, int, int, int>;  // year, month, day, event id

// A map position in ints, so that the 16-bit fleet fields and the literals of the tests compare
// without narrowing. The defaulted comparison is what EXPECT_EQ uses.
struct Point {
    int x, y;
    bool operator==(const Point&) const = default;
};

// Found by GoogleTest through the type's namespace, so a failed comparison prints coordinates
// instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Point& p) { return os << "(" << p.x << ", " << p.y << ")"; }

unsigned g_spawnCalls = 0;
// The hook is a plain function pointer and cannot carry a capture, so the calls are counted in a
// global that SetUp() sets back to 0.
void CountSpawn(void) { ++g_spawnCalls; }

// Runs a new game with the short event script in place of the default content's. Tests either call
// a handler directly, which leaves the date alone, or move the clock and let the queue run the
// handlers by name. Options, hooks and the activity are process-wide globals, so they are saved
// here and put back afterwards.
class GameEvents : public gametest::GameTest {
protected:
    void SetUp() override
    {
        gametest::GameTest::SetUp();
        savedTemuStahp_ = g_optTemuStahp;
        savedDeCleansing_ = g_optDeCleansing;
        savedActivity_ = GameActivity.load();
        savedSpawn_ = g_gameHooks.spawnHyperspaceEncounters;
        // With no hook installed, the daily event in hyperspace has nothing to call, so tests that
        // pass many days do not spawn encounters. The one test about encounters installs its own
        // counter.
        g_gameHooks.spawnHyperspaceEncounters = nullptr;
        g_optTemuStahp = 0;
        g_optDeCleansing = 0;
        g_spawnCalls = 0;
        // The script has to be written and defined as a resource before InitGameEvents(), since
        // the handlers are registered by running it.
        dir.write("event.lua", kEventScript);
        Res_define("event.script", "SCRIPT:event.lua");
        StartGame();
        ASSERT_EQ(InitGameEvents(), 1);
        // The base situation is flight through hyperspace, where the events that wait for the
        // flagship to leave a star system go ahead at once.
        GameActivity.store(ACTIVITY_HYPERSPACE | IN_BATTLE);
    }
    void TearDown() override
    {
        UninitGameEvents();
        g_gameHooks.spawnHyperspaceEncounters = savedSpawn_;
        // g_currentStar may point at star_, a member of this fixture, and must not outlive it.
        g_currentStar = nullptr;
        g_optTemuStahp = savedTemuStahp_;
        g_optDeCleansing = savedDeCleansing_;
        GameActivity.store(savedActivity_);
        gametest::GameTest::TearDown();
    }

    static RaceFleet* Fleet(uint16_t race) { return GetRaceFleet(race); }
    static Point At(const RaceFleet* f) { return {f->locationX, f->locationY}; }
    static Point Dest(const RaceFleet* f) { return {f->destinationX, f->destinationY}; }
    static void Place(RaceFleet* f, Point p)
    {
        f->locationX = static_cast<int16_t>(p.x);
        f->locationY = static_cast<int16_t>(p.y);
    }
    // Sets the date without running the events that lie between the old and the new day.
    static void SetDate(int year, int month, int day)
    {
        GlobData.clock.year = static_cast<uint16_t>(year);
        GlobData.clock.month = static_cast<uint8_t>(month);
        GlobData.clock.day = static_cast<uint8_t>(day);
    }
    // Copies the queue from its head as plain tuples. Comparing the whole vector therefore checks
    // the order of the events and the absence of extra ones as well as their dates.
    static std::vector<Dated> Queue()
    {
        std::vector<Dated> q;
        for (QueueLink* l = GlobData.clock.events.head; l; l = l->succ) {
            const auto* e = LinkAs<ClockEvent>(l);
            q.emplace_back(e->year, e->month, e->day, e->eventId);
        }
        return q;
    }
    // Looks for one exact entry and ignores the rest, for tests in which other events may be
    // queued too.
    static bool Queued(int year, int month, int day, int id)
    {
        for (const Dated& d : Queue())
            if (d == Dated{year, month, day, id})
                return true;
        return false;
    }
    // Every fleet but the listed ones loses its strength (and stays alive).
    static void OnlyFleets(std::initializer_list<uint16_t> races)
    {
        // Race numbers are positions in the race queue, so the loop index serves directly as the
        // race. Fleets without strength are no prey for the hunter, which leaves the listed ones
        // as its possible targets.
        for (uint16_t i = 0; i < RACE_QUEUE_SIZE; ++i) {
            bool keep = false;
            for (uint16_t r : races)
                keep = keep || r == i;
            if (!keep)
                Fleet(i)->strength = 0;
        }
    }
    // The flagship inside the solar system of a star of the plot.
    void EnterSystemOf(uint8_t plot)
    {
        // The record is cleared first, so the plot id is the one thing that marks this star. Both
        // the star pointer and the activity are set, because a test can leave the system again by
        // changing the activity alone.
        star_ = StarRecord{};
        star_.plotId = plot;
        g_currentStar = &star_;
        GameActivity.store(ACTIVITY_SOLAR_SYSTEM);
    }

    fakes::ManualClock clock_;
    StarRecord star_{};
    int32_t savedTemuStahp_ = 0, savedDeCleansing_ = 0;
    uint16_t savedActivity_ = 0;
    void (*savedSpawn_)(void) = nullptr;
};

TEST_F(GameEvents, NewGameQueuesItsStartEvents)
{
    struct Case {
        uint8_t difficulty;
        int32_t deCleansing;
        int victoryYear;
    };
    // The victory comes 4, 6 or 3 years after 2155 for difficulty 0, 1 and 2. The option adds 96
    // years to each: 2159 becomes 2255.
    const Case cases[] = {{0, 0, 2159}, {1, 0, 2161}, {2, 0, 2158}, {0, 1, 2255}, {1, 1, 2257}, {2, 1, 2254}};
    for (const Case& c : cases) {
        ReinitQueue(&GlobData.clock.events);
        // The ramp-up runs at once when the start events are added and raises the multiplier by
        // one, so each case has to begin at 0 again to end at 1.
        setGameState("OMBERLUX_MULTIPLIER", 0);
        GlobData.sis.difficulty = c.difficulty;
        g_optDeCleansing = c.deCleansing;
        AddGameStartEvents();
        const std::vector<Dated> expected = {
            {2155, 2, 18, HYPERSPACE_ENCOUNTER_EVENT},
            {2155, 3, 17, QUENDEL_ENTRANCE_EVENT},
            {2155, 8, 18, OMBERLUX_RAMP_UP},  // the ramp-up ran at once and comes back in 182 days
            {c.victoryYear, 2, 17, TEMU_RAK_VICTORIOUS_EVENT},
        };
        EXPECT_EQ(Queue(), expected) << int(c.difficulty) << " " << c.deCleansing;
        EXPECT_EQ(getGameState("OMBERLUX_MULTIPLIER"), 1u);
    }
}

TEST_F(GameEvents, EventsRunByNameThroughTheScript)
{
    EXPECT_EQ(EventIdByName("QUENDEL_ZIBBIT_CHECK"), QUENDEL_ZIBBIT_CHECK);
    // The id is turned into its name, and the script's handler for that name calls the function of
    // the same name in lower case. The property it leaves at 2 shows that the whole chain ran.
    EventHandler(QUENDEL_ZIBBIT_CHECK);
    EXPECT_EQ(getGameState("QUENDEL_CHECKED_ZIBBIT"), 2u);
    LogCapture log;
    // The script lists eighteen names and ids count from 0, so 17 is the last known id and 18 the
    // first without an event. It is reported and otherwise ignored.
    EventHandler(18);
    EXPECT_TRUE(log.contains("Warning: EventHandler(): Event 18 is unknown."));
}

TEST_F(GameEvents, PortalOpensOnTheSeventeenthOfEveryMonthForThreeDays)
{
    AddGameStartEvents();
    // The clock ticks by frames in hyperspace: 120 frames a day.
    SetGameClockRate(5);
    // From 17 February to 16 March is 27 days, or 3240 frames at 120 a day. This stretch goes
    // frame by frame to show that ticking runs the queue just as moving whole days does.
    while (!(GlobData.clock.month == 3 && GlobData.clock.day == 16))
        TickGameClock();
    EXPECT_EQ(getGameState("QUENDEL_SPACE"), 0u);
    struct Day {
        int year, month, day;
        uint32_t open;
    };
    // The portal opens on the 17th and its exit event closes it on the 20th, so the 19th is still
    // open. The rows must stay in date order, because the loop below can only walk forward to each
    // date.
    const Day days[] = {
        {2155, 3, 17, 1},  {2155, 3, 19, 1},  {2155, 3, 20, 0},  {2155, 4, 16, 0}, {2155, 4, 17, 1},
        {2155, 4, 20, 0},  {2155, 12, 17, 1}, {2155, 12, 20, 0}, {2156, 1, 17, 1}, {2156, 1, 19, 1},
        {2156, 1, 20, 0},  {2156, 2, 17, 1},
    };
    for (const Day& d : days) {
        while (!(GlobData.clock.year == d.year && GlobData.clock.month == d.month && GlobData.clock.day == d.day))
            MoveGameClockDays(1);
        EXPECT_EQ(getGameState("QUENDEL_SPACE"), d.open) << d.year << "-" << d.month << "-" << d.day;
    }
}

// Growth has a whole part and a fraction in 256ths of a point. Each day growthRate is taken from
// growthError modulo 256, and when that wraps below zero one more point is applied in the
// direction of the growth. With rate 128 and error 127 the error becomes 255 and a point is due;
// the next day it falls to 127 and none is.
TEST_F(GameEvents, DailyStrengthChange)
{
    struct Case {
        uint16_t strength;
        int8_t growth;
        uint8_t rate, error;
        uint16_t strengthAfter;
        uint8_t errorAfter;
        uint16_t allianceAfter;
    };
    // A whole part of 0 counts as a decline, so a gain of less than a point a day needs the marker
    // GROWTH_RISING_FRACTION in its place. The two last rows use the same rate and errors as rows
    // three and four and differ in the sign of the result.
    const Case cases[] = {
        {100, 2, 0, 127, 102, 127, 2},        // whole points a day
        {100, -2, 0, 127, 98, 127, 2},        //
        {100, 0, 128, 127, 99, 255, 2},       // the fraction borrows: one more point of loss
        {100, 0, 128, 255, 100, 127, 2},      // no borrow
        {100, 3, 200, 100, 104, 156, 2},      // a borrow on a gain adds one
        {2790, 10, 0, 127, 2794, 127, 2},     // capped
        {5, -10, 0, 127, 0, 127, 0},          // a decline past 0 kills the fleet
        {1, 0, 255, 10, 0, 11, 0},            // the borrow alone kills it
        {100, 0, 0, 0, 100, 0, 2},            // stopped growth changes nothing
        {0xFFFF, -5, 100, 0, 0xFFFF, 0, 2},   // an endless fleet never changes
        {0, 5, 0, 127, 0, 127, 2},            // nor does a fleet without strength
        {100, GROWTH_RISING_FRACTION, 128, 127, 101, 255, 2},  // a gain under a point a day: the borrow adds
        {100, GROWTH_RISING_FRACTION, 128, 255, 100, 127, 2},  // and without a borrow nothing changes
    };
    for (const Case& c : cases) {
        RaceFleet* f = Fleet(13);
        f->strength = c.strength;
        f->growth = c.growth;
        f->growthRate = c.rate;
        f->growthError = c.error;
        f->allianceState = 2;
        // A fleet with no days left neither moves nor arrives, so the call changes its growth
        // fields alone.
        f->daysLeft = 0;
        hyperspace_encounter_event();
        EXPECT_EQ(f->strength, c.strengthAfter) << c.strength << " " << int(c.growth) << " " << int(c.rate);
        EXPECT_EQ(f->growthError, c.errorAfter) << c.strength << " " << int(c.growth) << " " << int(c.rate);
        EXPECT_EQ(f->allianceState, c.allianceAfter) << c.strength << " " << int(c.growth);
    }
}

TEST_F(GameEvents, FleetsTravelAnEqualShareADayAndRunTheirArrivalEvent)
{
    RaceFleet* f = Fleet(13);
    Place(f, {100, 200});
    ASSERT_TRUE(SetRaceDestination(13, 130, 191, 3, QUENDEL_ZIBBIT_CHECK));
    // Fleets move inside the daily event, so without this entry the days would pass and the fleet
    // would stand still.
    AddGameEvent(RELATIVE_EVENT, 0, 1, 0, HYPERSPACE_ENCOUNTER_EVENT);
    // The way is (30, -9) in 3 days, so each day adds (10, -3).
    const Point path[] = {{110, 197}, {120, 194}, {130, 191}};
    for (int day = 0; day < 3; ++day) {
        // Checked before each move, including the third: the arrival event must run on the day the
        // counter reaches 0 and not earlier.
        EXPECT_EQ(getGameState("QUENDEL_CHECKED_ZIBBIT"), 0u) << day;
        MoveGameClockDays(1);
        EXPECT_EQ(At(f), path[day]) << day;
    }
    EXPECT_EQ(f->daysLeft, 0);
    EXPECT_EQ(getGameState("QUENDEL_CHECKED_ZIBBIT"), 2u);
    // The daily event queued itself for tomorrow each day.
    EXPECT_TRUE(Queued(2155, 2, 21, HYPERSPACE_ENCOUNTER_EVENT));
    MoveGameClockDays(1);
    // Once it has arrived, a further day leaves the fleet in place.
    EXPECT_EQ(At(f), (Point{130, 191}));

    LogCapture log;
    // A one-day journey ends in the next daily event. The arrival id goes through EventHandler()
    // like a queued one, so an id without an event gives the same warning and no failure.
    SetRaceDestination(13, 0, 0, 1, 200);
    hyperspace_encounter_event();
    EXPECT_TRUE(log.contains("Warning: EventHandler(): Event 200 is unknown."));
}

TEST_F(GameEvents, AFleetThatDiesOnTheWayNeitherMovesNorArrives)
{
    RaceFleet* f = Fleet(13);
    Place(f, {100, 100});
    // Strength 3 with a loss of 5 a day stops at 0 and does not wrap round. Growth is applied
    // before travel, so the fleet is dead when its last day of travel would have been made, and
    // the arrival event is not run.
    f->strength = 3;
    f->growth = -5;
    SetRaceDestination(13, 200, 200, 1, QUENDEL_ZIBBIT_CHECK);
    hyperspace_encounter_event();
    EXPECT_EQ(f->strength, 0);
    EXPECT_EQ(f->allianceState, 0);
    EXPECT_EQ(At(f), (Point{100, 100}));
    EXPECT_EQ(getGameState("QUENDEL_CHECKED_ZIBBIT"), 0u);
}

TEST_F(GameEvents, EndlessFleetsNeitherGrowNorMove)
{
    RaceFleet* f = Fleet(12);
    ASSERT_EQ(f->strength, INFINITE_FLEET);
    const Point home = At(f);
    // Strength 0xFFFF is a marker and not an amount: adding 5 would wrap it to a small, mortal
    // fleet. The fleet is left out of travel as well, so its days are not counted down.
    f->growth = 5;
    SetRaceDestination(12, 0, 0, 4, NO_ARRIVAL_EVENT);
    hyperspace_encounter_event();
    EXPECT_EQ(f->strength, INFINITE_FLEET);
    EXPECT_EQ(At(f), home);
    EXPECT_EQ(f->daysLeft, 4);
}

// The option holds race 21 in place but leaves its growth running: 484 less 4 is 480. The second
// fleet shows that others still travel, one fifth of (50, 50) on the first day.
TEST_F(GameEvents, TheStoppedHunterStillGrowsButDoesNotMove)
{
    g_optTemuStahp = 1;
    RaceFleet* hunter = Fleet(21);
    RaceFleet* other = Fleet(13);
    const Point start = At(hunter);
    hunter->growth = -4;
    SetRaceDestination(21, 0, 0, 5, NO_ARRIVAL_EVENT);
    Place(other, {0, 0});
    SetRaceDestination(13, 50, 50, 5, NO_ARRIVAL_EVENT);
    hyperspace_encounter_event();
    EXPECT_EQ(At(hunter), start);
    EXPECT_EQ(hunter->daysLeft, 5);
    EXPECT_EQ(hunter->strength, 480);
    EXPECT_EQ(At(other), (Point{10, 10}));
}

TEST_F(GameEvents, EncountersAreRolledOnlyInHyperspace)
{
    g_gameHooks.spawnHyperspaceEncounters = CountSpawn;
    struct Case {
        uint16_t activity;
        int side;
        unsigned calls;
    };
    const Case cases[] = {
        {ACTIVITY_HYPERSPACE | IN_BATTLE, 0, 1},
        {ACTIVITY_HYPERSPACE | IN_BATTLE, 2, 0},  // quasispace
        {ACTIVITY_SOLAR_SYSTEM, 0, 0},
    };
    // The daily event has to queue itself for tomorrow whether or not it rolls encounters. If it
    // did so in hyperspace alone, fleets would stop moving for good after the first visit to a
    // star system.
    for (const Case& c : cases) {
        g_spawnCalls = 0;
        GameActivity.store(c.activity);
        setGameState("QUENDEL_SPACE_SIDE", c.side);
        ReinitQueue(&GlobData.clock.events);
        hyperspace_encounter_event();
        EXPECT_EQ(g_spawnCalls, c.calls) << c.activity << " " << c.side;
        EXPECT_EQ(Queue(), (std::vector<Dated>{{2155, 2, 18, HYPERSPACE_ENCOUNTER_EVENT}}));
    }
}

TEST_F(GameEvents, RaceDestinationOutsideTheQueueIsRefused)
{
    ASSERT_EQ(CountLinks(&GlobData.raceQueue), RACE_QUEUE_SIZE);
    // The queue holds 27 fleets, so 26 is the last valid race. The low 16 bits of 0x10000 are 0,
    // so a range check made after narrowing would take it for race 0 and send the wrong fleet.
    for (unsigned race : {27u, 28u, 255u, 0x10000u, 0xFFFFFFFFu}) {
        LogCapture log;
        EXPECT_FALSE(SetRaceDestination(race, 1, 2, 3, 4)) << race;
        EXPECT_TRUE(log.contains("SetRaceDestination()")) << race;
    }
    ASSERT_TRUE(SetRaceDestination(26, 1, 2, 3, 4));
    const RaceFleet* f = Fleet(26);
    EXPECT_EQ(Dest(f), (Point{1, 2}));
    EXPECT_EQ(f->daysLeft, 3);
    EXPECT_EQ(f->arrivalEvent, 4);
}

// ---- the hunter ----

TEST_F(GameEvents, HunterHeadsForTheNearestFleet)
{
    // Race 3 lies (300, 400) away, which is 500, against 600 for race 9. At 158 units a day 500
    // takes 3 days, rounded down. The journey's arrival event is the hunt itself, so the hunter
    // picks its next target when it gets there.
    OnlyFleets({3, 9, 21});
    RaceFleet* hunter = Fleet(21);
    Place(hunter, {1000, 1000});
    Place(Fleet(3), {1300, 1400});  // 500 away
    Place(Fleet(9), {1000, 400});   // 600 away
    setGameState("XANDREL_VISITS", 3);
    temu_rak_genocide_event();
    EXPECT_EQ(Dest(hunter), (Point{1300, 1400}));
    EXPECT_EQ(hunter->daysLeft, 3);  // 500 / 158
    EXPECT_EQ(hunter->arrivalEvent, TEMU_RAK_GENOCIDE_EVENT);
    EXPECT_EQ(getGameState("TEMU_RAK_FRENZY"), 1u);
    EXPECT_EQ(getGameState("XANDREL_VISITS"), 0u);
}

TEST_F(GameEvents, HunterGoesForTheHarnaskFirstAndSkipsTheXandrelAndEndlessFleets)
{
    // Race 13 is chosen before distance is looked at, even with race 3 only 10 units away. Races
    // 12 and 18 stand on the hunter's own spot, where other fleets are killed at once, so their
    // survival shows that they are passed over altogether.
    OnlyFleets({3, 12, 13, 18, 21});
    RaceFleet* hunter = Fleet(21);
    Place(hunter, {1000, 1000});
    Place(Fleet(3), {1010, 1000});
    Place(Fleet(13), {9000, 9000});
    Place(Fleet(18), {1000, 1000});  // with the hunter, and spared
    Place(Fleet(12), {1000, 1000});  // endless, and spared
    temu_rak_genocide_event();
    EXPECT_EQ(Dest(hunter), (Point{9000, 9000}));
    EXPECT_EQ(hunter->daysLeft, 71);  // 11313 / 158
    EXPECT_NE(Fleet(18)->strength, 0);
    EXPECT_EQ(Fleet(12)->strength, INFINITE_FLEET);
}

TEST_F(GameEvents, HunterKillsFleetsAtItsPlaceThenHeadsHomeAndEndsTheGame)
{
    OnlyFleets({3, 9, 21});
    RaceFleet* hunter = Fleet(21);
    // With its own growth off, the hunter's strength stays the same however many days the journeys
    // take.
    hunter->growth = 0;
    Place(hunter, {2000, 2000});
    Place(Fleet(3), {2300, 2400});
    Place(Fleet(9), {2000, 2000});
    Fleet(9)->allianceState = 1;
    AddGameEvent(RELATIVE_EVENT, 0, 1, 0, HYPERSPACE_ENCOUNTER_EVENT);
    // A relative date of zero is due today and runs during the call, so its effects can be checked
    // before the clock moves. The daily event was queued first because it is what carries the
    // hunter onward.
    AddGameEvent(RELATIVE_EVENT, 0, 0, 0, TEMU_RAK_GENOCIDE_EVENT);
    // The fleet at the hunter's place dies at once; the other only when the
    // hunter gets there.
    EXPECT_EQ(Fleet(9)->allianceState, 0);
    EXPECT_EQ(Fleet(9)->strength, 0);
    EXPECT_NE(Fleet(3)->strength, 0);
    // The target is 500 units or 3 days away. After two days it must still live, and the third
    // brings the hunter in and kills it.
    MoveGameClockDays(2);
    EXPECT_NE(Fleet(3)->strength, 0);
    MoveGameClockDays(1);
    EXPECT_EQ(Fleet(3)->strength, 0);
    EXPECT_EQ(Fleet(3)->allianceState, 0);
    // Nobody left: it heads for Sol, and its arrival there loses the game.
    const PlotRecord& sol = g_plotMap[1];
    ASSERT_NE(sol.star, nullptr);
    EXPECT_EQ(Dest(hunter), (Point{sol.star->x, sol.star->y}));
    // Setting out for Sol must not lose the game yet. The loss belongs to the arrival, so this is
    // checked before the last journey is run.
    EXPECT_NE(GlobData.sis.crewEnlisted, CREW_GAME_LOST);
    MoveGameClockDays(hunter->daysLeft);
    EXPECT_EQ(At(hunter), (Point{sol.star->x, sol.star->y}));
    EXPECT_EQ(GlobData.sis.crewEnlisted, CREW_GAME_LOST);
    EXPECT_EQ(getGameState("TEMU_RAK_KILLED_ALL"), 1u);
    // SetUp() put IN_BATTLE into the activity, and the lost game takes it out again.
    EXPECT_FALSE(ActivityFlagsSet(IN_BATTLE));
}

TEST_F(GameEvents, HunterWaitsWhileTheFlagshipVisitsTheBase)
{
    // While the flagship is in this system the hunt is put off by a week, from the 17th to the
    // 24th, and the fleet gets no destination. The frenzy flag lifts the wait even though the
    // flagship has not left.
    EnterSystemOf(29);
    const Point start = At(Fleet(21));
    temu_rak_genocide_event();
    EXPECT_EQ(Fleet(21)->daysLeft, 0);
    EXPECT_EQ(At(Fleet(21)), start);
    EXPECT_EQ(Queue(), (std::vector<Dated>{{2155, 2, 24, TEMU_RAK_GENOCIDE_EVENT}}));
    // Once in its frenzy it no longer waits.
    setGameState("TEMU_RAK_FRENZY", 1);
    temu_rak_genocide_event();
    EXPECT_NE(Fleet(21)->daysLeft, 0);
}

TEST_F(GameEvents, VictoryStartsTheHuntNowOrInAYear)
{
    temu_rak_victorious_event();
    EXPECT_EQ(getGameState("TEMU_RAK_FRENZY"), 1u);
    // The first call started the hunt, which set the flag. It is cleared so that the second call,
    // with the mission at 2, can show that it queues the hunt for a year later and does not start
    // it.
    setGameState("TEMU_RAK_FRENZY", 0);
    setGameState("HOLLEK_NUVARI_MISSION", 2);
    ReinitQueue(&GlobData.clock.events);
    temu_rak_victorious_event();
    EXPECT_EQ(getGameState("TEMU_RAK_FRENZY"), 0u);
    EXPECT_EQ(Queue(), (std::vector<Dated>{{2156, 2, 17, TEMU_RAK_GENOCIDE_EVENT}}));
}

// ---- the missions ----

TEST_F(GameEvents, DravviMission)
{
    RaceFleet* f = Fleet(4);
    const Point home{502, 401}, corvathHome{4970, 400};
    ASSERT_EQ(At(f), home);
    // Out to the Corvath, half a year away.
    advance_dravvi_mission();
    EXPECT_EQ(Dest(f), corvathHome);
    EXPECT_EQ(f->daysLeft, 182);
    EXPECT_EQ(f->arrivalEvent, ADVANCE_DRAVVI_MISSION);
    EXPECT_EQ(getGameState("DRAVVI_MISSION"), 1u);
    EXPECT_EQ(getGameState("DRAVVI_ON_THE_MOVE"), 1u);
    // Turned round on the way: home in the days it has travelled.
    f->daysLeft = 100;
    advance_dravvi_mission();
    EXPECT_EQ(Dest(f), home);
    EXPECT_EQ(f->daysLeft, 82);
    EXPECT_EQ(getGameState("DRAVVI_MISSION"), 2u);
    // Home again: it rests three months.
    f->daysLeft = 0;
    Place(f, home);
    advance_dravvi_mission();
    // The mission number is 2 both for the arrival and for the next departure. DRAVVI_ON_THE_MOVE
    // tells them apart: while it is 1 the call begins the rest, and once it is 0 the call sends
    // the fleet out.
    EXPECT_EQ(getGameState("DRAVVI_ON_THE_MOVE"), 0u);
    EXPECT_EQ(getGameState("DRAVVI_MISSION"), 2u);
    EXPECT_TRUE(Queued(2155, 5, 17, ADVANCE_DRAVVI_MISSION));
    // Then out again, and absorbed by the Corvath when it arrives.
    advance_dravvi_mission();
    EXPECT_EQ(Dest(f), corvathHome);
    EXPECT_EQ(f->daysLeft, 182);
    EXPECT_EQ(getGameState("DRAVVI_MISSION"), 3u);
    // The rest queued above would end on 17 May, within the 182 days about to pass, and would
    // advance the mission in the middle of the journey. It is dropped, and the daily event is
    // added so that the fleet moves.
    ReinitQueue(&GlobData.clock.events);
    AddGameEvent(RELATIVE_EVENT, 0, 1, 0, HYPERSPACE_ENCOUNTER_EVENT);
    MoveGameClockDays(182);
    EXPECT_EQ(At(f), corvathHome);
    EXPECT_EQ(f->strength, 0);
    EXPECT_EQ(f->allianceState, 0);
    EXPECT_EQ(getGameState("CORVATH_ABSORBED_DRAVVI"), 1u);
    EXPECT_EQ(getGameState("DRAVVI_MISSION"), 4u);
    EXPECT_EQ(Fleet(11)->known, 1);
}

// Walks the mission through its stages by calling the handler where an arrival would have called
// it. Each call acts on the stage number alone here, so no days need to pass between the legs.
TEST_F(GameEvents, BrogmashMission)
{
    RaceFleet* f = Fleet(8);
    const Point home{2535, 8358}, base{4879, 7201};
    advance_brogm_mission();
    EXPECT_EQ(Dest(f), base);
    EXPECT_EQ(f->daysLeft, 14);
    EXPECT_EQ(f->arrivalEvent, ADVANCE_BROGM_MISSION);
    EXPECT_EQ(getGameState("BROGM_MISSION"), 1u);
    // The second leg costs half the fleet over the 14 days.
    f->growthError = 3;
    advance_brogm_mission();
    // Half of 150 is 75 points over 14 days: 5 a day with 5 left over, and 5 * 256 / 14 gives 91
    // as the fraction.
    EXPECT_EQ(f->growth, -5);  // 75 / 14
    EXPECT_EQ(f->growthRate, 91);
    EXPECT_EQ(f->growthError, 127);
    EXPECT_EQ(getGameState("BROGM_MISSION"), 2u);
    advance_brogm_mission();
    EXPECT_EQ(Dest(f), home);
    EXPECT_EQ(f->growth, 0);
    EXPECT_EQ(f->growthRate, 0);
    EXPECT_EQ(getGameState("BROGM_MISSION"), 3u);
    // At 3, with the Gostrane fight on, the fight goes on at once.
    setGameState("GOSTRANE_FIGHT_BROGMASH", 1);
    advance_brogm_mission();
    EXPECT_EQ(getGameState("BROGM_MISSION"), 4u);
    EXPECT_EQ(Fleet(14)->strength, 0);
    EXPECT_EQ(f->strength, 0);
    advance_brogm_mission();
    EXPECT_EQ(getGameState("BROGM_MISSION"), 5u);
}

TEST_F(GameEvents, AJourneyToAnUnknownPlaceEndsWhereTheFleetIs)
{
    const auto saved = g_gameHooks.fleetLocation;
    // Without the hook no base or home can be looked up, and the fleet's own position serves as
    // the destination. The 14 days and the arrival event are still set, so the mission goes on and
    // does not stall.
    g_gameHooks.fleetLocation = nullptr;
    RaceFleet* f = Fleet(8);
    const Point start = At(f);
    advance_brogm_mission();
    g_gameHooks.fleetLocation = saved;
    EXPECT_EQ(Dest(f), start);
    EXPECT_EQ(f->daysLeft, 14);
    EXPECT_EQ(f->arrivalEvent, ADVANCE_BROGM_MISSION);
}

TEST_F(GameEvents, HollekNuvariMission)
{
    GlobData.sis.extended = 1;
    RaceFleet* hollek = Fleet(9);
    RaceFleet* nuvari = Fleet(7);
    RaceFleet* temurak = Fleet(21);
    // Strength 100 gives a half of 50 to lose. Strength 1 halves to 0 in integers, which covers
    // the case with nothing to spread over the war.
    hollek->strength = 100;
    nuvari->strength = 1;
    setGameState("HOLLEK_INFO", 2);
    advance_hollek_nuvari_mission();
    EXPECT_EQ(Dest(hollek), (Point{7208, 7000}));
    EXPECT_EQ(Dest(nuvari), (Point{6479, 7541}));
    EXPECT_EQ(hollek->daysLeft, 21);
    EXPECT_EQ(nuvari->daysLeft, 21);
    EXPECT_EQ(hollek->arrivalEvent, ADVANCE_HOLLEK_NUVARI_MISSION);
    // Both fleets travel the same 21 days, but one carries the arrival event. If both did, the
    // mission would advance two stages on the same day.
    EXPECT_EQ(nuvari->arrivalEvent, NO_ARRIVAL_EVENT);
    EXPECT_EQ(getGameState("HOLLEK_INFO"), 0u);
    EXPECT_EQ(getGameState("HOLLEK_NUVARI_MISSION"), 1u);
    // The war: both decline over 160 days (a Nuvari fleet with no half to
    // lose is left alone), the hunter a little.
    setGameState("HOLLEK_WAR_NEWS", 1);
    advance_hollek_nuvari_mission();
    EXPECT_EQ(hollek->growth, 0);
    // 50 points over 160 days are less than one a day, so the whole part is 0 and the loss lies in
    // the fraction.
    EXPECT_EQ(hollek->growthRate, 80);  // 50 * 256 / 160
    EXPECT_EQ(nuvari->growthRate, 0);
    EXPECT_EQ(temurak->growthRate, 24);  // 15 * 256 / 160
    EXPECT_EQ(temurak->growthError, 127);
    EXPECT_EQ(getGameState("HOLLEK_WAR_NEWS"), 0u);
    EXPECT_EQ(getGameState("HOLLEK_NUVARI_MISSION"), 2u);
    // The next step is due 80 days after 17 February, halfway through the 160 days over which the
    // losses are spread.
    EXPECT_TRUE(Queued(2155, 5, 8, ADVANCE_HOLLEK_NUVARI_MISSION));
    advance_hollek_nuvari_mission();
    // From 2 the mission goes straight to 4.
    EXPECT_EQ(getGameState("HOLLEK_NUVARI_MISSION"), 4u);
    // Home, growth stopped.
    advance_hollek_nuvari_mission();
    EXPECT_EQ(Dest(hollek), (Point{8534, 8797}));
    EXPECT_EQ(Dest(nuvari), (Point{7468, 9246}));
    EXPECT_EQ(hollek->growthRate, 0);
    EXPECT_EQ(temurak->growthRate, 0);
    EXPECT_EQ(getGameState("HOLLEK_NUVARI_MISSION"), 5u);
    advance_hollek_nuvari_mission();
    EXPECT_EQ(getGameState("HOLLEK_NUVARI_MISSION"), 6u);
}

TEST_F(GameEvents, GostraneAttackOnTheBrogmash)
{
    RaceFleet* attacker = Fleet(14);
    RaceFleet* defender = Fleet(8);
    // The meeting point is halfway between the target and the defender's home at (2535, 8358). The
    // sum of the x values is 5035, and halving it drops the remainder to give 2517.
    const Point target{2500, 8070}, middle{2517, 8214};
    advance_gostrane_mission();
    EXPECT_EQ(Dest(attacker), target);
    EXPECT_EQ(attacker->daysLeft, 90);
    EXPECT_EQ(attacker->arrivalEvent, ADVANCE_GOSTRANE_MISSION);
    // Before the fight has begun, days left mean that the attacker has not arrived, and the call
    // must leave its journey alone.
    attacker->daysLeft = 5;
    advance_gostrane_mission();  // still on the way: nothing
    EXPECT_EQ(attacker->daysLeft, 5);
    EXPECT_EQ(getGameState("GOSTRANE_FIGHT_BROGMASH"), 0u);

    attacker->daysLeft = 0;
    defender->allianceState = 1;
    setGameState("BROGM_VISITS", 4);
    advance_gostrane_mission();
    EXPECT_EQ(getGameState("GOSTRANE_FIGHT_BROGMASH"), 1u);
    EXPECT_EQ(getGameState("HELIX_UNPROTECTED"), 1u);
    // 256 points over 128 days divide evenly, so the fraction is 0. The defender's 150 give 1 a
    // day with 22 over, and 22 * 256 / 128 = 44.
    EXPECT_EQ(attacker->growth, -2);  // 256 over 128 days
    EXPECT_EQ(attacker->growthRate, 0);
    EXPECT_EQ(Dest(attacker), middle);
    // The attacker's journey is a day shorter than the defender's, and it alone carries an event,
    // so the end of the fight is triggered once.
    EXPECT_EQ(attacker->daysLeft, 127);
    EXPECT_EQ(defender->growth, -1);  // 150 over 128 days
    EXPECT_EQ(defender->growthRate, 44);
    // Without the extended rules an alliance does not survive the attack: the state goes from 1 to
    // 2 and the visit count starts again.
    EXPECT_EQ(defender->allianceState, 2);
    EXPECT_EQ(getGameState("BROGM_VISITS"), 0u);
    EXPECT_EQ(Dest(defender), middle);
    EXPECT_EQ(defender->daysLeft, 128);
    EXPECT_EQ(defender->arrivalEvent, NO_ARRIVAL_EVENT);

    // Both die when it comes round again.
    advance_gostrane_mission();
    // The attacker still has 127 days left at this call. The check for an unfinished journey no
    // longer applies once the fight flag is set, so the call ends the fight.
    EXPECT_EQ(attacker->strength, 0);
    EXPECT_EQ(defender->strength, 0);
    EXPECT_EQ(defender->allianceState, 0);
}

TEST_F(GameEvents, GostraneAttackOnAnAlliedBrogmashUnderExtendedRules)
{
    GlobData.sis.extended = 1;
    RaceFleet* attacker = Fleet(14);
    RaceFleet* defender = Fleet(8);
    defender->allianceState = 1;
    setGameState("BROGM_MISSION", 1);
    setGameState("BROGM_VISITS", 4);
    // Zero days put the attacker at the stage of having arrived, and setting the destination does
    // not itself run the event.
    SetRaceDestination(14, 2500, 8070, 0, ADVANCE_GOSTRANE_MISSION);
    advance_gostrane_mission();
    // The allied defender loses a quarter, stays allied and goes home.
    EXPECT_EQ(defender->growthRate, 74);  // 2 * 37
    EXPECT_EQ(defender->growth, 0);
    EXPECT_EQ(defender->allianceState, 1);
    EXPECT_EQ(getGameState("BROGM_VISITS"), 4u);
    EXPECT_EQ(Dest(defender), (Point{2535, 8358}));
    EXPECT_EQ(defender->daysLeft, 10);
    // The journey home ends in the defender's own mission, which was moved on to 3, the stage that
    // follows its trip home.
    EXPECT_EQ(defender->arrivalEvent, ADVANCE_BROGM_MISSION);
    EXPECT_EQ(getGameState("BROGM_MISSION"), 3u);
    // The fight ends with the attacker dead and the defender alive.
    advance_gostrane_mission();
    EXPECT_EQ(attacker->strength, 0);
    EXPECT_NE(defender->strength, 0);
    EXPECT_EQ(defender->growthRate, 0);
    EXPECT_EQ(defender->daysLeft, 3);
    // The end of the fight has to clear both flags. A fight flag left at 1 would make the
    // surviving fleet's next mission event resolve the fight again.
    EXPECT_EQ(getGameState("GOSTRANE_FIGHT_BROGMASH"), 0u);
    EXPECT_EQ(getGameState("HELIX_UNPROTECTED"), 0u);
}

// A gain smaller than its days still gains: the Lyssane take half of a
// small Wezzet fleet at the trap over 28 days and end that much stronger.
TEST_F(GameEvents, ASmallGainSpreadOverMoreDaysThanPointsStillGains)
{
    GlobData.sis.extended = 1;
    OnlyFleets({15, 20});
    RaceFleet* f = Fleet(15);
    RaceFleet* lyssane = Fleet(20);
    Place(f, {6858, 577});
    // Standing at the trap with no days left selects the ambush stage; otherwise the call would
    // send the fleet on its way there.
    f->daysLeft = 0;
    f->strength = 40;
    lyssane->strength = 100;
    lyssane->daysLeft = 0;
    advance_wezzet_mission();
    // Half of 40 is 20 points. Over 28 days that is no whole point a day, and a plain 0 would turn
    // the fraction into a loss, so this gain depends on the marker for rising fractions.
    EXPECT_EQ(lyssane->growthRate, 182);  // 20 * 256 / 28
    for (int day = 0; day < 28; ++day) {
        // Keeps both fleets from travelling. The daily event is called directly and the clock
        // stands still, so the later mission stage, which would stop the growth, does not run
        // either.
        f->daysLeft = lyssane->daysLeft = 0;
        hyperspace_encounter_event();
    }
    // 20 points over 28 days: 19 or 20 of them by the rounding of the rate.
    EXPECT_GE(lyssane->strength, 119);
    EXPECT_LE(lyssane->strength, 120);
    EXPECT_LE(f->strength, 21);
}

// Locations from an edited saved game may lie anywhere in 16 bits: the
// hunter's longest journey is worked out without overflow and takes the
// longest time.
TEST_F(GameEvents, HunterAcrossTheWholeCoordinateRange)
{
    OnlyFleets({3, 21});
    RaceFleet* hunter = Fleet(21);
    // Each axis differs by 65535, and the sum of the squares is about 8.6 billion, more than 32
    // bits can hold. The distance of about 92680 would take 586 days, so the time is held at 255.
    Place(hunter, {-32768, -32768});
    Place(Fleet(3), {32767, 32767});
    temu_rak_genocide_event();
    EXPECT_EQ(Dest(hunter), (Point{32767, 32767}));
    EXPECT_EQ(hunter->daysLeft, 255);
}

TEST_F(GameEvents, WezzetTrap)
{
    GlobData.sis.extended = 1;
    RaceFleet* f = Fleet(15);
    RaceFleet* lyssane = Fleet(20);
    const Point trap{6858, 577};
    advance_wezzet_mission();
    EXPECT_EQ(Dest(f), trap);
    EXPECT_EQ(f->daysLeft, 30);
    EXPECT_EQ(f->arrivalEvent, ADVANCE_WEZZET_MISSION);
    // At the trap: half the fleet goes over 14 days, the Lyssane gain it.
    Place(f, trap);
    f->daysLeft = 0;
    advance_wezzet_mission();
    // Half the fleet is 97 points. Over 14 days that is 6 with 13 over, and 13 * 256 / 14 = 237.
    EXPECT_EQ(f->growth, -6);  // 97 / 14
    EXPECT_EQ(f->growthRate, 237);
    EXPECT_EQ(f->growthError, 127);
    // The same 97 points are gained over 28 days, so each day brings half as much: 3 whole points
    // and 13 * 256 / 28 = 118.
    EXPECT_EQ(lyssane->growth, 3);  // 97 / 28
    EXPECT_EQ(lyssane->growthRate, 118);
    // The next stage is due after 14 days, the span over which the Wezzet loss is spread. It stops
    // the growth of both fleets, so the Lyssane are halted midway through their 28 days.
    EXPECT_TRUE(Queued(2155, 3, 3, ADVANCE_WEZZET_MISSION));
    // The ambush is over: both go home.
    advance_wezzet_mission();
    EXPECT_EQ(getGameState("WEZZET_KNOW_AMBUSH"), 1u);
    EXPECT_EQ(Dest(f), (Point{6392, 2200}));
    EXPECT_EQ(f->growth, 0);
    EXPECT_EQ(f->arrivalEvent, NO_ARRIVAL_EVENT);
    EXPECT_EQ(Dest(lyssane), (Point{4125, 3770}));
    EXPECT_EQ(lyssane->growth, 0);
    EXPECT_EQ(lyssane->daysLeft, 30);
}

TEST_F(GameEvents, CorvathRebelsSplitTheFleet)
{
    corvath_rebel_event();
    // Each side gets two thirds of the old strength, so together they hold 180 where there were
    // 136.
    EXPECT_EQ(Fleet(11)->strength, 90);  // 136 * 2 / 3
    EXPECT_EQ(Fleet(25)->strength, 90);
    EXPECT_EQ(At(Fleet(25)), (Point{5150, 0}));
    EXPECT_EQ(Fleet(25)->known, 1);
    // The known location is stored apart from the real one and has to be set as well for the new
    // fleet to be shown at the right place.
    EXPECT_EQ(Fleet(25)->knownLocationX, 5150);
}

TEST_F(GameEvents, RindakReturn)
{
    struct Case {
        uint8_t difficulty, extended;
        uint16_t strength;
        uint8_t crewCost;
        uint16_t strengthAfter;
        uint8_t crewCostAfter;
        uint16_t alliance;
        int8_t growthAfter;
    };
    // The event asks first whether the fleet still has strength. If so, the alliance and the crew
    // price stay as they are. If not, the race is allied and the price drops by 2, or by 1 at
    // difficulty 2, and a price of 1 stops at 0 where an unsigned byte would wrap to 255.
    const Case cases[] = {
        {0, 0, 0, 3, 0, 1, 1, 3},    // returns allied; crew is cheaper
        {2, 0, 0, 3, 0, 2, 1, 3},    // by one on hard
        {0, 1, 0, 3, 26, 1, 1, 1},   // extended: the fleet comes back, growing by 1 a day
        {0, 0, 50, 3, 50, 3, 2, 0},  // still out there: it only stops growing
        {0, 0, 0, 1, 0, 0, 1, 3},    // the price stops at nothing
    };
    for (const Case& c : cases) {
        RaceFleet* f = Fleet(5);
        GlobData.sis.difficulty = c.difficulty;
        GlobData.sis.extended = c.extended;
        f->strength = c.strength;
        f->growth = 3;
        f->allianceState = 2;
        GlobData.crewCost = c.crewCost;
        ReinitQueue(&GlobData.clock.events);
        rindak_return_event();
        // The pointer difference is the row number, which names the failing case in the message.
        EXPECT_EQ(f->strength, c.strengthAfter) << &c - cases;
        EXPECT_EQ(GlobData.crewCost, c.crewCostAfter) << &c - cases;
        EXPECT_EQ(f->allianceState, c.alliance) << &c - cases;
        EXPECT_EQ(f->growth, c.growthAfter) << &c - cases;
        // Under the extended rules the event queues itself again three months on, and the row with
        // strength 0 gets a fleet at its home position.
        EXPECT_EQ(Queued(2155, 5, 17, RINDAK_RETURN_EVENT), c.extended != 0) << &c - cases;
        if (c.extended) {
            EXPECT_EQ(At(f), (Point{2852, 242}));
            EXPECT_EQ(f->known, 1);
        }
    }
}

TEST_F(GameEvents, KessikShieldThemselves)
{
    // The shield waits a week while the flagship is in the race's system, so the fleet does not
    // vanish in front of the player.
    EnterSystemOf(5);
    kessik_shield_event();
    EXPECT_NE(Fleet(6)->strength, 0);
    EXPECT_EQ(Queue(), (std::vector<Dated>{{2155, 2, 24, KESSIK_SHIELD_EVENT}}));

    // The star pointer still names the system, but the activity no longer says the flagship is
    // inside one, and that is enough to let the event go ahead.
    GameActivity.store(ACTIVITY_HYPERSPACE);
    GlobData.sis.difficulty = 2;
    SetRaceAllied(6, true);
    AddEscortShips(6, 2);
    kessik_shield_event();
    EXPECT_EQ(Fleet(6)->strength, 0);
    // The race is shielded and not dead, so the state goes from allied to 2 and not to 0. Its two
    // escorts leave with the alliance.
    EXPECT_EQ(Fleet(6)->allianceState, 2);
    EXPECT_EQ(CountEscortsOfRace(6), 0);
    EXPECT_EQ(getGameState("KESSIK_SHIELDED_SELVES"), 1u);
}

TEST_F(GameEvents, FenlimbopDistressAndDeath)
{
    EnterSystemOf(6);
    fenlim_distress_event();
    EXPECT_EQ(getGameState("FENLIM_DISTRESS"), 0u);
    EXPECT_EQ(Queue(), (std::vector<Dated>{{2155, 2, 24, FENLIM_DISTRESS_EVENT}}));
    GameActivity.store(ACTIVITY_HYPERSPACE);
    // The postponed event is still queued for the 24th and would spoil the exact comparison below.
    ReinitQueue(&GlobData.clock.events);
    fenlim_distress_event();
    EXPECT_EQ(getGameState("FENLIM_DISTRESS"), 1u);
    // Six months lie between the distress and the death, which leaves the property at 2 so that
    // later checks can tell it from a call for help still open.
    EXPECT_EQ(Queue(), (std::vector<Dated>{{2155, 8, 17, FENLIM_DEATH_EVENT}}));
    fenlim_death_event();
    EXPECT_EQ(Fleet(19)->strength, 0);
    EXPECT_EQ(Fleet(19)->allianceState, 0);
    EXPECT_EQ(getGameState("FENLIM_DISTRESS"), 2u);
}

TEST_F(GameEvents, OmberluxRampUpAndDown)
{
    for (uint32_t expected = 1; expected <= 4; ++expected) {
        omberlux_ramp_up();
        EXPECT_EQ(getGameState("OMBERLUX_MULTIPLIER"), expected);
    }
    // The calls above queued further ramp-ups. They are cleared so that an empty queue proves the
    // call at 4 adds none.
    ReinitQueue(&GlobData.clock.events);
    omberlux_ramp_up();  // at most 4, and no more ramp
    EXPECT_EQ(getGameState("OMBERLUX_MULTIPLIER"), 4u);
    EXPECT_TRUE(Queue().empty());

    setGameState("OMBERLUX_MULTIPLIER", 2);
    omberlux_ramp_down();
    EXPECT_EQ(getGameState("OMBERLUX_MULTIPLIER"), 1u);
    // While anything is left to lower, the next step follows 23 days later. The step that reaches
    // 0 queues nothing, and neither does a call made at 0.
    EXPECT_EQ(Queue(), (std::vector<Dated>{{2155, 3, 12, OMBERLUX_RAMP_DOWN}}));
    ReinitQueue(&GlobData.clock.events);
    omberlux_ramp_down();
    EXPECT_EQ(getGameState("OMBERLUX_MULTIPLIER"), 0u);
    EXPECT_TRUE(Queue().empty());
    omberlux_ramp_down();  // already down: stays down
    EXPECT_EQ(getGameState("OMBERLUX_MULTIPLIER"), 0u);
    EXPECT_TRUE(Queue().empty());

    // With this property set the ramp-up leaves the multiplier alone, so it stays at 0 where it
    // would otherwise become 1.
    setGameState("DESTRUCT_CODE_ON_SHIP", 1);
    omberlux_ramp_up();
    EXPECT_EQ(getGameState("OMBERLUX_MULTIPLIER"), 0u);
}

TEST_F(GameEvents, PortalClosingInDecemberReopensInJanuary)
{
    // The portal opens on the 17th of the following month, and from December that month lies in
    // the next year, so the year has to be carried along.
    SetDate(2155, 12, 20);
    quendel_exit_event();
    EXPECT_EQ(Queue(), (std::vector<Dated>{{2156, 1, 17, QUENDEL_ENTRANCE_EVENT}}));
}

// ---- determinism ----

// A hash of everything the events change: the fleets, the queued events
// and the properties they set.
uint64_t EventStateHash(void)
{
    uint64_t h = 1469598103934665603ull;
    // Feeds a value in byte by byte, lowest first, by shifting. The result does not depend on the
    // machine's byte order, and since each step builds on the last, the order of the values
    // matters too.
    auto mix = [&h](int64_t v) {
        for (int i = 0; i < 8; ++i) {
            h ^= static_cast<uint8_t>(v >> (8 * i));
            h *= 1099511628211ull;
        }
    };
    for (QueueLink* l = GlobData.raceQueue.head; l; l = l->succ) {
        const auto* f = LinkAs<RaceFleet>(l);
        // Each field is widened to 64 bits before mixing, so its stored width has no influence on
        // the hash.
        for (int64_t v : {int64_t(f->strength), int64_t(f->allianceState), int64_t(f->locationX),
                          int64_t(f->locationY), int64_t(f->destinationX), int64_t(f->destinationY),
                          int64_t(f->daysLeft), int64_t(f->growth), int64_t(f->growthRate), int64_t(f->growthError),
                          int64_t(f->arrivalEvent), int64_t(f->known)})
            mix(v);
    }
    for (QueueLink* l = GlobData.clock.events.head; l; l = l->succ) {
        const auto* e = LinkAs<ClockEvent>(l);
        // Packs the date into one number with separate digits for each part: 17 February 2155
        // gives 21550217.
        mix(e->year * 10000 + e->month * 100 + e->day);
        mix(e->eventId);
    }
    for (const char* p : {"QUENDEL_SPACE", "OMBERLUX_MULTIPLIER", "TEMU_RAK_FRENZY", "TEMU_RAK_KILLED_ALL"})
        mix(getGameState(p));
    mix(GlobData.sis.crewEnlisted);
    return h;
}

TEST_F(GameEvents, TenYearsOfEventsAreTheSameEveryRun)
{
    // Rebuilds the game from nothing, so nothing a previous run changed can leak into the next.
    // The parts are closed in the order events, clock, structures and opened in reverse. The
    // lambda leaves its last game open for the next run or for TearDown() to close.
    auto run = [] {
        UninitGameEvents();
        UninitGameClock();
        UninitGameStructures();
        luaVrn_reinitState();
        EXPECT_NE(InitGameStructures(), 0);
        EXPECT_EQ(InitGameClock(), 1);
        EXPECT_EQ(InitGameEvents(), 1);
        GameActivity.store(ACTIVITY_HYPERSPACE | IN_BATTLE);
        AddGameStartEvents();
        std::vector<uint64_t> hashes;
        for (int year = 0; year < 10; ++year) {
            MoveGameClockDays(365);
            // One hash a year, so a mismatch between two runs shows the year in which they first
            // parted.
            hashes.push_back(EventStateHash());
        }
        return hashes;
    };
    const std::vector<uint64_t> first = run();
    const std::vector<uint64_t> second = run();
    EXPECT_EQ(first, second);
    // Integer rules only: the same on every machine and compiler.
    EXPECT_EQ(first.back(), 0xdb77e2f83545a69eull);
    // Left alone, the hunt has run its course by then and the game is lost.
    EXPECT_EQ(getGameState("TEMU_RAK_KILLED_ALL"), 1u);
    EXPECT_EQ(GlobData.sis.crewEnlisted, CREW_GAME_LOST);
}

// ---- the default content's event script ----

class DefaultEventScript : public testing::Test {
protected:
    // Builds the environment by hand, since the test needs the real content and its index in place
    // of the short script. The mount must come before the indexes are loaded, and the Lua state
    // before the events that use it.
    void SetUp() override
    {
        ASSERT_EQ(OpenContentRepository(), 0);
        Res_uninit();
        Res_initTypes();
        luaVrn_init();
        const std::string content = std::string(VRN_BINARY_DIR) + "/content";
        MountContentDir(content.c_str(), nullptr, "");
        ASSERT_NE(g_contentMount, nullptr);
        ASSERT_GE(LoadResourceIndexes(g_contentDir), 1);
        luaVrn_initState();
        ASSERT_NE(GameLuaState, nullptr);
        GlobData.clock = GameClock{};
        ASSERT_EQ(InitGameClock(), 1);
    }
    void TearDown() override
    {
        UninitGameEvents();
        UninitGameClock();
        // GoogleTest calls TearDown() even after a failed assertion in SetUp(), which may have
        // stopped before the Lua state existed.
        if (GameLuaState)
            luaVrn_uninitState();
        Res_uninit();
        CloseStartupDirs();
        CloseContentRepository();
    }
};

TEST_F(DefaultEventScript, RegistersEveryEventAndRunsItsHandler)
{
    ASSERT_EQ(InitGameEvents(), 1);
    lua_State* L = EventLuaState;
    ASSERT_NE(L, nullptr);
    for (int id = 0; id < NUM_GAME_EVENTS; ++id) {
        // Pushes the name for the lookup at the top of the stack and pops it again, so the stack
        // does not grow over the loop.
        lua_pushstring(L, EventName(id));
        EXPECT_TRUE(luaVrn_event_isRegistered(L, -1)) << EventName(id);
        lua_pop(L, 1);
    }
    // The multiplier starts at 0 and the game's first ramp-up makes it 1.
    EXPECT_EQ(getGameState("OMBERLUX_MULTIPLIER"), 0u);
    EventHandler(OMBERLUX_RAMP_UP);
    EXPECT_EQ(getGameState("OMBERLUX_MULTIPLIER"), 1u);
    EventHandler(QUENDEL_ENTRANCE_EVENT);
    EXPECT_EQ(getGameState("QUENDEL_SPACE"), 1u);
    EventHandler(QUENDEL_ZIBBIT_CHECK);
    EXPECT_EQ(getGameState("QUENDEL_CHECKED_ZIBBIT"), 2u);
}

}  // namespace

}  // namespace game_events_test
