// The generic physical tree: an in-memory tree of directories and files that
// the stdio and zip handlers keep for their mounted instances, and the
// handler slots it implements for them.
#pragma once

#include <cstddef>

#include "core/qio/handler.h"
#include "core/qio/string_hash_table.h"

struct qio_GPDir;

struct qio_GPRootOps {
    void (*fillDir)(qio_GPDir* dir);
    void (*deleteRootExtra)(void* extra);
    void (*deleteDirExtra)(void* extra);
    void (*deleteFileExtra)(void* extra);
};

enum : int {
    qio_GPDIR_DIR = 1,
    qio_GPDIR_RDONLY = 2,
    qio_GPFILE_RDONLY = 2,
    qio_GPDIR_COMPLETE = 0x1000,
    qio_GPDIR_NEW = 0x2000,
    qio_GPDIR_PERSISTENT = 0x4000,
    qio_GPROOT_PERSISTENT = 0x4000,
};

struct qio_GPRoot {
    int flags;
    const qio_GPRootOps* ops;
    void* extra;
};

// Common head of directories and files in a directory's table.
struct qio_GPDirEntry {
    int flags;
    int ref;
    void* extra;
    qio_PRoot* pRoot;
};

struct qio_GPFile : qio_GPDirEntry {};

struct qio_GPDir : qio_GPDirEntry {
    StringHashTable* entries;
};

inline bool qio_GPDirEntry_isDir(const qio_GPDirEntry* e) { return (e->flags & qio_GPDIR_DIR) != 0; }
inline qio_GPRoot* qio_GPRoot_of(const qio_PRoot* root) { return static_cast<qio_GPRoot*>(root->extra); }

// Builds a mounted instance with a gphys tree; the root directory is
// returned through rootDirOut when asked (not counted).
qio_PRoot* qio_GPRoot_makePRoot(const qio_FileSystemHandler* handler, int mountFlags,
        const qio_GPRootOps* ops, void* rootExtra, int gpRootFlags,
        qio_Handle* source, void* rootDirExtra, int rootDirFlags);
inline qio_GPDir* qio_GPRoot_rootDir(const qio_PRoot* root) { return static_cast<qio_GPDir*>(root->rootDir->extra); }

qio_GPDir* qio_GPDir_new(qio_PRoot* root, int flags, void* extra);
void qio_GPDir_ref(qio_GPDir* dir);
void qio_GPDir_unref(qio_GPDir* dir);
qio_GPFile* qio_GPFile_new(qio_PRoot* root, int flags, void* extra);
void qio_GPFile_ref(qio_GPFile* file);
void qio_GPFile_unref(qio_GPFile* file);

qio_GPDirEntry* qio_GPDir_lookup(qio_GPDir* dir, const char* name);
// Existing directory (one more reference), a fresh directory flagged new, or
// for a name held by a file a fresh directory that is not entered.
qio_GPDir* qio_GPDir_prepareSubDir(qio_GPDir* parent, const char* name);
void qio_GPDir_commitSubDir(qio_GPDir* parent, const char* name, qio_GPDir* sub);
int qio_GPDir_addFile(qio_GPDir* dir, const char* name, qio_GPFile* file);
void qio_GPDir_removeFile(qio_GPDir* dir, const char* name, qio_GPFile* file);
void qio_GPDir_removeSubDir(qio_GPDir* dir, const char* name, qio_GPDir* sub);
// Walks path inside the tree: 0 all walked, 2 missing, 20 a file in the way.
// *reached gets the last directory reached (counted), *rest the unwalked part.
int qio_GPDir_walk(qio_GPDir* dir, const char* path, qio_GPDir** reached, const char** rest);

// Handler slots.
int qio_GPRoot_umount(qio_PRoot* root);
qio_PDirHandle* qio_GPDir_getPDirEntry(qio_PDirHandle* dir, const char* name);
qio_EntriesHandle qio_GPDir_openEntries(qio_PDirHandle* dir);
int qio_GPDir_readEntries(qio_EntriesHandle* entries, char* buf, size_t size);
void qio_GPDir_closeEntries(qio_EntriesHandle entries);
void qio_GPRoot_deleteRootExtra(void* extra);
void qio_GPDir_deleteExtra(void* extra);
void qio_GPFile_deleteExtra(void* extra);

// Directory readings pack names into a caller buffer: pointers from the
// front, the strings from the back, and a null pointer after the last name.
size_t qio_dirEntrySize(size_t nameLen);
constexpr size_t qio_DIR_END_SIZE = sizeof(char*);
// Stores name if it fits; returns false when it does not.
bool qio_packDirEntry(char* buf, size_t size, int* count, size_t* stringsUsed, const char* name);
// Stores the final null pointer when it fits; returns false when it does not.
bool qio_packDirEnd(char* buf, size_t size, int* count, size_t stringsUsed);
