// Reading a 5 MB deflated zip member through qio in 4 KiB reads, against
// inflating the same bytes with zlib directly, and one backward seek in it.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/qio/qio.h"

namespace {

constexpr size_t kMemberSize = 5 * 1024 * 1024;
// The member is an exact multiple of this: 1280 pieces.
constexpr size_t kPiece = 4096;

// Writes the low byte first, as zip fields need on any host: 0x4b50 becomes the bytes 50 4B, the
// letters PK.
void Put16(std::string& s, unsigned v)
{
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& s, uint32_t v)
{
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}

// Text-like data that deflates to about a third.
std::string MemberData()
{
    std::string s(kMemberSize, '\0');
    // A fixed start value gives the same bytes on every run, so timings stay comparable.
    uint32_t x = 12345;
    for (size_t i = 0; i < s.size(); ++i) {
        x = x * 1103515245u + 12345u;
        // The upper bits are used because the low bits of such a generator repeat after short
        // periods. The modulus 21 is the number of characters in the string, so its terminating
        // zero is never picked.
        s[i] = "etaoin shrdlu cmfwyp\n"[(x >> 16) % 21];
    }
    return s;
}

std::string RawDeflate(const std::string& data)
{
    z_stream z{};
    // The negative window size leaves out the zlib header and trailer, which is the form a zip
    // member holds. BM_ZlibDirectInflate must pass the same -15.
    deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // With deflateBound's worst-case size the single Z_FINISH call can complete the stream; the
    // string is then cut to the bytes really written.
    std::string out(deflateBound(&z, data.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// One archive with one deflated member, mounted for the whole run.
struct Fixture {
    std::string dir;
    // Kept after the archive is written, as the direct zlib benchmark inflates it from memory.
    std::string compressed;
    qio_Repository* repo = nullptr;
    qio_DirHandle* root = nullptr;

    Fixture()
    {
        char tmpl[] = "/tmp/qio_bench_XXXXXX";
        dir = mkdtemp(tmpl);
        // Static because the exit handler captures nothing and runs long after the constructor. It
        // is constructed before the handler is registered, so it is destroyed only after the
        // handler has run.
        static std::string cleanupDir;
        cleanupDir = dir;
        std::atexit([] {
            std::remove((cleanupDir + "/content.zip").c_str());
            ::rmdir(cleanupDir.c_str());
        });
        std::string data = MemberData();
        compressed = RawDeflate(data);
        std::string name = "music.bin";
        std::string zip;
        Put32(zip, 0x04034b50);
        Put16(zip, 20);
        Put16(zip, 0);
        // Method 8 is deflate. The checksum and both sizes are known by now, so they go straight
        // into the header, and the flags above stay zero.
        Put16(zip, 8);
        Put32(zip, 0);
        // The checksum covers the uncompressed data, not the deflated bytes.
        Put32(zip, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()))));
        Put32(zip, static_cast<uint32_t>(compressed.size()));
        Put32(zip, static_cast<uint32_t>(data.size()));
        Put16(zip, static_cast<unsigned>(name.size()));
        Put16(zip, 0);
        zip += name;
        zip += compressed;
        // Taken before the directory is appended, so it is the directory's offset in the file,
        // which the end record needs.
        uint32_t cd = static_cast<uint32_t>(zip.size());
        Put32(zip, 0x02014b50);
        Put16(zip, (3 << 8) | 20);
        Put16(zip, 20);
        Put16(zip, 0);
        Put16(zip, 8);
        Put32(zip, 0);
        Put32(zip, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()))));
        Put32(zip, static_cast<uint32_t>(compressed.size()));
        Put32(zip, static_cast<uint32_t>(data.size()));
        Put16(zip, static_cast<unsigned>(name.size()));
        Put16(zip, 0);
        Put16(zip, 0);
        Put16(zip, 0);
        Put16(zip, 0);
        // The upper half carries the Unix mode of a regular file, matching the 3 for Unix in the
        // version field above.
        Put32(zip, 0100644u << 16);
        // The local header's offset: zero, since the only member starts the file.
        Put32(zip, 0);
        zip += name;
        // Must be computed before the end record is appended, or that record would be counted in.
        uint32_t cdSize = static_cast<uint32_t>(zip.size()) - cd;
        Put32(zip, 0x06054b50);
        // One 32-bit zero fills two 16-bit disk number fields.
        Put32(zip, 0);
        Put16(zip, 1);
        Put16(zip, 1);
        Put32(zip, cdSize);
        Put32(zip, cd);
        Put16(zip, 0);
        FILE* f = std::fopen((dir + "/content.zip").c_str(), "wb");
        std::fwrite(zip.data(), 1, zip.size(), f);
        // Closing flushes the archive to disk, which has to happen before it is mounted.
        std::fclose(f);

        qio_init();
        repo = qio_createRepository(0);
        // Mounting takes two steps: the real directory first, then the archive, which is reached
        // through a handle on that directory. The root is opened last, when the archive's contents
        // are already in place.
        qio_mountDir(repo, "src", qio_FSTYPE_STDIO, nullptr, nullptr, dir.c_str(), nullptr, qio_MOUNT_RDONLY, nullptr);
        qio_DirHandle* src = qio_openDir(repo, "src", 0);
        qio_mountDir(repo, "/", qio_FSTYPE_ZIP, src, "content.zip", "/", nullptr, qio_MOUNT_RDONLY | qio_MOUNT_TOP, nullptr);
        qio_closeDir(src);
        root = qio_openDir(repo, "/", 0);
    }
};

