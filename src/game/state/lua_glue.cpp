/*
 * Runs the game's Lua scripts in one shared state, with limits on memory, instructions and the
 * library functions they can reach. luaVrn_initState makes the state, its registry tables and
 * libraries, then runs the start-up scripts; the comm and event set-ups give that same state fresh
 * globals and run one script resource, whose type luaVrn_init must have registered. Properties and
 * events sit in the Lua registry, so they outlast a change of globals but not a closed state.
 * Scripts are run through ProtectedCall, which starts the instruction budget that the hook and the
 * pattern functions draw on.
 */
#include "game/state/lua_glue.h"

#include <cstdlib>
#include <cstring>
#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "core/content/content_dirs.h"
#include "core/qio/dir_list.h"
#include "core/qio/qio.h"
#include "core/qio/stream.h"
#include "core/resources/resource_file.h"
#include "core/resources/resource_index.h"
#include "core/resources/resource_types.h"
#include "core/runtime/log.h"
#include "core/runtime/memory.h"
#include "game/state/lua_modules.h"
#include "game/state/lua_patterns.h"

// The comm and event pointers are aliases of GameLuaState while in use and null otherwise, so only
// GameLuaState is passed to lua_close.
lua_State* GameLuaState = nullptr;
lua_State* CommLuaState = nullptr;
lua_State* EventLuaState = nullptr;

