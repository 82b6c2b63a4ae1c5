#include "game/ui/pause_screen.h"

#include "core/options/option_globals.h"
#include "core/startup/startup_globals.h"
#include "core/text/utf8.h"
#include "game/ui/bevel_box.h"
#include "game/state/game_activity.h"
#include "game/ui/input_loop.h"
#include "game/ui/input_waits.h"
#include "game/ui/popup_window.h"
#include "game/state/kernel_globals.h"
#include "graphics/drawing/draw_batch.h"
#include "graphics/drawing/drawing_api.h"
#include "graphics/frames/context.h"
#include "graphics/frames/drawable.h"
#include "graphics/text/font.h"
#include "graphics/text/text_run.h"
#include "media/input/key_config.h"
#include "media/sound/music_speech.h"
#include "media/sound/track_player.h"

namespace {

constexpr uint16_t kMainMenuMarker = CHECK_LOAD | CHECK_RESTART;

bool PauseHeld(void) { return (ImmediateInputState[MenuCell(KEY_PAUSE)].load() & CONTROL_HELD_MASK) != 0; }

// Waits until the pause key reaches the wanted state, unless the game is
// asked to end meanwhile.
void WaitForPauseKey(bool held)
{
    while (PauseHeld() != held && !ActivityFlagsSet(CHECK_ABORT) && !QuitRequested.load()) {
        ClearControlPressLatches();
        RunPausedWaitHook();
        Thread_sleep(10);
    }
}

Rect FullScreen(void)
{
    return Rect{{0, 0}, {static_cast<int16_t>(ScreenWidth), static_cast<int16_t>(ScreenHeight)}};
}

}  // namespace

// This follows the pause-screen rules as written for the pause screen
// itself: it sets the pause flag 0x100 of the activity word while it is up
// (clearing it when it ends) and refuses to pause while the main-menu marker
// 0x3000 of LastActivity is set, that is in the first activity after a new
// or loaded game.
bool ShowPauseScreen(void)
{
    Drawable* pictures = KernelFrames[FRAME_ACTIVITY];
    if (!pictures || !ScreenContext || (LastActivity.load() & kMainMenuMarker) ||
        ActivityFlagsSet(CHECK_ABORT | CHECK_PAUSE))
        return false;
    Frame* picture = &pictures->frames[0];
    SetActivityFlags(CHECK_PAUSE);
    PauseTrackPlayback();
    const int u = 1 << ResolutionFactor;

    GraphicsContext* oldContext = SetGraphicsContext(ScreenContext);
    Rect oldClip{};
    GetClipRect(&oldClip);
    SetClipRect(nullptr);
    const Point oldOrigin = SetDrawOrigin(Point{0, 0});
    const Rect screen = FullScreen();
    Frame* saved = CaptureScreenRect(&screen);

    BeginDrawBatch();
    const DrawMode oldMode = SetDrawMode(MakeDrawMode(DRAWMODE_DESATURATE, 190));
    const Color oldColour = SetForegroundColor(Color{0, 0, 0, 255});
    DrawFilledRect(&screen);
    SetDrawMode(oldMode);
    SetForegroundColor(Color{0, 0, 0, 0x30});
    DrawFilledRect(&screen);
    const int px = (ScreenWidth - picture->extent.width) / 2, py = (ScreenHeight - picture->extent.height) / 2;
    Stamp st{{static_cast<int16_t>(px + picture->hotSpot.x), static_cast<int16_t>(py + picture->hotSpot.y)}, picture};
    PutStamp(&st);
    const char* text = GameString(584);
    if (text && *text) {
        const bool dos = WindowType == 0;
        SetForegroundColor(dos ? Color{0x6B, 0x6B, 0x6B, 255} : Color{0x74, 0x74, 0x74, 255});
        DrawFilledRectXYWH(px + 2 * u, py + 2 * u, picture->extent.width - 4 * u, picture->extent.height - 4 * u);
        Font* oldFont = SelectFont(KernelFonts[dos ? FONT_KELVAST : FONT_LABEL]);
        SetForegroundColor(dos ? Color{255, 255, 255, 255} : Color{0x42, 0x42, 0x42, 255});
        int16_t x = static_cast<int16_t>(ScreenWidth / 2);
        const char* shown = ApplyTextXOffset(text, &x);
        TextRun run{{x, static_cast<int16_t>(py + 10 * u)}, shown, ALIGN_CENTER, 0xFFFF};
        DrawTextRun(&run);
        SelectFont(oldFont);
    }
    SetForegroundColor(oldColour);
    EndDrawBatch();

    // The volume to come back to: where a fade still running was taking the
    // music (a menu's music fading in), not where it has come so far.
    const uint8_t oldVolume = GetMusicEndVolume();
    StartMusicFade(60, 420);
    WaitForDrawQueue();
    const TimeCount start = TimeCount_now();

    while (PauseRequested.load() && !ActivityFlagsSet(CHECK_ABORT) && !QuitRequested.load()) {
        WaitForPauseKey(false);
        WaitForPauseKey(true);
        WaitForPauseKey(false);
        PauseRequested = 0;
    }
    PauseRequested = 0;

    if (saved) {
        Stamp back{{0, 0}, saved};
        PutStamp(&back);
        DeleteDrawable(GetFrameParent(saved));
    }
    StartMusicFade(oldVolume, 420);
    SetDrawOrigin(oldOrigin);
    SetClipRect(oldClip.extent.width ? &oldClip : nullptr);
    SetGraphicsContext(oldContext);
    AwaitInputRelease(210, true);
    NotifyGameHeldStill(TimeCount_now() - start);
    ResumeTrackPlayback();
    Thread_yield();
    ClearActivityFlags(CHECK_PAUSE);
    return true;
}
