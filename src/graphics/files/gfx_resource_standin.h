// Stand-in for graphics and font resources until the graphics library loads
// them: a defined key gives a one-frame placeholder drawable or an empty
// font; an undefined key gives null.
#pragma once

struct Drawable;
struct Font;

Drawable* LoadGfxResource(const char* key);
Font* LoadFontResource(const char* key);
bool DeleteFont(Font* font);
