/*
 * Plays slide presentations by key through a replaceable player function and surrounds them with
 * screen fades, waiting for a fade's end where the next step needs a settled screen. The title
 * screen and the reload show also run work handed in as function pointers, between their pictures
 * and the closing fade. The ship spin saves the caller's screen, plays over it and puts it back.
 * The loading bar keeps its step between calls and moves only while a reload is pending.
 */
#include "game/menus/slide_shows.h"

#include <cstdio>

#include "core/options/option_globals.h"
#include "core/startup/startup_globals.h"
#include "game/battle/ship_descriptor.h"
#include "game/state/game_activity.h"
#include "game/state/link_queue.h"
#include "game/state/game_sound.h"
#include "game/state/kernel_globals.h"
#include "game/state/game_hooks.h"
#include "game/menus/presentation.h"
#include "game/ui/input_loop.h"
#include "graphics/drawing/drawing_api.h"
#include "graphics/files/gfx_resources.h"
#include "graphics/frames/context.h"
#include "graphics/frames/drawable.h"
#include "graphics/frames/palette_transform.h"
#include "graphics/frames/screen_fade.h"

bool g_reloadPending = false;

namespace {
void (*g_contentReloader)(void) = nullptr;
}  // namespace

void SetContentReloader(void (*reload)(void)) { g_contentReloader = reload; }
uint16_t LoadingBarStep = 0;

namespace {

// Starts as the real player, so Play has a function to call before anyone sets another.
int (*g_player)(const char* key) = ShowPresentation;

void Play(const char* key) { g_player(key); }

// StartScreenFade gives the time at which the fade ends; sleeping until then blocks the caller for
// the whole fade.
void FadeAndWait(int kind, int ticks) { Thread_sleepUntil(StartScreenFade(kind, ticks)); }
// A fade of zero length has nothing to wait for, so this returns at once.
void BlackAtOnce(void) { StartScreenFade(FadeToBlack, 0); }

}  // namespace

// Null puts ShowPresentation back, which keeps g_player callable.
void SetPresentationPlayer(int (*player)(const char* key)) { g_player = player ? player : ShowPresentation; }

void ShowLogoSlides(void)
{
    Play("slides.logo");
    BlackAtOnce();
}

void ShowIntroSlides(void)
{
    Play("slides.intro");
    FadeAndWait(FadeToBlack, 420);
    // The keys pressed in the intro's last moments (its music's fade-out and
    // the fade to black read no input) are the intro's: read here, while the
    // new game's marker still stands, a quick save or load key is refused,
    // not left latched for the game's first screen to act on.
    PollInputState();
    // Drops what the poll just read, so it must come after it.
    FlushInput();
}

void ShowEndingSlides(void)
{
    // The fade comes first here: the screen left by the game goes dark before the slides start.
    FadeAndWait(FadeToBlack, 420);
    Play("slides.ending");
    BlackAtOnce();
}

const char* DefeatSlidesKey(int kind)
{
    // Kind 1 and unknown kinds share the default presentation.
    switch (kind) {
    case 0: return "slides.deathmarch";
    case 2: return "slides.suicide";
    case 3: return "slides.surrendered";
    default: return "slides.defeated";
    }
}

void ShowDefeatSlides(int kind)
{
    // Only the low byte of the kind counts, here and for the key: 258 is taken as 2 in both places
    // and gives the white fade with the suicide slides.
    FadeAndWait(static_cast<uint8_t>(kind) == 2 ? FadeToWhite : FadeToBlack, 420);
    Play(DefeatSlidesKey(static_cast<uint8_t>(kind)));
    BlackAtOnce();
}

void ShowDrumallSlides(void)
{
    Play("slides.drumall");
    FadeAndWait(FadeToBlack, 420);
}

void ShowReloadSlides(void)
{
    Play("slides.reload");
    // The reload runs after the player has returned and before the fade, so the screen stays lit
    // during the loading.
    if (g_contentReloader)
        g_contentReloader();
    FadeAndWait(FadeToBlack, 420);
}

