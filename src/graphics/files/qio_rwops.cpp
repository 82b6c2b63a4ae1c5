/*
 * Presents a qio stream as an SDL stream: KMX_RWFromQioStream installs callbacks that fetch the
 * qio stream back from the private data and forward each call to it. Failures are turned from
 * errno into SDL's error text. The wrapper owns the stream, so both end with SDL_RWclose.
 */
#include "graphics/files/qio_rwops.h"

#include <cerrno>
#include <cstring>

#include "core/qio/stream.h"
#include "core/runtime/memory.h"

static qio_Stream* StreamOf(SDL_RWops* context) { return static_cast<qio_Stream*>(context->hidden.unknown.data1); }

SDL_RWops* KMX_RWFromQioStream(qio_Stream* stream)
{
    if (!stream)
        return nullptr;
    auto* rw = static_cast<SDL_RWops*>(HMalloc(sizeof(SDL_RWops)));
    std::memset(rw, 0, sizeof *rw);
    rw->size = KMX_QioStreamSize;
    rw->seek = KMX_QioStreamSeek;
    rw->read = KMX_QioStreamRead;
    rw->write = KMX_QioStreamWrite;
    rw->close = KMX_QioStreamClose;
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = stream;
    return rw;
}

// SDL's answer for an unknown size.
Sint64 KMX_QioStreamSize(SDL_RWops*) { return -1; }

Sint64 KMX_QioStreamSeek(SDL_RWops* context, Sint64 offset, int whence)
{
    qio_Stream* stream = StreamOf(context);
    if (qio_fseek(stream, static_cast<long>(offset), whence) != 0) {
        SDL_SetError("Error seeking in qio_Stream: %s", std::strerror(errno));
        return -1;
    }
    return qio_ftell(stream);
}

size_t KMX_QioStreamRead(SDL_RWops* context, void* buffer, size_t size, size_t count)
{
    qio_Stream* stream = StreamOf(context);
    const size_t n = qio_fread(buffer, size, count, stream);
    // A count of 0 is also what the end of the file gives, so the error text is set only when the
    // stream's error flag is up.
    if (n == 0 && qio_ferror(stream))
        SDL_SetError("Error reading from qio_Stream: %s", std::strerror(errno));
    return n;
}

size_t KMX_QioStreamWrite(SDL_RWops* context, const void* buffer, size_t size, size_t count)
{
    qio_Stream* stream = StreamOf(context);
    const size_t n = qio_fwrite(buffer, size, count, stream);
    if (n == 0 && qio_ferror(stream))
        SDL_SetError("Error writing to qio_Stream: %s", std::strerror(errno));
    return n;
}

int KMX_QioStreamClose(SDL_RWops* context)
{
    if (!context)
        return 0;
    // The qio stream is closed first because its pointer is stored in the wrapper being freed.
    const int result = qio_fclose(StreamOf(context));
    HFree(context);
    return result;
}
