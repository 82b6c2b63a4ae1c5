// Buffered streams over open files: a stdio-like interface with one
// 1024-byte buffer used for read-ahead or for pending output.
#pragma once

#include <cstdarg>
#include <cstddef>

struct qio_DirHandle;
struct qio_Handle;

constexpr size_t qio_STREAM_BUFSIZE = 1024;

enum : int {
    qio_STREAM_STATUS_OK = 0,
    qio_STREAM_STATUS_EOF = 1,
    qio_STREAM_STATUS_ERROR = 2,
};

enum : int {
    qio_STREAM_OP_NONE = 0,
    qio_STREAM_OP_READ = 1,
    qio_STREAM_OP_WRITE = 2,
};

struct qio_Stream {
    char* bufStart;
    char* dataStart;
    char* dataEnd;
    char* bufEnd;
    qio_Handle* handle;
    int status;
    int operation;
    int openFlags;
};

qio_Stream* qio_fopen(qio_DirHandle* dir, const char* path, const char* mode);
// 0, or -1 when writing out the pending output failed; the stream is closed
// either way.
int qio_fclose(qio_Stream* stream);
size_t qio_fread(void* buf, size_t size, size_t nmemb, qio_Stream* stream);
char* qio_fgets(char* buf, int size, qio_Stream* stream);
int qio_fgetc(qio_Stream* stream);
int qio_unread(int count, qio_Stream* stream);
int qio_fputc(int c, qio_Stream* stream);
int qio_fputs(const char* s, qio_Stream* stream);
size_t qio_fwrite(const void* buf, size_t size, size_t nmemb, qio_Stream* stream);
int qio_fprintf(qio_Stream* stream, const char* format, ...) __attribute__((format(printf, 2, 3)));
int qio_vfprintf(qio_Stream* stream, const char* format, va_list args);
int qio_fseek(qio_Stream* stream, long offset, int whence);
long qio_ftell(qio_Stream* stream);
int qio_fflush(qio_Stream* stream);
bool qio_feof(const qio_Stream* stream);
bool qio_ferror(const qio_Stream* stream);
void qio_clearerr(qio_Stream* stream);
qio_Handle* qio_streamHandle(qio_Stream* stream);

// A new formatted string (HFree it), or null.
char* qio_vasprintf(const char* format, va_list args);
char* qio_asprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
