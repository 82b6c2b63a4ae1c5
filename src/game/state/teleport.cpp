/*
 * Puts the flagship at the autopilot target or, when either coordinate is -1, works from where it
 * already is; if a star is found there, sets up the entry into its system. The target is cleared
 * at the end.
 */
#include "game/state/teleport.h"

#include "core/startup/startup_globals.h"
#include "game/state/game_activity.h"
#include "game/state/game_globals.h"
#include "game/state/game_state.h"
#include "game/state/star_data.h"

void TeleportToDestination(void)
{
    const int64_t u = int64_t(16) << ResolutionFactor;
    Point target{GlobData.autopilotTargetX, GlobData.autopilotTargetY};
    if (target.x != -1 && target.y != -1) {
        GlobData.sis.logX = int32_t(target.x * u);
        GlobData.sis.logY = int32_t((9999 - target.y) * u);
    } else {
        // Rounds log units to the nearest universe unit: with u 16, logX 1000 gives 630000 / 10000
        // = 63.
        const int64_t d = u * 625;
        target.x = int16_t((int64_t(GlobData.sis.logX) * 625 + d / 2) / d);
        target.y = int16_t(9999 - (int64_t(GlobData.sis.logY) * 625 + d / 2) / d);
    }
    if (getGameState("QUENDEL_SPACE_SIDE") < 2) {
        if (StarRecord* star = FindNextStarInArea(nullptr, &target, 0, 0)) {
            g_currentStar = star;
            setGameState("USED_BROADCASTER", 0);
            GlobData.shipFacing = 0;
            GlobData.ipPlanet = 0;
            GlobData.inOrbit = 0;
            ClearActivityFlags(IN_BATTLE);
            SetActivityFlags(START_INTERPLANETARY);
        }
    }
    GlobData.autopilotTargetX = -1;
    GlobData.autopilotTargetY = -1;
}
