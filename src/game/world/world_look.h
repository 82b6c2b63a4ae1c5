// What the surface build reads of a world of the visit: its type's surface
// and colour tables, its climate, its place toward the sun and, in the home
// system with the textures pack, its own colour table.
#pragma once

#include "game/ui/worlds/world_render.h"
#include "game/world/system_visit.h"

WorldLook WorldLookOf(const SystemVisit* v, const WorldDesc* w);
