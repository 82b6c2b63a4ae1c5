/*
 * Presents a zip archive as a read-only file system. Mounting finds the end record, reads the
 * central directory and builds the directory tree in memory; a member's local header is read
 * later, when the place of its data is first needed. An open member has its own window on the
 * archive, inflate state, positions and running CRC, while the lock for the archive's one file
 * position is shared through the root data. Reads take the stored or the deflated path and then
 * pass the CRC check. Seeking in deflated data means inflating up to the target, from the start
 * again when going back.
 */
#include "core/qio/zip_handler.h"

#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "core/runtime/log.h"
#include "core/runtime/memory.h"
#include "core/qio/file_block.h"
#include "core/qio/gphys.h"

namespace {

constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr uint32_t kLocalSignature = 0x04034b50;
constexpr size_t kEndRecordSize = 22;
constexpr size_t kCentralHeaderSize = 46;
constexpr size_t kLocalHeaderSize = 30;
// 22 bytes of end record plus a comment of up to 65535 bytes, the most its 16-bit length can
// state.
constexpr size_t kMaxCommentSearch = 65557;   // end record + longest comment
constexpr size_t kReadAhead = 65536;
constexpr size_t kInflateChunk = 65536;
// Bounds on the tree an archive may build: every directory costs memory, so
// a central directory of deep made-up paths could otherwise claim a hundred
// times its own size.
constexpr size_t kMaxPathDepth = 64;
constexpr size_t kMaxDirectories = 65536;

// What every open member of one archive shares: the archive handle is read
// through one file position, so each seek and its read run under this lock.
struct ZipRootData {
    std::mutex lock;
    // A member's local header is read on its first open or status; this
    // guards the entry fields it fills.
    std::mutex headerLock;
    size_t directories = 0;   // made while reading the central directory
    size_t directoryOffset = 0;   // where the central directory starts: every member's data ends before it
};

// State of one open member, made by ZipOpen and freed by ZipClose. It holds a reference on file,
// whose extra is the zip entry, so the entry outlives the handle's use of it.
struct ZipHandle {
    qio_GPFile* file;
    z_stream stream;
    FileBlock* block;
    // Position in the member's plain data, the one callers see. For deflated members it follows
    // the stream's total_out.
    off_t uncompressedPos;
    // Offset in the member's packed data of the next byte to fetch from block. For deflated
    // members it runs ahead of what inflate has consumed, by stream.avail_in bytes.
    off_t compressedPos;
    uLong crc;                // of the data read from the start
    bool crcValid;            // false once a seek skipped data unread
    bool pastDirectory;       // the member claims data beyond its place
};

// Zip numbers are little-endian and may lie at odd addresses, so they are put together bytewise:
// 34 12 gives 0x1234. Going through unsigned char keeps bytes from 0x80 up from being
// sign-extended.
uint16_t Get16(const char* p)
{
    auto* u = reinterpret_cast<const unsigned char*>(p);
    return static_cast<uint16_t>(u[0] | (u[1] << 8));
}

// Each byte is widened to uint32_t before its shift; a top byte of 0x80 or more shifted by 24 as
// an int would run into the sign bit.
uint32_t Get32(const char* p)
{
    auto* u = reinterpret_cast<const unsigned char*>(p);
    return static_cast<uint32_t>(u[0]) | (static_cast<uint32_t>(u[1]) << 8)
            | (static_cast<uint32_t>(u[2]) << 16) | (static_cast<uint32_t>(u[3]) << 24);
}

void DeleteEntry(void* extra) { HFree(extra); }
void DeleteRootData(void* extra) { delete static_cast<ZipRootData*>(extra); }

// Entries are allocated with HCalloc and the root data with new, so the two kinds need different
// deleters.
const qio_GPRootOps kZipOps = {nullptr, DeleteRootData, DeleteEntry, DeleteEntry};

std::mutex* ArchiveLock(qio_PRoot* root)
{
    return &static_cast<ZipRootData*>(qio_GPRoot_of(root)->extra)->lock;
}

std::mutex* HeaderLock(qio_PRoot* root)
{
    return &static_cast<ZipRootData*>(qio_GPRoot_of(root)->extra)->headerLock;
}

// Valid while the handle still holds its file reference; ZipClose gives that up first and must not
// call this afterwards.
qio_ZipEntry* EntryOf(qio_Handle* handle) { return static_cast<qio_ZipEntry*>(static_cast<ZipHandle*>(handle->native)->file->extra); }

void ZlibMessage(const z_stream& s)
{
    if (s.msg)
        std::fprintf(stderr, "ZLib reports: %s\n", s.msg);
}

// kExtraSkip rejects the one member, kExtraFail means the records themselves are malformed. While
// mounting, a skip drops the member but a failure ends the mount; in a local header both make the
// read fail.
enum ExtraResult { kExtraOk = 0, kExtraSkip = 1, kExtraFail = -1 };

// Reads the extra-field records at [offset, offset + len) of the archive.
ExtraResult ReadExtraFields(FileBlock* block, size_t offset, size_t len, qio_ZipEntry* entry,
        bool local, const char* name)
{
    size_t pos = 0;
    while (pos < len) {
        // A record starts with a 2-byte id and a 2-byte data size. One to three leftover bytes
        // cannot hold that head, so they count as malformed rather than as padding.
        if (len - pos < 4)
            return kExtraFail;
        const char* head;
        if (FileBlock_getBuffer(block, offset + pos, 4, &head) != 4)
            return kExtraFail;
        // Id and size are copied out here, because the next FileBlock_getBuffer call fetches other
        // bytes and head is not used after it.
        uint16_t id = Get16(head);
        size_t dataSize = Get16(head + 2);
        // pos + 4 is at most len here, so the subtraction cannot wrap. With len 12 and pos 0, a
        // dataSize of 8 just fits and 9 fails.
        if (dataSize > len - pos - 4)
            return kExtraFail;
        const char* data = nullptr;
        if (dataSize > 0 && FileBlock_getBuffer(block, offset + pos + 4, dataSize, &data) != static_cast<ssize_t>(dataSize))
            return kExtraFail;
        switch (id) {
        case 0x000D:
        case 0x5855:
            // Size checks like this one let a record that is too short for its fields pass without
            // effect, instead of failing the archive.
            if (dataSize >= 8) {
                entry->atime = Get32(data);
                entry->mtime = Get32(data + 4);
            }
            // Owner ids are taken from this record just in the local header, where it must hold 12
            // bytes: two times, then uid and gid.
            if (local && dataSize >= 12) {
                entry->uid = Get16(data + 8);
                entry->gid = Get16(data + 10);
            }
            break;
        case 0x5455:
            if (dataSize >= 1) {
                unsigned flags = static_cast<unsigned char>(data[0]);
                // The times are packed without gaps, so p moves on only past a time that is
                // present. With flags 3 and 9 bytes, mtime is at 1 to 4 and atime at 5 to 8; with
                // flags 2, atime is at 1 to 4. The central directory's copy yields mtime alone.
                size_t p = 1;
                if ((flags & 1) && p + 4 <= dataSize) {
                    entry->mtime = Get32(data + p);
                    p += 4;
                }
                if (local && (flags & 2) && p + 4 <= dataSize)
                    entry->atime = Get32(data + p);
            }
            break;
        case 0x756E:
            if (dataSize >= 14) {
                // The mode is only checked: the entry keeps the one from the
                // external attributes.
                mode_t mode = Get16(data + 4);
                if (!S_ISREG(mode) && !S_ISDIR(mode)) {
                    std::fprintf(stderr, "Warning: Skipping '%s'; not a regular file, nor a directory.\n", name);
                    return kExtraSkip;
                }
                entry->uid = Get16(data + 10);
                entry->gid = Get16(data + 12);
            }
            break;
        case 0x7855:
            if (local && dataSize >= 4) {
                entry->uid = Get16(data);
                entry->gid = Get16(data + 2);
            }
            break;
        // Unknown ids are stepped over by their stated size.
        default:
            break;
        }
        pos += 4 + dataSize;
    }
    return kExtraOk;
}

// Finds where the member's data starts and fills in times and owner from the local extra fields.
// The caller holds the header lock, and the block's reads use the archive lock, so the order is
// header lock first. dataOffset is set on success alone: after a failure it is still -1, and the
// next open tries again.
int ReadLocalHeader(qio_PRoot* root, qio_ZipEntry* entry)
{
    FileBlock* block = FileBlock_open(root->sourceHandle);
    if (!block) {
        errno = EIO;
        return -1;
    }
    FileBlock_setLock(block, ArchiveLock(root));
    int result = -1;
    const char* head;
    // The central directory reader refuses offsets from 0x80000000 up, so fileOffset is not
    // negative and the cast keeps its value.
    size_t offset = static_cast<uint32_t>(entry->fileOffset);
    if (FileBlock_getBuffer(block, offset, kLocalHeaderSize, &head) == static_cast<ssize_t>(kLocalHeaderSize)
            && Get32(head) == kLocalSignature) {
        // The lengths must come from this header, since a local extra field can differ in size
        // from the central one. At offset 0 with a 5-byte name and 28 bytes of extra, the data
        // starts at 30 + 5 + 28 = 63.
        size_t nameLen = Get16(head + 26);
        size_t extraLen = Get16(head + 28);
        ExtraResult r = ReadExtraFields(block, offset + kLocalHeaderSize + nameLen, extraLen, entry, true, "<unknown>");
        if (r == kExtraSkip) {
            std::fprintf(stderr, "Warning: according to the central directory of a zip file, some file inside is "
                    "acceptable, but according to the local header it isn't.\n");
        } else if (r == kExtraOk) {
            entry->dataOffset = static_cast<off_t>(offset + kLocalHeaderSize + nameLen + extraLen);
            // No extra field read here supplies a ctime, and atime may be absent too; both fall
            // back to mtime, which by now holds the local header's value if there was one.
            if (entry->ctime == 0)
                entry->ctime = entry->mtime;
            if (entry->atime == 0)
                entry->atime = entry->mtime;
            result = 0;
        }
    }
    FileBlock_close(block);
    // Set after the block is closed, so that closing cannot replace the error reported.
    if (result == -1)
        errno = EIO;
    return result;
}

void BadFormat() { std::fputs("Error: Bad file format for .zip file.\n", stderr); }

const char* ArchiveName(const qio_PRoot* root) { return root->sourceName ? root->sourceName : "(zip archive)"; }

// Keeps empty parts, so that BadComponent can refuse them later: "a//b" gives "a", "" and "b". The
// result has at least one part, even for an empty path, which is why AddMember may take back() and
// size() - 1.
std::vector<std::string> SplitPath(const std::string& path)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t slash = path.find('/', start);
        parts.push_back(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return parts;
}

// Empty parts and the dot names have no place as entries in the tree; a name with ".." is refused
// rather than resolved.
bool BadComponent(const std::string& c) { return c.empty() || c == "." || c == ".."; }

enum class Walk { Ok, FileInWay, Invalid };

// Walks the components from dir, creating missing directories (complete, no
// data). *out is the last directory reached; the tree holds it.
Walk MakeDirs(qio_GPDir* dir, const std::vector<std::string>& comps, size_t count, qio_GPDir** out)
{
    // Tested before anything is created, so a path that is too deep leaves no directories behind.
    // For a file the count excludes its own name: it may lie below 64 directories, not 65.
    if (count > kMaxPathDepth)
        return Walk::Invalid;
    // The counter belongs to the whole archive, not to this call, so many short paths reach the
    // limit just as a few long ones do.
    size_t& made = static_cast<ZipRootData*>(qio_GPRoot_of(dir->pRoot)->extra)->directories;
    for (size_t i = 0; i < count; ++i) {
        const std::string& c = comps[i];
        qio_GPDirEntry* e = qio_GPDir_lookup(dir, c.c_str());
        if (e) {
            // On this and the other failures *out stays unset, so callers may use it after
            // Walk::Ok alone.
            if (!qio_GPDirEntry_isDir(e))
                return Walk::FileInWay;
            dir = static_cast<qio_GPDir*>(e);
            continue;
        }
        // Applies to new directories only; those already in the tree cost nothing more. Ones
        // created earlier in the same path stay when a later part fails: "a/../b" leaves "a" in
        // place.
        if (BadComponent(c) || made >= kMaxDirectories)
            return Walk::Invalid;
        made++;
        qio_GPDir* sub = qio_GPDir_prepareSubDir(dir, c.c_str());
        // Set before the commit, so the directory is already marked complete when it enters the
        // tree.
        sub->flags |= qio_GPDIR_COMPLETE;
        qio_GPDir_commitSubDir(dir, c.c_str(), sub);
        dir = sub;
    }
    *out = dir;
    return Walk::Ok;
}

// Enters one member, or skips it with a warning (entry freed): a bad name
// costs that member only, never the rest of the archive. Returns 0.
int AddMember(qio_PRoot* root, qio_ZipEntry* entry, const std::string& rawName, int mountFlags)
{
    qio_GPDir* rootDir = qio_GPRoot_rootDir(root);
    std::string path = rawName;
    // One leading slash is dropped, so "/a/b" and "a/b" name the same member.
    if (!path.empty() && path[0] == '/')
        path.erase(0, 1);
    if (S_ISREG(entry->mode)) {
        if (path.empty() || path.back() == '/') {
            std::fprintf(stderr, "Warning: '%s' is not a valid file name - skipped.\n", rawName.c_str());
            HFree(entry);
            return 0;
        }
        qio_GPDir* reached;
        const char* rest;
        // The walk is made for its result code; the directory it hands back carries a reference,
        // which is dropped at once.
        int r = qio_GPDir_walk(rootDir, path.c_str(), &reached, &rest);
        qio_GPDir_unref(reached);
        if (r == 0) {
            std::fprintf(stderr, "Warning: '%s' already exists as a dir - skipped.\n", rawName.c_str());
            HFree(entry);
            return 0;
        }
        std::vector<std::string> comps = SplitPath(path);
        qio_GPDir* parent;
        // The last part is the file's own name, so only the parts before it become directories.
        // For a file at the top level the count is 0 and parent is the root directory.
        Walk w = r == 20 ? Walk::FileInWay : MakeDirs(rootDir, comps, comps.size() - 1, &parent);
        if (w == Walk::Ok && BadComponent(comps.back()))
            w = Walk::Invalid;
        if (w == Walk::FileInWay) {
            std::fprintf(stderr, "Warning: A component to '%s' is not a directory - file skipped.\n", rawName.c_str());
        } else if (w == Walk::Invalid) {
            std::fprintf(stderr, "Warning: file '%s' has an invalid path - skipped.\n", rawName.c_str());
        } else {
            qio_GPFile* file = qio_GPFile_new(root, mountFlags & qio_GPFILE_RDONLY, entry);
            qio_GPDir_addFile(parent, comps.back().c_str(), file);
            return 0;
        }
        HFree(entry);
        return 0;
    }
    if (S_ISDIR(entry->mode)) {
        // "docs/" and "docs" mean the same directory. A bare "/" has become empty by now and
        // stands for the root directory, whose extra the entry then becomes.
        if (!path.empty() && path.back() == '/')
            path.pop_back();
        qio_GPDir* dir = rootDir;
        Walk w = Walk::Ok;
        if (!path.empty()) {
            std::vector<std::string> comps = SplitPath(path);
            w = MakeDirs(rootDir, comps, comps.size(), &dir);
        }
        if (w == Walk::Ok) {
            // A directory made only because a member's path needed it has no entry yet, so filling
            // in its extra is no duplicate. A second record for the same directory frees the first
            // one's entry before replacing it.
            if (dir->extra) {
                std::fprintf(stderr, "Warning: '%s' is present more than once in the zip file. "
                        "The last entry will be used.\n", rawName.c_str());
                HFree(dir->extra);
            }
            dir->extra = entry;
            return 0;
        }
        if (w == Walk::FileInWay)
            std::fprintf(stderr, "Warning: A component of '%s' is not a directory - file skipped.\n", rawName.c_str());
        else
            std::fprintf(stderr, "Warning: directory '%s' has an invalid path - skipped.\n", rawName.c_str());
        HFree(entry);
        return 0;
    }
    std::fprintf(stderr, "Warning: '%s' is not a regular file, nor a directory - skipped.\n", rawName.c_str());
    HFree(entry);
    return 0;
}

// Derives type and permissions from the external attributes, whose layout depends on the system
// named in madeBy. Whatever type comes out, AddMember enters only regular files and directories.
mode_t ModeFromAttributes(unsigned madeBy, uint32_t external)
{
    switch (madeBy) {
    case 0:
    case 11:
    case 14: {
        if (external == 0)
            return S_IFREG | 0666;
        // Bit 0x10 makes a directory, and bit 0x01 withholds the write permissions. So 0x10 gives
        // a directory with 0777, 0x20 a file with 0666 and 0x21 a file with 0444.
        mode_t mode = (external & 0x10) ? (S_IFDIR | 0555) : (S_IFREG | 0444);
        if (!(external & 0x01))
            mode |= 0222;
        return mode;
    }
    case 3:
        // The upper half is a complete Unix mode: 0x81A40000 gives 0100644, a regular file with
        // 0644.
        return static_cast<mode_t>(external >> 16);
    default:
        std::fputs("Warning: file created by unknown OS.\n", stderr);
        return S_IFREG | 0644;
    }
}

// Reads the central directory into the tree. 0, or -1 with errno.
int ReadCentralDirectory(qio_PRoot* root, FileBlock* block, int mountFlags)
{
    size_t size = block->size;
    if (size < kEndRecordSize) {
        std::fputs("Error: Zip file corrupt; could not find 'end-of-central-directory record'.\n", stderr);
        errno = EIO;
        return -1;
    }
    size_t searchStart = size > kMaxCommentSearch ? size - kMaxCommentSearch : 0;
    // The last place the record can start is size - 22, and its 4-byte signature ends at size -
    // 18, so no bytes beyond that are needed. For a 22-byte archive this reads 4 bytes from offset
    // 0.
    size_t searchLen = size - 18 - searchStart;
    const char* buf;
    ssize_t got = FileBlock_getBuffer(block, searchStart, searchLen, &buf);
    if (got != static_cast<ssize_t>(searchLen)) {
        std::fputs("Error: Read error while searching for 'end-of-central-directory record'.\n", stderr);
        // A result of -1 has its own errno; a short read does not, so it gets one here.
        if (got != -1)
            errno = EIO;
        return -1;
    }
    size_t endPos = 0;
    bool found = false;
    // Searches backwards, so the signature nearest the end of the file wins. The decrement in the
    // test makes size - 22 the first place tried and searchStart the last, without the unsigned
    // index wrapping below 0.
    for (size_t i = size - kEndRecordSize + 1; i-- > searchStart;) {
        const char* p = buf + (i - searchStart);
        if (p[0] == 'P' && p[1] == 'K' && p[2] == 5 && p[3] == 6) {
            endPos = i;
            found = true;
            break;
        }
    }
    if (!found) {
        std::fputs("Error: Zip file corrupt; could not find 'end-of-central-directory record'.\n", stderr);
        errno = EIO;
        return -1;
    }
    const char* end;
    if (FileBlock_getBuffer(block, endPos, kEndRecordSize, &end) != static_cast<ssize_t>(kEndRecordSize)) {
        errno = EIO;
        return -1;
    }
    unsigned count = Get16(end + 10);
    size_t pos = Get32(end + 16);
    static_cast<ZipRootData*>(qio_GPRoot_of(root)->extra)->directoryOffset = pos;
    // A count of 0xFFFF marks an archive whose real count is in a Zip64 record, so the number
    // cannot be used as it stands.
    if (count == 0xFFFF) {
        std::fputs("Error: Zip64 .zip files are not supported.\n", stderr);
        errno = ENOSYS;
        return -1;
    }
    // From here on the records are read one after another, which the read-ahead serves.
    FileBlock_setUsageHint(block, FileBlock_HINT_FORWARD, kReadAhead);

    for (unsigned i = 0; i < count; ++i) {
        const char* h;
        if (FileBlock_getBuffer(block, pos, kCentralHeaderSize, &h) != static_cast<ssize_t>(kCentralHeaderSize)) {
            BadFormat();
            errno = EINVAL;
            return -1;
        }
        if (Get32(h) != kCentralSignature) {
            std::fputs("Error: Premature end of central directory.\n", stderr);
            errno = EIO;
            return -1;
        }
        // The fields are all copied out before the name is fetched, because that is another
        // FileBlock_getBuffer call and h is not used after it.
        unsigned madeBy = static_cast<unsigned char>(h[5]);
        uint16_t flags = Get16(h + 8);
        uint16_t method = Get16(h + 10);
        uint16_t dosTime = Get16(h + 12);
        uint16_t dosDate = Get16(h + 14);
        uint32_t crc = Get32(h + 16);
        uint32_t compressed = Get32(h + 20);
        uint32_t uncompressed = Get32(h + 24);
        size_t nameLen = Get16(h + 28);
        size_t extraLen = Get16(h + 30);
        size_t commentLen = Get16(h + 32);
        uint32_t external = Get32(h + 38);
        uint32_t localOffset = Get32(h + 42);

        const char* nameBytes = nullptr;
        if (nameLen > 0 && FileBlock_getBuffer(block, pos + kCentralHeaderSize, nameLen, &nameBytes)
                != static_cast<ssize_t>(nameLen)) {
            BadFormat();
            errno = EINVAL;
            return -1;
        }
        // The name ends at its first zero byte, if it has one, so that the string and the C string
        // stored in the entry agree. The record's layout still follows nameLen.
        std::string name = nameLen > 0 ? std::string(nameBytes, strnlen(nameBytes, nameLen)) : std::string();
        size_t extraPos = pos + kCentralHeaderSize + nameLen;
        // Moved on before any of the checks below, so that a skipped member still leaves pos at
        // the next record. With pos 1000, a 5-byte name, 24 bytes of extra and no comment,
        // extraPos is 1051 and pos becomes 1075.
        pos = extraPos + extraLen + commentLen;

        if (method != 0 && method != 8) {
            std::fprintf(stderr, "Warning: File '%s' is compressed with unsupported method %d - skipped.\n",
                    name.c_str(), method);
            continue;
        }
        // 0xFFFFFFFF says that the real size is in a Zip64 field. Offsets from 0x80000000 up are
        // refused as well, since fileOffset is a signed 32-bit number.
        if (compressed == 0xFFFFFFFFu || uncompressed == 0xFFFFFFFFu || localOffset >= 0x80000000u) {
            std::fprintf(stderr, "Warning: Skipping Zip64 file '%s'\n", name.c_str());
            continue;
        }
        if (flags & 1) {
            std::fprintf(stderr, "Warning: Skipping encrypted file '%s'\n", name.c_str());
            continue;
        }

        // Entry and name share one allocation, the name right behind the struct, so a single HFree
        // releases both.
        auto* entry = static_cast<qio_ZipEntry*>(HCalloc(sizeof(qio_ZipEntry) + name.size() + 1));
        char* entryName = reinterpret_cast<char*>(entry + 1);
        std::memcpy(entryName, name.c_str(), name.size() + 1);
        entry->name = entryName;
        entry->crc = crc;
        entry->compressedSize = compressed;
        entry->uncompressedSize = uncompressed;
        entry->flags = flags;
        entry->compressionMethod = method;
        entry->fileOffset = static_cast<int32_t>(localOffset);
        // -1 means that the local header has not been read yet; ReadLocalHeader replaces it.
        entry->dataOffset = -1;
        // The DOS time is the fallback. ReadExtraFields runs after this line and overwrites it
        // when a record carries a Unix time.
        entry->mtime = qio_dosTimeToUnix(dosDate, dosTime);
        entry->mode = ModeFromAttributes(madeBy, external);

        ExtraResult r = ReadExtraFields(block, extraPos, extraLen, entry, false, name.c_str());
        if (r == kExtraFail) {
            HFree(entry);
            BadFormat();
            errno = EINVAL;
            return -1;
        }
        if (r == kExtraSkip) {
            HFree(entry);
            continue;
        }
        if (AddMember(root, entry, name, mountFlags) == -1)
            return -1;
    }
    return 0;
}

// Builds the complete tree before returning, so later lookups need no archive reads. Only
// read-only mounts are accepted, with EACCES otherwise.
qio_PRoot* ZipMount(qio_Handle* archive, int flags)
{
    if (!(flags & qio_MOUNT_RDONLY) || !archive) {
        errno = EACCES;
        return nullptr;
    }
    // This reference is for the root, which goes on using the archive for member reads after the
    // mount has returned.
    qio_Handle_ref(archive);
    qio_PRoot* root = qio_GPRoot_makePRoot(&zip_fileSystemHandler, flags, &kZipOps, new ZipRootData(),
            qio_GPROOT_PERSISTENT, archive, nullptr, qio_GPDIR_COMPLETE);
    FileBlock* block = FileBlock_open(archive);
    int result = -1;
    if (block) {
        FileBlock_setLock(block, ArchiveLock(root));
        result = ReadCentralDirectory(root, block, flags);
        FileBlock_close(block);
    }
    if (result == -1) {
        // Dropping the root also tears down a partly built tree, which may change errno; the
        // caller should see why the mount failed.
        int savedErrno = errno;
        qio_PRoot_unrefMount(root);
        errno = savedErrno;
        return nullptr;
    }
    return root;
}

int ZipAccess(qio_PDirHandle*, const char*, int)
{
    errno = ENOSYS;
    return -1;
}

// Opens a member for reading and gives it a zlib state of its own, so several handles on one
// member can stand at different positions.
qio_Handle* ZipOpen(qio_PDirHandle* pdir, const char* name, int flags, mode_t)
{
    if ((flags & O_ACCMODE) != O_RDONLY) {
        errno = EACCES;
        return nullptr;
    }
    qio_GPDirEntry* e = qio_GPDir_lookup(static_cast<qio_GPDir*>(pdir->extra), name);
    if (!e) {
        errno = ENOENT;
        return nullptr;
    }
    if (qio_GPDirEntry_isDir(e)) {
        errno = EISDIR;
        return nullptr;
    }
    auto* file = static_cast<qio_GPFile*>(e);
    auto* entry = static_cast<qio_ZipEntry*>(file->extra);
    qio_PRoot* root = pdir->pRoot;
    off_t dataOffset;
    {
        // Held across the test and the header read, so two threads opening the same member do not
        // both fill its entry. The offset is copied out for use after the lock is released.
        std::lock_guard lock(*HeaderLock(root));
        if (entry->dataOffset == -1 && ReadLocalHeader(root, entry) == -1)
            return nullptr;
        dataOffset = entry->dataOffset;
    }
    size_t directoryOffset = static_cast<ZipRootData*>(qio_GPRoot_of(root)->extra)->directoryOffset;

    auto* zh = new ZipHandle();
    zh->file = file;
    qio_GPFile_ref(file);
    // The block covers just the member's packed bytes, so positions in it start at 0. It shares
    // the archive lock because other members' blocks move the same file position.
    zh->block = FileBlock_openPart(root->sourceHandle, dataOffset, entry->compressedSize);
    FileBlock_setLock(zh->block, ArchiveLock(root));
    zh->stream.zalloc = Z_NULL;
    zh->stream.zfree = Z_NULL;
    zh->stream.opaque = Z_NULL;
    zh->stream.next_in = Z_NULL;
    zh->stream.avail_in = 0;
    // Negative window bits tell zlib to expect raw deflate data without a zlib header, as zip
    // stores it; 15 is the largest window, 32 KB. Stored members get a stream too, which lets
    // ZipClose call inflateEnd without asking for the method.
    int r = inflateInit2(&zh->stream, -15);
    if (r != Z_OK) {
        if (r == Z_VERSION_ERROR) {
            std::fputs("Error: Incompatible version problem for  decompression.\n", stderr);
        } else if (r == Z_MEM_ERROR) {
            std::fputs("Error: Not enough memory available for  decompression.\n", stderr);
        } else {
            std::fputs("Fatal: unknown error from inflateInit().\n", stderr);
            std::abort();
        }
        ZlibMessage(zh->stream);
        qio_GPFile_unref(file);
        FileBlock_close(zh->block);
        delete zh;
        errno = EIO;
        return nullptr;
    }
    zh->uncompressedPos = 0;
    zh->compressedPos = 0;
    zh->crc = crc32(0, Z_NULL, 0);
    zh->crcValid = true;
    // Added in 64 bits so that the sum cannot wrap. Data at 100 with 50 packed bytes ends at 150;
    // with the directory at 140 the member is flagged. The open still succeeds, and ZipRead then
    // refuses with EIO.
    zh->pastDirectory = static_cast<uint64_t>(dataOffset) + entry->compressedSize > directoryOffset;
    return qio_Handle_new(root, zh, flags);
}

// Adds the n bytes just read to the running CRC; -1 (EIO) when they end the
// member and the CRC is not the one the archive records.
int CheckCrc(qio_Handle* handle, const void* buf, size_t n, bool atEnd)
{
    auto* zh = static_cast<ZipHandle*>(handle->native);
    qio_ZipEntry* entry = EntryOf(handle);
    if (!zh->crcValid)
        return 0;
    if (n > 0)
        zh->crc = crc32(zh->crc, static_cast<const Bytef*>(buf), static_cast<uInt>(n));
    if (!atEnd || zh->crc == entry->crc)
        return 0;
    LogMessage(log_Error, "Error: Zip member '%s' of '%s' fails its CRC check (0x%08lx, expected 0x%08x).",
            entry->name, ArchiveName(handle->root), zh->crc, static_cast<unsigned>(entry->crc));
    errno = EIO;
    return -1;
}

ssize_t ReadStored(ZipHandle* zh, qio_ZipEntry* entry, void* buf, size_t count)
{
    // Reads stop at the recorded size. With 250 bytes in all and position 200, a request for 100
    // is cut to 50; at or past the end it becomes 0.
    size_t left = entry->uncompressedSize > static_cast<uint64_t>(zh->uncompressedPos)
            ? entry->uncompressedSize - static_cast<size_t>(zh->uncompressedPos) : 0;
    if (count > left)
        count = left;
    ssize_t n = FileBlock_copy(zh->block, static_cast<size_t>(zh->compressedPos), buf, count);
    if (n == -1)
        return -1;
    zh->compressedPos += n;
    zh->uncompressedPos += n;
    return n;
}

// Inflates up to count bytes from the current position. *streamEnd is set only when zlib reports
// the end of the stream; the caller must have cleared it before.
ssize_t ReadDeflated(ZipHandle* zh, qio_ZipEntry* entry, void* buf, size_t count, bool* streamEnd)
{
    size_t left = entry->uncompressedSize > static_cast<uint64_t>(zh->uncompressedPos)
            ? entry->uncompressedSize - static_cast<size_t>(zh->uncompressedPos) : 0;
    size_t n = count < left ? count : left;
    z_stream& s = zh->stream;
    s.next_out = static_cast<Bytef*>(buf);
    // n is at most uncompressedSize, which the central directory reader keeps below 0xFFFFFFFF, so
    // narrowing to uInt loses nothing.
    s.avail_out = static_cast<uInt>(n);
    while (s.avail_out > 0) {
        // Input left over from the last call is used up first: next_in still points into the
        // block's buffer, so a new fetch must wait until avail_in is 0. At the end of the packed
        // data the fetch gives 0 bytes, and inflate answers with Z_BUF_ERROR if it can make no
        // progress.
        if (s.avail_in == 0) {
            const char* in;
            ssize_t got = FileBlock_getBuffer(zh->block, static_cast<size_t>(zh->compressedPos), kInflateChunk, &in);
            if (got == -1)
                return -1;
            zh->compressedPos += got;
            s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in));
            s.avail_in = static_cast<uInt>(got);
        }
        int r = inflate(&s, Z_SYNC_FLUSH);
        // total_out counts from the last inflateReset, which ZipSeek calls when it sets this
        // position back to 0, so the two stay equal.
        zh->uncompressedPos = static_cast<off_t>(s.total_out);
        switch (r) {
        case Z_OK:
            // Goes on with the while loop, whereas a break leaves the switch for the shared error
            // exit below it.
            continue;
        case Z_STREAM_END:
            *streamEnd = true;
            // The stream may end before the request is filled; what avail_out still holds was not
            // written.
            return static_cast<ssize_t>(n - s.avail_out);
        case Z_BUF_ERROR:
            std::fputs("Error: When decompressing: premature end of input file.\n", stderr);
            errno = EIO;
            return -1;
        case Z_NEED_DICT:
            std::fputs("Error: Decompressing requires preset dictionary.\n", stderr);
            break;
        case Z_VERSION_ERROR:
            std::fputs("Error: Incompatible version problem for  decompression.\n", stderr);
            break;
        case Z_MEM_ERROR:
            std::fputs("Error: Not enough memory available while decompressing.\n", stderr);
            break;
        case Z_DATA_ERROR:
            std::fputs("Error: Compressed file is corrupted.\n", stderr);
            break;
        case Z_STREAM_ERROR:
            std::fputs("Fatal: internal error using zlib.\n", stderr);
            std::abort();
        default:
            std::fputs("Fatal: unknown error from inflate().\n", stderr);
            std::abort();
        }
        ZlibMessage(s);
        errno = EIO;
        return -1;
    }
    return static_cast<ssize_t>(n);
}

