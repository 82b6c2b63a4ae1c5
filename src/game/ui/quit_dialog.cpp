/*
 * Dims the screen, asks whether to quit and runs its own polling loop until the player answers or
 * an abort arrives. RunQuitConfirmDialog keeps the answer in choice (1 quits, 0 stays) and has
 * DrawQuitDialog repaint the box when it changes. Cancelling puts back the captured screen, the
 * music volume, the clip and the context, and resumes the tracks. Quitting goes through
 * FinishQuit, which sets the abort flag for the rest of the game to act on. PopupActive is 1 from
 * the start until either way out.
 */
#include "game/ui/quit_dialog.h"

#include "core/startup/startup_globals.h"
#include "game/ui/bevel_box.h"
#include "game/state/game_activity.h"
#include "game/state/game_sound.h"
#include "game/ui/input_loop.h"
#include "game/state/kernel_globals.h"
#include "game/ui/popup_window.h"
#include "graphics/drawing/draw_batch.h"
#include "graphics/drawing/drawing_api.h"
#include "graphics/frames/context.h"
#include "graphics/frames/drawable.h"
#include "graphics/text/font.h"
#include "graphics/text/text_run.h"
#include "graphics/widgets/widget_draw.h"
#include "media/sound/track_player.h"

namespace {

constexpr Color kBoxFill{0x73, 0x73, 0x73, 255};
constexpr Color kBoxDark{0x42, 0x42, 0x42, 255};
constexpr Color kBoxLight{0x84, 0x84, 0x84, 255};
constexpr Color kChosen{0xFF, 0xFF, 0x00, 255};  // 0xFF00FFFF
constexpr Color kPressed{0xFF, 0xFF, 0xFF, 255};
constexpr Color kBlack{0, 0, 0, 255};

// Draws a game string centred on x; a string that is missing is drawn as an empty text.
void Label(int x, int y, int string, Color colour)
{
    SetForegroundColor(colour);
    const char* text = GameString(string);
    TextRun run{{static_cast<int16_t>(x), static_cast<int16_t>(y)}, text ? text : "", ALIGN_CENTER, 0xFFFF};
    DrawTextRun(&run);
}

struct DialogScope {
    GraphicsContext* oldContext;
    Rect oldClip;
};

// The common end of both quitting paths: it raises the abort flag, drops pending requests and
// input, and gives back the clip and context. Track playback is not resumed here.
void FinishQuit(const DialogScope& scope)
{
    SetActivityFlags(CHECK_ABORT);
    QuitConfirmRequested = 0;
    PauseRequested = 0;
    FlushInput();
    SetClipRect(scope.oldClip.extent.width ? &scope.oldClip : nullptr);
    SetGraphicsContext(scope.oldContext);
    PopupActive = 0;
}

}  // namespace

// Paints the whole box again, so a changed choice needs no erasing. Sizes are in layout units of 1
// << ResolutionFactor pixels: at factor 1 on a 640 by 480 screen the box is 168 by 52 with its
// corner at (236, 214), and the two answers are centred on x 278 and 362.
void DrawQuitDialog(int choice, bool pressed)
{
    const int u = 1 << ResolutionFactor;
    const int w = 84 * u, h = 26 * u;
    const Rect box{{static_cast<int16_t>((ScreenWidth - w) / 2), static_cast<int16_t>((ScreenHeight - h) / 2)},
                   {static_cast<int16_t>(w), static_cast<int16_t>(h)}};
    Font* oldFont = SelectFont(KernelFonts[FONT_KELVAST]);
    Frame* oldEffect = SetFontEffectFrame(nullptr);
    const Color oldColour = GetForegroundColor();
    BeginDrawBatch();
    if (ResolutionFactor == 2)
        DrawStampedBevelBox(&box, true, kBoxFill, 33, false);
    else
        DrawMenuBox(&box, kBoxFill, kBoxDark, kBoxLight);
    const int top = box.corner.y;
    Label(box.corner.x + w / 2, top + 10 * u, 580, kBoxDark);
    // The left answer is choice 1, the one that quits; pressed affects this label alone.
    Label(box.corner.x + w / 4, top + 20 * u, 581, choice == 1 ? (pressed ? kPressed : kChosen) : kBlack);
    Label(box.corner.x + 3 * w / 4, top + 20 * u, 582, choice == 0 ? kChosen : kBlack);
    EndDrawBatch();
    SetForegroundColor(oldColour);
    SetFontEffectFrame(oldEffect);
    SelectFont(oldFont);
}

