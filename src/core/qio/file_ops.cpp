// File operations on the repository: open with copy-up into the first
// writable mount, close, read, write, seek, status, directories, rename and
// delete.
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>

#include "core/runtime/log.h"
#include "core/runtime/memory.h"
#include "core/qio/repository.h"

// Masks out the other bits, so that O_CREAT or O_APPEND alone does not count as writing.
static bool IsWriting(int flags) { return (flags & O_ACCMODE) != O_RDONLY; }

// Resolves the path to a physical place, lets qio_prepareWriteLocation get it ready, and has the
// handler of the chosen mount open it. Returns null with errno set when the handler's open fails.
qio_Handle* qio_open(qio_DirHandle* dir, const char* path, int flags, mode_t mode)
{
    // Opening to write may create directories and copy a file up.
    qio_RepositoryLock lock(dir->repository, IsWriting(flags));
    qio_PhysicalAccess a;
    if (qio_getPhysicalAccess(dir, path, flags, false, &a) == -1)
        return nullptr;
    // Flags go in by pointer and may come back changed, so what follows must use the new value.
    if (qio_prepareWriteLocation(&a, &flags) == -1) {
        qio_releasePhysicalAccess(&a);
        return nullptr;
    }
    qio_PDirHandle* target = IsWriting(flags) ? a.writeDir : a.readDir;
    qio_Handle* handle = target->pRoot->handler->open(target, a.name, flags, mode & 0xFFFF);
    if (!handle) {
        // Logging may change errno, which the caller needs from the failed open.
        int savedErrno = errno;
        LogMessage(log_Info, "qio_open: open file failed '%s'", a.name);
        errno = savedErrno;
    }
    qio_releasePhysicalAccess(&a);
    return handle;
}

// A handler without sync counts as success, unlike a missing write, seek or fstat, which gives
// ENOSYS.
int qio_fsync(qio_Handle* handle)
{
    const qio_FileSystemHandler* h = handle->root->handler;
    return h->sync ? h->sync(handle) : 0;
}

// Drops one reference; only the last one closes the file. The result is 0 in either case, as the
// handler's own result is not passed on.
int qio_close(qio_Handle* handle)
{
    if (__atomic_sub_fetch(&handle->ref, 1, __ATOMIC_ACQ_REL) > 0)
        return 0;
    int savedErrno = errno;
    // Read out first, because the handle is freed before the function ends. The root's open count
    // falls only after the handler's close, which still works on that root.
    qio_PRoot* root = handle->root;
    root->handler->close(handle);
    qio_PRoot_unrefOpen(root);
    HFree(handle);
    errno = savedErrno;
    return 0;
}

// Needs no check of the slot, because qio_registerFileSystem refuses a handler without read.
ssize_t qio_read(qio_Handle* handle, void* buf, size_t count)
{
    return handle->root->handler->read(handle, buf, count);
}

ssize_t qio_write(qio_Handle* handle, const void* buf, size_t count)
{
    if (!handle->root->handler->write) {
        errno = ENOSYS;
        return -1;
    }
    return handle->root->handler->write(handle, buf, count);
}

off_t qio_lseek(qio_Handle* handle, off_t offset, int whence)
{
    if (!handle->root->handler->seek) {
        errno = ENOSYS;
        return -1;
    }
    return handle->root->handler->seek(handle, offset, whence);
}

int qio_fstat(qio_Handle* handle, struct stat* st)
{
    if (!handle->root->handler->fstat) {
        errno = ENOSYS;
        return -1;
    }
    return handle->root->handler->fstat(handle, st);
}

// Tries the path as a file first, and on any failure looks for it as a directory. The errno of the
// first attempt is then replaced by that of the second.
int qio_stat(qio_DirHandle* dir, const char* path, struct stat* st)
{
    qio_RepositoryLock lock(dir->repository, false);
    qio_PhysicalAccess a;
    if (qio_getPhysicalAccess(dir, path, O_RDONLY, false, &a) == 0) {
        int result;
        const qio_FileSystemHandler* handler = a.readDir->pRoot->handler;
        if (!handler->stat) {
            errno = ENOSYS;
            result = -1;
        } else {
            result = handler->stat(a.readDir, a.name, st);
        }
        qio_releasePhysicalAccess(&a);
        return result;
    }
    qio_PhysicalDirs dirs;
    if (qio_getPathPhysicalDirs(dir, path, std::strlen(path), &dirs) == -1)
        return -1;
    int result;
    if (dirs.dirs.empty()) {
        errno = ENOENT;
        result = -1;
    } else if (!dirs.dirs[0]->pRoot->handler->stat) {
        errno = ENOSYS;
        result = -1;
    } else {
        // The first physical directory answers for the merged one, and "." asks its handler about
        // the directory itself.
        result = dirs.dirs[0]->pRoot->handler->stat(dirs.dirs[0], ".", st);
    }
    qio_releasePhysicalDirs(&dirs);
    return result;
}

