#include "game/menus/menus_standin.h"

#include "game/state/escort_fleet.h"
#include "game/state/game_activity.h"
#include "game/state/kernel_globals.h"
#include "game/ui/popup_window.h"
#include "game/battle/ship_descriptor.h"
#include "graphics/drawing/drawing_api.h"
#include "graphics/frames/context.h"
#include "graphics/frames/screen_fade.h"

void QuickSave(void) {}
bool QuickLoad(void) { return false; }
void RequestQuickLoad(void) {}

bool IsSaveLoadMenuUp(void) { return false; }


int RunGameOptionsMenu(void) { return 1; }
void ShowSaveFailedBox(void) {}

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

bool PlayGameStandin(void)
{
    if (LastActivity.load() & CHECK_RESTART)
        return true;  // a new game starts
    ShowNotAvailable("Loading games is not available yet.", true);
    return false;
}