namespace {

const char* const PROP_REGISTRY_KEY = "vrn_state_prop_registryKey";
const char* const EVENT_REGISTRY_KEY = "vrn_event_registryKey";
// Instructions between two runs of the hook; a script can overrun the limit by up to about this
// many before it is noticed.
constexpr int HOOK_STEP = 1000;

long g_instructionsRun = 0;
// Once set, stays set until the next outermost ProtectedCall, or a new state, clears it.
bool g_budgetSpent = false;
int g_callDepth = 0;  // protected calls from C into scripts, nested
size_t g_luaBytesInUse = 0;

// The state's allocator: scripts get "not enough memory" past
// MAX_SCRIPT_MEMORY instead of exhausting the machine.
void* CappedAlloc(void*, void* block, size_t oldSize, size_t newSize)
{
    if (!block)
        oldSize = 0;  // Lua passes the object kind here for new blocks
    if (newSize == 0) {
        std::free(block);
        g_luaBytesInUse -= oldSize;
        return nullptr;
    }
    // Only growth is refused, since Lua relies on shrinking to succeed. With 100 bytes in use,
    // growing a block from 40 to 60 tests 100 - 40 + 60 = 120 against the limit. Null makes Lua
    // raise its memory error.
    if (newSize > oldSize && g_luaBytesInUse - oldSize + newSize > MAX_SCRIPT_MEMORY)
        return nullptr;
    void* grown = std::realloc(block, newSize);
    // A failed realloc leaves the old block in place, so the count must stay as it was.
    if (grown)
        g_luaBytesInUse = g_luaBytesInUse - oldSize + newSize;
    return grown;
}

// Lua calls this for an error outside any protected call, and aborts the process once it returns.
int AtPanic(lua_State* L)
{
    LogMessage(log_Fatal, "[script] Lua panic: %s", lua_tostring(L, -1));
    return 0;
}

void* ReadScriptText(qio_Stream* stream, uint32_t length)
{
    if (ResFile_isDirMarker(stream))
        return nullptr;
    if (length > MAX_SCRIPT_SIZE) {
        LogMessage(log_Warning, "Warning: script '%s' of %u bytes is too large; refused",
                   g_currentResourcePath ? g_currentResourcePath : "?", length);
        return nullptr;
    }
    // One byte more for the terminator: SetUpScriptState measures the text with strlen.
    auto* text = static_cast<char*>(HMalloc(length + 1));
    if (ResFile_read(text, 1, length, stream) != length) {
        LogMessage(log_Warning, "Warning: could not read script '%s'",
                   g_currentResourcePath ? g_currentResourcePath : "?");
        HFree(text);
        return nullptr;
    }
    text[length] = '\0';
    return text;
}

void LoadScriptResource(const char* path, ResourceData* value) { value->ptr = Res_loadFile(path, ReadScriptText); }

bool FreeScriptResource(void* text)
{
    HFree(text);
    return true;
}

void InstructionHook(lua_State* L, lua_Debug*);

// Stops the script: from now until the next call from C, the hook runs
// after every instruction and fails each time, so a `pcall` that catches
// the error cannot run on, and no `xpcall` message handler of the script
// runs any more (SandboxXpcall).
[[noreturn]] void StopScript(lua_State* L)
{
    if (!g_budgetSpent) {
        g_budgetSpent = true;
        lua_sethook(L, InstructionHook, LUA_MASKCOUNT, 1);
    }
    luaL_error(L, "script stopped: it ran more than %d instructions", static_cast<int>(MAX_SCRIPT_INSTRUCTIONS));
    // luaL_error jumps away and does not come back; the loop only keeps the noreturn promise for
    // the compiler.
    for (;;) {
    }
}

// Counts instructions in steps of HOOK_STEP and stops a script that runs too
// long in one call.
void InstructionHook(lua_State* L, lua_Debug*)
{
    // After the stop the hook runs at every instruction, so adding a whole step each time would be
    // wrong; the flag alone decides.
    if (!g_budgetSpent)
        g_instructionsRun += HOOK_STEP;
    if (g_budgetSpent || g_instructionsRun > MAX_SCRIPT_INSTRUCTIONS)
        StopScript(L);
}

// The work of a pattern function, as instructions.
void ChargePatternWork(lua_State* L, long steps)
{
    // A whole pattern match runs inside one Lua instruction, where the count hook cannot fire, so
    // the matcher reports its steps here and they draw on the same budget.
    g_instructionsRun += steps;
    if (g_budgetSpent || g_instructionsRun > MAX_SCRIPT_INSTRUCTIONS)
        StopScript(L);
}

// The string library with budgeted pattern functions. The strings' metatable
// indexes a copy of it that no script can reach: `getmetatable("")` gives
// false, and changing the `string` table changes only that table.
int OpenProtectedString(lua_State* L)
{
    luaopen_string(L);
    // Done before the copy is made, so that method calls such as s:find(...), which go through the
    // copy, are charged as well.
    luaVrn_installBudgetedPatterns(L, ChargePatternWork);
    const int lib = lua_gettop(L);
    lua_newtable(L);
    lua_pushnil(L);
    while (lua_next(L, lib)) {
        // lua_rawset consumes a key and a value, while lua_next needs the key to go on. The stack
        // goes from library, copy, key, value to library, copy, key, key, value, and one key is
        // left after the store.
        lua_pushvalue(L, -2);
        lua_insert(L, -2);
        lua_rawset(L, -4);
    }
    lua_pushliteral(L, "");
    if (lua_getmetatable(L, -1)) {
        lua_pushvalue(L, -3);
        lua_setfield(L, -2, "__index");
        lua_pushboolean(L, 0);
        lua_setfield(L, -2, "__metatable");
        lua_pop(L, 1);
    }
    // Drops the sample string and the copy, which the metatable now keeps alive, and leaves the
    // library as the result.
    lua_pop(L, 2);
    return 1;
}

// `load` for scripts: text chunks only, whatever mode the caller asks for.
int SandboxLoad(lua_State* L)
{
    size_t len = 0;
    const char* chunkName = luaL_optstring(L, 2, "=(load)");
    // Lua's own load also takes a function that supplies pieces; here that gives nil and a
    // message, the way load reports failures, not a raised error.
    if (lua_type(L, 1) != LUA_TSTRING) {
        lua_pushnil(L);
        lua_pushliteral(L, "load: only text chunks given as strings may be loaded");
        return 2;
    }
    const char* text = lua_tolstring(L, 1, &len);
    // Mode "t" refuses precompiled chunks, whose bytecode Lua does not check before running it.
    int status = luaL_loadbufferx(L, text, len, chunkName, "t");
    if (status != LUA_OK) {
        lua_pushnil(L);
        lua_insert(L, -2);
        return 2;
    }
    if (!lua_isnoneornil(L, 4)) {
        // An environment for the chunk: its first upvalue.
        lua_pushvalue(L, 4);
        // lua_setupvalue pops the value only when the upvalue exists, so otherwise it is popped
        // here to leave the chunk on top.
        if (!lua_setupvalue(L, -2, 1))
            lua_pop(L, 1);
    }
    return 1;
}

// `setmetatable` for scripts: no finalizers. Lua runs __gc with its debug
// hooks off, so the instruction limit could not stop an endless one, and
// closing or resetting the state would hang. (A __gc field added to a
// metatable later never marks the object, so checking here suffices.)
int SandboxSetMetatable(lua_State* L)
{
    if (lua_type(L, 2) == LUA_TTABLE) {
        lua_pushliteral(L, "__gc");
        // Read raw, so a metatable of the metatable cannot hide the field; any value except nil
        // counts, false included.
        lua_rawget(L, 2);
        bool finalizer = !lua_isnil(L, -1);
        lua_pop(L, 1);
        if (finalizer)
            return luaL_error(L, "setmetatable: finalizers (__gc) are not allowed in scripts");
    }
    // The upvalue is Lua's own setmetatable. It is put beneath the arguments, so two arguments
    // make a stack of three and the call passes two; its own argument checks still apply.
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, 1);
    return 1;
}

