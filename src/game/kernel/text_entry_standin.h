// Stand-in for the text entry's cursor blinking until the text entry is
// built: the calls only keep what they were given.
#pragma once

struct GraphicsContext;
struct Rect;

void SetCursorFlashPaused(int paused);
void SetCursorFlashRect(const Rect* rect, GraphicsContext* context);
