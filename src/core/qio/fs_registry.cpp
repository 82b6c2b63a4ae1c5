// The registry of file-system handlers: a list of {id, name, table}.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/runtime/memory.h"
#include "core/qio/handler.h"
#include "core/qio/stdio_handler.h"
#include "core/qio/zip_handler.h"

// Head of the list, with the latest registration first.
static qio_FileSystemInfo* g_fileSystems;

static qio_FileSystemInfo* FindInfo(qio_FileSystemId id)
{
    for (qio_FileSystemInfo* info = g_fileSystems; info; info = info->next) {
        if (info->id == id)
            return info;
    }
    return nullptr;
}

// Returns the id of the new entry, 0 if the given id is already registered, and -1 with errno on
// failure. An id of 0 asks for a free one to be chosen.
int qio_registerFileSystem(qio_FileSystemId id, const char* name, const qio_FileSystemHandler* handler)
{
    // These slots are called without a check elsewhere, such as read in qio_read. The others may
    // be null, and their callers test them.
    if (!handler->mount || !handler->umount || !handler->close || !handler->open || !handler->read
            || !handler->openEntries || !handler->readEntries || !handler->closeEntries) {
        errno = EINVAL;
        return -1;
    }
    if (id != 0) {
        if (FindInfo(id))
            return 0;
    } else {
        // Counts up from 16 to the first free id: with 16 and 17 taken, the result is 18.
        id = 16;
        while (FindInfo(id))
            id++;
    }
    // Runs before anything is allocated or linked, so a failed init leaves the registry unchanged.
    if (handler->init && handler->init() == -1)
        return -1;
    auto* info = static_cast<qio_FileSystemInfo*>(HMalloc(sizeof(qio_FileSystemInfo)));
    // The registry's own reference; qio_unregisterFileSystem refuses while there are more.
    info->ref = 1;
    info->id = id;
    size_t len = std::strlen(name);
    info->name = static_cast<char*>(HMalloc(len + 1));
    std::memcpy(info->name, name, len + 1);
    // Only the pointer is kept, so the table must outlive the registration, whereas the name is
    // copied.
    info->handler = handler;
    info->next = g_fileSystems;
    g_fileSystems = info;
    return id;
}

int qio_unregisterFileSystem(qio_FileSystemId id)
{
    // Walks over the links rather than the entries, so that the head and a middle entry are
    // unlinked by the same assignment.
    qio_FileSystemInfo** link = &g_fileSystems;
    while (*link && (*link)->id != id)
        link = &(*link)->next;
    qio_FileSystemInfo* info = *link;
    if (!info) {
        errno = EINVAL;
        return -1;
    }
    if (info->ref > 1) {
        errno = EBUSY;
        return -1;
    }
    // If uninit fails, the entry stays linked and registered.
    if (info->handler->uninit && info->handler->uninit() == -1)
        return -1;
    *link = info->next;
    HFree(info->name);
    HFree(info);
    return 0;
}

const qio_FileSystemHandler* qio_getFileSystemHandler(qio_FileSystemId id)
{
    qio_FileSystemInfo* info = FindInfo(id);
    return info ? info->handler : nullptr;
}

// Hands out the registry's own entry, or null, without raising its reference count.
qio_FileSystemInfo* qio_getFileSystemInfo(qio_FileSystemId id) { return FindInfo(id); }

struct DefaultFileSystem {
    qio_FileSystemId id;
    const char* name;
    const qio_FileSystemHandler* handler;
};

static const DefaultFileSystem kDefaultFileSystems[] = {
    {qio_FSTYPE_STDIO, "stdio", &stdio_fileSystemHandler},
    {qio_FSTYPE_ZIP, "zip", &zip_fileSystemHandler},
};

void qio_registerDefaultFileSystems(void)
{
    // A failure is printed and the loop goes on, so one handler that fails does not keep the next
    // from being registered.
    for (const DefaultFileSystem& fs : kDefaultFileSystems) {
        int result = qio_registerFileSystem(fs.id, fs.name, fs.handler);
        if (result == -1)
            std::fprintf(stderr, "Error: Could not register '%s' file \nsystem: %s\n", fs.name, std::strerror(errno));
        else if (result == 0)
            std::fprintf(stderr, "Warning: Default file system '%s' is already registered.\n", fs.name);
    }
}

void qio_unregisterDefaultFileSystems(void)
{
    for (const DefaultFileSystem& fs : kDefaultFileSystems) {
        if (qio_unregisterFileSystem(fs.id) == -1)
            std::fprintf(stderr, "Could not unregister '%s' file system: %s\n", fs.name, std::strerror(errno));
    }
}
