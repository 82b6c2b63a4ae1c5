// Where things are in the space window of a solar system: its size and
// centre, the flagship's orbit-unit location and its point on screen, the
// projection of planets and moons, and the zoom steps of the outer system.
#pragma once

#include <cstdint>

#include "game/world/system_visit.h"

constexpr int16_t WIDEST_VIEW = 8192;
constexpr int16_t ZOOM_START = 16384;  // as a short this is -16384; kept in an int

struct IpPoint {
    int32_t x, y;
};

int SpaceWindowWidth(void);
int SpaceWindowHeight(void);
Point SpaceWindowCentre(void);
// D: the screen radius of the outer system.
int OuterSystemRadius(void);

uint32_t PackIpLocation(int32_t x, int32_t y);
IpPoint UnpackIpLocation(uint32_t loc);
Point IpToScreen(uint32_t loc, int32_t viewRadius);
uint32_t ScreenToIp(Point point, int32_t viewRadius);

// The drawn point of a planet at its orbit location, and of a moon in the
// inner system.
Point PlanetDrawPoint(const WorldDesc& planet, int32_t viewRadius);
Point MoonDrawPoint(const WorldDesc& moon);
// Where a planet circling the sun ("qz.orbitingPlanets") stands on its orbit
// after this many game days: its x and y in orbit units.
IpPoint OrbitingPlanetPosition(const WorldDesc& planet, long double days);
// The orbit ellipse's rectangle of a planet (outer system) or moon (inner).
Rect PlanetOrbitRect(int32_t radius, int32_t viewRadius);
Rect MoonOrbitRect(int32_t radius);

// The box of the next zoom level, set by ComputeViewRadius.
extern Rect g_zoomBox;
int16_t ComputeViewRadius(uint32_t loc, int32_t start);
bool PointInRect(Point p, const Rect& r);

// The flagship-unit location of planet n of the current visit.
uint32_t PlanetIpLocation(unsigned n);

// The flagship: its facing 0..15 (the frame of its picture), and its
// location and point in the game globals.
extern int g_ipShipFacing;
uint32_t FlagshipIpLocation(void);
void SetFlagshipIpLocation(uint32_t loc);
Point FlagshipIpPoint(void);
void SetFlagshipIpPoint(Point p);
