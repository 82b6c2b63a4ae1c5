// Little-endian byte writing and bounds-checked byte reading for saved
// games: every number one byte at a time, every read checked against what
// is left.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

struct SaveWriter {
    std::vector<uint8_t> bytes;

    void u8(uint32_t v) { bytes.push_back(static_cast<uint8_t>(v)); }
    void u16(uint32_t v)
    {
        u8(v);
        u8(v >> 8);
    }
    void u32(uint32_t v)
    {
        u16(v);
        u16(v >> 16);
    }
    void raw(const void* p, size_t n)
    {
        if (n == 0)
            return;
        const auto* b = static_cast<const uint8_t*>(p);
        bytes.insert(bytes.end(), b, b + n);
    }
    // A chunk's tag and a size to be filled in by endChunk; gives the place
    // of the size.
    size_t beginChunk(const char tag[4])
    {
        raw(tag, 4);
        const size_t at = bytes.size();
        u32(0);
        return at;
    }
    void endChunk(size_t at) { patch32(at, static_cast<uint32_t>(bytes.size() - at - 4)); }
    void patch32(size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
};

// Every read fails (and leaves `ok` false for good) once it would pass the
// end; values read after a failure are 0.
struct SaveReader {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t pos = 0;
    bool ok = true;

    size_t left() const { return pos <= size ? size - pos : 0; }
    bool has(size_t n)
    {
        if (!ok || n > left())
            ok = false;
        return ok;
    }
    uint8_t u8()
    {
        if (!has(1))
            return 0;
        return data[pos++];
    }
    uint16_t u16()
    {
        const uint16_t lo = u8();
        return static_cast<uint16_t>(lo | (u8() << 8));
    }
    uint32_t u32()
    {
        const uint32_t lo = u16();
        return lo | (static_cast<uint32_t>(u16()) << 16);
    }
    int16_t s16() { return static_cast<int16_t>(u16()); }
    int32_t s32() { return static_cast<int32_t>(u32()); }
    bool raw(void* dst, size_t n)
    {
        if (n == 0)
            return ok;
        if (!has(n)) {
            std::memset(dst, 0, n);
            return false;
        }
        std::memcpy(dst, data + pos, n);
        pos += n;
        return true;
    }
    bool skip(size_t n)
    {
        if (!has(n))
            return false;
        pos += n;
        return true;
    }
    // A sub-reader over the next n bytes (failing when they are not there);
    // this reader moves past them.
    SaveReader take(size_t n)
    {
        SaveReader sub;
        if (!has(n)) {
            sub.ok = false;
            return sub;
        }
        sub.data = data + pos;
        sub.size = n;
        pos += n;
        return sub;
    }
};
