// The main loop, the ordered shut-down and the start-up sequence, driven
// through a table of recording services.
#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "core/content/content_dirs.h"
#include "core/runtime/main_wake.h"
#include "core/startup/main_loop.h"
#include "core/options/option_globals.h"
#include "core/startup/startup.h"
#include "core/startup/startup_globals.h"
#include "core/startup/startup_services.h"
#include "core/runtime/threads.h"
#include "fakes/manual_clock.h"
#include "fakes/map_config_source.h"

namespace main_loop_test {

namespace {

std::vector<std::string> g_calls;
int g_abortRequests;
int g_passes;
int g_finishAfterPasses;  // the fake game "finishes" during this pass; 0 never
// The arguments of the latest openGraphics call. The pointers are kept as they came, so a test can
// compare addresses with the globals it expects.
struct GraphicsArgs {
    int driver, flags;
    const char* renderer;
    int width, height;
    int* factor;
    int* windowType;
} g_graphicsArgs;

// Appends to one shared list, so the order of calls across different services can be compared as a
// whole.
void Record(const char* name) { g_calls.emplace_back(name); }

void PumpEvents() { Record("pumpEvents"); }
int PollHotkeys()
{
    Record("pollGlobalHotkeys");
    return 0;
}
void ProcessDrawQueue()
{
    // The loop draws once per pass, so this call also serves as the pass counter. Setting
    // g_gameThreadDone here stands in for a game thread that ends in the middle of a pass.
    Record("processDrawQueue");
    ++g_passes;
    if (g_finishAfterPasses && g_passes >= g_finishAfterPasses)
        g_gameThreadDone = 1;
}
void RequestAbort()
{
    Record("requestGameAbort");
    ++g_abortRequests;
}

StartupServices RecordingServices()
{
    // Members not assigned below, such as gameThread and idleWaitLimit, keep what the braces give
    // them. Tests that need them fill them in on their own copy and install that.
    StartupServices s{};
    s.initBaseSdl = [] { Record("initBaseSdl"); };
    s.openGraphics = [](int driver, int flags, const char* renderer, int w, int h, int* factor, int* type) {
        Record("openGraphics");
        g_graphicsArgs = {driver, flags, renderer, w, h, factor, type};
        return 0;
    };
    s.pumpEvents = PumpEvents;
    s.processDrawQueue = ProcessDrawQueue;
    s.discardDrawQueue = [] { Record("discardDrawQueue"); };
    s.closeGraphics = [] { Record("closeGraphics"); };
    s.initColorMaps = [] { Record("initColorMaps"); };
    s.uninitColorMaps = [] { Record("uninitColorMaps"); };
    s.setInputVectors = [] { Record("setInputVectors"); };
    s.initKeyConfig = [] {
        Record("initKeyConfig");
        return 0;
    };
    s.uninitKeyConfig = [] { Record("uninitKeyConfig"); };
    s.stopAudioDriver = [] { Record("stopAudioDriver"); };
    // Opening and closing the content root are recorded and also really done, because the start-up
    // under test works on the content found on disk.
    s.openContentRoot = [] {
        Record("openContentRoot");
        return OpenContentRepository();
    };
    s.closeContentRoot = [] {
        Record("closeContentRoot");
        CloseContentRepository();
    };
    s.luaInit = [] {
        Record("luaInit");
        return 0;
    };
    s.luaUninit = [] { Record("luaUninit"); };
    s.requestGameAbort = RequestAbort;
    s.pollGlobalHotkeys = PollHotkeys;
    s.startSockets = [] {
        Record("startSockets");
        return 0x0202;
    };
    s.stopSockets = [] { Record("stopSockets"); };
    s.netManagerSetup = [] { Record("netManagerSetup"); };
    s.netManagerTeardown = [] { Record("netManagerTeardown"); };
    s.initDialogueEngine = [] { Record("initDialogueEngine"); };
    s.uninitDialogueEngine = [] { Record("uninitDialogueEngine"); };
    return s;
}

// Gives each test empty records, cleared loop flags and the recording services. The loop reads
// globals, so whatever a test changes there has to be put back before the next one runs. The
// manual clock adds up the delays that the tests check.
class MainLoop : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_calls.clear();
        g_abortRequests = 0;
        g_passes = 0;
        g_finishAfterPasses = 0;
        g_gameThreadDone = 0;
        QuitRequested = 0;
        g_applicationActive = 1;
        StartupServices_install(RecordingServices());
        // Start-up finds the generated content as "./content/" and keeps
        // its configuration inside the build tree.
        char cwd[4096];
        // If the directory cannot be read, "." makes the later return a change to the same place.
        oldCwd_ = getcwd(cwd, sizeof cwd) ? cwd : ".";
        ASSERT_EQ(chdir(VRN_BINARY_DIR), 0);
        setenv("VRN_CONFIG_DIR", VRN_BINARY_DIR "/test-config/main-loop/", 1);
    }
    void TearDown() override
    {
        StartupServices_install(DefaultStartupServices());
        g_gameThreadDone = 0;
        QuitRequested = 0;
        g_applicationActive = 1;
        if (chdir(oldCwd_.c_str()) != 0)
            ADD_FAILURE() << "cannot return to " << oldCwd_;
    }
    fakes::ManualClock clock;
    std::string oldCwd_;
};

