// Finding where a path is read from and written to across the mounts, and
// creating directories and copies inside one file system.
#include <cerrno>
#include <cstring>
#include <string>

#include "core/runtime/log.h"
#include "core/runtime/memory.h"
#include "core/qio/repository.h"
#include "core/qio/stdio_handler.h"

// Decides which mount serves a path for reading and which one for writing, and copies files
// between the two. qio_getPhysicalAccess searches the mounts in list order and fills a record with
// counted directory handles; qio_prepareWriteLocation then copies an existing file to the write
// location if it lies elsewhere. After a success the record must go to qio_releasePhysicalAccess,
// while a failed search leaves nothing in it to release. Most failures are reported through errno,
// so cleanup code saves and restores it around calls that could change it.
static char* CopyString(const char* s)
{
    size_t len = std::strlen(s);
    char* out = static_cast<char*>(HMalloc(len + 1));
    std::memcpy(out, s, len + 1);
    return out;
}

static std::string DirPart(const char* pathInMount)
{
    const char* slash = std::strrchr(pathInMount, '/');
    return slash ? std::string(pathInMount, static_cast<size_t>(slash - pathInMount)) : std::string();
}

static bool IsWriting(int flags) { return (flags & O_ACCMODE) != O_RDONLY; }

// errno is set last because releasing the handles and the memory may change it. A null handle is
// skipped, and norm is always given up, so callers can return the result directly.
static int Fail(int err, qio_PDirHandle* a, qio_PDirHandle* b, char* norm)
{
    if (a)
        qio_PDirHandle_unref(a);
    if (b)
        qio_PDirHandle_unref(b);
    HFree(norm);
    errno = err;
    return -1;
}

// For reading, the first mount that has the file wins. For writing, the file may lie in one mount
// and be written in another: with a writable mount above a read-only one that holds the file,
// readDir is in the lower mount and writeDir in the upper.
int qio_getPhysicalAccess(const qio_DirHandle* dir, const char* path, int flags,
        bool noParentCreate, qio_PhysicalAccess* out)
{
    out->readMount = out->writeMount = nullptr;
    out->readDir = out->writeDir = nullptr;
    out->readDirPath.clear();
    out->writeDirPath.clear();
    out->name = nullptr;

    char* norm = qio_normalizePath(dir, path, std::strlen(path));
    if (!norm)
        return -1;
    const char* rest;
    qio_MountTreeNode* node = qio_findMountTreeNode(dir->repository->tree, norm, &rest);
    if (node->entries.empty())
        return Fail(ENOENT, nullptr, nullptr, norm);

    bool writing = IsWriting(flags);
    // writable is the first mount without the read-only flag among those visited. holder is the
    // mount that has the file or, for a write that finds none, the first whose parent directory
    // exists.
    const qio_MountTreeEntry* writable = nullptr;
    const qio_MountTreeEntry* holder = nullptr;
    qio_PDirHandle* holderDir = nullptr;
    bool exists = false;
    for (const qio_MountTreeEntry& entry : node->entries) {
        const char* sub = qio_pathInMount(entry, norm);
        qio_PDirHandle* reached;
        const char* unwalked;
        int r = qio_walkPhysicalPath(entry.mount->pDirHandle, sub, std::strlen(sub), &reached, &unwalked);
        // A path walked to its end is a directory, which cannot be opened as a file, whatever the
        // flags.
        if (r == 0)
            return Fail(EISDIR, reached, holderDir, norm);
        if (!writable && !(entry.mount->flags & qio_MOUNT_RDONLY))
            writable = &entry;
        // A slash in the unwalked part means that a parent directory failed, not the last name.
        // For "a/f", a missing "a" leaves "a/f" and the search goes on; a missing "f" leaves just
        // "f", with reached as its parent.
        if (std::strchr(unwalked, '/')) {
            qio_PDirHandle_unref(reached);
            if (r == 20)
                return Fail(ENOTDIR, nullptr, holderDir, norm);
            continue;
        }
        qio_PDirHandle* found = reached->pRoot->handler->getDirEntry(reached, unwalked);
        if (found) {
            qio_PDirHandle_unref(found);
            if (!writing) {
                if (holderDir)
                    qio_PDirHandle_unref(holderDir);
                out->readMount = out->writeMount = entry.mount;
                out->readDir = out->writeDir = reached;
                // readDir and writeDir are released separately, so the same handle needs a second
                // count.
                qio_PDirHandle_ref(reached);
                out->readDirPath = out->writeDirPath = DirPart(sub);
                out->name = CopyString(qio_lastPathComponent(norm));
                HFree(norm);
                return 0;
            }
            if ((flags & O_CREAT) && (flags & O_EXCL))
                return Fail(EEXIST, reached, holderDir, norm);
            if (holderDir)
                qio_PDirHandle_unref(holderDir);
            // An existing file takes precedence over the parent directory noted from an earlier
            // mount. The search ends here, so only mounts up to this one can serve as writable; a
            // copy in a later one would be hidden by this file.
            holder = &entry;
            holderDir = reached;
            exists = true;
            break;
        }
        // The search goes on after a suitable parent is found, since a later mount may still have
        // the file itself.
        if (writing && !holder) {
            holder = &entry;
            holderDir = reached;
        } else {
            qio_PDirHandle_unref(reached);
        }
    }

    if (!exists && (!writing || !(flags & O_CREAT) || !holder))
        return Fail(ENOENT, holderDir, nullptr, norm);

    std::string holderPath = DirPart(qio_pathInMount(*holder, norm));
    if (writable && writable->mount == holder->mount) {
        out->readMount = out->writeMount = holder->mount;
        out->readDir = out->writeDir = holderDir;
        qio_PDirHandle_ref(holderDir);
        out->readDirPath = out->writeDirPath = holderPath;
    } else if (!writable) {
        return Fail(EPERM, holderDir, nullptr, norm);
    } else {
        std::string writePath = DirPart(qio_pathInMount(*writable, norm));
        qio_PDirHandle* writeDir;
        if (!writePath.empty() && noParentCreate) {
            // The parent must already be there in the writable mount.
            const char* unwalked;
            if (qio_walkPhysicalPath(writable->mount->pDirHandle, writePath.c_str(), writePath.size(),
                        &writeDir, &unwalked) != 0) {
                qio_PDirHandle_unref(writeDir);
                return Fail(ENOENT, holderDir, nullptr, norm);
            }
        } else if (!writePath.empty()) {
            // Parents that exist only in the holder's mount are recreated in the writable one, so
            // that there is a directory to write in.
            writeDir = qio_makePhysicalDirs(writable->mount->pDirHandle, writePath.c_str(), 0777);
            if (!writeDir)
                return Fail(errno == ENOSYS ? EIO : errno, holderDir, nullptr, norm);
        } else {
            writeDir = writable->mount->pDirHandle;
            qio_PDirHandle_ref(writeDir);
        }
        out->writeMount = writable->mount;
        out->writeDir = writeDir;
        out->writeDirPath = writePath;
        // For a new file both locations are the writable mount's, which tells
        // qio_prepareWriteLocation that there is nothing to copy.
        if (exists) {
            out->readMount = holder->mount;
            out->readDir = holderDir;
            out->readDirPath = holderPath;
        } else {
            qio_PDirHandle_unref(holderDir);
            out->readMount = writable->mount;
            out->readDir = writeDir;
            qio_PDirHandle_ref(writeDir);
            out->readDirPath = writePath;
        }
    }
    out->name = CopyString(qio_lastPathComponent(norm));
    HFree(norm);
    return 0;
}

