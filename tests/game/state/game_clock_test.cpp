// The calendar, the frames of a day and the event queue.
#include <gtest/gtest.h>

#include "game/game_fixture.h"
#include "game/state/game_state.h"

namespace game_clock_test {

namespace {

// Starts a fresh game for each test. The expectations below take it to begin on 17 February 2155
// with the clock stopped until a test sets a rate.
class Clock : public gametest::GameTest {
protected:
    void SetUp() override
    {
        gametest::GameTest::SetUp();
        StartGame();
    }
    // Writes the date straight into the clock, so no day passes and no queued event runs.
    void SetDate(int y, int m, int d)
    {
        GlobData.clock.year = static_cast<uint16_t>(y);
        GlobData.clock.month = static_cast<uint8_t>(m);
        GlobData.clock.day = static_cast<uint8_t>(d);
    }
};

TEST_F(Clock, NextDayAcrossMonthsYearsAndLeapYears)
{
    struct Case {
        int y, m, d;
        int ny, nm, nd;
    };
    // 2156 divides by 4 and has a 29 February. 2200 divides by 100 but not by 400, so its 28
    // February is followed by 1 March, while 2400 divides by 400 and keeps the leap day.
    const Case cases[] = {
        {2156, 2, 28, 2156, 2, 29}, {2156, 2, 29, 2156, 3, 1}, {2200, 2, 28, 2200, 3, 1},
        {2400, 2, 28, 2400, 2, 29}, {2155, 2, 28, 2155, 3, 1}, {2155, 4, 30, 2155, 5, 1},
        {2155, 12, 31, 2156, 1, 1}, {2155, 1, 31, 2155, 2, 1}, {2155, 7, 31, 2155, 8, 1},
    };
    for (const Case& c : cases) {
        SetDate(c.y, c.m, c.d);
        NextGameDay();
        EXPECT_EQ(GlobData.clock.year, c.ny) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(GlobData.clock.month, c.nm) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(GlobData.clock.day, c.nd) << c.y << "-" << c.m << "-" << c.d;
    }
}

TEST_F(Clock, RelativeDatesResolve)
{
    struct Case {
        int y, m, d;     // today
        int rm, rd, ry;  // relative months, days, years
        int em, ed, ey;
    };
    // Months carry into the year, so 17 December plus one month is 17 January 2156. Surplus days
    // roll over by the length of the month reached: 20 February 2156 plus 10 is day 30, less the
    // 29 days of that February, which gives 1 March.
    const Case cases[] = {
        {2155, 1, 31, 0, 1, 0, 2, 1, 2155},  {2155, 12, 17, 1, 0, 0, 1, 17, 2156},
        {2156, 2, 20, 0, 10, 0, 3, 1, 2156}, {2155, 11, 30, 3, 0, 1, 2, 30, 2157},
    };
    for (const Case& c : cases) {
        SetDate(c.y, c.m, c.d);
        int16_t m = static_cast<int16_t>(c.rm), d = static_cast<int16_t>(c.rd), y = static_cast<int16_t>(c.ry);
        EXPECT_TRUE(ResolveEventDate(RELATIVE_EVENT, &m, &d, &y));
        // 30 February 2157 does not exist: it rolls on into March.
        if (c.em == 2 && c.ed == 30) {
            EXPECT_EQ(m, 3);
            EXPECT_EQ(d, 2);
        } else {
            EXPECT_EQ(m, c.em);
            EXPECT_EQ(d, c.ed);
        }
        EXPECT_EQ(y, c.ey);
    }
    int16_t m = 2, d = 16, y = 2155;
    SetDate(2155, 2, 17);
    // Today is the 17th, so the absolute date of the 16th has already passed and is refused.
    EXPECT_FALSE(ResolveEventDate(ABSOLUTE_EVENT, &m, &d, &y));
}

TEST_F(Clock, RateChangesRescaleFramesLeft)
{
    SetGameClockRate(5);
    EXPECT_EQ(GlobData.clock.dayInTicks, 120);
    EXPECT_EQ(GlobData.clock.tickCount, 120);
    GlobData.clock.tickCount = 3;
    SetGameClockRate(30);
    EXPECT_EQ(GlobData.clock.dayInTicks, 720);
    // The share of the day still to run is kept across the change of rate: 3 of 120 frames become
    // 3 * 720 / 120 = 18 of 720.
    EXPECT_EQ(GlobData.clock.tickCount, 18);
}

TEST_F(Clock, TicksAdvanceTheDayAndAStoppedClockNever)
{
    for (int i = 0; i < 1000; ++i)
        TickGameClock();
    EXPECT_EQ(GlobData.clock.day, 17);  // dayInTicks 0
    SetGameClockRate(1);  // 24 frames a day
    for (int i = 0; i < 24; ++i)
        TickGameClock();
    EXPECT_EQ(GlobData.clock.day, 18);
}

TEST_F(Clock, SameDayEventsRunInOrderAdded)
{
    ASSERT_TRUE(Run("order = ''\n"
                    "event.register('QUENDEL_EXIT_EVENT', function() order = order .. 'x' end)\n"
                    "event.register('QUENDEL_ENTRANCE_EVENT', function() order = order .. 'e' end)\n"
                    "event.register('OMBERLUX_RAMP_UP', function() order = order .. 'o' end)"));
    // The handlers were registered in the game's own Lua state, so events are pointed at it here
    // instead of at a state set up by InitGameEvents().
    EventLuaState = GameLuaState;
    ASSERT_NE(AddGameEvent(RELATIVE_EVENT, 0, 2, 0, 1), nullptr);
    ASSERT_NE(AddGameEvent(RELATIVE_EVENT, 0, 1, 0, 16), nullptr);
    ASSERT_NE(AddGameEvent(RELATIVE_EVENT, 0, 2, 0, 0), nullptr);
    MoveGameClockDays(1);
    MoveGameClockDays(1);
    lua_getglobal(GameLuaState, "order");
    // Ids 1 and 0 fall on the second day and run in the order they were added, x before e. Id 16
    // was added between them but is due a day earlier, so o comes first.
    EXPECT_STREQ(lua_tostring(GameLuaState, -1), "oxe");
    lua_pop(GameLuaState, 1);
    EXPECT_EQ(CountLinks(&GlobData.clock.events), 0u);
    EventLuaState = nullptr;
}

TEST_F(Clock, FullQueueRefusesMore)
{
    for (unsigned i = 0; i < MAX_CLOCK_EVENTS; ++i)
        ASSERT_NE(AddGameEvent(RELATIVE_EVENT, 1, 0, 0, 0), nullptr);
    EXPECT_EQ(AddGameEvent(RELATIVE_EVENT, 1, 0, 0, 0), nullptr);
}

TEST_F(Clock, DaysElapsed)
{
    SetDate(2156, 2, 17);
    GlobData.clock.dayInTicks = 100;
    GlobData.clock.tickCount = 25;
    // tickCount counts down, so 25 of 100 frames left means 0.75 of the day has gone, on top of
    // the 365 days since the start.
    EXPECT_DOUBLE_EQ(static_cast<double>(GameClockDaysElapsed()), 365.75);
    SetDate(2156, 1, 17);
    GlobData.clock.tickCount = 100;
    EXPECT_DOUBLE_EQ(static_cast<double>(GameClockDaysElapsed()), 334.0);
}

}  // namespace

}  // namespace game_clock_test
