// Seeded universes: recoloured stars, story systems moved onto other stars
// under distance constraints, and a new quasispace portal map, all drawn
// from one generator seeded with the game's seed so that a seed always gives
// the same map on every machine. Messages go to the standard error stream.
#pragma once

#include <cstdint>

struct StarRecord;
struct PlotRecord;
struct PortalRecord;
struct RandomGen;

constexpr int32_t MIN_MAP_SEED = 3;
constexpr int32_t MAX_MAP_SEED = 2147483644;
constexpr uint8_t SEED_PLOT_DONE = 70;
constexpr uint8_t SEED_PLOT_OUT_OF_WORK = 71;
// Retries after the first failing seed of a new game.
constexpr int MAX_SEED_RETRIES = 100;

// The star-generation generator; only alive while a map is being made.
extern RandomGen* g_starGenRng;

// Work budgets of one top-level SeedPlot, in placement attempts (calls of
// the recursion): the same seed succeeds or fails on every machine.
extern uint32_t g_seedPlotBudgetIdle;    // no game activity (a new game is being made)
extern uint32_t g_seedPlotBudgetActive;  // a game running (a saved game)

// Clamps a seed into the range of the custom seed option.
int32_t ClampMapSeed(int64_t seed);
// The seed the map is made from: while a map is being made the seed being
// tried, otherwise the game's seed (the flagship record's), clamped.
int32_t MapSeed(void);
// SeedOfStar over the map seed: x | y << 16, plus the map seed with seed
// types above 1.
uint32_t MapSeedOfStar(const StarRecord* star);

// Makes the map for the seed-type option. A new game (retry 1, made with no
// game activity) starts from the custom seed option and tries up to 100
// following seeds; the option is moved to the last seed tried. A saved game
// (retry 0) uses its own seed once. The seed that worked is stored in the
// flagship record's game seed. 1 when the map is ready, 0 when seeding
// failed.
int GenerateStarmap(int retry);

void SeedStarmap(StarRecord* stars);
void ResetPlot(PlotRecord* plots);
void InitPlot(PlotRecord* plots);
void ReleaseScatteredPlots(PlotRecord* plots);
void SetPlotLength(PlotRecord* plots, unsigned a, unsigned b, uint16_t min, uint16_t max);
uint32_t ConnectedPlot(const PlotRecord* plots, unsigned a, unsigned b);
// The next plot to place; remembers it as the last plot chosen.
uint8_t GetNextPlot(PlotRecord* plots);
// Forgets the last plot chosen (a top-level SeedPlot does this itself).
void ResetPlotChoice(void);
bool CheckValid(const PlotRecord* plots, unsigned p);
// Places every unplaced plot; SEED_PLOT_DONE on success,
// SEED_PLOT_OUT_OF_WORK when the budget ran out, else the plot that found
// no place.
uint8_t SeedPlot(PlotRecord* plots, StarRecord* stars);
void Plotify(StarRecord* stars, StarRecord* star);
bool SeedQuasispace(PortalRecord* portals, PlotRecord* plots, StarRecord* stars);

// Placement attempts used by the last top-level SeedPlot.
uint32_t SeedPlotWorkUsed(void);
