// The graphics resource types: "GFXRES" (an animation description, loaded as
// a Drawable) and "FONTRES" (a font directory or archive, loaded as a Font),
// and the direct readers of such files outside the resource index.
#pragma once

struct Drawable;
struct Font;

// Registers the two types with the resource index; true.
bool RegisterGfxResourceTypes(void);

// The loaded Drawable or Font of the key, detached from the index so that
// the caller owns it (DeleteDrawable / DeleteFont); null when it does not
// load (nothing is detached then).
void* LoadGfxResource(const char* key);

// An animation description or a font from a content path. Both refuse
// (null) while a resource file is being loaded.
Drawable* ReadGraphicFile(const char* path);
Font* ReadFontFile(const char* path);
