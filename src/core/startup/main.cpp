// The program entry: wires the game, graphics and media operations into the
// start-up table and runs the program.
#include <unistd.h>

#include <cstdio>

#include "core/options/resource_config_source.h"
#include "core/resources/resource_index.h"
#include "core/startup/startup.h"
#include "core/startup/startup_services.h"
#include "game/comm/dialogue_engine.h"
#include "game/fleetbattle/network/net_manager.h"
#include "game/fleetbattle/network/socket_startup.h"
#include "game/kernel/content_root.h"
#include "game/kernel/game_activity.h"
#include "game/kernel/game_abort.h"
#include "game/kernel/game_thread.h"
#include "game/kernel/global_hotkeys.h"
#include "game/kernel/lua_glue.h"
#include "graphics/frames/color_map.h"
#include "graphics/video/graphics_standin.h"
#include "media/input/input_standin.h"
#include "media/sound/audio_driver.h"
#include "media/sound/sound_kernel_hooks.h"
#include "media/sound/sound_resources.h"

// Starts from the empty default table and fills it slot by slot. Two slots stay empty: without
// idleWaitLimit the main loop does not sleep between passes, and without setWindowGamma a gamma
// given as an option falls back to 1.0.
static StartupServices ProgramServices(void)
{
    StartupServices s = DefaultStartupServices();
    s.initBaseSdl = StandinGraphics_InitBaseSdl;
    s.openGraphics = StandinGraphics_Open;
    s.pumpEvents = StandinGraphics_PumpEvents;
    s.processDrawQueue = StandinGraphics_ProcessDrawQueue;
    s.discardDrawQueue = StandinGraphics_DiscardDrawQueue;
    s.closeGraphics = StandinGraphics_Close;
    s.setInputVectors = StandinInput_SetInputVectors;
    s.initKeyConfig = StandinInput_InitKeyConfig;
    s.uninitKeyConfig = StandinInput_UninitKeyConfig;
    s.stopAudioDriver = StopAudioDriver;
    s.openContentRoot = OpenContentRoot;
    s.closeContentRoot = CloseContentRoot;
    s.luaInit = luaVrn_init;
    s.luaUninit = luaVrn_uninit;
    s.requestGameAbort = RequestGameAbort;
    s.pollGlobalHotkeys = PollGlobalHotkeys;
    // RunProgram spawns this function as the game thread. Were the slot empty, it would set
    // g_gameThreadDone instead and the main loop would end without a pass.
    s.gameThread = Kelvast2Main;
    s.startSockets = StartWinsock;
    s.stopSockets = StopWinsock;
    s.netManagerSetup = NetManager_setup;
    s.netManagerTeardown = NetManager_teardown;
    s.initColorMaps = InitColorMaps;
    s.uninitColorMaps = UninitColorMaps;
    s.initDialogueEngine = InitDialogueEngine;
    s.uninitDialogueEngine = UninitDialogueEngine;
    return s;
}

// Wraps the atomic in a plain function, so that the sound code reads the current value at each
// call and not a copy taken at start.
static uint16_t ReadGameActivity(void) { return GameActivity.load(); }

int main(int argc, char** argv)
{
    // Must come before RunProgram, which fetches the table and calls its first slot, initBaseSdl,
    // early in start-up.
    StartupServices_install(ProgramServices());
    InstallResourceConfigSource();
    Res_addTypeInstaller(InstallAudioResTypes);
    SoundKernelHooks hooks{};
    hooks.gameActivity = ReadGameActivity;
    SoundKernelHooks_install(hooks);
    ProgramOutcome outcome = RunProgram(argc, argv);
    if (outcome.gameThreadAbandoned) {
        // The game thread still runs: exit handlers and static destructors
        // would tear the log and shared state down under it.
        std::fflush(stdout);
        // _exit does not flush stdio buffers as a return from main would, so both streams are
        // flushed by hand first.
        std::fflush(stderr);
        _exit(outcome.status);
    }
    // No game thread was abandoned on this path, so the exit handlers and static destructors may
    // run.
    return outcome.status;
}
