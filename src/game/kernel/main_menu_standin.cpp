#include "game/kernel/main_menu_standin.h"

#include "core/runtime/log.h"

bool g_showSurrenderSlides = false;

int RunMainMenu(void)
{
    LogMessage(log_Info, "The main menu is not built yet; ending the program.");
    return 0;
}
void StartMainMenuMusic(void) {}
