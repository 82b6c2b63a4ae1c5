// The flagship's private record and the hooks of its hyperspace variant.
#pragma once

#include <cstdint>

#include "game/battle/weapon.h"

constexpr int FLAGSHIP_MAX_GUNS = 6;

struct FlagshipWeapons {
    uint16_t trackingLevel;  // tracking modules, at most 3
    uint16_t gunCount;       // used entries of guns
    MissileSpec guns[FLAGSHIP_MAX_GUNS];  // one prepared shot per barrel, in mount order
};

// The hyperspace menu on the fire key; set by the hyperspace flight, which
// owns the menu. Nothing opens while it is null.
extern void (*g_runHyperspaceMenu)(void);
// The autopilot has brought the flagship element to its destination, the
// universe point (x, y); set by the hyperspace flight, which enters a star
// lying there. Nothing more happens while it is null.
extern void (*g_autopilotArrived)(Element* ship, int16_t x, int16_t y);

// The point-defence laser colour for a specialEnergyCost of 0..8.
Color FlagshipDefenceColour(unsigned specialEnergyCost);
