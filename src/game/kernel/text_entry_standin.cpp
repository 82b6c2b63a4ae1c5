/*
 * Accepts the cursor-flash calls and does nothing with them.
 */
#include "game/kernel/text_entry_standin.h"

void SetCursorFlashPaused(int) {}
void SetCursorFlashRect(const Rect*, GraphicsContext*) {}
