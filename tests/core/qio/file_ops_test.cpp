// File operations across overlaid mounts: copy-up into the writable mount,
// the error codes, status, rename and delete.
#include <cerrno>

#include <gtest/gtest.h>

#include "qio_fixtures.h"

namespace file_ops_test {

namespace {

using qiotest::NativeExists;
using qiotest::ReadNative;
using qiotest::ReadQio;
using qiotest::TempDir;
using qiotest::WriteNative;

// A writable directory mounted on top of a read-only one, as the
// configuration directory sits above the content.
class OverlayTest : public qiotest::QioTest {
protected:
    void SetUp() override
    {
        QioTest::SetUp();
        // These exist only in the lower directory, so a copy found in the upper one must have been
        // made by the call under test.
        WriteNative(ro / "x", "lower x");
        WriteNative(ro / "a/b/y", "lower y");
        WriteNative(ro / "file", "plain");
        ::chmod((ro / "x").c_str(), 0640);
        roMount = mountNative("/", ro.path(), qio_MOUNT_RDONLY | qio_MOUNT_TOP);
        // Both mounts ask for the top and the later one wins it, so the writable directory has to
        // be mounted second to lie above.
        rwMount = mountNative("/", rw.path(), qio_MOUNT_TOP);
        ASSERT_NE(roMount, nullptr);
        ASSERT_NE(rwMount, nullptr);
        dir = root();
    }
    TempDir ro, rw;
    qio_MountHandle* roMount = nullptr;
    qio_MountHandle* rwMount = nullptr;
    qio_DirHandle* dir = nullptr;
};

// Opening for writing makes the copy, and the handle then works on it, while the lower file stays
// as it was.
TEST_F(OverlayTest, WritingALowerFileCopiesItUpFirst)
{
    qio_Handle* h = qio_open(dir, "x", O_RDWR, 0);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(qiotest::ReadAll(h), "lower x");
    ASSERT_EQ(qio_lseek(h, 0, SEEK_SET), 0);
    // Replaces 5 of the 7 copied bytes, so " x" remains from the lower file; an upper file without
    // the copied content could not end that way.
    ASSERT_EQ(qio_write(h, "upper", 5), 5);
    qio_close(h);
    EXPECT_EQ(ReadNative(rw / "x"), "upper x");
    EXPECT_EQ(ReadNative(ro / "x"), "lower x");
    struct stat st;
    ASSERT_EQ(::stat((rw / "x").c_str(), &st), 0);
    // The open passed mode 0, so 0640 can only have come from the lower file.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    std::string text;
    ASSERT_TRUE(ReadQio(dir, "x", &text));
    EXPECT_EQ(text, "upper x");
}

// The old content would be thrown away at once, so the upper file starts empty and the lower one
// is left alone.
TEST_F(OverlayTest, TruncatingOpenCreatesAnEmptyUpperFileWithoutCopying)
{
    qio_Handle* h = qio_open(dir, "x", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_NE(h, nullptr);
    qio_close(h);
    ASSERT_TRUE(NativeExists(rw / "x"));
    EXPECT_EQ(ReadNative(rw / "x"), "");
    EXPECT_EQ(ReadNative(ro / "x"), "lower x");
}

// "a/b" exists only in the lower directory. The open has to make both levels in the writable one
// before it can create the file there.
TEST_F(OverlayTest, CreatingUnderALowerDirectoryCreatesTheParentsAbove)
{
    qio_Handle* h = qio_open(dir, "a/b/new", O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_NE(h, nullptr);
    qio_write(h, "n", 1);
    qio_close(h);
    EXPECT_EQ(ReadNative(rw / "a/b/new"), "n");
    EXPECT_FALSE(NativeExists(ro / "a/b/new"));
}

TEST_F(OverlayTest, OpenErrors)
{
    struct Case { const char* path; int flags; int err; };
    // Existence is judged over all mounts: O_EXCL fails for files that are only in the lower one.
    // A regular file used as a directory gives ENOTDIR, while a missing parent or a path above the
    // root gives ENOENT.
    const Case cases[] = {
        {"x", O_WRONLY | O_CREAT | O_EXCL, EEXIST},
        {"a/b/y", O_RDWR | O_CREAT | O_EXCL, EEXIST},
        {"a", O_RDONLY, EISDIR},
        {"a/b", O_RDWR, EISDIR},
        {"file/x", O_RDONLY, ENOTDIR},
        {"file/x", O_WRONLY | O_CREAT, ENOTDIR},
        {"missing", O_RDONLY, ENOENT},
        {"missing", O_WRONLY, ENOENT},
        {"nodir/x", O_WRONLY | O_CREAT, ENOENT},
        {"../x", O_RDONLY, ENOENT},
    };
    for (const Case& c : cases) {
        // Cleared each time so that a code left by the previous case can't pass for this one.
        errno = 0;
        EXPECT_EQ(qio_open(dir, c.path, c.flags, 0644), nullptr) << c.path;
        EXPECT_EQ(errno, c.err) << c.path;
    }
}

// With no writable mount left the refusal is EPERM, for an existing file as well as for new names.
// EROFS is what removing a read-only copy gives.
TEST_F(OverlayTest, WritingWithoutAWritableMountIsRefused)
{
    qio_unmount(rwMount);
    errno = 0;
    EXPECT_EQ(qio_open(dir, "x", O_RDWR, 0), nullptr);
    EXPECT_EQ(errno, EPERM);
    EXPECT_EQ(qio_open(dir, "new", O_WRONLY | O_CREAT, 0644), nullptr);
    EXPECT_EQ(errno, EPERM);
    EXPECT_EQ(qio_mkdir(dir, "newdir", 0777), -1);
    EXPECT_EQ(errno, EPERM);
}

TEST_F(OverlayTest, StatReportsFilesAndTheHighestCopyOfADirectory)
{
    // Also creates "a" in the writable directory, so both mounts have it. The different modes set
    // next tell which copy the status came from.
    WriteNative(rw / "a/upper-only", "");
    ::chmod((rw / "a").c_str(), 0700);
    ::chmod((ro / "a").c_str(), 0755);
    struct stat st;
    ASSERT_EQ(qio_stat(dir, "a/b/y", &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_size, 7);
    ASSERT_EQ(qio_stat(dir, "a", &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(qio_stat(dir, "/", &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(qio_stat(dir, "nothing", &st), -1);
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(OverlayTest, MkdirRmdirAndTheirErrors)
{
    // Only the parents that exist in some mount are made above.
    EXPECT_EQ(qio_mkdir(dir, "n/m", 0777), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(qio_mkdir(dir, "n", 0777), 0);
    EXPECT_EQ(qio_mkdir(dir, "n/m", 0777), 0);
    EXPECT_TRUE(NativeExists(rw / "n/m"));
    // Works although the writable directory has no "a/b" yet: the parents are found in the
    // read-only mount and created above.
    EXPECT_EQ(qio_mkdir(dir, "a/b/c", 0777), 0);
    EXPECT_TRUE(NativeExists(rw / "a/b/c"));
    EXPECT_EQ(qio_mkdir(dir, "n/m", 0777), -1);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(qio_mkdir(dir, "a", 0777), -1);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(qio_rmdir(dir, "file"), -1);
    EXPECT_EQ(errno, ENOTDIR);
    EXPECT_EQ(qio_unlink(dir, "n"), -1);
    EXPECT_EQ(errno, EISDIR);
    EXPECT_EQ(qio_rmdir(dir, "n/m"), 0);
    EXPECT_FALSE(NativeExists(rw / "n/m"));
    EXPECT_EQ(qio_rmdir(dir, "n/m"), -1);
    EXPECT_EQ(errno, ENOENT);
    // Removes just "c". The "a/b" made for it stays behind in the writable directory, and the next
    // step relies on that.
    EXPECT_EQ(qio_rmdir(dir, "a/b/c"), 0);
    // The writable copy goes, the read-only one refuses.
    EXPECT_EQ(qio_rmdir(dir, "a/b"), -1);
    EXPECT_EQ(errno, EROFS);
    EXPECT_FALSE(NativeExists(rw / "a/b"));
    EXPECT_TRUE(NativeExists(ro / "a/b"));
}

// The call can fail and still have changed something: the writable copy is deleted before the
// read-only one refuses, so the lower file becomes visible again.
TEST_F(OverlayTest, UnlinkRemovesTheWritableCopyThenFailsOnTheReadOnlyOne)
{
    WriteNative(rw / "x", "upper");
    EXPECT_EQ(qio_unlink(dir, "x"), -1);
    EXPECT_EQ(errno, EROFS);
    EXPECT_FALSE(NativeExists(rw / "x"));
    EXPECT_TRUE(NativeExists(ro / "x"));
    WriteNative(rw / "only", "");
    EXPECT_EQ(qio_unlink(dir, "only"), 0);
    EXPECT_FALSE(NativeExists(rw / "only"));
    EXPECT_EQ(qio_unlink(dir, "only"), -1);
    EXPECT_EQ(errno, ENOENT);
}

// Rename never replaces: a target that exists in either mount gives EEXIST, even if, like "x", it
// is only in the read-only one.
TEST_F(OverlayTest, RenameErrorsAndSuccess)
{
    WriteNative(rw / "p", "p");
    WriteNative(rw / "q", "q");
    EXPECT_EQ(qio_rename(dir, "p", dir, "q"), -1);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(qio_rename(dir, "p", dir, "x"), -1);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(qio_rename(dir, "p", dir, "nodir/p"), -1);
    EXPECT_EQ(errno, ENOENT);
    // The lower read-only file cannot move into the writable mount.
    EXPECT_EQ(qio_rename(dir, "file", dir, "moved"), -1);
    EXPECT_EQ(errno, EXDEV);
    EXPECT_EQ(qio_rename(dir, "p", dir, "r"), 0);
    EXPECT_EQ(ReadNative(rw / "r"), "p");
    std::string text;
    // Checks through the repository as well as on disk, so that lookups by name are seen to follow
    // the move.
    EXPECT_TRUE(ReadQio(dir, "r", &text));
    EXPECT_FALSE(ReadQio(dir, "p", &text));
}

TEST_F(OverlayTest, RenameInsideTheWritableMountUnderAHigherReadOnlyCopyOfTheParent)
{
    // A read-only mount above the writable one also has the directory d.
    TempDir top;
    WriteNative(top / "d/other", "");
    ASSERT_NE(mountNative("/", top.path(), qio_MOUNT_RDONLY | qio_MOUNT_TOP), nullptr);
    WriteNative(rw / "d/p", "p");
    // The first "d" found is the read-only one on top, yet the file must be moved within the mount
    // that holds it.
    ASSERT_EQ(qio_rename(dir, "d/p", dir, "d/q"), 0);
    EXPECT_EQ(ReadNative(rw / "d/q"), "p");
    EXPECT_FALSE(NativeExists(rw / "d/p"));
    EXPECT_FALSE(NativeExists(top / "d/q"));
    // A parent that exists only in the read-only mount is still missing for
    // the rename, and is not created.
    WriteNative(top / "e/other", "");
    EXPECT_EQ(qio_rename(dir, "d/q", dir, "e/q"), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(NativeExists(rw / "e"));
}

// Anything remembered about paths below the old name has to be dropped by the rename. Reading
// first fills it in, and the read and the create afterwards would go to the vanished "d1" if it
// were kept.
TEST_F(OverlayTest, RenamingADirectoryKeepsPathsBelowItValid)
{
    WriteNative(rw / "d1/sub/f", "inside");
    std::string text;
    ASSERT_TRUE(ReadQio(dir, "d1/sub/f", &text));  // caches the native paths
    ASSERT_EQ(qio_rename(dir, "d1", dir, "d2"), 0);
    ASSERT_TRUE(ReadQio(dir, "d2/sub/f", &text));
    EXPECT_EQ(text, "inside");
    qio_Handle* h = qio_open(dir, "d2/sub/g", O_WRONLY | O_CREAT, 0644);
    ASSERT_NE(h, nullptr);
    qio_close(h);
    EXPECT_TRUE(NativeExists(rw / "d2/sub/g"));
    EXPECT_FALSE(NativeExists(rw / "d1"));
}

TEST_F(OverlayTest, SeekAndStatusOfAnOpenFile)
{
    qio_Handle* h = qio_open(dir, "a/b/y", O_RDONLY, 0);
    ASSERT_NE(h, nullptr);
    // The file has 7 bytes, so two before the end is offset 5.
    EXPECT_EQ(qio_lseek(h, -2, SEEK_END), 5);
    char buf[8] = {};
    // Asks for 8 bytes and gets the 2 that remain. The zeroed buffer supplies the terminator that
    // the string comparison needs.
    EXPECT_EQ(qio_read(h, buf, sizeof buf), 2);
    EXPECT_STREQ(buf, " y");
    EXPECT_EQ(qio_read(h, buf, sizeof buf), 0);
    struct stat st;
    ASSERT_EQ(qio_fstat(h, &st), 0);
    EXPECT_EQ(st.st_size, 7);
    qio_close(h);
}

}  // namespace

}  // namespace file_ops_test
