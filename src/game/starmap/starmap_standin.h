// Stand-in for star-map seeding, fleet seeding and battle groups until they
// exist: the map is the default one and the fleets stay where they are.
#pragma once

struct RaceFleet;
struct PlotRecord;

// Copies the default stars, plots and portals; 1.
int GenerateStarmap(int newGame);
void SeedFleet(RaceFleet* fleet, PlotRecord* plots);
void ResetGroupFiles(int newGame);
void DeleteGroupFiles(void);
