// Shared helpers of the qio tests: temporary native directories, a small zip
// archive writer for hand-made fixtures, and repository set-up.
#pragma once

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/qio/qio.h"

namespace qiotest {

// A fresh native directory, removed with everything in it at the end.
class TempDir {
public:
    TempDir()
    {
        // mkdtemp replaces the X's in place, so the template has to be a writable array. The
        // result points into that array and is copied to path_ before it goes out of scope.
        char tmpl[] = "/tmp/qio_test_XXXXXX";
        char* p = mkdtemp(tmpl);
        if (p)
            path_ = p;
    }
    ~TempDir()
    {
        // The error_code form reports failure without throwing, which a destructor must not do,
        // and a directory the test has already removed is no error.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    // A copy would remove the same directory a second time, while the other object still uses it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    // The slash is added here, so rel is given without a leading one.
    std::string operator/(const std::string& rel) const { return path_ + "/" + rel; }

private:
    std::string path_;
};

// Creates missing parent directories first, so tests can name nested paths at once. An existing
// file is replaced, and the stream closes on return, which makes the data visible to the next
// reader.
inline void WriteNative(const std::string& path, const std::string& data)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out << data;
}

inline bool NativeExists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// A missing file and an empty one both give an empty string; use NativeExists to tell them apart.
inline std::string ReadNative(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reads the whole file through qio in pieces of the given size.
inline std::string ReadAll(qio_Handle* h, size_t piece = 4096)
{
    std::string out;
    std::vector<char> buf(piece);
    for (;;) {
        // End of file and a read error both end the loop, and what was read before is still
        // returned.
        ssize_t n = qio_read(h, buf.data(), buf.size());
        if (n <= 0)
            break;
        out.append(buf.data(), static_cast<size_t>(n));
    }
    return out;
}

// Returns false only when the open fails; out is then unchanged and errno is still the one left by
// qio_open, which tests check.
inline bool ReadQio(qio_DirHandle* dir, const char* path, std::string* out)
{
    qio_Handle* h = qio_open(dir, path, O_RDONLY | O_BINARY, 0);
    if (!h)
        return false;
    *out = ReadAll(h);
    qio_close(h);
    return true;
}

// The same length and seed give the same bytes, so a test can compute the expected content again
// instead of keeping it.
inline std::string Pattern(size_t n, uint32_t seed = 1)
{
    std::string s(n, '\0');
    uint32_t x = seed;
    for (size_t i = 0; i < n; ++i) {
        // Unsigned arithmetic wraps modulo 2^32. With seed 1 the first x is 1103527590; its upper
        // half, 16838, leaves 8 modulo 18, which picks the space. The 18 counts the literal's
        // characters without its terminator.
        x = x * 1103515245u + 12345u;
        // Compressible but not trivial: words from a small alphabet.
        s[i] = static_cast<char>("abcdefgh ijklmnop\n"[(x >> 16) % 18]);
    }
    return s;
}

inline std::string RawDeflate(const std::string& data)
{
    z_stream s{};
    // Negative window bits give raw deflate data without the zlib header and trailer, as zip
    // members need. The zeroed stream selects zlib's default allocators.
    deflateInit2(&s, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // The bound depends on the chosen settings, so it is asked for after the initialisation. With
    // that much room a single deflate call can finish the stream.
    std::string out(deflateBound(&s, data.size()) + 16, '\0');
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    s.avail_in = static_cast<uInt>(data.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = static_cast<uInt>(out.size());
    deflate(&s, Z_FINISH);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

// Writes zip archives member by member, with control over every field the
// reader looks at.
class ZipWriter {
public:
    // The defaults describe a deflated regular file made on Unix. Tests change single fields
    // through the reference that add returns, before they call build.
    struct Member {
        std::string name;
        std::string data;
        // Only 8 compresses the data. Another value stores the bytes as they are but still goes
        // into the headers, so a test can claim any method.
        uint16_t method = 8;
        uint16_t flags = 0;
        uint8_t madeBy = 3;                    // Unix
        uint32_t external = 0100644u << 16;    // regular file 0644
        uint16_t dosTime = 0;
        // The year counts from 1980 and sits above four month bits and five day bits: 2048 + 96 +
        // 1 = 2145.
        uint16_t dosDate = (4 << 9) | (3 << 5) | 1;  // 1 March 1984
        std::string centralExtra;
        std::string localExtra;
        // Overrides written into the headers when set.
        int64_t compressedSizeOverride = -1;
        // A negative value means not set. The wider signed type leaves the whole 32-bit range,
        // zero included, free for overrides.
        int64_t uncompressedSizeOverride = -1;
        int64_t localOffsetOverride = -1;
        int64_t crcOverride = -1;
        // Sizes and checksum left zero in the local header (flag bit 3) and
        // written in a data descriptor after the data.
        bool dataDescriptor = false;
    };

    // The reference is valid only until the next add or addDir, which may move the vector's
    // elements.
    Member& add(const std::string& name, const std::string& data, uint16_t method = 8)
    {
        members_.push_back(Member{});
        Member& m = members_.back();
        m.name = name;
        m.data = data;
        m.method = method;
        return m;
    }

    Member& addDir(const std::string& name)
    {
        Member& m = add(name, "", 0);
        // The upper half holds the Unix mode of a directory, the low byte the DOS directory
        // attribute. The name is used as given, so a trailing slash is up to the caller.
        m.external = (040755u << 16) | 0x10;
        return m;
    }

    // Local headers and data go straight to out while the central records gather in a second
    // string, which is appended after the last member and followed by the end record. The members
    // are not changed, so it can be called again.
    std::string build(const std::string& comment = "", int entryCountOverride = -1) const
    {
        std::string out;
        std::string central;
        for (const Member& m : members_) {
            std::string payload = m.method == 8 ? RawDeflate(m.data) : m.data;
            // The checksum covers the uncompressed data, whatever the method.
            uint32_t crc = m.crcOverride >= 0 ? static_cast<uint32_t>(m.crcOverride)
                    : static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(m.data.data()),
                              static_cast<uInt>(m.data.size())));
            // Taken before the local header is written, so that it points at the signature. After
            // a first stored member with a one-letter name and 3 bytes of data, the second starts
            // at 30 + 1 + 3 = 34.
            uint32_t offset = static_cast<uint32_t>(out.size());
            uint32_t csize = m.compressedSizeOverride >= 0 ? static_cast<uint32_t>(m.compressedSizeOverride)
                                                           : static_cast<uint32_t>(payload.size());
            uint32_t usize = m.uncompressedSizeOverride >= 0 ? static_cast<uint32_t>(m.uncompressedSizeOverride)
                                                             : static_cast<uint32_t>(m.data.size());
            uint16_t flags = m.dataDescriptor ? static_cast<uint16_t>(m.flags | 8) : m.flags;
            Put32(out, 0x04034b50);
            Put16(out, 20);
            Put16(out, flags);
            Put16(out, m.method);
            Put16(out, m.dosTime);
            Put16(out, m.dosDate);
            Put32(out, m.dataDescriptor ? 0 : crc);
            Put32(out, m.dataDescriptor ? 0 : csize);
            Put32(out, m.dataDescriptor ? 0 : usize);
            Put16(out, static_cast<uint16_t>(m.name.size()));
            Put16(out, static_cast<uint16_t>(m.localExtra.size()));
            out += m.name;
            out += m.localExtra;
            out += payload;
            if (m.dataDescriptor) {
                Put32(out, 0x08074b50);
                Put32(out, crc);
                Put32(out, csize);
                Put32(out, usize);
            }

            Put32(central, 0x02014b50);
            // The high byte names the system that made the entry and so how the external
            // attributes are to be read; 3 gives 788.
            Put16(central, static_cast<uint16_t>((m.madeBy << 8) | 20));
            Put16(central, 20);
            Put16(central, flags);
            Put16(central, m.method);
            Put16(central, m.dosTime);
            Put16(central, m.dosDate);
            // The central record carries the real checksum and sizes even when the local header
            // has zeros.
            Put32(central, crc);
            Put32(central, csize);
            Put32(central, usize);
            Put16(central, static_cast<uint16_t>(m.name.size()));
            Put16(central, static_cast<uint16_t>(m.centralExtra.size()));
            Put16(central, 0);
            Put16(central, 0);
            Put16(central, 0);
            Put32(central, m.external);
            // Only the central record takes the override; the local header stays where it is.
            Put32(central, m.localOffsetOverride >= 0 ? static_cast<uint32_t>(m.localOffsetOverride) : offset);
            central += m.name;
            central += m.centralExtra;
        }
        // Must be read before central is appended, as the directory starts at this offset.
        uint32_t cdOffset = static_cast<uint32_t>(out.size());
        out += central;
        Put32(out, 0x06054b50);
        Put16(out, 0);
        Put16(out, 0);
        // Both counts in the end record take the override, so an archive can claim more or fewer
        // entries than it holds.
        uint16_t count = entryCountOverride >= 0 ? static_cast<uint16_t>(entryCountOverride)
                                                 : static_cast<uint16_t>(members_.size());
        Put16(out, count);
        Put16(out, count);
        Put32(out, static_cast<uint32_t>(central.size()));
        Put32(out, cdOffset);
        Put16(out, static_cast<uint16_t>(comment.size()));
        out += comment;
        return out;
    }

    static void Put16(std::string& s, uint16_t v)
    {
        // Zip fields are little-endian, low byte first, whatever the host's byte order.
        s += static_cast<char>(v & 0xFF);
        s += static_cast<char>(v >> 8);
    }
    static void Put32(std::string& s, uint32_t v)
    {
        Put16(s, static_cast<uint16_t>(v & 0xFFFF));
        Put16(s, static_cast<uint16_t>(v >> 16));
    }

private:
    std::vector<Member> members_;
};

// Starts the library and a repository for one test, and cleans up after it.
class QioTest : public ::testing::Test {
protected:
    // A derived fixture that overrides this must call it before it mounts anything, since the
    // mount helpers use repo.
    void SetUp() override
    {
        qio_init();
        repo = qio_createRepository(0);
    }
    void TearDown() override
    {
        // Handles go before the repository they belong to, and the library stops last.
        for (qio_DirHandle* d : dirs_)
            qio_closeDir(d);
        qio_destroyRepository(repo);
        qio_uninit();
    }

    qio_MountHandle* mountNative(const std::string& mountPoint, const std::string& nativePath, int flags)
    {
        return qio_mountDir(repo, mountPoint.c_str(), qio_FSTYPE_STDIO, nullptr, nullptr, nativePath.c_str(),
                nullptr, flags, nullptr);
    }

    // The archive is opened through a qio directory handle, so its native parent directory is
    // mounted at a helper path just for the call. For "zips/pack.zip" that is "zips", and the
    // archive is named "pack.zip".
    qio_MountHandle* mountZip(const std::string& mountPoint, const std::string& archiveNativePath, int flags = qio_MOUNT_RDONLY | qio_MOUNT_TOP)
    {
        std::filesystem::path p(archiveNativePath);
        qio_MountHandle* m = mountNative("/.zipsrc", p.parent_path().string(), qio_MOUNT_RDONLY | qio_MOUNT_BOTTOM);
        if (!m)
            return nullptr;
        qio_DirHandle* src = qio_openDir(repo, "/.zipsrc", 0);
        qio_MountHandle* zm = qio_mountDir(repo, mountPoint.c_str(), qio_FSTYPE_ZIP, src, p.filename().c_str(), "/",
                nullptr, flags, nullptr);
        // The clean-up calls may change errno, and callers need the value left by the zip mount.
        int savedErrno = errno;
        qio_closeDir(src);
        qio_unmount(m);
        errno = savedErrno;
        return zm;
    }

    // Each call opens a new handle, which the fixture closes in TearDown; a test must not close it
    // itself.
    qio_DirHandle* root()
    {
        qio_DirHandle* d = qio_openDir(repo, "/", 0);
        if (d)
            dirs_.push_back(d);
        return d;
    }

    qio_Repository* repo = nullptr;

private:
    std::vector<qio_DirHandle*> dirs_;
};

}  // namespace qiotest