// The message handler a script's `xpcall` really installs; the script's
// handler is its upvalue. Once the call's budget is spent it hands the error
// on as it came and runs nothing of the script: Lua calls the message handler
// of an error raised inside the instruction hook (the stop) with hooks off,
// where nothing would count or stop an endless handler.
int GuardedMessageHandler(lua_State* L)
{
    if (g_budgetSpent)
        return 1;
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, 1);
    return 1;
}

// `xpcall` for scripts: Lua's own, with the script's handler guarded.
int SandboxXpcall(lua_State* L)
{
    const int n = lua_gettop(L);
    luaL_argcheck(L, n >= 2, 2, "value expected");
    lua_pushvalue(L, 2);
    lua_pushcclosure(L, GuardedMessageHandler, 1);
    lua_replace(L, 2);
    lua_pushvalue(L, 1);  // handler first, then the function and its arguments
    lua_copy(L, 2, 1);
    lua_replace(L, 2);
    // The stack now holds the guarded handler, the function and its arguments. For xpcall(f, h,
    // a), n is 3 and one argument is passed.
    const int status = lua_pcall(L, n - 2, LUA_MULTRET, 1);
    // The results may have filled the stack, and the status flag needs one more slot.
    if (!lua_checkstack(L, 1)) {
        lua_settop(L, 0);
        lua_pushboolean(L, 0);
        lua_pushliteral(L, "stack overflow");
        return 2;
    }
    lua_pushboolean(L, status == LUA_OK);
    // The flag takes the handler's slot, so everything on the stack is returned: true and the
    // results, or false and what the handler gave.
    lua_replace(L, 1);
    return lua_gettop(L);
}

// Opens the base library, then removes the functions that load files and replaces load, xpcall and
// setmetatable with the guarded forms above. It runs again for each new globals table, so the
// restrictions hold there too.
int OpenSandboxedBase(lua_State* L)
{
    luaopen_base(L);  // fills the globals table and returns it
    lua_pushglobaltable(L);
    for (const char* name : {"dofile", "loadfile", "loadstring"}) {
        lua_pushnil(L);
        lua_setfield(L, -2, name);
    }
    lua_pushcfunction(L, SandboxLoad);
    lua_setfield(L, -2, "load");
    lua_pushcfunction(L, SandboxXpcall);
    lua_setfield(L, -2, "xpcall");
    // The original is captured as an upvalue before its global name is overwritten, so the wrapper
    // can still call it.
    lua_getfield(L, -1, "setmetatable");
    lua_pushcclosure(L, SandboxSetMetatable, 1);
    lua_setfield(L, -2, "setmetatable");
    lua_pop(L, 1);
    return 1;
}

// What lua_load hands to ReadScriptChunk on each call; the pointers are borrowed from
// luaVrn_loadScript, which frees the buffer and closes the stream.
struct ScriptReader {
    qio_Stream* stream;
    char* buffer;
    const char* path;
};

const char* ReadScriptChunk(lua_State*, void* data, size_t* size)
{
    auto* r = static_cast<ScriptReader*>(data);
    // The count must not exceed the buffer that luaVrn_loadScript allocates.
    size_t got = qio_fread(r->buffer, 1, 65536, r->stream);
    if (got == 0 && qio_ferror(r->stream)) {
        LogMessage(log_Error, "luaVrn_loadScript(): Read error readin script file '%s'.", r->path);
        *size = 0;
        return nullptr;
    }
    *size = got;
    return got ? r->buffer : nullptr;
}

