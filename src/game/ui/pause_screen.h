// The pause screen the input loop shows when the pause key was pressed.
#pragma once

// True when it was shown (after the player ended it); false when pausing
// is refused now.
bool ShowPauseScreen(void);
