#include "game/saves/save_place.h"

#include "game/planets/ip_flight.h"
#include "game/planets/system_view.h"
#include "game/planets/system_visit.h"

namespace {

void OrbitedWorldName(char* out, size_t size) { FormatWorldName(out, size); }

// The system's groups are kept by the group files once groups fly.
void StoreGroups(void) {}

}  // namespace

SavePlaceHooks DefaultSavePlaceHooks(void)
{
    return SavePlaceHooks{IsInSystem, IsInOrbit, OrbitedWorldName, SaveSolarSysLocation, StoreGroups};
}

SavePlaceHooks g_savePlaceHooks = DefaultSavePlaceHooks();
