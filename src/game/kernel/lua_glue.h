// The script glue's start-up and shut-down.
#pragma once

#include <cstddef>

// Script files larger than this are refused.
constexpr size_t MAX_SCRIPT_SIZE = 16u << 20;

// Registers the "SCRIPT" resource type (a script file's text, ended by a 0
// byte); returns the registration result.
int luaVrn_init(void);
void luaVrn_uninit(void);
