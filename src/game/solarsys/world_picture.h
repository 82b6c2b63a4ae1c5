// The pictures the system view shows for the worlds of the visit: the sun,
// the planets, the moons of the planet the flagship is near (the world in
// orbit is one of these). The visit's records know nothing of them; the
// view keeps one table for the visit it shows, emptied when the system's
// graphics are loaded and freed, so no picture outlives its visit.
#pragma once

#include <cstdint>

#include "game/ui/worlds/planet_orbit.h"

struct Frame;
struct SystemVisit;
struct WorldDesc;

struct WorldPicture {
    Frame* image;
    PlanetOrbit rotation;  // the textured world's sphere (rotation.render)
    uint8_t imageIndex;    // the planet set's frame chosen; 255: choose again
    // `image` is a picture of the world's own (a column cut out of the
    // planet style's strips), not a frame of a shared set.
    bool ownImage;
};

// The picture of a world of the visit (its sun, planets[i] or moons[i]);
// nullptr for anything else.
WorldPicture* PictureOf(const SystemVisit* v, const WorldDesc* w);
// The same for the current visit.
WorldPicture* PictureOf(const WorldDesc* w);

// With the nine-column planet pictures of planet style 2 each world has a
// picture of its own: freed here (nothing otherwise).
void FreeOwnWorldPicture(WorldDesc* world);
// Every world's picture is chosen again when it is next placed: the worlds
// were made anew (the planets of a prepared system, a planet's moons).
void MarkPlanetPicturesStale(void);
void MarkMoonPicturesStale(void);

// Frees the textured world's sphere, if it has one.
void FreeWorldSphere(WorldPicture* picture);

// Frees every own picture and sphere of the table and empties it: the
// visit starts or ends.
void ResetWorldPictures(void);
// How many pictures and spheres the table holds of its own.
int CountOwnWorldPictures(void);
