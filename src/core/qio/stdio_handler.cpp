/*
 * Implements a mountable file system on top of POSIX calls. Operations on names turn a directory
 * handle and an entry name into a native path, make the system call, and then bring an in-memory
 * tree of known directories and files in line. Each directory node caches its native path, built
 * from its parent's. One mutex per mounted instance guards tree and cache; paths are copied out
 * under it, so that system calls on names run unlocked, except for the stat in StdioGetDirEntry.
 */
#include "core/qio/stdio_handler.h"

#include <dirent.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "core/runtime/memory.h"
#include "core/qio/gphys.h"

namespace {

// Longest native path, without its terminating NUL.
constexpr size_t kMaxNativePath = PATH_MAX - 1;

// The directory tables fill as names are looked up, and native paths are
// cached, while several threads resolve paths at once: this lock guards both.
struct StdioRootData {
    std::mutex lock;
};

// Hangs on the extra field of a directory node. Both strings are owned; cachedPath is null until
// NativePath fills it and again after InvalidatePaths.
struct StdioDirData {
    char* name;
    char* cachedPath;
    qio_GPDir* parent;   // one reference held; null at the root
};

struct StdioFile {
    int fd;
};

// State of one directory listing. pending carries a name that didn't fit the caller's buffer over
// to the next read. dir is null when the directory didn't exist, and atEnd is then set from the
// start.
struct StdioEntries {
    DIR* dir;
    std::string pending;
    bool havePending;
    bool atEnd;
};

char* CopyString(const char* s)
{
    size_t len = std::strlen(s);
    char* out = static_cast<char*>(HMalloc(len + 1));
    std::memcpy(out, s, len + 1);
    return out;
}

// The parent pointer is read before data is freed. Its reference is dropped last, since it may be
// the one that keeps the parent alive.
void DeleteDirData(void* extra)
{
    auto* data = static_cast<StdioDirData*>(extra);
    HFree(data->name);
    HFree(data->cachedPath);
    qio_GPDir* parent = data->parent;
    HFree(data);
    if (parent)
        qio_GPDir_unref(parent);
}

void DeleteRootData(void* extra) { delete static_cast<StdioRootData*>(extra); }

const qio_GPRootOps kStdioOps = {nullptr, DeleteRootData, DeleteDirData, nullptr};

std::mutex* TreeLock(qio_PDirHandle* pdir)
{
    return &static_cast<StdioRootData*>(qio_GPRoot_of(pdir->pRoot)->extra)->lock;
}

qio_GPDir* DirOf(qio_PDirHandle* pdir) { return static_cast<qio_GPDir*>(pdir->extra); }
StdioDirData* DataOf(qio_GPDir* dir) { return static_cast<StdioDirData*>(dir->extra); }
int FdOf(qio_Handle* handle) { return static_cast<StdioFile*>(handle->native)->fd; }

// Builds the path from the parent's and caches it; the caller holds the tree lock. The recursion
// ends at the root, whose cachedPath is set at mount: for usr and lib below it, "/usr" and then
// "/usr/lib" are cached. A path that is too long gives null with ENAMETOOLONG and isn't cached.
// The result belongs to the node and a rename may free it, so it has to be copied before the lock
// is released.
const char* NativePath(qio_GPDir* dir)
{
    StdioDirData* data = DataOf(dir);
    if (data->cachedPath)
        return data->cachedPath;
    const char* parentPath = NativePath(data->parent);
    if (!parentPath)
        return nullptr;
    char* path = qio_joinPaths(parentPath, data->name);
    if (std::strlen(path) > kMaxNativePath) {
        HFree(path);
        errno = ENAMETOOLONG;
        return nullptr;
    }
    data->cachedPath = path;
    return path;
}

// Native path of name inside pdir; null (errno) when too long. The caller
// holds the tree lock.
bool EntryPathLocked(qio_PDirHandle* pdir, const char* name, std::string* out)
{
    const char* dirPath = NativePath(DirOf(pdir));
    if (!dirPath)
        return false;
    char* joined = qio_joinPaths(dirPath, name);
    out->assign(joined);
    HFree(joined);
    if (out->size() > kMaxNativePath) {
        errno = ENAMETOOLONG;
        return false;
    }
    return true;
}

// Takes the lock itself, so code that already holds it has to call EntryPathLocked instead:
// std::mutex isn't recursive.
bool EntryPath(qio_PDirHandle* pdir, const char* name, std::string* out)
{
    std::lock_guard lock(*TreeLock(pdir));
    return EntryPathLocked(pdir, name, out);
}

// Forgets the cached native paths of dir and everything below it.
void InvalidatePaths(qio_GPDir* dir)
{
    StdioDirData* data = DataOf(dir);
    if (data) {
        HFree(data->cachedPath);
        data->cachedPath = nullptr;
    }
    StringHashTable_Iterator* it = StringHashTable_iterate(dir->entries);
    for (; !StringHashTable_iterDone(it); StringHashTable_iterNext(it)) {
        // Only directories cache paths, so file entries are passed over. When b moves, cached
        // "/a/b" and "/a/b/x" are both dropped, and NativePath rebuilds them on demand.
        auto* e = static_cast<qio_GPDirEntry*>(StringHashTable_iterValue(it));
        if (qio_GPDirEntry_isDir(e))
            InvalidatePaths(static_cast<qio_GPDir*>(e));
    }
    StringHashTable_iterFree(it);
}

// Returns a handle for a sub-directory and fills in its node on first use; the tree lock must be
// held. A node whose extra is already set keeps its data and cached path. A new one takes a
// reference on its parent, which DeleteDirData gives back.
qio_PDirHandle* EnterDir(qio_PDirHandle* pdir, const char* name)
{
    qio_GPDir* parent = DirOf(pdir);
    qio_GPDir* sub = qio_GPDir_prepareSubDir(parent, name);
    if (!sub->extra) {
        auto* data = static_cast<StdioDirData*>(HMalloc(sizeof(StdioDirData)));
        data->name = CopyString(name);
        data->cachedPath = nullptr;
        data->parent = parent;
        qio_GPDir_ref(parent);
        sub->extra = data;
        sub->flags |= qio_GPDIR_COMPLETE;
    }
    qio_GPDir_ref(sub);
    qio_GPDir_commitSubDir(parent, name, sub);
    return qio_PDirHandle_new(pdir->pRoot, qio_PDIR_DIR, sub);
}

// The root has a cachedPath but no parent, which is what stops NativePath's recursion, so
// InvalidatePaths must not be run on it. StdioRootData contains a mutex and is therefore made with
// new, matching the delete in DeleteRootData.
qio_PRoot* StdioMount(qio_Handle* source, int flags)
{
    auto* data = static_cast<StdioDirData*>(HMalloc(sizeof(StdioDirData)));
    data->name = CopyString("");
    data->cachedPath = CopyString("/");
    data->parent = nullptr;
    if (source)
        qio_Handle_ref(source);
    return qio_GPRoot_makePRoot(&stdio_fileSystemHandler, flags, &kStdioOps, new StdioRootData(),
            qio_GPROOT_PERSISTENT, source, data, qio_GPDIR_COMPLETE);
}

qio_PDirHandle* StdioGetDirEntry(qio_PDirHandle* pdir, const char* name)
{
    // A name with a slash would reach past this one directory and put a multi-level path into its
    // table.
    if (*name == '\0' || std::strchr(name, '/')) {
        errno = ENOENT;
        return nullptr;
    }
    // Held from the table lookup to the insertion, so that two threads looking up the same new
    // name can't both add it.
    std::lock_guard lock(*TreeLock(pdir));
    qio_PDirHandle* known = qio_GPDir_getPDirEntry(pdir, name);
    if (known)
        return known;
    std::string path;
    if (!EntryPathLocked(pdir, name, &path))
        return nullptr;
    struct stat st;
    if (::stat(path.c_str(), &st) == -1)
        return nullptr;
    if (S_ISREG(st.st_mode)) {
        qio_GPFile* file = qio_GPFile_new(pdir->pRoot, pdir->pRoot->flags & qio_GPFILE_RDONLY, nullptr);
        qio_GPDir_addFile(DirOf(pdir), name, file);
        qio_GPFile_ref(file);
        return qio_PDirHandle_new(pdir->pRoot, 0, file);
    }
    if (S_ISDIR(st.st_mode))
        return EnterDir(pdir, name);
    // Devices, sockets and FIFOs are reported as not existing. stat follows symbolic links, so a
    // link counts as what it points to.
    errno = ENOENT;
    return nullptr;
}

int StdioAccess(qio_PDirHandle* pdir, const char* name, int mode)
{
    std::string path;
    if (!EntryPath(pdir, name, &path))
        return -1;
    return ::access(path.c_str(), mode);
}

int StdioClose(qio_Handle* handle)
{
    auto* file = static_cast<StdioFile*>(handle->native);
    // A descriptor is gone after close even when it reports EINTR, so it is
    // never closed twice.
    if (::close(file->fd) == -1 && errno != EINTR)
        std::fprintf(stderr, "Warning: Could not close file: %s\n", std::strerror(errno));
    HFree(file);
    return 0;
}

int StdioFstat(qio_Handle* handle, struct stat* st) { return ::fstat(FdOf(handle), st); }

int StdioStat(qio_PDirHandle* pdir, const char* name, struct stat* st)
{
    std::string path;
    if (!EntryPath(pdir, name, &path))
        return -1;
    return ::stat(path.c_str(), st);
}

qio_PDirHandle* StdioMkdir(qio_PDirHandle* pdir, const char* name, mode_t mode)
{
    std::string path;
    if (!EntryPath(pdir, name, &path))
        return nullptr;
    if (::mkdir(path.c_str(), mode) == -1)
        return nullptr;
    std::lock_guard lock(*TreeLock(pdir));
    return EnterDir(pdir, name);
}

qio_Handle* StdioOpen(qio_PDirHandle* pdir, const char* name, int flags, mode_t mode)
{
    std::string path;
    if (!EntryPath(pdir, name, &path))
        return nullptr;
    // O_CLOEXEC keeps the descriptor out of programs started with exec. A file created here gets
    // no tree node yet; StdioGetDirEntry adds one when the name is looked up.
    int fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    if (fd == -1)
        return nullptr;
    auto* file = static_cast<StdioFile*>(HMalloc(sizeof(StdioFile)));
    file->fd = fd;
    return qio_Handle_new(pdir->pRoot, file, flags);
}

ssize_t StdioRead(qio_Handle* handle, void* buf, size_t count) { return ::read(FdOf(handle), buf, count); }
ssize_t StdioWrite(qio_Handle* handle, const void* buf, size_t count) { return ::write(FdOf(handle), buf, count); }
off_t StdioSeek(qio_Handle* handle, off_t offset, int whence) { return ::lseek(FdOf(handle), offset, whence); }

// Renames on disk first and changes the tree only if that worked. Just oldDir's lock is taken for
// the update, so both directories must belong to the same stdio instance.
int StdioRename(qio_PDirHandle* oldDir, const char* oldName, qio_PDirHandle* newDir, const char* newName)
{
    std::string from, to;
    if (!EntryPath(oldDir, oldName, &from) || !EntryPath(newDir, newName, &to))
        return -1;
    if (::rename(from.c_str(), to.c_str()) == -1)
        return -1;
    std::lock_guard lock(*TreeLock(oldDir));
    qio_GPDir* src = DirOf(oldDir);
    qio_GPDir* dst = DirOf(newDir);
    auto* e = static_cast<qio_GPDirEntry*>(StringHashTable_find(src->entries, oldName));
    if (!e)
        return 0;
    // The node e is moved, not rebuilt: the table frees its key copy and its own link but not the
    // value, so e can be added again below.
    StringHashTable_remove(src->entries, oldName);
    // A name replaced by the rename is forgotten.
    auto* replaced = static_cast<qio_GPDirEntry*>(StringHashTable_find(dst->entries, newName));
    if (replaced && replaced != e) {
        if (qio_GPDirEntry_isDir(replaced))
            qio_GPDir_removeSubDir(dst, newName, static_cast<qio_GPDir*>(replaced));
        else
            qio_GPDir_removeFile(dst, newName, static_cast<qio_GPFile*>(replaced));
    }
    StringHashTable_add(dst->entries, newName, e);
    if (qio_GPDirEntry_isDir(e)) {
        // The moved directory now lives under another name and parent; its
        // cached native path and those below it are stale.
        auto* moved = static_cast<qio_GPDir*>(e);
        StdioDirData* data = DataOf(moved);
        HFree(data->name);
        data->name = CopyString(newName);
        qio_GPDir* oldParent = data->parent;
        data->parent = dst;
        // The new parent is referenced before the old one is released, so a rename within one
        // directory can't drop its last reference in between.
        qio_GPDir_ref(dst);
        qio_GPDir_unref(oldParent);
        InvalidatePaths(moved);
    }
    return 0;
}

int StdioRmdir(qio_PDirHandle* pdir, const char* name)
{
    std::string path;
    if (!EntryPath(pdir, name, &path))
        return -1;
    if (::rmdir(path.c_str()) == -1)
        return -1;
    std::lock_guard lock(*TreeLock(pdir));
    qio_GPDir* dir = DirOf(pdir);
    // A name that was never looked up has no node, and then only the disk changes.
    auto* e = static_cast<qio_GPDirEntry*>(StringHashTable_find(dir->entries, name));
    if (e && qio_GPDirEntry_isDir(e))
        qio_GPDir_removeSubDir(dir, name, static_cast<qio_GPDir*>(e));
    return 0;
}

int StdioUnlink(qio_PDirHandle* pdir, const char* name)
{
    std::string path;
    if (!EntryPath(pdir, name, &path))
        return -1;
    if (::unlink(path.c_str()) == -1)
        return -1;
    std::lock_guard lock(*TreeLock(pdir));
    qio_GPDir* dir = DirOf(pdir);
    auto* e = static_cast<qio_GPDirEntry*>(StringHashTable_find(dir->entries, name));
    if (e && !qio_GPDirEntry_isDir(e))
        qio_GPDir_removeFile(dir, name, static_cast<qio_GPFile*>(e));
    return 0;
}

qio_EntriesHandle StdioOpenEntries(qio_PDirHandle* pdir)
{
    std::string path;
    {
        std::lock_guard lock(*TreeLock(pdir));
        const char* native = NativePath(DirOf(pdir));
        if (!native)
            return nullptr;
        path = native;
    }
    if (path.size() > kMaxNativePath) {
        errno = ENAMETOOLONG;
        return nullptr;
    }
    DIR* d = ::opendir(path.c_str());
    // A directory missing on disk lists as empty instead of failing.
    if (!d && errno != ENOENT)
        return nullptr;
    auto* entries = new StdioEntries{d, std::string(), false, d == nullptr};
    return entries;
}

// Packs names into buf until it is full or the directory ends. With room for two of three names,
// the first call packs two and returns with the third in pending; the next call packs that one and
// then the end.
int StdioReadEntries(qio_EntriesHandle* handle, char* buf, size_t size)
{
    auto* entries = static_cast<StdioEntries*>(*handle);
    int count = 0;
    size_t stringsUsed = 0;
    while (!entries->atEnd) {
        if (!entries->havePending) {
            errno = 0;
            struct dirent* de = ::readdir(entries->dir);
            if (!de) {
                entries->atEnd = true;
                break;
            }
            entries->pending = de->d_name;
            entries->havePending = true;
        }
        if (entries->pending != "." && entries->pending != "..") {
            if (!qio_packDirEntry(buf, size, &count, &stringsUsed, entries->pending.c_str()))
                return count;
        }
        entries->havePending = false;
    }
    qio_packDirEnd(buf, size, &count, stringsUsed);
    return count;
}

void StdioCloseEntries(qio_EntriesHandle handle)
{
    auto* entries = static_cast<StdioEntries*>(handle);
    if (entries->dir)
        ::closedir(entries->dir);
    delete entries;
}

}  // namespace