TEST_F(MainLoop, PassRunsItsStepsInOrder)
{
    RunMainLoopPass();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"pumpEvents", "pollGlobalHotkeys", "processDrawQueue"}));
}

TEST_F(MainLoop, EndsWithoutAPassWhenTheGameHasFinished)
{
    // The flag is looked at before the first pass, so a game that is already over draws nothing.
    g_gameThreadDone = 1;
    EXPECT_TRUE(RunMainLoop());
    EXPECT_EQ(g_passes, 0);
}

TEST_F(MainLoop, RunsUntilTheGameThreadFinishes)
{
    // The flag goes up inside the fifth pass, and the loop looks at it again before starting a
    // sixth.
    g_finishAfterPasses = 5;
    EXPECT_TRUE(RunMainLoop());
    EXPECT_EQ(g_passes, 5);
    EXPECT_EQ(g_abortRequests, 0);
    EXPECT_EQ(clock.delayedMs(), 0u);
}

TEST_F(MainLoop, QuitWithAStuckGameGivesUpAfter2000PassesEachRequestingAbort)
{
    QuitRequested = 1;
    // False means that the loop gave up while the game was still running. The first recorded call
    // is the abort request, so it comes before the pass's own steps.
    EXPECT_FALSE(RunMainLoop());
    EXPECT_EQ(g_passes, QUIT_PASS_LIMIT);
    EXPECT_EQ(g_abortRequests, QUIT_PASS_LIMIT);
    EXPECT_EQ(g_calls.front(), "requestGameAbort");
}

TEST_F(MainLoop, QuitEndsNormallyWhenTheGameFollows)
{
    QuitRequested = 1;
    // An abort is requested before each of the three passes, the one in which the game ends
    // included.
    g_finishAfterPasses = 3;
    EXPECT_TRUE(RunMainLoop());
    EXPECT_EQ(g_abortRequests, 3);
}

TEST_F(MainLoop, InactiveApplicationPausesBeforeEachPass)
{
    // The pause comes before the pass, so four passes make four pauses, 1000 ms in total.
    g_applicationActive = 0;
    g_finishAfterPasses = 4;
    EXPECT_TRUE(RunMainLoop());
    // 210 ticks are 250 ms.
    EXPECT_EQ(clock.delayedMs(), 4u * 250u);
}

TEST_F(MainLoop, QuitIsCheckedBeforeInactivity)
{
    // With both conditions set the quit branch wins and no pause is added, so an inactive window
    // does not slow down quitting.
    g_applicationActive = 0;
    QuitRequested = 1;
    g_finishAfterPasses = 2;
    EXPECT_TRUE(RunMainLoop());
    EXPECT_EQ(clock.delayedMs(), 0u);
}

// The loop sleeps between passes for as long as the graphics allow, and
// after a quit request for a millisecond only, so that its pass limit keeps
// its length.
std::vector<uint32_t> g_waitLimits;

