#include "game/ui/sol_distance.h"

#include "core/runtime/utils.h"
#include "game/state/game_state.h"
#include "game/state/star_data.h"
#include "game/ui/sis_title_box.h"

uint32_t DistanceToSol(void)
{
    // Hyperspace and the star systems in it; quasispace has no way home.
    if (getGameState("QUENDEL_SPACE_SIDE") >= 2)
        return 0;
    const StarRecord* sol = g_plotMap[1].star;
    if (!sol)
        return 0;
    const Point p = FlagshipStarmapPosition();
    const int32_t dx = p.x - sol->x, dy = p.y - sol->y;
    if (dx == 0 && dy == 0)
        return 0;
    return uint32_t(IntSqrt(uint32_t(dx * dx) + uint32_t(dy * dy))) + 5;
}
