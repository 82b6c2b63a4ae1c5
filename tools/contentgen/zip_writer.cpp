/*
 * Builds a zip archive in memory in two passes over the members. The first appends a local header,
 * name and body for each member and records its checksum, sizes, method and offset; the second
 * turns those records into the central directory, and an end record closes the archive. Both
 * passes share one routine for the common header fields, so the two copies of a member's header
 * agree.
 */
#include "zip_writer.h"

#include <zlib.h>

namespace {

// Appends the low 16 bits, low byte first as zip requires; higher bits are dropped.
void Put16(std::vector<uint8_t>* out, uint32_t v)
{
    out->push_back(static_cast<uint8_t>(v));
    out->push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>* out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

bool RawDeflate(const std::vector<uint8_t>& in, std::vector<uint8_t>* out)
{
    z_stream zs{};
    // Negative window bits make zlib emit raw deflate without its own header and checksum, the
    // form zip method 8 expects.
    if (deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    // Room for the worst case lets the single Z_FINISH call below complete; the buffer is trimmed
    // to total_out afterwards.
    out->resize(deflateBound(&zs, static_cast<uLong>(in.size())));
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = static_cast<uInt>(in.size());
    zs.next_out = out->data();
    zs.avail_out = static_cast<uInt>(out->size());
    int rc = deflate(&zs, Z_FINISH);
    out->resize(zs.total_out);
    deflateEnd(&zs);
    return rc == Z_STREAM_END;
}

// 1 January 2026, 12:00, in DOS form: fixed so that builds are reproducible.
constexpr uint32_t kDosTime = 12u << 11;
// Year since 1980, month and day: 46 << 9 | 1 << 5 | 1 = 23585.
constexpr uint32_t kDosDate = ((2026u - 1980u) << 9) | (1u << 5) | 1u;

struct Written {
    uint32_t crc, method, compSize, size, offset;
};

// The fields that the local and the central header share, from the version
// needed to the name length.
void PutSharedFields(std::vector<uint8_t>* out, const Written& w, const std::string& name)
{
    Put16(out, 20);
    Put16(out, 0);
    Put16(out, w.method);
    Put16(out, kDosTime);
    Put16(out, kDosDate);
    Put32(out, w.crc);
    Put32(out, w.compSize);
    Put32(out, w.size);
    Put16(out, static_cast<uint32_t>(name.size()));
}

}  // namespace

bool BuildZip(const std::vector<ZipMember>& members, std::vector<uint8_t>* out)
{
    std::vector<Written> written;
    out->clear();
    for (const ZipMember& m : members) {
        Written w{};
        w.crc = static_cast<uint32_t>(crc32(0, m.data.data(), static_cast<uInt>(m.data.size())));
        w.size = static_cast<uint32_t>(m.data.size());
        // Taken before the local header is appended, so it points at that header's signature.
        w.offset = static_cast<uint32_t>(out->size());
        std::vector<uint8_t> packed;
        if (!m.data.empty()) {
            if (!RawDeflate(m.data, &packed))
                return false;
        }
        const std::vector<uint8_t>* body = &m.data;
        w.method = 0;
        // On a tie the member stays stored; empty members, directories included, never reach zlib.
        if (!m.data.empty() && packed.size() < m.data.size()) {
            body = &packed;
            w.method = 8;
        }
        w.compSize = static_cast<uint32_t>(body->size());

        Put32(out, 0x04034b50);
        PutSharedFields(out, w, m.name);
        Put16(out, 0);
        out->insert(out->end(), m.name.begin(), m.name.end());
        out->insert(out->end(), body->begin(), body->end());
        written.push_back(w);
    }

    uint32_t cdOffset = static_cast<uint32_t>(out->size());
    for (size_t i = 0; i < members.size(); ++i) {
        const ZipMember& m = members[i];
        const Written& w = written[i];
        bool dir = !m.name.empty() && m.name.back() == '/';
        Put32(out, 0x02014b50);
        Put16(out, 0x0314);  // made by Unix, version 2.0
        PutSharedFields(out, w, m.name);
        Put16(out, 0);
        Put16(out, 0);
        Put16(out, 0);
        Put16(out, 0);
        // The Unix mode sits in the upper 16 bits; 0x10 is the DOS directory attribute.
        Put32(out, dir ? (0040755u << 16) | 0x10 : (0100644u << 16));
        Put32(out, w.offset);
        out->insert(out->end(), m.name.begin(), m.name.end());
    }
    // Must be measured before the end record is appended, or that record would count as directory.
    uint32_t cdSize = static_cast<uint32_t>(out->size()) - cdOffset;

    Put32(out, 0x06054b50);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, static_cast<uint32_t>(members.size()));
    Put16(out, static_cast<uint32_t>(members.size()));
    Put32(out, cdSize);
    Put32(out, cdOffset);
    Put16(out, 0);
    return true;
}
