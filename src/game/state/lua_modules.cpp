/*
 * Gives scripts three tables of native functions: one to register and schedule game events, one to
 * log, and one nested table to read and change game state. The open functions at the end build
 * these tables and leave them on the Lua stack. The functions check or clamp their script
 * arguments, turn string ids into indexes, call the game's own routines or touch GlobData, and
 * push a result. Wrongly typed arguments raise a Lua error through the luaL_check calls, while
 * unknown races, ships and events are logged and answered with false or -1. Setters for ship
 * resources report the change that took effect, not the one requested.
 */
#include "game/state/lua_modules.h"

#include <algorithm>
#include <cstdint>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "core/runtime/log.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_clock.h"
#include "game/state/game_event_names.h"
#include "game/state/game_globals.h"
#include "game/state/game_hooks.h"
#include "game/state/lua_glue.h"

namespace {

// ---- event ----

int EventRegister(lua_State* L)
{
    // A number passes this check too, and Lua converts it to a string in place, so register(5, f)
    // is stored under the key "5".
    luaL_checkstring(L, 1);
    luaL_checktype(L, 2, LUA_TFUNCTION);
    // The first registration of a name wins: a second one is logged and leaves the stored function
    // alone. To replace a handler, a script must unregister it first.
    if (luaVrn_event_isRegistered(L, 1)) {
        LogMessage(log_Warning, "[script] event.register(): Event '%s' is already registered.", lua_tostring(L, 1));
        return 0;
    }
    luaVrn_event_getRegistry(L);
    lua_pushvalue(L, 1);
    lua_pushvalue(L, 2);
    // The registry table sits below the key and the function, hence -3. The raw set pops both and
    // bypasses metamethods, leaving only the table to pop.
    lua_rawset(L, -3);
    lua_pop(L, 1);
    return 0;
}

int EventUnregister(lua_State* L)
{
    luaL_checkstring(L, 1);
    if (!luaVrn_event_isRegistered(L, 1)) {
        LogMessage(log_Warning, "[script] event.unregister(): Event '%s' was not registered.", lua_tostring(L, 1));
        return 0;
    }
    luaVrn_event_getRegistry(L);
    lua_pushvalue(L, 1);
    // Storing nil is how Lua deletes a table entry, so the name can be registered again
    // afterwards.
    lua_pushnil(L);
    lua_rawset(L, -3);
    lua_pop(L, 1);
    return 0;
}

// A number argument held to the range of the field it changes: a script's
// 1e12 or -1e12 must not wrap around to a small number of the other sign.
// NaN counts as 0.
int64_t CheckClamped(lua_State* L, int index, int64_t low, int64_t high)
{
    lua_Number n = luaL_checknumber(L, index);
    if (n != n)
        return 0;
    // The bounds are tested before the cast because converting an out-of-range floating-point
    // value to an integer is undefined in C++. With 16-bit bounds, 1e12 gives 32767, and -2.7 is
    // cut toward zero to -2. The bounds themselves must be exact as lua_Number, which the 32-bit
    // and smaller ranges used here are.
    if (n <= static_cast<lua_Number>(low))
        return low;
    if (n >= static_cast<lua_Number>(high))
        return high;
    return static_cast<int64_t>(n);
}

// Shared body of addAbsolute and addRelative; `fname` only serves the log messages. An event needs
// both a script function in the registry and an id from EventIdByName, so each is tested in turn
// and either failure pushes -1. On success 0 is pushed. Scripts pass year, month, day, but
// AddGameEvent takes month, day, year, hence the order b, c, a.
int EventAdd(lua_State* L, int kind, const char* fname)
{
    auto a = static_cast<int16_t>(CheckClamped(L, 1, INT16_MIN, INT16_MAX));
    auto b = static_cast<int16_t>(CheckClamped(L, 2, INT16_MIN, INT16_MAX));
    auto c = static_cast<int16_t>(CheckClamped(L, 3, INT16_MIN, INT16_MAX));
    const char* name = luaL_checkstring(L, 4);
    if (!luaVrn_event_isRegistered(L, 4)) {
        LogMessage(log_Warning, "[script] event.%s(): Event '%s' is not registered.", fname, name);
        lua_pushinteger(L, -1);
        return 1;
    }
    int id = EventIdByName(name);
    if (id < 0) {
        LogMessage(log_Warning,
                   "[script] event.%s(): Event '%s' is not known. It must currently be one of the hard-coded strings.",
                   fname, name);
        lua_pushinteger(L, -1);
        return 1;
    }
    int result = 0;
    if (kind == ABSOLUTE_EVENT) {
        // year, month, day
        if (!AddGameEvent(ABSOLUTE_EVENT, b, c, a, static_cast<uint8_t>(id)))
            result = -1;
    } else {
        // years, months, days
        bool atOnce = a == 0 && b == 0 && c == 0;
        // An offset of 0, 0, 0 reports success whatever AddGameEvent returns; any other offset
        // reports -1 when it returns false.
        if (!AddGameEvent(RELATIVE_EVENT, b, c, a, static_cast<uint8_t>(id)) && !atOnce)
            result = -1;
    }
    lua_pushinteger(L, result);
    return 1;
}

int EventAddAbsolute(lua_State* L) { return EventAdd(L, ABSOLUTE_EVENT, "addAbsolute"); }
int EventAddRelative(lua_State* L) { return EventAdd(L, RELATIVE_EVENT, "addRelative"); }

// The null pair ends the list for luaL_setfuncs, so new entries go before it. The same holds for
// the other function tables.
const luaL_Reg kEventFuncs[] = {
    {"register", EventRegister},
    {"unregister", EventUnregister},
    {"addAbsolute", EventAddAbsolute},
    {"addRelative", EventAddRelative},
    {nullptr, nullptr},
};

// ---- log ----

template <int Level>
int LogAt(lua_State* L)
{
    // lua_tolstring yields null for values that are neither strings nor numbers, so logging nil or
    // a table prints "(null)" instead of raising an error. The text is passed as an argument to
    // "%s", which keeps percent signs in it from being read as formats.
    const char* s = lua_tolstring(L, 1, nullptr);
    LogMessage(Level, "Lua: %s", s ? s : "(null)");
    return 0;
}

const luaL_Reg kLogFuncs[] = {
    {"debug", LogAt<log_Debug>}, {"error", LogAt<log_Error>}, {"fatal", LogAt<log_Fatal>},
    {"info", LogAt<log_Info>},   {"warn", LogAt<log_Warning>}, {nullptr, nullptr},
};

// ---- state ----

int TestRaceId(lua_State* L, int index)
{
    // Callers must test the result for a negative value before casting it to uint16_t, as -1 would
    // turn into 65535.
    const char* id = luaL_checkstring(L, index);
    int race = RaceNameToIndex(id);
    if (race < 0)
        LogMessage(log_Error, "[script] Warning: testRaceId(): No race exists with id '%s'.", id);
    return race;
}

// Resolves a ship id in two steps, id to species and species to race index, and returns the race
// index. A failure at either step is logged and gives a negative result.
int TestShipId(lua_State* L, int index)
{
    const char* id = luaL_checkstring(L, index);
    uint16_t species = ShipIdToSpecies(id);
    if (species == 0xFFFF) {
        LogMessage(log_Error, "[script] Warning: testShipId(): No ship exists with id '%s'.", id);
        return -1;
    }
    int race = RaceIndexOfSpecies(species);
    if (race < 0)
        LogMessage(log_Error, "[script] Warning: testShipId(): No ship exists with id '%s'.", id);
    return race;
}

int ClockGetDate(lua_State* L)
{
    lua_createtable(L, 0, 3);
    lua_pushinteger(L, GlobData.clock.year);
    lua_setfield(L, -2, "year");
    lua_pushinteger(L, GlobData.clock.month);
    // lua_setfield pops the value it stores, so the table is back on top for the next field.
    lua_setfield(L, -2, "month");
    lua_pushinteger(L, GlobData.clock.day);
    lua_setfield(L, -2, "day");
    return 1;
}

int EscortTotalValue(lua_State* L)
{
    lua_pushinteger(L, TotalEscortValue());
    return 1;
}

int EscortShipCount(lua_State* L)
{
    int race = TestShipId(L, 1);
    if (race < 0) {
        // Unknown ships give false rather than 0. Lua treats 0 as true, so a script can tell a bad
        // id from an empty count with a plain `if`.
        lua_pushboolean(L, 0);
        return 1;
    }
    lua_pushinteger(L, CountEscortsOfRace(static_cast<uint16_t>(race)));
    return 1;
}

int EscortCanAddShips(lua_State* L)
{
    int race = TestShipId(L, 1);
    if (race < 0) {
        lua_pushboolean(L, 0);
        return 1;
    }
    lua_pushinteger(L, EscortRoomLeft(static_cast<uint16_t>(race)));
    return 1;
}

int EscortAddShips(lua_State* L)
{
    int race = TestShipId(L, 1);
    // The count is read before the race is tested, so a missing or non-numeric count raises an
    // error even when the ship id is unknown.
    auto count = static_cast<int16_t>(CheckClamped(L, 2, INT16_MIN, INT16_MAX));
    if (race < 0) {
        lua_pushboolean(L, 0);
        return 1;
    }
    lua_pushinteger(L, AddEscortShips(static_cast<uint16_t>(race), count));
    return 1;
}

int EscortRemoveShips(lua_State* L)
{
    int race = TestShipId(L, 1);
    if (race < 0) {
        lua_pushboolean(L, 0);
        return 1;
    }
    // Without a count, the ships of this race are removed altogether, and the result is the drop
    // in escorts plus stored ships. Going from 3 escorts and 2 stored ships to none returns 5.
    if (lua_isnoneornil(L, 2)) {
        int before = CountEscortsOfRace(static_cast<uint16_t>(race)) + CountStoredShipsOfRace(static_cast<uint16_t>(race));
        RemoveAllEscortsOfRace(static_cast<uint16_t>(race));
        int after = CountEscortsOfRace(static_cast<uint16_t>(race)) + CountStoredShipsOfRace(static_cast<uint16_t>(race));
        lua_pushinteger(L, before - after);
        return 1;
    }
    auto count = static_cast<uint16_t>(CheckClamped(L, 2, 0, UINT16_MAX));
    uint16_t left = RemoveEscortsOfRace(static_cast<uint16_t>(race), count);
    // RemoveEscortsOfRace returns what it could not remove: asking for 5 with 2 left over pushes
    // 3. Both operands are promoted to int, so the subtraction does not wrap.
    lua_pushinteger(L, count - left);
    return 1;
}

int PropGet(lua_State* L)
{
    luaL_checkstring(L, 1);
    luaVrn_getProp(L, 1);
    return 1;
}

int PropSet(lua_State* L)
{
    luaL_checkstring(L, 1);
    // The value is checked before it is handed to the property store.
    luaVrn_checkPropValue(L, "state.prop.set", 2);
    luaVrn_setProp(L, 1, 2);
    return 0;
}

int RaceIsAlive(lua_State* L)
{
    int race = TestRaceId(L, 1);
    // The `race >= 0` test comes first so that an unknown race gives false without reaching the
    // cast. State 0 counts as not alive and 1 as allied; other values are alive but not allied.
    lua_pushboolean(L, race >= 0 && RaceAllianceState(static_cast<uint16_t>(race)) != 0);
    return 1;
}

int RaceIsAllied(lua_State* L)
{
    int race = TestRaceId(L, 1);
    lua_pushboolean(L, race >= 0 && RaceAllianceState(static_cast<uint16_t>(race)) == 1);
    return 1;
}

int RaceIsKnown(lua_State* L)
{
    int race = TestRaceId(L, 1);
    lua_pushboolean(L, race >= 0 && IsRaceTracked(static_cast<uint16_t>(race)));
    return 1;
}

int RaceSetAlive(lua_State* L)
{
    int race = TestRaceId(L, 1);
    // A real boolean is demanded because lua_toboolean reads a missing argument as false, and
    // setAlive("id") would then kill the race.
    luaL_checktype(L, 2, LUA_TBOOLEAN);
    if (race < 0) {
        lua_pushboolean(L, 0);
        return 1;
    }
    // Only false has an effect here. True is logged and answered with false, leaving the race
    // untouched.
    if (lua_toboolean(L, 2)) {
        LogMessage(log_Error, "[script] Warning: luaVrn_state_race_setAlive(): setAlive(true) is not implemented.");
        lua_pushboolean(L, 0);
        return 1;
    }
    lua_pushboolean(L, KillRace(static_cast<uint16_t>(race)));
    return 1;
}

int RaceSetAllied(lua_State* L)
{
    int race = TestRaceId(L, 1);
    luaL_checktype(L, 2, LUA_TBOOLEAN);
    if (race < 0) {
        lua_pushboolean(L, 0);
        return 1;
    }
    lua_pushboolean(L, SetRaceAllied(static_cast<uint16_t>(race), lua_toboolean(L, 2)));
    return 1;
}

int RaceSetKnown(lua_State* L)
{
    int race = TestRaceId(L, 1);
    luaL_checktype(L, 2, LUA_TBOOLEAN);
    if (race < 0) {
        lua_pushboolean(L, 0);
        return 1;
    }
    // The reverse of setAlive: only true has an effect, and false is logged and refused.
    if (!lua_toboolean(L, 2)) {
        LogMessage(log_Error, "[script] Warning: luaVrn_state_race_setKnown(): setKnown(false) is not implemented.");
        lua_pushboolean(L, 0);
        return 1;
    }
    lua_pushboolean(L, StartRaceTracking(static_cast<uint16_t>(race)));
    return 1;
}

int SisGetShipName(lua_State* L)
{
    lua_pushstring(L, GlobData.sis.shipName);
    return 1;
}

int SisGetCaptainName(lua_State* L)
{
    lua_pushstring(L, GlobData.sis.captainName);
    return 1;
}

int SisGetResUnits(lua_State* L)
{
    lua_pushinteger(L, static_cast<lua_Integer>(GlobData.sis.resUnits));
    return 1;
}

int SisGetLanders(lua_State* L)
{
    lua_pushinteger(L, GlobData.sis.numLanders);
    return 1;
}

int SisGetFuel(lua_State* L)
{
    lua_pushinteger(L, static_cast<lua_Integer>(GlobData.sis.fuel));
    return 1;
}

int SisGetCrew(lua_State* L)
{
    lua_pushinteger(L, GlobData.sis.crewEnlisted);
    return 1;
}

int SisAddResUnits(lua_State* L)
{
    // Any change past 2^33 saturates the 32-bit field anyway; NaN is none.
    lua_Number d = luaL_checknumber(L, 1);
    // NaN must go before the clamp, since its comparisons are all false and std::clamp would pass
    // it on to the integer cast.
    if (d != d)
        d = 0;
    auto delta = static_cast<int64_t>(std::clamp<lua_Number>(d, -8589934592.0, 8589934592.0));
    lua_pushnumber(L, static_cast<lua_Number>(AddResUnitsInSteps(delta)));
    return 1;
}

int SisAddFuel(lua_State* L)
{
    auto delta = static_cast<int32_t>(CheckClamped(L, 1, INT32_MIN, INT32_MAX));
    uint32_t old = GlobData.sis.fuel;
    Hook_updateSisGauges(0, delta, 0);
    // Widening to int64_t keeps a loss negative: fuel going from 100 to 40 gives -60, where
    // unsigned 32-bit arithmetic would give 4294967236.
    lua_pushnumber(L, static_cast<lua_Number>(static_cast<int64_t>(GlobData.sis.fuel) - old));
    return 1;
}

int SisAddCrew(lua_State* L)
{
    auto delta = static_cast<int16_t>(CheckClamped(L, 1, INT16_MIN, INT16_MAX));
    uint16_t old = GlobData.sis.crewEnlisted;
    // The gauge hook takes the changes in crew, fuel and resource units, in that order. The count
    // is read again afterwards because the hook may apply less than was asked.
    Hook_updateSisGauges(delta, 0, 0);
    lua_pushinteger(L, static_cast<int>(GlobData.sis.crewEnlisted) - old);
    return 1;
}

int SisAddLanders(lua_State* L)
{
    int64_t delta = CheckClamped(L, 1, -1000, 1000);
    int old = GlobData.sis.numLanders;
    // The lander count is held to 0 through 10. With 8 landers, adding 5 stores 10 and returns 2;
    // the panel is redrawn only if the count changes.
    int64_t now = std::clamp<int64_t>(old + delta, 0, 10);
    if (now != old) {
        GlobData.sis.numLanders = static_cast<uint8_t>(now);
        Hook_drawSisLanders();
    }
    lua_pushinteger(L, now - old);
    return 1;
}

int MiscAlignText(lua_State* L)
{
    luaL_checkinteger(L, 1);
    lua_pushliteral(L, "");
    return 1;
}

const luaL_Reg kClockFuncs[] = {{"getDate", ClockGetDate}, {nullptr, nullptr}};
const luaL_Reg kEscortFuncs[] = {
    {"totalValue", EscortTotalValue}, {"shipCount", EscortShipCount},     {"canAddShips", EscortCanAddShips},
    {"addShips", EscortAddShips},     {"removeShips", EscortRemoveShips}, {nullptr, nullptr},
};
const luaL_Reg kPropFuncs[] = {{"get", PropGet}, {"set", PropSet}, {nullptr, nullptr}};
const luaL_Reg kRaceFuncs[] = {
    {"isAlive", RaceIsAlive},   {"isAllied", RaceIsAllied},   {"isKnown", RaceIsKnown},
    {"setAlive", RaceSetAlive}, {"setAllied", RaceSetAllied}, {"setKnown", RaceSetKnown},
    {nullptr, nullptr},
};
const luaL_Reg kSisFuncs[] = {
    {"getShipName", SisGetShipName}, {"getCaptainName", SisGetCaptainName}, {"getResUnits", SisGetResUnits},
    {"getLanders", SisGetLanders},   {"getFuel", SisGetFuel},               {"getCrew", SisGetCrew},
    {"addResUnits", SisAddResUnits}, {"addFuel", SisAddFuel},               {"addCrew", SisAddCrew},
    {"addLanders", SisAddLanders},   {nullptr, nullptr},
};
const luaL_Reg kMiscFuncs[] = {{"alignText", MiscAlignText}, {nullptr, nullptr}};

// Expects the parent table on top of the stack and leaves it there: lua_setfield pops the new
// table while storing it in the parent at -2. `funcs` is a pointer, so luaL_newlib, which sizes
// its table from a real array, cannot be used.
void AddSubTable(lua_State* L, const char* name, const luaL_Reg* funcs)
{
    lua_newtable(L);
    luaL_setfuncs(L, funcs, 0);
    lua_setfield(L, -2, name);
}

}  // namespace

