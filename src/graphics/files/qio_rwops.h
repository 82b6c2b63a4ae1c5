// SDL read/write streams over buffered streams of the virtual file system, so
// that SDL and libpng read and write content files through qio.
#pragma once

#include <SDL.h>

struct qio_Stream;

// A new SDL stream owning the qio stream: closing it closes the qio stream.
// Null for a null stream.
SDL_RWops* KMX_RWFromQioStream(qio_Stream* stream);

// The stream operations (installed by KMX_RWFromQioStream).
Sint64 KMX_QioStreamSize(SDL_RWops* context);
Sint64 KMX_QioStreamSeek(SDL_RWops* context, Sint64 offset, int whence);
size_t KMX_QioStreamRead(SDL_RWops* context, void* buffer, size_t size, size_t count);
size_t KMX_QioStreamWrite(SDL_RWops* context, const void* buffer, size_t size, size_t count);
int KMX_QioStreamClose(SDL_RWops* context);
