// The zip handler on hand-made archives: members, directories, seeking,
// status, and every kind of bad archive.
#include <algorithm>
#include <cerrno>
#include <filesystem>

#include <gtest/gtest.h>

#include "core/qio/zip_handler.h"
#include "qio_fixtures.h"

namespace zip_handler_test {

namespace {

using qiotest::Pattern;
using qiotest::ReadAll;
using qiotest::ReadQio;
using qiotest::TempDir;
using qiotest::WriteNative;
using qiotest::ZipWriter;

// Fixture for the archive tests: a test describes members with ZipWriter, turns them into bytes
// with build(), and mounts those bytes at "/" to reach them through the ordinary qio calls on
// root(). Bad archives go through mountCapturing, which also hands back the handler's messages.
class ZipTest : public qiotest::QioTest {
protected:
    // Writes the archive and mounts it at "/"; the mount handle or null.
    qio_MountHandle* mountArchive(const std::string& bytes)
    {
        // The archive has the same file name in every test, and the CRC test relies on it when it
        // looks for 'a.zip' in the error message.
        WriteNative(tmp / "a.zip", bytes);
        return mountZip("/", tmp / "a.zip");
    }

    // Mounts and returns what the handler printed.
    std::string mountCapturing(const std::string& bytes, qio_MountHandle** out)
    {
        testing::internal::CaptureStderr();
        *out = mountArchive(bytes);
        // Fetching the captured text does file work of its own that may change errno, so the value
        // left by the mount is put back for the caller to check.
        int savedErrno = errno;
        std::string err = testing::internal::GetCapturedStderr();
        errno = savedErrno;
        return err;
    }

    // Returns the names in a directory, in the order the library gives them. The empty prefix
    // matches every name. A failed listing gives an empty vector, the same as an empty directory,
    // so tests compare against the names they expect.
    std::vector<std::string> list(const char* path)
    {
        qio_DirList* l = qio_getDirList(root(), path, "", qio_MATCH_PREFIX);
        std::vector<std::string> names;
        if (l)
            names.assign(l->names, l->names + l->numNames);
        qio_freeDirList(l);
        return names;
    }

