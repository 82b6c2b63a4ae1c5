/*
 * Runs the main menu, from the slides that follow a finished game to the choice that leaves it.
 * RunMainMenu cleans up after the last game, draws the menu and gives MainMenuInput to the input
 * loop, which calls it until it returns 0. The outcome travels in the shared activity words: the
 * kernel-loading activity stands for an idle time-out, the abort flag for quitting, and
 * ACTIVITY_NONE for fleet battle. The white label frames made on the first pass feed the
 * highlight, so the highlight must stop before they are freed.
 */
#include "game/kernel/main_menu.h"

#include "game/battle/ship_descriptor.h"

#include <algorithm>
#include <cstdio>

#include "core/options/option_globals.h"
#include "core/runtime/log.h"
#include "core/startup/startup_globals.h"
#include "core/text/string_bank.h"
#include "game/ui/flash_effect.h"
#include "game/state/game_activity.h"
#include "game/state/game_globals.h"
#include "game/state/game_sound.h"
#include "game/state/game_state.h"
#include "game/state/game_utils.h"
#include "game/kernel/game_thread.h"
#include "game/kernel/kernel_content.h"
#include "game/state/link_queue.h"
#include "game/battle/player_input.h"
#include "game/ui/popup_window.h"
#include "game/fleetbattle/duelvane_menu.h"
#include "game/menus/credits.h"
#include "game/menus/setup_menu.h"
#include "game/menus/setup_settings.h"
#include "game/menus/slide_shows.h"
#include "game/state/star_data.h"
#include "graphics/drawing/crossfade.h"
#include "graphics/drawing/draw_batch.h"
#include "graphics/drawing/drawing_api.h"
#include "graphics/files/gfx_resources.h"
#include "graphics/frames/context.h"
#include "graphics/frames/drawable.h"
#include "graphics/frames/palette_transform.h"
#include "graphics/frames/screen_fade.h"
#include "graphics/text/font.h"
#include "graphics/text/text_run.h"
#include "media/sound/music_resume.h"
#include "media/sound/sound_resources.h"

// Read on the menu entry after a lost game, where it picks defeat slides 3 and is cleared.
// g_flagshipDestroyed is tested first and picks slides 1, so with both set this one waits.
bool g_showSurrenderSlides = false;
bool g_flagshipDestroyed = false;
// Null while no menu music is held. The start and stop functions both test it, so a second start
// does not begin the piece again and a second stop does nothing.
MusicHandle* MainMenuMusic = nullptr;

