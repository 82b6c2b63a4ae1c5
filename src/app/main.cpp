// The program entry: wires the game, graphics and media operations into the
// start-up table and runs the program.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "core/options/resource_config_source.h"
#include "core/resources/resource_index.h"
#include "core/startup/main_loop.h"
#include "core/startup/startup.h"
#include "core/startup/startup_services.h"
#include "game/comm/comm_session.h"
#include "net/net_manager.h"
#include "net/socket_startup.h"
#include "game/state/content_root.h"
#include "game/kernel/game_abort.h"
#include "game/state/game_activity.h"
#include "game/ui/bevel_box.h"
#include "game/state/game_sound.h"
#include "game/state/game_globals.h"
#include "game/kernel/game_thread.h"
#include "game/kernel/global_hotkeys.h"
#include "game/ui/input_loop.h"
#include "game/kernel/kernel_content.h"
#include "game/state/lua_glue.h"
#include "graphics/files/gfx_resources.h"
#include "graphics/frames/color_map.h"
#include "graphics/queue/renderer.h"
#include "graphics/text/font.h"
#include "graphics/text/text_hooks.h"
#include "game/battle/ship_descriptor.h"
#include "graphics/video/event_pump.h"
#include "graphics/video/event_wait.h"
#include "graphics/video/video_driver.h"
#include "graphics/widgets/widget_services.h"
#include "media/input/key_config.h"
#include "media/video/video_player.h"
#include "media/input/input_events.h"
#include "media/sound/audio_driver.h"
#include "media/sound/sound_kernel_hooks.h"
#include "media/sound/sound_resources.h"
#include "media/video/video_resource.h"

// The game's live cells: the two flight templates, then the menu controls.
static void SetInputVectors(void)
{
    // The first pointer covers NUM_MENU_KEYS cells, the second NUM_KEY_TEMPLATES blocks of
    // NUM_FLIGHT_KEYS cells, starting at template 0, key 0. The counts have to agree with the
    // layout behind MenuCell and FlightCell, or a key would land in another control's cell.
    KMX_SetInputVectors(&ImmediateInputState[MenuCell(0)], NUM_MENU_KEYS, &ImmediateInputState[FlightCell(0, 0)],
                        NUM_KEY_TEMPLATES, NUM_FLIGHT_KEYS);
}

static StartupServices ProgramServices(void)
{
    // Starting from the defaults means that a service not assigned below keeps its default. The
    // assignments only store functions; none of them is called here.
    StartupServices s = DefaultStartupServices();
    s.initBaseSdl = KMX_InitBaseSdl;
    s.openGraphics = KMX_OpenGraphics;
    s.pumpEvents = KMX_PumpEvents;
    s.idleWaitLimit = KMX_IdleWaitLimit;
    s.processDrawQueue = KMX_ProcessDrawQueue;
    s.discardDrawQueue = KMX_DiscardDrawQueue;
    s.closeGraphics = KMX_CloseGraphics;
    s.setWindowGamma = KMX_SetWindowGamma;
    s.setInputVectors = SetInputVectors;
    s.initKeyConfig = initKeyConfig;
    s.uninitKeyConfig = uninitKeyConfig;
    s.stopAudioDriver = StopAudioDriver;
    s.openContentRoot = OpenContentRoot;
    s.closeContentRoot = CloseContentRoot;
    s.luaInit = luaVrn_init;
    s.luaUninit = luaVrn_uninit;
    s.requestGameAbort = RequestGameAbort;
    s.pollGlobalHotkeys = PollGlobalHotkeys;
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

static ResourceTypeInstallers ProgramResourceTypes(void)
{
    // The empty braces zero the table first, so an installer that is not assigned is null rather
    // than garbage.
    ResourceTypeInstallers t{};
    t.graphics = RegisterGfxResourceTypes;
    t.audio = InstallAudioResTypes;
    t.video = InstallVideoResType;
    t.ship = InstallShipResType;
    return t;
}

int main(int argc, char** argv)
{
    // The calls from here to RunProgram hand over tables and hooks. They come first so that
    // everything is in place when the program starts running.
    Res_setTypeInstallers(ProgramResourceTypes());
    StartupServices_install(ProgramServices());
    InstallResourceConfigSource();
    // The activity flags are loaded anew at each call, so an abort requested later, while input is
    // being awaited, is still seen. The text hooks below get the same test.
    SetInputAbortCheck([] { return (GameActivity.load() & CHECK_ABORT) != 0; });
    // The hooks are matched to fields by position: abort test, input polling, cancel key held,
    // menu sound. A change to the order of the fields in TextGameHooks must be repeated here.
    TextGameHooks_install(TextGameHooks{[] { return (GameActivity.load() & CHECK_ABORT) != 0; }, PollInputState,
                                        [] { return HeldInputState.cells[MenuCell(KEY_MENU_CANCEL)] != 0; },
                                        PlayMenuEffect});
    KMX_SetFpsOverlayFont(FpsOverlayFont{IsGameFontReady, GetGameFontGlyph, GetGameFontMaxExtent});
    KMX_InputEventHandler = HandleInputEvent;
    KMX_BeforeEventsHook = BeforeInputEvents;
    VideoPlayer_setBorderBarsHook(DrawBorderBars);
    // Adapts the widget code's argument types to DrawBevelBox: the integer flag becomes a bool,
    // true for any non-zero value, and the last colour is turned from a 32-bit word into a Color.
    WidgetServices_install(WidgetServices{[](const Rect* rect, int border, Color topLeft, Color bottomRight, bool fill,
                                             Color fillColour, int flag, uint32_t colour) {
                                              DrawBevelBox(rect, border, topLeft, bottomRight, fill, fillColour,
                                                           flag != 0, ColorFromWord(colour));
                                          },
                                          GameString});
    SoundKernelHooks soundHooks{};
    // Only the low 16 bits of the activity value are passed on: 0x12345 would arrive as 0x2345.
    soundHooks.gameActivity = [] { return static_cast<uint16_t>(GameActivity.load()); };
    soundHooks.soundFlags = [] { return GlobData.SoundFlags; };
    SoundKernelHooks_install(soundHooks);
    // An exit from the game thread runs the exit handlers there: the main
    // thread stops drawing before they free the static data it draws from
    // (handlers registered now run before the destructors of the statics
    // made before main).
    std::atexit(StopMainLoopForExit);
    // The outcome holds the exit status and whether the game thread was left running, which
    // decides how the process may end.
    ProgramOutcome outcome = RunProgram(argc, argv);
    if (outcome.gameThreadAbandoned) {
        // The game thread still runs: exit handlers and static destructors
        // would tear the log and shared state down under it.
        std::fflush(stdout);
        std::fflush(stderr);
        // Unlike exit, _exit does not write out stdio buffers, hence the two flushes before it.
        // StopMainLoopForExit is not run on this path either.
        _exit(outcome.status);
    }
    // Returning from main runs the exit handlers, StopMainLoopForExit among them, and then the
    // destructors of the statics made before main.
    return outcome.status;
}
