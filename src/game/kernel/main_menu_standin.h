// Stand-in for the main menu until it exists: it offers no game, so the
// game thread ends after the kernel has loaded.
#pragma once

int RunMainMenu(void);
extern bool g_showSurrenderSlides;
void StartMainMenuMusic(void);