// Applies a change of resource units through the gauge hook and returns the change that resulted,
// which can be smaller than `delta`.
int64_t AddResUnitsInSteps(int64_t delta)
{
    uint32_t old = GlobData.sis.resUnits;
    // Pieces stay inside the 16-bit signed range and off 0x7FFF, which the
    // gauge update takes as "redraw only". Each piece redraws the panel, so
    // a change is split into at most 64 pieces (about two million units)
    // and saturates beyond that.
    constexpr int64_t kMaxStep = 0x7FFE;
    constexpr int64_t kMinStep = -0x8000;
    constexpr int kMaxPieces = 64;
    // Clamping before the loop bounds it to 64 rounds: the total lies between -2097152 and
    // 2097024.
    delta = std::clamp(delta, kMinStep * kMaxPieces, kMaxStep * kMaxPieces);
    while (delta != 0) {
        // A delta of 100000 becomes three steps of 32766 and a last one of 1702.
        int64_t step = std::clamp(delta, kMinStep, kMaxStep);
        uint32_t before = GlobData.sis.resUnits;
        Hook_updateSisGauges(0, 0, static_cast<int16_t>(step));
        delta -= step;
        // A step that changes nothing ends the loop. Taking 100000 from a balance of 10 reaches 0
        // on the first step, and the second finds no change and stops.
        if (GlobData.sis.resUnits == before)
            break;  // clamped at 0 or the capacity: the rest cannot apply
    }
    return static_cast<int64_t>(GlobData.sis.resUnits) - old;
}

int luaVrn_openEventModule(lua_State* L)
{
    luaL_newlib(L, kEventFuncs);
    return 1;
}

int luaVrn_openLogModule(lua_State* L)
{
    luaL_newlib(L, kLogFuncs);
    return 1;
}

// Each AddSubTable call relies on the outer table being on top, and that table is the single value
// returned.
int luaVrn_openStateModule(lua_State* L)
{
    lua_newtable(L);
    AddSubTable(L, "clock", kClockFuncs);
    AddSubTable(L, "escort", kEscortFuncs);
    AddSubTable(L, "prop", kPropFuncs);
    AddSubTable(L, "race", kRaceFuncs);
    AddSubTable(L, "sis", kSisFuncs);
    AddSubTable(L, "misc", kMiscFuncs);
    return 1;
}
