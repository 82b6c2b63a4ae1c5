/*
 * Builds the virtual file tree the program reads from and writes to, by mounting host directories
 * and archives into one repository. The functions share global handles, so order matters:
 * OpenContentRepository comes first, MountConfigDir before the openers of the save, teams and
 * screenshot directories, and MountContentDir before the addon functions, which start from its
 * g_contentDir and g_contentMount. Trouble with the configuration or base content ends the
 * process, while trouble with addons is logged or skipped. CloseStartupDirs and then
 * CloseContentRepository release what was opened. A separate helper copies a file between two
 * directories of the tree.
 */
#include "core/content/content_dirs.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "core/startup/content_check.h"
#include "core/content/content_path.h"
#include "core/runtime/log.h"
#include "core/runtime/memory.h"
#include "core/qio/qio.h"
#include "core/resources/resource_index.h"
#include "core/runtime/utils.h"

qio_DirHandle* g_contentDir;
qio_DirHandle* g_configDir;
qio_DirHandle* g_saveDir;
qio_DirHandle* g_teamsDir;
qio_DirHandle* g_screenshotDir;
// The mount of the base content directory. Shadow content is placed relative to it, so it must be
// set before MountAddonShadowContent runs.
qio_MountHandle* g_contentMount;
char g_baseContentDirPath[260];
// Checksums of the names of the addon packs found; only the first g_addonCount entries are valid.
uint32_t g_addonCrcs[260];
int g_addonCount;

// The window's gamma, when the video driver is linked in.

namespace {

// The content and addon places given by the first call of MountContentDir, kept for a reload. An
// empty buffer means that none was given.
char g_contentDirOption[260];
char g_addonDirOption[260];

// Every mount gets an empty automatic-mount list.
qio_AutoMount* g_noAutoMount[] = {nullptr};

// Matches a file ending in either letter case: "a.ZIP" and "a.vrn" match, "a.zip.bak" does not.
constexpr const char* kArchivePattern = "\\.([zZ][iI][pP]|[vV][rR][nN])$";
constexpr const char* kIndexPattern = "\\.[rR][mM][pP]$";
constexpr size_t kExpandedPathSize = 247;

// Logs and ends the process, so callers need no path for continuing. The format must take exactly
// one string argument.
[[noreturn]] void Fatal(const char* fmt, const char* arg)
{
    LogMessage(log_Fatal, fmt, arg);
    std::exit(EXIT_FAILURE);
}

// Clearing the pointer makes a second call do nothing, which lets both closing functions name the
// same handle.
void CloseDir(qio_DirHandle** dir)
{
    if (*dir) {
        qio_closeDir(*dir);
        *dir = nullptr;
    }
}

// The first value given wins and later ones are ignored. The buffer must hold 260 bytes, the size
// written into the call below.
void Remember(char* option, const char* value)
{
    if (value && option[0] == '\0')
        std::snprintf(option, 260, "%s", value);
}

// Opens one of the per-user subdirectories: the variable's value or its
// default is expanded, exported and created; the handle is the
// subdirectory of the configuration directory.
qio_DirHandle* OpenUserSubdir(qio_DirHandle** slot, const char* variable, const char* fallback, const char* subdir,
                              const char* failure)
{
    const char* src = std::getenv(variable);
    char path[kExpandedPathSize];
    // The default paths contain %VRN_CONFIG_DIR%, which MountConfigDir exports, so that function
    // must have run before.
    if (ExpandPath(path, sizeof path, src ? src : fallback, EP_ALL) == -1)
        Fatal("Fatal error: Invalid path to config files.%s", "");
    // Exports the expanded form, replacing the old value, so that later readers of the variable
    // see the path that was created.
    setenv(variable, path, 1);
    if (MakeDirs(path) == -1)
        std::exit(EXIT_FAILURE);
    if (std::strcmp(subdir, "save") == 0)
        LogMessage(log_Debug, "Saved games are kept in %s.", path);
    // A repeated call replaces the handle: the old one is closed before the slot is filled again.
    CloseDir(slot);
    *slot = qio_openDirRelative(g_configDir, subdir, 0);
    if (!*slot)
        Fatal(failure, std::strerror(errno));
    return *slot;
}

}  // namespace

// Returns 0, or -1 after logging if the root cannot be opened. Nothing is mounted yet, so this
// handle only serves until MountContentDir opens a new one.
int OpenContentRepository(void)
{
    qio_init();
    g_repository = qio_createRepository(0);
    CloseDir(&g_contentDir);
    g_contentDir = qio_openDir(g_repository, "/", 0);
    if (!g_contentDir) {
        LogMessage(log_Fatal, "Could not open '/' dir.");
        return -1;
    }
    return 0;
}

