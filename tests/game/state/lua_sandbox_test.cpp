// Scripts come from the content: each way out of the sandbox is refused.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/state/lua_state_fixture.h"

namespace {

class LuaSandbox : public gametest::LuaStateTest {};

TEST_F(LuaSandbox, FileFunctionsAreGone)
{
    EXPECT_TRUE(Run("assert(dofile == nil and loadfile == nil)"));
    LogCapture log;
    EXPECT_FALSE(Run("dofile('/etc/passwd')"));
    EXPECT_TRUE(log.contains("attempt to call global 'dofile'"));
}

TEST_F(LuaSandbox, LoadTakesTextOnly)
{
    // Text chunks still load and run.
    EXPECT_TRUE(Run("assert(load('return 1 + 1')() == 2)"));
    // A binary chunk is refused even when binary mode is asked for.
    EXPECT_TRUE(Run("local f, err = load(string.dump(function() return 7 end), 'x', 'b')\n"
                    "assert(f == nil and err:find('binary'))"));
    // A reader function is refused too.
    EXPECT_TRUE(Run("local f, err = load(function() return nil end)\nassert(f == nil and err)"));
}

TEST_F(LuaSandbox, ScriptFilesLoadAsTextOnly)
{
    lua_State* L = GameLuaState;
    // A precompiled chunk begins with the signature byte 0x1B.
    ASSERT_EQ(luaL_loadstring(L, "return 5"), LUA_OK);
    std::string bytecode;
    lua_dump(
        L,
        [](lua_State*, const void* p, size_t sz, void* ud) {
            static_cast<std::string*>(ud)->append(static_cast<const char*>(p), sz);
            return 0;
        },
        &bytecode);
    lua_pop(L, 1);
    ASSERT_EQ(bytecode[0], '\x1b');
    dir.write("scripts/evil.lua", bytecode);

    LogCapture log;
    EXPECT_EQ(luaVrn_loadScript(L, g_contentDir, "scripts/evil.lua"), 0);
    EXPECT_TRUE(log.contains("luaVrn_loadScript(): lua_load() failed:"));
    EXPECT_TRUE(log.contains("binary"));
    EXPECT_EQ(luaVrn_loadScriptText(L, bytecode.data(), bytecode.size(), "=evil"), 0);
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaSandbox, EndlessScriptIsStoppedWithClearError)
{
    LogCapture log;
    EXPECT_FALSE(Run("while true do end"));
    EXPECT_TRUE(log.contains("script stopped: it ran more than"));
    // The budget is per call: the next script runs normally.
    EXPECT_TRUE(Run("local n = 0 for i = 1, 1000 do n = n + i end assert(n == 500500)"));
}

TEST_F(LuaSandbox, EndlessInterpolationIsStopped)
{
    LogCapture log;
    char* out = luaVrn_stringInterpolate("a<%(function() while true do end end)()%>b");
    ASSERT_NE(out, nullptr);
    EXPECT_STREQ(out, "ab");
    EXPECT_TRUE(log.contains("script stopped"));
    std::free(out);
}

TEST_F(LuaSandbox, MemoryIsCapped)
{
    LogCapture log;
    EXPECT_FALSE(Run("local s = string.rep('x', 300 * 1024 * 1024)"));
    EXPECT_TRUE(log.contains("not enough memory"));
    EXPECT_TRUE(Run("local s = string.rep('x', 1024 * 1024) assert(#s == 1048576)"));
}

TEST_F(LuaSandbox, OnlyTheNamedLibrariesAreOpen)
{
    EXPECT_TRUE(Run("assert(io == nil and os == nil and package == nil and require == nil and debug == nil)"));
    EXPECT_TRUE(Run("assert(bit32 and math and string and table and event and log and state)"));
}

}  // namespace

namespace {

class LuaSandboxFinalizer : public gametest::LuaStateTest {};

TEST_F(LuaSandboxFinalizer, FinalizersAreRefusedSoNoneCanHangTheState)
{
    // Lua runs finalizers with hooks off: an endless one would hang the
    // state's close at every new game. setmetatable refuses them.
    LogCapture log;
    EXPECT_FALSE(Run("setmetatable({}, {__gc = function() while true do end end})"));
    EXPECT_TRUE(log.contains("setmetatable: finalizers (__gc) are not allowed in scripts"));
    // A field added later does not mark the table for finalization.
    EXPECT_TRUE(Run("local mt = {} local t = setmetatable({}, mt) mt.__gc = function() while true do end end "
                    "t = nil collectgarbage()"));
    // Other metatables still work.
    EXPECT_TRUE(Run("local t = setmetatable({}, {__index = function() return 4 end}) assert(t.x == 4)"));
    luaVrn_uninitState();
    EXPECT_EQ(GameLuaState, nullptr);
}

}  // namespace
