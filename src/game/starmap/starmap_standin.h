// Stand-in for star-map seeding, fleet seeding, hyperspace flight, battle
// groups and encounters until they exist: the map is the default one and
// nothing moves or meets.
#pragma once

struct RaceFleet;
struct PlotRecord;

// Copies the default stars, plots and portals; 1.
int GenerateStarmap(int newGame);
void SeedFleet(RaceFleet* fleet, PlotRecord* plots);
void ResetGroupFiles(int newGame);
void DeleteGroupFiles(void);
void ProcessHyperspaceFrame(void);
void FreeHyperspaceGraphics(void);
