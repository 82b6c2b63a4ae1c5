/*
 * Keeps three named byte buffers that behave like files, and stores the scan results of visited
 * worlds in the first. StateFile_open allocates a buffer on first use, reads and writes move the
 * one position held in the shared StateFile record, and closing keeps the bytes until
 * StateFile_delete. STARINFO starts with a 32-bit offset per star, written as zeros by
 * InitStarInfo; this index must be in place before scans are loaded or saved. The first save in a
 * system appends a block of 108-byte records for its planets and moons and enters the block's
 * offset in the index, which later loads follow.
 */
#include "game/state/state_files.h"

#include <cstdlib>
#include <cstring>

#include "core/runtime/log.h"
#include "game/state/game_hooks.h"
#include "game/state/star_data.h"

namespace {

// In StateFileIndex order. The second field is the size of the first allocation; StateFile_write
// raises it when a buffer outgrows it, so a buffer allocated again after a delete starts at the
// larger size.
StateFile g_stateFiles[NUM_STATE_FILES] = {
    {"STARINFO", 47608, 0, nullptr, 0, 0, 0},
    {"RANDGRPINFO", 4096, 0, nullptr, 0, 0, 0},
    {"DEFGRPINFO", 10240, 0, nullptr, 0, 0, 0},
};

void PutU32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t GetU32(const uint8_t* p)
{
    // The top byte is made unsigned before the shift, since a promoted int would carry it into the
    // sign bit.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Counts the leading records up to the first with a coordinate above 9999, so a sentinel at 19998
// ends the count. The index size rests on it, so the star array must be filled first.
uint32_t CountHyperStars(void)
{
    uint32_t n = 0;
    while (n < NUM_STAR_RECORDS && g_starArray[n].x <= 9999 && g_starArray[n].y <= 9999)
        ++n;
    return n;
}

// Offset of the current world's record from the system's first record.
uint32_t WorldRecordOffset(const WorldScanPlace& place)
{
    // A planet's record comes before those of its moons. With moon counts {0, 2, 1}, the first
    // moon of planet 2 skips 1 + 3 records and its planet's own: 5 records, or 540 bytes.
    uint32_t records = 0;
    for (unsigned p = 0; p < place.planetIndex; ++p)
        records += 1 + place.moonCounts[p];
    if (place.moonIndex >= 0)
        records += static_cast<uint32_t>(place.moonIndex) + 1;
    return records * WORLD_SCAN_RECORD_SIZE;
}

uint32_t SystemRecordCount(const WorldScanPlace& place)
{
    uint32_t records = 0;
    for (unsigned p = 0; p < place.planetCount; ++p)
        records += 1 + place.moonCounts[p];
    return records;
}

void PackScan(const WorldScanData& d, uint8_t out[WORLD_SCAN_RECORD_SIZE])
{
    for (int i = 0; i < 3; ++i)
        PutU32(out + 4 * i, d.retrievedMasks[i]);
    std::memcpy(out + 12, d.nodes, 96);
}

}  // namespace

StateFile* StateFile_get(unsigned index) { return index < NUM_STATE_FILES ? &g_stateFiles[index] : nullptr; }

StateFile* StateFile_open(unsigned index, const char* mode)
{
    StateFile* f = StateFile_get(index);
    if (!f)
        return nullptr;
    ++f->openCount;
    if (f->openCount > 1)
        LogMessage(log_Warning, "WARNING: State file %s open count is %d after open()", f->name, f->openCount);
    if (!f->data) {
        f->data = static_cast<uint8_t*>(std::calloc(f->sizeHint, 1));
        if (!f->data) {
            --f->openCount;
            return nullptr;
        }
        f->capacity = f->sizeHint;
    }
    // Mode 'w' only resets the length; the buffer, its capacity and its old bytes stay.
    if (mode[0] == 'w')
        f->length = 0;
    else if (mode[0] != 'r')
        LogMessage(log_Warning, "WARNING: State file %s opened with unsupported mode '%s'", f->name, mode);
    f->position = 0;
    return f;
}

void StateFile_close(StateFile* file)
{
    file->position = 0;
    --file->openCount;
    if (file->openCount < 0)
        LogMessage(log_Warning, "WARNING: State file %s open count is %d after close()", file->name, file->openCount);
}

void StateFile_delete(unsigned index)
{
    StateFile* f = StateFile_get(index);
    if (!f)
        return;
    if (f->openCount != 0)
        LogMessage(log_Warning, "WARNING: State file %s open count is %d during delete()", f->name, f->openCount);
    f->length = 0;
    f->position = 0;
    std::free(f->data);
    f->data = nullptr;
    f->capacity = 0;
}

uint32_t StateFile_length(const StateFile* file) { return file->length; }

uint16_t StateFile_read(void* dst, uint16_t size, uint16_t count, StateFile* file)
{
    // The bound is the capacity, not the length, so callers that want only written data compare
    // with the length first. Only whole items are copied: with 10 bytes left and size 4, a request
    // for 5 gives 2.
    if (file->position >= file->capacity || size == 0)
        return 0;
    uint32_t available = file->capacity - file->position;
    uint32_t whole = available / size;
    uint32_t n = count < whole ? count : whole;
    uint32_t bytes = n * size;
    std::memcpy(dst, file->data + file->position, bytes);
    file->position += bytes;
    return static_cast<uint16_t>(n);
}

uint16_t StateFile_write(const void* src, uint16_t size, uint16_t count, StateFile* file)
{
    uint32_t bytes = static_cast<uint32_t>(size) * count;
    // Summed in 64 bits so that a large position plus bytes cannot wrap round and pass the limit.
    uint64_t end = static_cast<uint64_t>(file->position) + bytes;
    if (end > MAX_STATE_FILE_SIZE) {
        LogMessage(log_Error, "StateFile_write(): %s would grow past %u bytes; write refused", file->name,
                   MAX_STATE_FILE_SIZE);
        return 0;
    }
    if (end > file->capacity) {
        // Growing by half spares a run of small writes a realloc each time: at capacity 4096, a
        // write ending at 4100 gives 6144. If realloc fails, the old buffer stays valid and the
        // file is unchanged.
        uint64_t grown = static_cast<uint64_t>(file->capacity) * 3 / 2;
        uint32_t newCapacity = static_cast<uint32_t>(end > grown ? end : grown);
        auto* data = static_cast<uint8_t*>(std::realloc(file->data, newCapacity));
        if (!data)
            return 0;
        // realloc leaves the added bytes undefined, and StateFile_read can reach them.
        std::memset(data + file->capacity, 0, newCapacity - file->capacity);
        file->data = data;
        file->capacity = newCapacity;
        if (newCapacity > file->sizeHint)
            file->sizeHint = newCapacity;
    }
    if (bytes)
        std::memcpy(file->data + file->position, src, bytes);
    file->position += bytes;
    if (file->position > file->length)
        file->length = file->position;
    return count;
}

bool StateFile_seek(StateFile* file, int32_t offset, int whence)
{
    // Whence 1 counts from the position, 2 from the length, anything else from the start. A target
    // past the end is accepted; a negative one leaves the position at 0 and returns false.
    int64_t base = whence == 1 ? file->position : whence == 2 ? file->length : 0;
    int64_t target = base + offset;
    if (target < 0) {
        file->position = 0;
        return false;
    }
    file->position = static_cast<uint32_t>(target);
    return true;
}

void InitStarInfo(void)
{
    StateFile* f = StateFile_open(STARINFO_FILE, "wb");
    if (!f)
        return;
    uint8_t zero[4] = {};
    uint32_t stars = CountHyperStars();
    for (uint32_t i = 0; i < stars; ++i)
        StateFile_write(zero, 4, 1, f);
    StateFile_close(f);
}

void UninitStarInfo(void) { StateFile_delete(STARINFO_FILE); }

uint32_t StarInfoIndexBytes(void) { return CountHyperStars() * 4; }

bool LoadWorldScanInfo(const WorldScanPlace& place, WorldScanData* out)
{
    *out = WorldScanData{};
    StateFile* f = StateFile_open(STARINFO_FILE, "rb");
    if (!f)
        return false;
    bool ok = true;
    uint8_t entry[4];
    uint32_t indexEnd = CountHyperStars() * 4;
    if (place.starIndex >= CountHyperStars() || indexEnd > f->length) {
        ok = false;
    } else {
        StateFile_seek(f, static_cast<int32_t>(place.starIndex * 4), 0);
        StateFile_read(entry, 4, 1, f);
        uint32_t offset = GetU32(entry);
        // Zero means nothing has been saved for this system yet: the result is true with cleared
        // data.
        if (offset != 0) {
            uint64_t record = static_cast<uint64_t>(offset) + WorldRecordOffset(place);
            // Offsets come from saved games: the whole record must lie in
            // what was written, after the index.
            if (offset < indexEnd || record + WORLD_SCAN_RECORD_SIZE > f->length) {
                LogMessage(log_Error, "LoadWorldScanInfo(): star %u has a bad record offset %u; ignored",
                           place.starIndex, offset);
                ok = false;
            } else {
                uint8_t raw[WORLD_SCAN_RECORD_SIZE];
                StateFile_seek(f, static_cast<int32_t>(record), 0);
                StateFile_read(raw, WORLD_SCAN_RECORD_SIZE, 1, f);
                for (int i = 0; i < 3; ++i)
                    out->retrievedMasks[i] = GetU32(raw + 4 * i);
                std::memcpy(out->nodes, raw + 12, 96);
            }
        }
    }
    StateFile_close(f);
    return ok;
}

bool SaveWorldScanInfo(const WorldScanPlace& place, const WorldScanData& data)
{
    StateFile* f = StateFile_open(STARINFO_FILE, "r+b");
    if (!f)
        return false;
    bool ok = true;
    uint32_t indexEnd = CountHyperStars() * 4;
    if (place.starIndex >= CountHyperStars() || indexEnd > f->length) {
        StateFile_close(f);
        return false;
    }
    uint8_t entry[4];
    StateFile_seek(f, static_cast<int32_t>(place.starIndex * 4), 0);
    StateFile_read(entry, 4, 1, f);
    uint32_t offset = GetU32(entry);
    if (offset == 0) {
        // First save for this star: the block goes at the current end, for example at 2008 behind
        // an index of 502 stars. Records for all worlds of the system are zeroed at once, because
        // WorldRecordOffset counts on them lying together; the moon counts must therefore be the
        // same on later visits.
        offset = f->length;
        PutU32(entry, offset);
        StateFile_seek(f, static_cast<int32_t>(place.starIndex * 4), 0);
        StateFile_write(entry, 4, 1, f);
        StateFile_seek(f, 0, 2);
        uint8_t zero[WORLD_SCAN_RECORD_SIZE] = {};
        uint32_t records = SystemRecordCount(place);
        for (uint32_t i = 0; i < records; ++i)
            StateFile_write(zero, WORLD_SCAN_RECORD_SIZE, 1, f);
    }
    uint64_t record = static_cast<uint64_t>(offset) + WorldRecordOffset(place);
    // Also catches an append that ended before this world's record.
    if (offset < indexEnd || record + WORLD_SCAN_RECORD_SIZE > f->length) {
        LogMessage(log_Error, "SaveWorldScanInfo(): star %u has a bad record offset %u; not saved", place.starIndex,
                   offset);
        ok = false;
    } else {
        uint8_t raw[WORLD_SCAN_RECORD_SIZE];
        PackScan(data, raw);
        StateFile_seek(f, static_cast<int32_t>(record), 0);
        StateFile_write(raw, WORLD_SCAN_RECORD_SIZE, 1, f);
    }
    StateFile_close(f);
    return ok;
}

bool LoadWorldScanInfo(WorldScanData* out)
{
    WorldScanPlace place{};
    // The overload that clears the output is not reached on this path, so it is cleared here.
    if (!Hook_currentWorld(&place)) {
        *out = WorldScanData{};
        return false;
    }
    return LoadWorldScanInfo(place, out);
}

bool SaveWorldScanInfo(const WorldScanData& data)
{
    WorldScanPlace place{};
    return Hook_currentWorld(&place) && SaveWorldScanInfo(place, data);
}