void CreateRegistryTable(lua_State* L, const char* key)
{
    lua_newtable(L);
    lua_setfield(L, LUA_REGISTRYINDEX, key);
}

void PushPropRegistry(lua_State* L) { lua_getfield(L, LUA_REGISTRYINDEX, PROP_REGISTRY_KEY); }

// Runs the function under its `nargs` arguments with `nresults` results,
// under the instruction budget. A script that calls back into C which calls
// a script again (an event run at once) stays under the budget of the
// outermost call.
int ProtectedCall(lua_State* L, int nargs, int nresults)
{
    if (g_callDepth == 0) {
        g_instructionsRun = 0;
        g_budgetSpent = false;
        // Set again for each outermost call because a stopped script leaves the hook firing at
        // every instruction.
        lua_sethook(L, InstructionHook, LUA_MASKCOUNT, HOOK_STEP);
    }
    ++g_callDepth;
    // lua_pcall returns on script errors as well, so the depth is always brought back down; on
    // failure the error value is left on the stack for the caller.
    const int status = lua_pcall(L, nargs, nresults, 0);
    --g_callDepth;
    return status;
}

// Points the slot at the shared state, replaces its globals, opens the given modules and runs the
// script named by the key, if any. Gives 0 when there is no state or the script is missing or does
// not compile. An error while the script runs is only logged and still gives 1.
int SetUpScriptState(lua_State** slot, const luaVrn_Library* libs, const luaVrn_CustomFunction* custom,
                     bool registerCustom,
                     const char* scriptKey)
{
    *slot = GameLuaState;
    lua_State* L = *slot;
    if (!L)
        return 0;
    luaVrn_resetGlobals(L);
    luaVrn_openLibraries(L, libs);
    if (registerCustom) {
        luaVrn_registerCustomFunctions(L, custom);
        // Drops the table of custom functions, which stays reachable as the global `custom`.
        lua_pop(L, 1);
    }
    if (!scriptKey)
        return 1;
    char* text = GetScriptResource(scriptKey);
    if (!text)
        return 0;
    int loaded = luaVrn_loadScriptText(L, text, std::strlen(text), scriptKey);
    HFree(text);
    if (!loaded)
        return 0;
    luaVrn_callStackFunction(L);
    return 1;
}

}  // namespace

// The list ends at a null name. It has no io, os, package or debug library, so scripts get no
// file, process or registry access from here.
const luaVrn_Library luaVrn_standardLibs[] = {
    {"", OpenSandboxedBase}, {"bit32", luaopen_bit32},  {"math", luaopen_math},
    {"string", OpenProtectedString}, {"table", luaopen_table}, {nullptr, nullptr},
};

const luaVrn_Library luaVrn_eventLibs[] = {
    {"event", luaVrn_openEventModule},
    {"log", luaVrn_openLogModule},
    {"state", luaVrn_openStateModule},
    {nullptr, nullptr},
};

int luaVrn_init(void) { return Res_registerType("SCRIPT", LoadScriptResource, FreeScriptResource, nullptr); }

void luaVrn_uninit(void) {}

void luaVrn_openLibraries(lua_State* L, const luaVrn_Library* list)
{
    // Calls each opener with its name as the argument, then stores the one result as a global of
    // that name. lua_call is unprotected, so an error in an opener goes to the caller's protected
    // call or, without one, to AtPanic.
    for (; list->name; ++list) {
        lua_pushglobaltable(L);
        lua_pushcfunction(L, list->open);
        lua_pushstring(L, list->name);
        lua_call(L, 1, 1);
        lua_setfield(L, -2, list->name);
        lua_pop(L, 1);
    }
}

// Puts a new table in the registry slot from which chunks loaded later take their globals.
// Functions compiled earlier keep the old table, so an event already registered still sees the
// globals it was defined with.
void luaVrn_resetGlobals(lua_State* L)
{
    lua_newtable(L);
    lua_rawseti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    luaVrn_openLibraries(L, luaVrn_standardLibs);
}

