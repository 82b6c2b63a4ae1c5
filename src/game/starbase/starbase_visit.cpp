/*
 * Runs a stay at the starbase: the talks on arrival, the days that pass, and the four-item menu.
 * VisitStarbase keeps a StarbaseMenuState on its stack and gives its base to the input loop, with
 * DoStarbaseMenu as the input function. The outfit screen and the shipyard run in a nested loop on
 * the same record, with inputFunc swapped and then put back. Whenever `initialised` is 0, the next
 * menu call loads the picture and music again, so code that releases them must also clear it. A
 * visit that ends normally sets NextActivity to interplanetary flight, while the early returns on
 * an abort leave it alone.
 */
#include "game/starbase/starbase_visit.h"

#include <cmath>

#include "core/runtime/log.h"
#include "core/options/option_globals.h"
#include "core/runtime/timing.h"
#include "core/startup/startup_globals.h"
#include "game/starbase/outfit_screen.h"
#include "game/starbase/shipyard_screen.h"
#include "game/starbase/starbase_menu_state.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_activity.h"
#include "game/state/game_clock.h"
#include "game/state/game_globals.h"
#include "game/state/game_sound.h"
#include "game/state/game_state.h"
#include "game/state/kernel_globals.h"
#include "game/state/star_data.h"
#include "game/ui/bevel_box.h"
#include "game/ui/input_loop.h"
#include "game/ui/panel_draw.h"
#include "game/ui/sis_flashes.h"
#include "game/ui/sis_status_text.h"
#include "graphics/drawing/drawing_api.h"
#include "graphics/files/gfx_resources.h"
#include "graphics/frames/context.h"
#include "graphics/frames/drawable.h"
#include "graphics/frames/screen_fade.h"
#include "graphics/drawing/crossfade.h"
#include "graphics/text/font.h"
#include "graphics/text/text_run.h"
#include "media/sound/music_resume.h"
#include "media/sound/sound_resources.h"

StarbaseServices g_starbaseServices{};

namespace {

constexpr uint8_t STARBASE_CONVERSATION = 2;
constexpr uint8_t GOSTRANE = 14;
constexpr TimeCount ANIMATION_RATE = 42;
constexpr TimeCount MENU_PAUSE = 28;
constexpr uint32_t STARBASE_TIME_FADE = 1680;
constexpr unsigned STARBASE_DAYS = 14;

int F(void) { return ResolutionFactor; }
// Scales a layout coordinate by a power of two: S(35) is 35, 70 or 140 at factor 0, 1 or 2.
int S(int v) { return v << F(); }
int LookOffset(void) { return WindowType == 1 ? S(16) : 0; }

bool AbortOrLoad(void) { return ActivityFlagsSet(CHECK_ABORT | CHECK_LOAD); }
// The crew count doubles as the marker of a lost game, so it has to be tested after calls that may
// end the game.
bool GameOver(void) { return GlobData.sis.crewEnlisted == CREW_GAME_LOST; }

void Converse(int id)
{
    if (g_starbaseServices.startConversation)
        g_starbaseServices.startConversation(id);
}

void IntroMode(int mode, uint32_t ticks)
{
    if (g_starbaseServices.setCommIntroMode)
        g_starbaseServices.setCommIntroMode(mode, ticks);
}

// The cast holds only while `base` is the first member of StarbaseMenuState and the loop state
// passed in really is embedded in one.
StarbaseMenuState* Menu(MenuLoopState* s) { return reinterpret_cast<StarbaseMenuState*>(s); }

// Clears each pointer after releasing it, so a second call does nothing. animFrame points into the
// picture and has to go with it, or AnimateStarbase would stamp a deleted frame.
void ReleaseStarbaseResources(StarbaseMenuState* m)
{
    if (m->picture) {
        DeleteDrawable(m->picture);
        m->picture = nullptr;
        m->animFrame = nullptr;
    }
    if (m->music) {
        // The position has to be noted while the music is still playing, thus before the stop.
        RememberMusicPosition();
        StopGameMusic();
        ReleaseMusic(m->music);
        m->music = nullptr;
    }
}

// Builds the menu screen from nothing: loads picture and music, draws the first frame and the
// captions, then crossfades from what was shown before.
void DrawStarbaseScreen(StarbaseMenuState* m)
{
    SetInputLoopHook(nullptr);
    LastActivity.fetch_and(static_cast<uint16_t>(~CHECK_LOAD));
    SetSisFlashRect(nullptr, 0);
    if (m->music) {
        StopGameMusic();
        ReleaseMusic(m->music);
        m->music = nullptr;
    }
    m->initialised = 1;
    m->picture = static_cast<Drawable*>(LoadGfxResource("graphics.starbase"));
    m->music = AcquireMusic("music.starbase");
    ContextScope context(ScreenContext);
    // Keeps the old screen as the start of the crossfade, so it must come before the clearing.
    CopyScreenToTransition();
    BatchScope batch;
    SetBackgroundColor(Rgb(0, 0, 0));
    ClearScreenArea();
    // Passing a frame makes AnimateStarbase draw at once, whatever animDue says. If the picture
    // did not load, null is passed and nothing is stamped.
    AnimateStarbase(&m->base, m->picture ? GetFirstFrame(m->picture) : nullptr);
    DrawStarbaseMenuItems(255, m->item);
    CrossfadeScreen(g_optScrTransition, nullptr);
    if (m->music)
        FadeInGameMusic(m->music, 160);
    DrawBorderBars(0);
    LogMessage(log_Info, "The starbase menu is up.");
}

// Runs another screen on the menu's own record and returns 1, so the menu loop goes on afterwards.
// `initialised` is cleared twice: before the loop so that the sub-screen draws itself, and after
// it so that the menu does.
int RunSubScreen(StarbaseMenuState* m, MenuInputFunc screen)
{
    m->initialised = 0;
    if (F() == 2)
        LoadStarbaseFuelPicture();
    m->base.inputFunc = screen;
    SetMenuSounds(15, 16);
    RunInputLoop(&m->base, true);
    if (F() == 2)
        FreeStarbaseFuelPicture();
    m->initialised = 0;
    m->base.inputFunc = DoStarbaseMenu;
    return 1;
}

}  // namespace

