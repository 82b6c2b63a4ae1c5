// LZH streams: decoding arbitrary data must stay inside the buffer, and
// data that was encoded must decode to itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/resources/lzh.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Decode the input as a stream; the stated length is capped by reading
    // at most a few pieces.
    std::vector<uint8_t> in(data, data + size);
    if (LzhStream* s = LzhStream_openMemory(in.data(), in.size(), LZH_READ)) {
        std::vector<uint8_t> out(4096);
        for (int i = 0; i < 16 && LzhStream_read(out.data(), 1, out.size(), s) > 0; ++i) {
        }
        LzhStream_close(s);
    }

    // Round trip.
    std::vector<uint8_t> packed(size * 2 + 64);
    LzhStream* w = LzhStream_openMemory(packed.data(), packed.size(), LZH_WRITE);
    LzhStream_write(data, 1, size > 65535 ? 65535 : size, w);
    uint32_t packedSize = LzhStream_close(w);
    size_t n = size > 65535 ? 65535 : size;
    if (n == 0)
        return 0;
    LzhStream* r = LzhStream_openMemory(packed.data(), packedSize, LZH_READ);
    if (!r)
        std::abort();
    std::vector<uint8_t> back(n);
    if (LzhStream_read(back.data(), 1, n, r) != n || std::memcmp(back.data(), data, n) != 0)
        std::abort();
    LzhStream_close(r);
    return 0;
}
