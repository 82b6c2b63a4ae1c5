/*
 * Runs the game thread from loading the kernel to the end of the program. Kelvast2Main shows the
 * title while TitleScreenWork finishes loading, then repeats a cycle: main menu, game set-up,
 * RunActivityLoop, teardown. Screens and loop talk through shared activity words: GameActivity
 * says what to run and whether to abort or load, NextActivity carries a loaded game's activity,
 * and LastActivity tells what came before. The screens are called through a table of function
 * pointers, so they can be exchanged without touching the loop.
 */
#include "game/kernel/game_thread.h"

#include <cstdlib>
#include <ctime>

#include "core/content/content_dirs.h"
#include "core/options/option_globals.h"
#include "core/runtime/log.h"
#include "core/startup/startup_globals.h"
#include "game/battle/battle_loop.h"
#include "game/comm/conversation_start.h"
#include "game/state/game_activity.h"
#include "game/state/game_clock.h"
#include "game/state/game_events.h"
#include "game/kernel/game_start.h"
#include "game/state/game_globals.h"
#include "game/state/game_sound.h"
#include "game/state/game_state.h"
#include "game/ui/input_loop.h"
#include "game/kernel/kernel_content.h"
#include "game/state/lua_glue.h"
#include "game/kernel/main_menu.h"
#include "game/battle/player_input.h"
#include "game/battle/ship_descriptor.h"
#include "game/ui/sis_status_text.h"
#include "game/ui/sis_flashes.h"
#include "game/ui/sis_title_box.h"
#include "game/menus/game_options_menu.h"
#include "game/starbase/starbase_visit.h"
#include "game/saves/quick_save.h"
#include "game/ui/screen_frame.h"
#include "game/menus/slide_shows.h"
#include "game/solarsys/ip_flight.h"
#include "game/world/ip_geometry.h"
#include "game/solarsys/system_view.h"
#include "game/world/system_visit.h"
#include "game/hyperspace/hyperspace_flight.h"
#include "game/hyperspace/starmap_services.h"
#include "media/sound/audio_driver.h"
#include "media/sound/sound_engine.h"

void (*PendingGameCallback)(void) = nullptr;
int g_mainMenuMusicVariant = 0;

namespace {

// Hyperspace flight runs as a battle whose frame callback drives the game clock. The wrapper gives
// it the plain signature the services table needs.
void RunHyperspaceBattle(void) { RunBattle(HyperspaceFrameCallback); }

ActivityServices g_services = DefaultActivityServices();
// Carries InitKernel's result from TitleScreenWork, which returns nothing, to Kelvast2Main.
bool g_kernelReady = false;

const char* SeedTypeName(int t)
{
    switch (t) {
    case 0: return "None";
    case 1: return "Planet";
    case 2: return "MRQ";
    case 3: return "Pallamund";
    default: return "???";
    }
}

const char* DifficultyName(int d)
{
    switch (d) {
    case 0: return "Normal";
    case 1: return "Easy";
    case 2: return "Hard";
    default: return "CYO";
    }
}

const char* NomadName(int n) { return n == 2 ? "Normal" : n == 1 ? "Easy" : "Off"; }

void LogMissingContent(void)
{
    LogMessage(log_Fatal, "\n  *** FATAL ERROR: Could not load basic content ***\n\nVRN requires at least the base "
                          "content pack to run properly.");
    LogMessage(log_Fatal, "This file is typically called qz-%d.%d.%d-content.vrn.  VRN was expecting", 0, 8, 5);
    LogMessage(log_Fatal, "it in the %s/packages directory.", g_baseContentDirPath);
    LogMessage(log_Fatal, "Either your installation did not install the content pack at all, or it\ninstalled it "
                          "in a different directory.\n\nFix your installation and rerun VRN.\n\n  *******************\n");
}

// Ends the game thread; a failed start makes the program's exit status 1.
void EndGameThread(bool failed = false)
{
    // Recorded before the done flag, so that the failure is already set when the thread is marked
    // as done.
    if (failed)
        g_gameThreadFailed = 1;
    g_gameThreadDone = 1;
}

}  // namespace

