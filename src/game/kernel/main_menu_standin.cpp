/*
 * Returns 0 at once, which ends the program, after first running the fleet battle mode if the
 * --melee option is set.
 */
#include "game/kernel/main_menu_standin.h"

#include "core/options/option_globals.h"
#include "core/runtime/log.h"
#include "game/fleetbattle/duelvane_menu.h"
#include "game/kernel/game_activity.h"

bool g_showSurrenderSlides = false;

int RunMainMenu(void)
{
    // The --melee shortcut leads to the fleet battle mode.
    if (g_optMelee) {
        // Cleared before the mode starts, so a later call does not enter it again.
        g_optMelee = 0;
        ReplaceActivityWord(0);
        EnterDuelvaneMode();
        ClearActivityFlags(CHECK_ABORT);
    }
    LogMessage(log_Info, "The main menu is not built yet; ending the program.");
    return 0;
}
