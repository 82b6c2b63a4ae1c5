// The title box and the message box above the space window: the location,
// a text being edited, the autopilot destination, hyperspace coordinates,
// short messages and a saved game's seed information.
#pragma once

#include <cstddef>
#include <cstdint>

#include "graphics/frames/geometry.h"

struct DurUruru;

enum : int {
    SIS_TITLE_STOP_FLASH = 0x02,
    SIS_TITLE_BLOCK_CURSOR = 0x04,
    SIS_TITLE_KEEP_COLOR = 0x08,
};

Rect SisTitleBoxRect(void);
Rect SisMessageBoxRect(void);

// The caller's text is never written.
void DrawSisMessage(const char* text);
// x in the low and y in the high 16 bits, tenths of a unit.
void DrawHyperspaceCoordinates(uint32_t point);
void FormatHyperspaceCoordinates(char* out, size_t size, uint32_t point);
void DrawSisTitleText(const char* text, int cursor, int brightCount, int flags);
void DrawSisTitle(const char* text);
void DrawSummarySeedInfo(const DurUruru* summary);
// The game string that names a difficulty (0 normal, 1 easy, 2 hard): the
// same words the new-game chooser shows (696 easy, 697 normal, 695 hard).
int DifficultyWordString(int difficulty);
// The summary's setting line: "Game: NORMAL Extended Nomad+".
void FormatSummarySetting(char* out, size_t size, const DurUruru* summary);
void DrawAutopilotLabel(void);
void BlinkAutopilotLabel(int stop);

// The flagship's star-map position (universe units, y growing north).
Point FlagshipStarmapPosition(void);