int qio_mkdir(qio_DirHandle* dir, const char* path, mode_t mode)
{
    qio_RepositoryLock lock(dir->repository, true);
    qio_PhysicalAccess a;
    // O_EXCL makes an existing name an error. A directory of that name is reported as EISDIR,
    // which is turned into the EEXIST that mkdir callers expect.
    if (qio_getPhysicalAccess(dir, path, O_WRONLY | O_CREAT | O_EXCL, false, &a) == -1) {
        if (errno == EISDIR)
            errno = EEXIST;
        return -1;
    }
    const qio_FileSystemHandler* handler = a.writeDir->pRoot->handler;
    int result = 0;
    if (!handler->mkdir) {
        errno = ENOSYS;
        result = -1;
    } else {
        qio_PDirHandle* made = handler->mkdir(a.writeDir, a.name, mode & 0xFFFF);
        // The handler returns a reference to the new directory; it is not needed here and must be
        // dropped.
        if (made)
            qio_PDirHandle_unref(made);
        else
            result = -1;
    }
    qio_releasePhysicalAccess(&a);
    return result;
}

// Splits path at its last '/' into the parent path and the name.
static void SplitParent(const char* path, std::string* parent, const char** name)
{
    // "a/b/c" gives "a/b" and "c", "/x" gives "/" and "x", and a plain "x" gives an empty parent.
    // A trailing slash, as in "a/b/", leaves an empty name. The name points into path and lives
    // only as long as it.
    const char* slash = std::strrchr(path, '/');
    if (!slash) {
        parent->clear();
        *name = path;
    } else if (slash == path) {
        *parent = "/";
        *name = slash + 1;
    } else {
        parent->assign(path, static_cast<size_t>(slash - path));
        *name = slash + 1;
    }
}

// The read location of a directory to rename: the highest mount whose parent
// directory holds the name as a directory.
static int FindDirectoryLocation(qio_DirHandle* dir, const char* path, qio_PhysicalAccess* out)
{
    std::string parent;
    const char* name;
    SplitParent(path, &parent, &name);
    qio_PhysicalDirs dirs;
    if (qio_getPathPhysicalDirs(dir, parent.c_str(), parent.size(), &dirs) == -1)
        return -1;
    for (size_t i = 0; i < dirs.dirs.size(); ++i) {
        qio_PDirHandle* found = dirs.dirs[i]->pRoot->handler->getDirEntry(dirs.dirs[i], name);
        if (!found)
            continue;
        // The lookup served only as a test of existence; the rename works on the parent and the
        // name.
        qio_PDirHandle_unref(found);
        out->readMount = out->writeMount = dirs.entries[i].mount;
        out->readDir = dirs.dirs[i];
        // Releasing dirs below drops the references it holds, so out needs one of its own.
        qio_PDirHandle_ref(out->readDir);
        out->writeDir = nullptr;
        size_t len = std::strlen(name);
        // Copied because name points into the caller's path, while out is released as a whole by
        // qio_releasePhysicalAccess.
        out->name = static_cast<char*>(HMalloc(len + 1));
        std::memcpy(out->name, name, len + 1);
        qio_releasePhysicalDirs(&dirs);
        return 0;
    }
    qio_releasePhysicalDirs(&dirs);
    errno = ENOENT;
    return -1;
}

