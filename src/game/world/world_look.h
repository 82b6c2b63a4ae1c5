// What the surface build reads of a world of the visit: its type's surface
// and colour tables, its climate, its place toward the sun and, in the home
// system with the textures pack, its own colour table.
#pragma once

#include <string>

#include "game/state/surface_look.h"
#include "game/world/system_visit.h"

WorldLook WorldLookOf(const SystemVisit* v, const WorldDesc* w);

// The colour table of a home-system world by its planet type: moons and
// planets of the same type differ for types 22 and 27 (27: the moon of
// planet number 2 or another); empty for types without one.
std::string NamedWorldColorTable(int type, bool moon, int planetNumber);
