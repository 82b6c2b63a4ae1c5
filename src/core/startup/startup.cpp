/*
 * Carries the program from the command line through start-up and the main loop to shut-down, and
 * hands back the exit status. The command line is parsed first and the configuration is loaded
 * into the same option set; the screen geometry is then worked out from those options and the
 * addons present. Subsystems come up through the installed service table, and the game thread is
 * requested last, since it relies on all of them. RunMainLoop then holds the main thread until the
 * game thread ends or a quit request times out. Version, usage and option errors return before any
 * subsystem starts.
 */
#include "core/startup/startup.h"

#include <gnu/libc-version.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "core/options/command_line.h"
#include "core/options/config_merge.h"
#include "core/content/content_dirs.h"
#include "core/runtime/log.h"
#include "core/startup/main_loop.h"
#include "core/runtime/memory.h"
#include "core/options/option_globals.h"
#include "core/runtime/alarms.h"
#include "core/runtime/callbacks.h"
#include "core/runtime/tasks.h"
#include "core/startup/screen_setup.h"
#include "core/startup/startup_globals.h"
#include "core/startup/startup_services.h"
#include "core/runtime/threads.h"
#include "core/options/usage_text.h"
#include "core/runtime/timing.h"
#include "core/runtime/version.h"

namespace {

// ApplyGamma calls this only when a gamma was given. An empty setWindowGamma slot counts as a
// failure, and the program then runs with 1.0.
bool SetGammaCorrection(float gamma)
{
    const auto setGamma = StartupServices_current().setWindowGamma;
    bool ok = setGamma && setGamma(gamma);
    if (ok)
        LogMessage(log_Info, "Gamma correction set to %.4f.", static_cast<double>(gamma));
    else
        LogMessage(log_Warning, "Unable to set gamma correction.");
    return ok;
}

}  // namespace

namespace {

// The option slots live as long as the process: the addon list published
// from them may be read by the game thread until the end.
OptionSet& StartupOptions()
{
    static OptionSet options;
    return options;
}

// Resolution factor, window type, logical screen and window size; returns the
// size handed to the graphics start-up.
ScreenSize SetUpScreen(const OptionSet& options)
{
    WindowType = 2;
    // The factor is settled before the window type, because it decides whether the hd or the sd
    // pack of a mode is looked for.
    ResolutionFactor =
        ChooseResolutionFactor(options[OptSlot::ResolutionFactor].value, IsAddonAvailable("qz-hd"));
    g_optLoresBlowupScale = options[OptSlot::LoresBlowup].value;
    g_optKeepAspectRatio = options[OptSlot::KeepAspect].value;
    WindowType = ChooseWindowType(options[OptSlot::WindowType].value, ResolutionFactor, IsAddonAvailable);
    ScreenSize logical = LogicalScreenSize(WindowType, ResolutionFactor);
    ScreenWidth = logical.width;
    ScreenHeight = logical.height;
    ScreenSize requested = RequestedWindowSize(g_optLoresBlowupScale, WindowType, logical, options.resWidth,
                                               options.resHeight, options.resGiven != 0);
    g_requestedWindowWidth = requested.width;
    g_requestedWindowHeight = requested.height;
    // The globals keep the uncorrected size and only the returned one is corrected. With window
    // type 0, factor 0, scale 0 and no size on the command line, 320 x 200 is stored, and 320 x
    // 240 is returned when the aspect ratio is kept.
    return AspectCorrectedSize(requested, g_optKeepAspectRatio != 0);
}

// Clang's version text names the compiler itself, GCC's is only the number.
#ifdef __clang__
constexpr const char* kCompilerVersion = __VERSION__;
#else
// __VERSION__ is a string literal here, so the two texts join at compile time.
constexpr const char* kCompilerVersion = "GCC " __VERSION__;
#endif

// Clears the published pointer before the array behind it is rewritten, so that the global does
// not point at replaced storage. The option set keeps a list with a single null entry.
void ReleaseAddonList(OptionSet& options)
{
    g_addonList = nullptr;
    options.addons.assign(1, nullptr);
}

}  // namespace

void LogBanner(void)
{
    // The fatal level does not end the program here: start-up goes on after the banner.
    LogMessage(log_Fatal,
               "Vantorix v%d.%d.%d %s (compiled %s %s)\n"
               "This software comes with ABSOLUTELY NO WARRANTY;\n"
               "for details see the included 'COPYING' file.\n",
               VRN_MAJOR_VERSION, VRN_MINOR_VERSION, VRN_PATCH_VERSION, VRN_EDITION, __DATE__, __TIME__);
    LogMessage(log_Fatal, "Netplay protocol version %d.%d. Netplay opponent must have VRN %d.%d.%d or later.\n",
               NETPLAY_PROTOCOL_VERSION_MAJOR, NETPLAY_PROTOCOL_VERSION_MINOR, NETPLAY_MIN_VRN_MAJOR,
               NETPLAY_MIN_VRN_MINOR, NETPLAY_MIN_VRN_PATCH);
    std::printf("Compiled with %s\n", kCompilerVersion);
    LogMessage(log_Info, "Compiled with %s", kCompilerVersion);
    std::printf("Running on GNU C library %s\n", gnu_get_libc_version());
    LogMessage(log_Info, "Running on GNU C library %s", gnu_get_libc_version());
    std::printf("Build Time: %s %s\n\n", __DATE__, __TIME__);
    // Stdout may be buffered when it is a file or a pipe; the flush brings these lines out before
    // the rest of start-up runs.
    std::fflush(stdout);
}

