/*
 * Builds StringTable objects from text tables, binary blocks and conversation phrase files. Text
 * goes line by line through ReadTextEntries into one packed byte buffer with a list of lengths,
 * which TableFromEntries hands to a new table; the conversation loader gathers names, clip paths
 * and timestamps in parallel lists during the same pass. Binary blocks are checked against their
 * size before their texts are used. The shared g_currentResourcePath names the file in warnings,
 * and LoadStringTableFile sets it itself, so it refuses to run inside another load.
 */
#include "core/resources/string_table_resources.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/content/content_dirs.h"
#include "core/runtime/log.h"
#include "core/runtime/memory.h"
#include "core/qio/qio.h"
#include "core/resources/resource_file.h"
#include "core/resources/resource_index.h"
#include "core/text/string_table.h"

namespace {

constexpr int kLineSize = 1024;

// Entries as NUL-terminated texts back to back; a length of 0 is an empty
// slot (an entry without text lines).
struct TextEntries {
    std::vector<char> bytes;
    // Each length counts the terminator, so a present but empty text has length 1, and the lengths
    // add up to bytes.size().
    std::vector<uint32_t> lengths;

    uint32_t count() const { return static_cast<uint32_t>(lengths.size()); }

    // Removes the trailing CR and LF bytes of the last entry.
    void trimLast()
    {
        if (lengths.empty())
            return;
        uint32_t& len = lengths.back();
        // bytes ends with this entry's NUL, so the last character is at size() - 2: "Hi\r\n" with
        // length 5 shrinks to "Hi" with length 3. Stopping at 1 keeps the terminator, so an entry
        // of blank lines stays present as an empty text.
        while (len > 1) {
            char c = bytes[bytes.size() - 2];
            if (c != '\r' && c != '\n')
                break;
            bytes.erase(bytes.end() - 2);
            --len;
        }
    }

    void begin()
    {
        // The closing entry must be trimmed before the new length is pushed, since trimLast only
        // sees the last one.
        trimLast();
        lengths.push_back(0);
    }

    // Needs an entry opened by begin(). The first line stores n + 1 bytes; later ones add n,
    // because the old terminator is dropped and a new one written: "ab\n" gives 4, then "c\n"
    // makes it 6.
    void append(const char* line, size_t n)
    {
        uint32_t& len = lengths.back();
        if (len > 0) {
            bytes.pop_back();  // the line goes over the terminator
            len += static_cast<uint32_t>(n);
        } else {
            len = static_cast<uint32_t>(n + 1);
        }
        bytes.insert(bytes.end(), line, line + n);
        bytes.push_back('\0');
    }
};

// A growing list of optional texts, one per entry.
struct OptionalTexts {
    std::vector<char> bytes;
    std::vector<uint32_t> lengths;
    bool any = false;

    void add(const char* text, size_t n)
    {
        bytes.insert(bytes.end(), text, text + n);
        bytes.push_back('\0');
        lengths.push_back(static_cast<uint32_t>(n + 1));
        any = true;
    }
    // Adds a length but no bytes, which keeps position i in this list matching entry i of the
    // table.
    void addNone() { lengths.push_back(0); }
    void clear()
    {
        bytes.clear();
        lengths.clear();
        any = false;
    }
};

// A header line begins with '#' and has some character after it, its line
// break included, that is not a parenthesis.
bool IsHeader(const char* line)
{
    if (line[0] != '#')
        return false;
    for (const char* p = line + 1; *p; ++p) {
        if (*p != '(' && *p != ')')
            return true;
    }
    return false;
}

// The entry name of a header line: the first run after '#' without
// parentheses. *after is where the search for the clip token begins.
std::string HeaderName(const char* line, const char** after)
{
    const char* p = line + 1;
    while (*p == '(' || *p == ')')
        ++p;
    const char* start = p;
    while (*p && *p != '(' && *p != ')')
        ++p;
    *after = *p ? p + 1 : nullptr;
    return std::string(start, p);
}

// The voice clip token after the name, ended by blank, tab, CR, LF or ')'.
std::string ClipToken(const char* p)
{
    if (!p)
        return {};
    auto delim = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ')'; };
    while (*p && delim(*p))
        ++p;
    const char* start = p;
    while (*p && !delim(*p))
        ++p;
    return std::string(start, p);
}

