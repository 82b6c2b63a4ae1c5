#include "game/menus/settings_menu_standin.h"

#include <cstdio>

#include "game/state/game_globals.h"
#include "game/state/kernel_globals.h"

int RunSettingsMenu(int)
{
    // The default name of both (game string 533) when none is set yet.
    const char* name = GameString(533);
    if (!name)
        return 1;
    if (GlobData.sis.shipName[0] == '\0')
        std::snprintf(GlobData.sis.shipName, sizeof GlobData.sis.shipName, "%s", name);
    if (GlobData.sis.captainName[0] == '\0')
        std::snprintf(GlobData.sis.captainName, sizeof GlobData.sis.captainName, "%s", name);
    return 1;
}
