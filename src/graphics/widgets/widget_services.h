// What the widgets need of the game kernel above them: its bevelled box and
// its game strings. The program fills the table at start-up; an empty slot
// draws no box and gives no string.
#pragma once

#include <cstdint>

#include "graphics/frames/geometry.h"

struct WidgetServices {
    // The kernel's DrawBevelBox (rect, border width, top-left edge colour,
    // bottom-right edge colour, fill flag, fill colour, flag, colour).
    void (*drawBevelBox)(const Rect* rect, int border, Color topLeft, Color bottomRight, bool fill, Color fillColour,
                         int flag, uint32_t colour);
    // Entry `index` of the game strings, or null.
    const char* (*gameString)(int index);
};

void WidgetServices_install(const WidgetServices& services);
const WidgetServices& WidgetServices_current(void);
