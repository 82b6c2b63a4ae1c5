/*
 * Provides stdio-like streams on top of qio handles. One buffer serves both directions: the bytes
 * from dataStart to dataEnd are either read-ahead not yet handed out or output not yet written,
 * and operation tells which. A caller therefore has to call qio_fseek between reading and writing,
 * or qio_fflush after writing; otherwise bytes of one kind would be taken for the other. The
 * handle's own offset can run ahead of the stream while reading and behind it while writing, which
 * qio_ftell corrects for.
 */
#include "core/qio/stream.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/runtime/memory.h"
#include "core/qio/qio.h"

qio_Stream* qio_fopen(qio_DirHandle* dir, const char* path, const char* mode)
{
    int flags;
    switch (mode[0]) {
    case 'r':
        flags = O_RDONLY;
        break;
    case 'w':
        flags = O_WRONLY | O_CREAT | O_TRUNC;
        break;
    default:
        errno = EINVAL;
        std::fputs("Invalid mode string in call to qio_fopen().\n", stderr);
        return nullptr;
    }
    // Up to two modifiers are taken in either order, so "rb+" and "r+b" give the same flags; the
    // first unknown character ends the scan without an error.
    for (int i = 1; i < 3 && mode[i] != '\0'; ++i) {
        if (mode[i] == '+')
            flags = (flags & ~O_ACCMODE) | O_RDWR;
        else if (mode[i] == 'b')
            flags |= O_BINARY;
        else if (mode[i] == 't')
            flags |= O_TEXT;
        else
            break;
    }
    qio_Handle* handle = qio_open(dir, path, flags, 0666);
    if (!handle)
        return nullptr;
    auto* stream = static_cast<qio_Stream*>(HMalloc(sizeof(qio_Stream)));
    stream->bufStart = static_cast<char*>(HMalloc(qio_STREAM_BUFSIZE));
    stream->dataStart = stream->dataEnd = stream->bufStart;
    stream->bufEnd = stream->bufStart + qio_STREAM_BUFSIZE;
    stream->handle = handle;
    stream->status = qio_STREAM_STATUS_OK;
    stream->operation = qio_STREAM_OP_NONE;
    stream->openFlags = flags;
    return stream;
}

// Writes out the pending output; false (status error) when short or failed.
static bool FlushPending(qio_Stream* stream)
{
    // When the write fails, dataStart and dataEnd stay put. A short write brings no errno of its
    // own, so EIO is set for it.
    size_t pending = static_cast<size_t>(stream->dataEnd - stream->dataStart);
    if (pending > 0) {
        ssize_t n = qio_write(stream->handle, stream->dataStart, pending);
        if (n != static_cast<ssize_t>(pending)) {
            if (n >= 0)
                errno = EIO;
            stream->status = qio_STREAM_STATUS_ERROR;
            return false;
        }
    }
    stream->dataStart = stream->dataEnd = stream->bufStart;
    return true;
}

int qio_fclose(qio_Stream* stream)
{
    int result = 0;
    if (stream->operation == qio_STREAM_OP_WRITE && !FlushPending(stream))
        result = -1;
    // Closing and freeing may change errno, and the caller needs the one from a failed flush.
    int savedErrno = errno;
    qio_close(stream->handle);
    HFree(stream->bufStart);
    HFree(stream);
    errno = savedErrno;
    return result;
}

// Refills the empty buffer; 1 data, 0 end of file, -1 error.
static int Refill(qio_Stream* stream)
{
    ssize_t n = qio_read(stream->handle, stream->bufStart, qio_STREAM_BUFSIZE);
    if (n == -1) {
        stream->status = qio_STREAM_STATUS_ERROR;
        return -1;
    }
    if (n == 0) {
        stream->status = qio_STREAM_STATUS_EOF;
        stream->operation = qio_STREAM_OP_NONE;
        return 0;
    }
    stream->dataStart = stream->bufStart;
    stream->dataEnd = stream->bufStart + n;
    return 1;
}