ActivityServices DefaultActivityServices(void)
{
    // The order must follow the fields of ActivityServices. Several have the same type, so two
    // swapped entries would still compile and run the wrong screen.
    return ActivityServices{ConverseWithEncounter, VisitStarbase,     CompleteBombInstallation, ExploreSolarSys,
                            RunHyperspaceBattle,   StartConversation, ShowDefeatSlides,         QuickLoad};
}

// Replaces the whole table. Only quickLoad may be null, since the loop tests it before calling;
// the other entries are called unchecked.
void ActivityServices_install(const ActivityServices& services) { g_services = services; }

void HyperspaceFrameCallback(void)
{
    TickGameClock();
    // The counter climbs by one a frame to 9 while QUENDEL_SPACE is 1 and falls back by one a
    // frame to 0 otherwise, so a full change takes nine frames.
    auto counter = static_cast<uint8_t>(getGameState("QUENDEL_SPACE_COUNTER"));
    if (getGameState("QUENDEL_SPACE") == 1) {
        if (counter < 9)
            ++counter;
    } else if (counter > 0) {
        --counter;
    }
    setGameState("QUENDEL_SPACE_COUNTER", counter);
    // Once an abort or load is asked for, the flight is not advanced any further.
    if (!ActivityFlagsSet(CHECK_ABORT | CHECK_LOAD))
        ProcessHyperspaceFrame();
    BlinkAutopilotLabel(0);
}

// Loads the master ship list and then the kernel while the title is up, yielding so that other
// threads can run. The deadline is a minimum: loading that takes longer is finished anyway, and an
// abort only cuts short the waiting after it.
void TitleScreenWork(TimeCount deadline)
{
    LoadMasterShipList(Thread_yield);
    Thread_yield();
    g_kernelReady = InitKernel() != 0;
    while (TimeCount_now() < deadline && !ActivityFlagsSet(CHECK_ABORT)) {
        PollInputState();
        Thread_yield();
    }
}

