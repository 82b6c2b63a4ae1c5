// The pattern functions of the scripts' string library (find, match, gmatch,
// gsub) with a work budget: Lua's own matcher backtracks inside C, where the
// instruction count cannot see it, so a short pattern over a long text could
// hold the game thread for hours. These count their steps, stop one call
// past PATTERN_STEP_BUDGET steps with the error "pattern too complex", and
// charge the steps to the script's instruction budget through the given
// function.
#pragma once

extern "C" {
#include <lua.h>
}

constexpr long PATTERN_STEP_BUDGET = 4'000'000;

// Called with the steps one pattern call took; may raise a Lua error.
typedef void (*PatternWorkCharge)(lua_State* L, long steps);

// Replaces find, match, gmatch and gsub in the string library table on top
// of the stack.
void luaVrn_installBudgetedPatterns(lua_State* L, PatternWorkCharge charge);
