#include "game/kernel/status_panel_standin.h"

void BlinkAutopilotLabel(int) {}
void SetSisFlashRect(const Rect*, int) {}
