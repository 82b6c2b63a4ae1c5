// The pop-up window: a text of up to 30 lines over the screen until select
// or cancel is pressed. While it (or the quit confirmation) is up,
// PopupActive is 1 and quick save and load are refused.
#pragma once

#include "game/state/game_activity.h"
#include "game/ui/input_loop.h"

struct Font;

constexpr int POPUP_MAX_LINES = 30;

void ShowPopupWindowWithFont(const char* text, Font* font);
// With the game font "font.kelvast".
void ShowPopupWindow(const char* text);
int PopupInput(MenuLoopState* state);
