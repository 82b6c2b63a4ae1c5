// Stand-in for fleet seeding until the seeded universes exist: where a
// species' fleet stands at home or at a plot of the story, from the fixed
// table of the default universe (which every seed type plays on today).
#pragma once

#include <cstdint>

struct RaceFleet;
struct PlotRecord;

// No position: a species and plot the table does not know.
constexpr uint32_t NO_FLEET_LOCATION = 0xFFFFFFFF;

// The fleet's position at `awayPlot` (0 and 71 home, 70 home in the war
// era, 1..69 a plot), packed x | y << 16; NO_FLEET_LOCATION when unknown.
uint32_t SeedFleetLocation(const RaceFleet* fleet, const PlotRecord* plots, unsigned awayPlot);