// Each pass does one thing: a pending callback, a quick load or one activity step. Only a step is
// followed by the end-of-game test; after the other two, only an abort ends the loop.
void RunActivityLoop(void)
{
    for (;;) {
        bool stepped = false;
        if (PendingGameCallback) {
            void (*callback)(void) = PendingGameCallback;
            // Cleared before the call, so that the callback runs once and may set another for the
            // next pass.
            PendingGameCallback = nullptr;
            callback();
        } else if (g_services.quickLoad && g_services.quickLoad()) {
            // the loaded game resumes on the next pass
        } else {
            SetSisStatusMode(1);
            // Without a load the ship starts the step at rest. With the load flag in GameActivity,
            // the loaded game's activity replaces the whole word, and the branches below then act
            // on it.
            if (!(GameActivity & CHECK_LOAD) && !(NextActivity & CHECK_LOAD)) {
                GlobData.ipVelocity = Velocity{};
            } else if (GameActivity & CHECK_LOAD) {
                ReplaceActivityWord(NextActivity.load());
            }

            uint32_t bomb = getGameState("VYLLIX_BOMB_STATE");
            if ((GameActivity & START_ENCOUNTER) || bomb == 2) {
                // Bomb state 2 forces this branch even without an encounter flag. If the starbase
                // is not available the installation is completed; otherwise bomb state 2, or a
                // GLOBAL_FLAGS_AND_DATA of 255, leads to the starbase. What remains is a
                // conversation.
                if (bomb == 2 && getGameState("STARBASE_AVAILABLE") == 0) {
                    g_services.completeBombInstallation();
                } else if (getGameState("GLOBAL_FLAGS_AND_DATA") == 255 || bomb == 2) {
                    SetActivityFlags(START_ENCOUNTER);
                    g_services.visitStarbase();
                } else {
                    SetActivityFlags(START_ENCOUNTER);
                    g_services.converseWithEncounter();
                }
                // A finished encounter drops its flag, and in a solar system the next pass goes
                // back into interplanetary flight. An abort or load leaves the word as it is for
                // the tests further down.
                if (!ActivityFlagsSet(CHECK_ABORT | CHECK_LOAD)) {
                    ClearActivityFlags(START_ENCOUNTER);
                    if (CurrentActivity() == ACTIVITY_SOLAR_SYSTEM)
                        SetActivityFlags(START_INTERPLANETARY);
                }
            } else if (GameActivity & START_INTERPLANETARY) {
                // Overwriting the word also drops START_INTERPLANETARY, so unless the flight sets
                // a start flag again, the next pass goes to hyperspace.
                ReplaceActivityWord(ACTIVITY_SOLAR_SYSTEM);
                BlinkAutopilotLabel(1);
                SetGameClockRate(30);
                g_services.exploreSolarSystem();
            } else {
                ReplaceActivityWord(ACTIVITY_HYPERSPACE);
                BlinkAutopilotLabel(1);
                SetGameClockRate(5);
                g_services.runHyperspace();
            }
            stepped = true;
        }

        if (stepped) {
            SetSisFlashRect(nullptr, 0);
            LastActivity = GameActivity.load();
            // A load skips the end-of-game test and goes round again, while an abort leaves at the
            // bottom of the loop.
            if (!ActivityFlagsSet(CHECK_ABORT | CHECK_LOAD)) {
                // The game goes on unless the activity says it has ended or crewEnlisted holds the
                // lost-game mark.
                if (CurrentActivity() != ACTIVITY_GAME_END && GlobData.sis.crewEnlisted != CREW_GAME_LOST)
                    continue;
                if (getGameState("TEMU_RAK_KILLED_ALL")) {
                    g_services.startConversation(21);
                    if (g_optGameOver)
                        g_services.showDefeatSlides(0);
                } else if (GameActivity & CHECK_RESTART) {
                    g_showSurrenderSlides = true;
                    ClearActivityFlags(CHECK_RESTART);
                }
                break;
            }
        }
        if (GameActivity & CHECK_ABORT)
            break;
    }
}

void RunMainMenuLoad(void)
{
    RunGameOptionsMenu();
    // Without a load, the 0 keeps the menu's "load" choice from staying in LastActivity.
    if (!ActivityFlagsSet(CHECK_LOAD)) {
        LastActivity = 0;
        return;
    }
    // As after a load in a running game, the loaded game's first activity
    // sees the load in the word the loop left: a game saved in orbit comes
    // back in orbit without the orbit-entry picture, one saved in
    // hyperspace without the arrival. The activity byte (the main menu's
    // interplanetary one) keeps it apart from the main menu's own "load"
    // choice, which would open the load screen again.
    LastActivity = GameActivity.load();
    DrawScreenFrame();  // the loaded game's screen around the space window
}

bool SetUpMenuGame(void)
{
    luaVrn_reinitState();
    if (InitGameStructures())
        return true;
    // No map could be made: the game is not started, and the main menu
    // comes back.
    LogMessage(log_Error, "Could not make the star map of seed %d (seed type %s); the game is not started.",
               g_optCustomSeed, SeedTypeName(g_optSeedType));
    // Teardown happens here because the caller goes straight back to the menu on false and skips
    // its own. The player input undone here was set by the caller.
    UninitGameStructures();
    ClearPlayerInputAll();
    ReplaceActivityWord(ACTIVITY_NONE);
    LastActivity = 0;
    return false;
}

