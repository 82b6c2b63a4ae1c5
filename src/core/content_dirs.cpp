// Stand-in until the virtual file system and content mounting exist: nothing
// is mounted and no addon is available.
#include "core/content_dirs.h"

qio_DirHandle* g_contentDir;
qio_DirHandle* g_configDir;
qio_DirHandle* g_saveDir;
qio_DirHandle* g_teamsDir;
qio_DirHandle* g_screenshotDir;

qio_DirHandle* MountConfigDir(const char*) { return nullptr; }
qio_DirHandle* OpenSaveDir(void) { return nullptr; }
qio_DirHandle* OpenTeamsDir(void) { return nullptr; }
qio_DirHandle* OpenScreenshotDir(void) { return nullptr; }
void MountContentDir(const char*, const char*, const char*) {}
void MountAddonShadowContent(const char* const*) {}
void CloseStartupDirs(void) {}
bool IsAddonAvailable(const char*) { return false; }
bool SetGammaCorrection(float) { return false; }
