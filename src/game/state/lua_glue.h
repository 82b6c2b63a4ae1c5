// The game's Lua state: its life, script loading, the property store, event
// dispatch and text interpolation.
//
// Scripts come from the content, which is outside input: only text chunks
// are loaded, `dofile` and `loadfile` are gone, `load` takes text only,
// `setmetatable` refuses finalizers (which run beyond the instruction
// limit), the state holds at most MAX_SCRIPT_MEMORY bytes, and a script that
// runs more than MAX_SCRIPT_INSTRUCTIONS instructions in one call is stopped
// with an error. Once that budget is spent every further instruction fails
// too, so `pcall` cannot catch the stop and go on; the pattern functions
// count their own work and charge it to the same budget. The strings'
// metatable is hidden from scripts, so no script can change what string
// methods do for the scripts after it.
#pragma once

#include <cstddef>
#include <cstdint>

struct lua_State;
struct luaL_Reg;
struct qio_DirHandle;

// Script files larger than this are refused.
constexpr size_t MAX_SCRIPT_SIZE = 16u << 20;
// Memory the game's Lua state may hold: many times what the game's scripts
// use, small enough that a script filling it fails within a moment.
constexpr size_t MAX_SCRIPT_MEMORY = 32u << 20;
// Instructions one call into a script may run before it is stopped.
constexpr long MAX_SCRIPT_INSTRUCTIONS = 50'000'000;

extern lua_State* GameLuaState;
extern lua_State* CommLuaState;
extern lua_State* EventLuaState;

// Registers the "SCRIPT" resource type (a script file's text, ended by a 0
// byte); returns the registration result.
int luaVrn_init(void);
void luaVrn_uninit(void);

void luaVrn_initState(void);
void luaVrn_uninitState(void);
void luaVrn_reinitState(void);

struct luaVrn_Library {
    const char* name;
    int (*open)(lua_State* L);
};
extern const luaVrn_Library luaVrn_standardLibs[];
extern const luaVrn_Library luaVrn_eventLibs[];

void luaVrn_openLibraries(lua_State* L, const luaVrn_Library* list);
void luaVrn_resetGlobals(lua_State* L);
int luaVrn_loadScript(lua_State* L, qio_DirHandle* dir, const char* path);
// Loads a script held in memory (text only) as a chunk on the stack; 1.
int luaVrn_loadScriptText(lua_State* L, const char* text, size_t length, const char* chunkName);
int luaVrn_callStackFunction(lua_State* L);
// Calls the function under its `nargs` arguments, as lua_pcall does, under
// the scripts' instruction budget (a fresh one unless a script is running):
// for C code that calls back into a script (a dialogue's response).
int luaVrn_protectedCall(lua_State* L, int nargs, int nresults);
void luaVrn_loadScriptDir(lua_State* L, qio_DirHandle* dir, const char* name);
int luaVrn_callFunction(lua_State* L, const char* name);

struct luaVrn_IntegerPair {
    const char* name;
    long value;
};
void luaVrn_pushIntegerTable(lua_State* L, const luaVrn_IntegerPair* pairs);

// The text of a "SCRIPT" resource, detached: the caller frees it (HFree).
char* GetScriptResource(const char* key);

// A native function a script calls as custom.<name>(n).
struct luaVrn_CustomFunction {
    const char* name;
    int (*function)(int argument);
};

int luaVrn_comm_init(const luaVrn_CustomFunction* customFunctions, const char* scriptKey);
// The opener of the `comm` module that luaVrn_comm_init opens with the
// others (the dialogue engine registers it).
void luaVrn_setCommModule(int (*open)(lua_State* L));
void luaVrn_comm_uninit(void);
int luaVrn_initEventState(const luaVrn_CustomFunction* customFunctions, const char* scriptKey);
void luaVrn_uninitEventState(void);
void luaVrn_event_callEvent(const char* name);
void luaVrn_event_getRegistry(lua_State* L);
bool luaVrn_event_isRegistered(lua_State* L, int index);

void luaVrn_setProp(lua_State* L, int nameIndex, int valueIndex);
void luaVrn_getProp(lua_State* L, int nameIndex);
void luaVrn_checkPropValue(lua_State* L, const char* functionName, int index);

bool luaVrn_hasInterpolation(const char* text);
char* luaVrn_stringInterpolate(const char* text);

// Registers `functions` (ended by an entry without a name) as the global
// table "custom" and leaves it on the stack: each name maps to a closure of
// luaFunctionWrapper, which hands the native function its one integer
// argument and returns its integer result.
void luaVrn_registerCustomFunctions(lua_State* L, const luaVrn_CustomFunction* functions);
int luaFunctionWrapper(lua_State* L);
