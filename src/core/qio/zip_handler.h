// The zip handler: mounts a zip archive read-only. Members are stored or
// deflated (raw inflate through zlib); Zip64, encrypted members and other
// methods are refused.
#pragma once

#include <cstdint>
#include <ctime>

#include "core/qio/handler.h"

extern const qio_FileSystemHandler zip_fileSystemHandler;

struct qio_ZipEntry {
    uint32_t compressedSize;
    uint32_t uncompressedSize;
    uint32_t crc;             // CRC-32 of the uncompressed data
    const char* name;         // as in the archive, kept in the entry's own allocation
    uint16_t flags;
    uint16_t compressionMethod;
    int32_t fileOffset;       // offset of the local header
    off_t dataOffset;         // -1 until the local header was read
    uint16_t uid;
    uint16_t gid;
    mode_t mode;
    time_t atime;
    time_t mtime;
    time_t ctime;
};

// Seconds since 1970 (UTC) of a DOS date and time.
time_t qio_dosTimeToUnix(uint16_t date, uint16_t time);
