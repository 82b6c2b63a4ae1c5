// Stand-in until the resource index can register types: nothing to register.
#include "game/kernel/lua_glue.h"

int luaVrn_init(void) { return 0; }
void luaVrn_uninit(void) {}