// Reads the lines of a text table. onHeader runs for each header line after
// its entry has begun. Reading stops at the end, after length bytes, or at a
// header that would begin one entry more than a table holds. A table longer
// than kMaxTextTableSize is not read at all.
template <typename OnHeader>
void ReadTextEntries(const char* name, qio_Stream* stream, uint32_t length, TextEntries* entries, OnHeader onHeader)
{
    if (length > kMaxTextTableSize) {
        LogMessage(log_Warning, "Warning: text table '%s' of %lu bytes is too long; ignored", name,
                   static_cast<unsigned long>(length));
        return;
    }
    long start = ResFile_tell(stream);
    char line[kLineSize];
    while (qio_fgets(line, sizeof line, stream)) {
        if (IsHeader(line)) {
            // Checked before begin(), so the entry in progress when the limit is hit stays as it
            // is and is trimmed after the loop.
            if (entries->count() >= kMaxStringTableEntries)
                break;
            entries->begin();
            onHeader(line);
        } else if (line[0] != '#' && entries->count() > 0) {
            entries->append(line, std::strlen(line));
        }
        // The length is tested after the line was taken, so a line that crosses the end is still
        // kept; a failed position query ends the reading here.
        long pos = ResFile_tell(stream);
        if (pos < 0 || start < 0 || static_cast<unsigned long>(pos - start) >= length)
            break;
    }
    entries->trimLast();
}

StringTable* TableFromEntries(const TextEntries& entries, uint16_t flags)
{
    StringTable* table = StringTable_new(entries.count(), flags);
    StringTable_setEntries(table, 0, entries.count(), entries.bytes.data(), entries.lengths.data());
    return table;
}

bool FreeTable(void* table) { return StringTable_destroy(static_cast<StringTable*>(table)); }

void* TextLoader(qio_Stream* stream, uint32_t length) { return ParseStringTableText(stream, length); }
void* BinaryLoader(qio_Stream* stream, uint32_t length) { return ParseBinaryTable(stream, length); }

// Assembles the value byte by byte, so host byte order and alignment do not matter: 00 00 01 02
// gives 258.
uint32_t BigEndian32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
}

void ReportBadBinaryTable(const char* why)
{
    LogMessage(log_Warning, "Warning: Corrupt binary string table '%s': %s",
               g_currentResourcePath ? g_currentResourcePath : "?", why);
}

}  // namespace

StringTable* ParseStringTableText(qio_Stream* stream, uint32_t length)
{
    if (!stream || ResFile_isDirMarker(stream))
        return nullptr;
    TextEntries entries;
    ReadTextEntries(g_currentResourcePath ? g_currentResourcePath : "?", stream, length, &entries,
                    [](const char*) {});
    if (entries.count() == 0)
        return nullptr;
    return TableFromEntries(entries, 0);
}

StringTable* ParseBinaryTableBlock(const uint8_t* block, uint32_t size)
{
    // The block starts with the entry count and the number of words to skip, then come one length
    // per entry, the skipped words and the texts back to back. Count, skip and lengths are
    // big-endian 32-bit words.
    if (size < 8) {
        ReportBadBinaryTable("no header");
        return nullptr;
    }
    uint32_t count = BigEndian32(block);
    uint32_t skip = BigEndian32(block + 4);
    // Bounds the lengths vector before it is allocated. A count of 0 passes and gives a table
    // without entries, unlike the text parser, which gives null.
    if (count >= 65536) {
        ReportBadBinaryTable("too many entries");
        return nullptr;
    }
    // 2ull makes the whole sum 64-bit, so a huge skip cannot wrap to a small offset. With count 2
    // and skip 0 the texts start at (2 + 2) * 4 = 16; lengths 3 and 5 then need a size of at least
    // 24.
    uint64_t dataStart = (2ull + count + skip) * 4;
    if (dataStart > size) {
        ReportBadBinaryTable("entry lengths reach past the end");
        return nullptr;
    }
    std::vector<uint32_t> lengths(count);
    uint64_t total = 0;
    // These reads all lie before dataStart, which was just checked against size.
    for (uint32_t i = 0; i < count; ++i) {
        lengths[i] = BigEndian32(block + 8 + 4 * static_cast<size_t>(i));
        total += lengths[i];
    }
    if (dataStart + total > size) {
        ReportBadBinaryTable("entries reach past the end");
        return nullptr;
    }
    StringTable* table = StringTable_new(count, 0);
    StringTable_setEntries(table, 0, count, reinterpret_cast<const char*>(block + dataStart), lengths.data());
    return table;
}