ssize_t ZipRead(qio_Handle* handle, void* buf, size_t count)
{
    auto* zh = static_cast<ZipHandle*>(handle->native);
    qio_ZipEntry* entry = EntryOf(handle);
    if (zh->pastDirectory) {
        LogMessage(log_Error, "Error: Zip member '%s' of '%s' claims data beyond the central directory.",
                entry->name, ArchiveName(handle->root));
        errno = EIO;
        return -1;
    }
    bool streamEnd = false;
    ssize_t n = entry->compressionMethod == 0 ? ReadStored(zh, entry, buf, count)
                                              : ReadDeflated(zh, entry, buf, count, &streamEnd);
    if (n == -1)
        return -1;
    // Both tests are needed. A read that ends exactly at the recorded size may stop before inflate
    // has seen the end marker, and a stream may end short of that size.
    bool atEnd = streamEnd || static_cast<uint64_t>(zh->uncompressedPos) >= entry->uncompressedSize;
    if (CheckCrc(handle, buf, static_cast<size_t>(n), atEnd) == -1)
        return -1;
    return n;
}

// Moves to the target and returns the position reached. For deflated members that can lie short of
// the target when the data cannot be inflated, so callers should look at the result.
off_t ZipSeek(qio_Handle* handle, off_t offset, int whence)
{
    auto* zh = static_cast<ZipHandle*>(handle->native);
    qio_ZipEntry* entry = EntryOf(handle);
    off_t size = entry->uncompressedSize;
    off_t target;
    switch (whence) {
    case SEEK_SET:
        target = offset;
        break;
    case SEEK_CUR:
        target = zh->uncompressedPos + offset;
        break;
    case SEEK_END:
        target = size + offset;
        break;
    default:
        errno = EINVAL;
        return -1;
    }
    // Targets are clamped, not refused. In a member of 100 bytes, SEEK_END with -30 gives 70,
    // SEEK_SET with 500 gives 100 and a negative target gives 0.
    if (target < 0)
        target = 0;
    if (target > size)
        target = size;
    if (entry->compressionMethod == 0) {
        // Data skipped unread leaves the CRC unknown until a read from the start.
        if (target == 0) {
            zh->crc = crc32(0, Z_NULL, 0);
            zh->crcValid = true;
        } else if (target != zh->uncompressedPos) {
            zh->crcValid = false;
        }
        // Stored data is the same length packed and plain, so both positions are set to the target
        // and nothing is read.
        zh->uncompressedPos = target;
        zh->compressedPos = target;
        return target;
    }
    // Inflate cannot run backwards, so going back means starting over: from 1000 to 400, the
    // stream is reset and 400 bytes are inflated again. The leftover input is dropped, because it
    // belongs to a later place than compressedPos 0.
    if (target < zh->uncompressedPos) {
        zh->stream.avail_in = 0;
        zh->stream.next_in = Z_NULL;
        int r = inflateReset(&zh->stream);
        if (r != Z_OK) {
            std::fputs(r == Z_STREAM_ERROR ? "Fatal: internal error using zlib.\n"
                                           : "Fatal: unknown error from inflateInit().\n", stderr);
            std::abort();
        }
        zh->uncompressedPos = 0;
        zh->compressedPos = 0;
        zh->crc = crc32(0, Z_NULL, 0);
    }
    if (zh->uncompressedPos < target) {
        char* scratch = static_cast<char*>(HMalloc(kInflateChunk));
        while (zh->uncompressedPos < target) {
            off_t want = target - zh->uncompressedPos;
            // Goes forward in pieces of the scratch buffer's size: 150000 bytes take 65536, 65536
            // and 18928.
            size_t chunk = want < static_cast<off_t>(kInflateChunk) ? static_cast<size_t>(want) : kInflateChunk;
            bool streamEnd = false;
            ssize_t n = ReadDeflated(zh, entry, scratch, chunk, &streamEnd);
            if (n == -1) {
                std::fprintf(stderr, "Warning: Could not read zipped file: %s\n", std::strerror(errno));
                break;
            }
            // No bytes means that the stream ended before the recorded size; without this the loop
            // would not finish.
            if (n == 0)
                break;
            // Skipped data still counts towards the CRC checked at the end.
            zh->crc = crc32(zh->crc, reinterpret_cast<const Bytef*>(scratch), static_cast<uInt>(n));
        }
        HFree(scratch);
    }
    return zh->uncompressedPos;
}

