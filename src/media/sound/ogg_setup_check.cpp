#include "media/sound/ogg_setup_check.h"

#include <ogg/ogg.h>

#include <map>

#include "core/qio/stream.h"

namespace {

// Vorbis packs bits from the least significant bit of each byte up.
struct BitReader {
    const uint8_t* data;
    size_t bits;
    size_t pos = 0;

    bool has(size_t n) const { return pos <= bits && n <= bits - pos; }
    // The next n bits (n <= 32); false past the end.
    bool read(unsigned n, uint32_t* out)
    {
        if (!has(n))
            return false;
        uint32_t v = 0;
        for (unsigned i = 0; i < n; ++i, ++pos)
            v |= static_cast<uint32_t>((data[pos >> 3] >> (pos & 7)) & 1) << i;
        *out = v;
        return true;
    }
    bool skip(uint64_t n)
    {
        if (!has(0) || n > bits - pos)
            return false;
        pos += static_cast<size_t>(n);
        return true;
    }
};

unsigned BitWidth(uint32_t v)
{
    unsigned n = 0;
    for (; v; v >>= 1)
        ++n;
    return n;
}

// The largest r with r^dim <= entries (dim >= 1).
uint64_t Lookup1Values(uint32_t entries, uint32_t dim)
{
    auto fits = [&](uint64_t r) {
        uint64_t acc = 1;
        for (uint32_t i = 0; i < dim; ++i) {
            acc *= r;
            if (acc > entries)
                return false;
        }
        return true;
    };
    uint64_t lo = 1, hi = entries;  // r = 1 always fits
    while (lo < hi) {
        const uint64_t mid = lo + (hi - lo + 1) / 2;
        if (fits(mid))
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

}  // namespace

bool OggSetupPacketIsSafe(const uint8_t* packet, size_t size)
{
    if (size < 7 || packet[0] != 5)
        return true;
    BitReader r{packet, size * 8};
    r.pos = 7 * 8;
    uint32_t count = 0;
    if (!r.read(8, &count))
        return true;
    for (uint32_t book = 0; book <= count; ++book) {
        uint32_t sync, dim, entries, ordered;
        if (!r.read(24, &sync) || sync != 0x564342 || !r.read(16, &dim) || !r.read(24, &entries) ||
            !r.read(1, &ordered))
            return true;  // libvorbis refuses what does not parse
        // The code lengths must make a complete prefix code (or name one
        // entry): libvorbis cannot build decoding tables otherwise, and a
        // seek then decodes through tables it never built.
        uint64_t kraft = 0;  // sum of 2^(32 - length) over the used entries
        uint32_t used = 0;
        auto addLength = [&](uint32_t length, uint32_t count) {
            if (length > 32)
                return false;
            kraft += (uint64_t{1} << (32 - length)) * count;
            used += count;
            return kraft <= (uint64_t{1} << 32);
        };
        if (ordered) {
            uint32_t length, number;
            if (!r.read(5, &length))
                return true;
            ++length;
            for (uint32_t current = 0; current < entries; current += number, ++length) {
                if (!r.read(BitWidth(entries - current), &number) || number > entries - current)
                    return true;
                if (number && !addLength(length, number))
                    return false;
            }
        } else {
            uint32_t sparse, flag = 1, length;
            if (!r.read(1, &sparse))
                return true;
            for (uint32_t e = 0; e < entries; ++e) {
                if (sparse && !r.read(1, &flag))
                    return true;
                if (!sparse || flag) {
                    if (!r.read(5, &length))
                        return true;
                    if (!addLength(length + 1, 1))
                        return false;
                }
            }
        }
        if (used > 1 && kraft != (uint64_t{1} << 32))
            return false;
        uint32_t lookup;
        if (!r.read(4, &lookup) || lookup > 2)
            return true;
        if (lookup == 0)
            continue;
        // A book with values is decoded dim values at a time.
        if (dim == 0)
            return false;
        uint32_t minimum, delta, valueBits, sequence;
        if (!r.read(32, &minimum) || !r.read(32, &delta) || !r.read(4, &valueBits) || !r.read(1, &sequence))
            return true;
        const uint64_t values = lookup == 1 ? Lookup1Values(entries, dim) : uint64_t{entries} * dim;
        if (!r.skip(values * (valueBits + 1)))
            return true;
    }
    return true;
}

bool OggSetupIsSafe(qio_Stream* stream)
{
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    // The logical streams whose headers are still coming, by serial number,
    // with the number of header packets seen.
    std::map<int, std::pair<ogg_stream_state, int>> pending;
    bool safe = true;
    for (bool more = true; more && safe;) {
        char* buffer = ogg_sync_buffer(&sync, 4096);
        const size_t got = buffer ? qio_fread(buffer, 1, 4096, stream) : 0;
        if (got == 0)
            more = false;
        else
            ogg_sync_wrote(&sync, static_cast<long>(got));
        ogg_page page;
        while (safe && ogg_sync_pageout(&sync, &page) == 1) {
            const int serial = ogg_page_serialno(&page);
            auto it = pending.find(serial);
            if (ogg_page_bos(&page)) {
                if (it != pending.end()) {
                    ogg_stream_clear(&it->second.first);
                    pending.erase(it);
                }
                it = pending.emplace(serial, std::pair<ogg_stream_state, int>{}).first;
                ogg_stream_init(&it->second.first, serial);
            }
            if (it == pending.end())
                continue;
            ogg_stream_pagein(&it->second.first, &page);
            ogg_packet packet;
            while (it->second.second < 3 && ogg_stream_packetout(&it->second.first, &packet) == 1) {
                if (++it->second.second == 3 && !OggSetupPacketIsSafe(packet.packet, static_cast<size_t>(packet.bytes)))
                    safe = false;
            }
            if (it->second.second >= 3) {
                ogg_stream_clear(&it->second.first);
                pending.erase(it);
            }
        }
    }
    for (auto& entry : pending)
        ogg_stream_clear(&entry.second.first);
    ogg_sync_clear(&sync);
    return safe;
}