static int RenameEntry(qio_DirHandle* oldDir, const char* oldPath, qio_DirHandle* newDir, const char* newPath,
                       bool replace)
{
    // Both locks start out unlocked. Within one repository a single lock is taken, since locking
    // the same mutex twice would hang. For two repositories std::lock takes both without deadlock,
    // even if another thread renames in the opposite direction.
    std::unique_lock oldLock(oldDir->repository->lock, std::defer_lock);
    std::unique_lock newLock(newDir->repository->lock, std::defer_lock);
    if (oldDir->repository == newDir->repository)
        oldLock.lock();
    else
        std::lock(oldLock, newLock);
    qio_PhysicalAccess from;
    if (qio_getPhysicalAccess(oldDir, oldPath, O_RDONLY, false, &from) == -1) {
        // A directory is renamed where its highest copy lives.
        if (errno != EISDIR || FindDirectoryLocation(oldDir, oldPath, &from) == -1)
            return -1;
    }
    qio_PhysicalAccess to;
    // Without replace, O_EXCL makes an existing target fail; with it, an existing file may be
    // overwritten.
    if (qio_getPhysicalAccess(newDir, newPath, O_WRONLY | O_CREAT | (replace ? 0 : O_EXCL), true, &to) == -1) {
        if (errno == EISDIR)
            errno = EEXIST;
        qio_releasePhysicalAccess(&from);
        return -1;
    }
    // Stays -1 unless the handler is reached; each refusal before that only sets errno.
    int result = -1;
    const qio_FileSystemHandler* handler = from.readDir->pRoot->handler;
    // A rename stays within one mount. Nothing is copied across, so the caller gets EXDEV as from
    // the rename system call.
    if (from.readMount != to.writeMount)
        errno = EXDEV;
    else if (from.readMount->flags & qio_MOUNT_RDONLY)
        errno = EROFS;
    else if (!handler->rename)
        errno = ENOSYS;
    else
        result = handler->rename(from.readDir, from.name, to.writeDir, to.name);
    qio_releasePhysicalAccess(&from);
    qio_releasePhysicalAccess(&to);
    return result;
}

int qio_rename(qio_DirHandle* oldDir, const char* oldPath, qio_DirHandle* newDir, const char* newPath)
{
    return RenameEntry(oldDir, oldPath, newDir, newPath, false);
}

int qio_replace(qio_DirHandle* oldDir, const char* oldPath, qio_DirHandle* newDir, const char* newPath)
{
    return RenameEntry(oldDir, oldPath, newDir, newPath, true);
}

// Removes the name from each physical directory that holds it, since a copy left in another mount
// would show through again. It stops at the first failure, and copies removed before that stay
// removed.
static int RemoveName(qio_DirHandle* dir, const char* path, bool directory)
{
    qio_RepositoryLock lock(dir->repository, true);
    std::string parent;
    const char* name;
    SplitParent(path, &parent, &name);
    qio_PhysicalDirs dirs;
    if (qio_getPathPhysicalDirs(dir, parent.c_str(), parent.size(), &dirs) == -1)
        return -1;
    // An empty name comes from a path with a trailing slash, or from an empty path.
    if (*name == '\0' || dirs.dirs.empty()) {
        qio_releasePhysicalDirs(&dirs);
        errno = ENOENT;
        return -1;
    }
    int removed = 0;
    // Holds the error number until the directories are released, as that could change errno; it
    // also ends the loop.
    int failure = 0;
    for (size_t i = 0; i < dirs.dirs.size() && !failure; ++i) {
        qio_PDirHandle* pdir = dirs.dirs[i];
        qio_PDirHandle* found = pdir->pRoot->handler->getDirEntry(pdir, name);
        if (!found)
            continue;
        // The kind has to be read before the reference is dropped, because found may be freed by
        // that.
        bool isDir = qio_PDirHandle_isDir(found);
        qio_PDirHandle_unref(found);
        const qio_FileSystemHandler* handler = pdir->pRoot->handler;
        // The unlink and rmdir slots have the same signature, so one loop serves both. Either may
        // be null, which is checked below.
        int (*slot)(qio_PDirHandle*, const char*) = directory ? handler->rmdir : handler->unlink;
        if (!directory && isDir)
            failure = EISDIR;
        else if (directory && !isDir)
            failure = ENOTDIR;
        else if (dirs.entries[i].mount->flags & qio_MOUNT_RDONLY)
            failure = EROFS;
        else if (!slot)
            failure = ENOSYS;
        else if (slot(pdir, name) == -1)
            failure = errno;
        else
            removed++;
    }
    qio_releasePhysicalDirs(&dirs);
    if (failure) {
        errno = failure;
        return -1;
    }
    // The parent exists, but none of its physical directories held the name.
    if (removed == 0) {
        errno = ENOENT;
        return -1;
    }
    return 0;
}

int qio_unlink(qio_DirHandle* dir, const char* path) { return RemoveName(dir, path, false); }
int qio_rmdir(qio_DirHandle* dir, const char* path) { return RemoveName(dir, path, true); }
