// The file-system registry and the generic tree's directory readings.
#include <cerrno>

#include <gtest/gtest.h>

#include "core/qio/gphys.h"
#include "core/qio/handler.h"
#include "core/qio/qio.h"
#include "core/qio/stdio_handler.h"

namespace registry_test {

namespace {

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override { qio_init(); }
    void TearDown() override
    {
        qio_unregisterFileSystem(16);
        qio_unregisterFileSystem(17);
        qio_uninit();
    }
};

TEST_F(RegistryTest, RegistrationRules)
{
    EXPECT_EQ(qio_getFileSystemHandler(qio_FSTYPE_STDIO), &stdio_fileSystemHandler);
    EXPECT_STREQ(qio_getFileSystemInfo(qio_FSTYPE_ZIP)->name, "zip");

    qio_FileSystemHandler incomplete = stdio_fileSystemHandler;
    incomplete.openEntries = nullptr;
    errno = 0;
    EXPECT_EQ(qio_registerFileSystem(0, "bad", &incomplete), -1);
    EXPECT_EQ(errno, EINVAL);

    // The registry keeps the caller's table, so it must outlive the
    // registration (the fixture unregisters it after this body returns).
    static qio_FileSystemHandler other;
    other = stdio_fileSystemHandler;
    EXPECT_EQ(qio_registerFileSystem(2, "again", &other), 0);
    EXPECT_STREQ(qio_getFileSystemInfo(2)->name, "zip");
    EXPECT_EQ(qio_registerFileSystem(0, "first", &other), 16);
    EXPECT_EQ(qio_registerFileSystem(0, "second", &other), 17);

    EXPECT_EQ(qio_unregisterFileSystem(99), -1);
    EXPECT_EQ(errno, EINVAL);
    qio_getFileSystemInfo(17)->ref = 2;
    EXPECT_EQ(qio_unregisterFileSystem(17), -1);
    EXPECT_EQ(errno, EBUSY);
    qio_getFileSystemInfo(17)->ref = 1;
}

TEST_F(RegistryTest, InitSlotCanRefuseRegistration)
{
    qio_FileSystemHandler refusing = stdio_fileSystemHandler;
    refusing.init = [] { errno = EACCES; return -1; };
    EXPECT_EQ(qio_registerFileSystem(0, "refusing", &refusing), -1);
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(qio_getFileSystemInfo(16), nullptr);
}

// A part that starts and stops the library while the program already runs it
// (the team editor's tests, a tool) must not take the file systems away
// from the content that is still mounted.
TEST_F(RegistryTest, ANestedStartAndStopKeepsTheFileSystems)
{
    qio_init();
    qio_uninit();
    EXPECT_EQ(qio_getFileSystemHandler(qio_FSTYPE_STDIO), &stdio_fileSystemHandler);
    EXPECT_NE(qio_getFileSystemInfo(qio_FSTYPE_ZIP), nullptr);
}

TEST(RegistryStarts, TheLastStopRemovesTheFileSystemsAndAnExtraStopIsHarmless)
{
    qio_init();
    qio_init();
    qio_uninit();
    EXPECT_NE(qio_getFileSystemHandler(qio_FSTYPE_STDIO), nullptr);
    qio_uninit();
    EXPECT_EQ(qio_getFileSystemHandler(qio_FSTYPE_STDIO), nullptr);
    qio_uninit();  // one too many: nothing to remove, no count below zero
    qio_init();
    EXPECT_NE(qio_getFileSystemHandler(qio_FSTYPE_STDIO), nullptr);
    qio_uninit();
    EXPECT_EQ(qio_getFileSystemHandler(qio_FSTYPE_STDIO), nullptr);
}

TEST(DirEntryPacking, NamesFromTheBackPointersFromTheFront)
{
    alignas(char*) char buf[2048];
    std::string name(300, 'n');
    int count = 0;
    size_t used = 0;
    int stored = 0;
    while (qio_packDirEntry(buf, sizeof buf, &count, &used, name.c_str()))
        stored++;
    // 300 + 1 + one pointer each: six fit, and the end marker still fits.
    EXPECT_EQ(stored, 6);
    EXPECT_TRUE(qio_packDirEnd(buf, sizeof buf, &count, used));
    char** ptrs = reinterpret_cast<char**>(buf);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(std::string(ptrs[i]), name);
    EXPECT_EQ(ptrs[6], nullptr);

    // A name that alone does not fit an empty buffer.
    count = 0;
    used = 0;
    std::string huge(2048 - sizeof(char*), 'h');
    EXPECT_FALSE(qio_packDirEntry(buf, sizeof buf, &count, &used, huge.c_str()));
    std::string fits(2048 - sizeof(char*) - 1, 'f');
    EXPECT_TRUE(qio_packDirEntry(buf, sizeof buf, &count, &used, fits.c_str()));
}

}  // namespace

}  // namespace registry_test