// Joining "/" and "usr" drops the slash, adds it again and gives "/usr", not "//usr". Only one
// slash is dropped, so "/a//" and "b" give "/a//b".
char* qio_joinPaths(const char* dirPath, const char* name)
{
    std::string out;
    if (*dirPath != '\0') {
        out = dirPath;
        if (out.back() == '/')
            out.pop_back();
        out += '/';
    }
    out += name;
    return CopyString(out.c_str());
}

char* stdio_entryNativePath(qio_PDirHandle* dir, const char* name)
{
    std::string path;
    if (!EntryPath(dir, name, &path))
        return nullptr;
    return CopyString(path.c_str());
}

namespace {

int StdioSync(qio_Handle* handle) { return fsync(FdOf(handle)); }

}  // namespace

// Filled by position: each function has to stand at the place of its field in
// qio_FileSystemHandler.
const qio_FileSystemHandler stdio_fileSystemHandler = {
    nullptr,                      // init
    nullptr,                      // uninit
    nullptr,                      // reserved
    StdioMount,
    qio_GPRoot_umount,
    StdioAccess,
    StdioClose,
    StdioFstat,
    StdioStat,
    StdioMkdir,
    StdioOpen,
    StdioRead,
    StdioRename,
    StdioRmdir,
    StdioSeek,
    StdioWrite,
    StdioUnlink,
    StdioOpenEntries,
    StdioReadEntries,
    StdioCloseEntries,
    StdioGetDirEntry,
    qio_GPRoot_deleteRootExtra,
    qio_GPDir_deleteExtra,
    qio_GPFile_deleteExtra,
    StdioSync,
};
