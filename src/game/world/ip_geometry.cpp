/*
 * Projects a solar system onto the space window and back, and picks how far the view is zoomed.
 * Sizes start from the window and are rounded to whole steps of the resolution factor; locations
 * travel as two signed 16-bit halves packed in one number. The view radius is a divisor
 * throughout, so it must not be 0. Drawn points and orbit rectangles use matching formulas and
 * have to be changed together.
 */
#include "game/world/ip_geometry.h"

#include <cmath>

#include "core/startup/startup_globals.h"
#include "game/state/game_globals.h"
#include "game/state/space_window.h"

Rect g_zoomBox{};
int g_ipShipFacing = 0;

int SpaceWindowWidth(void) { return SpaceWindowRect().extent.width; }
int SpaceWindowHeight(void) { return SpaceWindowRect().extent.height; }

Point SpaceWindowCentre(void)
{
    const int rf = ResolutionFactor;
    // Halving at base resolution keeps the centre on a multiple of the scale: a width of 970 at
    // factor 2 becomes 242, then 121, then 484.
    return Point{int16_t(((SpaceWindowWidth() >> rf) >> 1) << rf), int16_t(((SpaceWindowHeight() >> rf) >> 1) << rf)};
}

int OuterSystemRadius(void)
{
    const int rf = ResolutionFactor;
    return (((SpaceWindowWidth() >> rf) >> 1) - 8) << rf;
}

// The casts cut each half to 16 bits. Without the one on x, a negative x would spread its sign
// over y.
uint32_t PackIpLocation(int32_t x, int32_t y) { return (uint32_t(uint16_t(y)) << 16) | uint16_t(x); }
IpPoint UnpackIpLocation(uint32_t loc) { return IpPoint{int16_t(loc & 0xFFFF), int16_t(loc >> 16)}; }

Point IpToScreen(uint32_t loc, int32_t v)
{
    const IpPoint p = UnpackIpLocation(loc);
    const Point c = SpaceWindowCentre();
    const int32_t e = OuterSystemRadius() >> 1;
    return Point{int16_t(c.x + e * p.x / v), int16_t(c.y + e * p.y / v)};
}

// The inverse of IpToScreen for the same view radius. Both divisions drop the fraction, so a round
// trip may come back slightly off.
uint32_t ScreenToIp(Point point, int32_t v)
{
    const Point c = SpaceWindowCentre();
    const int32_t e = OuterSystemRadius() >> 1;
    return PackIpLocation((point.x - c.x) * v / e, v * (point.y - c.y) / e);
}

// Orbits are drawn half as tall as wide with their centre a quarter radius below the window's,
// hence the orbit radius term in y. PlanetOrbitRect agrees: a scaled radius of 100 reaches from 25
// above the centre to 75 below.
Point PlanetDrawPoint(const WorldDesc& w, int32_t v)
{
    const Point c = SpaceWindowCentre();
    const int32_t d = OuterSystemRadius();
    // k = D / V, kept as a fraction so that small views keep their precision.
    return Point{int16_t(c.x + w.x * d / v), int16_t(c.y + w.orbitRadius * d / v / 4 + w.y * d / v / 2)};
}

Point MoonDrawPoint(const WorldDesc& w)
{
    const Point c = SpaceWindowCentre();
    return Point{int16_t(c.x + w.x), int16_t(c.y + w.y / 2)};
}

IpPoint OrbitingPlanetPosition(const WorldDesc& w, long double days)
{
    // A full turn is 64 angle units, and angle 0 points to negative y. Angle 16 gives theta 0, so
    // the planet stands at x = orbitRadius, y = 0.
    const double theta = (double(days) * w.orbitSpeed + w.angle) * 3.14159265358979 / 32.0 - 3.14159265358979 / 2.0;
    return IpPoint{int16_t(w.orbitRadius * std::cos(theta)), int16_t(w.orbitRadius * std::sin(theta))};
}

Rect PlanetOrbitRect(int32_t radius, int32_t v)
{
    const Point c = SpaceWindowCentre();
    const int32_t d = OuterSystemRadius();
    const int32_t rk = radius * d / v;
    return Rect{{int16_t(c.x - rk), int16_t(c.y - rk / 4)}, {int16_t(2 * rk), int16_t(rk)}};
}

Rect MoonOrbitRect(int32_t radius)
{
    const Point c = SpaceWindowCentre();
    return Rect{{int16_t(c.x - radius), int16_t(c.y - radius / 2)}, {int16_t(2 * radius), int16_t(radius)}};
}

// The right and bottom edges are outside, so an empty rectangle holds no point.
bool PointInRect(Point p, const Rect& r)
{
    return p.x >= r.corner.x && p.y >= r.corner.y && p.x < r.corner.x + r.extent.width &&
           p.y < r.corner.y + r.extent.height;
}

// Halves the radius until the location falls outside the box of the next level. From 16384 the
// steps are 8192, 4096, 2048 and 1024. Once the value before halving is 2049 or less the box is
// empty, which ends the loop. The start must be at least 2, or the halved radius would be 0.
int16_t ComputeViewRadius(uint32_t loc, int32_t b)
{
    const int rf = ResolutionFactor;
    const Point c = SpaceWindowCentre();
    const int32_t d = OuterSystemRadius();
    const int32_t q = ((((SpaceWindowWidth() >> rf) >> 1) - 8) >> 2) << rf;
    for (;;) {
        const int32_t h = b > 2049 ? b >> 2 : 0;
        b >>= 1;
        g_zoomBox = Rect{{int16_t(c.x - h * d / b), int16_t(c.y - h * q / b)}, {int16_t(2 * h * d / b), int16_t(h * d / b)}};
        const Point p = IpToScreen(loc, b);
        if (!PointInRect(p, g_zoomBox))
            return int16_t(b);
    }
}

uint32_t PlanetIpLocation(unsigned n)
{
    const SystemVisit* v = g_systemVisit;
    // The 0 returned here is also the packed location 0, 0, so a caller cannot tell the two apart.
    if (!v || n >= MAX_PLANETS)
        return 0;
    return ScreenToIp(v->planets[n].displayPoint, v->sun.orbitRadius);
}

uint32_t FlagshipIpLocation(void) { return PackIpLocation(GlobData.ipLocationX, GlobData.ipLocationY); }

void SetFlagshipIpLocation(uint32_t loc)
{
    const IpPoint p = UnpackIpLocation(loc);
    GlobData.ipLocationX = int16_t(p.x);
    GlobData.ipLocationY = int16_t(p.y);
}

Point FlagshipIpPoint(void) { return Point{GlobData.ipShipPointX, GlobData.ipShipPointY}; }

void SetFlagshipIpPoint(Point p)
{
    GlobData.ipShipPointX = p.x;
    GlobData.ipShipPointY = p.y;
}