// Repaints only the captions that changed: the old one in black, the new one in yellow. The new
// one is drawn last, so it stays yellow even when both are the same. An old item outside 0 to 3,
// other than 255, is ignored.
void DrawStarbaseMenuItems(int oldItem, int newItem)
{
    ContextScope context(ScreenContext);
    Font* old = SelectFont(KernelFonts[FONT_KELVAST]);
    const int b = LookOffset();
    auto draw = [&](int item, Color colour) {
        const char* caption = GameString(469 + item);
        SetForegroundColor(colour);
        // Rows are 19 units apart: at factor 1 without a border, item 2 stands at y = 268 + 2 * 38
        // = 344.
        TextRun run{{static_cast<int16_t>(S(69) + b), static_cast<int16_t>(S(134) + b + item * S(19))},
                    caption ? caption : "", ALIGN_CENTER, 0xFFFF};
        DrawTextRun(&run);
    };
    if (oldItem == 255) {
        for (int i = STARBASE_TALK; i <= STARBASE_LEAVE; ++i)
            if (i != newItem)
                draw(i, Rgb(0, 0, 0));
    } else if (oldItem >= 0 && oldItem <= STARBASE_LEAVE) {
        draw(oldItem, Rgb(0, 0, 0));
    }
    draw(newItem, Rgb(255, 255, 82));
    SelectFont(old);
}

// Shows the frame held in animFrame and then stores the one to show next. A given frame replaces
// it and is drawn immediately; with null, the call returns until animDue is reached.
void AnimateStarbase(MenuLoopState* state, Frame* frame)
{
    StarbaseMenuState* m = Menu(state);
    const TimeCount now = TimeCount_now();
    if (frame)
        m->animFrame = frame;
    else if (static_cast<int32_t>(now - m->animDue) < 0)
        return;
    if (!m->animFrame || !m->picture)
        return;
    m->animDue = now + ANIMATION_RATE;
    const int b = LookOffset();
    m->animOrigin = Point{static_cast<int16_t>(b), static_cast<int16_t>(b)};
    ContextScope context(ScreenContext);
    StampAt(m->animFrame, b, b);
    // Frame 0 is the whole picture; frames 1 and up are the animation.
    const int last = m->picture->maxIndex;
    // After the last frame the index goes back to 1, not 0: with maxIndex 3 the order is 0, 1, 2,
    // 3, 1, 2. A picture with a single frame keeps stamping that one.
    if (last >= 1) {
        int next = m->animFrame->index + 1;
        if (next > last || next < 1)
            next = 1;
        m->animFrame = GetFrameAt(GetFirstFrame(m->picture), static_cast<uint16_t>(next));
    }
}

