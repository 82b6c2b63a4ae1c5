// The LZH stream codec: LZSS over a 4096-byte window with an adaptive
// Huffman code for literals and match lengths, read or written in pieces.
//
// Stream format: the uncompressed length as 32-bit little-endian
// (0xFFFFFFFF marks data that is not compressed and cannot be opened), then
// the bit stream, most significant bit first.
#pragma once

#include <cstddef>
#include <cstdint>

struct LzhStream;
struct qio_Stream;

enum : int { LZH_READ = 0, LZH_WRITE = 1 };

// Where a stream's bytes come from or go to.
struct LzhIo {
    int (*getByte)(void* source);               // 0-255, or -1 at the end
    int (*putByte)(int c, void* source);        // -1 on failure
    // Writes the header at the start of the data; bytesAfter is how many
    // bytes were written after it.
    bool (*putHeader)(void* source, uint32_t length, uint32_t bytesAfter);
};

// Opens a stream over size bytes of memory. Reading never looks past size;
// writing never stores past it (close then gives 0).
LzhStream* LzhStream_openMemory(void* buffer, size_t size, int mode);
// Opens a stream over a resource file stream.
LzhStream* LzhStream_open(qio_Stream* stream, int mode);
// Opens a stream over any byte source.
LzhStream* LzhStream_openIo(const LzhIo* io, void* source, int mode);

// Decodes up to size * count bytes (at most 65535 per call) and gives the
// number of whole items delivered.
size_t LzhStream_read(void* buffer, size_t size, size_t count, LzhStream* stream);
// Accepts size * count bytes (at most 65535 per call); gives the item count.
size_t LzhStream_write(const void* buffer, size_t size, size_t count, LzhStream* stream);
void LzhStream_length(const LzhStream* stream, uint32_t* length);
// Writes what is pending and frees the stream. Gives the decoded bytes
// delivered (reading) or the compressed size with its header (writing);
// 0 for null or for a write that did not fit.
uint32_t LzhStream_close(LzhStream* stream);
