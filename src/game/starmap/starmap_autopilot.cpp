/*
 * Prices flights on the star map and acts on the autopilot destination held in GlobData, where -1
 * stands for none. StarMapSelect sets or clears the destination, or warps to it free of charge.
 * StarMapCancel may warp against fuel, then notes the flagship's position and may swap the direct
 * flight for a portal route. Prices come from FuelToReach, so the status line and the paid warp
 * agree on the cost.
 */
#include "game/starmap/starmap_autopilot.h"

#include <cmath>
#include <cstdio>

#include "core/options/option_globals.h"
#include "core/runtime/utils.h"
#include "game/world/device_use.h"
#include "game/world/ip_geometry.h"
#include "game/world/system_visit.h"
#include "game/starmap/starmap_drawing.h"
#include "game/starmap/starmap_view.h"
#include "game/state/game_activity.h"
#include "game/state/game_globals.h"
#include "game/state/game_hooks.h"
#include "game/state/game_sound.h"
#include "game/state/game_state.h"
#include "game/state/kernel_globals.h"
#include "game/state/star_data.h"
#include "game/state/teleport.h"
#include "game/ui/sis_status_text.h"

// A single -1 is enough to count as unset.
bool MapDestinationSet(void) { return GlobData.autopilotTargetX != -1 && GlobData.autopilotTargetY != -1; }

uint16_t FuelToReach(Point p)
{
    if (InQuasispace())
        return 0;
    const Point ship = StarMapFlagshipPosition();
    if (p.x == ship.x && p.y == ship.y)
        return 0;
    const int32_t dx = int16_t(p.x - ship.x), dy = int16_t(p.y - ship.y);
    // Straight distance plus a flat 5: 300 by 400 units costs 505.
    return uint16_t(IntSqrt(uint32_t(dx * dx) + uint32_t(dy * dy)) + 5);
}

void FormatFuelToCursor(char* out, int size)
{
    const unsigned v = FuelToReach(g_mapCursor);
    const char* label = GameString(522);
    // The last digit is cut, not rounded: 505 shows as 5.0 and 1239 as 12.3.
    std::snprintf(out, size_t(size), "%s %u.%u", label ? label : "", v / 100, (v % 100) / 10);
}

void ShowFuelToCursor(void)
{
    char text[128];
    FormatFuelToCursor(text, sizeof text);
    DrawSisStatusText(text);
}

void WarpToDestination(int payFuel)
{
    PlayMenuEffect(4);
    if (payFuel) {
        // The jump goes to the destination: it is the destination's distance
        // that is paid.
        const Point dest{GlobData.autopilotTargetX, GlobData.autopilotTargetY};
        // Paid before the jump, because the price depends on where the flagship is now; on arrival
        // the distance would be 0.
        Hook_updateSisGauges(0, -int32_t(FuelToReach(dest)), 0);
    }
    // Inside a solar system the jump is handed over as a pending callback and happens after this
    // returns; elsewhere it is done at once.
    if (CurrentActivity() == ACTIVITY_SOLAR_SYSTEM) {
        SetActivityFlags(START_INTERPLANETARY);
        Hook_setPendingGameCallback(TeleportToDestination);
    } else {
        TeleportToDestination();
    }
}

bool StarMapSelect(void)
{
    if (g_optBubbleWarp && (g_optInfiniteFuel || InQuasispace())) {
        GlobData.autopilotTargetX = g_mapCursor.x;
        GlobData.autopilotTargetY = g_mapCursor.y;
        WarpToDestination(0);
        return false;
    }
    // Selecting the point that is already the destination clears it. The repaint then adds or
    // removes the autopilot line.
    if (GlobData.autopilotTargetX == g_mapCursor.x && GlobData.autopilotTargetY == g_mapCursor.y) {
        GlobData.autopilotTargetX = -1;
        GlobData.autopilotTargetY = -1;
    } else {
        GlobData.autopilotTargetX = g_mapCursor.x;
        GlobData.autopilotTargetY = g_mapCursor.y;
    }
    PaintStarMap(0, nullptr);
    return true;
}

namespace {

// Looks for the portal exit nearest the destination and, if that shortens the flight enough, saves
// the real destination in the game state and starts the detour.
void PlanPortalRoute(void)
{
    const Point t{GlobData.autopilotTargetX, GlobData.autopilotTargetY};
    const Point c = FlagshipHyperspacePoint();
    if (t.x == c.x && t.y == c.y)
        return;
    const uint32_t known = getGameState("KNOW_QS_PORTAL");
    const bool easy = GlobData.sis.difficulty == 1;
    double nearest = 0;
    int best = -1;
    for (int i = 0; i < 15; ++i) {
        // An unknown portal gets 9999 squared as its distance, far above any distance on the map
        // (about 14141), so without a known portal the test below rejects the route. At difficulty
        // 1 all 15 count as known.
        double d = 99980001.0;
        if (easy || ((known >> i) & 1)) {
            const double dx = double(g_portalMap[i].hyperX - t.x), dy = double(g_portalMap[i].hyperY - t.y);
            d = std::sqrt(dx * dx + dy * dy);
        }
        if (best < 0 || d < nearest) {
            nearest = d;
            best = i;
        }
    }
    const double dx = double(t.x - c.x), dy = double(t.y - c.y);
    const double direct = std::sqrt(dx * dx + dy * dy);
    const int threshold = GlobData.sis.difficulty == 1 ? 5 : (GlobData.sis.difficulty == 2 ? 20 : 10);
    // Compared in hundreds of units. With threshold 10 and a direct way of 3000, an exit 1500 from
    // the destination passes (15 + 10 against 30), one at 2500 does not.
    if (nearest / 100 + threshold > direct / 100)
        return;
    setGameState("ADV_AUTOPILOT_SAVE_X", t.x);
    setGameState("ADV_AUTOPILOT_SAVE_Y", t.y);
    setGameState("ADV_AUTOPILOT_QUASI_X", g_starArray[QUASI_STAR_BASE + best].x);
    setGameState("ADV_AUTOPILOT_QUASI_Y", g_starArray[QUASI_STAR_BASE + best].y);
    // In a system the flagship's own hyperspace point becomes the destination; the real one
    // survives in the values saved above.
    if (IsInSystem()) {
        GlobData.autopilotTargetX = c.x;
        GlobData.autopilotTargetY = c.y;
    } else if (IsInHyperspace()) {
        UsePortalSpawner();
    }
}

}  // namespace

void StarMapCancel(void)
{
    bool warped = false;
    // Skipped with infinite fuel and in quasispace, where StarMapSelect has already warped for
    // nothing.
    if (g_optBubbleWarp && !g_optInfiniteFuel && !InQuasispace() && MapDestinationSet() &&
        GlobData.sis.fuel >= FuelToReach(Point{GlobData.autopilotTargetX, GlobData.autopilotTargetY})) {
        WarpToDestination(1);
        warped = true;
    }
    // A warp in hyperspace has arrived and cleared the destination; one from
    // a solar system waits for the activity loop and still holds it.
    if (InQuasispace() || !MapDestinationSet())
        return;
    if (g_optSmartAutoPilot) {
        const Point c = FlagshipHyperspacePoint();
        setGameState("LAST_LOCATION_X", c.x);
        setGameState("LAST_LOCATION_Y", c.y);
    }
    // A paid warp is taking the flagship to the destination: a portal route
    // would put the flagship's own point in its place and the fuel paid
    // would buy no jump.
    if (!warped && g_optAdvancedAutoPilot && getGameState("PORTAL_SPAWNER_ON_SHIP") != 0)
        PlanPortalRoute();
}
