// The script glue's start-up and shut-down.
#pragma once

// Registers the "SCRIPT" resource type; returns the registration result.
int luaVrn_init(void);
void luaVrn_uninit(void);
