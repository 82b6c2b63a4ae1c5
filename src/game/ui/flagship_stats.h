// The flagship as the outfit and shipyard screens show it: the statistics
// band under their flagship picture, and where and in which colours the
// picture shows the crew, the cargo and the fuel.
#pragma once

#include <cstdint>

#include "graphics/frames/geometry.h"

struct Drawable;

// The starbase screens' tank pictures ("graphics.fuel"), set while they
// have it loaded; used at resolution factor 2.
extern Drawable* g_fuelTankGraphics;

void DrawFlagshipStats(void);
// Each sets the foreground colour (fuel also the background colour) and
// the point of the current level, and returns the capacity (fuel: the
// tank's, 0 when no tank holds the level).
uint16_t LocateCrewInPods(Point* out);
uint16_t LocateCargoInBays(Point* out);
uint32_t LocateFuelInTanks(Point* out);
void DrawFuelInTanks(int highlight);

// The statistics band's numbers: thrust, turning, energy regeneration
// text ("%u" for window type 0, else tenths) and fuel capacity in units.
struct FlagshipStats {
    unsigned thrust, turning;
    char energy[16];
    unsigned fuelUnits;
};
FlagshipStats ComputeFlagshipStats(void);
