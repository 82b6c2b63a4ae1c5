// Library start-up and shutdown, repositories and dir handles.
#include <cerrno>
#include <cstring>

#include "core/runtime/memory.h"
#include "core/qio/repository.h"

// Starts and stops the library and makes the repositories and dir handles that other calls work
// on. A dir handle is only a normalised path with a root length: opening one resolves the path
// under the repository's shared lock and keeps no physical directory. It does not count the
// repository, so a repository must outlive its handles.
qio_Repository* g_repository;

// Start-up and shutdown pair up: a part that starts the library while it
// already runs (a tool, a test, the content loader again) and shuts it down
// after itself leaves the file systems in place for those that started it
// first; the last shutdown removes them.
static int g_qioStarts;

// The count is a plain int, so starts and stops must not run at the same time.
void qio_init(void)
{
    if (g_qioStarts++ == 0)
        qio_registerDefaultFileSystems();
}

void qio_uninit(void)
{
    if (g_qioStarts == 0)
        return;
    if (--g_qioStarts == 0)
        qio_unregisterDefaultFileSystems();
}

qio_Repository* qio_createRepository(int flags)
{
    auto* repository = new qio_Repository();
    repository->ref = 1;
    repository->flags = flags;
    repository->numMounts = 0;
    // One zeroed slot makes the empty list null-terminated already.
    repository->mounts = static_cast<qio_MountInfo**>(HCalloc(sizeof(qio_MountInfo*)));
    repository->tree = qio_mountTreeCreate();
    return repository;
}

void qio_destroyRepository(qio_Repository* repository)
{
    // Mounts go from the end of the list, and all before the tree, since they point to its nodes.
    while (repository->numMounts > 0)
        qio_unmount(repository->mounts[repository->numMounts - 1]->mountHandle);
    repository->ref--;
    if (repository->ref > 0)
        return;
    qio_mountTreeDelete(repository->tree);
    HFree(repository->mounts);
    delete repository;
}

// Takes over path, which the last qio_closeDir frees.
qio_DirHandle* qio_DirHandle_new(qio_Repository* repository, char* path, size_t rootEnd)
{
    auto* dir = static_cast<qio_DirHandle*>(HMalloc(sizeof(qio_DirHandle)));
    dir->ref = 1;
    dir->repository = repository;
    dir->path = path;
    dir->rootEnd = rootEnd;
    return dir;
}

qio_DirHandle* qio_openDir(qio_Repository* repository, const char* path, int flags)
{
    char empty[] = "";
    // A temporary handle for the repository root lets this call share the resolver with
    // qio_openDirRelative; it lives on the stack and is never freed.
    qio_DirHandle base{1, repository, empty, 0};
    char* resolved;
    {
        std::shared_lock lock(repository->lock);
        resolved = qio_resolveDirPath(&base, path);
    }
    if (!resolved)
        return nullptr;
    size_t rootEnd = (flags & qio_DIR_ROOT) ? std::strlen(resolved) : 0;
    return qio_DirHandle_new(repository, resolved, rootEnd);
}

qio_DirHandle* qio_openDirRelative(qio_DirHandle* dir, const char* path, int flags)
{
    char* resolved;
    {
        std::shared_lock lock(dir->repository->lock);
        resolved = qio_resolveDirPath(dir, path);
    }
    if (!resolved)
        return nullptr;
    // With qio_DIR_ROOT a handle on "a/b" gets rootEnd 3, so "/x" through it means "a/b/x".
    // Otherwise the root of dir carries over, and the new path still begins with it.
    size_t rootEnd = (flags & qio_DIR_ROOT) ? std::strlen(resolved) : dir->rootEnd;
    return qio_DirHandle_new(dir->repository, resolved, rootEnd);
}

void qio_closeDir(qio_DirHandle* dir)
{
    if (!dir)
        return;
    if (__atomic_sub_fetch(&dir->ref, 1, __ATOMIC_ACQ_REL) > 0)
        return;
    HFree(dir->path);
    HFree(dir);
}

void qio_refDir(qio_DirHandle* dir) { __atomic_add_fetch(&dir->ref, 1, __ATOMIC_ACQ_REL); }
qio_Repository* qio_getRepository(const qio_DirHandle* dir) { return dir->repository; }
const char* qio_dirHandlePath(const qio_DirHandle* dir) { return dir->path; }
size_t qio_dirHandleRootLength(const qio_DirHandle* dir) { return dir->rootEnd; }
