/*
 * Keeps the directory tree of a mount in memory for handlers that build on it. Directories and
 * files are reference-counted nodes, found by name in their parent's hash table and wrapped in
 * qio_PDirHandle for the callers. In a persistent tree the tables own a reference on their
 * entries, which unmounting gives back. Directories not marked complete are filled through the
 * root's ops when looked into. Listings are packed into caller buffers in the pointer and string
 * layout that directory readers expect.
 */
#include "core/qio/gphys.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/runtime/memory.h"

qio_GPDir* qio_GPDir_new(qio_PRoot* root, int flags, void* extra)
{
    auto* dir = static_cast<qio_GPDir*>(HCalloc(sizeof(qio_GPDir)));
    // This bit tells directories from files when a table entry is seen as a qio_GPDirEntry, so
    // qio_GPFile_new clears it.
    dir->flags = flags | qio_GPDIR_DIR;
    // The first reference belongs to the caller.
    dir->ref = 1;
    dir->extra = extra;
    dir->pRoot = root;
    dir->entries = StringHashTable_new(0.85, 0.9, 4);
    return dir;
}

void qio_GPDir_ref(qio_GPDir* dir) { __atomic_add_fetch(&dir->ref, 1, __ATOMIC_ACQ_REL); }

// The last release frees the table and the node but drops no references on the entries;
// ReleaseTree does that before a persistent directory goes.
void qio_GPDir_unref(qio_GPDir* dir)
{
    if (__atomic_sub_fetch(&dir->ref, 1, __ATOMIC_ACQ_REL) > 0)
        return;
    StringHashTable_delete(dir->entries);
    qio_GPRoot* gpRoot = qio_GPRoot_of(dir->pRoot);
    // Saved because the node is freed before its extra is handed to the ops.
    void* extra = dir->extra;
    HFree(dir);
    if (extra && gpRoot->ops->deleteDirExtra)
        gpRoot->ops->deleteDirExtra(extra);
}

qio_GPFile* qio_GPFile_new(qio_PRoot* root, int flags, void* extra)
{
    auto* file = static_cast<qio_GPFile*>(HCalloc(sizeof(qio_GPFile)));
    file->flags = flags & ~qio_GPDIR_DIR;
    file->ref = 1;
    file->extra = extra;
    file->pRoot = root;
    return file;
}

void qio_GPFile_ref(qio_GPFile* file) { __atomic_add_fetch(&file->ref, 1, __ATOMIC_ACQ_REL); }

void qio_GPFile_unref(qio_GPFile* file)
{
    if (__atomic_sub_fetch(&file->ref, 1, __ATOMIC_ACQ_REL) > 0)
        return;
    qio_GPRoot* gpRoot = qio_GPRoot_of(file->pRoot);
    if (file->extra && gpRoot->ops->deleteFileExtra)
        gpRoot->ops->deleteFileExtra(file->extra);
    HFree(file);
}

qio_PRoot* qio_GPRoot_makePRoot(const qio_FileSystemHandler* handler, int mountFlags,
        const qio_GPRootOps* ops, void* rootExtra, int gpRootFlags,
        qio_Handle* source, void* rootDirExtra, int rootDirFlags)
{
    auto* gpRoot = static_cast<qio_GPRoot*>(HMalloc(sizeof(qio_GPRoot)));
    gpRoot->flags = gpRootFlags;
    gpRoot->ops = ops;
    gpRoot->extra = rootExtra;
    // gpRoot becomes the extra of the new root, where qio_GPRoot_of finds it again.
    qio_PRoot* root = qio_PRoot_new(handler, mountFlags, source, gpRoot);
    int dirFlags = rootDirFlags | (mountFlags & qio_GPDIR_RDONLY) | qio_GPDIR_DIR;
    if (gpRootFlags & qio_GPROOT_PERSISTENT)
        dirFlags |= qio_GPDIR_PERSISTENT;
    qio_GPDir* rootDir = qio_GPDir_new(root, dirFlags, rootDirExtra);
    root->rootDir = qio_PDirHandle_new(root, qio_PDIR_DIR, rootDir);
    // The handle above takes over the first reference. This second one keeps a persistent root
    // directory until qio_GPRoot_umount gives it back.
    if (gpRootFlags & qio_GPROOT_PERSISTENT)
        qio_GPDir_ref(rootDir);
    return root;
}

// Gives back the references that the tables hold below dir, children before their parent. The
// tables keep their old pointers, so they must not be used for lookups afterwards.
static void ReleaseTree(qio_GPDir* dir)
{
    StringHashTable_Iterator* it = StringHashTable_iterate(dir->entries);
    for (; !StringHashTable_iterDone(it); StringHashTable_iterNext(it)) {
        auto* e = static_cast<qio_GPDirEntry*>(StringHashTable_iterValue(it));
        if (!qio_GPDirEntry_isDir(e)) {
            qio_GPFile_unref(static_cast<qio_GPFile*>(e));
            continue;
        }
        auto* sub = static_cast<qio_GPDir*>(e);
        // Must come first, because the release that follows may free sub together with its table.
        ReleaseTree(sub);
        if (sub->flags & qio_GPDIR_PERSISTENT)
            qio_GPDir_unref(sub);
        else
            sub->flags &= ~qio_GPDIR_COMPLETE;
    }
    StringHashTable_iterFree(it);
}