namespace {

void DrawMainMenuWith(MainMenuState* s, int crossfade);

// An entry stays null when its label has no size or its drawable could not be made.
Frame* MenuItemFrames[NUM_MENU_ITEMS] = {};
// The top left corner of each label's box on the screen, so the white copy lands exactly on the
// green label.
Point MenuItemPoints[NUM_MENU_ITEMS] = {};

constexpr Color kWhite{255, 255, 255, 255};
constexpr Color kLabelGreen{0x00, 0x73, 0x00, 255};

// Used as a shift count for layout units: at factor 2, 42 units become 168 pixels.
int F(void) { return ResolutionFactor; }

// StartScreenFade returns the time at which the fade ends, so the thread sleeps until the screen
// is black.
void FadeToBlackAndWait(int ticks) { Thread_sleepUntil(StartScreenFade(FadeToBlack, ticks)); }

bool Repeated(int key) { return RepeatedInputState.cells[MenuCell(key)] != 0; }

// Window type 0 starts the labels 20 units higher, at 22 instead of 42.
int LabelTop(void) { return WindowType == 0 ? (42 - 20) << F() : 42 << F(); }

// Falls back to 10 units when the font reports no leading; with 0 the labels would all be drawn on
// one row.
uint16_t SlabLeading(void)
{
    Font* old = SelectFont(KernelFonts[FONT_SLAB]);
    uint16_t leading = 0;
    GetFontLeading(&leading);
    SelectFont(old);
    return leading ? leading : static_cast<uint16_t>(10 << F());
}

// Both the green labels and the white highlight frames are built from this run, which keeps them
// aligned. With factor 0, window type 2 and a leading of 10, item 3 has its baseline at 42 + 30 =
// 72.
TextRun LabelRun(int item, uint16_t leading)
{
    const char* text = GameString(708 + item);
    return TextRun{{static_cast<int16_t>(ScreenWidth / 2), static_cast<int16_t>(LabelTop() + item * leading)},
                   text ? text : "", ALIGN_CENTER, 0xFFFF};
}

// The five labels in white, each in an off-screen frame of its own.
void MakeMenuItemFrames(void)
{
    if (!OffScreenContext)
        return;
    const uint16_t leading = SlabLeading();
    GraphicsContext* old = SetGraphicsContext(OffScreenContext);
    Font* oldFont = SelectFont(KernelFonts[FONT_SLAB]);
    for (int i = 0; i < NUM_MENU_ITEMS; ++i) {
        TextRun run = LabelRun(i, leading);
        Rect r{};
        GetTextExtent(&run, &r, nullptr, 0);
        if (r.extent.width <= 0 || r.extent.height <= 0)
            continue;
        Drawable* d = NewDrawable(DRAWABLE_ALPHA, r.extent.width, r.extent.height, 1);
        if (!d)
            continue;
        MenuItemFrames[i] = GetFirstFrame(d);
        MenuItemPoints[i] = r.corner;
        SetForegroundFrame(MenuItemFrames[i]);
        SetClipRect(nullptr);
        SetForegroundColor(kWhite);
        // Moves the baseline from screen coordinates into the frame's own. A box at (100, 35) with
        // its baseline at (160, 42) gives (60, 7) inside the frame.
        TextRun local = run;
        local.baseline.x = static_cast<int16_t>(run.baseline.x - r.corner.x);
        local.baseline.y = static_cast<int16_t>(run.baseline.y - r.corner.y);
        DrawTextRun(&local);
    }
    // Detaches the last label frame, so the shared off-screen context does not keep a frame that
    // FreeMenuItemFrames will delete.
    SetForegroundFrame(nullptr);
    SelectFont(oldFont);
    SetGraphicsContext(old);
}

// A frame belongs to its drawable, so the parent is what gets deleted. The highlight uses these
// frames and must be stopped before this is called.
void FreeMenuItemFrames(void)
{
    for (Frame*& f : MenuItemFrames) {
        if (f)
            DeleteDrawable(GetFrameParent(f));
        f = nullptr;
    }
}

// Ends a running highlight before making the next, so the state holds one flash at a time. The
// first menu pass calls it, and so does Select when a sub-screen hands control back to the menu.
void StartHighlight(MainMenuState* s)
{
    if (s->flash) {
        Flash_terminate(s->flash);
        s->flash = nullptr;
    }
    Frame* frame = MenuItemFrames[s->currentItem];
    s->flash = Flash_createHighlight(ScreenContext, &MenuItemPoints[s->currentItem], frame);
    Flash_setMergeFactors(s->flash, -3, 3, 16);
    Flash_setSpeed(s->flash, 360, 0, 360, 0);
    Flash_setFrameTime(s->flash, 52);
    Flash_setOutlineMode(s->flash, false);
    Flash_start(s->flash);
}

void StopHighlight(MainMenuState* s)
{
    if (s->flash)
        Flash_terminate(s->flash);
    s->flash = nullptr;
}

void MoveHighlight(MainMenuState* s)
{
    if (!s->flash)
        return;
    Flash_setHighlightFrame(s->flash, &MenuItemPoints[s->currentItem], MenuItemFrames[s->currentItem], false);
}

// Draws nothing when the menu graphics did not load or have too few frames; the text labels still
// appear in that case.
void StampNewGameFrame(MainMenuState* s, int index, int x, int y)
{
    if (!s->newGame || index > s->newGame->maxIndex)
        return;
    Stamp st{{static_cast<int16_t>(x), static_cast<int16_t>(y)}, &s->newGame->frames[index]};
    PutStamp(&st);
}

void ShowPopupAndQuit(MainMenuState*, int string)
{
    // Keeps the current menu sounds so that they can be put back if the popup changes them.
    uint16_t move = 0, select = 0;
    GetMenuSounds(&move, &select);
    ShowPopupWindow(GameString(string));
    SetMenuSounds(move, select);
    FadeToBlackAndWait(420);
    // The abort flag makes RunMainMenu return 0 once the input loop has ended.
    SetActivityFlags(CHECK_ABORT);
}

// Restarts the idle clock that MainMenuInput compares with the time-out.
void NoteInput(MainMenuState* s) { s->lastInput = TimeCount_now(); }

// The item the highlight is on, for the walks that steer the menu by the
// log.
void LogMenuCursor(const MainMenuState* s)
{
    static constexpr const char* kNames[NUM_MENU_ITEMS] = {"New Game", "Load Game", "Fleet Battle", "Setup",
                                                           "Quit"};
    LogMessage(log_Info, "The main menu's cursor is on %s.",
               s->currentItem < NUM_MENU_ITEMS ? kNames[s->currentItem] : "no item");
}

// Gives Select the 0 that ends the input loop, with the highlight already stopped.
int Leave(MainMenuState* s)
{
    StopHighlight(s);
    return 0;
}

// Acts on the chosen item; 0 leaves the menu.
int Select(MainMenuState* s)
{
    switch (s->currentItem) {
    case MENU_NEW_GAME:
        if (g_optCustomSeed == 404) {
            ShowPopupAndQuit(s, 704);
            return Leave(s);
        }
        // Option value 3 means that the player is asked; with other values the game starts without
        // the chooser.
        if (g_optDifficulty == 3) {
            StopHighlight(s);
            if (!ChooseDifficulty(s)) {
                // The chooser also returns false on an abort or its own idle time-out. Both leave
                // the menu; a plain cancel goes back to it.
                if (ActivityFlagsSet(CHECK_ABORT) || GameActivity.load() == ACTIVITY_KERNEL_LOADING)
                    return 0;
                // Without this the time spent in the chooser would count as idle time in the menu.
                NoteInput(s);
                StartHighlight(s);
                return 1;
            }
        }
        // The restart bit makes RunMainMenu show the intro slides. Loading a game sets the load
        // bit alone and so skips them.
        LastActivity = CHECK_LOAD | CHECK_RESTART;
        ReplaceActivityWord(ACTIVITY_SOLAR_SYSTEM);
        return Leave(s);
    case MENU_LOAD_GAME:
        // Cleared so that MainMenuInput does not pick this item by itself again on the next menu
        // entry. The fleet battle item clears its own option for the same reason.
        g_optLoadGame = 0;
        LastActivity = CHECK_LOAD;
        ReplaceActivityWord(ACTIVITY_SOLAR_SYSTEM);
        return Leave(s);
    case MENU_FLEET_BATTLE:
        g_optShipSeed = 0;
        ReloadMasterShipListIfSeedChanged(nullptr);
        ReplaceActivityWord(ACTIVITY_NONE);
        g_optMelee = 0;
        return Leave(s);
    case MENU_SETUP:
        StopHighlight(s);
        RunSetupMenu();
        // A pending reload leaves without redrawing; RunMainMenu then shows the reload slides and
        // clears the flag.
        if (g_reloadPending)
            return 0;
        NoteInput(s);
        // Copies the screen as the setup menu left it before the redraw covers it, so that the
        // crossfade has an image to start from.
        CopyScreenToTransition();
        DrawMainMenuWith(s, 3);
        StartHighlight(s);
        if (g_restartRequested) {
            ShowPopupAndQuit(s, 674);
            return Leave(s);
        }
        return 1;
    default:
        FadeToBlackAndWait(420);
        SetActivityFlags(CHECK_ABORT);
        return Leave(s);
    }
}

// Draws at most 30 lines, one step apart. A single line uses firstOffset1 and several lines use
// firstOffset2, so a short text can sit lower in its space. With the values from
// DrawDifficultyText at factor 0, one line is drawn 18 below the box top, and two lines at 13 and
// 21.
void DrawCentredLines(const char* text, Font* font, int cx, int top, int step, int firstOffset2, int firstOffset1)
{
    StringBank* bank = StringBank_new();
    if (!bank)
        return;
    const char* lines[30];
    const int n = SplitString(text ? text : "", '\n', 30, lines, bank);
    Font* old = SelectFont(font);
    const int y0 = top + (n == 1 ? firstOffset1 : firstOffset2);
    for (int i = 0; i < n; ++i) {
        TextRun run{{static_cast<int16_t>(cx), static_cast<int16_t>(y0 + i * step)}, lines[i], ALIGN_CENTER, 0xFFFF};
        DrawTextRun(&run);
    }
    SelectFont(old);
    StringBank_delete(bank);
}

// Drawing, saving and restoring the box all use this rectangle, so they cover the same area. The
// box is centred across and sits 12 units above the middle: at factor 0 on a 320 by 240 screen, a
// 100 by 60 frame gets its corner at (110, 78). Without frame 2 the size is 0.
Rect DifficultyBoxRect(MainMenuState* s)
{
    Rect r{};
    if (s->newGame && s->newGame->maxIndex >= 2) {
        const Frame& f = s->newGame->frames[2];
        r.extent = f.extent;
    }
    r.corner.x = static_cast<int16_t>(ScreenWidth / 2 - r.extent.width / 2);
    r.corner.y = static_cast<int16_t>(ScreenHeight / 2 - (12 << F()) - r.extent.height / 2);
    return r;
}

}  // namespace

