// The configuration, save, teams and screenshot directories, and mounting of
// the content directory, its packages and the addon packs.
#pragma once

struct qio_DirHandle;

extern qio_DirHandle* g_contentDir;
extern qio_DirHandle* g_configDir;
extern qio_DirHandle* g_saveDir;
extern qio_DirHandle* g_teamsDir;
extern qio_DirHandle* g_screenshotDir;

qio_DirHandle* MountConfigDir(const char* path);
qio_DirHandle* OpenSaveDir(void);
qio_DirHandle* OpenTeamsDir(void);
qio_DirHandle* OpenScreenshotDir(void);
void MountContentDir(const char* contentPath, const char* addonDirPath, const char* programPath);
void MountAddonShadowContent(const char* const* addons);
void CloseStartupDirs(void);
bool IsAddonAvailable(const char* addonName);
bool SetGammaCorrection(float gamma);
