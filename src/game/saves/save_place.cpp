#include "game/saves/save_place.h"

#include <cstring>

#include "game/planets/solarsys_standin.h"
#include "game/state/game_globals.h"

namespace {

void CurrentPlanetName(char* out, size_t size)
{
    // The visit keeps the world's name in the flagship record.
    std::strncpy(out, GlobData.sis.planetName, size - 1);
    out[size - 1] = '\0';
}

void Nothing(void) {}

}  // namespace

SavePlaceHooks DefaultSavePlaceHooks(void)
{
    return SavePlaceHooks{IsInSystem, IsInOrbit, CurrentPlanetName, Nothing, Nothing};
}

SavePlaceHooks g_savePlaceHooks = DefaultSavePlaceHooks();
