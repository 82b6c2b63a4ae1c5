/*
 * Gathers the names a virtual directory has in all its physical directories and returns them as
 * one list. The path is resolved to physical directories under the repository lock, each is read
 * through its own handler, and the names are then filtered, sorted, stripped of duplicates and
 * packed into two allocations. The caller owns the result and gives it back with qio_freeDirList.
 */
#include "core/qio/dir_list.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/runtime/memory.h"
#include "core/qio/matcher.h"
#include "core/qio/repository.h"

// Reads the names of one physical directory into names.
static void ReadDirectory(qio_PDirHandle* pdir, std::vector<std::string>* names)
{
    const qio_FileSystemHandler* handler = pdir->pRoot->handler;
    qio_EntriesHandle entries = handler->openEntries(pdir);
    // A directory that cannot be opened adds no names and does not fail the listing.
    if (!entries)
        return;
    qio_PRoot* root = pdir->pRoot;
    qio_PRoot_refOpen(root);
    // Aligned for the pointers packed at its front.
    std::vector<char*> storage(qio_DIR_BUFFER_SIZE / sizeof(char*));
    char* buf = reinterpret_cast<char*>(storage.data());
    for (;;) {
        int count = handler->readEntries(&entries, buf, qio_DIR_BUFFER_SIZE);
        if (count == 0) {
            std::fputs("Warning: qio_DIR_BUFFER_SIZE is too small to hold a certain large entry on its own!\n", stderr);
            break;
        }
        char** ptrs = reinterpret_cast<char**>(buf);
        // The names lie in buf, which the next round overwrites, so they are copied into strings
        // here.
        for (int i = 0; i < count && ptrs[i]; ++i)
            names->push_back(ptrs[i]);
        // A null last pointer marks the end of the directory; without one, more entries follow in
        // another buffer.
        if (!ptrs[count - 1])
            break;
    }
    handler->closeEntries(entries);
    qio_PRoot_unrefOpen(root);
}

qio_DirList* qio_getDirList(qio_DirHandle* dir, const char* path, const char* pattern, qio_MatchType matchType)
{
    qio_RepositoryLock lock(dir->repository, false);
    qio_PhysicalDirs dirs;
    if (qio_getPathPhysicalDirs(dir, path, std::strlen(path), &dirs) == -1)
        return nullptr;
    auto* list = static_cast<qio_DirList*>(HCalloc(sizeof(qio_DirList)));
    // The pattern is not compiled in this case, so a bad one goes unreported here.
    if (dirs.dirs.empty())
        return list;

    int error;
    qio_Matcher* matcher = qio_Matcher_new(pattern, matchType, &error);
    if (!matcher) {
        qio_releasePhysicalDirs(&dirs);
        HFree(list);
        errno = EIO;
        return nullptr;
    }

    std::vector<std::string> read;
    for (qio_PDirHandle* pdir : dirs.dirs)
        ReadDirectory(pdir, &read);

    std::vector<std::string> kept;
    for (std::string& name : read) {
        int r = qio_Matcher_match(matcher, name.c_str());
        if (r == 1) {
            kept.push_back(std::move(name));
        } else if (r < 0) {
            char buf[256];
            std::fprintf(stderr, "Error trying to match pattern: %s.\n",
                    qio_Matcher_errorString(matcher, r, buf, sizeof buf));
        }
    }
    std::sort(kept.begin(), kept.end(), [](const std::string& a, const std::string& b) {
        return std::strcmp(a.c_str(), b.c_str()) < 0;
    });
    // One directory cannot repeat a name, but two mounts can; unique needs the sorted order to
    // find the copies.
    if (dirs.dirs.size() > 1)
        kept.erase(std::unique(kept.begin(), kept.end()), kept.end());

    size_t total = 0;
    for (const std::string& name : kept)
        total += name.size() + 1;
    // With nothing kept, both pointers stay null from HCalloc. For "a" and "bcd", total is 2 + 4 =
    // 6 and names[1] points to buffer + 2.
    if (!kept.empty()) {
        list->buffer = static_cast<char*>(HMalloc(total));
        list->names = static_cast<const char**>(HMalloc(kept.size() * sizeof(char*)));
        char* p = list->buffer;
        for (size_t i = 0; i < kept.size(); ++i) {
            std::memcpy(p, kept[i].c_str(), kept[i].size() + 1);
            list->names[i] = p;
            p += kept[i].size() + 1;
        }
    }
    list->numNames = static_cast<int>(kept.size());
    qio_Matcher_delete(matcher);
    qio_releasePhysicalDirs(&dirs);
    return list;
}

void qio_freeDirList(qio_DirList* list)
{
    if (!list)
        return;
    HFree(list->buffer);
    HFree(list->names);
    HFree(list);
}
