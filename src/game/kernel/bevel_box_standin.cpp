/*
 * Defines the box calls with empty bodies: callers link, nothing is drawn.
 */
#include "game/kernel/bevel_box_standin.h"

void DrawBevelBox(const Rect*, int, Color, Color, bool, Color, bool, Color) {}
void DrawStampedBevelBox(const Rect*, bool, Color, int, bool) {}
void DrawPanelValueBox(const char*) {}
