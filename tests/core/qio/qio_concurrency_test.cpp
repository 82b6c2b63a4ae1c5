// Several threads opening, stating and listing through one repository at
// once, each with its own directory handle, as the main thread writes
// screenshots while the game thread loads content and the stream task reads
// music. Run again under the thread sanitizer.
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "qio_fixtures.h"

namespace qio_concurrency_test {

namespace {

using qiotest::Pattern;
using qiotest::TempDir;
using qiotest::WriteNative;
using qiotest::ZipWriter;

constexpr int kThreads = 8;
constexpr int kRounds = 60;
constexpr int kFiles = 6;

std::string Name(int i) { return "f" + std::to_string(i) + ".dat"; }

class QioConcurrencyTest : public qiotest::QioTest {
protected:
    void SetUp() override
    {
        QioTest::SetUp();
        ZipWriter z;
        for (int i = 0; i < kFiles; ++i) {
            WriteNative(tmp / ("native/d/" + Name(i)), Pattern(3000 + i, i + 1));
            z.add("d/" + Name(i), Pattern(2000 + i, i + 11), i % 2 ? 0 : 8);
        }
        WriteNative(tmp / "zips/pack.zip", z.build());
        WriteNative(tmp / "extra/x.txt", "x");
        ASSERT_NE(mountNative("/native", tmp / "native", qio_MOUNT_RDONLY | qio_MOUNT_TOP), nullptr);
        ASSERT_NE(mountZip("/zip", tmp / "zips/pack.zip"), nullptr);
    }

    // Every thread does its own round of stats, opens and listings under
    // prefix; false at the first wrong answer.
    bool Work(const char* prefix, uint32_t seedBase, size_t sizeBase)
    {
        qio_DirHandle* dir = qio_openDir(repo, prefix, 0);
        if (!dir)
            return false;
        bool ok = true;
        for (int round = 0; round < kRounds && ok; ++round) {
            int i = round % kFiles;
            std::string path = "d/" + Name(i);
            struct stat st;
            ok = qio_stat(dir, path.c_str(), &st) == 0 && st.st_size == static_cast<off_t>(sizeBase + i);
            std::string data;
            ok = ok && qiotest::ReadQio(dir, path.c_str(), &data) && data == Pattern(sizeBase + i, seedBase + i);
            qio_DirList* list = qio_getDirList(dir, "d", ".dat", qio_MATCH_SUFFIX);
            ok = ok && list && list->numNames == kFiles;
            qio_freeDirList(list);
            ok = ok && qio_stat(dir, "d/missing", &st) == -1 && errno == ENOENT;
        }
        qio_closeDir(dir);
        return ok;
    }

    TempDir tmp;
};

TEST_F(QioConcurrencyTest, OpensStatsAndListingsFromManyThreads)
{
    std::atomic<int> good{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            bool ok = t % 2 ? Work("/native", 1, 3000) : Work("/zip", 11, 2000);
            if (ok)
                good++;
        });
    }
    for (std::thread& th : threads)
        th.join();
    EXPECT_EQ(good.load(), kThreads);
}

TEST_F(QioConcurrencyTest, MountingAndUnmountingWhileOthersOpen)
{
    // Each reader does a fixed amount of work, so that the test's length
    // does not hang on how the lock shares out between readers and writer.
    std::atomic<int> good{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads - 1; ++t) {
        threads.emplace_back([&, t] {
            bool ok = true;
            for (int pass = 0; pass < 3 && ok; ++pass)
                ok = t % 2 ? Work("/native", 1, 3000) : Work("/zip", 11, 2000);
            if (ok)
                good++;
        });
    }
    int mounted = 0;
    for (int round = 0; round < 20; ++round) {
        qio_MountHandle* m = mountNative(round % 2 ? "/extra" : "/native/d/more",
                tmp / "extra", qio_MOUNT_RDONLY | qio_MOUNT_TOP);
        if (m) {
            mounted++;
            qio_unmount(m);
        }
    }
    for (std::thread& th : threads)
        th.join();
    EXPECT_EQ(mounted, 20);
    EXPECT_EQ(good.load(), kThreads - 1);
}

}  // namespace

}  // namespace qio_concurrency_test
