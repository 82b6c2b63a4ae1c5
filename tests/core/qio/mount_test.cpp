// Mounting, overlay order, path normalisation and grafting.
#include <cerrno>

#include <gtest/gtest.h>

#include "core/runtime/memory.h"
#include "core/qio/repository.h"
#include "qio_fixtures.h"

namespace mount_test {

namespace {

using qiotest::ReadQio;
using qiotest::TempDir;
using qiotest::WriteNative;

// Starts with three empty directories and nothing mounted; each test chooses the mounts and their
// order, since the order is what is being tested.
class MountTest : public qiotest::QioTest {
protected:
    TempDir upper, lower, extra;
};

TEST_F(MountTest, HigherMountWinsAndListingIsTheUnion)
{
    WriteNative(upper / "both.txt", "upper");
    WriteNative(upper / "a", "");
    WriteNative(upper / "b", "");
    WriteNative(lower / "both.txt", "lower");
    WriteNative(lower / "b", "");
    WriteNative(lower / "c", "");
    qio_MountHandle* first = mountNative("/", upper.path(), qio_MOUNT_RDONLY | qio_MOUNT_TOP);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(qio_mountDir(repo, "/", qio_FSTYPE_STDIO, nullptr, nullptr, lower.path().c_str(), nullptr,
                      qio_MOUNT_RDONLY | qio_MOUNT_BELOW, first), nullptr);
    std::string text;
    ASSERT_TRUE(ReadQio(root(), "both.txt", &text));
    EXPECT_EQ(text, "upper");
    qio_DirList* list = qio_getDirList(root(), "", "", qio_MATCH_PREFIX);
    ASSERT_NE(list, nullptr);
    std::vector<std::string> names(list->names, list->names + list->numNames);
    // Names present in both directories appear once, and the list is sorted across the mounts
    // rather than mount by mount.
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "both.txt", "c"}));
    qio_freeDirList(list);
}

// A path under "addons" is looked up in the mounts on that directory and also in the root mount,
// where it continues as "addons/...".
TEST_F(MountTest, SubdirectoryMountInheritsTheRootMounts)
{
    WriteNative(lower / "addons/x", "from content");
    WriteNative(lower / "addons/y", "content y");
    WriteNative(upper / "x", "from addons");
    ASSERT_NE(mountNative("/", lower.path(), qio_MOUNT_RDONLY | qio_MOUNT_TOP), nullptr);
    ASSERT_NE(mountNative("addons", upper.path(), qio_MOUNT_RDONLY | qio_MOUNT_TOP), nullptr);
    std::string text;
    ASSERT_TRUE(ReadQio(root(), "addons/x", &text));
    EXPECT_EQ(text, "from addons");
    ASSERT_TRUE(ReadQio(root(), "addons/y", &text));
    EXPECT_EQ(text, "content y");
    // Mounted below: the content's copy wins.
    TempDir third;
    WriteNative(third / "x", "bottom");
    ASSERT_NE(mountNative("addons", third.path(), qio_MOUNT_RDONLY | qio_MOUNT_BOTTOM), nullptr);
    ASSERT_TRUE(ReadQio(root(), "addons/x", &text));
    // The order is now upper, lower, third, so the first mount on "addons" still answers and the
    // new one is hidden.
    EXPECT_EQ(text, "from addons");
}

// Position in the mount list decides, not depth: the later mount on "a" ranks above the earlier
// one on "a/b" and so supplies "a/b/f".
TEST_F(MountTest, MountAboveAnExistingDeeperMountPoint)
{
    WriteNative(lower / "f", "deep");
    WriteNative(upper / "b/f", "shallow");
    WriteNative(upper / "b/g", "only shallow");
    ASSERT_NE(mountNative("a/b", lower.path(), qio_MOUNT_RDONLY | qio_MOUNT_TOP), nullptr);
    // "a" exists only as the way to a mount point.
    EXPECT_EQ(qio_openDirRelative(root(), "a", 0), nullptr);
    EXPECT_EQ(errno, ENOENT);
    ASSERT_NE(mountNative("a", upper.path(), qio_MOUNT_RDONLY | qio_MOUNT_TOP), nullptr);
    std::string text;
    ASSERT_TRUE(ReadQio(root(), "a/b/f", &text));
    EXPECT_EQ(text, "shallow");
    ASSERT_TRUE(ReadQio(root(), "a/b/g", &text));
    EXPECT_EQ(text, "only shallow");
    // Succeeds now because a mounted directory stands behind "a".
    qio_DirHandle* a = qio_openDirRelative(root(), "a", 0);
    ASSERT_NE(a, nullptr);
    qio_closeDir(a);
}

