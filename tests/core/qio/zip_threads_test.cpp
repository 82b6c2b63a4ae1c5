// Two threads reading different members of one archive at the same time, as
// the audio stream task reads music while the game thread loads resources.
#include <thread>

#include <gtest/gtest.h>

#include "qio_fixtures.h"

namespace zip_threads_test {

namespace {

using qiotest::Pattern;
using qiotest::TempDir;
using qiotest::WriteNative;
using qiotest::ZipWriter;

class ZipThreadsTest : public qiotest::QioTest {
protected:
    TempDir tmp;
};

TEST_F(ZipThreadsTest, ConcurrentMemberReadsGetTheirOwnData)
{
    ZipWriter z;
    const std::string music = Pattern(600000, 21);
    const std::string stored = Pattern(400000, 22);
    z.add("music.ogg", music, 8);
    z.add("graphics.bin", stored, 0);
    WriteNative(tmp / "content.zip", z.build());
    ASSERT_NE(mountZip("/", tmp / "content.zip"), nullptr);
    qio_DirHandle* dir = root();

    qio_Handle* a = qio_open(dir, "music.ogg", O_RDONLY, 0);
    qio_Handle* b = qio_open(dir, "graphics.bin", O_RDONLY, 0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);

    // Small reads force many block fetches on each side, and each round
    // seeks back to re-read so the two threads keep interleaving.
    auto reader = [](qio_Handle* h, const std::string* want, size_t piece, bool* ok) {
        *ok = true;
        for (int round = 0; round < 3 && *ok; ++round) {
            if (qio_lseek(h, 0, SEEK_SET) != 0) {
                *ok = false;
                break;
            }
            std::string got = qiotest::ReadAll(h, piece);
            *ok = got == *want;
        }
    };
    bool okA = false, okB = false;
    std::thread ta(reader, a, &music, 777, &okA);
    std::thread tb(reader, b, &stored, 501, &okB);
    ta.join();
    tb.join();
    EXPECT_TRUE(okA);
    EXPECT_TRUE(okB);
    qio_close(a);
    qio_close(b);
}

}  // namespace

}  // namespace zip_threads_test
