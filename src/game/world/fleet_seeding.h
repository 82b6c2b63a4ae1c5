// Where a species' fleet stands: at home or at a plot of the story. In a
// seeded universe (seed type 3) the position follows the seeded plot map
// with a jitter drawn from a generator seeded by the home star; otherwise it
// comes from the fixed table of the built-in universe.
#pragma once

#include <cstdint>

struct RaceFleet;
struct PlotRecord;

// No position: bad arguments, or a species and plot without a place. It
// lies outside the universe, where (0, 0) would be a real corner of it.
constexpr uint32_t NO_FLEET_LOCATION = 0xFFFFFFFF;

// The fleet's position at `awayPlot` (0 and 71 home, 70 home in the war
// era, 1..69 a plot), packed x | y << 16; NO_FLEET_LOCATION when unknown.
uint32_t SeedFleetLocation(const RaceFleet* fleet, const PlotRecord* plots, unsigned awayPlot);
// With seed type 3: sets the fleet's known location to its seeded home and
// returns it (left alone on an error). Below seed type 3: 0, nothing set.
uint32_t SeedFleet(RaceFleet* fleet, const PlotRecord* plots);
uint32_t DefaultFleetLocation(uint32_t speciesId, unsigned awayPlot);
// The home plot of species 1..25; PLOT_NONE (70) outside.
uint8_t HomeworldPlot(uint32_t speciesId);
// The fleet strength of species 3..25 in the war era; 0 outside.
uint16_t WarEraStrength(uint32_t speciesId);
// The jitter of a 16-bit draw for a sphere of strength s.
int32_t FleetJitter(uint32_t r, uint32_t strength);
