// Mounting, grafting and unmounting, and the ordered mount list.
#include <cerrno>
#include <cstring>

#include "core/runtime/log.h"
#include "core/runtime/memory.h"
#include "core/qio/repository.h"

// The copy comes from HMalloc, so its owner releases it with HFree; len + 1 takes the terminating
// null along.
static char* CopyString(const char* s)
{
    size_t len = std::strlen(s);
    char* out = static_cast<char*>(HMalloc(len + 1));
    std::memcpy(out, s, len + 1);
    return out;
}

// Top and bottom take no relative-to mount; above and below need one of
// this repository's mounts.
static bool CheckPlacement(const qio_Repository* repository, int flags, const qio_MountHandle* relative)
{
    int placement = flags & qio_MOUNT_LOCATION_MASK;
    if (placement == qio_MOUNT_BOTTOM || placement == qio_MOUNT_TOP)
        return relative == nullptr;
    if (!relative || relative->repository != repository)
        return false;
    // The mount must still be in the list, not just belong to the right repository.
    for (size_t i = 0; i < repository->numMounts; ++i) {
        if (repository->mounts[i] == relative->mountInfo)
            return true;
    }
    return false;
}

// The placement must have passed CheckPlacement: the default case reads relative without a null
// test and expects to find it in the list. A new array replaces the old one, so a pointer into
// mounts does not survive this call.
static void MountListInsert(qio_Repository* repository, qio_MountInfo* mount, int flags, const qio_MountHandle* relative)
{
    size_t n = repository->numMounts;
    size_t pos = n;
    switch (flags & qio_MOUNT_LOCATION_MASK) {
    case qio_MOUNT_TOP:
        pos = 0;
        break;
    case qio_MOUNT_BOTTOM:
        pos = n;
        break;
    default:
        for (size_t i = 0; i < n; ++i) {
            if (repository->mounts[i] == relative->mountInfo) {
                // In a list A, B, C with B as the relative mount, below gives position 2 (A, B,
                // new, C) and above gives position 1 (A, new, B, C).
                pos = (flags & qio_MOUNT_LOCATION_MASK) == qio_MOUNT_BELOW ? i + 1 : i;
                break;
            }
        }
        break;
    }
    // Room for the n old mounts, the new one and a closing null that numMounts does not count.
    auto** list = static_cast<qio_MountInfo**>(HMalloc((n + 2) * sizeof(qio_MountInfo*)));
    for (size_t i = 0; i < pos; ++i)
        list[i] = repository->mounts[i];
    list[pos] = mount;
    for (size_t i = pos; i < n; ++i)
        list[i + 1] = repository->mounts[i];
    list[n + 1] = nullptr;
    HFree(repository->mounts);
    repository->mounts = list;
    repository->numMounts = n + 1;
}

// The mount must be in the list: the new array has n slots, just enough for the n - 1 mounts that
// stay and the null after them.
static void MountListRemove(qio_Repository* repository, const qio_MountInfo* mount)
{
    size_t n = repository->numMounts;
    auto** list = static_cast<qio_MountInfo**>(HMalloc(n * sizeof(qio_MountInfo*)));
    size_t j = 0;
    for (size_t i = 0; i < n; ++i) {
        if (repository->mounts[i] != mount)
            list[j++] = repository->mounts[i];
    }
    list[j] = nullptr;
    HFree(repository->mounts);
    repository->mounts = list;
    repository->numMounts = j;
}

// Takes over dirName and the counted pDir, which qio_unmount later releases. The caller holds the
// repository lock and has already taken the mount count that belongs to this mount.
static qio_MountHandle* AddMount(qio_Repository* repository, const char* mountPoint, qio_FileSystemId fsID,
        char* dirName, qio_PDirHandle* pDir, qio_AutoMount** autoMount, int flags, qio_MountHandle* relative)
{
    auto* info = static_cast<qio_MountInfo*>(HCalloc(sizeof(qio_MountInfo)));
    info->flags = flags;
    info->fsID = fsID;
    info->dirName = dirName;
    info->pDirHandle = pDir;
    info->autoMount = autoMount;
    // The list comes first, because the tree sorts its entries by each mount's index in that list.
    MountListInsert(repository, info, flags, relative);
    qio_mountTreeAdd(repository, mountPoint, info);
    auto* handle = static_cast<qio_MountHandle*>(HMalloc(sizeof(qio_MountHandle)));
    handle->repository = repository;
    handle->mountInfo = info;
    info->mountHandle = handle;
    return handle;
}

