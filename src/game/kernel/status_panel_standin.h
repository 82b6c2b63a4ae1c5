// Stand-in for the autopilot label and the status flashes until they are
// drawn: each call does nothing.
#pragma once

struct Rect;

void BlinkAutopilotLabel(int reset);
void SetSisFlashRect(const Rect* rect, int flags);
