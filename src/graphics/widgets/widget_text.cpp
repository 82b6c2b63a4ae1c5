// The texts widgets compose: a text entry's visible value and a control
// entry's page line.
#include <cstdio>
#include <cstring>

#include "graphics/widgets/widget.h"

void CutTextEntryValue(const char* value, int resolutionFactor, char out[WIDGET_TEXTENTRY_SIZE])
{
    size_t limit = static_cast<size_t>(31 - (1 << resolutionFactor));
    size_t len = strnlen(value, WIDGET_TEXTENTRY_SIZE - 1);
    if (len > limit) {
        len = limit;
        // Back off to the start of a character: never keep half a sequence.
        while (len > 0 && (static_cast<unsigned char>(value[len]) & 0xC0) == 0x80)
            --len;
    }
    std::memcpy(out, value, len);
    out[len] = '\0';
}

// Whether `format` holds exactly two "%d" and no other conversion ("%%" is
// a literal per cent sign).
static bool TwoIntegerFormat(const char* format)
{
    int ints = 0;
    for (const char* p = format; *p; ++p) {
        if (*p != '%')
            continue;
        if (p[1] == '%') {
            ++p;
            continue;
        }
        if (p[1] != 'd')
            return false;
        ++ints;
        ++p;
    }
    return ints == 2;
}

void FormatControlPageText(char* out, size_t outSize, const char* format, int page, int pageCount)
{
    if (!out || outSize == 0)
        return;
    if (!format || !TwoIntegerFormat(format))
        format = "%d / %d";
    std::snprintf(out, outSize, format, page, pageCount);
}