// The mount point without its leading '/', or null with EINVAL when the
// point or the placement is not valid.
static const char* CheckedMountPoint(qio_Repository* repository, const char* mountPoint, int flags,
        qio_MountHandle* relative)
{
    // "/lib" becomes "lib". The tree splits the path at each slash, so a leading one would read as
    // an empty first name.
    if (mountPoint[0] == '/')
        mountPoint++;
    if (!CheckPlacement(repository, flags, relative)
            || !qio_validMountPoint(mountPoint, std::strlen(mountPoint))) {
        errno = EINVAL;
        return nullptr;
    }
    return mountPoint;
}

// Checks the arguments under the lock, builds the mounted instance without it, then locks again to
// enter the mount. With a sourceDir, the archive at sourcePath is opened and handed to the
// handler; without one, sourcePath must be null and the handler mounts with no source. Once the
// instance exists, each failure has to give back its mount count.
qio_MountHandle* qio_mountDir(qio_Repository* repository, const char* mountPoint,
        qio_FileSystemId fsType, qio_DirHandle* sourceDir, const char* sourcePath,
        const char* inPath, qio_AutoMount** autoMount, int flags,
        qio_MountHandle* relative)
{
    {
        qio_RepositoryLock lock(repository, false);
        mountPoint = CheckedMountPoint(repository, mountPoint, flags, relative);
    }
    if (!mountPoint)
        return nullptr;

    // The archive is opened and read before the mount list is locked: its
    // source may lie in this repository.
    qio_PRoot* pRoot;
    if (sourceDir) {
        if (!sourcePath) {
            errno = EINVAL;
            return nullptr;
        }
        LogMessage(log_Info, "qio_open %s", sourcePath);
        int openFlags = (flags & qio_MOUNT_RDONLY) ? (O_RDONLY | O_BINARY) : (O_RDWR | O_BINARY);
        qio_Handle* file = qio_open(sourceDir, sourcePath, openFlags, 0);
        if (!file) {
            int savedErrno = errno;
            LogMessage(log_Info, "qio_open failed for %s", sourcePath);
            errno = savedErrno;
            return nullptr;
        }
        const qio_FileSystemHandler* handler = qio_getFileSystemHandler(fsType);
        LogMessage(log_Info, "qio_getFileSystemHandler %p", static_cast<const void*>(handler));
        if (!handler) {
            qio_close(file);
            errno = ENODEV;
            return nullptr;
        }
        pRoot = handler->mount(file, flags);
        // The handler's errno is kept across qio_close, which may overwrite it. This function's
        // own reference to the file ends here whether or not the mount worked.
        int savedErrno = errno;
        qio_close(file);
        if (!pRoot) {
            errno = savedErrno;
            return nullptr;
        }
        pRoot->sourceName = CopyString(sourcePath);
    } else {
        if (sourcePath) {
            errno = EINVAL;
            return nullptr;
        }
        const qio_FileSystemHandler* handler = qio_getFileSystemHandler(fsType);
        LogMessage(log_Info, "qio_getFileSystemHandler %p", static_cast<const void*>(handler));
        if (!handler) {
            errno = ENODEV;
            return nullptr;
        }
        pRoot = handler->mount(nullptr, flags);
        if (!pRoot)
            return nullptr;
    }

    char* dirName = qio_toInPath(inPath ? inPath : "");
    // The count is the old length, which covers the terminating null: for "/a" the 2 bytes moved
    // are "a" and the null.
    if (dirName[0] == '/')
        std::memmove(dirName, dirName + 1, std::strlen(dirName));
    qio_PDirHandle* reached;
    const char* rest;
    int r = qio_walkPhysicalPath(pRoot->rootDir, dirName, std::strlen(dirName), &reached, &rest);
    if (r != 0) {
        // The walk hands back a counted directory even when it stops short, so this path releases
        // it too, and does so before dropping the instance it belongs to.
        qio_PDirHandle_unref(reached);
        HFree(dirName);
        qio_PRoot_unrefMount(pRoot);
        errno = ENOENT;
        return nullptr;
    }
    qio_RepositoryLock lock(repository, true);
    // The relative-to mount may have gone meanwhile.
    if (!CheckPlacement(repository, flags, relative)) {
        qio_PDirHandle_unref(reached);
        HFree(dirName);
        qio_PRoot_unrefMount(pRoot);
        errno = EINVAL;
        return nullptr;
    }
    return AddMount(repository, mountPoint, fsType, dirName, reached, autoMount, flags, relative);
}

