#include "media/sound/ogg_setup_check.h"

#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include <map>
#include <memory>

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

namespace {

// A logical stream whose three header packets are still being read.
struct HeaderReader {
    ogg_stream_state os;
    vorbis_info info;
    vorbis_comment comment;
    int packets = 0;

    explicit HeaderReader(int serial)
    {
        ogg_stream_init(&os, serial);
        vorbis_info_init(&info);
        vorbis_comment_init(&comment);
    }
    ~HeaderReader()
    {
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);
        ogg_stream_clear(&os);
    }
    HeaderReader(const HeaderReader&) = delete;
    HeaderReader& operator=(const HeaderReader&) = delete;
};

constexpr const char* kBadCodebook = "a codebook that cannot be decoded (of dimension 0, or with broken code lengths)";
constexpr const char* kBadLink = "a chained part without complete Vorbis headers";

}  // namespace

const char* OggStreamProblem(qio_Stream* stream)
{
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    std::map<int, std::unique_ptr<HeaderReader>> reading;
    const char* problem = nullptr;
    bool inLink = false;     // a link (a group of streams begun together) was seen
    bool linkGood = false;   // it has a Vorbis stream whose headers all read well
    bool lastWasBos = false;
    for (bool more = true; more && !problem;) {
        char* buffer = ogg_sync_buffer(&sync, 4096);
        const size_t got = buffer ? qio_fread(buffer, 1, 4096, stream) : 0;
        if (got == 0)
            more = false;
        else
            ogg_sync_wrote(&sync, static_cast<long>(got));
        ogg_page page;
        while (!problem && ogg_sync_pageout(&sync, &page) == 1) {
            const int serial = ogg_page_serialno(&page);
            const bool bos = ogg_page_bos(&page) != 0;
            if (bos && !lastWasBos) {
                // A new link: the one before must have had a good Vorbis
                // stream (libvorbisfile, reading a chain, loses memory on a
                // link without one, and cannot play it anyway).
                if (inLink && !linkGood) {
                    problem = kBadLink;
                    break;
                }
                inLink = true;
                linkGood = false;
                reading.clear();
            }
            lastWasBos = bos;
            auto it = reading.find(serial);
            if (bos) {
                if (it != reading.end()) {  // one serial begun twice in a link
                    problem = kBadLink;
                    break;
                }
                it = reading.emplace(serial, std::make_unique<HeaderReader>(serial)).first;
            }
            if (it == reading.end())
                continue;
            HeaderReader& r = *it->second;
            ogg_stream_pagein(&r.os, &page);
            ogg_packet packet;
            bool done = false;
            while (!done && ogg_stream_packetout(&r.os, &packet) == 1) {
                if (r.packets == 0 && !vorbis_synthesis_idheader(&packet)) {
                    done = true;  // another codec's stream: not ours to judge
                    break;
                }
                ++r.packets;
                if (vorbis_synthesis_headerin(&r.info, &r.comment, &packet) != 0) {
                    problem = kBadLink;
                    break;
                }
                if (r.packets == 3) {
                    if (!OggSetupPacketIsSafe(packet.packet, static_cast<size_t>(packet.bytes)))
                        problem = kBadCodebook;
                    else
                        linkGood = true;
                    done = true;
                }
            }
            if (done)
                reading.erase(it);
        }
    }
    if (!problem && inLink && !linkGood)
        problem = kBadLink;
    reading.clear();
    ogg_sync_clear(&sync);
    return problem;
}
