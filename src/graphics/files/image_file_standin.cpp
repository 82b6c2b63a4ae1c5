// Stand-in for the PNG reader until image files can be read: every load
// fails with a reason the caller reports.
#include "graphics/files/image_file.h"

SDL_Surface* KMX_LoadImageFile(qio_DirHandle*, const char* fileName)
{
    SDL_SetError("cannot read '%s': image files are not supported yet", fileName ? fileName : "");
    return nullptr;
}
