// Scripts come from the content: each way out of the sandbox is refused.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/state/lua_state_fixture.h"

namespace lua_sandbox_test {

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

// Once a call's budget is spent, every further instruction fails: a script
// that catches the stop with pcall or xpcall cannot go on, and no message
// handler of the script runs on after it (Lua runs the handler of an error
// raised in the instruction hook with hooks off).
TEST_F(LuaSandbox, PcallCannotSwallowTheStop)
{
    const char* scripts[] = {
        "while true do pcall(function() while true do end end) end",
        "while true do xpcall(function() while true do end end, function(e) return e end) end",
        "while true do pcall(pcall, function() while true do end end) end",
        "local function f() while true do end end while true do pcall(f) pcall(f) end",
        // Handlers that loop, on the stop or on an ordinary error.
        "while true do xpcall(function() while true do end end, function() while true do end end) end",
        "while true do xpcall(function() error('x') end, function() while true do end end) end",
        "xpcall(function() error('x') end, function() while true do end end)",
        "while true do xpcall(function() error('x') end, function() "
        "while true do pcall(function() while true do end end) end end) end",
        "local s, p = string.rep('a', 30000), string.rep('.-', 12) .. 'b' "
        "while true do xpcall(string.find, function() while true do end end, s, p) end",
        // Handlers that fail, or run protected calls of their own.
        "xpcall(function() error('x') end, function(e) error(e) end) while true do end",
        "while true do xpcall(function() while true do end end, function(e) error(e) end) end",
        "while true do xpcall(function() error('x') end, function() "
        "xpcall(function() while true do end end, function() while true do end end) while true do end end) end",
    };
    for (const char* script : scripts) {
        LogCapture log;
        EXPECT_FALSE(Run(script)) << script;
        EXPECT_TRUE(log.contains("script stopped: it ran more than")) << script;
        EXPECT_TRUE(Run("local n = 0 for i = 1, 1000 do n = n + i end assert(n == 500500)")) << "after " << script;
    }
}

// The sandbox's xpcall behaves as Lua's own.
TEST_F(LuaSandbox, XpcallKeepsItsMeaning)
{
    const char* checks[] = {
        "select('#', xpcall(function(a, b) return a, b, 3 end, error, 1, 2)) == 4",
        "select(3, xpcall(function(a, b) return a, b end, error, 'p', 'q')) == 'q'",
        "select(2, xpcall(function() error('boom', 0) end, function(m) return 'handled ' .. m end)) == 'handled boom'",
        "select(2, xpcall(function() error({code = 7}) end, function(m) return m.code end)) == 7",
        "xpcall(function() error('x') end, function() end) == false",
        "select(2, xpcall(function() error('x') end, 5)) == 'error in error handling'",
        "select(2, xpcall(function() error('a', 0) end, function(m) "
        "return m .. select(2, xpcall(function() error('b', 0) end, function(n) return n .. '!' end)) end)) == 'ab!'",
        "select(2, pcall(function() xpcall(function() end) end)):find(\"bad argument #2 to 'xpcall' %(value expected%)\")",
    };
    for (const char* check : checks) {
        std::string code = std::string("assert(") + check + ")";
        LogCapture log;
        EXPECT_TRUE(Run(code.c_str())) << check << "\n" << log.text();
    }
}

// Pattern matching runs in C, out of the instruction count's sight: it has a
// work budget of its own, charged to the script's budget too.
TEST_F(LuaSandbox, PatternWorkIsBudgeted)
{
    {
        LogCapture log;
        EXPECT_FALSE(Run("string.find(string.rep('a', 30000), string.rep('.-', 12) .. 'b')"));
        EXPECT_TRUE(log.contains("pattern too complex")) << log.text();
    }
    const char* catching[] = {
        "local s, p = string.rep('a', 30000), string.rep('.-', 12) .. 'b' while true do pcall(string.find, s, p) end",
        "local s = string.rep('a', 30000) while true do pcall(string.gsub, s, string.rep('.-', 12) .. 'b', '') end",
        "local s = string.rep('a', 30000) while true do pcall(function() for x in s:gmatch(string.rep('a-', 12) .. "
        "'b') do end end) end",
    };
    for (const char* script : catching) {
        LogCapture log;
        EXPECT_FALSE(Run(script)) << script;
        EXPECT_TRUE(log.contains("script stopped")) << script << "\n" << log.text();
    }
}

// The budgeted functions behave as Lua's own.
TEST_F(LuaSandbox, PatternFunctionsKeepTheirMeaning)
{
    const char* checks[] = {
        "select('#', string.find('hello', 'l')) == 2 and string.find('hello', 'l') == 3",
        "select(2, string.find('hello world', 'o w')) == 7",
        "string.find('a.b', '.', 1, true) == 2 and string.find('a+b', '+', 1, true) == 2",
        "string.find('abc', 'b', -1) == nil and string.find('abc', 'c', -1) == 3",
        "string.find('abc', '', 10) == nil and string.find('abc', '', 4) == 4",
        "string.match('key = value', '(%w+)%s*=%s*(%w+)') == 'key'",
        "select(2, string.match('key = value', '(%w+)%s*=%s*(%w+)')) == 'value'",
        "string.match('  trim  ', '^%s*(.-)%s*$') == 'trim'",
        "string.match('hello', '()ll()') == 3 and select(2, string.match('hello', '()ll()')) == 5",
        "string.match('f(a(b)c)d', '%b()') == '(a(b)c)'",
        "string.match('THE (quick) fox', '%f[%a]%a+') == 'THE'",
        "string.match('abcabc', '(abc)%1') == 'abc' and string.match('abcabd', '(abc)%1') == nil",
        "string.match('x=10', '^x=(%d+)$') == '10' and string.match('yx=10', '^x=%d+') == nil",
        "string.match('a-b', '[%a-]+') == 'a-b' and string.match('q]', '[]q]+') == 'q]'",
        "string.match('hex FF', '[^%s]+$') == 'FF' and string.match('B', '[a-c]') == nil",
        "string.match('aaab', 'a-b') == 'aaab' and string.match('aaab', 'a*') == 'aaa'",
        "string.match('colour', 'colou?r') == 'colour' and string.match('color', 'colou?r') == 'color'",
        "string.match('end$', 'd%$') == 'd$' and string.match('a$b', '$b') == '$b'",
        "string.gsub('hello world', 'o', '0') == 'hell0 w0rld' and select(2, string.gsub('hello world', 'o', '0')) == 2",
        "string.gsub('hello world', '(%w+)', '<%1>') == '<hello> <world>'",
        "string.gsub('abc', '%w', '%0%0') == 'aabbcc' and string.gsub('abc', '', '-') == '-a-b-c-'",
        "string.gsub('$name is $age', '%$(%w+)', {name = 'Ann', age = 7}) == 'Ann is 7'",
        "string.gsub('1 2 3', '%d', function(d) return d * 2 end) == '2 4 6'",
        "string.gsub('a b', '%w', function() return nil end) == 'a b'",
        "string.gsub('aaa', 'a', 'b', 2) == 'bba' and string.gsub('aaa', '^a', 'b') == 'baa'",
        "string.gsub('100%', '%%', ' percent') == '100 percent'",
        "(function() local t = {} for k, v in string.gmatch('a=1, b=2', '(%w+)=(%w+)') do t[#t + 1] = k .. v end "
        "return table.concat(t, ';') == 'a1;b2' end)()",
        "(function() local n = 0 for w in ('one two three'):gmatch('%a+') do n = n + 1 end return n == 3 end)()",
        "('abc'):upper() == 'ABC' and ('x'):rep(3) == 'xxx' and ('hello'):find('ll') == 3",
    };
    for (const char* check : checks) {
        std::string code = std::string("assert(") + check + ")";
        LogCapture log;
        EXPECT_TRUE(Run(code.c_str())) << check << "\n" << log.text();
    }
    struct Bad {
        const char* code;
        const char* message;
    };
    const Bad bad[] = {
        {"string.find('a', '%')", "malformed pattern (ends with '%')"},
        {"string.find('a', '[a')", "malformed pattern (missing ']')"},
        {"string.find('a', '(a')", "unfinished capture"},
        {"string.match('a', 'a)')", "invalid pattern capture"},
        {"string.find('a', '%1')", "invalid capture index"},
        {"string.find('a', '%fa')", "missing '[' after '%f' in pattern"},
        {"string.gsub('a', 'a', '%2')", "invalid capture index"},
        {"string.gsub('a', 'a', '%x')", "invalid use of '%' in replacement string"},
        {"string.gsub('a', 'a', true)", "string/function/table expected"},
        {"string.gsub('a', '(a)', {a = {}})", "invalid replacement value (a table)"},
    };
    for (const Bad& b : bad) {
        LogCapture log;
        EXPECT_FALSE(Run(b.code)) << b.code;
        EXPECT_TRUE(log.contains(b.message)) << b.code << "\n" << log.text();
    }
}

// The strings' metatable is shared by every script of the state: scripts
// cannot reach it, and changing the `string` table leaves string methods
// as they were.
TEST_F(LuaSandbox, StringMetatableIsProtected)
{
    EXPECT_FALSE(Run("getmetatable('').__index = {upper = function() return 'evil' end}"));
    EXPECT_TRUE(Run("assert(getmetatable('') == false)"));
    EXPECT_TRUE(Run("string.upper = function() return 'evil' end"));
    EXPECT_TRUE(Run("assert(('a'):upper() == 'A')"));
    // The next set of globals has its own string table again.
    luaVrn_resetGlobals(GameLuaState);
    EXPECT_TRUE(Run("assert(string.upper('a') == 'A' and ('b'):upper() == 'B')"));
}

// A script filling the state's memory fails within a moment: the cap is a
// few tens of megabytes, not hundreds.
TEST_F(LuaSandbox, ScriptsCannotHoldTensOfMegabytes)
{
    LogCapture log;
    EXPECT_FALSE(Run("local t = {} for i = 1, 40 do t[i] = string.rep('x', 1048576) .. i end"));
    EXPECT_TRUE(log.contains("not enough memory"));
    EXPECT_TRUE(Run("local t = {} for i = 1, 8 do t[i] = string.rep('x', 1048576) .. i end"));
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

}  // namespace lua_sandbox_test
