// Stand-in for solar systems and planets until they exist: entering a
// system leaves it at once for hyperspace, the flagship beside the star.
#pragma once

#include <cstdint>

void ExploreSolarSys(void);
void FreeLanderGraphics(void);
void FreeSolarSysGraphics(void);
bool IsInSystem(void);
bool IsLanderOnPlanet(void);

struct StarRecord;
struct Frame;
struct Rect;

// The current solar-system visit, as the kernel and star map read it.
struct SystemVisit {
    StarRecord* star;  // null outside a system
    unsigned planetIndex;
    int moonIndex;  // -1 on the planet itself
    unsigned planetCount;
    uint8_t moonCounts[16];
};
extern SystemVisit g_systemVisit;

// The planet or moon of the current visit, as the state files number it;
// false outside a system or with a visit that does not fit the star table.
struct WorldScanPlace;
bool CurrentWorldPlace(WorldScanPlace* place);
bool IsMoonWorld(void);
int MoonNumber(void);
uint32_t PlanetIpLocation(unsigned planet);
// The star's x and y as one word (x low), plus the custom seed when the seed
// type is above 1.
uint32_t SeedOfStar(const StarRecord* star);
Frame* BuildSystemBackdrop(int kind);
int RunDevicesScreen(void);
int RunCargoScreen(void);
int RunRosterScreen(void);
int UsePortalSpawner(void);
