// The records behind the public handles: repository, dir handles, mounts and
// the mount tree.
#pragma once

#include <shared_mutex>
#include <string>
#include <vector>

#include "core/qio/handler.h"

struct qio_MountTreeNode;

struct qio_MountInfo {
    int flags;
    qio_FileSystemId fsID;
    char* dirName;                 // in-path inside the file system, no leading '/'
    qio_PDirHandle* pDirHandle;    // root physical directory of the mount
    qio_MountTreeNode* mountPoint;
    qio_AutoMount** autoMount;
    qio_MountHandle* mountHandle;
};

struct qio_MountHandle {
    qio_Repository* repository;
    qio_MountInfo* mountInfo;
};

// The lock guards the mount list and tree and the path resolution through
// them: opens, stats and listings share it, mounting, unmounting and the
// calls that change a directory (create, rename, delete) hold it alone.
struct qio_Repository {
    int ref;
    int flags;
    size_t numMounts;
    qio_MountInfo** mounts;        // priority order, null-terminated
    qio_MountTreeNode* tree;
    std::shared_mutex lock;
};

// Holds a repository's lock, shared or alone, for one scope.
class qio_RepositoryLock {
public:
    qio_RepositoryLock(qio_Repository* repository, bool exclusive)
        : lock_(&repository->lock), exclusive_(exclusive)
    {
        if (exclusive_)
            lock_->lock();
        else
            lock_->lock_shared();
    }
    ~qio_RepositoryLock()
    {
        if (exclusive_)
            lock_->unlock();
        else
            lock_->unlock_shared();
    }
    qio_RepositoryLock(const qio_RepositoryLock&) = delete;
    qio_RepositoryLock& operator=(const qio_RepositoryLock&) = delete;

private:
    std::shared_mutex* lock_;
    bool exclusive_;
};

struct qio_DirHandle {
    int ref;                       // changed atomically
    qio_Repository* repository;
    char* path;                    // normalised, "" for the repository root
    size_t rootEnd;                // bytes of path that form the handle's root
};

struct qio_MountTreeEntry {
    qio_MountInfo* mount;
    int depth;                     // components of the node below the mount point
};

// One node per path component; a node exists for every mount point and for
// the components leading to it. Its entries are the mounts covering it, in
// the order of the repository's mount list.
struct qio_MountTreeNode {
    std::string name;
    int level;                     // components from the root
    qio_MountTreeNode* parent;
    std::vector<qio_MountTreeNode*> children;
    std::vector<qio_MountTreeEntry> entries;
};

qio_MountTreeNode* qio_mountTreeCreate(void);
void qio_mountTreeDelete(qio_MountTreeNode* root);
// The mount must already be in the repository's list.
void qio_mountTreeAdd(qio_Repository* repository, const char* mountPoint, qio_MountInfo* mount);
void qio_mountTreeRemove(qio_MountTreeNode* root, qio_MountInfo* mount);
qio_MountTreeNode* qio_findMountTreeNode(qio_MountTreeNode* root, const char* path, const char** rest);
bool qio_isMountPointNode(const qio_MountTreeNode* node);
const char* qio_pathInMount(const qio_MountTreeEntry& entry, const char* path);
void qio_printMountPoint(FILE* out, const qio_MountTreeNode* node);

// Paths. Those that walk the mount tree expect the caller to hold the
// repository's lock.
char* qio_normalizePath(const qio_DirHandle* dir, const char* path, size_t len);
char* qio_resolveDirPath(const qio_DirHandle* dir, const char* path);
bool qio_validMountPoint(const char* path, size_t len);
char* qio_toInPath(const char* path);
char* qio_makeAbsolutePath(const char* inPath, const char* path);
const char* qio_lastPathComponent(const char* path);
// Walks path (of length len) from dir through the handler's getDirEntry slot.
// 0 all walked, 2 a component missing, 20 a component is a file.
int qio_walkPhysicalPath(qio_PDirHandle* dir, const char* path, size_t len,
        qio_PDirHandle** reached, const char** rest);

struct qio_PhysicalDirs {
    std::vector<qio_PDirHandle*> dirs;
    std::vector<qio_MountTreeEntry> entries;
};
int qio_getPathPhysicalDirs(const qio_DirHandle* dir, const char* path, size_t len, qio_PhysicalDirs* out);
void qio_releasePhysicalDirs(qio_PhysicalDirs* dirs);

// Where a file is read from and written to.
struct qio_PhysicalAccess {
    qio_MountInfo* readMount;
    qio_PDirHandle* readDir;
    qio_MountInfo* writeMount;
    qio_PDirHandle* writeDir;
    std::string readDirPath;       // directory path inside readMount
    std::string writeDirPath;      // directory path inside writeMount
    char* name;                    // last component, owned
};
int qio_getPhysicalAccess(const qio_DirHandle* dir, const char* path, int flags,
        bool noParentCreate, qio_PhysicalAccess* out);
void qio_releasePhysicalAccess(qio_PhysicalAccess* access);
qio_PDirHandle* qio_makePhysicalDirs(qio_PDirHandle* dir, const char* path, mode_t mode);
int qio_copyFilePhysical(qio_PDirHandle* srcDir, const char* srcName, qio_PDirHandle* dstDir, const char* dstName);
// Copies everything from in to out through a 64 KB buffer, repeating reads
// and writes interrupted by EINTR. 0, or the errno of the failing call.
int qio_copyContents(qio_Handle* in, qio_Handle* out);

// The physical location of a path as qio_open would use it, with the mount
// serving it and its native path ("/" + in-path + "/" + path in the mount).
// Takes the repository's lock itself.
int qio_getPhysicalLocation(const qio_DirHandle* dir, const char* path, int flags,
        qio_MountInfo** mount, char** nativePath);

qio_DirHandle* qio_DirHandle_new(qio_Repository* repository, char* path, size_t rootEnd);
int qio_prepareWriteLocation(qio_PhysicalAccess* access, int* flags);
