// Stand-in for solar systems and planets until they exist: entering a
// system leaves it at once for hyperspace.
#pragma once

void ExploreSolarSys(void);
void FreeLanderGraphics(void);
void FreeSolarSysGraphics(void);
bool IsInSystem(void);
bool IsInOrbit(void);
bool IsLanderOnPlanet(void);
