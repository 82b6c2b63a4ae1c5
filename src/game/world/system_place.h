// Where the flagship is inside a star system, as the game state keeps it:
// the world it orbits, the inner system it flies in, its facing, and the
// words the system's flight leaves for the encounters and the saves.
#pragma once

#include <cstdint>

// The group of the system that met the flagship (0 none).
extern uint8_t g_encounterGroup;
// The flight runs at full speed from the first frame (a game loaded from
// an older save).
extern bool g_ipFullSpeed;

// The flagship's place into the game state: the world in orbit, else as
// StoreIpPosition; an orbit's changed surface is written out with it.
void SaveSolarSysLocation(void);
// The flagship's facing and the planet whose inner system it flies in.
void StoreIpPosition(void);
// The facing of the flagship's ship in the battle queues into the game state.
void SaveFlagshipFacing(void);
