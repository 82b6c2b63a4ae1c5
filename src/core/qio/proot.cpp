// Mounted file-system instances, their counted directory handles and open
// file handles.
#include <cerrno>

#include "core/runtime/memory.h"
#include "core/qio/handler.h"

qio_PRoot* qio_PRoot_new(const qio_FileSystemHandler* handler, int flags, qio_Handle* source, void* extra)
{
    auto* root = static_cast<qio_PRoot*>(HCalloc(sizeof(qio_PRoot)));
    root->mountCount = 1;
    root->openCount = 0;
    root->users = 1;
    root->handler = handler;
    root->flags = flags;
    root->sourceHandle = source;
    root->extra = extra;
    return root;
}

static void DeleteRoot(qio_PRoot* root)
{
    int savedErrno = errno;
    root->handler->umount(root);
    if (root->sourceHandle)
        qio_close(root->sourceHandle);
    if (root->extra && root->handler->deleteRootData)
        root->handler->deleteRootData(root->extra);
    HFree(root->sourceName);
    HFree(root);
    errno = savedErrno;
}

// The counts change atomically: a member of the content package may be
// closed on the audio stream task while the game thread opens another or
// the main thread unmounts. The instance goes when the sum of both counts
// reaches zero, so exactly one of the last two releases deletes it.
static void Use(qio_PRoot* root) { __atomic_add_fetch(&root->users, 1, __ATOMIC_ACQ_REL); }

static void Release(qio_PRoot* root)
{
    if (__atomic_sub_fetch(&root->users, 1, __ATOMIC_ACQ_REL) == 0)
        DeleteRoot(root);
}

void qio_PRoot_refMount(qio_PRoot* root)
{
    __atomic_add_fetch(&root->mountCount, 1, __ATOMIC_ACQ_REL);
    Use(root);
}

void qio_PRoot_unrefMount(qio_PRoot* root)
{
    __atomic_sub_fetch(&root->mountCount, 1, __ATOMIC_ACQ_REL);
    Release(root);
}

void qio_PRoot_refOpen(qio_PRoot* root)
{
    __atomic_add_fetch(&root->openCount, 1, __ATOMIC_ACQ_REL);
    Use(root);
}

void qio_PRoot_unrefOpen(qio_PRoot* root)
{
    __atomic_sub_fetch(&root->openCount, 1, __ATOMIC_ACQ_REL);
    Release(root);
}

qio_PDirHandle* qio_PDirHandle_new(qio_PRoot* root, int flags, void* extra)
{
    auto* dir = static_cast<qio_PDirHandle*>(HMalloc(sizeof(qio_PDirHandle)));
    dir->flags = flags;
    dir->ref = 1;
    dir->pRoot = root;
    dir->extra = extra;
    return dir;
}

void qio_PDirHandle_ref(qio_PDirHandle* dir) { __atomic_add_fetch(&dir->ref, 1, __ATOMIC_ACQ_REL); }

void qio_PDirHandle_unref(qio_PDirHandle* dir)
{
    if (__atomic_sub_fetch(&dir->ref, 1, __ATOMIC_ACQ_REL) > 0)
        return;
    const qio_FileSystemHandler* handler = dir->pRoot->handler;
    if (dir->extra) {
        if (qio_PDirHandle_isDir(dir)) {
            if (handler->deleteDirData)
                handler->deleteDirData(dir->extra);
        } else if (handler->deleteFileData) {
            handler->deleteFileData(dir->extra);
        }
    }
    HFree(dir);
}

qio_Handle* qio_Handle_new(qio_PRoot* root, void* native, int openFlags)
{
    auto* handle = static_cast<qio_Handle*>(HMalloc(sizeof(qio_Handle)));
    handle->ref = 1;
    handle->root = root;
    handle->native = native;
    handle->openFlags = openFlags;
    qio_PRoot_refOpen(root);
    return handle;
}

void qio_Handle_ref(qio_Handle* handle) { __atomic_add_fetch(&handle->ref, 1, __ATOMIC_ACQ_REL); }
