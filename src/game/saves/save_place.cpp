#include "game/saves/save_place.h"

#include "game/world/system_place.h"
#include "game/world/world_names.h"
#include "game/world/system_visit.h"
#include "game/world/battle_groups.h"

namespace {

void OrbitedWorldName(char* out, size_t size) { FormatWorldName(out, size); }

// The system's groups go to their block of the group files.
void StoreGroups(void) { StoreSystemGroups(0, 255); }

}  // namespace

SavePlaceHooks DefaultSavePlaceHooks(void)
{
    return SavePlaceHooks{IsInSystem, IsInOrbit, OrbitedWorldName, SaveSolarSysLocation, StoreGroups};
}

SavePlaceHooks g_savePlaceHooks = DefaultSavePlaceHooks();