void CloseContentRepository(void)
{
    // Normally CloseStartupDirs has released the handle already.
    CloseDir(&g_contentDir);
    // The directory handle above belongs to this repository and is therefore closed before the
    // repository is destroyed.
    if (g_repository) {
        qio_destroyRepository(g_repository);
        g_repository = nullptr;
    }
    // The mount went away with the repository, so the pointer must not outlive it.
    g_contentMount = nullptr;
    // The places to remount on a reload go with the repository.
    g_contentDirOption[0] = '\0';
    g_addonDirOption[0] = '\0';
    qio_uninit();
}

// Tries XDG_CONFIG_HOME, then HOME, then a directory below the working directory; a variable that
// is set but empty counts as unset. HOME=/home/u gives a path below /home/u/.config. The result
// points into a static string and holds until the next call.
const char* DefaultConfigDir(void)
{
    static std::string dir;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        dir = std::string(xdg) + "/vrn-brimhold/";
    else if (const char* home = std::getenv("HOME"); home && *home)
        dir = std::string(home) + "/.config/vrn-brimhold/";
    else
        dir = "./userdata/vrn-brimhold/";
    return dir.c_str();
}

// The argument comes before VRN_CONFIG_DIR, and that before the default. Returns the open handle,
// which stays owned by g_configDir; each failure ends the process.
qio_DirHandle* MountConfigDir(const char* path)
{
    const char* src = path;
    if (!src)
        src = std::getenv("VRN_CONFIG_DIR");
    if (!src)
        src = DefaultConfigDir();
    char expanded[kExpandedPathSize];
    // An empty path would put the configuration in the working directory.
    if (*src == '\0' || ExpandPath(expanded, sizeof expanded, src, EP_ALL) == -1)
        Fatal("Fatal error: Invalid path to config files.%s", "");
    LogMessage(log_Debug, "Using config dir '%s'", expanded);
    // The save, teams and screenshot defaults are expanded from this variable, so it has to hold
    // the final path.
    setenv("VRN_CONFIG_DIR", expanded, 1);
    if (MakeDirs(expanded) == -1)
        std::exit(EXIT_FAILURE);
    // Mounted without the read-only flag, unlike the content, because saves, teams and settings
    // are written here.
    if (!qio_mountDir(g_repository, "/", qio_FSTYPE_STDIO, nullptr, nullptr, expanded, g_noAutoMount,
                      qio_MOUNT_TOP, nullptr))
        Fatal("Fatal error: Could not mount config dir: %s", std::strerror(errno));
    CloseDir(&g_configDir);
    g_configDir = qio_openDir(g_repository, "/", 0);
    if (!g_configDir)
        Fatal("Fatal error: Could not open config dir: %s", std::strerror(errno));
    return g_configDir;
}

qio_DirHandle* OpenSaveDir(void)
{
    return OpenUserSubdir(&g_saveDir, "VRN_SAVE_DIR", "%VRN_CONFIG_DIR%/save/", "save",
                          "Fatal error: Could not open save dir: %s");
}

qio_DirHandle* OpenTeamsDir(void)
{
    return OpenUserSubdir(&g_teamsDir, "VRN_MELEE_DIR", "%VRN_CONFIG_DIR%/teams/", "teams",
                          "Fatal error: Could not open melee teams dir: %s");
}

qio_DirHandle* OpenScreenshotDir(void)
{
    return OpenUserSubdir(&g_screenshotDir, "VRN_SCR_SHOT_DIR", "%VRN_CONFIG_DIR%/screenshots/", "screenshots",
                          "Fatal error: Could not open screenshot dir: %s");
}

// Returns the first candidate directory that holds a file named "version", or null. The result is
// the caller's own pointer from the list, so it lives as long as the candidate does.
const char* FindContentDir(const char* const* candidates, int count)
{
    for (int i = 0; i < count; ++i) {
        const char* path = candidates[i];
        size_t len = std::strlen(path);
        char probe[260];
        if (len == 0) {
            std::snprintf(probe, sizeof probe, "version");
        } else {
            bool slash = path[len - 1] == '/';
            // The 8 counts "version" and its terminator, the 9 also a slash to be added. Without a
            // trailing slash, a path of 250 characters gives 259 and is probed, while 251 gives
            // 260 and is skipped.
            if (len + (slash ? 8 : 9) > 259) {
                LogMessage(log_Warning, "Warning: path '%s' is ignored because it is too long.", path);
                continue;
            }
            std::snprintf(probe, sizeof probe, "%s%s%s", path, slash ? "" : "/", "version");
        }
        if (FileExists(probe))
            return path;
    }
    // Set explicitly so that a null result carries a definite reason, whatever the last probe left
    // in errno.
    errno = ENOENT;
    return nullptr;
}

