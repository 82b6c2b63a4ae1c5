// A content directory and a fresh game Lua state for the script tests.
#pragma once

#include "core/content/content_fixture.h"
#include "fakes/log_capture.h"
#include "game/state/lua_glue.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace gametest {

class LuaStateTest : public contenttest::ContentTest {
protected:
    void SetUp() override
    {
        contenttest::ContentTest::SetUp();
        luaVrn_init();
        luaVrn_initState();
        ASSERT_NE(GameLuaState, nullptr);
        CommLuaState = GameLuaState;
        luaVrn_resetGlobals(GameLuaState);
        luaVrn_openLibraries(GameLuaState, luaVrn_eventLibs);
    }
    void TearDown() override
    {
        if (GameLuaState)
            luaVrn_uninitState();
        contenttest::ContentTest::TearDown();
    }
    // Runs a chunk in the game state; true when it ran without error.
    bool Run(const char* code)
    {
        lua_State* L = GameLuaState;
        if (!luaVrn_loadScriptText(L, code, std::strlen(code), "=test"))
            return false;
        return luaVrn_callStackFunction(L) != 0;
    }
    // Evaluates an expression to an integer.
    long long Eval(const char* expr)
    {
        std::string code = std::string("return ") + expr;
        lua_State* L = GameLuaState;
        EXPECT_EQ(luaL_loadstring(L, code.c_str()), LUA_OK);
        EXPECT_EQ(lua_pcall(L, 0, 1, 0), LUA_OK) << lua_tostring(L, -1);
        long long v = lua_tointeger(L, -1);
        lua_pop(L, 1);
        return v;
    }
};

}  // namespace gametest
