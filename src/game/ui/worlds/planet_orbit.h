// The render state of a rotating world: the sphere pictures and where the
// surface texture stands. The sphere renderer owns what the fields mean;
// the visit only keeps one copy per world and one for the world in orbit.
#pragma once

#include <cstdint>

struct Frame;
struct WorldRender;

struct PlanetOrbit {
    Frame* sphereFrame;
    Frame* shadeFrame;
    Frame* surfaceFrame;
    int32_t position;
    int32_t period;
    WorldRender* render;  // the turning world's pictures and tables (world_render.h)
};
