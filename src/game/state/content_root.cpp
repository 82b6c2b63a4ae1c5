// The content root: the virtual file system's repository and its root
// directory, kept by the content directory code.
#include "game/state/content_root.h"

#include "core/content/content_dirs.h"

int OpenContentRoot(void) { return OpenContentRepository(); }

void CloseContentRoot(void) { CloseContentRepository(); }
