// LZH streams over resource file streams.
#include "core/resources/lzh.h"
#include "core/resources/resource_file.h"

namespace {

int FileGet(void* source) { return ResFile_getc(static_cast<qio_Stream*>(source)); }

int FilePut(int c, void* source) { return ResFile_putc(c, static_cast<qio_Stream*>(source)); }

// Moves back over the compressed bytes and the header, writes the length
// there and leaves the write position just after the header.
bool FileHeader(void* source, uint32_t length, uint32_t bytesAfter)
{
    auto* stream = static_cast<qio_Stream*>(source);
    if (ResFile_seek(stream, -static_cast<long>(bytesAfter) - 4, 1) != 0)
        return false;
    for (int i = 0; i < 4; ++i) {
        if (ResFile_putc(static_cast<int>((length >> (8 * i)) & 0xFF), stream) < 0)
            return false;
    }
    return true;
}

const LzhIo kFileIo = {FileGet, FilePut, FileHeader};

}  // namespace

LzhStream* LzhStream_open(qio_Stream* stream, int mode)
{
    if (!stream || ResFile_isDirMarker(stream))
        return nullptr;
    return LzhStream_openIo(&kFileIo, stream, mode);
}