// The chooser lists easy first, while the stored value 0 stands for normal, so row 0 gives 1 and
// row 1 gives 0. A choice outside the rows is clamped: 5 counts as row 2.
int DifficultyOfChoice(int choice)
{
    static constexpr int kDifficulty[3] = {1, 0, 2};  // easy, normal, hard
    return kDifficulty[std::clamp(choice, 0, 2)];
}

void DrawDifficultyText(MainMenuState* s, int choice)
{
    const Rect box = DifficultyBoxRect(s);
    SetForegroundColor(Color{0, 0, 0, 255});
    DrawCentredLines(GameString(705 + choice), KernelFonts[FONT_TINY], box.corner.x + box.extent.width / 2,
                     box.corner.y + (10 << F()), 8 << F(), 3 << F(), 8 << F());
}

void DrawDifficultyBox(MainMenuState* s, int choice, bool confirmed)
{
    const Rect box = DifficultyBoxRect(s);
    const Color old = GetForegroundColor();
    BeginDrawBatch();
    // Stamping the box again wipes the previous description and label colours, so one call redraws
    // the whole chooser.
    StampNewGameFrame(s, 2, box.corner.x, box.corner.y);
    DrawDifficultyText(s, choice);
    // String numbers in row order; they do not rise with the row, so they cannot be computed from
    // a base number as the descriptions are.
    static constexpr int kLabels[3] = {696, 697, 695};
    Font* oldFont = SelectFont(KernelFonts[FONT_MICRO]);
    const int cx = box.corner.x + box.extent.width / 2;
    const int cy = box.corner.y + box.extent.height / 2;
    for (int i = 0; i < 3; ++i) {
        Color c{0, 0, 0, 255};
        if (i == choice)
            c = confirmed ? Color{0xA5, 0xA5, 0xA5, 255} : Color{0xFF, 0xFF, 0x00, 255};
        SetForegroundColor(c);
        const char* text = GameString(kLabels[i]);
        // At factor 0 the three baselines lie 20 above the box centre, 3 below it and 26 below it.
        TextRun run{{static_cast<int16_t>(cx), static_cast<int16_t>(cy - (20 << F()) + i * (23 << F()))},
                    text ? text : "", ALIGN_CENTER, 0xFFFF};
        DrawTextRun(&run);
    }
    SelectFont(oldFont);
    EndDrawBatch();
    SetForegroundColor(old);
}

