// The destination, the autopilot and fuel on the star map: the fuel a
// point costs, the status line's fuel to the cursor, the warp cheat, and
// what "select" and "cancel" do with the destination.
#pragma once

#include <cstdint>

#include "graphics/frames/geometry.h"

// Fuel in hundredths to fly from the flagship to p; 0 in quasispace and on
// the flagship's own position.
uint16_t FuelToReach(Point p);
// "<game string 522> u.d" for the fuel to the cursor, into `out`.
void FormatFuelToCursor(char* out, int size);
void ShowFuelToCursor(void);
void WarpToDestination(int payFuel);
// "select": set, clear or warp to the destination; false when the map
// closes (a warp).
bool StarMapSelect(void);
// "cancel": the warp with fuel, the smart autopilot's start point and the
// advanced autopilot's portal route.
void StarMapCancel(void);
bool MapDestinationSet(void);
