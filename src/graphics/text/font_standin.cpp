// Stand-in for the font library until font files load: font selection and
// the largest-glyph queries the font backing image needs.
#include "graphics/frames/context.h"
#include "graphics/text/font.h"

Font* CurrentFont;

Font* SelectFont(Font* font)
{
    Font* old = CurrentFont;
    CurrentFont = font;
    SetContextFont(font);
    return old;
}

int GetFontMaxWidth(int16_t* out)
{
    *out = CurrentFont ? CurrentFont->maxWidth : 0;
    return CurrentFont ? 1 : 0;
}

int GetFontMaxHeight(int16_t* out)
{
    *out = CurrentFont ? CurrentFont->maxHeight : 0;
    return CurrentFont ? 1 : 0;
}