void luaVrn_initState(void)
{
    if (GameLuaState) {
        LogMessage(log_Warning, "Lua state multiply uninitialized");
        lua_close(GameLuaState);
        GameLuaState = nullptr;
    }
    // Zeroed between closing the old state and making the new one: lua_close still subtracts
    // through CappedAlloc, and lua_newstate already adds.
    g_luaBytesInUse = 0;
    g_instructionsRun = 0;
    g_budgetSpent = false;
    g_callDepth = 0;
    lua_State* L = lua_newstate(CappedAlloc, nullptr);
    if (!L)
        return;
    lua_atpanic(L, AtPanic);
    GameLuaState = L;
    lua_sethook(L, InstructionHook, LUA_MASKCOUNT, HOOK_STEP);
    // Both tables must exist before any script runs, since property and event access looks them up
    // without a check.
    CreateRegistryTable(L, PROP_REGISTRY_KEY);
    CreateRegistryTable(L, EVENT_REGISTRY_KEY);

    luaVrn_resetGlobals(L);
    luaVrn_openLibraries(L, luaVrn_eventLibs);
    const char* key = "script.dir.initgame";
    const char* dir = Res_getString(key);
    // Without a directory the state remains usable; only the start-up scripts are skipped.
    if (!dir || !*dir) {
        LogMessage(log_Warning, "Location of game initialisation scripts ('%s') was not specified.", key);
        return;
    }
    luaVrn_loadScriptDir(L, g_contentDir, dir);
}

void luaVrn_uninitState(void)
{
    if (!GameLuaState) {
        LogMessage(log_Warning, "Lua state multiply uninitialized");
        return;
    }
    lua_close(GameLuaState);
    GameLuaState = nullptr;
    // The aliases would otherwise point at the closed state.
    CommLuaState = nullptr;
    EventLuaState = nullptr;
}

// Discards every property and registered event along with the old state, then builds a new one and
// runs the start-up scripts again.
void luaVrn_reinitState(void)
{
    if (GameLuaState) {
        lua_close(GameLuaState);
        GameLuaState = nullptr;
        CommLuaState = nullptr;
        EventLuaState = nullptr;
    } else {
        LogMessage(log_Warning, "Lua state reinitialized while NULL");
    }
    luaVrn_initState();
}

// Compiles a file without running it. On success the chunk is left on the stack, ready for
// luaVrn_callStackFunction; on failure the stack is as before and the result is 0.
int luaVrn_loadScript(lua_State* L, qio_DirHandle* dir, const char* path)
{
    LogMessage(log_Debug, "Loading script '%s'.", path);
    qio_Stream* stream = qio_fopen(dir, path, "rt");
    if (!stream) {
        LogMessage(log_Error, "luaVrn_loadScript(): Unable to open script file '%s' for reading.", path);
        return 0;
    }
    auto* buffer = static_cast<char*>(HMalloc(65536));
    ScriptReader reader{stream, buffer, path};
    // The leading "@" marks the name as a file name, so Lua's error messages show the path.
    std::string chunkName = std::string("@") + path;
    int status = lua_load(L, ReadScriptChunk, &reader, chunkName.c_str(), "t");
    HFree(buffer);
    qio_fclose(stream);
    if (status != LUA_OK) {
        LogMessage(log_Error, "luaVrn_loadScript(): lua_load() failed: %s", lua_tostring(L, -1));
        lua_pop(L, 1);
        return 0;
    }
    return 1;
}

int luaVrn_loadScriptText(lua_State* L, const char* text, size_t length, const char* chunkName)
{
    int status = luaL_loadbufferx(L, text, length, chunkName, "t");
    if (status != LUA_OK) {
        LogMessage(log_Error, "luaVrn_loadScript(): lua_load() failed: %s", lua_tostring(L, -1));
        lua_pop(L, 1);
        return 0;
    }
    return 1;
}

// On failure the error value remains on the stack and the caller must pop it.
int luaVrn_protectedCall(lua_State* L, int nargs, int nresults) { return ProtectedCall(L, nargs, nresults); }

// Runs the function on top of the stack with no arguments or results. The function is gone
// afterwards either way, because a failure pops the error once it is logged.
int luaVrn_callStackFunction(lua_State* L)
{
    if (ProtectedCall(L, 0, 0) != LUA_OK) {
        LogMessage(log_Error, "[script] A script error occurred in luaVrn_callStackFunction(): %s",
                   lua_tostring(L, -1));
        lua_pop(L, 1);
        return 0;
    }
    return 1;
}

