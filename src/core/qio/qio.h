// The virtual file system: one tree of directories and files assembled from
// native directories and zip archives mounted into a repository.
//
// Errors follow the C runtime: -1 or null, the reason in errno (ENOSYS when
// the file system lacks the operation). Open flags and errno values are the
// platform's own (O_RDONLY, O_CREAT, ENOENT, ...); O_BINARY and O_TEXT exist
// for portability and are 0 here. One exception: a seek inside a zip member
// never fails for its target, it clamps a target before the start to 0 and
// one beyond the end to the member's size.
//
// Opens, stats, listings and dir handles may be used from several threads at
// once, as may mounting and unmounting; each open handle is read by one
// thread at a time.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdio>

#ifndef O_BINARY
#define O_BINARY 0
#endif
#ifndef O_TEXT
#define O_TEXT 0
#endif

struct qio_Repository;
struct qio_DirHandle;
struct qio_Handle;
struct qio_MountHandle;
struct qio_AutoMount;

typedef int qio_FileSystemId;
enum : int {
    qio_FSTYPE_STDIO = 1,
    qio_FSTYPE_ZIP = 2,
};

// Mount flags: read-only, and the placement in the mount list.
enum : int {
    qio_MOUNT_RDONLY = 2,
    qio_MOUNT_BOTTOM = 0,
    qio_MOUNT_TOP = 4,
    qio_MOUNT_BELOW = 8,
    qio_MOUNT_ABOVE = 12,
    qio_MOUNT_LOCATION_MASK = 12,
};

// qio_openDir flag: the handle's whole path becomes its root.
enum : int { qio_DIR_ROOT = 1 };

// The program's repository: the content, its packages, the addon packs and
// the configuration directory. Set by whoever creates it at start-up.
extern qio_Repository* g_repository;

// Counted: each qio_init is paired with one qio_uninit, and only the last
// removes the file systems.
void qio_init(void);
void qio_uninit(void);

qio_Repository* qio_createRepository(int flags);
void qio_destroyRepository(qio_Repository* repository);

qio_DirHandle* qio_openDir(qio_Repository* repository, const char* path, int flags);
qio_DirHandle* qio_openDirRelative(qio_DirHandle* dir, const char* path, int flags);
void qio_closeDir(qio_DirHandle* dir);
void qio_refDir(qio_DirHandle* dir);
qio_Repository* qio_getRepository(const qio_DirHandle* dir);
// The dir handle's normalised path ("" is the repository root) and how many
// of its leading bytes form its root.
const char* qio_dirHandlePath(const qio_DirHandle* dir);
size_t qio_dirHandleRootLength(const qio_DirHandle* dir);

qio_Handle* qio_open(qio_DirHandle* dir, const char* path, int flags, mode_t mode);
int qio_close(qio_Handle* handle);
// Makes what was written to the file durable (fsync for native files); 0
// on success.
int qio_fsync(qio_Handle* handle);
ssize_t qio_read(qio_Handle* handle, void* buf, size_t count);
ssize_t qio_write(qio_Handle* handle, const void* buf, size_t count);
off_t qio_lseek(qio_Handle* handle, off_t offset, int whence);
int qio_fstat(qio_Handle* handle, struct stat* st);
int qio_stat(qio_DirHandle* dir, const char* path, struct stat* st);
int qio_mkdir(qio_DirHandle* dir, const char* path, mode_t mode);
int qio_rename(qio_DirHandle* oldDir, const char* oldPath, qio_DirHandle* newDir, const char* newPath);
// Like qio_rename, but an existing file of the new name is replaced in the
// same step (the handler's rename), so that a reader finds either the old
// file or the new one, never none.
int qio_replace(qio_DirHandle* oldDir, const char* oldPath, qio_DirHandle* newDir, const char* newPath);
int qio_unlink(qio_DirHandle* dir, const char* path);
int qio_rmdir(qio_DirHandle* dir, const char* path);

// Mounting. sourceDir and sourcePath name an archive to mount (zip); both are
// null for a native directory (stdio), whose inPath is an absolute native path.
qio_MountHandle* qio_mountDir(qio_Repository* repository, const char* mountPoint,
        qio_FileSystemId fsType, qio_DirHandle* sourceDir, const char* sourcePath,
        const char* inPath, qio_AutoMount** autoMount, int flags,
        qio_MountHandle* relative);
qio_MountHandle* qio_graftDir(const char* mountPoint, qio_DirHandle* dir, int flags,
        qio_MountHandle* relative);
int qio_unmount(qio_MountHandle* mountHandle);
void qio_printMounts(FILE* out, const qio_Repository* repository);

#include "core/qio/dir_list.h"
#include "core/qio/stdio_access.h"
#include "core/qio/stream.h"
