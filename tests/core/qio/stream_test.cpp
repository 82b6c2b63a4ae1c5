// Buffered streams over qio files.
#include <cerrno>

#include <gtest/gtest.h>

#include "core/qio/handler.h"
#include "qio_fixtures.h"

namespace stream_test {

namespace {

using qiotest::NativeExists;
using qiotest::ReadNative;
using qiotest::TempDir;
using qiotest::WriteNative;

// Puts a writable directory above a read-only one at the same mount point, so the tests can see
// which layer a stream reads or writes.
class StreamTest : public qiotest::QioTest {
protected:
    void SetUp() override
    {
        QioTest::SetUp();
        WriteNative(ro / "lower.txt", "from below");
        ASSERT_NE(mountNative("/", ro.path(), qio_MOUNT_RDONLY | qio_MOUNT_TOP), nullptr);
        // Both mounts ask for the top, so the order counts: the later, writable one ends up above
        // the read-only one.
        ASSERT_NE(mountNative("/", rw.path(), qio_MOUNT_TOP), nullptr);
        // The base fixture owns this handle and closes it.
        dir = root();
    }
    TempDir ro, rw;
    qio_DirHandle* dir = nullptr;
};

TEST_F(StreamTest, ModeStrings)
{
    WriteNative(rw / "f", "abc");
    struct Case { const char* mode; int access; };
    // The plus sign counts straight after the r or after a b on either side. In "rx+" it follows
    // an unknown letter and has no effect, so the stream is read-only.
    const Case cases[] = {{"r", O_RDONLY}, {"rb", O_RDONLY}, {"r+b", O_RDWR}, {"rb+", O_RDWR},
                          {"r+", O_RDWR}, {"rt", O_RDONLY}, {"rx+", O_RDONLY}};
    for (const Case& c : cases) {
        qio_Stream* s = qio_fopen(dir, "f", c.mode);
        ASSERT_NE(s, nullptr) << c.mode;
        // The mask leaves only the access mode, so other open flags do not disturb the comparison.
        EXPECT_EQ(s->openFlags & O_ACCMODE, c.access) << c.mode;
        qio_fclose(s);
    }
    // A refused mode also prints a message, so the capture starts only now and the text can be
    // compared exactly.
    testing::internal::CaptureStderr();
    errno = 0;
    EXPECT_EQ(qio_fopen(dir, "f", "a"), nullptr);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Invalid mode string in call to qio_fopen().\n");
}

// Nothing is written, so the empty upper file comes from the open alone, and the file in the
// read-only layer must keep its text.
TEST_F(StreamTest, WriteModeOnALowerFileCreatesAnEmptyUpperFile)
{
    qio_Stream* s = qio_fopen(dir, "lower.txt", "w");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(qio_fclose(s), 0);
    EXPECT_EQ(ReadNative(rw / "lower.txt"), "");
    EXPECT_EQ(ReadNative(ro / "lower.txt"), "from below");
}

TEST_F(StreamTest, FgetsSplitsLongLines)
{
    WriteNative(rw / "digits", "0123456789\n");
    qio_Stream* s = qio_fopen(dir, "digits", "rb");
    ASSERT_NE(s, nullptr);
    // Room for five characters and the terminator, so the eleven bytes come back as "01234",
    // "56789" and the newline.
    char buf[6];
    ASSERT_NE(qio_fgets(buf, sizeof buf, s), nullptr);
    EXPECT_STREQ(buf, "01234");
    ASSERT_NE(qio_fgets(buf, sizeof buf, s), nullptr);
    EXPECT_STREQ(buf, "56789");
    ASSERT_NE(qio_fgets(buf, sizeof buf, s), nullptr);
    EXPECT_STREQ(buf, "\n");
    // Taking the last byte does not set the end-of-file status; only the next read, which finds
    // nothing, does.
    EXPECT_FALSE(qio_feof(s));
    EXPECT_EQ(qio_fgets(buf, sizeof buf, s), nullptr);
    EXPECT_TRUE(qio_feof(s));
    // A size of 1 leaves room for the terminator only, so the call succeeds with an empty string
    // even at the end of the file.
    EXPECT_EQ(qio_fgets(buf, 1, s), buf);
    EXPECT_STREQ(buf, "");
    // Seeking clears the end-of-file status.
    EXPECT_EQ(qio_fseek(s, 3, SEEK_SET), 0);
    EXPECT_FALSE(qio_feof(s));
    EXPECT_EQ(qio_fgetc(s), '3');
    EXPECT_EQ(qio_ftell(s), 4);
    // Returns the number of bytes put back. The position goes from 4 to 3, so the same digit is
    // read again.
    EXPECT_EQ(qio_unread(1, s), 1);
    EXPECT_EQ(qio_fgetc(s), '3');
    qio_fclose(s);
}

TEST_F(StreamTest, FreadCountsWholeItems)
{
    WriteNative(rw / "37", std::string(37, 'x'));
    qio_Stream* s = qio_fopen(dir, "37", "rb");
    ASSERT_NE(s, nullptr);
    // Reading one byte first leaves 36, partly used buffer included. That makes nine whole items
    // of 4, and the missing tenth sets the end-of-file status.
    char c = static_cast<char>(qio_fgetc(s));
    EXPECT_EQ(c, 'x');
    char buf[40];
    EXPECT_EQ(qio_fread(buf, 4, 10, s), 9u);  // 36 bytes left: one from the buffer
    EXPECT_TRUE(qio_feof(s));
    qio_fclose(s);
}

TEST_F(StreamTest, WritesAreBufferedUntilFlush)
{
    qio_Stream* s = qio_fopen(dir, "out", "wb");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(qio_fwrite("hello", 5, 1, s), 1u);
    // The position counts bytes still waiting in the buffer, while the native file, created by the
    // open, is still empty.
    EXPECT_EQ(qio_ftell(s), 5);
    EXPECT_EQ(ReadNative(rw / "out"), "");
    EXPECT_EQ(qio_fputs(" world", s), 0);
    // Success is 0 here, not the number of characters as with the C library's fprintf.
    EXPECT_EQ(qio_fprintf(s, " %d%c", 42, '!'), 0);
    EXPECT_EQ(qio_fputc('\n', s), '\n');
    EXPECT_EQ(qio_fflush(s), 0);
    EXPECT_EQ(ReadNative(rw / "out"), "hello world 42!\n");
    // A large write goes straight through after the buffer.
    std::string big(5000, 'b');
    EXPECT_EQ(qio_fputc('a', s), 'a');
    // No flush follows, yet the file must hold everything at the next check. The waiting 'a' has
    // to be written first, or the order would be wrong.
    EXPECT_EQ(qio_fwrite(big.data(), 1, big.size(), s), big.size());
    EXPECT_EQ(ReadNative(rw / "out"), "hello world 42!\na" + big);
    EXPECT_EQ(qio_fclose(s), 0);
}

TEST_F(StreamTest, ReadWriteStreamSwitchesThroughSeek)
{
    qio_Stream* s = qio_fopen(dir, "rw", "w+b");
    ASSERT_NE(s, nullptr);
    qio_fputs("0123456789", s);
    // The seek between writing and reading writes out the waiting digits, so that the next read
    // finds them in the file.
    ASSERT_EQ(qio_fseek(s, 2, SEEK_SET), 0);
    EXPECT_EQ(qio_fgetc(s), '2');
    // The read before may have buffered more than one byte. The seek sets the real position to 5,
    // so the X replaces the '5' and the length stays 10.
    ASSERT_EQ(qio_fseek(s, 5, SEEK_SET), 0);
    qio_fputc('X', s);
    ASSERT_EQ(qio_fseek(s, 0, SEEK_END), 0);
    EXPECT_EQ(qio_ftell(s), 10);
    EXPECT_EQ(qio_fclose(s), 0);
    EXPECT_EQ(ReadNative(rw / "rw"), "01234X6789");
}

// The stream accepts the byte although the file is open for reading only. The write is first tried
// at the close, which must pass on the error and leave the file as it was.
TEST_F(StreamTest, FcloseReportsAFailedFinalFlush)
{
    WriteNative(rw / "ro", "data");
    qio_Stream* s = qio_fopen(dir, "ro", "rb");
    ASSERT_NE(s, nullptr);
    // Output on a read-only descriptor stays pending until the close.
    EXPECT_EQ(qio_fputc('z', s), 'z');
    errno = 0;
    EXPECT_EQ(qio_fclose(s), -1);
    EXPECT_EQ(errno, EBADF);
    EXPECT_EQ(ReadNative(rw / "ro"), "data");
}

// The result is 1002 characters long and sized to fit. It belongs to the caller, who releases it
// with free.
TEST_F(StreamTest, FormatsLongText)
{
    std::string longText(1000, 'q');
    char* t = qio_asprintf("%s-%d", longText.c_str(), 7);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(std::string(t), longText + "-7");
    std::free(t);
}

}  // namespace

}  // namespace stream_test