void qio_releasePhysicalAccess(qio_PhysicalAccess* access)
{
    int savedErrno = errno;
    if (access->readDir)
        qio_PDirHandle_unref(access->readDir);
    if (access->writeDir)
        qio_PDirHandle_unref(access->writeDir);
    HFree(access->name);
    access->readDir = access->writeDir = nullptr;
    access->name = nullptr;
    errno = savedErrno;
}

// Returns a counted handle. With only "a" present, "a/b/c" is walked to "a", then "b" and "c" are
// made in turn; directories made before a failure stay.
qio_PDirHandle* qio_makePhysicalDirs(qio_PDirHandle* dir, const char* path, mode_t mode)
{
    qio_PDirHandle* cur;
    const char* rest;
    int r = qio_walkPhysicalPath(dir, path, std::strlen(path), &cur, &rest);
    if (r == 0)
        return cur;
    const qio_FileSystemHandler* handler = cur->pRoot->handler;
    if (!handler->mkdir) {
        qio_PDirHandle_unref(cur);
        errno = ENOSYS;
        return nullptr;
    }
    const char* p = rest;
    while (*p != '\0') {
        const char* slash = std::strchr(p, '/');
        size_t len = slash ? static_cast<size_t>(slash - p) : std::strlen(p);
        if (len > 0) {
            std::string name(p, len);
            qio_PDirHandle* next = handler->mkdir(cur, name.c_str(), mode);
            int savedErrno = errno;
            qio_PDirHandle_unref(cur);
            if (!next) {
                errno = savedErrno;
                return nullptr;
            }
            cur = next;
        }
        p += len;
        if (*p == '/')
            p++;
    }
    return cur;
}

