// Textured worlds of the system view ("qz.texturedPlanets"): the planets of
// the outer system and the planet and moons of an inner system as small
// turning spheres made from their own surfaces, turned by the game clock.
#pragma once

struct SystemVisit;
struct WorldDesc;

// The sphere's map size of a small world: planets of the outer system, or
// moons (by planet type) of an inner system.
void SmallWorldMapSize(const WorldDesc* w, bool moon, bool planetTexture, int* width, int* height);
// Builds the world's sphere (once) with its world data made on the side.
void PrepareTexturedWorld(SystemVisit* v, WorldDesc* w, bool moon);
// Turns the world to where the game clock puts it.
void RotateSmallWorld(WorldDesc* w);
// The sphere at the world's drawn point, scaled to its picture size.
void DrawTexturedWorld(WorldDesc* w);
// Frees the spheres of every world of the visit.
void FreeTexturedWorlds(SystemVisit* v);
// Frees the moons' spheres only: leaving an inner system, so that the next
// planet's moons are made from their own surfaces.
void FreeTexturedMoons(SystemVisit* v);