void luaVrn_loadScriptDir(lua_State* L, qio_DirHandle* dir, const char* name)
{
    qio_DirHandle* scripts = dir ? qio_openDirRelative(dir, name, 0) : nullptr;
    if (!scripts) {
        LogMessage(log_Warning, "Warning: Could not open Lua script directory '%s'.", name);
        return;
    }
    qio_DirList* list = qio_getDirList(scripts, "", ".lua", qio_MATCH_SUFFIX);
    if (!list) {
        LogMessage(log_Warning, "Warning: Could not read Lua script directory '%s'.", name);
    } else {
        LogMessage(log_Debug, "Script directory '%s': loading %d file(s).", name, list->numNames);
        // A script that fails to load or run is logged, and the loop goes on with the next.
        for (int i = 0; i < list->numNames; ++i)
            if (luaVrn_loadScript(L, scripts, list->names[i]))
                luaVrn_callStackFunction(L);
        qio_freeDirList(list);
    }
    qio_closeDir(scripts);
}

// Gives 0 both when the global is not a function and when the call fails; only the second is
// logged.
int luaVrn_callFunction(lua_State* L, const char* name)
{
    lua_getglobal(L, name);
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 1);
        return 0;
    }
    return luaVrn_callStackFunction(L);
}

void luaVrn_pushIntegerTable(lua_State* L, const luaVrn_IntegerPair* pairs)
{
    lua_newtable(L);
    // A null list gives an empty table; otherwise the list ends at a null name.
    for (; pairs && pairs->name; ++pairs) {
        lua_pushinteger(L, static_cast<lua_Integer>(pairs->value));
        lua_setfield(L, -2, pairs->name);
    }
}

// The text is detached from the resource, so the caller owns it and frees it with HFree, as
// SetUpScriptState does.
char* GetScriptResource(const char* key)
{
    if (!Res_get(key))
        return nullptr;
    return static_cast<char*>(Res_detach(key));
}

using CustomFunctionPointer = int (*)(int);

// Calls the native function whose address is kept in the closure's userdata. A missing or
// non-number argument is passed as 0, and a null function gives 0.
int luaFunctionWrapper(lua_State* L)
{
    const auto* native = static_cast<const CustomFunctionPointer*>(lua_touserdata(L, lua_upvalueindex(1)));
    int argument = 0;
    // The argument is optional; one given (nil too) must be a number.
    if (lua_gettop(L) >= 1) {
        if (lua_type(L, 1) == LUA_TNUMBER)
            argument = static_cast<int>(lua_tointeger(L, 1));
        else
            LogMessage(log_Error,
                       "[script] Warning: luaFunctionWrapper(): Invalid type of argument to custom function (%s).",
                       luaL_typename(L, 1));
    }
    const int result = native && *native ? (*native)(argument) : 0;
    lua_pushinteger(L, result);
    return 1;
}

void luaVrn_registerCustomFunctions(lua_State* L, const luaVrn_CustomFunction* functions)
{
    lua_newtable(L);
    // The list ends at an empty name (or none).
    for (const luaVrn_CustomFunction* f = functions; f && f->name && f->name[0]; ++f) {
        // The address is stored inside a userdata block because C++ does not guarantee that a
        // function pointer fits a void pointer. Lua frees the block with the closure.
        auto* slot = static_cast<CustomFunctionPointer*>(lua_newuserdata(L, sizeof(CustomFunctionPointer)));
        *slot = f->function;
        lua_pushcclosure(L, luaFunctionWrapper, 1);
        lua_setfield(L, -2, f->name);
    }
    // lua_setglobal pops its value, so a second reference is pushed and the table stays on the
    // stack for the caller to pop.
    lua_pushvalue(L, -1);
    lua_setglobal(L, "custom");
}

namespace {
// The dialogue's `comm` module comes first once the dialogue engine has
// registered it.
luaVrn_Library g_commLibs[] = {
    {"comm", nullptr},
    {"event", luaVrn_openEventModule},
    {"log", luaVrn_openLogModule},
    {"state", luaVrn_openStateModule},
    {nullptr, nullptr},
};
}  // namespace

