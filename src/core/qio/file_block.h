// Random access to a range of an open file through a window buffer that
// follows a usage hint.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <mutex>

struct qio_Handle;

enum FileBlock_UsageHint : int {
    FileBlock_HINT_NONE = 0,
    FileBlock_HINT_FORWARD = 1,
    FileBlock_HINT_BACKWARD = 2,
    FileBlock_HINT_AROUND = 3,
};

struct FileBlock {
    qio_Handle* handle;       // one reference held
    int usageHint;
    off_t offset;             // base of the range in the file
    size_t size;              // size of the range
    char* buffer;             // the window, may be absent
    size_t bufSize;
    size_t bufOffset;         // range offset of the window's first byte
    size_t bufFill;           // valid bytes in the window
    size_t readAheadBufSize;
    std::mutex* lock;         // taken around each seek and read of the handle, may be null
};

FileBlock* FileBlock_open(qio_Handle* handle);
FileBlock* FileBlock_openPart(qio_Handle* handle, off_t offset, size_t size);
void FileBlock_setUsageHint(FileBlock* block, int usageHint, size_t readAheadBufSize);
// Several blocks over one handle, used from several threads, share a lock so
// that each seek is followed by its own read.
void FileBlock_setLock(FileBlock* block, std::mutex* lock);
ssize_t FileBlock_getBuffer(FileBlock* block, size_t offset, size_t len, const char** buffer);
ssize_t FileBlock_copy(FileBlock* block, size_t offset, void* dest, size_t len);
void FileBlock_dropBuffer(FileBlock* block);
int FileBlock_close(FileBlock* block);
