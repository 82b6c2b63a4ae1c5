// Resource files: thin calls over the buffered streams of the virtual file
// system. Opening a directory gives a distinct marker instead of a stream.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/qio/dir_list.h"

struct qio_DirHandle;
struct qio_Stream;
struct StringTable;

// What ResFile_open gives for a directory. Only ResFile_close and
// ResFile_length accept it; every other call refuses it.
inline qio_Stream* const RESFILE_DIR_MARKER = reinterpret_cast<qio_Stream*>(~static_cast<uintptr_t>(0));

inline bool ResFile_isDirMarker(const qio_Stream* stream) { return stream == RESFILE_DIR_MARKER; }

qio_Stream* ResFile_open(qio_DirHandle* dir, const char* path, const char* mode);
bool ResFile_close(qio_Stream* stream);
size_t ResFile_read(void* buf, size_t size, size_t count, qio_Stream* stream);
size_t ResFile_write(const void* buf, size_t size, size_t count, qio_Stream* stream);
int ResFile_getc(qio_Stream* stream);
int ResFile_putc(int c, qio_Stream* stream);
int ResFile_putNewline(qio_Stream* stream);
int ResFile_seek(qio_Stream* stream, long offset, int whence);
long ResFile_tell(qio_Stream* stream);
// The file's size from the file system; 1 for the directory marker or when
// the size cannot be read.
size_t ResFile_length(qio_Stream* stream);
bool ResFile_delete(qio_DirHandle* dir, const char* path);

// The regular files of a sub-directory matching the pattern, as a string
// table of names; null when none matches.
StringTable* ListDirFiles(qio_DirHandle* dir, const char* path, const char* pattern, qio_MatchType matchType);
