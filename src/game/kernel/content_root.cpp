// Stand-in until the virtual file system exists: there is no repository to
// create and no root to open, so opening succeeds without doing anything.
#include "game/kernel/content_root.h"

int OpenContentRoot(void) { return 0; }
void CloseContentRoot(void) {}