TEST_F(MountTest, UnmountRestoresTheLowerView)
{
    WriteNative(upper / "f", "upper");
    WriteNative(lower / "f", "lower");
    ASSERT_NE(mountNative("/", lower.path(), qio_MOUNT_RDONLY | qio_MOUNT_TOP), nullptr);
    qio_MountHandle* top = mountNative("/", upper.path(), qio_MOUNT_RDONLY | qio_MOUNT_TOP);
    std::string text;
    ASSERT_TRUE(ReadQio(root(), "f", &text));
    EXPECT_EQ(text, "upper");
    EXPECT_EQ(qio_unmount(top), 0);
    // The same path was already looked up while the upper mount was there, so that earlier result
    // must not survive the unmount.
    ASSERT_TRUE(ReadQio(root(), "f", &text));
    EXPECT_EQ(text, "lower");
}

TEST_F(MountTest, NormalisesPathsAgainstTheHandle)
{
    WriteNative(lower / "d/e/f", "x");
    ASSERT_NE(mountNative("/", lower.path(), qio_MOUNT_RDONLY | qio_MOUNT_TOP), nullptr);
    qio_DirHandle* d = qio_openDir(repo, "/d", 0);
    ASSERT_NE(d, nullptr);
    struct Case { const char* path; const char* want; };
    // Results have no leading slash and count from the repository root, which is the empty string.
    // A leading slash ignores the handle's directory, and a trailing slash is kept.
    const Case cases[] = {
        {"e/f", "d/e/f"}, {"./e/../e/f", "d/e/f"}, {"..", ""}, {"/x", "x"},
        {"../d/e", "d/e"}, {"e/", "d/e/"}, {"", "d"},
    };
    for (const Case& c : cases) {
        char* n = qio_normalizePath(d, c.path, std::strlen(c.path));
        ASSERT_NE(n, nullptr) << c.path;
        EXPECT_STREQ(n, c.want) << c.path;
        // The returned string belongs to the caller and goes back through HFree.
        HFree(n);
    }
    errno = 0;
    // The first ".." reaches the root and the second would leave it. That is an error; the path is
    // not clamped to the root.
    EXPECT_EQ(qio_normalizePath(d, "../..", 5), nullptr);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(qio_openDirRelative(d, "../..", 0), nullptr);
    EXPECT_EQ(errno, ENOENT);

    // With its own root, "/" is the handle's directory and ".." stops there.
    qio_DirHandle* jail = qio_openDir(repo, "/d", qio_DIR_ROOT);
    ASSERT_NE(jail, nullptr);
    std::string text;
    EXPECT_TRUE(ReadQio(jail, "/e/f", &text));
    EXPECT_EQ(qio_openDirRelative(jail, "..", 0), nullptr);
    EXPECT_EQ(errno, ENOENT);
    // Opened without the root flag, yet "/" still means the first handle's directory: "/e/f" finds
    // d/e/f. Taken from e itself it would be d/e/e/f, which doesn't exist.
    qio_DirHandle* e = qio_openDirRelative(jail, "e", 0);
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(ReadQio(e, "/e/f", &text));  // root kept from jail
    qio_closeDir(e);
    qio_closeDir(jail);
    qio_closeDir(d);
}

