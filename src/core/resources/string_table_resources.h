// String tables from content files: STRTAB (text with named entries), BINTAB
// (length-prefixed binary entries) and CONVERSATION (named phrases with voice
// clips and subtitle timestamps).
#pragma once

#include <cstddef>
#include <cstdint>

struct qio_DirHandle;
struct qio_Stream;
struct StringTable;
union ResourceData;

// Registers "STRTAB", "BINTAB" and "CONVERSATION", in that order.
void RegisterStringTableTypes(void);

void LoadTextTableResource(const char* path, ResourceData* value);
void LoadBinaryTableResource(const char* path, ResourceData* value);
void LoadConversationTable(const char* descriptor, ResourceData* value);

// Resource loaders over a stream of the given length.
StringTable* ParseStringTableText(qio_Stream* stream, uint32_t length);
StringTable* ParseBinaryTable(qio_Stream* stream, uint32_t length);
// The BINTAB layout over the bytes after the marker; null when a count,
// skip or length reaches past the end.
StringTable* ParseBinaryTableBlock(const uint8_t* block, uint32_t size);

// Reads a STRTAB file of any directory; null during a resource load.
StringTable* LoadStringTableFile(qio_DirHandle* dir, const char* fileName);
// Takes a string table out of the resource index; the caller owns it.
StringTable* LoadStringTableResource(const char* key);
bool FreeStringTableResource(const char* key);

// The most entries a text table holds.
constexpr uint32_t kMaxStringTableEntries = 2048;
// The longest text table (STRTAB or CONVERSATION phrases) read; a longer
// one is refused with a warning.
constexpr size_t kMaxTextTableSize = 16u << 20;