TEST_F(MainLoop, WaitsBetweenPassesForTheGraphicsLimit)
{
    // The waiter is installed by address. Static storage keeps it valid until it is taken out
    // again at the end of the test.
    static const MainWakeWaiter recording = {[](uint32_t ms) { g_waitLimits.push_back(ms); }, [] {}};
    g_waitLimits.clear();
    MainWake_wait(0);
    MainWake_setWaiter(&recording);
    StartupServices s = RecordingServices();
    s.idleWaitLimit = [] { return uint32_t(250); };
    StartupServices_install(s);
    // Three passes have two gaps between them, hence two recorded waits.
    g_finishAfterPasses = 3;
    EXPECT_TRUE(RunMainLoop());
    EXPECT_EQ(g_waitLimits, (std::vector<uint32_t>{250, 250})) << "no wait after the last pass";

    g_waitLimits.clear();
    // The second run needs a fresh pass count and a cleared done flag, or it would end before its
    // first pass. The finish after three passes still applies, so there are again two waits, now
    // with the short quit limit.
    g_passes = 0;
    g_gameThreadDone = 0;
    QuitRequested = 1;
    EXPECT_TRUE(RunMainLoop());
    EXPECT_EQ(g_waitLimits, (std::vector<uint32_t>{QUIT_PASS_WAIT_MS, QUIT_PASS_WAIT_MS}));
    // TearDown does not remove the waiter, so the test must do it itself.
    MainWake_setWaiter(nullptr);
}

TEST_F(MainLoop, ShutDownOrder)
{
    // The order mirrors the start-up in reverse: what was opened last is closed first. The audio
    // stop and the discarding of queued drawing are added in between, the latter before the colour
    // maps and the graphics go away.
    ShutDownSubsystems();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"uninitKeyConfig", "stopAudioDriver", "uninitDialogueEngine",
                                                 "discardDrawQueue", "uninitColorMaps", "closeGraphics",
                                                 "netManagerTeardown", "stopSockets", "luaUninit",
                                                 "closeContentRoot"}));
}

// The whole program with every outside service recorded and no game thread:
// the start-up calls come in order, the graphics get the computed size and
// flags, and the shut-down runs.
TEST_F(MainLoop, ProgramStartsUpAndShutsDownInOrder)
{
    // The settings come from this map: the scaler and the frame-rate display end up in the
    // graphics flags checked below.
    fakes::MapConfigSource source({{"vrn.cfg", {{"scaler", std::string("hq")}, {"showfps", true}}}});
    char prog[] = "vantorix", a1[] = "--fullscreen=1", a2[] = "-k", a3[] = "-r", a4[] = "1000x1000";
    char* argv[] = {prog, a1, a2, a3, a4, nullptr};
    // -r gives the window's size whatever the blow-up scale (1, the
    // default); -k widens it to 4:3 for the graphics.
    ProgramOutcome out = RunProgram(5, argv);
    EXPECT_EQ(out.status, 0);
    EXPECT_FALSE(out.gameThreadAbandoned);

    // Cuts the list at the first shut-down call. Without a game thread the main loop makes no
    // pass, as a pass would leave pumpEvents in this part.
    std::vector<std::string> startup(g_calls.begin(),
                                     std::find(g_calls.begin(), g_calls.end(), "uninitKeyConfig"));
    EXPECT_EQ(startup, (std::vector<std::string>{"initBaseSdl", "openContentRoot", "luaInit", "startSockets",
                                                 "netManagerSetup", "openGraphics", "initColorMaps",
                                                 "initDialogueEngine", "setInputVectors", "initKeyConfig"}));
    EXPECT_EQ(g_calls.back(), "closeContentRoot");
    EXPECT_EQ(g_graphicsArgs.driver, 1);
    // 0x80 comes from the scaler setting, 0x02 from showfps and 0x100 from --fullscreen=1.
    EXPECT_EQ(g_graphicsArgs.flags, 0x80 | 0x02 | 0x100);
    EXPECT_EQ(g_graphicsArgs.renderer, nullptr);
    // 1000 * 4 / 3 is 1333 after rounding down. The requested width checked below stays at the
    // uncorrected 1000.
    EXPECT_EQ(g_graphicsArgs.width, 1333);
    EXPECT_EQ(g_graphicsArgs.height, 1000);
    // Graphics receive the addresses of the globals themselves, not of copies.
    EXPECT_EQ(g_graphicsArgs.factor, &ResolutionFactor);
    EXPECT_EQ(g_graphicsArgs.windowType, &WindowType);
    EXPECT_EQ(g_requestedWindowWidth, 1000);
    EXPECT_EQ(ScreenWidth, 320);
    EXPECT_EQ(ScreenHeight, 240);
    EXPECT_EQ(g_optKeepAspectRatio, 1);
    EXPECT_EQ(g_optGamma, 1.0f);
    EXPECT_EQ(PlayerControlMap[0], 0);
    EXPECT_EQ(PlayerControlMap[1], 1);
    EXPECT_EQ(g_addonList, nullptr);  // released after the shut-down
}

