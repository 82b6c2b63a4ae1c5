// Native directories: whole-system mounts, lazy lookups, readings.
#include <cerrno>
#include <filesystem>

#include <gtest/gtest.h>

#include "core/qio/repository.h"
#include "qio_fixtures.h"

namespace stdio_handler_test {

namespace {

using qiotest::ReadQio;
using qiotest::TempDir;
using qiotest::WriteNative;

// TearDown runs before tmp is destroyed, so the repository is gone before its native directory is
// removed.
class StdioHandlerTest : public qiotest::QioTest {
protected:
    TempDir tmp;
};

TEST_F(StdioHandlerTest, TheNativeRootMountsAndReachesAnyAbsolutePath)
{
    WriteNative(tmp / "deep/file", "native");
    // With the native root mounted at "/", an absolute native path is also a valid qio path, which
    // the next read relies on.
    ASSERT_NE(mountNative("/", "/", qio_MOUNT_RDONLY), nullptr);
    std::string text;
    ASSERT_TRUE(ReadQio(root(), (tmp.path() + "/deep/file").c_str(), &text));
    EXPECT_EQ(text, "native");
    // A trailing slash on the in-path is fine too.
    ASSERT_NE(mountNative("m", tmp.path() + "/deep/", qio_MOUNT_RDONLY), nullptr);
    ASSERT_TRUE(ReadQio(root(), "m/file", &text));
}

// Both changes come after the mount has already served a lookup, so a remembered view of the
// directory would show up here.
TEST_F(StdioHandlerTest, SeesChangesMadeBehindItsBack)
{
    WriteNative(tmp / "old", "o");
    ASSERT_NE(mountNative("/", tmp.path(), 0), nullptr);
    std::string text;
    ASSERT_TRUE(ReadQio(root(), "old", &text));
    WriteNative(tmp / "new", "n");
    ASSERT_TRUE(ReadQio(root(), "new", &text));
    EXPECT_EQ(text, "n");
    std::filesystem::remove(tmp / "old");
    errno = 0;
    EXPECT_FALSE(ReadQio(root(), "old", &text));
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(StdioHandlerTest, ReadingsSkipDotEntriesAndSurviveAVanishedDirectory)
{
    std::filesystem::create_directories(tmp / "empty");
    std::filesystem::create_directories(tmp / "gone");
    ASSERT_NE(mountNative("/", tmp.path(), 0), nullptr);
    // An empty prefix matches every name, so a count of zero means that "." and ".." were left out
    // by the reading itself.
    qio_DirList* list = qio_getDirList(root(), "empty", "", qio_MATCH_PREFIX);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->numNames, 0);
    qio_freeDirList(list);

    qio_DirHandle* gone = qio_openDir(repo, "gone", 0);
    ASSERT_NE(gone, nullptr);
    // The directory stays known after it disappears: an empty reading.
    qio_PhysicalDirs dirs;
    // Resolved while the directory still exists; the removal then falls between the lookup and the
    // reading.
    ASSERT_EQ(qio_getPathPhysicalDirs(gone, "", 0, &dirs), 0);
    ASSERT_EQ(dirs.dirs.size(), 1u);
    std::filesystem::remove(tmp / "gone");
    const qio_FileSystemHandler* h = dirs.dirs[0]->pRoot->handler;
    qio_EntriesHandle e = h->openEntries(dirs.dirs[0]);
    ASSERT_NE(e, nullptr);
    alignas(char*) char buf[64];
    // The result is 1 with a null pointer in the first slot: a successful reading that holds only
    // the end marker. The buffer is aligned for char* because the pointers start at its front.
    EXPECT_EQ(h->readEntries(&e, buf, sizeof buf), 1);
    EXPECT_EQ(reinterpret_cast<char**>(buf)[0], nullptr);
    h->closeEntries(e);
    // The handler and the directory entry were reached through dirs, so it is released only after
    // the last use of them.
    qio_releasePhysicalDirs(&dirs);
    qio_closeDir(gone);
}

TEST_F(StdioHandlerTest, NativePathsLongerThanTheSystemLimitAreRefused)
{
    // Builds a directory chain whose native path passes PATH_MAX.
    std::string component(200, 'd');
    std::string rel;
    std::filesystem::path cwd = std::filesystem::current_path();
    // The chain is built by stepping into each new directory, since the system would refuse the
    // full path in one call. 22 parts of 201 bytes make 4422, above the Linux limit of 4096. The
    // working directory belongs to the whole process and is put back afterwards.
    std::filesystem::current_path(tmp.path());
    for (int i = 0; i < 22; ++i) {
        std::filesystem::create_directory(component);
        std::filesystem::current_path(component);
        rel += component + "/";
    }
    std::filesystem::current_path(cwd);
    ASSERT_NE(mountNative("/", tmp.path(), 0), nullptr);
    // The lookup that would pass the limit finds nothing; nothing is cut.
    errno = 0;
    // O_CREAT matters: a shortened path could create a file in the wrong place, while a null
    // result shows that none was opened.
    EXPECT_EQ(qio_open(root(), (rel + "f").c_str(), O_WRONLY | O_CREAT, 0644), nullptr);
    EXPECT_EQ(errno, ENOENT);
    // Directly at the handler the reason is the length.
    std::string shallow = rel.substr(0, 201 * 20);
    // 20 parts make 4020 bytes, and with the temporary directory's 20 and a slash 4041, still
    // under the limit. The 255-byte name below is legal by itself but takes the total to 4296.
    qio_DirHandle* d = qio_openDir(repo, shallow.c_str(), 0);
    ASSERT_NE(d, nullptr);
    qio_PhysicalDirs dirs;
    ASSERT_EQ(qio_getPathPhysicalDirs(d, "", 0, &dirs), 0);
    ASSERT_EQ(dirs.dirs.size(), 1u);
    std::string longName(255, 'n');
    errno = 0;
    EXPECT_EQ(dirs.dirs[0]->pRoot->handler->getDirEntry(dirs.dirs[0], longName.c_str()), nullptr);
    EXPECT_EQ(errno, ENAMETOOLONG);
    qio_releasePhysicalDirs(&dirs);
    qio_closeDir(d);
}

}  // namespace

}  // namespace stdio_handler_test