// Mounts every .zip and .vrn file of a directory at one mount point. The flags say where the
// mounts go with respect to the relative mount, and read-only is added here. An archive that fails
// is logged and the rest are still tried. The caller keeps ownership of the directory handle.
void MountArchivesInDir(qio_DirHandle* dir, const char* mountPoint, int flags, qio_MountHandle* relative)
{
    qio_DirList* list = qio_getDirList(dir, "", kArchivePattern, qio_MATCH_REGEX);
    if (!list)
        return;
    for (int i = 0; i < list->numNames; ++i) {
        const char* name = list->names[i];
        if (!qio_mountDir(g_repository, mountPoint, qio_FSTYPE_ZIP, dir, name, "/", g_noAutoMount,
                          flags | qio_MOUNT_RDONLY, relative))
            LogMessage(log_Warning, "Warning: Could not mount '%s': %s.", name, std::strerror(errno));
    }
    qio_freeDirList(list);
}

namespace {

// Mounts the content package of "/packages" just below the content mount.
void MountContentPackage(qio_MountHandle* contentMount)
{
    qio_DirHandle* packages = qio_openDir(g_repository, "/packages", 0);
    if (!packages)
        return;
    uint32_t wanted = Crc32String(kContentPackageName);
    qio_DirList* list = qio_getDirList(packages, "", kArchivePattern, qio_MATCH_REGEX);
    bool found = false;
    // The package is recognised by the checksum of its file name. A failed listing skips the loop
    // and ends in the same warning as a missing package.
    for (int i = 0; list && i < list->numNames; ++i) {
        const char* name = list->names[i];
        if (Crc32String(name) != wanted)
            continue;
        found = true;
        if (!qio_mountDir(g_repository, "/", qio_FSTYPE_ZIP, packages, name, "/", g_noAutoMount,
                          qio_MOUNT_RDONLY | qio_MOUNT_BELOW, contentMount))
            LogMessage(log_Warning, "Warning: Could not mount '%s': %s.", name, std::strerror(errno));
        else
            LogMessage(log_Debug, "Mounted content package '%s'.", name);
        // One package is enough, so the search ends at the first match even if mounting it failed.
        break;
    }
    if (!found)
        LogMessage(log_Warning, "Warning: Could not find '%s': %s.", kContentPackageName, std::strerror(errno));
    if (list)
        qio_freeDirList(list);
    qio_closeDir(packages);
}

// An addon pack is a directory of "addons" whose name does not begin with
// a dot.
bool IsAddonPack(qio_DirHandle* addons, const char* name)
{
    struct stat st;
    // A dot name is refused without a stat call. The mask keeps the file type bits: a directory
    // with mode 0x41ED gives 0x4000, a regular file with 0x81A4 gives 0x8000.
    return name[0] != '.' && qio_stat(addons, name, &st) == 0 && (st.st_mode & 0xF000) == 0x4000;
}

// Records and mounts the addon packs found in "addons".
void MountAddonPacks(qio_DirHandle* addons, qio_MountHandle* relative)
{
    // Archives lying directly in "addons" are mounted before the listing, so that pack directories
    // inside them are found as well.
    MountArchivesInDir(addons, "addons", qio_MOUNT_BELOW, relative);
    // Starts the record afresh, so a reload does not add the same packs a second time.
    g_addonCount = 0;
    qio_DirList* list = qio_getDirList(addons, "", "", qio_MATCH_PREFIX);
    if (!list) {
        LogMessage(log_Info, "0 available addon packs.");
        return;
    }
    int count = 0;
    // A first pass only counts, because the total is logged ahead of the numbered list that the
    // second pass prints.
    for (int i = 0; i < list->numNames; ++i) {
        if (IsAddonPack(addons, list->names[i]))
            ++count;
    }
    LogMessage(log_Info, "%d available addon pack%s.", count, count == 1 ? "" : "s");
    int number = 0;
    for (int i = 0; i < list->numNames; ++i) {
        const char* name = list->names[i];
        if (!IsAddonPack(addons, name))
            continue;
        // Stops before the checksum array overflows; its 260 entries are the limit.
        if (g_addonCount >= static_cast<int>(sizeof g_addonCrcs / sizeof g_addonCrcs[0])) {
            LogMessage(log_Warning, "Warning: more than %d addon packs; '%s' and later ones are ignored.",
                       g_addonCount, name);
            break;
        }
        // Recorded before the directory is opened, so a pack whose directory fails to open still
        // counts as available.
        g_addonCrcs[g_addonCount++] = Crc32String(name);
        LogMessage(log_Info, "    %d. %s", ++number, name);
        qio_DirHandle* pack = qio_openDirRelative(addons, name, 0);
        if (!pack) {
            LogMessage(log_Warning, "Warning: directory 'addons/%s' not found; addon skipped.", name);
            continue;
        }
        char mountPoint[128];
        // A pack's archives are mounted over its own directory: for a pack named "x" their
        // contents appear in addons/x.
        std::snprintf(mountPoint, sizeof mountPoint, "addons/%s", name);
        MountArchivesInDir(pack, mountPoint, qio_MOUNT_BELOW, relative);
        qio_closeDir(pack);
    }
    qio_freeDirList(list);
}

}  // namespace