// Returns 1 if the kernel could not be loaded, either at the first step or behind the title, and 0
// after a normal end. Both ways out mark the thread as done through EndGameThread.
int Kelvast2Main(void*)
{
    StartAudioDriver(g_audioDriverOption, g_audioQualityFlags);
    if (!LoadKernel()) {
        // A known key names the item that failed; without one, the message about missing basic
        // content is logged. Lua is not yet started here, so only the kernel is taken down.
        if (const char* key = InitKernelMissingKey())
            LogMessage(log_Fatal, "Could not load the game kernel: the content item '%s' (%s) could not be loaded.",
                       key, KernelItemFile(key));
        else
            LogMissingContent();
        UninitKernel();
        SetLogExitBox(true, true);
        EndGameThread(true);
        return 1;
    }
    LogMessage(log_Info, "We've loaded the Kernel");
    GameActivity = 0;
    InstallStarmapServices();
    luaVrn_initState();

    if (!g_optSkipIntro)
        ShowLogoSlides();
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    g_mainMenuMusicVariant = std::rand() % 3;
    StartMainMenuMusic();

    // Reset before the title, because TitleScreenWork sets it and the test below relies on the
    // fresh result.
    g_kernelReady = false;
    ShowTitleScreen(TitleScreenWork);
    if (!g_kernelReady) {
        // A kernel item is missing: no screen could be drawn. End as after
        // missing basic content, with the item's key in the log.
        const char* key = InitKernelMissingKey();
        LogMessage(log_Fatal, "Could not load the game kernel: the content item '%s' (%s) could not be loaded.",
                   key ? key : "?", KernelItemFile(key));
        luaVrn_uninitState();
        FreeKernel();
        FreeMasterShipList();
        UninitKernel();
        SetLogExitBox(true, true);
        EndGameThread(true);
        return 1;
    }

    LogMessage(log_Info, "Set Seed Type: %s\n", SeedTypeName(g_optSeedType));
    LogMessage(log_Info, "Set Seed: %d\n", g_optCustomSeed);
    LogMessage(log_Info, "Set Difficulty: %s\n", DifficultyName(g_optDifficulty));
    LogMessage(log_Info, "Set Extended: %s\n", g_optExtended ? "True" : "False");
    LogMessage(log_Info, "Set Nomad: %s\n\n", NomadName(g_optNomad));

    // One turn is one game. A turn whose set-up fails returns to the menu, and the thread ends
    // when the menu returns false.
    while (RunMainMenu()) {
        if (!SetPlayerInputAll()) {
            LogMessage(log_Fatal, "Could not set player input.");
            std::exit(1);
        }
        if (!SetUpMenuGame())
            continue;
        InitGameClock();
        InitGameEvents();
        // Both flags together mean a new game, and CHECK_LOAD alone means the menu's "load"
        // choice. Only a new game gets the start events.
        if (LastActivity == (CHECK_LOAD | CHECK_RESTART))
            AddGameStartEvents();
        if (LastActivity == (CHECK_LOAD | CHECK_RESTART)) {
            const DurUruru& s = GlobData.sis;
            // Seed and difficulty are logged from the game itself, because set-up may have
            // replaced the seed chosen in the options.
            LogMessage(log_Info, "New Game Seed Type: %s\n", SeedTypeName(g_optSeedType));
            LogMessage(log_Info, "New Game Seed: %d\n", static_cast<int>(s.gameSeed));
            LogMessage(log_Info, "New Game Difficulty: %s\n", DifficultyName(s.difficulty));
            LogMessage(log_Info, "New Game Extended: %s\n", s.extended ? "True" : "False");
            LogMessage(log_Info, "New Game Nomad: %s\n\n", NomadName(s.nomad));
        }
        if (LastActivity == CHECK_LOAD)
            RunMainMenuLoad();
        // Going back from the load screen without a game leaves the abort flag set, so the loop is
        // skipped and only the teardown runs.
        if (!ActivityFlagsSet(CHECK_ABORT))
            RunActivityLoop();
        StopAllEffectChannels();
        // Undone in the reverse order of set-up: events, clock, game structures, then player
        // input.
        UninitGameEvents();
        UninitGameClock();
        UninitGameStructures();
        ClearPlayerInputAll();
    }

    luaVrn_uninitState();
    FreeKernel();
    FreeMasterShipList();
    UninitKernel();
    SetLogExitBox(false, false);
    EndGameThread();
    return 0;
}
