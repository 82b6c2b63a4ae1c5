// Stand-in for solar systems and planets until they exist: entering a
// system leaves it at once for hyperspace, the flagship beside the star.
#pragma once

#include <cstdint>

#include "game/planets/system_visit.h"

void ExploreSolarSys(void);
void FreeLanderGraphics(void);
void FreeSolarSysGraphics(void);
bool IsLanderOnPlanet(void);

struct Frame;
struct Rect;

uint32_t PlanetIpLocation(unsigned planet);
Frame* BuildSystemBackdrop(int kind);
void RestoreScreenRect(const Rect* rect);
int RunDevicesScreen(void);
int RunCargoScreen(void);
int RunRosterScreen(void);
int UsePortalSpawner(void);
