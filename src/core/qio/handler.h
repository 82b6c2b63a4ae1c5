// File-system handlers: the table of operations each mountable kind of file
// system offers, its registry, mounted instances (qio_PRoot) and the counted
// handles on their directories and files (qio_PDirHandle).
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include "core/qio/qio.h"

struct qio_PRoot;
struct qio_PDirHandle;
// A directory reading in progress; each handler has its own record.
typedef void* qio_EntriesHandle;

struct qio_FileSystemHandler {
    int (*init)(void);
    int (*uninit)(void);
    void (*reserved)(void);
    qio_PRoot* (*mount)(qio_Handle* source, int flags);
    int (*umount)(qio_PRoot* root);
    int (*access)(qio_PDirHandle* dir, const char* name, int mode);
    int (*close)(qio_Handle* handle);
    int (*fstat)(qio_Handle* handle, struct stat* st);
    int (*stat)(qio_PDirHandle* dir, const char* name, struct stat* st);
    qio_PDirHandle* (*mkdir)(qio_PDirHandle* dir, const char* name, mode_t mode);
    qio_Handle* (*open)(qio_PDirHandle* dir, const char* name, int flags, mode_t mode);
    ssize_t (*read)(qio_Handle* handle, void* buf, size_t count);
    int (*rename)(qio_PDirHandle* oldDir, const char* oldName, qio_PDirHandle* newDir, const char* newName);
    int (*rmdir)(qio_PDirHandle* dir, const char* name);
    off_t (*seek)(qio_Handle* handle, off_t offset, int whence);
    ssize_t (*write)(qio_Handle* handle, const void* buf, size_t count);
    int (*unlink)(qio_PDirHandle* dir, const char* name);
    qio_EntriesHandle (*openEntries)(qio_PDirHandle* dir);
    int (*readEntries)(qio_EntriesHandle* entries, char* buf, size_t size);
    void (*closeEntries)(qio_EntriesHandle entries);
    qio_PDirHandle* (*getDirEntry)(qio_PDirHandle* dir, const char* name);
    void (*deleteRootData)(void* data);
    void (*deleteDirData)(void* data);
    void (*deleteFileData)(void* data);
    // Makes a written file's data durable; null where there is nothing to do.
    int (*sync)(qio_Handle* handle);
};

struct qio_FileSystemInfo {
    int ref;
    qio_FileSystemId id;
    char* name;
    const qio_FileSystemHandler* handler;
    qio_FileSystemInfo* next;
};

struct qio_PRoot {
    int mountCount;
    int openCount;
    int users;                     // mountCount + openCount, changed atomically
    qio_PDirHandle* rootDir;
    const qio_FileSystemHandler* handler;
    int flags;
    qio_Handle* sourceHandle;
    void* extra;
    char* sourceName;              // the archive's path, for messages; may be null
};

enum : int { qio_PDIR_DIR = 1 };

struct qio_PDirHandle {
    int flags;
    int ref;                       // changed atomically
    qio_PRoot* pRoot;
    void* extra;
};

struct qio_Handle {
    int ref;
    qio_PRoot* root;
    void* native;
    int openFlags;
};

int qio_registerFileSystem(qio_FileSystemId id, const char* name, const qio_FileSystemHandler* handler);
int qio_unregisterFileSystem(qio_FileSystemId id);
const qio_FileSystemHandler* qio_getFileSystemHandler(qio_FileSystemId id);
qio_FileSystemInfo* qio_getFileSystemInfo(qio_FileSystemId id);
void qio_registerDefaultFileSystems(void);
void qio_unregisterDefaultFileSystems(void);

// A mounted instance starts with mount count 1 and open count 0. It is
// unmounted and freed when both counts are back at zero.
qio_PRoot* qio_PRoot_new(const qio_FileSystemHandler* handler, int flags, qio_Handle* source, void* extra);
void qio_PRoot_refMount(qio_PRoot* root);
void qio_PRoot_unrefMount(qio_PRoot* root);
void qio_PRoot_refOpen(qio_PRoot* root);
void qio_PRoot_unrefOpen(qio_PRoot* root);

qio_PDirHandle* qio_PDirHandle_new(qio_PRoot* root, int flags, void* extra);
void qio_PDirHandle_ref(qio_PDirHandle* dir);
void qio_PDirHandle_unref(qio_PDirHandle* dir);
inline bool qio_PDirHandle_isDir(const qio_PDirHandle* dir) { return (dir->flags & qio_PDIR_DIR) != 0; }

// A new open handle takes one open count on the instance.
qio_Handle* qio_Handle_new(qio_PRoot* root, void* native, int openFlags);
void qio_Handle_ref(qio_Handle* handle);
