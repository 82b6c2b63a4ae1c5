/*
 * Keeps one fade level for the whole screen and works out its value from the clock when asked.
 * StartScreenFade records a start tick, a duration and a total change, and GetScreenFadeAmount
 * interpolates between them. The fade lock guards this state, so InitScreenFade must run before
 * the other calls that take it.
 */
#include "graphics/frames/screen_fade.h"

#include "core/runtime/main_wake.h"
#include "core/runtime/sync.h"
#include "graphics/video/video_driver.h"

static Mutex* g_fadeLock;
// During a fade this stays at the starting level; g_delta is added once, when the fade ends.
static int g_amount = 255;
static int g_duration;  // ticks; 0 = no fade running
static TimeCount g_start;
static int g_delta;

void InitScreenFade(void)
{
    g_fadeLock = Mutex_create("Fade Lock", 5);
    g_amount = 255;
    g_duration = 0;
    g_delta = 0;
}

void UninitScreenFade(void)
{
    Mutex_destroy(g_fadeLock);
    g_fadeLock = nullptr;
}

bool ScreenFadeReady(void) { return g_fadeLock != nullptr; }

TimeCount StartScreenFade(int kind, int duration)
{
    const TimeCount now = TimeCount_now();
    int target;
    switch (kind) {
    case FadeToWhite:
    case FadeToWhiteAlt:
        target = 510;
        break;
    case FadeToBlack:
    case FadeToBlackAlt:
        target = 0;
        break;
    case FadeToNormal:
    case FadeToNormalAlt:
        target = 255;
        break;
    default:
        return now;
    }
    // The idle renderer presents the fade's steps: wake the main loop.
    MainWake_post();
    MutexGuard guard(g_fadeLock);
    if (QuitRequested.load()) {
        g_amount = target;
        g_duration = 0;
        return now;
    }
    // A fade still running jumps to its end, and the new one starts from there.
    if (g_duration) {
        g_amount += g_delta;
        g_duration = 0;
    }
    const int d = int16_t(duration);
    if (d <= 0 || g_amount == target) {
        g_amount = target;
        g_duration = 0;
        return now;
    }
    g_duration = d;
    g_delta = target - g_amount;
    g_start = now;
    return now + TimeCount(d) + 1;
}

int GetScreenFadeAmount(void)
{
    MutexGuard guard(g_fadeLock);
    if (!g_duration)
        return g_amount;
    const TimeCount elapsed = TimeCount_now() - g_start;
    // Reading the amount is also what retires a fade that has run out; until then
    // IsScreenFadeMoving stays true.
    if (elapsed >= TimeCount(g_duration)) {
        g_amount += g_delta;
        g_duration = 0;
        return g_amount;
    }
    // Halfway through a 60-tick fade from 255 to 0 this is 255 + 30 * -255 / 60 = 128.
    return g_amount + int(elapsed) * g_delta / g_duration;
}

bool IsScreenFadeMoving(void)
{
    MutexGuard guard(g_fadeLock);
    return g_duration != 0;
}

void FinishScreenFade(void)
{
    MainWake_post();
    MutexGuard guard(g_fadeLock);
    if (g_duration) {
        g_amount += g_delta;
        g_duration = 0;
    }
}