int ZipClose(qio_Handle* handle)
{
    auto* zh = static_cast<ZipHandle*>(handle->native);
    // The entry may go with this reference, so nothing below uses it.
    qio_GPFile_unref(zh->file);
    // Pairs with inflateInit2 in ZipOpen and frees zlib's own memory, which deleting the handle
    // would not do.
    int r = inflateEnd(&zh->stream);
    if (r != Z_OK) {
        std::fputs(r == Z_STREAM_ERROR ? "Fatal: internal error using zlib.\n"
                                       : "Fatal: unknown error from inflateEnd().\n", stderr);
        std::abort();
    }
    FileBlock_close(zh->block);
    delete zh;
    return 0;
}

void FillStat(const qio_ZipEntry* entry, struct stat* st)
{
    std::memset(st, 0, sizeof *st);
    st->st_mode = entry->mode;
    st->st_uid = entry->uid;
    st->st_gid = entry->gid;
    st->st_size = entry->uncompressedSize;
    st->st_atime = entry->atime;
    st->st_mtime = entry->mtime;
    st->st_ctime = entry->ctime;
}

int ZipStat(qio_PDirHandle* pdir, const char* name, struct stat* st)
{
    auto* dir = static_cast<qio_GPDir*>(pdir->extra);
    // "." is the directory itself and is not looked up as a name.
    qio_GPDirEntry* e = std::strcmp(name, ".") == 0 ? dir : qio_GPDir_lookup(dir, name);
    if (!e) {
        errno = ENOENT;
        return -1;
    }
    // A directory known only from its members' paths has no entry, so it gets a fixed mode and
    // zeros for the rest.
    if (!e->extra) {
        std::memset(st, 0, sizeof *st);
        st->st_mode = S_IFDIR | 0767;
        return 0;
    }
    // Keeps a ReadLocalHeader in another thread from changing times and owner ids while they are
    // copied.
    std::lock_guard lock(*HeaderLock(pdir->pRoot));
    FillStat(static_cast<qio_ZipEntry*>(e->extra), st);
    return 0;
}

