// Stand-in for the planet screens until they exist: the lander, the
// devices, cargo and roster screens.
#pragma once

#include <cstdint>

#include "game/planets/ip_flight.h"
#include "game/planets/ip_geometry.h"
#include "game/planets/system_view.h"
#include "game/planets/system_visit.h"

void FreeLanderGraphics(void);
bool IsLanderOnPlanet(void);

struct Frame;
struct Rect;

int RunDevicesScreen(void);
int RunCargoScreen(void);
int RunRosterScreen(void);
int UsePortalSpawner(void);
