// The Lua module `comm`: phrases, responses with Lua callbacks, the segue,
// custom subtitle positions and the seeded star-map functions that also feed
// the robot voice.
#pragma once

struct lua_State;

int luaVrn_openCommModule(lua_State* L);
