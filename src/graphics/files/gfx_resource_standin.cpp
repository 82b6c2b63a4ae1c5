/*
 * Allocates a new placeholder on each load once the key is known to exist; DeleteFont frees a
 * font.
 */
#include "graphics/files/gfx_resource_standin.h"

#include "core/resources/resource_index.h"
#include "core/runtime/memory.h"
#include "graphics/frames/drawable.h"
#include "graphics/text/font.h"

Drawable* LoadGfxResource(const char* key)
{
    if (!Res_hasKey(key))
        return nullptr;
    return AllocDrawable(1);
}

Font* LoadFontResource(const char* key)
{
    if (!Res_hasKey(key))
        return nullptr;
    return static_cast<Font*>(HCalloc(sizeof(Font)));
}

bool DeleteFont(Font* font)
{
    if (!font)
        return false;
    // Deselected before its memory is freed, so that the current font is not left pointing at it.
    if (CurrentFont == font)
        SelectFont(nullptr);
    HFree(font);
    return true;
}
