// The pop-up window: a text of up to 30 lines over the screen until select
// or cancel is pressed. While it (or the quit confirmation) is up,
// PopupActive is 1 and quick save and load are refused.
#pragma once

#include <cstdint>

#include "game/state/game_activity.h"
#include "game/ui/input_loop.h"

struct Font;

// Told how many ticks the quit confirmation or the pause screen held the
// game still, so that a screen animating by the clock (the dialogue's
// portrait) does not count them as time that passed. Null when no such
// screen is up.
extern void (*g_gameStillHook)(uint32_t ticks);
void NotifyGameHeldStill(uint32_t ticks);

constexpr int POPUP_MAX_LINES = 30;

void ShowPopupWindowWithFont(const char* text, Font* font);
// With the game font "font.kelvast".
void ShowPopupWindow(const char* text);
int PopupInput(MenuLoopState* state);
