// The script modules over a started game: flagship, escorts, races, events.
#include <gtest/gtest.h>

#include "game/game_fixture.h"
#include "game/state/game_state.h"
#include "game/state/lua_modules.h"

namespace lua_modules_test {

namespace {

// Calls the script modules through Eval() and Run(), then compares what they return with the
// game's own data in GlobData, its event queue and its escorts. Functions that change an amount
// return the change really made, which can be smaller than the one asked for. Each test starts
// from a newly started game, but steps inside a test often build on earlier ones, so their order
// matters.
class LuaModules : public gametest::GameTest {
protected:
    void SetUp() override
    {
        gametest::GameTest::SetUp();
        StartGame();
        luaVrn_resetGlobals(GameLuaState);
        luaVrn_openLibraries(GameLuaState, luaVrn_eventLibs);
    }
};

TEST_F(LuaModules, AddLandersClampsAndReturnsChange)
{
    struct Case {
        int start, delta, left, returned;
    };
    // Landers stay within 0 to 10, and the result is the part applied: 2 - 5 stops at 0 and
    // returns -2, 2 + 20 stops at 10 and returns 8.
    for (Case c : {Case{2, -5, 0, -2}, Case{2, 20, 10, 8}, Case{3, 1, 4, 1}, Case{10, 1, 10, 0}}) {
        GlobData.sis.numLanders = static_cast<uint8_t>(c.start);
        std::string expr = "state.sis.addLanders(" + std::to_string(c.delta) + ")";
        EXPECT_EQ(Eval(expr.c_str()), c.returned) << expr;
        EXPECT_EQ(GlobData.sis.numLanders, c.left);
    }
}

TEST_F(LuaModules, ResourceUnitChangesAreSplitNotTruncated)
{
    GlobData.sis.resUnits = 10;
    // A delta is 16 bits wide, so 100000 has to go out in several; 10 + 100000 leaves 100010, the
    // most that the next call can take away.
    EXPECT_EQ(Eval("state.sis.addResUnits(100000)"), 100000);
    EXPECT_EQ(GlobData.sis.resUnits, 100010u);
    EXPECT_EQ(Eval("state.sis.addResUnits(-200000)"), -100010);  // clamped at 0
    EXPECT_EQ(GlobData.sis.resUnits, 0u);
    // 0x7FFF means "redraw only" to the gauges: never sent as a change.
    gametest::g_resUnitDeltas.clear();
    EXPECT_EQ(Eval("state.sis.addResUnits(32767)"), 32767);
    for (int16_t d : gametest::g_resUnitDeltas)
        EXPECT_NE(d, 0x7FFF);
    EXPECT_EQ(GlobData.sis.resUnits, 32767u);
    EXPECT_EQ(Eval("state.sis.getResUnits()"), 32767);
    // Out-of-range numbers saturate instead of overflowing.
    EXPECT_EQ(Eval("state.sis.addResUnits(-1e300)"), -32767);
    // 0/0 is NaN in Lua, which counts as no change.
    EXPECT_EQ(Eval("state.sis.addResUnits(0/0)"), 0);
    gametest::g_resUnitDeltas.clear();
    // One call sends at most 64 deltas of 0x7FFE (32766), so 1e12 adds only 2097024.
    EXPECT_EQ(Eval("state.sis.addResUnits(1e12)"), 64 * 0x7FFE);
    EXPECT_EQ(gametest::g_resUnitDeltas.size(), 64u);
}

// Numbers beyond what a field holds are held to its range: a huge gain is
// still a gain and a huge loss a loss, never the other sign.
TEST_F(LuaModules, HugeChangesKeepTheirSign)
{
    struct Case {
        const char* expr;
        int sign;  // of the change made and returned
    };
    // Several amounts would go wrong if cut to fewer bits: 4294967296 would become 0 in 32 bits,
    // 3e9 negative in signed 32, and -65535 would be +1 in 16.
    const Case cases[] = {
        {"state.sis.addFuel(1e12)", 1},      {"state.sis.addFuel(-1e12)", -1},
        {"state.sis.addFuel(4294967296)", 1}, {"state.sis.addFuel(3e9)", 1},
        {"state.sis.addCrew(-1e6)", -1},      {"state.sis.addCrew(-65535)", -1},
        {"state.sis.addLanders(1e300)", 1},   {"state.sis.addLanders(-1e300)", -1},
    };
    for (const Case& c : cases) {
        GlobData.sis.fuel = 1000;
        GlobData.sis.crewEnlisted = 5;
        GlobData.sis.numLanders = 3;
        const long long change = Eval(c.expr);
        EXPECT_EQ(change > 0 ? 1 : change < 0 ? -1 : 0, c.sign) << c.expr << " returned " << change;
    }
    GlobData.sis.fuel = 1000;
    Eval("state.sis.addFuel(-1e12)");
    EXPECT_EQ(GlobData.sis.fuel, 0u);
    GlobData.sis.crewEnlisted = 5;
    Eval("state.sis.addCrew(-1e6)");
    EXPECT_EQ(GlobData.sis.crewEnlisted, 0);
    // A gain of crew past 16 bits is never a loss (the pods may be full).
    for (const char* gain : {"state.sis.addCrew(40000)", "state.sis.addCrew(1e6)"}) {
        // 40000 read as a signed 16-bit number is -25536, which would turn the gain into a loss.
        GlobData.sis.crewEnlisted = 5;
        EXPECT_GE(Eval(gain), 0) << gain;
        EXPECT_GE(GlobData.sis.crewEnlisted, 5) << gain;
    }

    // Escort counts: 65538 ships asked for is "as many as fit", not 2;
    // removing 65536 removes them all, not none.
    const long long room = Eval("state.escort.canAddShips('eluder')");
    // 65538 cut to 16 bits is 2, so with room for only 2 the next check could not tell clamping
    // from truncation.
    ASSERT_GT(room, 2);
    EXPECT_EQ(Eval("state.escort.addShips('eluder', 65538)"), room);
    EXPECT_EQ(Eval("state.escort.removeShips('eluder', 65536)"), room);
    EXPECT_EQ(Eval("state.escort.shipCount('eluder')"), 0);
    EXPECT_EQ(Eval("state.escort.addShips('eluder', -1e12)"), 0);
}

TEST_F(LuaModules, EscortsByShipId)
{
    EXPECT_EQ(Eval("state.escort.shipCount('cruiser')"), 1);
    EXPECT_EQ(Eval("state.escort.addShips('eluder', 2)"), 2);
    EXPECT_EQ(Eval("state.escort.canAddShips('eluder')"), 9);
    EXPECT_EQ(Eval("state.escort.removeShips('eluder')"), 2);
    EXPECT_EQ(CountEscortsOfRace(6), 0);
    LogCapture log;
    // An unknown id gives false, not 0. The comparison is made in Lua, where the two differ; read
    // as an integer, both would be 0.
    EXPECT_TRUE(Run("assert(state.escort.shipCount('nosuch') == false)"));
    EXPECT_TRUE(log.contains("[script] Warning: testShipId(): No ship exists with id 'nosuch'."));
}

TEST_F(LuaModules, RacesByName)
{
    EXPECT_TRUE(Run("assert(state.race.isAllied('human'))"));
    EXPECT_TRUE(Run("assert(state.race.setAllied('kessik', true) and state.race.isAllied('kessik'))"));
    EXPECT_TRUE(Run("assert(state.race.setKnown('kessik', true) and state.race.isKnown('kessik'))"));
    EXPECT_TRUE(Run("assert(state.race.setAlive('kessik', false) and not state.race.isAlive('kessik'))"));
    LogCapture log;
    EXPECT_TRUE(Run("assert(state.race.setAlive('kessik', true) == false)"));
    EXPECT_TRUE(log.contains("setAlive(true) is not implemented."));
    EXPECT_TRUE(Run("assert(state.race.isAlive('Quendel') == false)"));
    EXPECT_TRUE(log.contains("[script] Warning: testRaceId(): No race exists with id 'Quendel'."));
}

TEST_F(LuaModules, EventAddFunctions)
{
    ASSERT_TRUE(Run("event.register('QUENDEL_EXIT_EVENT', function() state.prop.set('RAN', 1) end)"));
    EventLuaState = GameLuaState;
    // A zero offset runs the handler before the call returns, and still returns 0 as for a queued
    // event.
    EXPECT_EQ(Eval("event.addRelative(0, 0, 0, 'QUENDEL_EXIT_EVENT')"), 0);
    EXPECT_EQ(getGameState("RAN"), 1u);
    // Yesterday: refused, nothing queued.
    EXPECT_EQ(Eval("event.addAbsolute(2155, 2, 16, 'QUENDEL_EXIT_EVENT')"), -1);
    EXPECT_EQ(CountLinks(&GlobData.clock.events), 0u);
    EXPECT_EQ(Eval("event.addAbsolute(2155, 3, 1, 'QUENDEL_EXIT_EVENT')"), 0);
    EXPECT_EQ(CountLinks(&GlobData.clock.events), 1u);
    LogCapture log;
    EXPECT_EQ(Eval("event.addRelative(0, 1, 0, 'OMBERLUX_RAMP_UP')"), -1);
    EXPECT_TRUE(log.contains("[script] event.addRelative(): Event 'OMBERLUX_RAMP_UP' is not registered."));
    ASSERT_TRUE(Run("event.register('MY_EVENT', function() end)"));
    // Being registered is not enough to be queued for a later day: the name must also be a
    // hard-coded one.
    EXPECT_EQ(Eval("event.addRelative(0, 1, 0, 'MY_EVENT')"), -1);
    EXPECT_TRUE(log.contains("It must currently be one of the hard-coded strings."));
    EventLuaState = nullptr;
}

TEST_F(LuaModules, ClockDateAndMisc)
{
    // Packs the date into one integer: 2155 * 10000 + 2 * 100 + 17 = 21550217. This start date is
    // why the event test treats 16 February as yesterday.
    EXPECT_EQ(Eval("state.clock.getDate().year * 10000 + state.clock.getDate().month * 100 + "
                   "state.clock.getDate().day"),
              21550217);
    char* out = luaVrn_stringInterpolate("x<%state.misc.alignText(3)%>y");
    EXPECT_STREQ(out, "xy");
    std::free(out);
}

}  // namespace

}  // namespace lua_modules_test
