// Stand-in for star-map seeding and fleet seeding until they
// exist: the map is the default one and the fleets stay where they are.
#pragma once

struct RaceFleet;
struct PlotRecord;

// Copies the default stars, plots and portals; 1.
int GenerateStarmap(int newGame);
void SeedFleet(RaceFleet* fleet, PlotRecord* plots);
