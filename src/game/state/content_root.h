// The content repository of the virtual file system and its root directory.
#pragma once

// Starts the virtual file system and opens the content root; 0 or -1.
int OpenContentRoot(void);
// Closes the content root and shuts the virtual file system down.
void CloseContentRoot(void);
