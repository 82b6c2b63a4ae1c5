// Stand-in for the quit confirmation, the pop-up window and the pause screen
// until they exist: no pop-up is ever up, the confirmation answers "stay"
// and the pause screen ends at once, clearing the requests it serves.
#pragma once

bool IsPopupUp(void);
int DoQuitConfirmation(void);
void DoPauseScreen(void);