void luaVrn_setCommModule(int (*open)(lua_State* L)) { g_commLibs[0].open = open; }

int luaVrn_comm_init(const luaVrn_CustomFunction* customFunctions, const char* scriptKey)
{
    // Until an opener is set, the list starts one entry further on and leaves `comm` out.
    const luaVrn_Library* libs = g_commLibs[0].open ? g_commLibs : g_commLibs + 1;
    return SetUpScriptState(&CommLuaState, libs, customFunctions, customFunctions != nullptr, scriptKey);
}

// Drops the alias only; the shared state and its current globals stay as they are.
void luaVrn_comm_uninit(void) { CommLuaState = nullptr; }

int luaVrn_initEventState(const luaVrn_CustomFunction* customFunctions, const char* scriptKey)
{
    // Registers even a null list, which gives an empty `custom` table; the comm set-up skips the
    // table in that case.
    return SetUpScriptState(&EventLuaState, luaVrn_eventLibs, customFunctions, true, scriptKey);
}

void luaVrn_uninitEventState(void) { EventLuaState = nullptr; }

void luaVrn_event_getRegistry(lua_State* L) { lua_getfield(L, LUA_REGISTRYINDEX, EVENT_REGISTRY_KEY); }

bool luaVrn_event_isRegistered(lua_State* L, int index)
{
    // Made absolute because the pushes below would shift a relative index.
    index = lua_absindex(L, index);
    luaVrn_event_getRegistry(L);
    lua_pushvalue(L, index);
    lua_rawget(L, -2);
    bool found = !lua_isnil(L, -1);
    lua_pop(L, 2);
    return found;
}

void luaVrn_event_callEvent(const char* name)
{
    lua_State* L = EventLuaState;
    if (!L)
        return;
    luaVrn_event_getRegistry(L);
    lua_getfield(L, -1, name);
    if (!lua_isnil(L, -1)) {
        // Consumes the event function and logs its errors, so just the registry table is left to
        // pop. An event called from a running script stays on that script's budget.
        luaVrn_callStackFunction(L);
        lua_pop(L, 1);
        return;
    }
    LogMessage(log_Warning, "[script] Warning: luaVrn_event_callEvent(): Event '%s' is not registered.", name);
    lua_pop(L, 2);
}