// Returns true only after storing g_difficulty. Cancel, abort and the idle time-out all give
// false, and Select tells them apart by the activity word.
bool ChooseDifficulty(MainMenuState* s)
{
    GraphicsContext* oldContext = SetGraphicsContext(ScreenContext);
    Rect oldClip{};
    GetClipRect(&oldClip);
    const Rect box = DifficultyBoxRect(s);
    // Keeps the screen under the box so that leaving can put it back without redrawing the menu.
    // If the capture gives null, the restore is skipped.
    Drawable* saved = ScreenContext ? CaptureContextRect(&box) : nullptr;
    int choice = 1;
    DrawDifficultyBox(s, choice, false);
    FlushInput();
    TimeCount lastMove = TimeCount_now();
    bool chosen = false;
    // The select press that opened the chooser counts only once released.
    bool armed = false;
    for (;;) {
        Thread_sleep(28);
        PollInputState();
        if (ActivityFlagsSet(CHECK_ABORT))
            break;
        if (!armed) {
            // Until the key is up the loop reads no other keys and does not test the idle time.
            armed = !HeldInputState.cells[MenuCell(KEY_MENU_SELECT)];
            continue;
        }
        if (Repeated(KEY_MENU_SELECT)) {
            DrawDifficultyBox(s, choice, true);
            PlayMenuEffect(1);
            Thread_sleep(28);
            g_difficulty = DifficultyOfChoice(choice);
            chosen = true;
            break;
        }
        if (Repeated(KEY_MENU_CANCEL) || HeldInputState.cells[MenuCell(KEY_EXIT)])
            break;
        int move = 0;
        if (Repeated(KEY_MENU_UP) || Repeated(KEY_MENU_LEFT))
            move = -1;
        else if (Repeated(KEY_MENU_DOWN) || Repeated(KEY_MENU_RIGHT))
            move = 1;
        if (move) {
            // Adding 3 keeps the remainder from going negative: moving up from row 0 gives (0 - 1
            // + 3) % 3 = 2, the last row.
            choice = (choice + move + 3) % 3;
            DrawDifficultyBox(s, choice, false);
            PlayMenuEffect(0);
            Thread_sleep(28);
            lastMove = TimeCount_now();
        } else if (TimeCount_now() - lastMove > s->idleTimeout) {
            // Select reads this value as a reason to leave, and RunMainMenu then goes on to the
            // title screen and credits.
            GameActivity = ACTIVITY_KERNEL_LOADING;
            break;
        }
    }
    if (saved) {
        Stamp back{box.corner, GetFirstFrame(saved)};
        PutStamp(&back);
        DeleteDrawable(saved);
    }
    // A saved clip with no width is put back as null rather than as an empty rectangle.
    SetClipRect(oldClip.extent.width ? &oldClip : nullptr);
    SetGraphicsContext(oldContext);
    return chosen;
}

