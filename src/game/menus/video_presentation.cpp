/*
 * Plays a video as a presentation: the resource is acquired, the screen blanked, and the clip run
 * inside the menu input loop until it ends or a key stops it. The loop's handler does both jobs,
 * reading the keys and advancing the video. Afterwards the clip is stopped before its resource
 * info is freed.
 */
#include "game/menus/video_presentation.h"

#include "core/runtime/timing.h"
#include "game/state/game_activity.h"
#include "game/ui/input_loop.h"
#include "game/state/kernel_globals.h"
#include "graphics/drawing/drawing_api.h"
#include "graphics/frames/context.h"
#include "graphics/frames/screen_fade.h"
#include "media/video/video_player.h"
#include "media/video/video_resource.h"

namespace {

// The input loop passes the handler only the base state; the handler casts it back to reach the
// clip.
struct MovieLoopState {
    MenuLoopState loop;  // must come first
    VideoClip* clip;
};

bool Pressed(int key) { return RepeatedInputState.cells[MenuCell(key)] != 0; }

int PresentationMovieInput(MenuLoopState* state)
{
    auto* s = reinterpret_cast<MovieLoopState*>(state);
    if (!IsVideoClipPlaying(s->clip) || Pressed(KEY_MENU_SELECT) || Pressed(KEY_MENU_CANCEL) ||
        Pressed(KEY_MENU_SPECIAL) || ActivityFlagsSet(CHECK_ABORT | CHECK_LOAD))
        return 0;
    if (Pressed(KEY_MENU_LEFT) || Pressed(KEY_MENU_RIGHT)) {
        const int32_t now = int32_t(GetCurrentVideoPosition());
        // Computed signed so that a step back near the start can be caught: from 1500 it gives
        // -500, which becomes 0.
        int32_t position = Pressed(KEY_MENU_LEFT) ? now - 2000 : now + 1000;
        if (position < 0)
            position = 0;
        SeekCurrentVideo(uint32_t(position));
        return 1;
    }
    if (AdvanceCurrentVideo()) {
        Thread_sleep(21);
        return 1;
    }
    return 0;
}

}  // namespace

void BlankScreenForVideo(void)
{
    Thread_sleepUntil(StartScreenFade(252, 420));
    SetGraphicsContext(ScreenContext);
    SetBackgroundColor(Color{0, 0, 0, 255});
    ClearDrawableArea();
    // The fade is lifted only after the clear, or the old picture would show again.
    StartScreenFade(253, 0);
}

int PlayVideoPresentation(const char* key)
{
    VideoResourceInfo* info = AcquireVideoResource(key);
    // Leaves before the screen is touched, so the caller can still show something else.
    if (!info)
        return 0;
    BlankScreenForVideo();
    VideoClip* clip = StartVideoClip(info);
    int result = 0;
    if (clip) {
        SetMenuSounds(0, 0);
        MovieLoopState state{{PresentationMovieInput}, clip};
        RunInputLoop(&state.loop, true);
        // The key that ended the video must not act on the next screen.
        FlushInput();
        StopVideoClip(clip);
        BlankScreenForVideo();
        result = 1;
    }
    FreeVideoResourceInfo(info);
    return result;
}