int qio_GPRoot_umount(qio_PRoot* root)
{
    qio_GPDir* rootDir = qio_GPRoot_rootDir(root);
    if (qio_GPRoot_of(root)->flags & qio_GPROOT_PERSISTENT) {
        ReleaseTree(rootDir);
        // The tree's own reference on the root, which no table holds.
        qio_GPDir_unref(rootDir);
    }
    qio_PDirHandle_unref(root->rootDir);
    root->rootDir = nullptr;
    return 0;
}

// Frees the handler's own data first, through ops that are reached by way of gpRoot.
void qio_GPRoot_deleteRootExtra(void* extra)
{
    auto* gpRoot = static_cast<qio_GPRoot*>(extra);
    if (gpRoot->extra && gpRoot->ops->deleteRootExtra)
        gpRoot->ops->deleteRootExtra(gpRoot->extra);
    HFree(gpRoot);
}

void qio_GPDir_deleteExtra(void* extra) { qio_GPDir_unref(static_cast<qio_GPDir*>(extra)); }
void qio_GPFile_deleteExtra(void* extra) { qio_GPFile_unref(static_cast<qio_GPFile*>(extra)); }

// Returns the table's entry without adding a reference; a caller that keeps it must take one. Null
// means there is no such name, even after filling.
qio_GPDirEntry* qio_GPDir_lookup(qio_GPDir* dir, const char* name)
{
    if (!(dir->flags & qio_GPDIR_COMPLETE)) {
        qio_GPRoot* gpRoot = qio_GPRoot_of(dir->pRoot);
        if (gpRoot->ops->fillDir)
            gpRoot->ops->fillDir(dir);
    }
    return static_cast<qio_GPDirEntry*>(StringHashTable_find(dir->entries, name));
}

// Returns a directory with one reference for the caller, who passes it on to
// qio_GPDir_commitSubDir. It is the existing one if there is one, else a new one marked NEW, which
// is not in the table yet.
qio_GPDir* qio_GPDir_prepareSubDir(qio_GPDir* parent, const char* name)
{
    auto* e = static_cast<qio_GPDirEntry*>(StringHashTable_find(parent->entries, name));
    int flags = (parent->flags & (qio_GPDIR_RDONLY | qio_GPDIR_PERSISTENT));
    if (e) {
        if (qio_GPDirEntry_isDir(e)) {
            qio_GPDir_ref(static_cast<qio_GPDir*>(e));
            return static_cast<qio_GPDir*>(e);
        }
        std::fprintf(stderr, "Directory %s shadows file with the same name from the same filesystem.\n", name);
        // Without the NEW mark the commit does not add it, so the file keeps its name and this
        // directory goes away with its last reference.
        return qio_GPDir_new(parent->pRoot, flags, nullptr);
    }
    return qio_GPDir_new(parent->pRoot, flags | qio_GPDIR_NEW, nullptr);
}

void qio_GPDir_commitSubDir(qio_GPDir* parent, const char* name, qio_GPDir* sub)
{
    if (sub->flags & qio_GPDIR_NEW) {
        StringHashTable_add(parent->entries, name, sub);
        sub->flags &= ~qio_GPDIR_NEW;
        // The table keeps the caller's reference, so it must not be dropped here.
        if (sub->flags & qio_GPDIR_PERSISTENT)
            return;
    }
    qio_GPDir_unref(sub);
}

// On success the caller's reference passes to the table, and qio_GPDir_removeFile drops it later.
// On -1 the caller still owns file.
int qio_GPDir_addFile(qio_GPDir* dir, const char* name, qio_GPFile* file)
{
    return StringHashTable_add(dir->entries, name, file) ? 0 : -1;
}

void qio_GPDir_removeFile(qio_GPDir* dir, const char* name, qio_GPFile* file)
{
    StringHashTable_remove(dir->entries, name);
    qio_GPFile_unref(file);
}

void qio_GPDir_removeSubDir(qio_GPDir* dir, const char* name, qio_GPDir* sub)
{
    // Unlinked before the reference is dropped, so the table does not point to freed memory.
    StringHashTable_remove(dir->entries, name);
    if (sub->flags & qio_GPDIR_PERSISTENT)
        qio_GPDir_unref(sub);
}

