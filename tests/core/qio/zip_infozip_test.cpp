// The zip handler on archives made by the Info-ZIP zip tool at run time.
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "qio_fixtures.h"

namespace zip_infozip_test {

namespace {

using qiotest::Pattern;
using qiotest::ReadQio;
using qiotest::TempDir;
using qiotest::WriteNative;

// Each test gets a fresh source tree in src, while archives go to the separate out directory, so
// zip does not meet its own output while walking the tree.
class InfoZipTest : public qiotest::QioTest {
protected:
    void SetUp() override
    {
        QioTest::SetUp();
        // GTEST_SKIP returns from SetUp and marks the test skipped, so the test body does not run
        // and the tree below is not built.
        if (::access("/usr/bin/zip", X_OK) != 0)
            GTEST_SKIP() << "the zip tool is not installed";
        big = Pattern(300000, 11);
        WriteNative(src / "text/readme.txt", "Hello from Info-ZIP\n");
        WriteNative(src / "text/big.bin", big);
        WriteNative(src / "stored/tiny", "tiny");
        std::filesystem::create_directories(src / "emptydir");
        ::chmod((src / "stored/tiny").c_str(), 0600);
    }

    // Runs zip inside the source directory; true on success.
    bool zip(const std::string& args)
    {
        // The cd makes member names relative to src, such as text/readme.txt, which is the form
        // the tests look up. Output is discarded, so only the exit status tells of a failure.
        std::string cmd = "cd '" + src.path() + "' && /usr/bin/zip -q " + args + " >/dev/null 2>&1";
        return std::system(cmd.c_str()) == 0;
    }

    TempDir src, out;
    std::string big;
};

TEST_F(InfoZipTest, DeflatedStoredDirectoriesAndComment)
{
    std::string archive = out / "pack.zip";
    ASSERT_TRUE(zip("-r '" + archive + "' text emptydir"));
    // A second run on the same archive adds to it, and -0 stores without compression, so one
    // archive ends up with both kinds of member.
    ASSERT_TRUE(zip("-0 -r '" + archive + "' stored"));
    std::string comment = "archive comment line\n";
    // The doubled backslash leaves the newline escape for the shell's printf to expand, and -z
    // takes the comment from standard input. The comment follows the end record, which therefore
    // no longer closes the file.
    std::string cmd = "printf '" + std::string("archive comment line\\n") + "' | /usr/bin/zip -q -z '" + archive + "' >/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);

    ASSERT_NE(mountZip("/", archive), nullptr);
    std::string text;
    ASSERT_TRUE(ReadQio(root(), "text/readme.txt", &text));
    EXPECT_EQ(text, "Hello from Info-ZIP\n");
    ASSERT_TRUE(ReadQio(root(), "text/big.bin", &text));
    EXPECT_EQ(text, big);
    ASSERT_TRUE(ReadQio(root(), "stored/tiny", &text));
    EXPECT_EQ(text, "tiny");

    struct stat st;
    ASSERT_EQ(qio_stat(root(), "stored/tiny", &st), 0);
    EXPECT_EQ(st.st_mode, static_cast<mode_t>(S_IFREG | 0600));
    EXPECT_EQ(st.st_size, 4);
    struct stat native;
    ASSERT_EQ(::stat((src / "stored/tiny").c_str(), &native), 0);
    // DOS times keep two-second steps in local time; the extended
    // timestamp field carries the exact time.
    EXPECT_EQ(st.st_mtime, native.st_mtime);
    ASSERT_EQ(qio_stat(root(), "emptydir", &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    qio_DirList* list = qio_getDirList(root(), "", "", qio_MATCH_PREFIX);
    ASSERT_NE(list, nullptr);
    std::vector<std::string> names(list->names, list->names + list->numNames);
    EXPECT_EQ(names, (std::vector<std::string>{"emptydir", "stored", "text"}));
    qio_freeDirList(list);
}

TEST_F(InfoZipTest, SeeksInsideALargeDeflatedMember)
{
    std::string archive = out / "big.zip";
    ASSERT_TRUE(zip("-9 '" + archive + "' text/big.bin"));
    ASSERT_NE(mountZip("/", archive), nullptr);
    qio_Handle* h = qio_open(root(), "text/big.bin", O_RDONLY, 0);
    ASSERT_NE(h, nullptr);
    // Backward and forward jumps are mixed because deflated data cannot be entered at an arbitrary
    // byte. 299990 plus the 10 bytes read is exactly the size of 300000, so that read must still
    // be full.
    const off_t offsets[] = {250000, 70000, 0, 299990, 131072};
    for (off_t off : offsets) {
        ASSERT_EQ(qio_lseek(h, off, SEEK_SET), off);
        char buf[10];
        ssize_t n = qio_read(h, buf, sizeof buf);
        ASSERT_EQ(n, 10);
        EXPECT_EQ(std::string(buf, 10), big.substr(static_cast<size_t>(off), 10)) << off;
    }
    qio_close(h);
}

}  // namespace

}  // namespace zip_infozip_test