void MountContentDir(const char* contentPath, const char* addonDirPath, const char*)
{
    // A later call (a content reload) mounts the places of the first.
    if (!contentPath && g_contentDirOption[0])
        contentPath = g_contentDirOption;
    if (!addonDirPath && g_addonDirOption[0])
        addonDirPath = g_addonDirOption;

    const char* candidates[3];
    int count = 0;
    char expandedDefault[kExpandedPathSize];
    // A given path is the only candidate, so a mistyped one is reported rather than replaced by a
    // default. Otherwise three places are tried in this order.
    if (contentPath) {
        candidates[count++] = contentPath;
    } else {
        candidates[count++] = "./content/";
        if (ExpandPath(expandedDefault, sizeof expandedDefault, "./content/", EP_ALL) == -1)
            Fatal("Fatal error: Invalid path to content files.%s", "");
        candidates[count++] = expandedDefault;
        candidates[count++] = "content";
    }
    const char* found = FindContentDir(candidates, count);
    if (!found) {
        // Say where we looked and how to point the program elsewhere.
        char places[3 * kExpandedPathSize + 16] = "";
        for (int i = 0; i < count; ++i) {
            // Each entry is appended at the current end with the space that remains, so an
            // overlong list would be cut and not overrun the buffer.
            const size_t used = std::strlen(places);
            std::snprintf(places + used, sizeof places - used, "%s'%s'", i ? ", " : "", candidates[i]);
        }
        LogMessage(log_Fatal,
                   "Fatal error: Could not find content.\n"
                   "No file 'version' in %s.\n"
                   "%s",
                   places,
                   contentPath ? "Check the directory given with --contentdir (-n)."
                               : "Use --contentdir DIR (or -n DIR) to say where the content directory is.");
        std::exit(EXIT_FAILURE);
    }
    if (ExpandPath(g_baseContentDirPath, sizeof g_baseContentDirPath, found, EP_ALL) == -1)
        Fatal("Fatal error: Could not expand path to content directory: %s", std::strerror(errno));
    LogMessage(log_Debug, "Using '%s' as base content dir.", g_baseContentDirPath);

    qio_MountHandle* contentMount = qio_mountDir(g_repository, "/", qio_FSTYPE_STDIO, nullptr, nullptr,
                                                 g_baseContentDirPath, g_noAutoMount,
                                                 qio_MOUNT_RDONLY | qio_MOUNT_TOP, nullptr);
    if (!contentMount)
        Fatal("Fatal error: Could not mount content dir: %s", std::strerror(errno));
    // The content root may already hold "/" open; one handle is kept.
    CloseDir(&g_contentDir);
    g_contentDir = qio_openDir(g_repository, "/", 0);
    if (!g_contentDir)
        Fatal("Fatal error: Could not open content dir: %s", std::strerror(errno));

    MountContentPackage(contentMount);
    g_contentMount = contentMount;
    // Stored only after the mount has succeeded. When the default places were searched the path is
    // null, nothing is stored, and a reload searches again.
    Remember(g_contentDirOption, contentPath);

    // Addon archives are placed relative to the content mount, or to the separate addon mount if
    // one was given.
    qio_MountHandle* relative = contentMount;
    if (addonDirPath) {
        Remember(g_addonDirOption, addonDirPath);
        LogMessage(log_Debug, "Using '%s' as addon dir.", addonDirPath);
        char expandedAddons[kExpandedPathSize];
        qio_MountHandle* addonMount = nullptr;
        if (ExpandPath(expandedAddons, sizeof expandedAddons, addonDirPath, EP_ALL) == 0)
            addonMount = qio_mountDir(g_repository, "addons", qio_FSTYPE_STDIO, nullptr, nullptr, expandedAddons,
                                      g_noAutoMount, qio_MOUNT_RDONLY | qio_MOUNT_TOP, nullptr);
        // The mount also stays null when the path could not be expanded, so both failures end in
        // this warning and the program goes on without addons.
        if (!addonMount) {
            LogMessage(log_Warning, "Warning: Could not mount addon directory: %s;\n\t'--addon' options are ignored.",
                       std::strerror(errno));
            // The content check has to run on each way out that leaves content mounted, here as
            // well as at the two returns further down.
            RunContentCheckIfAsked();
            return;
        }
        relative = addonMount;
    }

    qio_DirHandle* addons = qio_openDirRelative(g_contentDir, "addons", 0);
    if (!addons) {
        LogMessage(log_Warning,
                   "Warning: There's no 'addons' directory in the 'content' directory;\n\t'--addon' options are "
                   "ignored.");
        RunContentCheckIfAsked();
        return;
    }
    MountAddonPacks(addons, relative);
    qio_closeDir(addons);
    RunContentCheckIfAsked();
}