// Follows path one name at a time and returns 0 if all of it was found, 2 at a missing name and 20
// at a file. In each case reached is the last directory entered, with a reference for the caller,
// and rest is what was not followed. For "a/b/c" without b, reached is a and rest is "b/c".
int qio_GPDir_walk(qio_GPDir* dir, const char* path, qio_GPDir** reached, const char** rest)
{
    qio_GPDir_ref(dir);
    const char* p = path;
    int result = 0;
    while (*p != '\0') {
        const char* end = std::strchr(p, '/');
        size_t len = end ? static_cast<size_t>(end - p) : std::strlen(p);
        std::string name(p, len);
        qio_GPDirEntry* e = qio_GPDir_lookup(dir, name.c_str());
        if (!e) {
            result = 2;
            break;
        }
        if (!qio_GPDirEntry_isDir(e)) {
            result = 20;
            break;
        }
        // The child is referenced before the parent is released, so that it cannot go away along
        // with it.
        qio_GPDir_ref(static_cast<qio_GPDir*>(e));
        qio_GPDir_unref(dir);
        dir = static_cast<qio_GPDir*>(e);
        p += len;
        if (*p == '/')
            p++;
    }
    *reached = dir;
    *rest = p;
    return result;
}

qio_PDirHandle* qio_GPDir_getPDirEntry(qio_PDirHandle* pdir, const char* name)
{
    auto* dir = static_cast<qio_GPDir*>(pdir->extra);
    qio_GPDirEntry* e = qio_GPDir_lookup(dir, name);
    if (!e)
        return nullptr;
    // The new handle needs its own reference on the node, taken with the function that fits its
    // kind.
    if (qio_GPDirEntry_isDir(e)) {
        qio_GPDir_ref(static_cast<qio_GPDir*>(e));
        return qio_PDirHandle_new(pdir->pRoot, qio_PDIR_DIR, e);
    }
    qio_GPFile_ref(static_cast<qio_GPFile*>(e));
    return qio_PDirHandle_new(pdir->pRoot, 0, e);
}

size_t qio_dirEntrySize(size_t nameLen) { return nameLen + 1 + sizeof(char*); }

// Pointers grow from the front of buf and strings from its back. In 2048 bytes, "a.txt" goes to
// offset 2042 and a following "bc" to 2039. Returns false and changes nothing when both parts no
// longer fit between them.
bool qio_packDirEntry(char* buf, size_t size, int* count, size_t* stringsUsed, const char* name)
{
    size_t len = std::strlen(name);
    size_t used = static_cast<size_t>(*count) * sizeof(char*) + *stringsUsed;
    if (used + qio_dirEntrySize(len) > size)
        return false;
    char* dest = buf + size - *stringsUsed - (len + 1);
    std::memcpy(dest, name, len + 1);
    char** ptrs = reinterpret_cast<char**>(buf);
    ptrs[*count] = dest;
    (*count)++;
    *stringsUsed += len + 1;
    return true;
}

// Adds the null pointer that ends a listing and counts it as an entry. Returns false if there is
// no room, so that it has to go into the next buffer.
bool qio_packDirEnd(char* buf, size_t size, int* count, size_t stringsUsed)
{
    size_t used = static_cast<size_t>(*count) * sizeof(char*) + stringsUsed;
    if (used + qio_DIR_END_SIZE > size)
        return false;
    reinterpret_cast<char**>(buf)[*count] = nullptr;
    (*count)++;
    return true;
}

struct GPEntries {
    qio_GPDir* dir;
    StringHashTable_Iterator* it;
};

qio_EntriesHandle qio_GPDir_openEntries(qio_PDirHandle* pdir)
{
    auto* dir = static_cast<qio_GPDir*>(pdir->extra);
    if (!(dir->flags & qio_GPDIR_COMPLETE)) {
        qio_GPRoot* gpRoot = qio_GPRoot_of(dir->pRoot);
        if (gpRoot->ops->fillDir)
            gpRoot->ops->fillDir(dir);
    }
    auto* entries = static_cast<GPEntries*>(HMalloc(sizeof(GPEntries)));
    // Keeps the directory and its table alive while the iterator is in use.
    qio_GPDir_ref(dir);
    entries->dir = dir;
    entries->it = StringHashTable_iterate(dir->entries);
    return entries;
}

// Fills one buffer and returns the number of pointers in it, the ending null included. A result of
// 0 means that not even one name fits.
int qio_GPDir_readEntries(qio_EntriesHandle* handle, char* buf, size_t size)
{
    auto* entries = static_cast<GPEntries*>(*handle);
    int count = 0;
    size_t stringsUsed = 0;
    while (!StringHashTable_iterDone(entries->it)) {
        // The iterator has not moved, so the name that did not fit comes first in the next buffer.
        if (!qio_packDirEntry(buf, size, &count, &stringsUsed, StringHashTable_iterKey(entries->it)))
            return count;
        StringHashTable_iterNext(entries->it);
    }
    // If the end mark does not fit, the next call finds the iterator done and returns a count of 1
    // with only the null.
    qio_packDirEnd(buf, size, &count, stringsUsed);
    return count;
}

void qio_GPDir_closeEntries(qio_EntriesHandle handle)
{
    auto* entries = static_cast<GPEntries*>(handle);
    // The iterator goes before the reference, since that may free the table it runs over.
    StringHashTable_iterFree(entries->it);
    qio_GPDir_unref(entries->dir);
    HFree(entries);
}