Fixture& Get()
{
    // Built on first use and kept until the process ends, so the benchmarks share one archive.
    // Each calls this before its loop, which keeps the setup out of the timing.
    static Fixture* f = new Fixture();
    return *f;
}

void BM_QioSequentialRead(benchmark::State& state)
{
    Fixture& f = Get();
    std::vector<char> buf(kPiece);
    for (auto _ : state) {
        qio_Handle* h = qio_open(f.root, "music.bin", O_RDONLY, 0);
        size_t total = 0;
        ssize_t n;
        // The loop ends both at the end of the member and on a read error; the total tells them
        // apart.
        while ((n = qio_read(h, buf.data(), buf.size())) > 0)
            total += static_cast<size_t>(n);
        qio_close(h);
        if (total != kMemberSize)
            state.SkipWithError("short read");
        benchmark::DoNotOptimize(buf.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kMemberSize));
}
BENCHMARK(BM_QioSequentialRead)->Unit(benchmark::kMillisecond);

// The same member inflated by zlib straight from memory into 4 KiB pieces:
// the floor for the qio read above.
void BM_ZlibDirectInflate(benchmark::State& state)
{
    Fixture& f = Get();
    std::vector<char> buf(kPiece);
    for (auto _ : state) {
        z_stream z{};
        inflateInit2(&z, -15);
        z.next_in = reinterpret_cast<Bytef*>(f.compressed.data());
        z.avail_in = static_cast<uInt>(f.compressed.size());
        size_t total = 0;
        int r = Z_OK;
        // The input pointer is set once and zlib advances it, while the output piece is reused
        // each round. The last round returns Z_STREAM_END, and its possibly partial piece is still
        // counted.
        while (r == Z_OK) {
            z.next_out = reinterpret_cast<Bytef*>(buf.data());
            z.avail_out = kPiece;
            r = inflate(&z, Z_SYNC_FLUSH);
            total += kPiece - z.avail_out;
        }
        inflateEnd(&z);
        if (total != kMemberSize)
            state.SkipWithError("short inflate");
        benchmark::DoNotOptimize(buf.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kMemberSize));
}
BENCHMARK(BM_ZlibDirectInflate)->Unit(benchmark::kMillisecond);

// One backward seek from the end to the middle: re-inflates 2.5 MB.
void BM_QioBackwardSeek(benchmark::State& state)
{
    Fixture& f = Get();
    // One handle serves all passes, so opening the member is not timed.
    qio_Handle* h = qio_open(f.root, "music.bin", O_RDONLY, 0);
    for (auto _ : state) {
        state.PauseTiming();
        // The timed seek leaves the position in the middle, so it is moved back to the end,
        // untimed, to make the next seek a backward one again.
        qio_lseek(h, 0, SEEK_END);
        state.ResumeTiming();
        off_t pos = qio_lseek(h, kMemberSize / 2, SEEK_SET);
        benchmark::DoNotOptimize(pos);
    }
    qio_close(h);
}
BENCHMARK(BM_QioBackwardSeek)->Unit(benchmark::kMillisecond);

// A backward seek of 4 KiB near the start, as a decoder re-reading a header.
void BM_QioShortBackwardSeek(benchmark::State& state)
{
    Fixture& f = Get();
    qio_Handle* h = qio_open(f.root, "music.bin", O_RDONLY, 0);
    for (auto _ : state) {
        state.PauseTiming();
        // Returns to 8192 untimed, so the timed step is always the one from 8192 back to 4096.
        qio_lseek(h, 8192, SEEK_SET);
        state.ResumeTiming();
        off_t pos = qio_lseek(h, 4096, SEEK_SET);
        benchmark::DoNotOptimize(pos);
    }
    qio_close(h);
}
BENCHMARK(BM_QioShortBackwardSeek)->Unit(benchmark::kMicrosecond);

}  // namespace
