// Path normalisation against a dir handle, the walk of a path through one
// file system, and the physical directories of a path in every mount.
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/runtime/memory.h"
#include "core/qio/repository.h"

// Turns the paths callers give into normalised paths from the repository root, and finds the
// directories they stand for in the mounts. A path is first reduced as text by qio_normalizePath,
// then matched to a mount tree node, and its part inside each mount is walked by
// qio_walkPhysicalPath. Mounts are tried in list order, so a file in an earlier one hides
// directories in later ones. Functions that search the mount tree expect the repository's lock to
// be held.
static char* CopyString(std::string_view s)
{
    char* out = static_cast<char*>(HMalloc(s.size() + 1));
    std::memcpy(out, s.data(), s.size());
    out[s.size()] = '\0';
    return out;
}

// The parts are views into p, so its characters must outlive them. Empty components are kept:
// "a//b" gives "a", "", "b" and "a/" gives "a", "", while an empty string gives no parts.
static std::vector<std::string_view> SplitComponents(std::string_view p)
{
    std::vector<std::string_view> parts;
    if (p.empty())
        return parts;
    size_t start = 0;
    for (;;) {
        size_t slash = p.find('/', start);
        if (slash == std::string_view::npos) {
            parts.push_back(p.substr(start));
            break;
        }
        parts.push_back(p.substr(start, slash - start));
        start = slash + 1;
    }
    return parts;
}

// Works on text alone and never looks at a file system. With a dir path "a/b/c" and rootEnd 1,
// "../x" becomes "a/b/x", and "/x" becomes "a/x" because an absolute path starts at the handle's
// root.
char* qio_normalizePath(const qio_DirHandle* dir, const char* path, size_t len)
{
    std::string_view p(path, len);
    bool absolute = !p.empty() && p[0] == '/';
    if (absolute)
        p.remove_prefix(1);

    std::vector<std::string_view> comps;
    size_t pendingUp = 0;
    for (std::string_view c : SplitComponents(p)) {
        if (c == ".")
            continue;
        if (c == "..") {
            if (!comps.empty())
                comps.pop_back();
            else
                pendingUp++;
            continue;
        }
        comps.push_back(c);
    }

    std::string_view dirPath(dir->path);
    std::string_view root = dirPath.substr(0, dir->rootEnd);
    std::vector<std::string_view> beyond;
    if (!absolute) {
        std::string_view rest = dirPath.substr(dir->rootEnd);
        if (!rest.empty() && rest[0] == '/')
            rest.remove_prefix(1);
        beyond = SplitComponents(rest);
    }
    // Going up stops at the handle's root: with two components beyond it, a third ".." fails with
    // ENOENT. The check also keeps the unsigned subtraction below from wrapping.
    if (pendingUp > beyond.size()) {
        errno = ENOENT;
        return nullptr;
    }
    beyond.resize(beyond.size() - pendingUp);

    std::string out(root);
    auto append = [&out](std::string_view c) {
        if (!out.empty())
            out += '/';
        out += c;
    };
    for (std::string_view c : beyond)
        append(c);
    for (std::string_view c : comps)
        append(c);
    return CopyString(out);
}

// An empty path passes, as it has no components; a leading, trailing or doubled slash makes an
// empty component and is refused.
bool qio_validMountPoint(const char* path, size_t len)
{
    for (std::string_view c : SplitComponents(std::string_view(path, len))) {
        if (c.empty() || c == "." || c == "..")
            return false;
    }
    return true;
}

// Native Linux paths need no conversion: a backslash is an ordinary name
// character here, and there are no drive letters or network shares.
char* qio_toInPath(const char* path) { return CopyString(path); }

char* qio_makeAbsolutePath(const char* inPath, const char* path)
{
    std::string out = "/";
    std::string_view in(inPath);
    if (!in.empty()) {
        if (in.back() == '/')
            in.remove_suffix(1);
        out += in;
        out += '/';
    }
    out += path;
    return CopyString(out);
}

