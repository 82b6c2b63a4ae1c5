/*
 * Connects the animation and font readers to the resource index. Registration gives the index a
 * load and a free function for each type, and the load functions pass the adapters CelLoader and
 * FontLoader to Res_loadFile. ReadFile runs the same adapters on a content path, without a
 * resource key.
 */
#include "graphics/files/gfx_resources.h"

#include "core/content/content_dirs.h"
#include "core/resources/resource_file.h"
#include "core/resources/resource_index.h"
#include "graphics/files/anim_file.h"
#include "graphics/frames/drawable.h"
#include "graphics/text/font.h"
#include "graphics/text/font_file.h"

namespace {

void* CelLoader(qio_Stream* stream, uint32_t length) { return _GetCelData(stream, length); }
void* FontLoader(qio_Stream* stream, uint32_t length) { return LoadFontDirectory(stream, length); }

void LoadGfxResourceFile(const char* path, ResourceData* value) { value->ptr = Res_loadFile(path, CelLoader); }
void LoadFontResourceFile(const char* path, ResourceData* value) { value->ptr = Res_loadFile(path, FontLoader); }

bool FreeGfxResource(void* value) { return FreeDrawable(static_cast<Drawable*>(value)); }
bool FreeFontResource(void* value) { return FreeFont(static_cast<Font*>(value)) != 0; }

// Runs the loader on a content file with the path published as the current
// resource path; refused inside another resource load.
void* ReadFile(const char* path, ResourceLoaderFun loader)
{
    // The current path is a single global that _GetCelData reads, so a nested load would replace
    // the outer load's path and then clear it.
    if (g_currentResourcePath || !path)
        return nullptr;
    qio_Stream* stream = ResFile_open(g_contentDir, path, "rb");
    if (!stream)
        return nullptr;
    g_currentResourcePath = path;
    void* result = loader(stream, static_cast<uint32_t>(ResFile_length(stream)));
    // Without this reset the test at the top would refuse each later call.
    g_currentResourcePath = nullptr;
    ResFile_close(stream);
    return result;
}

}  // namespace

bool RegisterGfxResourceTypes(void)
{
    Res_registerType("GFXRES", LoadGfxResourceFile, FreeGfxResource, nullptr);
    Res_registerType("FONTRES", LoadFontResourceFile, FreeFontResource, nullptr);
    return true;
}

// A value that is returned has been detached from the index and is the caller's to free. Null
// means that the key gave nothing or that the value is still held elsewhere.
void* LoadGfxResource(const char* key)
{
    if (!Res_get(key))
        return nullptr;
    void* value = Res_detach(key);
    // Held elsewhere too: the index keeps it, and this reference goes back.
    if (!value)
        Res_release(key);
    return value;
}

Drawable* ReadGraphicFile(const char* path) { return static_cast<Drawable*>(ReadFile(path, CelLoader)); }
Font* ReadFontFile(const char* path) { return static_cast<Font*>(ReadFile(path, FontLoader)); }
