// The whole-screen fade to black or white and back: amount 0 (black) .. 255
// (normal) .. 510 (white), moving over a duration on the program clock.
#pragma once

#include "core/runtime/timing.h"

enum : int {
    FadeToWhite = 250,
    FadeToWhiteAlt = 251,
    FadeToBlack = 252,
    FadeToNormal = 253,
    FadeToBlackAlt = 254,
    FadeToNormalAlt = 255,
};

void InitScreenFade(void);
void UninitScreenFade(void);
// Whether InitScreenFade ran and UninitScreenFade has not since.
bool ScreenFadeReady(void);
// The tick at which the fade ends (now for kinds outside 250-255).
TimeCount StartScreenFade(int kind, int duration);
int GetScreenFadeAmount(void);
// True while a fade with a duration has not reached its end.
bool IsScreenFadeMoving(void);
// Completes a running fade at once.
void FinishScreenFade(void);