StringTable* ParseBinaryTable(qio_Stream* stream, uint32_t length)
{
    auto* block = static_cast<uint8_t*>(Res_readBinary(stream, length));
    if (!block)
        return nullptr;
    StringTable* table = ParseBinaryTableBlock(block, length - 4);
    HFree(block);
    return table;
}

void LoadTextTableResource(const char* path, ResourceData* value) { value->ptr = Res_loadFile(path, TextLoader); }

void LoadBinaryTableResource(const char* path, ResourceData* value)
{
    value->ptr = Res_loadFile(path, BinaryLoader);
}

void LoadConversationTable(const char* descriptor, ResourceData* value)
{
    value->ptr = nullptr;
    // phrases path[:clip directory[:timestamp path]], cut to 1023 characters.
    std::string desc(descriptor, strnlen(descriptor, 1023));
    std::string phrasesPath = desc;
    std::string clipDir;
    std::string tsPath;
    bool haveClipDir = false;
    bool haveTsPath = false;
    // "a.txt:voice/:a.ts" has c1 = 5 and c2 = 12, so the clip directory takes 12 - 5 - 1 = 6
    // characters. "a.txt::a.ts" names timestamps without a directory, and later colons stay in the
    // timestamp path.
    size_t c1 = desc.find(':');
    if (c1 != std::string::npos) {
        phrasesPath = desc.substr(0, c1);
        size_t c2 = desc.find(':', c1 + 1);
        clipDir = desc.substr(c1 + 1, c2 == std::string::npos ? std::string::npos : c2 - c1 - 1);
        haveClipDir = !clipDir.empty();
        if (c2 != std::string::npos) {
            tsPath = desc.substr(c2 + 1);
            haveTsPath = !tsPath.empty();
        }
    }

    qio_Stream* phrases = ResFile_open(g_contentDir, phrasesPath.c_str(), "rb");
    if (!phrases || ResFile_isDirMarker(phrases)) {
        ResFile_close(phrases);
        LogMessage(log_Warning, "Warning: Can't open '%s'", phrasesPath.c_str());
        return;
    }
    size_t length = ResFile_length(phrases);
    LogMessage(log_Info, "\t'%s' -- conversation phrases -- %lu bytes", phrasesPath.c_str(),
               static_cast<unsigned long>(length));
    if (haveClipDir)
        LogMessage(log_Info, "\t'%s' -- voice clip directory", clipDir.c_str());
    else
        LogMessage(log_Info, "\tNo associated voice clips");
    if (haveTsPath)
        LogMessage(log_Info, "\t'%s' -- timestamps", tsPath.c_str());
    else
        LogMessage(log_Info, "\tNo associated timestamp file");
    if (length == 0) {
        LogMessage(log_Warning, "Warning: Trying to load empty file '%s'.", descriptor);
        ResFile_close(phrases);
        return;
    }

    qio_Stream* timestamps = haveTsPath ? qio_fopen(g_contentDir, tsPath.c_str(), "rb") : nullptr;
    TextEntries entries;
    OptionalTexts names;
    OptionalTexts clips;
    OptionalTexts stamps;
    // Clamping keeps an oversized length above kMaxTextTableSize; a plain cast could turn 4 GiB +
    // 10 into 10 and pass the limit. The callback adds one item per header to each list in use, so
    // names, clips and stamps line up with the entries.
    ReadTextEntries(phrasesPath.c_str(), phrases, length > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(length), &entries,
                    [&](const char* header) {
                        const char* after = nullptr;
                        std::string name = HeaderName(header, &after);
                        names.add(name.data(), name.size());
                        if (timestamps) {
                            char line[kLineSize];
                            const char* found = nullptr;
                            // The two files are read in step, one timestamp line per phrase
                            // header. A line that does not start with '#' or lacks the name breaks
                            // the pairing, so the stamps gathered so far are dropped and the rest
                            // of the table goes without.
                            if (qio_fgets(line, sizeof line, timestamps) && line[0] == '#')
                                found = std::strstr(line, name.c_str());
                            if (!found) {
                                LogMessage(log_Warning, "Invalid timestamp data for '%s'.  Disabling timestamps",
                                           name.c_str());
                                qio_fclose(timestamps);
                                timestamps = nullptr;
                                stamps.clear();
                            } else {
                                // Past the name and the character after it
                                // (its closing parenthesis), when there is one.
                                const char* p = found + name.size();
                                if (*p)
                                    ++p;
                                while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')
                                    ++p;
                                if (*p)
                                    stamps.add(p, std::strlen(p));
                                else
                                    stamps.addNone();
                            }
                        }
                        std::string clip = ClipToken(after);
                        if (!clip.empty()) {
                            // No separator is inserted, so the descriptor's directory must end in
                            // one if the path needs it.
                            std::string clipPath = clipDir + clip;
                            clips.add(clipPath.data(), clipPath.size());
                        } else {
                            clips.addNone();
                        }
                    });
    bool timestampsOn = timestamps != nullptr;
    if (timestamps)
        qio_fclose(timestamps);
    ResFile_close(phrases);
    if (entries.count() == 0)
        return;

    uint32_t count = entries.count();
    // The flags must be final before the table is created, because the same flags decide which
    // blocks are filled below.
    uint16_t flags = STRTAB_HAS_NAMES;
    if (clips.any)
        flags |= STRTAB_HAS_SOUNDCLIPS;
    if (timestampsOn && stamps.any)
        flags |= STRTAB_HAS_TIMESTAMPS;
    StringTable* table = TableFromEntries(entries, flags);
    // The blocks follow each other without gaps. With 3 entries, texts take slots 0-2, names 3-5,
    // clips 6-8 and stamps 9-11; without clips the stamps move down to 6-8.
    uint32_t slot = count;
    StringTable_setEntries(table, slot, count, names.bytes.data(), names.lengths.data());
    slot += count;
    if (flags & STRTAB_HAS_SOUNDCLIPS) {
        StringTable_setEntries(table, slot, count, clips.bytes.data(), clips.lengths.data());
        slot += count;
    }
    if (flags & STRTAB_HAS_TIMESTAMPS)
        StringTable_setEntries(table, slot, count, stamps.bytes.data(), stamps.lengths.data());
    table->nameIndex = NameIndex_new(0.85, 0.9);
    for (uint32_t j = 0; j < count; ++j) {
        // The name of entry j sits count slots above its text; the index is handed that name slot,
        // not the text.
        StringEntry* e = &table->entries[count + j];
        if (e->data)
            NameIndex_add(table->nameIndex, e->data, e);
    }
    value->ptr = table;
}

