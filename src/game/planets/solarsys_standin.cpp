#include "game/planets/solarsys_standin.h"

#include "game/kernel/game_activity.h"

void ExploreSolarSys(void) { GameActivity = ACTIVITY_HYPERSPACE; }
void FreeLanderGraphics(void) {}
void FreeSolarSysGraphics(void) {}
bool IsInSystem(void) { return false; }
bool IsInOrbit(void) { return false; }
bool IsLanderOnPlanet(void) { return false; }