TEST_F(MountTest, PlacementsOrderTheMountsAndTheirLookups)
{
    // Five mounts, each holding "who" with its own name and a file of its own.
    TempDir dirs[5];
    const char* names[] = {"A", "B", "C", "D", "E"};
    for (int i = 0; i < 5; ++i) {
        WriteNative(dirs[i] / "sub/who", names[i]);
        WriteNative(dirs[i] / (std::string("sub/") + names[i]), "");
    }
    // Mounts directory i read-only; the caller adds the placement and, for above and below, the
    // mount it refers to.
    auto mount = [&](int i, const char* at, int placement, qio_MountHandle* rel) {
        return qio_mountDir(repo, at, qio_FSTYPE_STDIO, nullptr, nullptr, dirs[i].path().c_str(), nullptr,
                qio_MOUNT_RDONLY | placement, rel);
    };
    qio_MountHandle* a = mount(0, "/", qio_MOUNT_TOP, nullptr);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(mount(1, "/", qio_MOUNT_BELOW, a), nullptr);      // A B
    ASSERT_NE(mount(2, "/", qio_MOUNT_ABOVE, a), nullptr);      // C A B
    ASSERT_NE(mount(3, "/", qio_MOUNT_BOTTOM, nullptr), nullptr);  // C A B D
    // A mount at a deeper point placed below A still ranks by the list:
    // C A E B D for paths under "sub".
    ASSERT_NE(qio_mountDir(repo, "sub", qio_FSTYPE_STDIO, nullptr, nullptr, (dirs[4].path() + "/sub").c_str(),
                      nullptr, qio_MOUNT_RDONLY | qio_MOUNT_BELOW, a), nullptr);

    // Turns the mount list into one letter for each mount, in list order. The stored names have no
    // leading slash, and E was mounted from its "sub" directory, hence the second comparison.
    std::string order;
    for (size_t i = 0; i < repo->numMounts; ++i) {
        for (int j = 0; j < 5; ++j) {
            if (repo->mounts[i]->dirName == dirs[j].path().substr(1) ||
                    repo->mounts[i]->dirName == dirs[j].path().substr(1) + "/sub")
                order += names[j];
        }
    }
    EXPECT_EQ(order, "CAEBD");
    // The array keeps a null entry after the last mount.
    EXPECT_EQ(repo->mounts[repo->numMounts], nullptr);

    qio_PhysicalDirs pd;
    ASSERT_EQ(qio_getPathPhysicalDirs(root(), "sub", 3, &pd), 0);
    std::string seen;
    // Finds each entry's mount in the list and takes the letter at the same index, so order must
    // already hold one letter for each mount. Equal strings mean that a lookup visits the mounts
    // in list order.
    for (const qio_MountTreeEntry& e : pd.entries) {
        for (size_t i = 0; i < repo->numMounts; ++i)
            if (repo->mounts[i] == e.mount)
                seen += order[i];
    }
    qio_releasePhysicalDirs(&pd);
    EXPECT_EQ(seen, "CAEBD");

    std::string text;
    ASSERT_TRUE(ReadQio(root(), "sub/who", &text));
    EXPECT_EQ(text, "C");
    qio_DirList* list = qio_getDirList(root(), "sub", "", qio_MATCH_PREFIX);
    ASSERT_NE(list, nullptr);
    // Sorted by name, so the mount order doesn't show here, and "who" appears once though five
    // directories have it.
    EXPECT_EQ(std::vector<std::string>(list->names, list->names + list->numNames),
            (std::vector<std::string>{"A", "B", "C", "D", "E", "who"}));
    qio_freeDirList(list);
}

// The other repository's handle is a valid mount, but its position means nothing in this list.
// Both mounting and grafting refuse it with EINVAL and leave the list at one entry.
TEST_F(MountTest, RelativeMountMustBelongToTheRepository)
{
    qio_Repository* other = qio_createRepository(0);
    qio_MountHandle* foreign = qio_mountDir(other, "/", qio_FSTYPE_STDIO, nullptr, nullptr, lower.path().c_str(),
            nullptr, qio_MOUNT_RDONLY, nullptr);
    ASSERT_NE(foreign, nullptr);
    qio_MountHandle* own = mountNative("/", upper.path(), qio_MOUNT_RDONLY);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(qio_mountDir(repo, "/", qio_FSTYPE_STDIO, nullptr, nullptr, extra.path().c_str(), nullptr,
                      qio_MOUNT_RDONLY | qio_MOUNT_ABOVE, foreign), nullptr);
    EXPECT_EQ(errno, EINVAL);
    qio_DirHandle* d = root();
    EXPECT_EQ(qio_graftDir("x", d, qio_MOUNT_RDONLY | qio_MOUNT_BELOW, foreign), nullptr);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(repo->numMounts, 1u);
    // Destroyed last because the foreign mount handle is used in the calls above.
    qio_destroyRepository(other);
}

TEST_F(MountTest, RejectsBadMountCalls)
{
    WriteNative(lower / "f", "x");
    struct Case { const char* mountPoint; int flags; bool withRelative; int err; };
    // A mount point may not contain empty, "." or ".." components. Below needs a mount to refer
    // to, and top must not be given one.
    const Case cases[] = {
        {"a//b", qio_MOUNT_RDONLY, false, EINVAL},
        {"./x", qio_MOUNT_RDONLY, false, EINVAL},
        {"a/..", qio_MOUNT_RDONLY, false, EINVAL},
        {"/", qio_MOUNT_RDONLY | qio_MOUNT_BELOW, false, EINVAL},
        {"/", qio_MOUNT_RDONLY | qio_MOUNT_TOP, true, EINVAL},
    };
    qio_MountHandle* base = mountNative("/", lower.path(), qio_MOUNT_RDONLY);
    ASSERT_NE(base, nullptr);
    for (const Case& c : cases) {
        errno = 0;
        EXPECT_EQ(qio_mountDir(repo, c.mountPoint, qio_FSTYPE_STDIO, nullptr, nullptr, lower.path().c_str(),
                          nullptr, c.flags, c.withRelative ? base : nullptr), nullptr) << c.mountPoint;
        EXPECT_EQ(errno, c.err) << c.mountPoint;
    }
    // An unknown file system type has a code of its own, ENODEV.
    EXPECT_EQ(qio_mountDir(repo, "/", 77, nullptr, nullptr, "/", nullptr, qio_MOUNT_RDONLY, nullptr), nullptr);
    EXPECT_EQ(errno, ENODEV);
    EXPECT_EQ(mountNative("/", lower / "missing", qio_MOUNT_RDONLY), nullptr);
    EXPECT_EQ(errno, ENOENT);
    // A regular file can't be mounted as a directory and gives the same code as a missing path.
    EXPECT_EQ(mountNative("/", lower / "f", qio_MOUNT_RDONLY), nullptr);
    EXPECT_EQ(errno, ENOENT);
    // Only the first, valid mount is there: the failed calls left nothing in the list.
    EXPECT_EQ(repo->numMounts, 1u);
}