void RegisterStringTableTypes(void)
{
    Res_registerType("STRTAB", LoadTextTableResource, FreeTable, nullptr);
    Res_registerType("BINTAB", LoadBinaryTableResource, FreeTable, nullptr);
    Res_registerType("CONVERSATION", LoadConversationTable, FreeTable, nullptr);
}

StringTable* LoadStringTableFile(qio_DirHandle* dir, const char* fileName)
{
    // The path is set below and then reset to null, so running inside a resource load would wipe
    // the outer load's path.
    if (g_currentResourcePath)
        return nullptr;
    qio_Stream* stream = ResFile_open(dir, fileName, "rb");
    if (!stream)
        return nullptr;
    if (ResFile_isDirMarker(stream)) {
        ResFile_close(stream);
        return nullptr;
    }
    g_currentResourcePath = fileName;
    size_t length = ResFile_length(stream);
    StringTable* table =
        ParseStringTableText(stream, length > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(length));
    g_currentResourcePath = nullptr;
    ResFile_close(stream);
    return table;
}

StringTable* LoadStringTableResource(const char* key)
{
    // Only the string-table types give tables.
    ResourceDesc* desc = key ? Res_lookup(Res_currentIndex(), key) : nullptr;
    // The type is judged by its load function before Res_get, whose void* result is cast to
    // StringTable below; a key without a descriptor goes on to Res_get.
    if (desc && desc->vtable && desc->vtable->loadFun != LoadTextTableResource &&
        desc->vtable->loadFun != LoadBinaryTableResource && desc->vtable->loadFun != LoadConversationTable) {
        LogMessage(log_Warning, "Warning: '%s' is not a string table", key);
        return nullptr;
    }
    void* table = Res_get(key);
    if (!table)
        return nullptr;
    // The caller owns what it is given: a table the index still holds (it
    // is referenced elsewhere too) stays there, and this reference is given
    // back.
    if (!Res_detach(key)) {
        Res_release(key);
        LogMessage(log_Warning, "Warning: string table '%s' is in use and cannot be handed out", key);
        return nullptr;
    }
    return static_cast<StringTable*>(table);
}

bool FreeStringTableResource(const char* key)
{
    StringTable* table = LoadStringTableResource(key);
    // Read before the table is destroyed; a missing table and one with no entries both give false.
    bool any = table && table->count > 0;
    StringTable_destroy(table);
    return any;
}
