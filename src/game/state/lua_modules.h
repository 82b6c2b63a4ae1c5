// The Lua modules `event`, `log` and `state` that scripts see.
#pragma once

#include <cstdint>

struct lua_State;

int luaVrn_openEventModule(lua_State* L);
int luaVrn_openLogModule(lua_State* L);
int luaVrn_openStateModule(lua_State* L);

// Adds `delta` resource units through the status panel's 16-bit gauge
// update: larger changes go in pieces, at most 64 of them (0x7FFF, the
// redraw-only value, is never sent as a change); beyond that the change
// saturates. Returns the change actually made.
int64_t AddResUnitsInSteps(int64_t delta);