void DrawMainMenu(MainMenuState* s) { DrawMainMenuWith(s, 2); }

namespace {

void DrawMainMenuWith(MainMenuState* s, int crossfade)
{
    GraphicsContext* old = SetGraphicsContext(ScreenContext);
    const Color oldColour = GetForegroundColor();
    // The labels, the background and the crossfade are queued as one batch, so a half-drawn menu
    // does not show.
    BeginDrawBatch();
    SetBackgroundColor(Color{0, 0, 0, 255});
    ClearScreenArea();
    FinishFadesAndTransforms();
    if (s->newGame) {
        const Frame& bg = s->newGame->frames[0];
        StampNewGameFrame(s, 0, (ScreenWidth - bg.extent.width) / 2, (ScreenHeight - bg.extent.height) / 2);
        StampNewGameFrame(s, 1, 0, 0);
    }
    const uint16_t leading = SlabLeading();
    Font* oldFont = SelectFont(KernelFonts[FONT_SLAB]);
    SetForegroundColor(kLabelGreen);
    for (int i = 0; i < NUM_MENU_ITEMS; ++i) {
        TextRun run = LabelRun(i, leading);
        DrawTextRun(&run);
    }
    SelectFont(KernelFonts[FONT_TINY]);
    SetForegroundColor(kWhite);
    char version[64];
    std::snprintf(version, sizeof version, "v%d.%d.%d %s", 0, 8, 5, F() == 2 ? "HD Brimhold" : "Brimhold");
    TextRun v{{static_cast<int16_t>(ScreenWidth - (2 << F())), static_cast<int16_t>(ScreenHeight - (2 << F()))},
              version, ALIGN_RIGHT, 0xFFFF};
    DrawTextRun(&v);
    if (g_optMainMenuMusic) {
        char music[160];
        const char* label = GameString(700);
        // The track names start at string 701, and 704 is already a popup text, so the variant has
        // to stay within 0 to 2.
        const char* name = GameString(701 + g_mainMenuMusicVariant);
        std::snprintf(music, sizeof music, "%s %s", label ? label : "", name ? name : "");
        TextRun m{{static_cast<int16_t>(2 << F()), static_cast<int16_t>(ScreenHeight - (2 << F()))}, music, ALIGN_LEFT,
                  0xFFFF};
        DrawTextRun(&m);
    }
    SelectFont(oldFont);
    CrossfadeScreen(crossfade, nullptr);
    EndDrawBatch();
    SetForegroundColor(oldColour);
    SetGraphicsContext(old);
}

}  // namespace

