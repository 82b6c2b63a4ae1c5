// Game-state properties, interpolation, script directories and events.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/resources/resource_index.h"
#include "game/state/game_state.h"
#include "game/state/lua_state_fixture.h"

namespace lua_glue_props_test {

namespace {

// Drives one Lua state from both sides: C++ calls read and write properties, and script chunks
// passed to Run() and Eval() use the same store. Further tests cover text interpolation,
// rebuilding the state, and named events. The fixture supplies a new state and a content directory
// for each test. Where a message is checked, a LogCapture is created before the call that logs it.
class LuaGlue : public gametest::LuaStateTest {};

TEST_F(LuaGlue, PropertiesReadBackAndUnsetReadsZeroWithoutWarning)
{
    LogCapture log;
    EXPECT_EQ(getGameState("NEVER_SET"), 0u);
    EXPECT_FALSE(log.contains("getGameState"));
    setGameState("STARBASE_AVAILABLE", 3);
    EXPECT_EQ(getGameState("STARBASE_AVAILABLE"), 3u);
    EXPECT_EQ(Eval("state.prop.get('STARBASE_AVAILABLE')"), 3);
    // The calls must leave the Lua stack balanced, since a value left behind by each would pile up
    // in a long-lived state.
    EXPECT_EQ(lua_gettop(GameLuaState), 0);
}

TEST_F(LuaGlue, NonNumberPropertyReadsZeroWithWarningNamingType)
{
    struct Case {
        const char* set;
        const char* type;
    };
    for (Case c : {Case{"state.prop.set('P', true)", "boolean"}, Case{"state.prop.set('P', 'x')", "string"}}) {
        ASSERT_TRUE(Run(c.set));
        // A capture per case keeps the boolean's warning from satisfying the string's check.
        LogCapture log;
        EXPECT_EQ(getGameState("P"), 0u);
        EXPECT_TRUE(log.contains(std::string("Warning: getGameState(): property 'P' has a non-number value (") +
                                 c.type + ")."));
    }
}

TEST_F(LuaGlue, PropSetRefusesTableValue)
{
    LogCapture log;
    EXPECT_FALSE(Run("state.prop.set('P', {})"));
    EXPECT_TRUE(log.contains("Property value has an invalid type, in parameter to state.prop.set() (table)"));
}

TEST_F(LuaGlue, InterpolationVectors)
{
    struct Case {
        const char* in;
        const char* out;
        const char* logged;
    };
    // The number in a message counts literal pieces too, from 0: in "<%1%><%nil%>" the empty texts
    // are 0 and 2, so nil is 3. A failed piece adds nothing and the text around it stays.
    const Case cases[] = {
        {"a<%1+1%>b", "a2b", nullptr},
        {"plain text", "plain text", nullptr},
        {"a<%b", "a", "Unterminated '<% .. %>' sequence in string 'a<%b'."},
        {"x<%nil%>y", "xy", "interpolation 1 has type nil"},
        {"<%1%><%nil%>", "1", "interpolation 3 has type nil"},
        {"<%)%>", "", "lua_loadstring() failed"},
        {"<%error('boom')%>!", "!", "A script error occurred in interpolation 1"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        char* out = luaVrn_stringInterpolate(c.in);
        ASSERT_NE(out, nullptr);
        EXPECT_STREQ(out, c.out) << c.in;
        if (c.logged) {
            EXPECT_TRUE(log.contains(c.logged)) << c.in << " logged: " << log.text();
        }
        std::free(out);
    }
    // Only the opening mark counts, even without its end.
    EXPECT_TRUE(luaVrn_hasInterpolation("a<%b"));
    EXPECT_FALSE(luaVrn_hasInterpolation("a%>b"));
}

TEST_F(LuaGlue, InterpolationGrowsPastFirstBuffer)
{
    std::string big(5000, 'z');
    // 5000 literal characters and one evaluated one make 5001, so text copied before a growth must
    // survive it.
    std::string text = big + "<%'q'%>";
    char* out = luaVrn_stringInterpolate(text.c_str());
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(std::string(out), big + "q");
    std::free(out);
}

TEST_F(LuaGlue, ReinitStartsEachGameFromEmptyPropertiesAndRunsInitScripts)
{
    // Adds to whatever RUNS it finds, so a second run over kept properties would give 2 instead of
    // 1.
    dir.write("init/a.lua", "state.prop.set('RUNS', (state.prop.get('RUNS') or 0) + 1)\n");
    dir.write("init/readme.txt", "not a script");
    Res_define("script.dir.initgame", "STRING:init");
    luaVrn_reinitState();
    EXPECT_EQ(getGameState("RUNS"), 1u);
    setGameState("LEFTOVER", 9);
    luaVrn_reinitState();
    EXPECT_EQ(getGameState("RUNS"), 1u);
    EXPECT_EQ(getGameState("LEFTOVER"), 0u);
}

TEST_F(LuaGlue, MissingInitScriptKeyOnlyWarns)
{
    LogCapture log;
    luaVrn_reinitState();
    EXPECT_NE(GameLuaState, nullptr);
    EXPECT_TRUE(log.contains("Location of game initialisation scripts ('script.dir.initgame') was not specified."));
}

TEST_F(LuaGlue, EventsRegisterOnceAndDispatchByName)
{
    dir.write("ev.lua", "event.register('QUENDEL_EXIT_EVENT', function() state.prop.set('FIRED', 1) end)\n");
    Res_define("event.script", "SCRIPT:ev.lua");
    ASSERT_EQ(luaVrn_initEventState(nullptr, "event.script"), 1);
    LogCapture log;
    // A duplicate is logged but raises no script error, and the first handler stays: this empty
    // one would leave FIRED at 0.
    EXPECT_TRUE(Run("event.register('QUENDEL_EXIT_EVENT', function() end)"));
    EXPECT_TRUE(log.contains("[script] event.register(): Event 'QUENDEL_EXIT_EVENT' is already registered."));
    luaVrn_event_callEvent("QUENDEL_EXIT_EVENT");
    EXPECT_EQ(getGameState("FIRED"), 1u);
    luaVrn_event_callEvent("NOPE");
    EXPECT_TRUE(log.contains("[script] Warning: luaVrn_event_callEvent(): Event 'NOPE' is not registered."));
    luaVrn_uninitEventState();
}

}  // namespace

}  // namespace lua_glue_props_test