// Hands out buffered bytes first and reads the rest straight into buf, past the stream buffer. The
// result counts whole items: with size 4 and 18 bytes left, asking for 5 items returns 4, and the
// last 2 bytes are in buf but not counted.
size_t qio_fread(void* buf, size_t size, size_t nmemb, qio_Stream* stream)
{
    stream->operation = qio_STREAM_OP_READ;
    size_t want = size * nmemb;
    // Also keeps a zero size away from the division at the end.
    if (want == 0)
        return 0;
    size_t buffered = static_cast<size_t>(stream->dataEnd - stream->dataStart);
    size_t fromBuffer = want < buffered ? want : buffered;
    std::memcpy(buf, stream->dataStart, fromBuffer);
    stream->dataStart += fromBuffer;
    size_t got = fromBuffer;
    if (got < want) {
        ssize_t n = qio_read(stream->handle, static_cast<char*>(buf) + got, want - got);
        if (n == -1) {
            stream->status = qio_STREAM_STATUS_ERROR;
        } else {
            got += static_cast<size_t>(n);
            if (got < want) {
                stream->status = qio_STREAM_STATUS_EOF;
                stream->operation = qio_STREAM_OP_NONE;
            }
        }
    }
    return got / size;
}

// Stops after a newline or size - 1 characters: with size 4, "hello" comes back as "hel" and then
// "lo". At end of file a partial line is still returned, and null only when nothing was read; a
// read error gives null even after some characters.
char* qio_fgets(char* buf, int size, qio_Stream* stream)
{
    stream->operation = qio_STREAM_OP_READ;
    if (size <= 1) {
        if (size == 1)
            buf[0] = '\0';
        return buf;
    }
    int len = 0;
    while (len < size - 1) {
        if (stream->dataStart == stream->dataEnd) {
            int r = Refill(stream);
            if (r == -1)
                return nullptr;
            if (r == 0) {
                if (len == 0)
                    return nullptr;
                break;
            }
        }
        char c = *stream->dataStart++;
        buf[len++] = c;
        if (c == '\n')
            break;
    }
    buf[len] = '\0';
    return buf;
}

int qio_fgetc(qio_Stream* stream)
{
    stream->operation = qio_STREAM_OP_READ;
    if (stream->dataStart == stream->dataEnd && Refill(stream) != 1)
        return -1;
    // The cast keeps byte 0xFF apart from the -1 for end or error: it comes back as 255.
    return static_cast<unsigned char>(*stream->dataStart++);
}

int qio_unread(int count, qio_Stream* stream)
{
    // Only bytes still in the buffer can be given back.
    if (count > stream->dataStart - stream->bufStart)
        count = static_cast<int>(stream->dataStart - stream->bufStart);
    stream->dataStart -= count;
    // Reaching end of file sets operation to none. With bytes in the buffer again, qio_ftell and
    // qio_fseek have to know that they are read-ahead.
    stream->operation = qio_STREAM_OP_READ;
    return count;
}

int qio_fputc(int c, qio_Stream* stream)
{
    // A byte is only stored here, so a write error may not show until a later call, at the latest
    // in qio_fclose.
    stream->operation = qio_STREAM_OP_WRITE;
    if (stream->dataEnd == stream->bufEnd && !FlushPending(stream))
        return -1;
    *stream->dataEnd++ = static_cast<char>(c);
    return c;
}

size_t qio_fwrite(const void* buf, size_t size, size_t nmemb, qio_Stream* stream)
{
    stream->operation = qio_STREAM_OP_WRITE;
    size_t n = size * nmemb;
    if (n == 0)
        return 0;
    // Flushing first keeps the bytes in order. With 1000 bytes pending, 23 more are just copied,
    // while 24 cause a flush and are then buffered; blocks of 1024 or more go straight to the
    // handle.
    if (n >= static_cast<size_t>(stream->bufEnd - stream->dataEnd)) {
        if (!FlushPending(stream))
            return 0;
        if (n >= qio_STREAM_BUFSIZE) {
            ssize_t w = qio_write(stream->handle, buf, n);
            if (w == static_cast<ssize_t>(n))
                return nmemb;
            stream->status = qio_STREAM_STATUS_ERROR;
            return w < 0 ? 0 : static_cast<size_t>(w) / size;
        }
    }
    std::memcpy(stream->dataEnd, buf, n);
    stream->dataEnd += n;
    return nmemb;
}