void StartMainMenuMusic(void)
{
    if (!g_optMainMenuMusic || MainMenuMusic)
        return;
    // The music starts silent and is then faded up to 230; starting at the old volume would make
    // the fade begin with a jump.
    ApplyMusicVolume(0);
    char key[32];
    // Variants count from 0 and the keys from 1, so variant 0 plays "music.mainmenu1".
    std::snprintf(key, sizeof key, "music.mainmenu%d", g_mainMenuMusicVariant + 1);
    MainMenuMusic = AcquireMusic(key);
    if (!MainMenuMusic)
        return;
    PlayGameMusic(MainMenuMusic, true, 1);
    if (CanResumeMusic())
        SeekGameMusic(GetRememberedMusicPosition());
    StartMusicFade(230, 2520);
}

// Blocks the calling thread until the fade has ended. The position is noted while the music still
// plays, since stopping comes next, and the volume is raised again for whatever plays afterwards.
void StopMainMenuMusic(void)
{
    if (!MainMenuMusic)
        return;
    Thread_sleepUntil(StartMusicFade(0, 840));
    RememberMusicPosition();
    StopGameMusic();
    ReleaseMusic(MainMenuMusic);
    MainMenuMusic = nullptr;
    ApplyMusicVolume(160);
}

int MainMenuInput(MenuLoopState* base)
{
    // The cast relies on MainMenuState beginning with the same layout as MenuLoopState;
    // RunMainMenu casts the other way.
    auto* s = reinterpret_cast<MainMenuState*>(base);
    const TimeCount passStart = TimeCount_now();
    // Holds a pass that continues to at least 28 ticks, so the loop does not spin; a pass that
    // leaves returns at once.
    auto finish = [&](int result) {
        if (result)
            Thread_sleepUntil(passStart + 28);
        return result;
    };
    PauseRequested = 0;
    if (WindowType == 0 || WindowType == 1)
        g_optMeleeToolTips = 0;
    // A load or fleet battle option acts as if the player had pressed select on that item, with
    // loading first if both are set. The first pass returns after its setup, so the press takes
    // effect on the second, and Select then clears the option.
    if (g_optLoadGame || g_optMelee) {
        s->currentItem = g_optLoadGame ? MENU_LOAD_GAME : MENU_FLEET_BATTLE;
        RepeatedInputState.cells[MenuCell(KEY_MENU_SELECT)] = 1;
    }
    if (!s->initialised) {
        StartMainMenuMusic();
        MakeMenuItemFrames();
        // Must follow the music start, which may still seek to a remembered position.
        ForgetMusicPositions();
        s->idleTimeout = g_optMainMenuMusic ? MENU_IDLE_TIMEOUT_MUSIC : MENU_IDLE_TIMEOUT;
        if (ScreenContext)
            StartHighlight(s);
        s->initialised = 1;
        NoteInput(s);
        StartScreenFade(FadeToNormal, 420);
        LogMessage(log_Debug, "Main menu shown.");
        LogMenuCursor(s);
        return finish(1);
    }
    if (ActivityFlagsSet(CHECK_ABORT)) {
        FadeToBlackAndWait(420);
        return 0;
    }
    Flash_process(s->flash);
    if (Repeated(KEY_MENU_SELECT))
        return finish(Select(s));
    if (Repeated(KEY_MENU_UP) || Repeated(KEY_MENU_DOWN)) {
        // Wraps at both ends: with five items, up from 0 gives (0 + 5 - 1) % 5 = 4 and down from 4
        // gives 0.
        s->currentItem = Repeated(KEY_MENU_UP) ? static_cast<uint8_t>((s->currentItem + NUM_MENU_ITEMS - 1) % NUM_MENU_ITEMS)
                                               : static_cast<uint8_t>((s->currentItem + 1) % NUM_MENU_ITEMS);
        MoveHighlight(s);
        NoteInput(s);
        LogMenuCursor(s);
    } else if (Repeated(KEY_MENU_LEFT) || Repeated(KEY_MENU_RIGHT)) {
        // Left and right move nothing here, but they count as input and hold off the idle
        // time-out.
        NoteInput(s);
    }
    if (TimeCount_now() - s->lastInput > s->idleTimeout) {
        GameActivity = ACTIVITY_KERNEL_LOADING;
        return 0;
    }
    return finish(1);
}

