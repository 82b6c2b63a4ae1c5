// The green status-text strip at the bottom of the flagship panel: the
// date, the resource units or the trade credits.
#pragma once

#include <cstddef>
#include <cstdint>

#include "graphics/frames/geometry.h"

enum SisStatusMode : int {
    SIS_STATUS_DATE = 1,
    SIS_STATUS_RES_UNITS = 2,
    SIS_STATUS_CREDITS = 3,
    SIS_STATUS_DATE_YELLOW = 4,
    SIS_STATUS_DATE_RED = 5,
};

// Draws the strip with the text, or for null the text of the current mode.
void DrawSisStatusText(const char* text = nullptr);
// Returns the previous mode; the strip changes at the next draw.
int SetSisStatusMode(int mode);
void GetSisStatusRect(Rect* out);
// The date by the date-format option "qz.dateFormat".
void FormatGameDate(char* out, size_t size, int month, int day, int year);
// The text the strip shows for the current mode.
void FormatSisStatusText(char* out, size_t size);
