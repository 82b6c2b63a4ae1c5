// The "SCRIPT" resource type: a script file's text from the content; the
// native functions scripts call through the table "custom".
#include <gtest/gtest.h>

#include <string>

#include "core/content/content_fixture.h"
#include "core/resources/resource_index.h"
#include "fakes/log_capture.h"
#include "game/state/lua_glue.h"
#include "game/state/lua_state_fixture.h"

namespace lua_glue_test {

namespace {

class ScriptResources : public contenttest::ContentTest {};

TEST_F(ScriptResources, LoadsTheFileTextEndedByZero)
{
    ASSERT_EQ(luaVrn_init(), 1);
    EXPECT_EQ(luaVrn_init(), 0);  // registered once only
    dir.write("scripts/start.lua", "state.prop = 1\n");
    Res_define("script.start", "SCRIPT:scripts/start.lua");
    auto* text = static_cast<const char*>(Res_get("script.start"));
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "state.prop = 1\n");
    EXPECT_TRUE(Res_release("script.start"));
}

TEST_F(ScriptResources, MissingFileGivesNothing)
{
    luaVrn_init();
    Res_define("script.gone", "SCRIPT:scripts/gone.lua");
    EXPECT_EQ(Res_get("script.gone"), nullptr);
}

}  // namespace

namespace {

int Twice(int n) { return 2 * n; }
int g_lastArgument = -1;
int Remember(int n)
{
    g_lastArgument = n;
    return 7;
}

// The list ends at the empty name: what follows is not registered.
const luaVrn_CustomFunction kCustom[] = {
    {"twice", Twice}, {"remember", Remember}, {"", nullptr}, {"past", Twice}, {nullptr, nullptr}};

class CustomFunctions : public gametest::LuaStateTest {
protected:
    void SetUp() override
    {
        gametest::LuaStateTest::SetUp();
        luaVrn_registerCustomFunctions(GameLuaState, kCustom);
        lua_pop(GameLuaState, 1);
        g_lastArgument = -1;
    }
};

// A script calls a native function through the table "custom": its one
// argument is passed as an integer and its integer result returned; a
// missing argument is 0, and one of another type is logged and passed as 0.
TEST_F(CustomFunctions, TheWrapperPassesIntegers)
{
    struct Case {
        const char* call;
        long long result;
        int argument;
        bool logged;
    };
    const Case cases[] = {
        {"custom.twice(21)", 42, -1, false},
        {"custom.remember(5)", 7, 5, false},
        {"custom.remember()", 7, 0, false},
        {"custom.remember('five')", 7, 0, true},
        {"custom.remember({})", 7, 0, true},
        {"custom.remember(nil)", 7, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        g_lastArgument = -1;
        LogCapture log;
        EXPECT_EQ(Eval(c.call), c.result);
        EXPECT_EQ(g_lastArgument, c.argument);
        EXPECT_EQ(log.contains("luaFunctionWrapper(): Invalid type of argument to custom function"), c.logged);
    }
    EXPECT_EQ(Eval("type(custom.twice)=='function' and 1 or 0"), 1);
    EXPECT_EQ(Eval("custom.past == nil and 1 or 0"), 1);
}

}  // namespace

}  // namespace lua_glue_test
