/*
 * Checks the window of buffered data that a file block keeps over an open file: where it lies,
 * which bytes it hands out and how often it has to read. The fixture opens a 200000-byte file
 * through a read-only mount and swaps the handler table of its root for a copy whose read function
 * counts calls before passing them on. The tests open blocks on that one handle and compare the
 * bytes they get with the data kept in memory. The old table has to be saved before the swap and
 * put back before the handle is closed.
 */
#include "core/qio/file_block.h"

#include <gtest/gtest.h>

#include "core/qio/handler.h"
#include "qio_fixtures.h"

namespace file_block_test {

namespace {

// Counts the reads that reach the file system under a block.
class FileBlockTest : public qiotest::QioTest {
protected:
    void SetUp() override
    {
        QioTest::SetUp();
        data = qiotest::Pattern(200000);
        qiotest::WriteNative(tmp / "data.bin", data);
        ASSERT_NE(mountNative("/", tmp.path(), qio_MOUNT_RDONLY), nullptr);
        handle = qio_open(root(), "data.bin", O_RDONLY, 0);
        ASSERT_NE(handle, nullptr);
        realRead = handle->root->handler->read;
        // Copies the whole table so that only read is replaced and the other operations keep
        // working as before.
        countingHandler = *handle->root->handler;
        countingHandler.read = &CountingRead;
        savedHandler = handle->root->handler;
        handle->root->handler = &countingHandler;
        // The counter is static and keeps its value between tests. Resetting it last also leaves
        // out reads made while opening.
        reads = 0;
    }
    void TearDown() override
    {
        // The counting table is a member of the fixture, so the root would point at a dead object
        // if this were not undone.
        handle->root->handler = savedHandler;
        qio_close(handle);
        QioTest::TearDown();
    }

    static ssize_t CountingRead(qio_Handle* h, void* buf, size_t n)
    {
        reads++;
        return realRead(h, buf, n);
    }

    qiotest::TempDir tmp;
    std::string data;
    qio_Handle* handle = nullptr;
    qio_FileSystemHandler countingHandler{};
    const qio_FileSystemHandler* savedHandler = nullptr;
    // Static because the handler entry is a plain function pointer, which has no way to reach the
    // fixture object.
    static inline ssize_t (*realRead)(qio_Handle*, void*, size_t) = nullptr;
    static inline int reads = 0;
};

TEST_F(FileBlockTest, GetBufferAtTheEndOfTheRange)
{
    FileBlock* b = FileBlock_open(handle);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->size, data.size());
    const char* p;
    EXPECT_EQ(FileBlock_getBuffer(b, data.size(), 10, &p), 0);
    // Starts 4 bytes before the end and asks for 10: the result is the count that is really there,
    // not an error.
    ASSERT_EQ(FileBlock_getBuffer(b, data.size() - 4, 10, &p), 4);
    EXPECT_EQ(std::string(p, 4), data.substr(data.size() - 4));
    FileBlock_close(b);
}

TEST_F(FileBlockTest, ForwardHintServesSmallRequestsFromOneWindow)
{
    FileBlock* b = FileBlock_open(handle);
    FileBlock_setUsageHint(b, FileBlock_HINT_FORWARD, 65536);
    const char* p;
    size_t off = 0;
    // Stops at offset 65504, after 1424 requests of 46 bytes; the 32 bytes left in the window are
    // too few for another.
    while (off + 46 <= 65536) {
        ASSERT_EQ(FileBlock_getBuffer(b, off, 46, &p), 46);
        ASSERT_EQ(std::memcmp(p, data.data() + off, 46), 0);
        off += 46;
    }
    EXPECT_EQ(reads, 1);
    // This one crosses the window's end.
    ASSERT_EQ(FileBlock_getBuffer(b, off, 46, &p), 46);
    EXPECT_EQ(std::memcmp(p, data.data() + off, 46), 0);
    EXPECT_EQ(reads, 2);
    FileBlock_close(b);
}

TEST_F(FileBlockTest, WindowPlacementFollowsTheHint)
{
    struct Case { int hint; size_t offset; size_t wantStart; size_t wantEnd; };
    // With a window of 1000 and a request of 10, "around" puts half of the spare 990 bytes in
    // front: 5000 - 495 = 4505. At offset 100 that would be negative, so the window starts at 0
    // and keeps its full length. Near the end of the file it is cut at 200000.
    const Case cases[] = {
        {FileBlock_HINT_NONE, 5000, 5000, 5010},
        {FileBlock_HINT_FORWARD, 5000, 5000, 5000 + 1000},
        {FileBlock_HINT_BACKWARD, 5000, 5010 - 1000, 5010},
        {FileBlock_HINT_AROUND, 5000, 5000 - 495, 5000 - 495 + 1000},
        {FileBlock_HINT_AROUND, 100, 0, 1000},
        {FileBlock_HINT_FORWARD, 199500, 199500, 200000},
    };
    for (const Case& c : cases) {
        // A new block for each case, so that no window left by the one before can satisfy the
        // request.
        FileBlock* b = FileBlock_open(handle);
        FileBlock_setUsageHint(b, c.hint, 1000);
        const char* p;
        ASSERT_EQ(FileBlock_getBuffer(b, c.offset, 10, &p), 10);
        EXPECT_EQ(std::memcmp(p, data.data() + c.offset, 10), 0);
        EXPECT_EQ(b->bufOffset, c.wantStart) << "hint " << c.hint;
        EXPECT_EQ(b->bufOffset + b->bufFill, c.wantEnd) << "hint " << c.hint;
        FileBlock_close(b);
    }
}

TEST_F(FileBlockTest, CopyTakesTheBufferedPartAndReadsTheRest)
{
    FileBlock* b = FileBlock_openPart(handle, 1000, 50000);
    FileBlock_setUsageHint(b, FileBlock_HINT_FORWARD, 4096);
    const char* p;
    ASSERT_EQ(FileBlock_getBuffer(b, 0, 10, &p), 10);
    EXPECT_EQ(reads, 1);
    std::string out(10000, '\0');
    // The window holds offsets 0 to 4096, so 96 bytes come from it and the other 9904 from a
    // single further read. Offsets count from the start of the part, hence 5000 in the file.
    ASSERT_EQ(FileBlock_copy(b, 4000, out.data(), out.size()), 10000);
    EXPECT_EQ(out, data.substr(5000, 10000));
    EXPECT_EQ(reads, 2);
    // Past the end of the range: only what the range holds.
    EXPECT_EQ(FileBlock_copy(b, 49990, out.data(), 100), 10);
    EXPECT_EQ(FileBlock_copy(b, 50000, out.data(), 100), 0);
    FileBlock_close(b);
}

}  // namespace

}  // namespace file_block_test