// Works on copies of the name and value, so the caller's stack is unchanged. A nil value removes
// the property.
void luaVrn_setProp(lua_State* L, int nameIndex, int valueIndex)
{
    nameIndex = lua_absindex(L, nameIndex);
    valueIndex = lua_absindex(L, valueIndex);
    PushPropRegistry(L);
    lua_pushvalue(L, nameIndex);
    lua_pushvalue(L, valueIndex);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

void luaVrn_getProp(lua_State* L, int nameIndex)
{
    nameIndex = lua_absindex(L, nameIndex);
    PushPropRegistry(L);
    lua_pushvalue(L, nameIndex);
    lua_rawget(L, -2);
    // Takes the registry table out from under the value, so exactly one value is added to the
    // stack.
    lua_remove(L, -2);
}

void luaVrn_checkPropValue(lua_State* L, const char* functionName, int index)
{
    // Nil is refused here as well; luaL_error leaves the calling function at once.
    int t = lua_type(L, index);
    if (t != LUA_TBOOLEAN && t != LUA_TNUMBER && t != LUA_TSTRING)
        luaL_error(L, "Property value has an invalid type, in parameter to %s() (%s)", functionName,
                   lua_typename(L, t));
}

void setGameState(const char* name, int value)
{
    lua_State* L = GameLuaState;
    if (!L)
        return;
    lua_pushstring(L, name);
    lua_pushnumber(L, value);
    luaVrn_setProp(L, -2, -1);
    lua_pop(L, 2);
}

uint32_t getGameState(const char* name)
{
    lua_State* L = GameLuaState;
    if (!L)
        return 0;
    lua_pushstring(L, name);
    luaVrn_getProp(L, -1);
    uint32_t result = 0;
    int t = lua_type(L, -1);
    if (t == LUA_TNUMBER) {
        // The conversion is modulo 2^32, so a property set to -1 reads back as 4294967295.
        result = static_cast<uint32_t>(lua_tointegerx(L, -1, nullptr));
    } else if (t != LUA_TNIL) {
        LogMessage(log_Error, "Warning: getGameState(): property '%s' has a non-number value (%s).", name,
                   lua_typename(L, t));
    }
    lua_pop(L, 2);
    return result;
}

// Looks for the opening mark only, so an unterminated sequence counts too.
bool luaVrn_hasInterpolation(const char* text) { return std::strstr(text, "<%") != nullptr; }

namespace {

// A growing malloc block: size is what is allocated, length what is used, and one byte beyond
// length is kept for the terminator.
struct OutBuffer {
    char* data;
    size_t size;
    size_t length;
};

void AddToBuffer(OutBuffer* out, const char* piece, size_t n)
{
    size_t need = out->length + n + 1;
    if (need > out->size) {
        size_t size = out->size;
        // With size 2048, length 2000 and a piece of 100 bytes, 2101 are needed and the size
        // becomes 4096. The size must start above zero or doubling would not end.
        while (size < need)
            size *= 2;
        auto* grown = static_cast<char*>(std::realloc(out->data, size));
        if (!grown) {
            LogMessage(log_Error, "Error: luaVrn_addToBuffer(): could not allocate memory.\n");
            // The piece is left out, and the text gathered so far stays valid.
            return;
        }
        out->data = grown;
        out->size = size;
    }
    std::memcpy(out->data + out->length, piece, n);
    out->length += n;
}

}  // namespace

// Copies the text and replaces each <% expression %> with its value: "Hi <% 1+2 %>!" runs "return
// 1+2 " and gives "Hi 3!". An expression that fails is logged and adds nothing. The result comes
// from malloc and belongs to the caller; it is null only when the first allocation fails.
char* luaVrn_stringInterpolate(const char* text)
{
    OutBuffer out{static_cast<char*>(std::malloc(2048)), 2048, 0};
    if (!out.data)
        return nullptr;
    lua_State* L = CommLuaState;
    const char* p = text;
    int number = 1;
    for (;;) {
        const char* open = std::strstr(p, "<%");
        if (!open) {
            AddToBuffer(&out, p, std::strlen(p));
            break;
        }
        AddToBuffer(&out, p, static_cast<size_t>(open - p));
        const char* close = std::strstr(open + 2, "%>");
        if (!close) {
            LogMessage(log_Error, "luaVrn_stringInterpolate(): Unterminated '<%% .. %%>' sequence in string '%s'.",
                       text);
            // The text before the open mark is kept; the mark and what follows are dropped.
            break;
        }
        std::string chunk = "return " + std::string(open + 2, close);
        if (!L) {
            LogMessage(log_Error, "luaVrn_stringInterpolate(): lua_loadstring() failed: %s", "no script state");
        } else if (luaL_loadbufferx(L, chunk.data(), chunk.size(), chunk.c_str(), "t") != LUA_OK) {
            LogMessage(log_Error, "luaVrn_stringInterpolate(): lua_loadstring() failed: %s", lua_tostring(L, -1));
            lua_pop(L, 1);
        } else if (ProtectedCall(L, 0, 1) != LUA_OK) {
            LogMessage(log_Error,
                       "[script] luaVrn_stringInterpolate(): A script error occurred in interpolation %d in string "
                       "'%s': %s.",
                       number, text, lua_tostring(L, -1));
            lua_pop(L, 1);
        } else {
            size_t n = 0;
            // Only strings and numbers convert. The pointer belongs to the value on the Lua stack,
            // so the bytes are copied before the value is popped.
            const char* s = lua_tolstring(L, -1, &n);
            if (!s)
                LogMessage(log_Error,
                           "[script] luaVrn_stringInterpolate(): Value returned by interpolation %d has type %s, "
                           "which can not be converted to a string, in string '%s'.",
                           number, lua_typename(L, lua_type(L, -1)), text);
            else
                AddToBuffer(&out, s, n);
            lua_pop(L, 1);
        }
        // Plain text and expressions share one numbering: text 0, first expression 1, text 2,
        // second expression 3.
        number += 2;
        p = close + 2;
    }
    // AddToBuffer's spare byte guarantees room for this.
    out.data[out.length] = '\0';
    char* shrunk = static_cast<char*>(std::realloc(out.data, out.length + 1));
    // If the shrink fails, the larger block is still valid and is returned instead.
    return shrunk ? shrunk : out.data;
}