    TempDir tmp;
};

// Method 0 stores the bytes as they are and 8 deflates them. The empty member is deflated too, so
// a stream that yields no bytes must read as a plain end of file and not as an error.
TEST_F(ZipTest, ReadsStoredAndDeflatedMembers)
{
    ZipWriter z;
    std::string big = Pattern(200000);
    z.add("stored.txt", "plain bytes", 0);
    z.add("dir/deflated.txt", big, 8);
    z.add("empty", "", 8);
    ASSERT_NE(mountArchive(z.build()), nullptr);
    std::string text;
    ASSERT_TRUE(ReadQio(root(), "stored.txt", &text));
    EXPECT_EQ(text, "plain bytes");
    ASSERT_TRUE(ReadQio(root(), "dir/deflated.txt", &text));
    EXPECT_EQ(text, big);
    ASSERT_TRUE(ReadQio(root(), "empty", &text));
    EXPECT_EQ(text, "");
    // The listing comes back sorted, not in the order of adding, and "dir" appears although the
    // archive has no entry for it.
    EXPECT_EQ(list(""), (std::vector<std::string>{"dir", "empty", "stored.txt"}));
    EXPECT_EQ(list("dir"), (std::vector<std::string>{"deflated.txt"}));
}

TEST_F(ZipTest, StatReportsEntryFieldsAndImplicitDirectories)
{
    ZipWriter z;
    // A DOS time packs hours from bit 11, minutes from bit 5 and seconds halved in the low bits,
    // so 13:14:30 stores 15 for the seconds. Odd seconds can't be expressed.
    z.add("a/b.txt", "12345", 8).dosTime = (13 << 11) | (14 << 5) | (30 / 2);
    z.addDir("d/");
    ASSERT_NE(mountArchive(z.build()), nullptr);
    struct stat st;
    ASSERT_EQ(qio_stat(root(), "a/b.txt", &st), 0);
    EXPECT_EQ(st.st_mode, static_cast<mode_t>(S_IFREG | 0644));
    EXPECT_EQ(st.st_size, 5);
    // The date is the writer's default, 1 March 1984, whose midnight is 446947200; the time adds
    // 46800 + 840 + 30 = 47670 seconds.
    EXPECT_EQ(st.st_mtime, 446947200 + 13 * 3600 + 14 * 60 + 30);
    ASSERT_EQ(qio_stat(root(), "a", &st), 0);
    // "a" exists only because "a/b.txt" needs it, so its mode is the handler's own choice, while
    // "d" has an entry and takes its mode from there.
    EXPECT_EQ(st.st_mode, static_cast<mode_t>(S_IFDIR | 0767));
    ASSERT_EQ(qio_stat(root(), "d", &st), 0);
    EXPECT_EQ(st.st_mode, static_cast<mode_t>(S_IFDIR | 0755));
    qio_Handle* h = qio_open(root(), "a/b.txt", O_RDONLY, 0);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(qio_fstat(h, &st), 0);
    EXPECT_EQ(st.st_size, 5);
    EXPECT_EQ(st.st_atime, st.st_mtime);  // filled from the modification time
    qio_close(h);
}

// Little-endian extra-field record: id, size, data.
std::string Extra(uint16_t id, const std::string& data)
{
    std::string out;
    ZipWriter::Put16(out, id);
    // The size counts the data alone, without the four bytes of id and size. Five bytes under id
    // 0x5455 therefore start with 55 54 05 00.
    ZipWriter::Put16(out, static_cast<uint16_t>(data.size()));
    return out + data;
}

std::string Le16(uint16_t v)
{
    std::string s;
    ZipWriter::Put16(s, v);
    return s;
}

std::string Le32(uint32_t v)
{
    std::string s;
    ZipWriter::Put32(s, v);
    return s;
}

// A zip member has two headers, each with its own extra field. The central one is read at mount
// time and answers qio_stat; the local one sits in front of the data and can replace times and
// owners once the member is open. Each case gives the two copies different values, so the expected
// numbers show which copy won.
TEST_F(ZipTest, ExtraFieldsOfTheCentralAndLocalHeaders)
{
    struct Case {
        const char* name;
        std::string central;
        std::string local;
        mode_t mode;
        uid_t uid;
        gid_t gid;
        time_t atime;          // after the local header was read
        time_t mtimeCentral;   // from stat, before any open
        time_t mtimeLocal;     // from fstat of the open member
    };
    // Midnight of the writer's default date, expected wherever no extra field supplies a time.
    const time_t dos = 446947200;
    // In "ut" the flag byte 3 announces two times, but the central copy carries just the first, so
    // a reader must go by the record's size as well as its flags. In "ux" and "pk" the access time
    // comes before the modification time. Where a record gives no access time, as in "other", the
    // modification time stands in for it: 5 for both.
    const Case cases[] = {
        // Extended timestamp: the central copy has the modification time only;
        // the local one may add the access time after it.
        {"ut", Extra(0x5455, std::string("\x03", 1) + Le32(1000)),
         Extra(0x5455, std::string("\x03", 1) + Le32(2000) + Le32(3000)), S_IFREG | 0644, 0, 0, 3000, 1000, 2000},
        // Info-ZIP Unix (old): times in both, owner and group only locally.
        {"ux", Extra(0x5855, Le32(10) + Le32(20) + Le16(7) + Le16(8)),
         Extra(0x5855, Le32(30) + Le32(40) + Le16(501) + Le16(502)), S_IFREG | 0644, 501, 502, 30, 20, 40},
        // PKWARE Unix: the same layout under another id.
        {"pk", Extra(0x000D, Le32(11) + Le32(21)), "", S_IFREG | 0644, 0, 0, 11, 21, 21},
        // Info-ZIP Unix (new) owner and group are read from the local header only.
        {"Ux", Extra(0x7855, Le16(9) + Le16(9)), Extra(0x7855, Le16(1234) + Le16(4321)),
         S_IFREG | 0644, 1234, 4321, dos, dos, dos},
        // ASi Unix: the mode is checked, not taken; owner and group are taken.
        {"asi", Extra(0x756E, Le32(0) + Le16(S_IFDIR | 0700) + Le32(0) + Le16(77) + Le16(88)), "",
         S_IFREG | 0644, 77, 88, dos, dos, dos},
        // Unknown records are passed over.
        {"other", Extra(0xCAFE, "junk") + Extra(0x5455, std::string("\x01", 1) + Le32(5)), Extra(0xBEEF, ""),
         S_IFREG | 0644, 0, 0, 5, 5, 5},
    };
    ZipWriter z;
    for (const Case& c : cases) {
        ZipWriter::Member& m = z.add(c.name, "data", 8);
        m.centralExtra = c.central;
        m.localExtra = c.local;
    }
    ASSERT_NE(mountArchive(z.build()), nullptr);
    for (const Case& c : cases) {
        struct stat st;
        // The stat has to come before the open, as it is meant to see the central values: 1000 for
        // "ut", which turns into 2000 once the local header is read.
        ASSERT_EQ(qio_stat(root(), c.name, &st), 0) << c.name;
        EXPECT_EQ(st.st_mode, c.mode) << c.name;
        EXPECT_EQ(st.st_mtime, c.mtimeCentral) << c.name;
        qio_Handle* h = qio_open(root(), c.name, O_RDONLY, 0);
        ASSERT_NE(h, nullptr) << c.name;
        // Reading the data first makes sure the local header has been used, since the start of the
        // data can only be worked out from the lengths it holds.
        EXPECT_EQ(ReadAll(h), "data") << c.name;
        ASSERT_EQ(qio_fstat(h, &st), 0) << c.name;
        EXPECT_EQ(st.st_mode, c.mode) << c.name;
        EXPECT_EQ(st.st_uid, c.uid) << c.name;
        EXPECT_EQ(st.st_gid, c.gid) << c.name;
        EXPECT_EQ(st.st_atime, c.atime) << c.name;
        EXPECT_EQ(st.st_mtime, c.mtimeLocal) << c.name;
        // None of the cases expects a separate change time; it follows the modification time.
        EXPECT_EQ(st.st_ctime, c.mtimeLocal) << c.name;
        qio_close(h);
    }
}

// With a data descriptor the sizes follow the data, so a reader can't count on the local header
// for them. The stored member depends on this most: its bytes carry no end mark, and only the
// central size says to stop after 12. A deflate stream marks its own end.
TEST_F(ZipTest, DataDescriptorMembersUseTheCentralSizes)
{
    ZipWriter z;
    std::string big = Pattern(90000, 5);
    z.add("deflated", big, 8).dataDescriptor = true;
    z.add("stored", "stored bytes", 0).dataDescriptor = true;
    z.add("after", "next member", 8);
    ASSERT_NE(mountArchive(z.build()), nullptr);
    std::string text;
    ASSERT_TRUE(ReadQio(root(), "deflated", &text));
    EXPECT_EQ(text, big);
    ASSERT_TRUE(ReadQio(root(), "stored", &text));
    EXPECT_EQ(text, "stored bytes");
    ASSERT_TRUE(ReadQio(root(), "after", &text));
    EXPECT_EQ(text, "next member");
}

// The upper meaning of a member's external attributes depends on the system named in madeBy. For
// 0, 11 and 14 the low bits count: 0x01 removes the write permissions and 0x10 makes a directory,
// so 0x11 gives 0555. For 3 the mode is the high 16 bits. System 7 falls back to a regular file
// with 0644.
TEST_F(ZipTest, ModesFromTheMakingSystem)
{
    struct Case { uint8_t madeBy; uint32_t external; mode_t want; };
    const Case cases[] = {
        {0, 0, S_IFREG | 0666},
        {0, 0x20, S_IFREG | 0666},
        {0, 0x21, S_IFREG | 0444},
        {11, 0x10, S_IFDIR | 0777},
        {14, 0x11, S_IFDIR | 0555},
        {3, 0100600u << 16, S_IFREG | 0600},
        {7, 0, S_IFREG | 0644},
    };
    ZipWriter z;
    for (size_t i = 0; i < std::size(cases); ++i) {
        ZipWriter::Member& m = z.add(std::string("m").append(std::to_string(i)), "x", 0);
        m.madeBy = cases[i].madeBy;
        m.external = cases[i].external;
    }
    qio_MountHandle* mh;
    std::string err = mountCapturing(z.build(), &mh);
    ASSERT_NE(mh, nullptr);
    // The capture spans the whole mount, so one warning from any of the seven members satisfies
    // this.
    EXPECT_NE(err.find("Warning: file created by unknown OS.\n"), std::string::npos);
    for (size_t i = 0; i < std::size(cases); ++i) {
        struct stat st;
        std::string name = std::string("m").append(std::to_string(i));
        ASSERT_EQ(qio_stat(root(), name.c_str(), &st), 0) << i;
        EXPECT_EQ(st.st_mode, cases[i].want) << i;
    }
}

// A DOS date packs years since 1980 from bit 9, the month from bit 5 and the day in the low bits.
// The cases take the first representable day, both sides of a leap day, the last two-second step
// of a year, and a month of 15, which fits the four-bit field but names no month.
TEST_F(ZipTest, ConvertsDosTimes)
{
    struct Case { uint16_t date; uint16_t time; time_t want; };
    // The last value counts five years with the two leap days of 1980 and 1984, then the 334 days
    // before December: 1 December 1985. The second and third differ by 86400 seconds, which holds
    // only if February 1984 has 29 days.
    const Case cases[] = {
        {(0 << 9) | (1 << 5) | 1, 0, 315532800},                     // 1 January 1980
        {(4 << 9) | (3 << 5) | 1, 0, 446947200},                     // 1 March 1984
        {(4 << 9) | (2 << 5) | 29, 0, 446947200 - 86400},            // 29 February 1984
        {(45 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29, 1767225598},  // 31 December 2025 23:59:58
        {(5 << 9) | (15 << 5) | 1, 0, 315532800 + 86400LL * (5 * 365 + 2 + 334)},  // bad month counts as December
    };
    for (const Case& c : cases)
        EXPECT_EQ(qio_dosTimeToUnix(c.date, c.time), c.want) << c.date;
}

// A deflate stream can only be decoded forwards, so going back means starting again from the
// member's first byte, and going forward means decoding and dropping what lies between. The reads
// after each seek compare real bytes, because a right return value alone wouldn't show that the
// stream is at that place.
TEST_F(ZipTest, SeekingADeflatedMemberBackwardsReinflates)
{
    ZipWriter z;
    std::string data = Pattern(300000, 7);
    z.add("f", data, 8);
    ASSERT_NE(mountArchive(z.build()), nullptr);
    qio_Handle* h = qio_open(root(), "f", O_RDONLY, 0);
    ASSERT_NE(h, nullptr);
    // Going to the end first puts the following seek to 10 behind the current position and forces
    // the restart.
    EXPECT_EQ(qio_lseek(h, 0, SEEK_END), 300000);
    char buf[16];
    EXPECT_EQ(qio_read(h, buf, sizeof buf), 0);
    EXPECT_EQ(qio_lseek(h, 10, SEEK_SET), 10);
    ASSERT_EQ(qio_read(h, buf, 10), 10);
    EXPECT_EQ(std::string(buf, 10), data.substr(10, 10));
    // The read of 10 bytes at 10 left the position at 20, and 20 + 100000 is 100020.
    EXPECT_EQ(qio_lseek(h, 100000, SEEK_CUR), 100020);
    ASSERT_EQ(qio_read(h, buf, 16), 16);
    EXPECT_EQ(std::string(buf, 16), data.substr(100020, 16));
    // Targets outside the member are clamped to its ends and don't fail: -5 becomes 0, and ten
    // past the end becomes 300000.
    EXPECT_EQ(qio_lseek(h, -5, SEEK_SET), 0);
    EXPECT_EQ(qio_lseek(h, 10, SEEK_END), 300000);
    qio_close(h);
}

TEST_F(ZipTest, SeekingAStoredMember)
{
    ZipWriter z;
    z.add("s", "0123456789", 0);
    ASSERT_NE(mountArchive(z.build()), nullptr);
    qio_Handle* h = qio_open(root(), "s", O_RDONLY, 0);
    ASSERT_NE(h, nullptr);
    // Three before the end of ten bytes is 7, which leaves "789" to read.
    EXPECT_EQ(qio_lseek(h, -3, SEEK_END), 7);
    EXPECT_EQ(ReadAll(h), "789");
    EXPECT_EQ(qio_lseek(h, 2, SEEK_SET), 2);
    // Eight bytes come back although 3 is passed, so the 3 doesn't limit the total; it makes the
    // member arrive in small pieces.
    EXPECT_EQ(ReadAll(h, 3), "23456789");
    qio_close(h);
}

TEST_F(ZipTest, EmptyArchiveAndLongComments)
{
    // An archive without members is just an end record, and it must mount as an empty directory
    // instead of being refused.
    ZipWriter empty;
    ASSERT_NE(mountArchive(empty.build()), nullptr);
    EXPECT_TRUE(list("").empty());

    ZipWriter z;
    z.add("f", "found", 8);
    // 65535 is the longest comment a 16-bit length can state. It pushes the 22-byte end record to
    // 65557 bytes before the end of the file, the furthest back that the search has to look.
    qio_MountHandle* mh = mountArchive(z.build(std::string(65535, 'c')));
    ASSERT_NE(mh, nullptr);
    std::string text;
    ASSERT_TRUE(ReadQio(root(), "f", &text));
    EXPECT_EQ(text, "found");
}

// Junk after the archive acts like a comment that the end record doesn't mention, so the record
// has to be found by searching backwards. With 65535 bytes of junk it is still within reach; one
// byte more puts it outside and the mount fails with EIO.
TEST_F(ZipTest, EndRecordTooFarFromTheEndIsNotFound)
{
    ZipWriter z;
    z.add("f", "x", 8);
    qio_MountHandle* mh;
    std::string err = mountCapturing(z.build() + std::string(65536, 'j'), &mh);
    EXPECT_EQ(mh, nullptr);
    EXPECT_EQ(errno, EIO);
    EXPECT_NE(err.find("Error: Zip file corrupt; could not find 'end-of-central-directory record'.\n"), std::string::npos);
    err = mountCapturing(z.build() + std::string(65535, 'j'), &mh);
    EXPECT_NE(mh, nullptr) << err;
}

TEST_F(ZipTest, DirectoryOnlyImpliedByAMember)
{
    ZipWriter z;
    z.add("a/b.txt", "b", 8);
    // The same directory twice draws a warning but must not give two names in the listing.
    z.addDir("d/");
    z.addDir("d/");
    qio_MountHandle* mh;
    std::string err = mountCapturing(z.build(), &mh);
    ASSERT_NE(mh, nullptr);
    EXPECT_NE(err.find("Warning: 'd/' is present more than once in the zip file. The last entry will be used.\n"),
            std::string::npos);
    EXPECT_EQ(list(""), (std::vector<std::string>{"a", "d"}));
}

// One row of the table below: how to make an archive and what mounting it should do.
struct BadArchive {
    const char* what;
    // Called when the row's turn comes, so each row gets a writer of its own.
    std::function<std::string()> build;
    int err;                 // 0: the mount succeeds
    const char* message;     // expected on standard error (a part of it)
};

TEST_F(ZipTest, RefusesOrSkipsBadArchives)
{
    // Makes a builder for an archive with an intact "good" member and a "bad" one that the given
    // edit spoils. The edit works on the writer's record of the member before build() runs, so the
    // spoiled value ends up in the finished headers.
    auto withMember = [](auto edit) {
        // The edit is captured by copy because the returned builder runs long after this call has
        // ended.
        return [edit] {
            ZipWriter z;
            z.add("good", "good data", 8);
            edit(z.add("bad", "bad data", 8));
            return z.build();
        };
    };
    auto cdOffsetPatched = [](uint32_t value) {
        ZipWriter z;
        z.add("f", "x", 8);
        std::string s = z.build();
        // Without a comment the end record is the last 22 bytes, and the offset of the central
        // directory is stored 16 bytes into it, low byte first.
        size_t p = s.size() - 22 + 16;
        for (int i = 0; i < 4; ++i)
            s[p + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
        return s;
    };
    // Faults that leave the directory unreadable refuse the whole mount; those confined to one
    // member skip it with a warning and the mount succeeds. The two count rows differ in what
    // follows the single entry: 22 bytes of end record are too few for a 46-byte directory header,
    // while a 40-byte comment leaves 62, enough to read one and find that it isn't a header. Hence
    // EINVAL for one and EIO for the other.
    const BadArchive cases[] = {
        {"too short", [] { return std::string("PK\5\6"); }, EIO, "could not find 'end-of-central-directory record'"},
        {"no end record", [] { return std::string(1000, 'x'); }, EIO, "could not find"},
        {"zip64 count", [] { ZipWriter z; return z.build("", 0xFFFF); }, ENOSYS, "Error: Zip64 .zip files are not supported.\n"},
        {"count beyond directory", [] { ZipWriter z; z.add("f", "x"); return z.build("", 2); }, EINVAL,
         "Error: Bad file format for .zip file.\n"},
        {"count beyond directory with a comment", [] { ZipWriter z; z.add("f", "x"); return z.build(std::string(40, 'c'), 2); },
         EIO, "Error: Premature end of central directory.\n"},
        {"directory past the end", [=] { return cdOffsetPatched(0x7FFFFFF0); }, EINVAL,
         "Error: Bad file format for .zip file.\n"},
        {"directory offset off by one", [=] { return cdOffsetPatched(1); }, EIO, "Premature end"},
        {"truncated in the directory", [] {
             ZipWriter z; z.add("f", "x"); z.add("g", "y");
             std::string s = z.build();
             // Takes 50 bytes from the end of the directory and keeps the 22-byte end record,
             // which still describes the directory at its full length.
             return s.substr(0, s.size() - 22 - 50) + s.substr(s.size() - 22);
         }, EINVAL, "Bad file format"},
        {"unsupported method", withMember([](ZipWriter::Member& m) { m.method = 12; }), 0,
         "Warning: File 'bad' is compressed with unsupported method 12 - skipped.\n"},
        {"encrypted", withMember([](ZipWriter::Member& m) { m.flags = 1; }), 0,
         "Warning: Skipping encrypted file 'bad'\n"},
        {"zip64 sizes", withMember([](ZipWriter::Member& m) { m.compressedSizeOverride = 0xFFFFFFFFu; }), 0,
         "Warning: Skipping Zip64 file 'bad'\n"},
        {"zip64 offset", withMember([](ZipWriter::Member& m) { m.localOffsetOverride = 0x80000000u; }), 0,
         "Warning: Skipping Zip64 file 'bad'\n"},
        {"name ending in slash", withMember([](ZipWriter::Member& m) { m.name = "bad/"; }), 0,
         "Warning: 'bad/' is not a valid file name - skipped.\n"},
        {"not a file", withMember([](ZipWriter::Member& m) { m.external = 0120777u << 16; }), 0,
         "Warning: 'bad' is not a regular file, nor a directory - skipped.\n"},
        {"extra field runs over", withMember([](ZipWriter::Member& m) { m.centralExtra = std::string("\x55\x54\x09\x00\x01", 5); }),
         EINVAL, "Bad file format"},
        {"extra field with a device mode", withMember([](ZipWriter::Member& m) {
             // The record is 14 bytes, the 0x0E of its header: four bytes, then the mode, then
             // four, two and two. The mode is stored low byte first, so 0x00 0x20 reads as 0x2000.
             std::string d(14, '\0');
             d[4] = 0x00; d[5] = 0x20;   // character device
             m.centralExtra = std::string("\x6E\x75\x0E\x00", 4) + d;
         }), 0, "Warning: Skipping 'bad'; not a regular file, nor a directory.\n"},
        {"dot component", withMember([](ZipWriter::Member& m) { m.name = "x/../bad"; }), 0,
         "Warning: file 'x/../bad' has an invalid path - skipped.\n"},
        {"path too deep", [] {
             // 65 directories and the file are refused; the 63 directories of
             // DeepButBoundedPathsMount are accepted.
             std::string deep;
             for (int i = 0; i < 65; ++i)
                 deep += "d/";
             ZipWriter z; z.add(deep + "f", "x"); return z.build();
         }, 0, "has an invalid path - skipped.\n"},
        {"file in the way", [] {
             // Members are taken in archive order, so the file "a" must be added first to be in
             // the way of "a/b". The next two rows depend on order in the same manner.
             ZipWriter z; z.add("a", "file"); z.add("a/b", "below a file"); return z.build();
         }, 0, "Warning: A component to 'a/b' is not a directory - file skipped.\n"},
        {"directory under a file", [] {
             ZipWriter z; z.add("a", "file"); z.addDir("a/d/"); return z.build();
         }, 0, "Warning: A component of 'a/d/' is not a directory - file skipped.\n"},
        {"file over a directory", [] {
             ZipWriter z; z.addDir("a/"); z.add("a", "file"); return z.build();
         }, 0, "Warning: 'a' already exists as a dir - skipped.\n"},
    };
    for (const BadArchive& c : cases) {
        qio_MountHandle* mh;
        std::string err = mountCapturing(c.build(), &mh);
        // Copied at once, since the checks and the unmount that follow may change errno.
        int e = errno;
        if (c.err == 0) {
            ASSERT_NE(mh, nullptr) << c.what << ": " << err;
            // Takes the archive off "/" again so that the next row is mounted on a clean root.
            qio_unmount(mh);
        } else {
            EXPECT_EQ(mh, nullptr) << c.what;
            EXPECT_EQ(e, c.err) << c.what;
        }
        EXPECT_NE(err.find(c.message), std::string::npos) << c.what << ": " << err;
    }
}

TEST_F(ZipTest, DeepButBoundedPathsMount)
{
    std::string deep;
    // 63 directories and the file make 64 components, in a path of 127 characters.
    for (int i = 0; i < 63; ++i)
        deep += "d/";
    ZipWriter z;
    z.add(deep + "f", "deep");
    ASSERT_NE(mountArchive(z.build()), nullptr);
    std::string text;
    ASSERT_TRUE(ReadQio(root(), (deep + "f").c_str(), &text));
    EXPECT_EQ(text, "deep");
}

TEST_F(ZipTest, SkippedMembersLeaveTheRestReadable)
{
    ZipWriter z;
    z.add("good", "good data", 8);
    z.add("bad", "bad data", 8).method = 12;
    qio_MountHandle* mh;
    mountCapturing(z.build(), &mh);
    ASSERT_NE(mh, nullptr);
    std::string text;
    ASSERT_TRUE(ReadQio(root(), "good", &text));
    EXPECT_EQ(text, "good data");
    // A skipped member is simply absent: opening it gives ENOENT, not an error about its
    // compression method.
    EXPECT_FALSE(ReadQio(root(), "bad", &text));
    EXPECT_EQ(errno, ENOENT);
}

// Places the bad name between two sound members. "good" shows that entries taken earlier survive,
// and "dir/after" that the scan goes on from the right place after a skip.
TEST_F(ZipTest, BadMemberNamesSkipOnlyThatMember)
{
    std::string deep;
    for (int i = 0; i < 65; ++i)
        deep += "d/";
    struct Case { const char* what; std::string name; bool dir; };
    // The two rows below "good" clash with the file of that name, which is added before them. The
    // others have components that are not allowed or too many of them.
    const Case cases[] = {
        {"dot-dot component", "x/../bad", false},
        {"dot component", "x/./bad", false},
        {"empty component", "x//bad", false},
        {"path too deep", deep + "f", false},
        {"below a file", "good/bad", false},
        {"directory below a file", "good/sub/", true},
        {"directory with a dot-dot", "y/../z/", true},
    };
    for (const Case& c : cases) {
        ZipWriter z;
        z.add("good", "good data", 8);
        if (c.dir)
            z.addDir(c.name);
        else
            z.add(c.name, "bad data", 8);
        z.add("dir/after", "after data", 0);
        qio_MountHandle* mh;
        std::string err = mountCapturing(z.build(), &mh);
        ASSERT_NE(mh, nullptr) << c.what;
        // The wording differs between the kinds of bad name, but each message has this word in it.
        EXPECT_NE(err.find("skipped"), std::string::npos) << c.what << ": " << err;
        std::string text;
        EXPECT_TRUE(ReadQio(root(), "good", &text) && text == "good data") << c.what;
        EXPECT_TRUE(ReadQio(root(), "dir/after", &text) && text == "after data") << c.what;
        qio_unmount(mh);
    }
}

// The checksum covers the whole member and is known only after its last byte. Earlier reads
// therefore succeed, and the one that would deliver the final bytes fails in their place.
TEST_F(ZipTest, MembersFailingTheirCrcFailTheLastRead)
{
    const std::string data = Pattern(70000, 5);
    ZipWriter z;
    z.add("stored", data, 0);
    // The data is intact here and the recorded checksum is wrong, the reverse of the stored
    // member, whose data is changed after the archive is built.
    z.add("deflated", data, 8).crcOverride = 0x12345678;
    z.add("good", data, 8);
    z.add("good-stored", data, 0);
    std::string bytes = z.build();
    // Flip one byte in the middle of the stored member's data.
    size_t at = bytes.find("stored") + 6 + 35000;
    // Flipping a bit guarantees a different byte, whatever the pattern holds there. The search
    // finds the name in the local header, as that comes first in the archive, and the data starts
    // after its six letters.
    bytes[at] = static_cast<char>(bytes[at] ^ 0x40);
    ASSERT_NE(mountArchive(bytes), nullptr);

    struct Case { const char* name; bool bad; size_t piece; };
    // In pieces of 4096 a bad member gives 17 full reads, 69632 bytes, before the last 368 fail.
    // With a 100000-byte buffer the first read is also the last, so nothing is delivered.
    const Case cases[] = {
        {"stored", true, 4096}, {"stored", true, 100000}, {"deflated", true, 4096}, {"deflated", true, 100000},
        {"good", false, 4096}, {"good-stored", false, 999},
    };
    for (const Case& c : cases) {
        qio_Handle* h = qio_open(root(), c.name, O_RDONLY, 0);
        ASSERT_NE(h, nullptr) << c.name;
        testing::internal::CaptureStderr();
        std::vector<char> buf(c.piece);
        ssize_t n;
        size_t total = 0;
        while ((n = qio_read(h, buf.data(), buf.size())) > 0)
            total += static_cast<size_t>(n);
        int e = errno;
        std::string err = testing::internal::GetCapturedStderr();
        if (c.bad) {
            EXPECT_EQ(n, -1) << c.name;
            EXPECT_EQ(e, EIO) << c.name;
            // The final piece must not be handed over and then reported as bad; its bytes are
            // missing from the total.
            EXPECT_LT(total, data.size()) << c.name;
            EXPECT_NE(err.find(std::string("'") + c.name + "' of 'a.zip'"), std::string::npos) << c.name << ": " << err;
            // Reading again at the end still fails.
            EXPECT_EQ(qio_read(h, buf.data(), buf.size()), -1) << c.name;
        } else {
            EXPECT_EQ(n, 0) << c.name;
            EXPECT_EQ(total, data.size()) << c.name;
        }
        qio_close(h);
    }
    // Seeking about and reading to the end of a good member passes the check.
    qio_Handle* h = qio_open(root(), "good", O_RDONLY, 0);
    ASSERT_NE(h, nullptr);
    std::vector<char> buf(80000);
    // Goes forward and then back, so the member is decoded from its start a second time. The
    // checksum has to start afresh as well, or the bytes passed over twice would spoil it and the
    // 69990 bytes would not be returned.
    ASSERT_EQ(qio_lseek(h, 50000, SEEK_SET), 50000);
    ASSERT_EQ(qio_lseek(h, 10, SEEK_SET), 10);
    EXPECT_EQ(qio_read(h, buf.data(), buf.size()), static_cast<ssize_t>(data.size() - 10));
    qio_close(h);
    // A stored member read after a seek past its corruption cannot be checked
    // and reads as it is.
    h = qio_open(root(), "stored", O_RDONLY, 0);
    ASSERT_NE(h, nullptr);
    // The changed byte is at 35000, before this position, so it isn't among the 30000 bytes read.
    ASSERT_EQ(qio_lseek(h, 40000, SEEK_SET), 40000);
    EXPECT_EQ(qio_read(h, buf.data(), buf.size()), static_cast<ssize_t>(data.size() - 40000));
    qio_close(h);
}

TEST_F(ZipTest, MemberDataRunningIntoTheCentralDirectoryFailsToRead)
{
    ZipWriter z;
    z.add("first", "first data", 0);
    ZipWriter::Member& huge = z.add("huge", "real data", 0);
    // Just under 0xFFFFFFFF, the value that marks a Zip64 member, so the entry isn't skipped at
    // mount time and the impossible size comes up only when it is read. Both sizes agree, as they
    // should for stored data.
    huge.compressedSizeOverride = 0xFFFFFFF0u;
    huge.uncompressedSizeOverride = 0xFFFFFFF0u;
    // 5000 bytes of input cannot need 100000 compressed, so this range also runs beyond the
    // member's data.
    z.add("deflated", Pattern(5000, 9), 8).compressedSizeOverride = 100000;
    ASSERT_NE(mountArchive(z.build()), nullptr);
    for (const char* name : {"huge", "deflated"}) {
        qio_Handle* h = qio_open(root(), name, O_RDONLY, 0);
        ASSERT_NE(h, nullptr) << name;
        testing::internal::CaptureStderr();
        std::vector<char> buf(4096);
        // Cleared so that the EIO checked below can only come from this read.
        errno = 0;
        EXPECT_EQ(qio_read(h, buf.data(), buf.size()), -1) << name;
        EXPECT_EQ(errno, EIO) << name;
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(name), std::string::npos) << err;
        qio_close(h);
    }
    std::string text;
    // The damage stays with the members that have it; their neighbour still reads in full.
    ASSERT_TRUE(ReadQio(root(), "first", &text));
    EXPECT_EQ(text, "first data");
}

TEST_F(ZipTest, MembersWithCollidingNamesAllMountAndListInOrder)
{
    // Sixteen-character names of one eight-character half twice share one
    // value of the directory tables' hash.
    auto name = [](int i) {
        // Spells i in base 26 with the lowest digit first: 7919 gives 15, 18 and 11, so the half
        // is "pslaaaaa".
        std::string half(8, 'a');
        for (int k = 0; k < 8; ++k, i /= 26)
            half[k] = static_cast<char>('a' + i % 26);
        return half + half;
    };
    ZipWriter z;
    std::vector<std::string> names;
    for (int i = 0; i < 600; ++i) {
        // The stride of 7919 spreads the names over several letters, and as the first letter is
        // the lowest digit, the order of adding isn't alphabetical. The largest value, 599 * 7919
        // = 4743481, fits an int.
        names.push_back(name(i * 7919));
        // Each member contains its own name, so a lookup that ends at the wrong colliding entry
        // shows up in the text.
        z.add("d/" + names.back(), names.back(), 0);
    }
    ASSERT_NE(mountArchive(z.build()), nullptr);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(list("d"), names);
    for (size_t i = 0; i < names.size(); i += 37) {
        std::string text;
        ASSERT_TRUE(ReadQio(root(), ("d/" + names[i]).c_str(), &text)) << names[i];
        EXPECT_EQ(text, names[i]);
    }
}

// The mount reads only the directory, so wrong sizes and damaged streams go unnoticed until a
// member is read. Each then fails or ends by itself without affecting the others.
TEST_F(ZipTest, CutOrCorruptMemberDataFailsTheReadOnly)
{
    std::string data = Pattern(100000, 3);
    ZipWriter z;
    // Only 100 bytes are offered to the decoder, which runs out of input in the middle of the
    // stream.
    z.add("cut", data, 8).compressedSizeOverride = 100;
    z.add("long", data, 8).uncompressedSizeOverride = 150000;
    z.add("past", data, 0).compressedSizeOverride = 0x7FFFFFF0;
    z.add("corrupt", data, 8);
    std::string bytes = z.build();
    // Scramble the deflate data of "corrupt".
    size_t at = bytes.find("corrupt") + 7 + 20;
    // Writes 0xFF down to 0xD8 over 40 bytes, starting 20 bytes into the data so that the stream
    // begins normally and breaks off later.
    for (size_t i = 0; i < 40; ++i)
        bytes[at + i] = static_cast<char>(0xFF - i);
    ASSERT_NE(mountArchive(bytes), nullptr);

    struct Case { const char* name; bool fails; const char* message; };
    const Case cases[] = {
        {"cut", true, "Error: When decompressing: premature end of input file.\n"},
        {"corrupt", true, "Error: Compressed file is corrupted.\n"},
    };
    for (const Case& c : cases) {
        qio_Handle* h = qio_open(root(), c.name, O_RDONLY, 0);
        ASSERT_NE(h, nullptr) << c.name;
        testing::internal::CaptureStderr();
        std::vector<char> buf(200000);
        ssize_t n = 0;
        // Some data may be delivered before the damage is reached, so reading goes on until a call
        // returns 0 or -1; only -1 passes.
        while ((n = qio_read(h, buf.data(), buf.size())) > 0) {
        }
        int e = errno;
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(n, -1) << c.name;
        EXPECT_EQ(e, EIO) << c.name;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.name << ": " << err;
        qio_close(h);
    }
    // A member claiming more than its stream holds ends where the stream ends.
    std::string text;
    ASSERT_TRUE(ReadQio(root(), "long", &text));
    EXPECT_EQ(text, data);
    // A stored member claiming data past the archive's end reads what exists.
    qio_Handle* h = qio_open(root(), "past", O_RDONLY, 0);
    ASSERT_NE(h, nullptr);
    std::string past = ReadAll(h, 65536);
    // The bound is the size of the whole archive, wherever in it the reading stops.
    EXPECT_LE(past.size(), bytes.size());
    qio_close(h);
}

TEST_F(ZipTest, MembersAreReadOnly)
{
    ZipWriter z;
    z.add("f", "x", 0);
    WriteNative(tmp / "a.zip", z.build());
    // A writable mount opens the archive for writing, which its read-only
    // source refuses; the handler itself refuses too.
    EXPECT_EQ(mountZip("/", tmp / "a.zip", qio_MOUNT_TOP), nullptr);
    EXPECT_EQ(errno, EPERM);
    // Mounting the directory read-only gives a plain handle on the archive file, which can be
    // passed straight to the handler. That goes round the open for writing that failed above and
    // reaches the handler's own refusal, told apart by EACCES.
    ASSERT_NE(mountNative("/src", tmp.path(), qio_MOUNT_RDONLY), nullptr);
    qio_Handle* archive = qio_open(root(), "/src/a.zip", O_RDONLY, 0);
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(zip_fileSystemHandler.mount(archive, qio_MOUNT_TOP), nullptr);
    EXPECT_EQ(errno, EACCES);
    // A refused mount doesn't take over the archive handle; it still belongs to the caller, who
    // closes it.
    qio_close(archive);
    ASSERT_NE(mountZip("/", tmp / "a.zip"), nullptr);
    // The two ways to write fail differently: opening for writing gives EPERM, and removing a name
    // gives EROFS.
    EXPECT_EQ(qio_open(root(), "f", O_RDWR, 0), nullptr);
    EXPECT_EQ(errno, EPERM);
    EXPECT_EQ(qio_unlink(root(), "f"), -1);
    EXPECT_EQ(errno, EROFS);
}

// The mount and each open member share the archive. Nothing is read before the unmount, so all
// 70000 bytes must come through a handle whose mount is already gone, while new lookups by name
// fail at once.
TEST_F(ZipTest, UnmountingWithAnOpenMemberKeepsTheArchiveUntilItCloses)
{
    ZipWriter z;
    std::string data = Pattern(70000);
    z.add("f", data, 8);
    qio_MountHandle* mh = mountArchive(z.build());
    ASSERT_NE(mh, nullptr);
    qio_Handle* h = qio_open(root(), "f", O_RDONLY, 0);
    ASSERT_NE(h, nullptr);
    qio_unmount(mh);
    std::string text;
    EXPECT_FALSE(ReadQio(root(), "f", &text));
    EXPECT_EQ(ReadAll(h), data);
    qio_close(h);  // the archive's handle closes here; the sanitizer sees no leak
}

// Directory entries pass through a buffer of fixed size. A single 2100-character name doesn't fit
// in it, so the root's seven names of 300 characters, 2100 together, can't fit in one filling
// either, and the root listing has to be put together from several.
TEST_F(ZipTest, ListsLongNamesAndWarnsAboutOversizedOnes)
{
    ZipWriter z;
    for (char c = 'a'; c < 'h'; ++c)
        z.add(std::string(300, c), "x", 0);
    z.add("big/" + std::string(2100, 'z'), "x", 0);
    z.add("big/small", "x", 0);
    ASSERT_NE(mountArchive(z.build()), nullptr);
    std::vector<std::string> names = list("");
    // Seven long names and the directory "big".
    ASSERT_EQ(names.size(), 8u);
    EXPECT_EQ(names[0], std::string(300, 'a'));
    testing::internal::CaptureStderr();
    std::vector<std::string> big = list("big");
    std::string err = testing::internal::GetCapturedStderr();
    // The listing may end at the oversized entry or pass over it, so "small" may or may not be
    // there. The exact comparison below also makes sure that the warning is printed just once.
    EXPECT_LE(big.size(), 1u);
    EXPECT_EQ(err, "Warning: qio_DIR_BUFFER_SIZE is too small to hold a certain large entry on its own!\n");
}

// Code that needs a real path can't open a zip member, so the member is copied into a temporary
// directory and the path of the copy is handed out. The copy lasts until the access is released.
TEST_F(ZipTest, StdioAccessCopiesAMemberOutAndCleansUp)
{
    ZipWriter z;
    z.add("inner/f.txt", "zipped", 8);
    WriteNative(tmp / "a.zip", z.build());
    TempDir scratch;
    ASSERT_NE(mountZip("/", tmp / "a.zip"), nullptr);
    // Mounted on top of the archive, so that /tmp is writable while the rest of the tree comes
    // from the zip file.
    ASSERT_NE(mountNative("/tmp", scratch.path(), qio_MOUNT_TOP), nullptr);
    qio_DirHandle* tempDir = qio_openDir(repo, "/tmp", 0);
    ASSERT_NE(tempDir, nullptr);
    qio_StdioAccess* a = qio_getStdioAccess(root(), "inner/f.txt", O_RDONLY, tempDir);
    ASSERT_NE(a, nullptr);
    std::string path = qio_StdioAccess_getPath(a);
    std::filesystem::path p(path);
    EXPECT_EQ(p.filename(), "f.txt");
    // The copy keeps its own file name and lies one level down, in a subdirectory made for it.
    // Copies of members with equal names therefore don't collide.
    EXPECT_EQ(p.parent_path().parent_path(), scratch.path());
    std::string sub = p.parent_path().filename();
    EXPECT_EQ(sub.size(), 8u);
    EXPECT_EQ(sub.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(qiotest::ReadNative(path), "zipped");
    qio_releaseStdioAccess(a);
    // The release must remove the subdirectory as well as the file in it.
    EXPECT_TRUE(std::filesystem::is_empty(scratch.path()));
    qio_closeDir(tempDir);

    // A native file needs no copy.
    WriteNative(scratch / "plain", "p");
    // Opens a second handle on /tmp inside the call, because the first is already closed; this one
    // is closed at the end of the test.
    qio_StdioAccess* n = qio_getStdioAccess(root(), "/tmp/plain", O_RDONLY, tempDir = qio_openDir(repo, "/tmp", 0));
    ASSERT_NE(n, nullptr);
    // The path is that of the file itself and not of a copy below a new subdirectory.
    EXPECT_EQ(std::string(qio_StdioAccess_getPath(n)), scratch / "plain");
    qio_releaseStdioAccess(n);
    qio_closeDir(tempDir);
}

// The member opens normally and fails only while it is being copied, when the temporary
// subdirectory may already exist. The failure has to undo that, and the clean-up must not replace
// the EIO of the read with an errno of its own.
TEST_F(ZipTest, FailedStdioAccessLeavesNoTemporaryDirectory)
{
    ZipWriter z;
    z.add("cut", Pattern(100000, 3), 8).compressedSizeOverride = 100;
    WriteNative(tmp / "a.zip", z.build());
    TempDir scratch;
    ASSERT_NE(mountZip("/", tmp / "a.zip"), nullptr);
    ASSERT_NE(mountNative("/tmp", scratch.path(), qio_MOUNT_TOP), nullptr);
    qio_DirHandle* tempDir = qio_openDir(repo, "/tmp", 0);
    ASSERT_NE(tempDir, nullptr);
    testing::internal::CaptureStderr();
    qio_StdioAccess* a = qio_getStdioAccess(root(), "cut", O_RDONLY, tempDir);
    int e = errno;
    // Ends the capture and drops the text, which the test for cut members already checks.
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(e, EIO);
    EXPECT_TRUE(std::filesystem::is_empty(scratch.path()));
    qio_closeDir(tempDir);
}

}  // namespace

}  // namespace zip_handler_test
