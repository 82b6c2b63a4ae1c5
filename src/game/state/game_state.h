// Named game-state properties, kept in a table of the game's Lua state. A
// property never set reads 0.
#pragma once

#include <cstdint>

uint32_t getGameState(const char* name);
void setGameState(const char* name, int value);