// One pass of the menu, returning 0 to end the loop and 1 to continue. It either draws a fresh
// screen, moves the cursor and animates, or carries out the chosen item.
int DoStarbaseMenu(MenuLoopState* state)
{
    StarbaseMenuState* m = Menu(state);
    bool select = false;
    if (AbortOrLoad()) {
        // An abort or load acts as if Leave had been chosen, so the resources are released on this
        // way out too.
        m->item = STARBASE_LEAVE;
        select = true;
    } else {
        SetMenuSounds(15, 16);
        if (m->initialised == 0) {
            m->base.inputFunc = DoStarbaseMenu;
            DrawStarbaseScreen(m);
            return 1;
        }
        select = RepeatedInputState.cells[MenuCell(KEY_MENU_SELECT)] != 0;
    }
    if (!select) {
        const uint8_t old = m->item;
        const auto& cells = RepeatedInputState.cells;
        // The cursor wraps at both ends: up from Talk goes to Leave, and down from Leave goes to
        // Talk.
        if (cells[MenuCell(KEY_MENU_LEFT)] || cells[MenuCell(KEY_MENU_UP)])
            m->item = m->item == STARBASE_TALK ? uint8_t{STARBASE_LEAVE} : static_cast<uint8_t>(m->item - 1);
        else if (cells[MenuCell(KEY_MENU_RIGHT)] || cells[MenuCell(KEY_MENU_DOWN)])
            m->item = m->item == STARBASE_LEAVE ? uint8_t{STARBASE_TALK} : static_cast<uint8_t>(m->item + 1);
        {
            ContextScope context(ScreenContext);
            BatchScope batch;
            if (m->item != old)
                DrawStarbaseMenuItems(old, m->item);
            AnimateStarbase(state, nullptr);
            DrawBorderBars(0);
        }
        Thread_sleep(MENU_PAUSE);
        return 1;
    }
    // Every chosen item gives up the picture and music first; those that return to the menu load
    // them again through `initialised`.
    ReleaseStarbaseResources(m);
    switch (m->item) {
    case STARBASE_LEAVE:
        // The visit flag is reset only when the player leaves by choice, not when an abort or load
        // forced the item.
        if (!AbortOrLoad())
            setGameState("STARBASE_VISITED", 0);
        return 0;
    case STARBASE_TALK:
        m->initialised = 0;
        FlushInput();
        Converse(STARBASE_CONVERSATION);
        setGameState("GLOBAL_FLAGS_AND_DATA", 255);
        return 1;
    case STARBASE_OUTFIT:
        return RunSubScreen(m, DoOutfit);
    default: {
        // The shipyard shows the crew pods and storage bays lighter when it
        // is entered from this menu.
        m->fromStarbaseMenu = true;
        const int r = RunSubScreen(m, DoShipyard);
        m->fromStarbaseMenu = false;
        return r;
    }
    }
}

// Dividing by 2 * s and multiplying by s again rounds down to a whole multiple of s. With a width
// of 640, factor 1 and no border, x is (640 - 128 - 26) / 4 * 2 = 242.
void InterplanetaryCentre(int* x, int* y)
{
    const int s = 1 << F();
    const int b = LookOffset();
    const int t = WindowType == 1 ? s : 0;
    *x = (ScreenWidth - 64 * s - 2 * b - 13 * s - t) / (2 * s) * s;
    *y = (ScreenHeight - 2 * b - 13 * s) / (2 * s) * s;
}

