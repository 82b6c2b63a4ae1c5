#include "game/menus/menus_standin.h"

#include "game/state/escort_fleet.h"
#include "game/state/game_activity.h"
#include "game/state/kernel_globals.h"
#include "game/ui/popup_window.h"
#include "game/battle/ship_descriptor.h"
#include "graphics/drawing/drawing_api.h"
#include "graphics/frames/context.h"
#include "graphics/frames/screen_fade.h"

void ShowNotAvailable(const char* text, bool blankFirst)
{
    if (blankFirst && ScreenContext) {
        // Called after the screen faded to black: show the pop-up on a
        // cleared screen at normal brightness.
        GraphicsContext* old = SetGraphicsContext(ScreenContext);
        SetBackgroundColor(Color{0, 0, 0, 255});
        ClearScreenArea();
        SetGraphicsContext(old);
        StartScreenFade(FadeToNormal, 0);
    }
    ShowPopupWindow(text);
}

void ShowCredits(bool) {}