// Searches the checksums that MountAddonPacks recorded; before that has run the count is 0 and
// each name is refused. A null name or a checksum of 0 is refused too.
bool IsAddonAvailable(const char* addonName)
{
    if (!addonName)
        return false;
    uint32_t crc = Crc32String(addonName);
    if (crc == 0)
        return false;
    for (int i = 0; i < g_addonCount; ++i) {
        if (g_addonCrcs[i] == crc)
            return true;
    }
    return false;
}

// Returns how many .rmp files were listed, 0 if the listing failed. The outcome of each
// Res_loadIndex call does not change the number.
int LoadResourceIndexes(qio_DirHandle* dir)
{
    qio_DirList* list = qio_getDirList(dir, "", kIndexPattern, qio_MATCH_REGEX);
    if (!list)
        return 0;
    int count = list->numNames;
    for (int i = 0; i < count; ++i) {
        LogMessage(log_Debug, "Loading resource index '%s'", list->names[i]);
        Res_loadIndex(dir, list->names[i], nullptr);
    }
    qio_freeDirList(list);
    return count;
}

// True if the pack directory exists and holds at least one index file. Both directory handles are
// closed on each way out.
bool LoadAddon(const char* addonName)
{
    qio_DirHandle* addons = qio_openDirRelative(g_contentDir, "addons", 0);
    if (!addons) {
        LogMessage(log_Warning,
                   "Warning: There's no 'addons' directory in the 'content' directory;\n\t'--addon' options are "
                   "ignored.");
        return false;
    }
    qio_DirHandle* pack = qio_openDirRelative(addons, addonName, 0);
    if (!pack) {
        LogMessage(log_Warning, "Warning: Addon '%s' not found", addonName);
        qio_closeDir(addons);
        return false;
    }
    int loaded = LoadResourceIndexes(pack);
    if (loaded == 0)
        LogMessage(log_Error, "No RMP index files were loaded for addon '%s'", addonName);
    qio_closeDir(pack);
    qio_closeDir(addons);
    return loaded > 0;
}

// Takes a list ended by a null pointer; a null list is accepted as empty. Loading stops at the
// first addon that fails: with "a", "b", "c" and "b" missing, "a" is loaded and "c" is not tried.
// The result is 0 either way.
int LoadAddonList(const char* const* addonNames)
{
    for (; addonNames && *addonNames; ++addonNames) {
        LogMessage(log_Info, "Loading addon '%s'", *addonNames);
        if (!LoadAddon(*addonNames))
            break;
    }
    return 0;
}