// Returns the error number instead of setting errno. EINTR leaves failure at 0, so the loops try
// the same call again.
int qio_copyContents(qio_Handle* in, qio_Handle* out)
{
    constexpr size_t kBufferSize = 65536;
    char* buf = static_cast<char*>(HMalloc(kBufferSize));
    int failure = 0;
    while (!failure) {
        ssize_t n = qio_read(in, buf, kBufferSize);
        if (n == -1) {
            if (errno != EINTR)
                failure = errno;
            continue;
        }
        if (n == 0)
            break;
        ssize_t done = 0;
        while (done < n && !failure) {
            // A write may take less than asked: after 40000 of 65536 bytes, the next one starts at
            // offset 40000 and asks for 25536.
            ssize_t w = qio_write(out, buf + done, static_cast<size_t>(n - done));
            if (w == -1) {
                if (errno != EINTR)
                    failure = errno;
                continue;
            }
            if (w == 0)
                failure = EIO;   // no progress: never spin on it
            done += w;
        }
    }
    HFree(buf);
    return failure;
}

int qio_copyFilePhysical(qio_PDirHandle* srcDir, const char* srcName, qio_PDirHandle* dstDir, const char* dstName)
{
    const qio_FileSystemHandler* src = srcDir->pRoot->handler;
    const qio_FileSystemHandler* dst = dstDir->pRoot->handler;
    // unlink is required up front because a copy that fails halfway has to be removed again.
    if (!dst->write || !dst->unlink || !src->fstat) {
        errno = ENOSYS;
        return -1;
    }
    qio_Handle* in = src->open(srcDir, srcName, O_RDONLY | O_BINARY, 0);
    if (!in)
        return -1;
    struct stat st;
    if (src->fstat(in, &st) == -1) {
        int savedErrno = errno;
        qio_close(in);
        errno = savedErrno;
        return -1;
    }
    // O_EXCL makes this fail if the name exists, so the unlink below can only hit a file created
    // by this call. The mask keeps just the permission bits: 0100644 becomes 0644.
    qio_Handle* out = dst->open(dstDir, dstName, O_WRONLY | O_CREAT | O_EXCL | O_BINARY, st.st_mode & 0777);
    if (!out) {
        int savedErrno = errno;
        qio_close(in);
        errno = savedErrno;
        return -1;
    }
    int failure = qio_copyContents(in, out);
    qio_close(in);
    qio_close(out);
    if (failure) {
        dst->unlink(dstDir, dstName);
        errno = failure;
        return -1;
    }
    return 0;
}

// Copies the file up into the write location when it lives elsewhere, as
// opening it for writing does. flags may lose O_TRUNC.
int qio_prepareWriteLocation(qio_PhysicalAccess* a, int* flags)
{
    // Equal pointers mean that one directory serves both reading and writing, as
    // qio_getPhysicalAccess sets them.
    if (!IsWriting(*flags) || a->readDir == a->writeDir)
        return 0;
    qio_PDirHandle* found = a->readDir->pRoot->handler->getDirEntry(a->readDir, a->name);
    if (!found) {
        if (!(*flags & O_CREAT)) {
            errno = ENOENT;
            return -1;
        }
        return 0;
    }
    qio_PDirHandle_unref(found);
    if ((*flags & O_CREAT) && (*flags & O_EXCL)) {
        LogMessage(log_Info, "qio_open: O_CREAT | O_EXCL: file already exists '%s'", a->name);
        errno = EEXIST;
        return -1;
    }
    if (*flags & O_TRUNC) {
        *flags &= ~O_TRUNC;
        return 0;
    }
    if (qio_copyFilePhysical(a->readDir, a->name, a->writeDir, a->name) == -1) {
        int savedErrno = errno;
        LogMessage(log_Info, "qio_open: qio_copyFilePhysical failed '%s'", a->name);
        errno = savedErrno;
        return -1;
    }
    return 0;
}

// Asking for a write location has effects: parent directories may be made and the file copied up,
// hence the exclusive lock. *mount and *nativePath are set only on success.
int qio_getPhysicalLocation(const qio_DirHandle* dir, const char* path, int flags,
        qio_MountInfo** mount, char** nativePath)
{
    qio_RepositoryLock lock(dir->repository, IsWriting(flags));
    qio_PhysicalAccess a;
    if (qio_getPhysicalAccess(dir, path, flags, false, &a) == -1)
        return -1;
    if (qio_prepareWriteLocation(&a, &flags) == -1) {
        qio_releasePhysicalAccess(&a);
        return -1;
    }
    bool writing = IsWriting(flags);
    qio_MountInfo* m = writing ? a.writeMount : a.readMount;
    char* native;
    if (m->fsID == qio_FSTYPE_STDIO) {
        // The directory knows its own native path; a graft's empty in-path
        // would not give it.
        native = stdio_entryNativePath(writing ? a.writeDir : a.readDir, a.name);
        if (!native) {
            qio_releasePhysicalAccess(&a);
            return -1;
        }
    } else {
        // With dirName "data", directory "a/b" and name "f" the result is "/data/a/b/f".
        std::string inMount = writing ? a.writeDirPath : a.readDirPath;
        if (!inMount.empty())
            inMount += '/';
        inMount += a.name;
        native = qio_makeAbsolutePath(m->dirName, inMount.c_str());
    }
    *mount = m;
    *nativePath = native;
    qio_releasePhysicalAccess(&a);
    return 0;
}
