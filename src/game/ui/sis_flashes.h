// The flashing rectangles that mark the selected item of the status
// panel's menus and the pick-ship cursor: up to five flash effects driven
// by one alarm.
#pragma once

#include "graphics/frames/geometry.h"

constexpr int MAX_SIS_FLASHES = 5;

// A rectangle of the current context (moved by its clip corner); null stops
// the flashes. Outline: a pulsing outline instead of a brightened copy.
void SetSisFlashRect(const Rect* rect, int outline);
// The status panel's menu box: -1 and -2 with the '3do' text menus, only -2
// with the 'pc' ones; anything else (-3) stops the flashes.
void SetSisFlashMenuBox(int which, int outline);
// Sets slot's rectangle (slot below 5 and at most the count); at the count
// the count grows. Refused without a rectangle or with five in use.
void AddSisFlashRect(const Rect* rect, int slot);
void FreeSisFlashes(void);
// 1 when the flashes were paused now, 0 when already paused or none run.
int PauseSisFlashes(void);
// 1 when the flashes were resumed, 0 when they were not paused.
int ResumeSisFlashes(void);
void BeginDrawUnderFlash(void);
void EndDrawUnderFlash(void);

// For tests: the slots in use and a slot's rectangle.
int SisFlashCount(void);
Rect SisFlashSlotRect(int slot);
bool SisFlashesRunning(void);