// Returns 1 when a new or loaded game is to start and 0 when the program is to end. Fleet battle,
// the idle time-out and an aborted intro go round the loop and enter the menu again.
int RunMainMenu(void)
{
    // Keeps the activity that has just ended; the game-end test below needs it after GameActivity
    // is cleared.
    LastActivity = GameActivity.load();
    GameActivity = 0;
    for (;;) {
        // (Re)entry.
        ReinitQueue(&g_sideShipQueues[0]);
        ReinitQueue(&g_sideShipQueues[1]);
        SetGraphicsContext(ScreenContext);
        SetActivityFlags(CHECK_ABORT);
        bool skipToMenu = false;
        if (GlobData.sis.crewEnlisted == CREW_GAME_LOST) {
            if (getGameState("HOLLEK_BOMB_ON_SHIP") && getGameState("HOLLEK_BOMB") == 0 && g_bombDetonated) {
                setGameState("HOLLEK_BOMB_ON_SHIP", 0);
                Thread_sleepUntil(StartScreenFade(FadeToWhite, 105) + 14);
                SetBackgroundColor(Color{255, 255, 255, 255});
                ClearScreenArea();
                // Plain assignment also drops the abort flag set above, so it is not standing
                // while the slides play.
                GameActivity = ACTIVITY_ENCOUNTER;
                if (g_optGameOver)
                    ShowDefeatSlides(2);
                g_bombDetonated = false;
                FreeGameGraphics();
                GameActivity = CHECK_ABORT;
                LastActivity = 0;
                NextActivity = 0;
                FadeToBlackAndWait(105);
                Thread_sleep(2520);
                // This branch has done its own clean-up, fade and long wait, so the shared
                // clean-up below is skipped.
                skipToMenu = true;
            } else {
                GameActivity = ACTIVITY_ENCOUNTER;
                if (g_flagshipDestroyed) {
                    if (g_optGameOver)
                        ShowDefeatSlides(1);
                    g_flagshipDestroyed = false;
                } else if (g_showSurrenderSlides) {
                    if (g_optGameOver)
                        ShowDefeatSlides(3);
                    g_showSurrenderSlides = false;
                }
            }
        }
        if (!skipToMenu) {
            // The mask drops the flag bits and compares just the activity number in the low byte.
            if ((LastActivity.load() & 0xFF) == ACTIVITY_GAME_END) {
                GameActivity = ACTIVITY_GAME_END;
                ShowEndingSlides();
                ShowCredits(true);
            }
            FreeGameGraphics();
            LastActivity = 0;
            GameActivity = CHECK_ABORT;
            NextActivity = 0;
            FadeToBlackAndWait(420);
        }

        LogMessage(log_Info, "Entering the main menu.");
        MainMenuState state{};
        state.inputFunc = MainMenuInput;
        state.newGame = static_cast<Drawable*>(LoadGfxResource("graphics.newgame"));
        DrawMainMenu(&state);
        // The flag set on entry has to go before the input loop runs, or MainMenuInput would leave
        // on its second pass.
        ClearActivityFlags(CHECK_ABORT);
        SetMenuSounds(MENU_SOUND_UP | MENU_SOUND_DOWN, MENU_SOUND_SELECT);
        ResetMenuRepeatDelay();
        RunInputLoop(reinterpret_cast<MenuLoopState*>(&state), true);

        // The idle time-out too: the title and the credits that follow play
        // their own music, and the menu's first pass starts its own again.
        if (!g_restartRequested && MainMenuMusic)
            StopMainMenuMusic();
        // The idle and abort exits do not pass through Leave, so the highlight may still be
        // running here; it has to end before its frames are freed.
        StopHighlight(&state);
        if (state.newGame)
            DeleteDrawable(state.newGame);
        FreeMenuItemFrames();
        if (g_reloadPending) {
            ShowReloadSlides();
            g_reloadPending = false;
        }

        if (GameActivity.load() == ACTIVITY_KERNEL_LOADING) {
            FadeToBlackAndWait(420);
            GameActivity = 0;
            // A restart goes straight back to the menu, without the title and credits. Its music
            // was not stopped above, so the next first pass finds it held and lets it play on.
            if (g_restartRequested) {
                g_restartRequested = false;
                continue;
            }
            ShowTitleScreen(nullptr);
            if (g_opt3doMovies == 1)
                ShowDrumallSlides();
            ShowCredits(false);
            if (ActivityFlagsSet(CHECK_ABORT))
                return 0;
            continue;
        }
        if (ActivityFlagsSet(CHECK_ABORT))
            return 0;

        FadeToBlackAndWait(420);
        FinishFadesAndTransforms();
        SeedRandomFromTime();
        // Select leaves ACTIVITY_NONE for fleet battle, which runs from here and then comes back
        // to the menu.
        if (CurrentActivity() == ACTIVITY_NONE) {
            FreeGameGraphics();
            EnterDuelvaneMode();
            // Leaving the mode (its quit item, or a failed netplay start)
            // leaves the abort flag set: the menu clears it on re-entry. Only
            // a quit request of the window ends the program from here.
            if (QuitRequested.load())
                return 0;
            LastActivity = GameActivity.load();
            continue;
        }
        if (LastActivity.load() & CHECK_RESTART) {
            if (!g_optSkipIntro) {
                ShowIntroSlides();
                // An abort during the intro returns to the menu instead of ending the program, so
                // the flag is cleared before going round again.
                if (ActivityFlagsSet(CHECK_ABORT)) {
                    ClearActivityFlags(CHECK_ABORT);
                    LastActivity = GameActivity.load();
                    continue;
                }
            }
        }
        // Each game starts from a fresh copy of the default stars, so changes made to the array by
        // an earlier game do not carry over.
        std::copy(DefaultStarTable(), DefaultStarTable() + NUM_STAR_RECORDS, g_starArray);
        g_playerControl[0] = 0x11;
        g_playerControl[1] = 0x46;
        return 1;
    }
}
