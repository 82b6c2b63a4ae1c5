/*
 * Answers the quit and pause requests at once by clearing their request words.
 */
#include "game/kernel/popup_standin.h"

#include "game/kernel/input_loop.h"

bool IsPopupUp(void) { return false; }

int DoQuitConfirmation(void)
{
    QuitConfirmRequested = 0;
    return 0;
}

void DoPauseScreen(void) { PauseRequested = 0; }
