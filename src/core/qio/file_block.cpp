/*
 * Serves reads from a range of an open handle, either as a pointer into a window buffer or as a
 * copy into the caller's memory. Offsets are relative to the range, and requests are cut at its
 * end. Only FileBlock_getBuffer loads the window, widening it by the usage hint; FileBlock_copy
 * uses what the window holds and reads the rest directly. Both go to the file through ReadAt,
 * which moves the handle's shared position.
 */
#include "core/qio/file_block.h"

#include <cerrno>
#include <cstring>

#include "core/runtime/memory.h"
#include "core/qio/handler.h"

// The block takes its own reference on the handle, so the caller still has to close theirs.
FileBlock* FileBlock_openPart(qio_Handle* handle, off_t offset, size_t size)
{
    auto* block = static_cast<FileBlock*>(HCalloc(sizeof(FileBlock)));
    qio_Handle_ref(handle);
    block->handle = handle;
    block->usageHint = FileBlock_HINT_NONE;
    block->offset = offset;
    block->size = size;
    return block;
}

FileBlock* FileBlock_open(qio_Handle* handle)
{
    struct stat st;
    if (qio_fstat(handle, &st) == -1)
        return nullptr;
    return FileBlock_openPart(handle, 0, static_cast<size_t>(st.st_size));
}

// The current window stays as it is; the new values apply from the next miss.
void FileBlock_setUsageHint(FileBlock* block, int usageHint, size_t readAheadBufSize)
{
    block->usageHint = usageHint;
    block->readAheadBufSize = readAheadBufSize;
}

void FileBlock_setLock(FileBlock* block, std::mutex* lock) { block->lock = lock; }

// Reads len bytes at the file position pos into dest; fewer at the end of
// the file; -1 on error.
static ssize_t ReadAt(FileBlock* block, off_t pos, char* dest, size_t len)
{
    // Stays empty without a lock; otherwise it is held until return, so the seek and all the reads
    // of the loop belong together.
    std::unique_lock<std::mutex> guard;
    if (block->lock)
        guard = std::unique_lock<std::mutex>(*block->lock);
    if (qio_lseek(block->handle, pos, SEEK_SET) == -1)
        return -1;
    size_t done = 0;
    while (done < len) {
        ssize_t n = qio_read(block->handle, dest + done, len - done);
        if (n == -1) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

// The returned pointer is into the block's window and lasts until the next miss,
// FileBlock_dropBuffer or FileBlock_close. The result can be shorter than len at the end of the
// range or file.
ssize_t FileBlock_getBuffer(FileBlock* block, size_t offset, size_t len, const char** buffer)
{
    // This test also keeps size - offset below from wrapping around.
    if (offset >= block->size) {
        *buffer = block->buffer;
        return 0;
    }
    size_t n = len < block->size - offset ? len : block->size - offset;
    if (block->buffer && offset >= block->bufOffset && offset + n <= block->bufOffset + block->bufFill) {
        *buffer = block->buffer + (offset - block->bufOffset);
        return static_cast<ssize_t>(n);
    }

    size_t r = block->readAheadBufSize;
    size_t start = offset;
    size_t end = offset + n;
    // With size 10000, r 4096, offset 5000 and n 100, FORWARD loads 5000 to 9096, BACKWARD 1004 to
    // 5100, and AROUND, with half 1998, 3002 to 7098. Each window contains the whole request.
    if (n < r) {
        switch (block->usageHint) {
        case FileBlock_HINT_FORWARD:
            end = offset + r < block->size ? offset + r : block->size;
            break;
        case FileBlock_HINT_AROUND: {
            size_t half = (r - n) / 2;
            start = offset < half ? 0 : offset - half;
            end = start + r < block->size ? start + r : block->size;
            break;
        }
        case FileBlock_HINT_BACKWARD:
            start = offset + n > r ? offset + n - r : 0;
            break;
        default:
            break;
        }
    }
    size_t alloc = n >= r ? n : r;
    HFree(block->buffer);
    block->buffer = static_cast<char*>(HMalloc(alloc));
    block->bufSize = alloc;
    block->bufOffset = start;
    // Set before the read, so that after a failure no later request takes the new memory for valid
    // data.
    block->bufFill = 0;

    ssize_t got = ReadAt(block, block->offset + static_cast<off_t>(start), block->buffer, end - start);
    if (got == -1)
        return -1;
    block->bufFill = static_cast<size_t>(got);
    *buffer = block->buffer + (offset - start);
    size_t skip = offset - start;
    // The file can end before the requested offset even though the range goes on.
    if (block->bufFill <= skip)
        return 0;
    size_t avail = block->bufFill - skip;
    return static_cast<ssize_t>(n < avail ? n : avail);
}

ssize_t FileBlock_copy(FileBlock* block, size_t offset, void* dest, size_t len)
{
    if (offset >= block->size)
        return 0;
    size_t n = len < block->size - offset ? len : block->size - offset;
    size_t copied = 0;
    // Only the start of a request can come from the window. With a window of 1000 to 1500, a copy
    // of 300 bytes at 1400 takes 100 from it and reads 200 at 1500.
    if (block->buffer && offset >= block->bufOffset && offset < block->bufOffset + block->bufFill) {
        size_t avail = block->bufOffset + block->bufFill - offset;
        copied = n < avail ? n : avail;
        std::memcpy(dest, block->buffer + (offset - block->bufOffset), copied);
        if (copied == n)
            return static_cast<ssize_t>(n);
    }
    ssize_t got = ReadAt(block, block->offset + static_cast<off_t>(offset + copied),
            static_cast<char*>(dest) + copied, n - copied);
    if (got == -1)
        return -1;
    return static_cast<ssize_t>(copied) + got;
}

void FileBlock_dropBuffer(FileBlock* block)
{
    HFree(block->buffer);
    block->buffer = nullptr;
    block->bufSize = 0;
    block->bufFill = 0;
}

// Gives up only the block's own reference; the handle itself closes when no other is left. The
// lock belongs to the caller.
int FileBlock_close(FileBlock* block)
{
    HFree(block->buffer);
    qio_close(block->handle);
    HFree(block);
    return 0;
}