// Waits until the screen is black, moves the clock on by 14 days and, if planets orbit, moves the
// flagship to where the orbit has got to by then. The screen stays black on return.
void PassStarbaseTime(void)
{
    Thread_sleepUntil(StartScreenFade(FadeToBlack, STARBASE_TIME_FADE));
    MoveGameClockDays(STARBASE_DAYS);
    if (!g_optOrbitingPlanets)
        return;
    const long double d = GameClockDaysElapsed();
    // A full turn is 64 steps, counted from straight up. Day 0 gives 10 steps, or -33.75 degrees,
    // hence dx 29 and dy -19 at factor 0.
    const double angle = (static_cast<double>(d) * 5.5846422338568935 + 10.0) * M_PI / 32.0 - M_PI / 2.0;
    const double r = S(35);
    int cx = 0;
    int cy = 0;
    InterplanetaryCentre(&cx, &cy);
    const int dx = static_cast<int>(std::trunc(std::cos(angle) * r));
    const int16_t dy = static_cast<int16_t>(static_cast<int>(std::trunc(std::sin(angle) * r)));
    GlobData.ipLocationX = static_cast<int16_t>(cx + dx);
    // Halving dy flattens the circle into the tilted view; the shift rounds down, so -19 becomes
    // -10.
    GlobData.ipLocationY = static_cast<int16_t>(cy + (dy >> 1));
}

void CompleteBombInstallation(void)
{
    PassStarbaseTime();
    int cx = 0;
    int cy = 0;
    // Overwrites the orbit position that PassStarbaseTime may just have stored, so this must
    // follow that call.
    InterplanetaryCentre(&cx, &cy);
    GlobData.ipLocationX = static_cast<int16_t>(cx);
    GlobData.ipLocationY = static_cast<int16_t>(cy);
    {
        ContextScope context(ScreenContext);
        CopyScreenToTransition();
        SetBackgroundColor(Rgb(0, 0, 0));
        // The screen is emptied while still black, so that the fade back to normal does not show
        // the old picture again.
        ClearScreenArea();
        Thread_sleepUntil(StartScreenFade(FadeToNormal, 0));
    }
    setGameState("VYLLIX_BOMB_STATE", 3);
    g_currentStar = nullptr;
    ReplaceActivityWord(CHECK_LOAD);
    NextActivity = START_INTERPLANETARY | ACTIVITY_SOLAR_SYSTEM;
}

void VisitStarbase(void)
{
    if (getGameState("VYLLIX_BOMB_STATE") == 2) {
        g_currentStar = nullptr;
        setGameState("GLOBAL_FLAGS_AND_DATA", 255);
    }
    bool menu = true;
    if (getGameState("STARBASE_AVAILABLE") == 0) {
        IntroMode(2, 0);
        Converse(STARBASE_CONVERSATION);
        if (getGameState("PROBE_GOSTRANE_ENCOUNTER") == 0) {
            if (AbortOrLoad())
                return;
            // Without the encounter, the first talk leads straight back to interplanetary flight
            // and no menu is shown.
            menu = false;
        } else {
            if (ActivityFlagsSet(CHECK_ABORT))
                return;
            if (ShipFragment* gostrane = AddShipToQueue(GOSTRANE, &GlobData.npcShipQueue, 7))
                gostrane->raceIndex = 255;
            Converse(GOSTRANE);
            if (GameOver() || ActivityFlagsSet(CHECK_ABORT))
                return;
            IntroMode(2, 0);
            Converse(STARBASE_CONVERSATION);
            if (ActivityFlagsSet(CHECK_ABORT))
                return;
            setGameState("GLOBAL_FLAGS_AND_DATA", 255);
        }
    }
    if (menu) {
        // The old status mode has to be put back on every way out of this block, including the
        // early returns.
        const int oldMode = SetSisStatusMode(2);
        if (getGameState("MOONBASE_ON_SHIP") != 0 || getGameState("VYLLIX_BOMB_STATE") == 2) {
            PassStarbaseTime();
            if (GameOver()) {
                SetSisStatusMode(oldMode);
                return;
            }
            IntroMode(3, 1680);
            Converse(STARBASE_CONVERSATION);
            if (ActivityFlagsSet(CHECK_ABORT)) {
                SetSisStatusMode(oldMode);
                return;
            }
            setGameState("GLOBAL_FLAGS_AND_DATA", 255);
        }
        // Zeroed, so the first call draws the screen and the cursor starts on Talk.
        StarbaseMenuState state{};
        state.base.inputFunc = DoStarbaseMenu;
        GraphicsContext* old = SetGraphicsContext(ScreenContext);
        RunInputLoop(&state.base, true);
        SetGraphicsContext(old);
        SetSisStatusMode(oldMode);
        if (AbortOrLoad())
            return;
    }
    setGameState("GLOBAL_FLAGS_AND_DATA", 0);
    ReplaceActivityWord(CHECK_LOAD);
    NextActivity = START_INTERPLANETARY | ACTIVITY_SOLAR_SYSTEM;
}