int RunQuitConfirmDialog(void)
{
    PauseTrackPlayback();
    PopupActive = 1;
    DialogScope scope{SetGraphicsContext(ScreenContext), {}};
    GetClipRect(&scope.oldClip);
    SetClipRect(nullptr);
    const Rect screen{{0, 0}, {static_cast<int16_t>(ScreenWidth), static_cast<int16_t>(ScreenHeight)}};
    Frame* saved = ScreenContext ? CaptureScreenRect(&screen) : nullptr;
    if (ScreenContext) {
        const DrawMode oldMode = SetDrawMode(MakeDrawMode(DRAWMODE_DESATURATE, 190));
        const Color oldColour = SetForegroundColor(kBlack);
        DrawFilledRect(&screen);
        SetDrawMode(oldMode);
        SetForegroundColor(Color{0, 0, 0, 0x30});
        DrawFilledRect(&screen);
        SetForegroundColor(oldColour);
        DrawQuitDialog(0, false);
        WaitForDrawQueue();
    }
    FlushInput();
    // The volume to come back to: where a fade still running was taking the
    // music (a menu's music fading in), not where it has come so far.
    const uint8_t oldVolume = GetMusicEndVolume();
    StartMusicFade(60, 420);
    const TimeCount start = TimeCount_now();

    // The dialog opens on the answer that stays, so a select without moving first does not quit.
    int choice = 0;
    bool quit = false;
    for (;;) {
        // Cleared in each pass so that a quit or pause key pressed while the box is up does not
        // leave a request behind.
        QuitConfirmRequested = 0;
        PauseRequested = 0;
        PollInputState();
        // An abort raised from elsewhere counts as a yes, whatever is chosen.
        if (ActivityFlagsSet(CHECK_ABORT)) {
            Thread_sleep(28);
            quit = true;
            break;
        }
        if (RepeatedInputState.cells[MenuCell(KEY_MENU_SELECT)]) {
            PlayMenuEffect(1);
            Thread_sleep(28);
            quit = choice == 1;
            break;
        }
        if (RepeatedInputState.cells[MenuCell(KEY_MENU_CANCEL)]) {
            Thread_sleep(28);
            break;
        }
        if (RepeatedInputState.cells[MenuCell(KEY_MENU_LEFT)] || RepeatedInputState.cells[MenuCell(KEY_MENU_RIGHT)]) {
            // With two answers left and right do the same: each flips 0 to 1 or 1 to 0.
            choice ^= 1;
            if (ScreenContext)
                DrawQuitDialog(choice, false);
            PlayMenuEffect(0);
        }
        RunPausedWaitHook();
        Thread_sleep(28);
    }

    // The answer is shown as pressed even when an abort ended the loop. The captured screen is
    // freed without being put back, as the activity is ending.
    if (quit) {
        if (ScreenContext)
            DrawQuitDialog(1, true);
        if (saved)
            DeleteDrawable(GetFrameParent(saved));
        FinishQuit(scope);
        return 1;
    }
    if (saved) {
        Stamp back{{0, 0}, saved};
        PutStamp(&back);
    }
    // Reports the time since the fade began, so that animations running by the clock can leave it
    // out.
    NotifyGameHeldStill(TimeCount_now() - start);
    StartMusicFade(oldVolume, 420);
    if (saved)
        DeleteDrawable(GetFrameParent(saved));
    // An abort may have been raised after the loop's last check; it turns the cancel into a quit.
    // The captured frame is already freed by now, so FinishQuit has just the state to restore.
    if (ActivityFlagsSet(CHECK_ABORT)) {
        FinishQuit(scope);
        return 1;
    }
    QuitConfirmRequested = 0;
    PauseRequested = 0;
    FlushInput();
    SetClipRect(scope.oldClip.extent.width ? &scope.oldClip : nullptr);
    SetGraphicsContext(scope.oldContext);
    ResumeTrackPlayback();
    PopupActive = 0;
    return 0;
}