int qio_fputs(const char* s, qio_Stream* stream)
{
    size_t len = std::strlen(s);
    // qio_fwrite returns 0 for zero bytes, which would look like a failure below.
    if (len == 0)
        return 0;
    return qio_fwrite(s, len, 1, stream) == 1 ? 0 : -1;
}

// Returns 0 or -1 as qio_fputs does, not the number of characters as C's vfprintf would.
int qio_vfprintf(qio_Stream* stream, const char* format, va_list args)
{
    char* text = qio_vasprintf(format, args);
    if (!text)
        return -1;
    int result = qio_fputs(text, stream);
    int savedErrno = errno;
    HFree(text);
    errno = savedErrno;
    return result;
}

int qio_fprintf(qio_Stream* stream, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int result = qio_vfprintf(stream, format, args);
    va_end(args);
    return result;
}

// Pending output is written before the move so that it lands at the old offset. A successful seek
// also clears the end-of-file and error status.
int qio_fseek(qio_Stream* stream, long offset, int whence)
{
    if (stream->operation == qio_STREAM_OP_READ) {
        stream->dataStart = stream->dataEnd = stream->bufStart;
    } else if (stream->operation == qio_STREAM_OP_WRITE) {
        if (!FlushPending(stream))
            return -1;
    }
    stream->operation = qio_STREAM_OP_NONE;
    if (qio_lseek(stream->handle, offset, whence) == -1)
        return -1;
    stream->status = qio_STREAM_STATUS_OK;
    return 0;
}

// After a 1024-byte refill with 10 bytes handed out, 1014 remain and the result is 1024 - 1014 =
// 10. With 50 bytes of output pending at offset 1024 it is 1074.
long qio_ftell(qio_Stream* stream)
{
    off_t p = qio_lseek(stream->handle, 0, SEEK_CUR);
    if (p == -1)
        return -1;
    long pending = static_cast<long>(stream->dataEnd - stream->dataStart);
    if (stream->operation == qio_STREAM_OP_WRITE)
        return static_cast<long>(p) + pending;
    if (stream->operation == qio_STREAM_OP_READ)
        return static_cast<long>(p) - pending;
    return static_cast<long>(p);
}

int qio_fflush(qio_Stream* stream)
{
    if (stream->operation == qio_STREAM_OP_WRITE) {
        if (!FlushPending(stream))
            return -1;
        stream->operation = qio_STREAM_OP_NONE;
    }
    return 0;
}

bool qio_feof(const qio_Stream* stream) { return stream->status == qio_STREAM_STATUS_EOF; }
bool qio_ferror(const qio_Stream* stream) { return stream->status == qio_STREAM_STATUS_ERROR; }
void qio_clearerr(qio_Stream* stream) { stream->status = qio_STREAM_STATUS_OK; }
// Reads and writes through this handle bypass the buffer. The stream keeps ownership and closes it
// in qio_fclose.
qio_Handle* qio_streamHandle(qio_Stream* stream) { return stream->handle; }

// Formats into a block that starts at 128 bytes and grows until the text fits: 200 characters fail
// the first try, get 201 bytes and succeed on the second. The result is trimmed to its length plus
// the NUL.
char* qio_vasprintf(const char* format, va_list args)
{
    size_t size = 128;
    char* buf = static_cast<char*>(HMalloc(size));
    for (;;) {
        // vsnprintf uses up its va_list, so each try needs a fresh copy.
        va_list copy;
        va_copy(copy, args);
        int n = std::vsnprintf(buf, size, format, copy);
        va_end(copy);
        if (n < 0) {
            // The formatter refuses the text itself (a bad multibyte
            // sequence) rather than its length once the block is large.
            if (size >= (size_t(1) << 24)) {
                HFree(buf);
                errno = EOVERFLOW;
                return nullptr;
            }
            size *= 2;
        } else if (static_cast<size_t>(n) + 1 > size) {
            size = static_cast<size_t>(n) + 1;
        } else {
            return static_cast<char*>(HRealloc(buf, static_cast<size_t>(n) + 1));
        }
        buf = static_cast<char*>(HRealloc(buf, size));
    }
}

char* qio_asprintf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    char* result = qio_vasprintf(format, args);
    va_end(args);
    return result;
}
