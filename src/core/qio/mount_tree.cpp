// The mount tree: finds the mounts covering a path, in priority order.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "core/qio/repository.h"

// A null parent is what marks the root; pruning, printing and the mount point test all rely on it.
qio_MountTreeNode* qio_mountTreeCreate(void)
{
    auto* root = new qio_MountTreeNode();
    root->level = 0;
    root->parent = nullptr;
    return root;
}

// Frees the children before their node. The mounts named in the entries are not freed here;
// qio_unmount does that.
void qio_mountTreeDelete(qio_MountTreeNode* node)
{
    for (qio_MountTreeNode* child : node->children)
        qio_mountTreeDelete(child);
    delete node;
}

// A smaller index means a higher priority. A mount that is not in the list gets numMounts and so
// ranks behind all listed ones.
static size_t MountIndex(const qio_Repository* repository, const qio_MountInfo* mount)
{
    for (size_t i = 0; i < repository->numMounts; ++i) {
        if (repository->mounts[i] == mount)
            return i;
    }
    return repository->numMounts;
}

// Keeps the entries in mount list order: with A, B, C in the list and A, C at the node, B (index
// 1) goes in before C (index 2). Depth counts the names between the mount point and the node,
// hence the + 1 for children.
static void AddEntry(const qio_Repository* repository, qio_MountTreeNode* node, qio_MountInfo* mount, int depth)
{
    size_t index = MountIndex(repository, mount);
    auto pos = std::find_if(node->entries.begin(), node->entries.end(),
            [&](const qio_MountTreeEntry& e) { return MountIndex(repository, e.mount) > index; });
    node->entries.insert(pos, qio_MountTreeEntry{mount, depth});
    for (qio_MountTreeNode* child : node->children)
        AddEntry(repository, child, mount, depth + 1);
}

// The mount must already be in the repository's list, and mountPoint has no leading slash.
// "lib/js" finds or creates lib at level 1 and js at level 2; an empty path means the root.
void qio_mountTreeAdd(qio_Repository* repository, const char* mountPoint, qio_MountInfo* mount)
{
    qio_MountTreeNode* node = repository->tree;
    std::string_view p(mountPoint);
    while (!p.empty()) {
        size_t slash = p.find('/');
        std::string_view name = p.substr(0, slash);
        p = slash == std::string_view::npos ? std::string_view() : p.substr(slash + 1);
        auto it = std::find_if(node->children.begin(), node->children.end(),
                [&](const qio_MountTreeNode* c) { return c->name == name; });
        if (it != node->children.end()) {
            node = *it;
            continue;
        }
        auto* child = new qio_MountTreeNode();
        child->name = name;
        child->level = node->level + 1;
        child->parent = node;
        // A new node starts with the mounts that cover its parent, one level further away. A
        // lookup then needs only the entries of the node it ends on.
        for (const qio_MountTreeEntry& e : node->entries)
            child->entries.push_back(qio_MountTreeEntry{e.mount, e.depth + 1});
        node->children.push_back(child);
        node = child;
    }
    mount->mountPoint = node;
    AddEntry(repository, node, mount, 0);
}

static void RemoveEntries(qio_MountTreeNode* node, const qio_MountInfo* mount)
{
    std::erase_if(node->entries, [&](const qio_MountTreeEntry& e) { return e.mount == mount; });
    for (qio_MountTreeNode* child : node->children)
        RemoveEntries(child, mount);
}

// An entry of depth 0 was mounted exactly here, while a larger depth is inherited from a node
// above. The root counts even with no mounts.
bool qio_isMountPointNode(const qio_MountTreeNode* node)
{
    if (!node->parent)
        return true;
    return std::any_of(node->entries.begin(), node->entries.end(),
            [](const qio_MountTreeEntry& e) { return e.depth == 0; });
}

void qio_mountTreeRemove(qio_MountTreeNode* root, qio_MountInfo* mount)
{
    (void)root;
    qio_MountTreeNode* node = mount->mountPoint;
    RemoveEntries(node, mount);
    // Drop nodes that no longer lead to any mount point.
    while (node->parent && node->children.empty() && !qio_isMountPointNode(node)) {
        // Pruning climbs: if lib/js held the sole mount below the root, js goes first and then
        // lib, which has just lost its last child.
        qio_MountTreeNode* parent = node->parent;
        std::erase(parent->children, node);
        delete node;
        node = parent;
    }
}

// Returns the deepest node along the path, at worst the root. With only lib in the tree,
// "lib/js/a.js" gives lib and a rest of "js/a.js"; rest points into path.
qio_MountTreeNode* qio_findMountTreeNode(qio_MountTreeNode* root, const char* path, const char** rest)
{
    qio_MountTreeNode* node = root;
    const char* p = path;
    while (*p != '\0') {
        const char* slash = std::strchr(p, '/');
        size_t len = slash ? static_cast<size_t>(slash - p) : std::strlen(p);
        std::string_view name(p, len);
        auto it = std::find_if(node->children.begin(), node->children.end(),
                [&](const qio_MountTreeNode* c) { return c->name == name; });
        if (it == node->children.end())
            break;
        node = *it;
        p += len;
        if (*p == '/')
            p++;
    }
    *rest = p;
    return node;
}

// Skips as many names as the mount point is deep: for a mount at lib (level 1), "lib/js/a.js"
// gives "js/a.js". The result points into path, at its terminating null when no names are left.
const char* qio_pathInMount(const qio_MountTreeEntry& entry, const char* path)
{
    int skip = entry.mount->mountPoint->level;
    const char* p = path;
    for (int i = 0; i < skip && *p != '\0'; ++i) {
        const char* slash = std::strchr(p, '/');
        p = slash ? slash + 1 : p + std::strlen(p);
    }
    return p;
}

void qio_printMountPoint(FILE* out, const qio_MountTreeNode* node)
{
    if (!node->parent) {
        std::fputs("/", out);
        return;
    }
    // Climbing yields the innermost name first, so the chain is collected and then printed
    // backwards.
    std::vector<const qio_MountTreeNode*> chain;
    for (const qio_MountTreeNode* n = node; n->parent; n = n->parent)
        chain.push_back(n);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        std::fprintf(out, "/%s", (*it)->name.c_str());
}
