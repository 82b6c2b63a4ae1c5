// Stand-in for the planet screens until they exist: the lander.
#pragma once

#include <cstdint>

#include "game/planets/ip_flight.h"
#include "game/planets/ip_geometry.h"
#include "game/planets/system_view.h"
#include "game/planets/system_visit.h"

void FreeLanderGraphics(void);

struct Frame;
struct Rect;
