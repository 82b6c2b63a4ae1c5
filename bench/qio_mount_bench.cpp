// Mounting an archive whose member names all share one value of the
// directory tables' string hash: the time should grow about linearly with
// the member count (4,096 / 8,192 / 16,384 names).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/qio/qio.h"

namespace {

// Low byte first, as zip fields are stored; Put32 builds on it with the low half first.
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

// An eight-character half written twice: the bytes cancel in the hash.
std::string CollidingName(int i)
{
    std::string half(8, 'a');
    // Writes i in base 26, lowest digit first: 27 gives bbaaaaaa, then doubled. Eight digits cover
    // more than the range of int, so different non-negative numbers give different names.
    for (int k = 0; k < 8; ++k, i /= 26)
        half[k] = static_cast<char>('a' + i % 26);
    return half + half;
}

// An archive of n empty stored members.
std::string Archive(int n)
{
    // Local headers and directory entries grow side by side in one pass, and the directory is
    // appended once its offset is known.
    std::string zip, central;
    for (int i = 0; i < n; ++i) {
        std::string name = CollidingName(i);
        // Taken before the header is appended, so it points at this member's start. A member takes
        // 30 + 16 = 46 bytes, so number 2 starts at 92.
        uint32_t offset = static_cast<uint32_t>(zip.size());
        Put32(zip, 0x04034b50);
        Put16(zip, 20);
        Put16(zip, 0);
        // Method 0 means stored; with no data, the checksum and both sizes are zero as well.
        Put16(zip, 0);
        Put32(zip, 0);
        Put32(zip, 0);
        Put32(zip, 0);
        Put32(zip, 0);
        Put16(zip, static_cast<unsigned>(name.size()));
        Put16(zip, 0);
        zip += name;
        Put32(central, 0x02014b50);
        Put16(central, (3 << 8) | 20);
        Put16(central, 20);
        Put16(central, 0);
        Put16(central, 0);
        Put32(central, 0);
        Put32(central, 0);
        Put32(central, 0);
        Put32(central, 0);
        Put16(central, static_cast<unsigned>(name.size()));
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0);
        Put32(central, 0100644u << 16);
        Put32(central, offset);
        central += name;
    }
    uint32_t cd = static_cast<uint32_t>(zip.size());
    zip += central;
    Put32(zip, 0x06054b50);
    Put16(zip, 0);
    Put16(zip, 0);
    // The count field has 16 bits, so n may not exceed 65,535; the largest run uses 16,384.
    Put16(zip, static_cast<unsigned>(n));
    Put16(zip, static_cast<unsigned>(n));
    Put32(zip, static_cast<uint32_t>(central.size()));
    Put32(zip, cd);
    Put16(zip, 0);
    return zip;
}

void BM_MountCollidingNames(benchmark::State& state)
{
    char tmpl[] = "/tmp/qio_mount_bench_XXXXXX";
    std::string dir = mkdtemp(tmpl);
    {
        // The inner scope closes the stream, so the whole archive is written out before the mount
        // reads it.
        std::ofstream out(dir + "/addon.zip", std::ios::binary);
        out << Archive(static_cast<int>(state.range(0)));
    }
    qio_init();
    qio_Repository* repo = qio_createRepository(0);
    qio_MountHandle* src = qio_mountDir(repo, "/src", qio_FSTYPE_STDIO, nullptr, nullptr, dir.c_str(), nullptr,
            qio_MOUNT_RDONLY, nullptr);
    qio_DirHandle* srcDir = qio_openDir(repo, "/src", 0);
    // Each pass times a mount together with its unmount, so the next one has to build its tables
    // afresh. The source directory stays mounted throughout.
    for (auto _ : state) {
        qio_MountHandle* m = qio_mountDir(repo, "/addon", qio_FSTYPE_ZIP, srcDir, "addon.zip", "/", nullptr,
                qio_MOUNT_RDONLY | qio_MOUNT_TOP, nullptr);
        if (!m) {
            state.SkipWithError("mount failed");
            // Leaves the loop rather than the function, so the cleanup below still runs.
            break;
        }
        qio_unmount(m);
    }
    // Taken down in the reverse order of setup, with the files removed last, when nothing is
    // mounted on them.
    qio_closeDir(srcDir);
    qio_unmount(src);
    qio_destroyRepository(repo);
    qio_uninit();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_MountCollidingNames)->Arg(4096)->Arg(8192)->Arg(16384)->Unit(benchmark::kMillisecond);

}  // namespace