int ZipFstat(qio_Handle* handle, struct stat* st)
{
    qio_ZipEntry* entry = EntryOf(handle);
    std::lock_guard lock(*HeaderLock(handle->root));
    // ZipOpen has already set dataOffset for the handles it returns, and nothing sets it back, so
    // for them this finds the header read.
    if (entry->dataOffset == -1 && ReadLocalHeader(handle->root, entry) == -1)
        return -1;
    FillStat(entry, st);
    return 0;
}

}  // namespace

// Converts a packed DOS date and time, counted from 1980, to seconds since 1970, taking the clock
// as UTC. Date 0x5821 is year 44, month 1, day 1: 365 * 44 + 11 leap days = 16071 days, which with
// time 0 gives 1704067200, the start of 2024.
time_t qio_dosTimeToUnix(uint16_t date, uint16_t time)
{
    static const int kDaysBeforeMonth[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    int years = date >> 9;
    int month = (date >> 5) & 0x0F;
    int day = date & 0x1F;
    int hours = time >> 11;
    int minutes = (time >> 5) & 0x3F;
    // DOS keeps seconds in steps of two, so odd seconds do not occur.
    int seconds = (time & 0x1F) * 2;
    // The 4-bit month can also be 0 or 13 to 15; those count as December, which keeps the index
    // within the table.
    int monthIndex = (month >= 1 && month <= 12) ? month - 1 : 11;
    long days = 365L * years + day - 1 + kDaysBeforeMonth[monthIndex];
    days += (years + 3) / 4;                 // leap days of the years before
    if (years % 4 == 0 && monthIndex >= 2)
        days += 1;                           // this year's, from March on
    // 315532800 is the start of 1980 in Unix time.
    return static_cast<time_t>(315532800L + 86400L * days + 3600L * hours + 60L * minutes + seconds);
}

// The entries are matched by position, so their order must follow the struct. Operations that
// would change the archive are null, and directory listing and root teardown go to the generic
// qio_GP functions, which work on the tree that ZipMount built.
const qio_FileSystemHandler zip_fileSystemHandler = {
    nullptr,                      // init
    nullptr,                      // uninit
    nullptr,                      // reserved
    ZipMount,
    qio_GPRoot_umount,
    ZipAccess,
    ZipClose,
    ZipFstat,
    ZipStat,
    nullptr,                      // mkdir
    ZipOpen,
    ZipRead,
    nullptr,                      // rename
    nullptr,                      // rmdir
    ZipSeek,
    nullptr,                      // write
    nullptr,                      // unlink
    qio_GPDir_openEntries,
    qio_GPDir_readEntries,
    qio_GPDir_closeEntries,
    qio_GPDir_getPDirEntry,
    qio_GPRoot_deleteRootExtra,
    qio_GPDir_deleteExtra,
    qio_GPFile_deleteExtra,
    nullptr,                      // sync: an archive is only read
};
