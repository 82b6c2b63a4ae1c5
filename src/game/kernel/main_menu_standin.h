// Stand-in for the main menu until it exists: it offers no game (only the
// fleet battle mode through the --melee shortcut), so the
// game thread ends after the kernel has loaded.
#pragma once

int RunMainMenu(void);
extern bool g_showSurrenderSlides;