// The status is 0 after version or usage output, and 1 for an option error, a log file that would
// not open, a failed game thread or one that did not end. Only the last case sets
// gameThreadAbandoned.
ProgramOutcome RunProgram(int argc, char** argv)
{
    OptionSet& options = StartupOptions();
    ParseCommandLine(options, argc, argv);

    InitLog(15);
    // Stderr counts as a console only when it is a terminal and no log file was asked for.
    SetLogStreamLevel(ConsoleLogLevel(isatty(STDERR_FILENO) && !options.path(OptPath::LogFile),
                                      std::getenv("VRN_LOG_LEVEL")));
    if (const char* logFile = options.path(OptPath::LogFile)) {
        if (!OpenLogFile(logFile)) {
            // Reported on stdout, because the log's own stream is what could not be opened.
            std::printf("Error %d calling freopen() on stderr\n", errno);
            return {1, false};
        }
        for (int i = 0; i < argc; ++i)
            LogMessage(log_Fatal, "argv[%d] = [%s]", i, argv[i]);
    }

    // Answered ahead of LogBanner, so that the version is printed without the banner around it.
    if (options.runMode == RunMode::Version) {
        std::printf("%d.%d.%d %s\n", VRN_MAJOR_VERSION, VRN_MINOR_VERSION, VRN_PATCH_VERSION, VRN_EDITION);
        std::fflush(stdout);
        SetLogExitBox(false, false);
        return {0, false};
    }

    LogBanner();
    if (g_optionErrors[0]) {
        LogMessage(log_Error, "%s", g_optionErrors);
        ClearOptionErrors();
    }
    // Tested before the error flag: when usage was asked for, a bad option beside it still ends
    // with the help text and status 0.
    if (options.runMode == RunMode::Usage) {
        ShowUsage();
        return {0, false};
    }
    if (options.error) {
        LogMessage(log_Fatal, "Run with -h to see the allowed arguments.");
        return {1, false};
    }

    const StartupServices& s = StartupServices_current();
    CallIfSet(s.initBaseSdl);
    MemInit();
    InitThreadSystem();
    InitLogLock();
    CallIfSet(s.openContentRoot);
    // Comes before LoadConfiguration, which reads from g_configDir.
    MountConfigDir(options.path(OptPath::ConfigDir));
    PlayerControlMap[0] = 0;
    PlayerControlMap[1] = 1;

    LoadConfiguration(options, g_configDir);
    CopyOptionsToGlobals(options);
    SoundReloadPending = 0;
    GraphicsReloadPending = 0;

    // Addons have to be mounted before SetUpScreen asks which packs are present. An empty argument
    // list has no argv[0] to read, so an empty text stands in for it.
    MountContentDir(options.path(OptPath::ContentDir), options.path(OptPath::AddonDir), argc > 0 ? argv[0] : "");
    ScreenSize window = SetUpScreen(options);

    OpenTeamsDir();
    OpenSaveDir();
    OpenScreenshotDir();
    MountAddonShadowContent(g_addonList);

    InitTimeSystem();
    InitTaskSystem();
    CallIfSet(s.luaInit);
    Alarm_init();
    Callback_init();
    CallIfSet(s.startSockets);
    CallIfSet(s.netManagerSetup);

    uint32_t flags = GraphicsFlags(options[OptSlot::Scaler].value, options[OptSlot::ShowFps].value != 0,
                                   options[OptSlot::Scanlines].value != 0, options[OptSlot::Fullscreen].value);
    // The last two arguments are addresses, so the graphics start-up can change both globals from
    // what SetUpScreen chose.
    CallIfSet(s.openGraphics, 1, static_cast<int>(flags), options.path(OptPath::Renderer), window.width,
              window.height, &ResolutionFactor, &WindowType);

    const OptionSlot& gamma = options[OptSlot::Gamma];
    // Follows openGraphics because the gamma is set on the window.
    g_optGamma = ApplyGamma(gamma.given != 0, gamma.real, SetGammaCorrection);

    CallIfSet(s.initColorMaps);
    CallIfSet(s.initDialogueEngine);
    CallIfSet(s.setInputVectors);
    CallIfSet(s.initKeyConfig);

    // The spawn is deferred: the request is served by ProcessThreadLifecycle in a main loop pass,
    // so the game thread starts once RunMainLoop is running. Without a game thread the done flag
    // lets that loop return at once.
    if (s.gameThread)
        SpawnThreadDeferred(s.gameThread, nullptr, 1024, "Kelvast2Main");
    else
        g_gameThreadDone = 1;

    // Leaves without ShutDownSubsystems, since the game thread may still be using what it would
    // free.
    if (!RunMainLoop()) {
        LogMessage(log_Fatal, "The game thread did not finish after the quit request; giving up.");
        return {1, true};
    }
    ShutDownSubsystems();
    // The list goes after the shut-down, as it may be read until then.
    ReleaseAddonList(options);
    // A game thread that could not start (its content broken) already named
    // what it could not load.
    return {g_gameThreadFailed.load() ? 1 : 0, false};
}
