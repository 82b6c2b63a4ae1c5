/*
 * Wraps the qio stream calls so that callers can hold a null stream, a directory marker or a real
 * stream without testing which it is. ResFile_open chooses among the three, and the reading,
 * writing and positioning calls go through one check that turns the first two into a failure
 * value, so the marker is never passed to qio as a pointer. ListDirFiles stands apart: it filters
 * a directory listing and packs the names that remain into a string table.
 */
#include "core/resources/resource_file.h"

#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "core/qio/qio.h"
#include "core/text/string_table.h"

namespace {

bool Usable(const qio_Stream* stream) { return stream && !ResFile_isDirMarker(stream); }

}  // namespace

qio_Stream* ResFile_open(qio_DirHandle* dir, const char* path, const char* mode)
{
    struct stat st;
    // 0xF000 masks the file type bits of the mode, and 0x4000 is a directory. A failed stat falls
    // through to qio_fopen, so a writing mode can still create a path that does not exist yet.
    if (qio_stat(dir, path, &st) == 0 && (st.st_mode & 0xF000) == 0x4000)
        return RESFILE_DIR_MARKER;
    return qio_fopen(dir, path, mode);
}

bool ResFile_close(qio_Stream* stream)
{
    if (!stream)
        return false;
    // The marker has nothing behind it to close, yet closing it counts as success.
    if (!ResFile_isDirMarker(stream))
        qio_fclose(stream);
    return true;
}

size_t ResFile_read(void* buf, size_t size, size_t count, qio_Stream* stream)
{
    return Usable(stream) ? qio_fread(buf, size, count, stream) : 0;
}

size_t ResFile_write(const void* buf, size_t size, size_t count, qio_Stream* stream)
{
    return Usable(stream) ? qio_fwrite(buf, size, count, stream) : 0;
}

int ResFile_getc(qio_Stream* stream) { return Usable(stream) ? qio_fgetc(stream) : -1; }

int ResFile_putc(int c, qio_Stream* stream) { return Usable(stream) ? qio_fputc(c, stream) : -1; }

int ResFile_putNewline(qio_Stream* stream)
{
    if (!Usable(stream))
        return -1;
    qio_fputc('\r', stream);
    return qio_fputc('\n', stream);
}

int ResFile_seek(qio_Stream* stream, long offset, int whence)
{
    return Usable(stream) ? qio_fseek(stream, offset, whence) : -1;
}

long ResFile_tell(qio_Stream* stream) { return Usable(stream) ? qio_ftell(stream) : -1; }

size_t ResFile_length(qio_Stream* stream)
{
    if (!Usable(stream))
        return 1;
    struct stat st;
    if (qio_fstat(qio_streamHandle(stream), &st) != 0)
        return 1;
    return static_cast<size_t>(st.st_size);
}

bool ResFile_delete(qio_DirHandle* dir, const char* path) { return qio_unlink(dir, path) == 0; }

StringTable* ListDirFiles(qio_DirHandle* dir, const char* path, const char* pattern, qio_MatchType matchType)
{
    qio_DirHandle* sub = qio_openDirRelative(dir, path, 0);
    if (!sub)
        return nullptr;
    qio_DirList* list = qio_getDirList(sub, "", pattern, matchType);
    if (!list || list->numNames == 0) {
        qio_closeDir(sub);
        if (list)
            qio_freeDirList(list);
        return nullptr;
    }
    // These pointers belong to list, so list is freed only after the names have been packed.
    std::vector<const char*> kept;
    for (int i = 0; i < list->numNames; ++i) {
        const char* name = list->names[i];
        if (name[0] == '.')
            continue;
        struct stat st;
        // The names are relative to sub, which therefore stays open until this loop ends. 0x8000
        // is a regular file.
        if (qio_stat(sub, name, &st) != 0 || (st.st_mode & 0xF000) != 0x8000)
            continue;
        kept.push_back(name);
        if (kept.size() == 0xFFFF)
            break;
    }
    qio_closeDir(sub);
    if (kept.empty()) {
        qio_freeDirList(list);
        return nullptr;
    }
    std::string packed;
    std::vector<uint32_t> lengths;
    for (const char* name : kept) {
        // The length includes the terminator: "a.txt" adds 6 bytes, and the next name starts at
        // offset 6.
        size_t n = std::strlen(name) + 1;
        packed.append(name, n);
        lengths.push_back(static_cast<uint32_t>(n));
    }
    StringTable* table = StringTable_new(static_cast<uint32_t>(kept.size()), 0);
    StringTable_setEntries(table, 0, table->count, packed.data(), lengths.data());
    qio_freeDirList(list);
    return table;
}
