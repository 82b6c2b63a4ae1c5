// The qio debug shell, driven through files for input and output.
#include "core/qio/debug_shell.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "qio_fixtures.h"

namespace debug_shell_test {

namespace {

using qiotest::NativeExists;
using qiotest::ReadNative;
using qiotest::TempDir;
using qiotest::WriteNative;
using qiotest::ZipWriter;

// Returns all that was written to the stream. It rewinds and reads back, so the stream must be
// open for both, as those from tmpfile are. Appending by count keeps NUL bytes.
std::string Slurp(FILE* f)
{
    std::fflush(f);
    std::rewind(f);
    std::string s;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        s.append(buf, n);
    return s;
}

class DebugShellTest : public qiotest::QioTest {
protected:
    void SetUp() override
    {
        QioTest::SetUp();
        WriteNative(data / "readme.txt", "read me\n");
        WriteNative(data / "sub/one", "1");
        WriteNative(data / "sub/two", "2");
        ASSERT_NE(mountNative("/", data.path(), qio_MOUNT_TOP), nullptr);
    }

    // Runs the shell on the given input; output and errors come back.
    void run(const std::string& input)
    {
        // Fresh files for each call, and output and errors are replaced, so a test may run two
        // sessions and check each by itself.
        FILE* in = std::tmpfile();
        FILE* out = std::tmpfile();
        FILE* err = std::tmpfile();
        std::fputs(input.c_str(), in);
        // Writing left the position at the end of the input; without this the shell would meet end
        // of file at once.
        std::rewind(in);
        qio_debugShellOn(repo, in, out, err);
        output = Slurp(out);
        errors = Slurp(err);
        std::fclose(in);
        std::fclose(out);
        std::fclose(err);
    }

    TempDir data;
    std::string output, errors;
};

// A name that doesn't exist lists nothing and is no error. For "/sub/two" only the last component
// is printed.
TEST_F(DebugShellTest, ListsDirectoriesAndNames)
{
    run("ls\nls *\nls readme.txt\nls nothing\nls sub/\nls /sub/two\n");
    EXPECT_EQ(output, "readme.txt\nsub\nreadme.txt\nsub\nreadme.txt\none\ntwo\ntwo\n");
    EXPECT_EQ(errors, "");
}

// Looks for fragments of the output because stat also prints an owner and times that vary from run
// to run.
TEST_F(DebugShellTest, CatCdPwdAndStat)
{
    run("cat readme.txt\ncd sub\npwd\ncat two\nstat /readme.txt\ncd nowhere\n");
    EXPECT_NE(output.find("read me\n[8 bytes]\n"), std::string::npos) << output;
    EXPECT_NE(output.find("[]sub"), std::string::npos);
    EXPECT_NE(output.find("2[1 bytes]\n"), std::string::npos);
    EXPECT_NE(output.find("size 8 bytes\nuid "), std::string::npos);
    EXPECT_NE(output.find("last status change: "), std::string::npos);
    EXPECT_EQ(errors, "Could not access new dir: No such file or directory\n");
}

// The errors belong, in order, to the second writetest, "rm gone", "bogus" and the bare "rm". The
// last "ls" would print readme.txt, so the exact output also shows that exit ends the session.
TEST_F(DebugShellTest, FileCommandsAndTheirErrors)
{
    run("writetest w.txt\nwritetest w.txt\nmkdir d\nmv w.txt d/w.txt\nrm d/w.txt\nrmdir d\nrm gone\n"
        "mem\nbogus\nrm\nexit\nls\n");
    EXPECT_FALSE(NativeExists(data / "d"));
    EXPECT_EQ(output, "Memory debugging not compiled in.\n");
    EXPECT_EQ(errors,
            "Could not open file: File exists\n"
            "Could not remove file: No such file or directory\n"
            "Invalid command.\n"
            "Invalid number of arguments.\n");
}

TEST_F(DebugShellTest, WriteTestWritesFourteenBytes)
{
    run("writetest hello\n");
    // The text has 13 characters and a NUL follows it; the explicit length keeps that NUL in the
    // expected string.
    EXPECT_EQ(ReadNative(data / "hello"), std::string("Hello world!\n\0", 14));
}

TEST_F(DebugShellTest, FwriteTestExercisesTheStreams)
{
    run("fwritetest f\n");
    EXPECT_EQ(errors, "");
    EXPECT_EQ(output,
            "1: [01234]\n2: [56789]\n3: [\n]\n4: [0123A]\n5: [56789]\n6: [\n]\n");
    std::string want = "01234B6789\n0123A56789\n";
    // Cuts the 22 characters to 18, so the second line ends after "0123A56" and the 2000 letters
    // follow directly, 2018 bytes in all.
    want.resize(18);
    want += std::string(2000, 'Q');
    EXPECT_EQ(ReadNative(data / "f"), want);
}

TEST_F(DebugShellTest, LastLineWithoutLineFeedIsRejected)
{
    run("ls readme.txt");
    EXPECT_EQ(output, "");
    EXPECT_EQ(errors, "Too long command line.\n");
    // The overlong line gives one error and is dropped up to its line feed, so the command after
    // it still runs.
    run(std::string(1500, 'x') + "\nls readme.txt\n");
    EXPECT_EQ(output, "readme.txt\n");
    EXPECT_EQ(errors, "Too long command line.\n");
}

TEST_F(DebugShellTest, MountListsTheMounts)
{
    run("mount\n");
    EXPECT_EQ(output, "???:" + data.path().substr(1) + " on / type stdio (rw)\n");
}

TEST_F(DebugShellTest, ExecShowsNativePathsAndRefuses)
{
    ZipWriter z;
    z.add("inside.txt", "zipped", 8);
    TempDir archives, scratch;
    WriteNative(archives / "p.zip", z.build());
    ASSERT_NE(mountZip("pack", archives / "p.zip"), nullptr);
    ASSERT_NE(mountNative("tmp", scratch.path(), qio_MOUNT_TOP), nullptr);
    // The zip member has no native path, so a copy under the "tmp" mount stands in for it.
    // readme.txt is already native and is named in place, and the missing name is passed on
    // unchanged.
    run("exec /bin/cat pack/inside.txt readme.txt missing\n");
    std::string prefix = "Executing: /bin/cat " + scratch.path() + "/";
    ASSERT_EQ(output.compare(0, prefix.size(), prefix), 0) << output;
    std::string rest = output.substr(prefix.size());
    // An eight-digit hexadecimal directory, the copy, then the native file.
    EXPECT_EQ(rest.substr(8), "/inside.txt " + data.path() + "/readme.txt missing\n");
    EXPECT_EQ(errors, "Cannot execute: not supported on this platform.\n");
    // The copy and its directory are gone again although the command was refused.
    EXPECT_TRUE(std::filesystem::is_empty(scratch.path()));
}

}  // namespace

}  // namespace debug_shell_test