void ShowTitleScreen(void (*work)(TimeCount fadeEnd))
{
    // Taken before the title is loaded, so loading and the work both count towards the 2520 ticks
    // the title stays up.
    const TimeCount start = TimeCount_now();
    // Stays 0 when no title is shown; the work then gets 0 as the fade's end.
    TimeCount t = 0;
    if (!g_optSkipIntro) {
        GraphicsContext* old = SetGraphicsContext(ScreenContext);
        if (auto* title = static_cast<Drawable*>(LoadGfxResource("graphics.title"))) {
            // maxIndex is the last frame's index, so the second frame is used only when the
            // drawable has one.
            const int index = g_optFlagshipColor == 1 && title->maxIndex >= 1 ? 1 : 0;
            Stamp st{{0, 0}, &title->frames[index]};
            PutStamp(&st);
            DeleteDrawable(title);
        }
        SetGraphicsContext(old);
        t = StartScreenFade(FadeToNormal, 420);
    }
    if (work)
        work(t);
    // The work may have raised the abort flag, and with the intro skipped there is no title to
    // hold or fade out.
    if (ActivityFlagsSet(CHECK_ABORT) || g_optSkipIntro)
        return;
    Thread_sleepUntil(start + 2520);
    // Checked again because an abort can arrive during the sleep.
    if (ActivityFlagsSet(CHECK_ABORT))
        return;
    FadeAndWait(FadeToBlack, 420);
}

void PlayShipSpinSlides(int index, MusicHandle* music)
{
    GraphicsContext* old = SetGraphicsContext(ScreenContext);
    // Must precede the building of the key. A missing ship or a negative shuffled index leaves the
    // index as it was given.
    if (g_optShipSeed) {
        // The spin of the species that the ship seed put in this place.
        auto* ship = reinterpret_cast<MasterShip*>(GetLinkByIndex(&g_masterShipList, static_cast<unsigned>(index)));
        if (ship) {
            const int shuffled = MasterShipIndex(MapShipShuffle(ship->speciesId, 0));
            if (shuffled >= 0)
                index = shuffled;
        }
    }
    // Keeps the screen before anything is played over it; RestoreFromExtraScreen brings it back
    // below.
    SaveToExtraScreen(nullptr);
    if (music)
        StopGameMusic();
    Hook_freeHyperspaceGraphics();
    if (g_opt3doMovies == 2)
        Play("slides.accessdata");
    char key[32];
    // Two digits at least: index 7 gives "slides.spins.07".
    std::snprintf(key, sizeof key, "slides.spins.%02u", static_cast<unsigned>(index));
    Play(key);
    // With this setting the old screen is restored while all is black, then faded in at the end.
    if (g_opt3doMovies == 1)
        FadeAndWait(FadeToBlack, 210);
    FinishFadesAndTransforms();
    SetGraphicsContext(old);
    Rect clip{};
    GetClipRect(&clip);
    // The restore has to reach the whole screen, so the caller's clip is lifted for it. A clip of
    // zero width is put back as no clip.
    SetClipRect(nullptr);
    RestoreFromExtraScreen(nullptr);
    SetClipRect(clip.extent.width ? &clip : nullptr);
    if (music)
        PlayGameMusic(music, true, 1);
    if (g_opt3doMovies == 1)
        FadeAndWait(FadeToNormal, 210);
    FinishFadesAndTransforms();
}

void LoadingBarRect(int step, int* x, int* y, int* w, int* h)
{
    // Sizes are shifted left by the resolution factor. At factor 0 step 0 is 7 wide and step 40 is
    // 41 * 7 = 287; at factor 2 the latter is 1148.
    const int f = ResolutionFactor;
    const int h0 = WindowType == 0 ? 30 : 50;
    *x = 16 << f;
    *y = ScreenHeight - (h0 << f);
    *w = ((step + 1) * 7) << f;
    *h = 15 << f;
}

void StepLoadingBar(void)
{
    if (!g_reloadPending)
        return;
    const int n = LoadingBarStep;
    int x, y, w, h;
    LoadingBarRect(n, &x, &y, &w, &h);
    // Steps run from 0 to 40. The last one is drawn in green, and the counter then returns to 0
    // for the next reload.
    const Color old = SetForegroundColor(n == 40 ? Color{0, 192, 0, 255} : Color{0, 128, 192, 255});
    DrawFilledRectXYWH(x, y, w, h);
    SetForegroundColor(old);
    LoadingBarStep = static_cast<uint16_t>(n == 40 ? 0 : n + 1);
}