const char* qio_lastPathComponent(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// The caller must release *reached whatever the result, since it always holds a counted handle. If
// "a" exists in "a/b/c" but "b" does not, the result is 2, *reached is "a" and *rest is "b/c".
int qio_walkPhysicalPath(qio_PDirHandle* dir, const char* path, size_t len,
        qio_PDirHandle** reached, const char** rest)
{
    qio_PDirHandle_ref(dir);
    size_t pos = 0;
    int result = 0;
    while (pos < len) {
        const void* slash = std::memchr(path + pos, '/', len - pos);
        size_t end = slash ? static_cast<size_t>(static_cast<const char*>(slash) - path) : len;
        std::string name(path + pos, end - pos);
        qio_PDirHandle* entry = dir->pRoot->handler->getDirEntry(dir, name.c_str());
        if (!entry) {
            result = 2;
            break;
        }
        if (!qio_PDirHandle_isDir(entry)) {
            qio_PDirHandle_unref(entry);
            result = 20;
            break;
        }
        qio_PDirHandle_unref(dir);
        dir = entry;
        pos = end;
        if (pos < len)
            pos++;
    }
    *reached = dir;
    *rest = path + pos;
    return result;
}

// Returns -1 only when normalising fails; a path found in no mount gives 0 and adds nothing. dirs
// and entries are filled in step, so equal indexes belong together.
int qio_getPathPhysicalDirs(const qio_DirHandle* dir, const char* path, size_t len, qio_PhysicalDirs* out)
{
    char* norm = qio_normalizePath(dir, path, len);
    if (!norm)
        return -1;
    const char* rest;
    qio_MountTreeNode* node = qio_findMountTreeNode(dir->repository->tree, norm, &rest);
    for (const qio_MountTreeEntry& entry : node->entries) {
        const char* sub = qio_pathInMount(entry, norm);
        qio_PDirHandle* reached;
        const char* unwalked;
        int r = qio_walkPhysicalPath(entry.mount->pDirHandle, sub, std::strlen(sub), &reached, &unwalked);
        if (r == 0) {
            out->dirs.push_back(reached);
            out->entries.push_back(entry);
            continue;
        }
        qio_PDirHandle_unref(reached);
        if (r == 20)
            break;
    }
    HFree(norm);
    return 0;
}

void qio_releasePhysicalDirs(qio_PhysicalDirs* dirs)
{
    // Releasing a handle may run handler callbacks, so errno is kept for a caller that is cleaning
    // up after a failure.
    int savedErrno = errno;
    for (qio_PDirHandle* d : dirs->dirs)
        qio_PDirHandle_unref(d);
    dirs->dirs.clear();
    dirs->entries.clear();
    errno = savedErrno;
}

char* qio_resolveDirPath(const qio_DirHandle* dir, const char* path)
{
    char* norm = qio_normalizePath(dir, path, std::strlen(path));
    if (!norm)
        return nullptr;
    const char* rest;
    qio_MountTreeNode* node = qio_findMountTreeNode(dir->repository->tree, norm, &rest);
    // A mount point counts as a directory by itself, even when no mount has a physical directory
    // there.
    if (*rest == '\0' && qio_isMountPointNode(node))
        return norm;
    for (const qio_MountTreeEntry& entry : node->entries) {
        const char* sub = qio_pathInMount(entry, norm);
        qio_PDirHandle* reached;
        const char* unwalked;
        int r = qio_walkPhysicalPath(entry.mount->pDirHandle, sub, std::strlen(sub), &reached, &unwalked);
        qio_PDirHandle_unref(reached);
        if (r == 0)
            return norm;
        if (r == 20) {
            HFree(norm);
            errno = ENOTDIR;
            return nullptr;
        }
    }
    HFree(norm);
    errno = ENOENT;
    return nullptr;
}
