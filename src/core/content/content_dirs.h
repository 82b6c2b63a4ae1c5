// The configuration, save, teams and screenshot directories, and mounting of
// the content directory, its packages and the addon packs.
#pragma once

#include <cstdint>

struct qio_DirHandle;
struct qio_MountHandle;
struct qio_Repository;

// The program's one repository (defined with the virtual file system),
// created with the content root.
extern qio_Repository* g_repository;

// Every dir handle below holds one reference, released by CloseStartupDirs.
extern qio_DirHandle* g_contentDir;
extern qio_DirHandle* g_configDir;
extern qio_DirHandle* g_saveDir;
extern qio_DirHandle* g_teamsDir;
extern qio_DirHandle* g_screenshotDir;

extern qio_MountHandle* g_contentMount;
extern char g_baseContentDirPath[260];
extern uint32_t g_addonCrcs[260];
extern int g_addonCount;

// The content package that start-up mounts from "packages".
inline constexpr const char* kContentPackageName = "qz-0.8.5-content.vrn";

// Starts the virtual file system, creates g_repository and opens its root
// "/" as g_contentDir; 0, or -1 after logging. The game kernel's content
// root is this.
int OpenContentRepository(void);
// Releases g_contentDir when it is still held, destroys g_repository,
// forgets the content and addon paths kept for reloads and shuts the
// virtual file system down.
void CloseContentRepository(void);

qio_DirHandle* MountConfigDir(const char* path);
qio_DirHandle* OpenSaveDir(void);
qio_DirHandle* OpenTeamsDir(void);
qio_DirHandle* OpenScreenshotDir(void);
void MountContentDir(const char* contentPath, const char* addonDirPath, const char* programPath);
// The first candidate holding a file "version", or null (errno ENOENT).
const char* FindContentDir(const char* const* candidates, int count);
void MountArchivesInDir(qio_DirHandle* dir, const char* mountPoint, int flags, qio_MountHandle* relative);
void MountAddonShadowContent(const char* const* addons);
void CloseStartupDirs(void);
bool IsAddonAvailable(const char* addonName);
// Loads every "*.rmp" file of the directory into the resource index; gives
// how many there were.
int LoadResourceIndexes(qio_DirHandle* dir);
bool LoadAddon(const char* addonName);
int LoadAddonList(const char* const* addonNames);

// The default configuration directory: "vrn-brimhold/" under
// $XDG_CONFIG_HOME, else under $HOME/.config.
const char* DefaultConfigDir(void);

bool FileExistsInDir(qio_DirHandle* dir, const char* path);
int CopyFileBetweenDirs(qio_DirHandle* srcDir, const char* srcName, qio_DirHandle* dstDir, const char* dstName);