// Lets addons put files over the base content. A pack that is missing or has no "shadow-content"
// directory is passed over silently.
void MountAddonShadowContent(const char* const* addons)
{
    qio_DirHandle* addonsDir = qio_openDirRelative(g_contentDir, "addons", 0);
    if (!addonsDir)
        return;
    for (; addons && *addons; ++addons) {
        qio_DirHandle* pack = qio_openDirRelative(addonsDir, *addons, 0);
        if (!pack)
            continue;
        qio_DirHandle* shadow = qio_openDirRelative(pack, "shadow-content", 0);
        if (shadow) {
            LogMessage(log_Debug, "Mounting shadow content of '%s' addon", *addons);
            MountArchivesInDir(shadow, "/", qio_MOUNT_ABOVE, g_contentMount);
            // The archives were mounted just before; this adds the loose files of the same
            // directory, also at the root and above the content mount.
            if (!qio_graftDir("/", shadow, qio_MOUNT_RDONLY | qio_MOUNT_ABOVE, g_contentMount))
                LogMessage(log_Warning, "Warning: Could not mount shadow content of '%s': %s.", *addons,
                           std::strerror(errno));
            qio_closeDir(shadow);
        }
        qio_closeDir(pack);
    }
    qio_closeDir(addonsDir);
}

// Null handles are passed over, so this also works when start-up ended halfway. It must run while
// the repository still exists.
void CloseStartupDirs(void)
{
    CloseDir(&g_saveDir);
    CloseDir(&g_teamsDir);
    CloseDir(&g_contentDir);
    CloseDir(&g_configDir);
    CloseDir(&g_screenshotDir);
}

// Tests by opening for reading, so a file that exists but cannot be opened is reported as absent.
bool FileExistsInDir(qio_DirHandle* dir, const char* path)
{
    qio_Stream* stream = qio_fopen(dir, path, "rb");
    if (!stream)
        return false;
    qio_fclose(stream);
    return true;
}

namespace {

int CopyFileCleanup(qio_Handle* src, qio_Handle* dst, qio_DirHandle* dstDir, const char* dstName, char* buf)
{
    // Saved first, because logging, closing and unlinking may all change errno, and the caller is
    // to see the error that stopped the copy.
    int err = errno;
    LogMessage(log_Debug, "Error while copying: %s", std::strerror(err));
    qio_close(src);
    if (dst) {
        qio_close(dst);
        // Removes the half-written copy. The file was created by this very copy, so nothing that
        // existed earlier is lost.
        qio_unlink(dstDir, dstName);
    }
    HFree(buf);
    errno = err;
    return -1;
}

}  // namespace

// Returns 0, or -1 with errno set. An existing destination is never overwritten.
int CopyFileBetweenDirs(qio_DirHandle* srcDir, const char* srcName, qio_DirHandle* dstDir, const char* dstName)
{
    qio_Handle* src = qio_open(srcDir, srcName, O_RDONLY | O_BINARY, 0);
    if (!src)
        return -1;
    struct stat st;
    qio_Handle* dst = nullptr;
    // If fstat fails the destination stays null, so that case and a failed open share one error
    // branch. O_EXCL makes the open fail when the name is taken. The mask keeps the permission
    // bits only: 0x81A4 becomes 0x1A4, which is 0644 in octal.
    if (qio_fstat(src, &st) == 0)
        dst = qio_open(dstDir, dstName, O_WRONLY | O_CREAT | O_EXCL | O_BINARY, st.st_mode & 0x1FF);
    if (!dst) {
        int err = errno;
        LogMessage(log_Debug, "Error while copying: %s", std::strerror(err));
        qio_close(src);
        errno = err;
        return -1;
    }
    constexpr size_t kBufSize = 65536;
    auto* buf = static_cast<char*>(HMalloc(kBufSize));
    for (;;) {
        ssize_t got = qio_read(src, buf, kBufSize);
        if (got < 0) {
            // An interrupted read has moved no data and is simply repeated; the write below is
            // treated likewise.
            if (errno == EINTR)
                continue;
            return CopyFileCleanup(src, dst, dstDir, dstName, buf);
        }
        if (got == 0)
            break;
        ssize_t off = 0;
        // A write may take less than it was offered. If 65536 bytes were read and 40000 written,
        // the next round sends the other 25536 from offset 40000.
        while (off < got) {
            ssize_t put = qio_write(dst, buf + off, static_cast<size_t>(got - off));
            if (put < 0) {
                if (errno == EINTR)
                    continue;
                return CopyFileCleanup(src, dst, dstDir, dstName, buf);
            }
            off += put;
        }
    }
    HFree(buf);
    qio_close(src);
    qio_close(dst);
    // Clears any value left by a repeated call, such as EINTR, so success does not look like an
    // error.
    errno = 0;
    return 0;
}