// Mounts a directory of this repository at a further mount point, sharing the existing mounted
// instance instead of opening its source again. A graft must be read-only; a request without that
// flag fails with ENOSYS.
qio_MountHandle* qio_graftDir(const char* mountPoint, qio_DirHandle* dir, int flags, qio_MountHandle* relative)
{
    if (!(flags & qio_MOUNT_RDONLY)) {
        errno = ENOSYS;
        return nullptr;
    }
    qio_RepositoryLock lock(dir->repository, true);
    mountPoint = CheckedMountPoint(dir->repository, mountPoint, flags, relative);
    if (!mountPoint)
        return nullptr;
    qio_PhysicalDirs dirs;
    if (qio_getPathPhysicalDirs(dir, "", 0, &dirs) == -1)
        return nullptr;
    qio_MountInfo* source = nullptr;
    qio_PDirHandle* pDir = nullptr;
    // dirs and entries run in parallel. The first directory that comes from a read-only mount is
    // taken, and writable ones ahead of it are passed over; if there is none, the graft fails with
    // ENOENT.
    for (size_t i = 0; i < dirs.dirs.size(); ++i) {
        if (dirs.entries[i].mount->flags & qio_MOUNT_RDONLY) {
            source = dirs.entries[i].mount;
            pDir = dirs.dirs[i];
            break;
        }
    }
    if (!source) {
        qio_releasePhysicalDirs(&dirs);
        errno = ENOENT;
        return nullptr;
    }
    // The graft's own reference is taken before the set is released, so that pDir stays valid
    // afterwards.
    qio_PDirHandle_ref(pDir);
    qio_releasePhysicalDirs(&dirs);
    // The graft counts as one more mount of the instance, so unmounting either it or the source
    // mount leaves the instance in place for the other.
    qio_PRoot_refMount(pDir->pRoot);
    // qio_unmount passes dirName to HFree, so it has to be a heap copy and not the literal itself.
    return AddMount(dir->repository, mountPoint, source->fsID, CopyString(""), pDir, source->autoMount, flags, relative);
}

// Frees both the handle and its mount record, so the caller must not use mountHandle again. Open
// handles hold their own count on the instance, which can therefore outlive the unmount.
int qio_unmount(qio_MountHandle* mountHandle)
{
    qio_Repository* repository = mountHandle->repository;
    qio_MountInfo* info = mountHandle->mountInfo;
    qio_RepositoryLock lock(repository, true);
    // The tree finds the node through info->mountPoint, so this has to run before info is freed.
    qio_mountTreeRemove(repository->tree, info);
    MountListRemove(repository, info);
    HFree(info->dirName);
    // Fetched while info and its directory handle still exist. The mount count is dropped last,
    // because that may unmount and free the whole instance.
    qio_PRoot* pRoot = info->pDirHandle->pRoot;
    qio_PDirHandle_unref(info->pDirHandle);
    HFree(info);
    HFree(mountHandle);
    qio_PRoot_unrefMount(pRoot);
    return 0;
}

void qio_printMounts(FILE* out, const qio_Repository* repository)
{
    // The lock needs a non-const repository; the mounts themselves are only read here.
    qio_RepositoryLock lock(const_cast<qio_Repository*>(repository), false);
    for (size_t i = 0; i < repository->numMounts; ++i) {
        const qio_MountInfo* info = repository->mounts[i];
        std::fprintf(out, "???:%s on ", info->dirName);
        qio_printMountPoint(out, info->mountPoint);
        const qio_FileSystemInfo* fs = qio_getFileSystemInfo(info->fsID);
        std::fprintf(out, " type %s (%s)\n", fs ? fs->name : "?", (info->flags & qio_MOUNT_RDONLY) ? "ro" : "rw");
    }
}