TEST_F(MountTest, GraftShowsAReadOnlyDirectoryElsewhere)
{
    WriteNative(lower / "addon/shadow-content/f", "shadow");
    WriteNative(extra / "w/f", "writable only");
    ASSERT_NE(mountNative("/", lower.path(), qio_MOUNT_RDONLY | qio_MOUNT_TOP), nullptr);
    ASSERT_NE(mountNative("/", extra.path(), qio_MOUNT_TOP), nullptr);
    qio_DirHandle* shadow = qio_openDir(repo, "addon/shadow-content", 0);
    ASSERT_NE(shadow, nullptr);
    // Grafts have to be read-only; without that flag the call fails with ENOSYS.
    EXPECT_EQ(qio_graftDir("/", shadow, qio_MOUNT_TOP, nullptr), nullptr);
    EXPECT_EQ(errno, ENOSYS);
    ASSERT_NE(qio_graftDir("/", shadow, qio_MOUNT_RDONLY | qio_MOUNT_TOP, nullptr), nullptr);
    std::string text;
    ASSERT_TRUE(ReadQio(root(), "f", &text));
    EXPECT_EQ(text, "shadow");
    qio_DirHandle* w = qio_openDir(repo, "w", 0);
    ASSERT_NE(w, nullptr);
    // "w" exists only in the writable mount, which offers nothing to a read-only graft, so the
    // directory counts as missing.
    EXPECT_EQ(qio_graftDir("g", w, qio_MOUNT_RDONLY | qio_MOUNT_TOP, nullptr), nullptr);
    EXPECT_EQ(errno, ENOENT);
    qio_closeDir(w);
    qio_closeDir(shadow);
}

TEST_F(MountTest, StdioAccessThroughAGraftGivesTheRealNativePath)
{
    WriteNative(lower / "addon/shadow-content/sub/f", "shadow");
    ASSERT_NE(mountNative("/", lower.path(), qio_MOUNT_RDONLY | qio_MOUNT_TOP), nullptr);
    qio_DirHandle* shadow = qio_openDir(repo, "addon/shadow-content", 0);
    ASSERT_NE(shadow, nullptr);
    ASSERT_NE(qio_graftDir("g", shadow, qio_MOUNT_RDONLY | qio_MOUNT_TOP, nullptr), nullptr);
    // The graft must keep working after the handle it was made from is closed.
    qio_closeDir(shadow);
    ASSERT_NE(mountNative("/tmp", extra.path(), qio_MOUNT_TOP), nullptr);
    qio_DirHandle* tempDir = qio_openDir(repo, "/tmp", 0);
    ASSERT_NE(tempDir, nullptr);
    // The file is already a native one behind the graft, so its real path is returned and no copy
    // goes into the temporary directory.
    qio_StdioAccess* a = qio_getStdioAccess(root(), "g/sub/f", O_RDONLY, tempDir);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(std::string(qio_StdioAccess_getPath(a)), lower / "addon/shadow-content/sub/f");
    // Released while the temporary directory's handle is still open.
    qio_releaseStdioAccess(a);
    qio_closeDir(tempDir);
}

TEST_F(MountTest, PrintsTheMountList)
{
    ASSERT_NE(mountNative("/", lower.path(), qio_MOUNT_RDONLY | qio_MOUNT_TOP), nullptr);
    ASSERT_NE(mountNative("a/b", upper.path(), qio_MOUNT_TOP), nullptr);
    char* text = nullptr;
    size_t len = 0;
    FILE* out = open_memstream(&text, &len);
    qio_printMounts(out, repo);
    // Closing brings text and len up to date; they can't be relied on before that. The buffer
    // stays with the caller, who frees it.
    std::fclose(out);
    // The highest mount is printed first. The mount point gets a leading slash even though it was
    // given as "a/b".
    std::string want = "???:" + upper.path().substr(1) + " on /a/b type stdio (rw)\n" +
            "???:" + lower.path().substr(1) + " on / type stdio (ro)\n";
    EXPECT_EQ(std::string(text, len), want);
    std::free(text);
}

}  // namespace

}  // namespace mount_test
