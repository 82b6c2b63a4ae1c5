/*
 * Copies the flagship's place in the current visit into GlobData. SaveSolarSysLocation does
 * nothing without a visit, hands over to StoreIpPosition when no world is in orbit, and otherwise
 * writes changed surface data and an orbit code. SaveFlagshipFacing takes the facing from the
 * first queue's head ship instead of from the flight.
 */
#include "game/world/system_place.h"

#include <cstring>

#include "game/state/game_globals.h"
#include "game/state/game_state.h"
#include "game/state/kernel_globals.h"
#include "game/state/star_ship.h"
#include "game/state/state_files.h"
#include "game/world/ip_geometry.h"
#include "game/world/system_visit.h"

uint8_t g_encounterGroup = 0;
bool g_ipFullSpeed = false;

void StoreIpPosition(void)
{
    SystemVisit* v = g_systemVisit;
    // Stored one higher than the live value: facing 0 becomes 1.
    GlobData.shipFacing = uint16_t(g_ipShipFacing + 1);
    GlobData.inOrbit = 0;
    if (IsInnerSystem() && v->nearWorld) {
        GlobData.ipPlanet = uint8_t(PlanetNumber(v, v->nearWorld) + 1);
        GlobData.ipLocationX = v->sun.x;
        GlobData.ipLocationY = v->sun.y;
    } else {
        GlobData.ipPlanet = 0;
    }
}

void SaveSolarSysLocation(void)
{
    SystemVisit* v = g_systemVisit;
    if (!v)
        return;
    if (!v->inOrbit) {
        StoreIpPosition();
        return;
    }
    // The flag is cleared only after the masks and nodes are handed over, so unchanged surfaces
    // are not written again.
    if (getGameState("PLANETARY_CHANGE")) {
        WorldScanData scan{};
        std::memcpy(scan.retrievedMasks, v->worldData.takenMask, sizeof scan.retrievedMasks);
        std::memcpy(scan.nodes, v->worldData.nodeState, sizeof scan.nodes);
        SaveWorldScanInfo(scan);
        setGameState("PLANETARY_CHANGE", 0);
    }
    // 1 is a planet, moon 0 gives 2 and moon 3 gives 5; 0 stays free for no orbit.
    GlobData.inOrbit = uint8_t(IsMoonWorld(v, v->nearWorld) ? MoonNumber(v, v->nearWorld) + 2 : 1);
}

void SaveFlagshipFacing(void)
{
    QueueLink* l = g_sideShipQueues[0].pool ? g_sideShipQueues[0].head : nullptr;
    if (l && StarShipOf(l)->element)
        GlobData.shipFacing = uint16_t(StarShipOf(l)->facing + 1);
}
