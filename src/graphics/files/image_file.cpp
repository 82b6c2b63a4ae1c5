/*
 * Opens a named file through qio, decodes it as PNG and returns the surface; closing the SDL
 * wrapper also closes the qio stream, whether or not decoding succeeded.
 */
#include "graphics/files/image_file.h"

#include <cerrno>
#include <cstring>

#include "core/qio/stream.h"
#include "graphics/files/png_file.h"
#include "graphics/files/qio_rwops.h"

SDL_Surface* KMX_LoadImageFile(qio_DirHandle* dir, const char* fileName)
{
    qio_Stream* stream = qio_fopen(dir, fileName, "rb");
    if (!stream) {
        SDL_SetError("Couldn't open '%s': %s", fileName, std::strerror(errno));
        return nullptr;
    }
    SDL_RWops* rw = KMX_RWFromQioStream(stream);
    SDL_Surface* surface = KMX_LoadPngFromStream(rw);
    SDL_RWclose(rw);
    return surface;
}
