/*
 * Clears both group state files; either call does the same, and the argument is ignored.
 */
#include "game/starmap/starmap_standin.h"

#include "game/state/state_files.h"

void ResetGroupFiles(int)
{
    StateFile_delete(RANDGRPINFO_FILE);
    StateFile_delete(DEFGRPINFO_FILE);
}

void DeleteGroupFiles(void)
{
    StateFile_delete(RANDGRPINFO_FILE);
    StateFile_delete(DEFGRPINFO_FILE);
}
