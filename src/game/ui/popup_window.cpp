/*
 * Shows a text over the whole screen and blocks until the player dismisses it or the activity is
 * aborted. ShowPopupWindowWithFont splits the text into lines, swaps in its own context, clip,
 * font, colours and silent menu sounds, draws the box and hands a PopupState to RunInputLoop,
 * which PopupInput steers by its return value. Afterwards the covered screen and the swapped
 * settings are put back. NotifyGameHeldStill stands apart: it passes a length of time on to the
 * registered hook.
 */
#include "game/ui/popup_window.h"

#include <cstdlib>

#include "core/runtime/log.h"
#include "core/text/string_bank.h"
#include "game/ui/bevel_box.h"
#include "game/state/game_activity.h"
#include "game/state/kernel_globals.h"
#include "core/startup/startup_globals.h"
#include "graphics/frames/context.h"
#include "graphics/frames/drawable.h"
#include "graphics/drawing/drawing_api.h"
#include "graphics/widgets/widget.h"
#include "graphics/widgets/widget_draw.h"

void (*g_gameStillHook)(uint32_t ticks) = nullptr;

void NotifyGameHeldStill(uint32_t ticks)
{
    if (g_gameStillHook)
        g_gameStillHook(ticks);
}

namespace {

// The pop-up's loop state: it takes select or cancel only once the keys
// held when it opened (the press that opened it) have been released, so
// that it does not close before it is seen.
struct PopupState {
    // Must stay the first member, since the state reaches the loop through a cast to
    // MenuLoopState*.
    MenuInputFunc inputFunc;
    bool armed;
};

}  // namespace

// Returns 0 to end the loop and 1 to go on; an abort ends it even before the pop-up is armed.
int PopupInput(MenuLoopState* base)
{
    Thread_sleep(42);
    auto* s = reinterpret_cast<PopupState*>(base);
    const bool select = RepeatedInputState.cells[MenuCell(KEY_MENU_SELECT)] != 0;
    const bool cancel = RepeatedInputState.cells[MenuCell(KEY_MENU_CANCEL)] != 0;
    // A select or cancel seen in the pass that arms is ignored, so the earliest key press that can
    // close the window is one seen in the next pass.
    if (!s->armed) {
        s->armed = !HeldInputState.cells[MenuCell(KEY_MENU_SELECT)] && !HeldInputState.cells[MenuCell(KEY_MENU_CANCEL)];
    } else if (select || cancel) {
        return 0;
    }
    return ActivityFlagsSet(CHECK_ABORT) ? 0 : 1;
}

void ShowPopupWindowWithFont(const char* text, Font* font)
{
    StringBank* bank = StringBank_new();
    if (!bank) {
        LogMessage(log_Fatal, "FATAL: Memory exhaustion when preparing popup window");
        std::exit(1);
    }
    const char* lines[POPUP_MAX_LINES];
    // The label points at this local array and SplitString works with the bank, so the bank is
    // deleted last, after the drawing and the loop. A null text counts as an empty one.
    const int count = SplitString(text ? text : "", '\n', POPUP_MAX_LINES, lines, bank);

    WidgetLabel label{};
    label.header.kind = 3;
    label.header.handleEvent = IgnoreWidgetEvent;
    label.header.receiveFocus = RefuseWidgetFocus;
    label.header.draw = DrawLabelWidget;
    label.header.height = LabelWidgetHeight;
    label.header.width = FullScreenWidgetWidth;
    label.lineCount = count;
    label.lines = lines;

    PopupActive = 1;
    GraphicsContext* oldContext = SetGraphicsContext(ScreenContext);
    Rect oldClip{};
    GetClipRect(&oldClip);
    SetClipRect(nullptr);
    const Rect screen{{0, 0}, {static_cast<int16_t>(ScreenWidth), static_cast<int16_t>(ScreenHeight)}};
    Frame* saved = ScreenContext ? CaptureScreenRect(&screen) : nullptr;
    Font* oldFont = SetMenuFont(font);
    const MenuBoxColorSet oldColours = MenuBoxColors;
    SetMenuBoxColors(Color{0xA5, 0xA5, 0xA5, 255}, Color{0x42, 0x42, 0x42, 255}, Color{0x84, 0x84, 0x84, 255});
    if (ScreenContext)
        DrawLabelPopup(&label, nullptr);

    uint16_t moveSounds = 0, selectSounds = 0;
    GetMenuSounds(&moveSounds, &selectSounds);
    SetMenuSounds(0, 0);
    void (*oldHook)(void) = SetInputLoopHook(nullptr);
    PopupState state{PopupInput, false};
    RunInputLoop(reinterpret_cast<MenuLoopState*>(&state), true);
    SetInputLoopHook(oldHook);

    if (saved) {
        Stamp back{{0, 0}, saved};
        PutStamp(&back);
        DeleteDrawable(GetFrameParent(saved));
    }
    // A saved clip of width 0 stands for no clip and is set again as null.
    SetClipRect(oldClip.extent.width ? &oldClip : nullptr);
    SetGraphicsContext(oldContext);
    PopupActive = 0;
    SetMenuSounds(moveSounds, selectSounds);
    MenuBoxColors = oldColours;
    SetMenuFont(oldFont);
    StringBank_delete(bank);
}

void ShowPopupWindow(const char* text) { ShowPopupWindowWithFont(text, KernelFonts[FONT_KELVAST]); }
