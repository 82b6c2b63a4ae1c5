// The two hot keys that save to and load from the quick-save slot without a
// menu: the key only marks a quick load, and the game loop loads between
// activities.
#pragma once

// 1 when the game was saved.
int QuickSave(void);
// Marks a quick load when the slot holds a readable game (ending the
// running screen through the activity word); else says there is none.
void RequestQuickLoad(void);
// Performs a marked quick load; true when a game was loaded.
bool QuickLoad(void);
extern bool g_quickLoadPending;