TEST_F(MainLoop, ProgramHandsTheCorrectedSizeToGraphics)
{
    // Scale 6 lies beyond the fixed scales, so the resolution would decide even without -r. The
    // sizes must match those of the test above, which runs at the default scale.
    fakes::MapConfigSource source({{"vrn.cfg", {{"loresBlowupScale", 6}}}});
    char prog[] = "vantorix", a1[] = "-k", a2[] = "-r", a3[] = "1000x1000";
    char* argv[] = {prog, a1, a2, a3, nullptr};
    // The count leaves out the closing null pointer of argv.
    ASSERT_EQ(RunProgram(4, argv).status, 0);
    EXPECT_EQ(g_graphicsArgs.width, 1333);
    EXPECT_EQ(g_graphicsArgs.height, 1000);
    EXPECT_EQ(g_requestedWindowWidth, 1000);
    EXPECT_EQ(g_requestedWindowHeight, 1000);
}

}  // namespace

namespace {

// Written by the test and read by the game thread, hence atomic.
std::atomic<int> g_releaseGame{0};

// Runs as the game thread and takes no notice of quit or abort requests. It ends when the test
// sets g_releaseGame, and raises g_gameThreadDone as its last act.
int StuckGame(void*)
{
    while (!g_releaseGame.load())
        SDL_Delay(1);
    g_gameThreadDone = 1;
    return 0;
}

// A quit request the game thread ignores: the program gives up after 2000
// passes, reports failure and leaves everything up for the running thread.
TEST_F(MainLoop, ProgramGivesUpOnAStuckGameWithoutShuttingDown)
{
    fakes::MapConfigSource source;
    StartupServices s = RecordingServices();
    s.gameThread = StuckGame;
    // The quit request arrives from inside a pass, as a user's would. The number of abort requests
    // must still come to exactly QUIT_PASS_LIMIT.
    s.pumpEvents = [] {
        Record("pumpEvents");
        QuitRequested = 1;
    };
    StartupServices_install(s);
    g_releaseGame = 0;
    char prog[] = "vantorix";
    char* argv[] = {prog, nullptr};

    ProgramOutcome out = RunProgram(1, argv);
    EXPECT_NE(out.status, 0);
    EXPECT_TRUE(out.gameThreadAbandoned);
    EXPECT_EQ(g_abortRequests, QUIT_PASS_LIMIT);
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "closeContentRoot"), 0);
    EXPECT_NE(g_addonList, nullptr);  // the game thread may still read it

    // Let the thread end and tidy up so that the test leaves no thread behind.
    g_releaseGame = 1;
    // The shut-down has to wait for this flag, since the game thread may use the subsystems until
    // it is raised.
    while (!g_gameThreadDone.load())
        SDL_Delay(1);
    ShutDownSubsystems();
    EXPECT_EQ(Thread_pendingCount(), 0);
}

// An exit from another thread (its handlers free what the renderer reads)
// first stops the main loop: once StopMainLoopForExit returns, no queued
// drawing is executed any more. Run in a child process, which the exit ends.
std::atomic<int> g_exitDraws{0};

TEST(MainLoopExitDeathTest, AnExitFromAnotherThreadStopsTheDrawingFirst)
{
    // In this style the child process runs the test binary afresh instead of continuing from a
    // fork, which suits a test that starts threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            StartupServices s{};
            s.processDrawQueue = [] { ++g_exitDraws; };
            StartupServices_install(s);
            g_gameThreadDone = 0;
            QuitRequested = 0;
            g_applicationActive = 1;
            std::thread exiter([] {
                // Three draws prove that the loop is really running before it is told to stop.
                while (g_exitDraws.load() < 3)
                    usleep(1000);
                StopMainLoopForExit();
                // The count is read after the stop has returned. A draw during the following 200
                // ms would change it.
                const int stoppedAt = g_exitDraws.load();
                usleep(200 * 1000);
                // Status 0 means that no drawing followed the stop, 1 that some did, and 2, set
                // below, that RunMainLoop returned first. _exit skips exit handlers and static
                // destructors, so the result does not depend on them.
                _exit(g_exitDraws.load() == stoppedAt ? 0 : 1);
            });
            exiter.detach();
            RunMainLoop();
            _exit(2);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace

}  // namespace main_loop_test
