// The setup settings: every kind of setting written to its file and read
// back by a restart, the settings that apply at once, the size and seed
// rules, gamma, and files that survive a killed writer.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "core/startup/screen_setup.h"
#include "fakes/log_capture.h"
#include "setup_test_support.h"

namespace setup_settings_test {

namespace {

using setuptest::g_record;
using setuptest::SetupTest;

// Runs the settings through the menu's round trip: live settings into widgets, a change, then
// widgets back into settings and files. Tests that set a widget's selected field directly skip its
// change handler; those that need the handler go through Choose.
class SetupSettingsTest : public SetupTest {
protected:
    // Opens the menu's widgets on the live settings, lets `change` set
    // widgets, then closes the menu (apply and save).
    template <class F>
    void ThroughMenu(F change)
    {
        SettingsToSetupChoices();
        change();
        SetupChoicesToSettings();
    }
    // Does what picking a value in the widget does: the new value is stored first, then the
    // handler gets the old one. The handler may replace the selection, as the add-on tests expect,
    // so read selected again afterwards.
    void Choose(int choice, int value)
    {
        const int old = SetupChoices[choice].selected;
        SetupChoices[choice].selected = SetupChoices[choice].highlighted = value;
        if (SetupChoices[choice].onChange)
            SetupChoices[choice].onChange(&SetupChoices[choice], old);
    }
};

TEST_F(SetupSettingsTest, ChoicesAreWrittenToTheirFilesAndReadBackAtTheNextStart)
{
    struct Case {
        int choice;
        int value;
        const char* file;
        const char* line;
        int32_t* option;
        int32_t expected;  // the option after the restart
    };
    // The option after the restart is listed apart from the choice because the two can differ:
    // choice 52 at 0 is written as false and read back as 2.
    const Case cases[] = {
        {8, 0, "vrn.cfg", "subtitles = BOOLEAN:false", &g_optSubtitles, 0},
        {4, 1, "vrn.cfg", "textmenu = BOOLEAN:true", &g_optTextMenu, 1},       // look: 3DO
        {17, 1, "vrn.cfg", "pulseshield = BOOLEAN:true", &g_optPulseShield, 1},
        {6, 3, "vrn.cfg", "iconicscan = INT32:3", &g_optIconicScan, 3},
        {13, 0, "vrn.cfg", "smoothmelee = BOOLEAN:false", &g_optSmoothMelee, 0},
        {22, 0, "vrn.cfg", "speech = BOOLEAN:false", &g_optSpeech, 0},
        {70, 1, "brimhold.cfg", "flagshipColor = BOOLEAN:true", &g_optFlagshipColor, 1},
        {52, 0, "brimhold.cfg", "scrTransition = BOOLEAN:false", &g_optScrTransition, 2},  // look: PC
        {35, 1, "brimhold.cfg", "nebulae = BOOLEAN:true", &g_optNebulae, 1},
        {32, 1, "brimhold.cfg", "skipIntro = BOOLEAN:true", &g_optSkipIntro, 1},
        {53, 2, "brimhold.cfg", "difficulty = INT32:2", &g_optDifficulty, 2},
        {82, 2, "brimhold.cfg", "seedType = INT32:2", &g_optSeedType, 2},
        {130, 4, "brimhold.cfg", "dirJoyP2 = INT32:4", &g_optDirJoystick[1], 4},
        {46, 2, "brimhold.cfg", "spaceMusic = INT32:2", &g_optSpaceMusic, 2},
        {34, 0, "brimhold.cfg", "mainMenuMusic = BOOLEAN:false", &g_optMainMenuMusic, 0},
        {69, 0, "brimhold.cfg", "planetTexture = BOOLEAN:false", &g_optPlanetTexture, 0},
        {39, 1, "cheats.cfg", "infiniteFuel = BOOLEAN:true", &g_optInfiniteFuel, 1},
        {25, 2, "cheats.cfg", "godModes = INT32:2", &g_optGodModes, 2},
        {24, 1, "cheats.cfg", "temuStahp = BOOLEAN:true", &g_optTemuStahp, 1},
    };
    // Each case is a full trip of its own, so a later trip must also keep what the earlier ones
    // saved. The options are compared only after the single restart below.
    for (const Case& c : cases) {
        ThroughMenu([&] { SetupChoices[c.choice].selected = c.value; });
        EXPECT_NE(ConfigFile(c.file).find(c.line), std::string::npos) << c.file << ": " << c.line;
    }
    RestartFromFiles();
    for (const Case& c : cases)
        EXPECT_EQ(*c.option, c.expected) << c.line;
}

TEST_F(SetupSettingsTest, UnchangedSettingsAreNotWritten)
{
    // A trip that changes nothing leaves these keys out of the files and asks for neither a reload
    // nor a restart.
    ThroughMenu([] {});
    EXPECT_EQ(ConfigFile("brimhold.cfg").find("nebulae"), std::string::npos);
    EXPECT_EQ(ConfigFile("vrn.cfg").find("musicvol"), std::string::npos);
    EXPECT_FALSE(g_reloadPending);
    EXPECT_FALSE(g_restartRequested);
}

// Started in safe mode the files were not read: leaving the menu writes
// what the player changed over what the files hold, and the safe settings
// stay the running ones.
TEST_F(SetupSettingsTest, SafeModeWritesOverTheFilesItDidNotRead)
{
    dir.write("vrn.cfg", "musicvol = INT32:13\nsfxvol = INT32:7\nscaler = STRING:hq\nsubtitles = BOOLEAN:true\n");
    dir.write("brimhold.cfg", "customSeed = INT32:4242\nseedType = INT32:2\ndeadZoneLeftP1 = INT32:20000\n"
                              "deadZoneRightP2 = INT32:9000\n");
    // The resources are emptied first, so nothing loaded earlier can stand in for the files just
    // written.
    Res_uninit();
    Res_initTypes();
    InstallResourceConfigSource();
    OptionSet options;
    SetOptionDefaults(options);
    // Safe mode has to be set before LoadConfiguration, which then leaves the files unread; the
    // two checks below confirm it.
    options[OptSlot::Safe].value = 1;
    LoadConfiguration(options, g_configDir);
    CopyOptionsToGlobals(options);
    ConfigSource_install(nullptr);
    EXPECT_FALSE(g_configFilesRead);
    EXPECT_FALSE(Res_hasKey("config.musicvol"));

    ThroughMenu([&] {
        SetupChoices[8].selected = 0;  // subtitles off
        SetupSliders[SLIDER_DEADZONE_FIRST + 3].value = 50;  // one dead zone moved
    });
    const std::string vrn = ConfigFile("vrn.cfg");
    const std::string brimhold = ConfigFile("brimhold.cfg");
    // The flag is global, so it is set back for the tests that follow.
    g_configFilesRead = true;
    // The first three values are the files' own and survive although the running settings never
    // held them; only subtitles changes, from true to false.
    for (const char* line : {"musicvol = INT32:13", "sfxvol = INT32:7", "scaler = STRING:hq", "subtitles = BOOLEAN:false"})
        EXPECT_NE(vrn.find(line), std::string::npos) << line << " in\n" << vrn;
    // The moved dead zone replaces 9000 with half of 32767, cut to 16383. The untouched one keeps
    // the file's 20000.
    for (const char* line : {"customSeed = INT32:4242", "seedType = INT32:2", "deadZoneLeftP1 = INT32:20000",
                             "deadZoneRightP2 = INT32:16383"})
        EXPECT_NE(brimhold.find(line), std::string::npos) << line << " in\n" << brimhold;
    EXPECT_FALSE(Res_hasKey("config.musicvol")) << "the safe settings stay the running ones";
}

TEST_F(SetupSettingsTest, KeyVersionAndDeadZonesAreAlwaysWritten)
{
    ThroughMenu([] {});
    EXPECT_NE(ConfigFile("flight.cfg").find("version = STRING:0.8.5"), std::string::npos);
    // The exact 6881 is written although its slider shows 20: going back through the slider would
    // give 20 percent of 32767, which is 6553.
    EXPECT_NE(ConfigFile("brimhold.cfg").find("deadZoneLeftP1 = INT32:6881"), std::string::npos)
        << ConfigFile("brimhold.cfg");
}

TEST_F(SetupSettingsTest, SlidersAreWrittenAndReadBack)
{
    // The slider values are percentages: 40 comes back as a volume scale of 0.4, while the nebula
    // volume stays a plain 33. Dead zone number 3, counted from 0, is the right one of the second
    // player.
    ThroughMenu([] {
        SetupSliders[SLIDER_MUSIC].value = 40;
        SetupSliders[SLIDER_SPEECH].value = 100;
        SetupSliders[SLIDER_NEBULA].value = 33;
        SetupSliders[SLIDER_DEADZONE_FIRST + 3].value = 50;
    });
    const std::string vrn = ConfigFile("vrn.cfg");
    EXPECT_NE(vrn.find("musicvol = INT32:40"), std::string::npos);
    EXPECT_EQ(vrn.find("sfxvol"), std::string::npos);  // unchanged
    RestartFromFiles();
    EXPECT_FLOAT_EQ(g_musicVolumeScale, 0.4f);
    EXPECT_FLOAT_EQ(g_speechVolumeScale, 1.0f);
    EXPECT_EQ(g_optNebulaeVolume, 33);
    EXPECT_EQ(g_optDeadZoneRight[1], 16383);
}

TEST_F(SetupSettingsTest, VolumeAppliedAtOnceIsStillWritten)
{
    SettingsToSetupChoices();
    WidgetSlider& music = SetupSliders[SLIDER_MUSIC];
    ASSERT_EQ(music.value, 100);
    // Each step left takes 5 off the volume, from 100 to 90 in two. The live scale is already 0.9
    // when the menu closes, so a save that looked for changes against the live value alone would
    // miss this one.
    music.header.handleEvent(&music.header, WIDGET_EVENT_LEFT);
    music.header.handleEvent(&music.header, WIDGET_EVENT_LEFT);
    EXPECT_FLOAT_EQ(g_musicVolumeScale, 0.9f);  // heard at once
    SetupChoicesToSettings();
    EXPECT_NE(ConfigFile("vrn.cfg").find("musicvol = INT32:90"), std::string::npos) << ConfigFile("vrn.cfg");
}

TEST_F(SetupSettingsTest, DeadZoneSlidersShowPercentOf32767)
{
    // The percentage is cut, not rounded: 6881 of 32767 is 20.9997 percent and shows as 20. The
    // sliders run left, right for the first player, then left, right for the second.
    g_optDeadZoneLeft[0] = 32767;
    g_optDeadZoneRight[0] = 0;
    g_optDeadZoneLeft[1] = 16384;
    g_optDeadZoneRight[1] = 6881;
    SettingsToSetupChoices();
    EXPECT_EQ(SetupSliders[5].value, 100);
    EXPECT_EQ(SetupSliders[6].value, 0);
    EXPECT_EQ(SetupSliders[7].value, 50);
    EXPECT_EQ(SetupSliders[8].value, 20);
}

TEST_F(SetupSettingsTest, VolumesShowTheNearestStep)
{
    // Volumes snap to steps of 5: 42 is nearer to 40, 43 to 45, and 7 goes down to 5.
    const struct {
        float scale;
        int shown;
    } cases[] = {{0.0f, 0}, {0.42f, 40}, {0.43f, 45}, {0.999f, 100}, {1.0f, 100}, {0.07f, 5}};
    for (const auto& c : cases) {
        g_effectsVolumeScale = c.scale;
        SetupSettings s;
        ReadCurrentSettings(&s);
        EXPECT_EQ(s.sfxVolume, c.shown) << c.scale;
    }
}

TEST_F(SetupSettingsTest, AudioDriverAndQualityNeedARestart)
{
    ThroughMenu([] { SetupChoices[CHOICE_AUDIO_DRIVER].selected = 0; });
    EXPECT_TRUE(g_restartRequested);
    EXPECT_NE(ConfigFile("vrn.cfg").find("audiodriver = STRING:none"), std::string::npos);
    // Cleared by hand so that the second trip has to raise the request itself.
    g_restartRequested = false;
    ThroughMenu([] { SetupChoices[CHOICE_AUDIO_QUALITY].selected = 0; });
    EXPECT_TRUE(g_restartRequested);
    RestartFromFiles();
    // The options do not hold the choice's index: choice 0 comes back as 1 for the driver and as 4
    // for the quality. The driver must also have survived the second trip.
    EXPECT_EQ(g_audioDriverOption, 1);
    EXPECT_EQ(g_audioQualityFlags, 4);
}

TEST_F(SetupSettingsTest, SoundChangesAskForAReload)
{
    // Turning speech off asks for a reload, where the driver and quality above ask for a restart.
    ThroughMenu([] { SetupChoices[22].selected = 0; });  // speech
    EXPECT_TRUE(g_reloadPending);
}

TEST_F(SetupSettingsTest, CustomSeedRules)
{
    // The table probes both ends of the range: 3 and 2147483644 are taken, 2 and 2147483645 fall
    // back to 16807. Seed type 0 gives 16807 whatever is typed, and so does text that is no number
    // or is negative.
    const struct {
        int seedType;
        const char* typed;
        int32_t seed;
    } cases[] = {{1, "123456", 123456}, {1, "2", 16807},         {2, "3", 3},          {3, "2147483644", 2147483644},
                 {3, "2147483645", 16807}, {0, "123456", 16807}, {1, "seed", 16807}, {1, "-5", 16807}};
    for (const auto& c : cases) {
        EXPECT_EQ(CustomSeedFor(c.typed, c.seedType), c.seed) << c.typed;
        SetupChoices[CHOICE_SEED_TYPE].selected = c.seedType;
        std::snprintf(SetupTextEntries[0].value, sizeof SetupTextEntries[0].value, "%s", c.typed);
        // The text entry must follow the same rules as CustomSeedFor, and it rewrites its own text
        // with the seed that results.
        ValidateCustomSeedText(&SetupTextEntries[0]);
        EXPECT_EQ(std::string(SetupTextEntries[0].value), std::to_string(c.seed)) << c.typed;
    }
}

TEST_F(SetupSettingsTest, SeedTypeAndSeedAreSavedForTheNextGame)
{
    ThroughMenu([this] {
        // The type comes first, since its handler can rewrite the seed text, as the last part of
        // this test shows.
        Choose(CHOICE_SEED_TYPE, 2);
        std::snprintf(SetupTextEntries[0].value, sizeof SetupTextEntries[0].value, "%s", "98765");
    });
    RestartFromFiles();
    EXPECT_EQ(g_optSeedType, 2);
    EXPECT_EQ(g_optCustomSeed, 98765);
    // Back to no seed type: the seed goes back to 16807 at once.
    SettingsToSetupChoices();
    // Type 0 resets both the text and the live option from the handler alone, before the menu is
    // closed.
    Choose(CHOICE_SEED_TYPE, 0);
    EXPECT_STREQ(SetupTextEntries[0].value, "16807");
    EXPECT_EQ(g_optCustomSeed, 16807);
}

TEST_F(SetupSettingsTest, LeavingWithoutTheNewGameScreenKeepsTheSeed)
{
    // The seed is set in memory only. An unchanged trip must neither put it back to 16807 nor
    // write it to the file.
    g_optSeedType = 2;
    g_optCustomSeed = 424242;
    ThroughMenu([] {});
    EXPECT_EQ(g_optCustomSeed, 424242);
    EXPECT_EQ(ConfigFile("brimhold.cfg").find("customSeed"), std::string::npos);
}

TEST_F(SetupSettingsTest, StartDevicesAndUpgradesGoToTheNewGameOptions)
{
    ThroughMenu([] {
        SetupChoices[CHOICE_FIRST_DEVICE + 1].selected = 2;
        SetupChoices[CHOICE_FIRST_DEVICE + 24].selected = 1;
        SetupChoices[CHOICE_FIRST_UPGRADE + 12].selected = 2;
    });
    // These choices end up in the arrays for a new game; the check on the file shows that the
    // devices are not saved there.
    EXPECT_EQ(g_startDeviceOptions[1], 2);
    EXPECT_EQ(g_startDeviceOptions[24], 1);
    EXPECT_EQ(g_startUpgradeOptions[12], 2);
    EXPECT_EQ(ConfigFile("brimhold.cfg").find("Device"), std::string::npos);
}

TEST_F(SetupSettingsTest, StartDevicesBeyondTheMenuKeepTheirValues)
{
    // Closing the menu may write back only the devices it has choices for; copying over the whole
    // array would lose this 3.
    g_startDeviceOptions[26] = 3;
    ThroughMenu([] {});
    EXPECT_EQ(g_startDeviceOptions[26], 3);
}

TEST_F(SetupSettingsTest, WindowTypeWithoutItsAddonBecomesTheEditionLook)
{
    WindowType = 0;
    // Only the pack for look 0 is installed, so opening the menu keeps 0, while choosing 1 is
    // turned into 2 by the handler.
    g_record.addons = {"dos-mode-sd"};
    SettingsToSetupChoices();
    ASSERT_EQ(SetupChoices[CHOICE_WINDOW_TYPE].selected, 0);
    Choose(CHOICE_WINDOW_TYPE, 1);  // the 3DO look, not installed
    EXPECT_EQ(SetupChoices[CHOICE_WINDOW_TYPE].selected, 2);
    SetupChoicesToSettings();
    EXPECT_NE(ConfigFile("brimhold.cfg").find("windowType = INT32:2"), std::string::npos);
    // The look went from 0 to 2 in the end, and that change needs a reload.
    EXPECT_TRUE(g_reloadPending);
}

TEST_F(SetupSettingsTest, AddonChoicesFallBackWithoutTheirPacks)
{
    // The last column is the value the choice falls back to when its pack is absent: 2 for the
    // window type, 0 for the others.
    const struct {
        int choice;
        int value;
        const char* addon;
        int without;
    } cases[] = {{81, 0, "dos-mode-sd", 2}, {0, 1, "qz-hd", 0},         {9, 1, "3domusic", 0},           {21, 1, "remix", 0},
                 {47, 1, "dellamort-remix-pack", 0}, {46, 2, "SpaceMusic", 0}};
    for (const auto& c : cases) {
        // Each choice is tried without the pack and then with it, so a handler that always fell
        // back would fail the second check.
        g_record.addons.clear();
        Choose(c.choice, c.value);
        EXPECT_EQ(SetupChoices[c.choice].selected, c.without) << c.choice;
        g_record.addons = {c.addon};
        Choose(c.choice, c.value);
        EXPECT_EQ(SetupChoices[c.choice].selected, c.value) << c.choice;
    }
}

TEST_F(SetupSettingsTest, ScalerAppliesAtOnceAndIsWritten)
{
    // The handler sets the graphics mode at once, with exactly one reinit, before anything is
    // saved.
    Choose(CHOICE_SCALER, 5);
    ASSERT_EQ(g_record.reinits.size(), 1u);
    EXPECT_EQ(g_record.reinits[0].flags, GFX_SCALER_HQ);
    EXPECT_EQ(GfxFlags, GFX_SCALER_HQ);
    Choose(CHOICE_SCALER, 1);
    // The new scaler replaces the old flag: with both bits set, this equality would fail.
    EXPECT_EQ(GfxFlags, GFX_BILINEAR);
    SetupChoicesToSettings();
    EXPECT_NE(ConfigFile("vrn.cfg").find("scaler = STRING:bilinear"), std::string::npos);
    RestartFromFiles();
}

TEST_F(SetupSettingsTest, SameGraphicsValueDoesNothing)
{
    SetupChoices[CHOICE_SCALER].selected = 0;
    // The second argument is the old value; it equals the selected 0, so no reinit may follow.
    ApplyGraphicsChoice(&SetupChoices[CHOICE_SCALER], 0);
    EXPECT_TRUE(g_record.reinits.empty());
}

TEST_F(SetupSettingsTest, WindowScaleInExclusiveFullscreenLeavesAndReentersIt)
{
    // The scale cannot change the exclusive mode in place, so two reinits are expected: one into a
    // plain window at the new size, then one back to fullscreen at 1024x768.
    GfxFlags = GFX_FULLSCREEN_EXCLUSIVE;
    WindowWidth = 1024;
    WindowHeight = 768;
    SetupChoices[CHOICE_WINDOW_SCALE].selected = 2;
    ApplyGraphicsChoice(&SetupChoices[CHOICE_WINDOW_SCALE], 1);
    ASSERT_EQ(g_record.reinits.size(), 2u);
    EXPECT_EQ(g_record.reinits[0].flags, 0u);
    // Scale 2 means three times 320x240, so 960x720.
    EXPECT_EQ(g_record.reinits[0].width, 960);
    EXPECT_EQ(g_record.reinits[0].height, 720);
    EXPECT_EQ(g_record.reinits[1].flags, GFX_FULLSCREEN_EXCLUSIVE);
    EXPECT_EQ(g_record.reinits[1].width, 1024);
    EXPECT_STREQ(SetupTextEntries[1].value, "960x720");
    // The window size is global and would otherwise carry over into later tests.
    WindowWidth = WindowHeight = 0;
}

TEST_F(SetupSettingsTest, WindowScaleFiveIsAtMost1400LinesHigh)
{
    WindowType = 2;  // the 240-line look
    ResolutionFactor = 0;
    // The aspect ratio is left free so that the height can be cut without the width following it.
    g_optKeepAspectRatio = 0;
    SetupChoices[CHOICE_WINDOW_SCALE].selected = 5;
    ApplyGraphicsChoice(&SetupChoices[CHOICE_WINDOW_SCALE], 0);
    ASSERT_FALSE(g_record.reinits.empty());
    // Scale 5 is six times 320x240: 1920x1440. The width stays, and the height is cut to 1400.
    EXPECT_EQ(g_record.reinits.back().width, 1920);
    EXPECT_EQ(g_record.reinits.back().height, 1400);
    WindowWidth = WindowHeight = 0;
}

TEST_F(SetupSettingsTest, CustomResolutionIsClampedAndKeptAt4To3)
{
    // Widths are held to 320 to 1920 and heights to 200 to 1440. With the aspect kept, the side
    // that is too short grows: 1920x1400 becomes 1920x1440, and 400x900 becomes 1200x900. Text
    // that is no size falls back to the requested 640x480.
    const struct {
        int keepAspect;
        const char* typed;
        const char* shown;
    } cases[] = {{0, "5000x100", "1920x200"}, {1, "1920x1400", "1920x1440"}, {0, "800x600", "800x600"},
                 {0, "wide", "640x480"},      {1, "400x900", "1200x900"},    {0, "10x10000", "320x1440"}};
    for (const auto& c : cases) {
        g_optKeepAspectRatio = c.keepAspect;
        // Set again for each case, because the fallback for unreadable text is taken from these
        // and an earlier case may have moved them.
        g_requestedWindowWidth = 640;
        g_requestedWindowHeight = 480;
        std::snprintf(SetupTextEntries[1].value, sizeof SetupTextEntries[1].value, "%s", c.typed);
        ApplyCustomResolution(&SetupTextEntries[1]);
        EXPECT_STREQ(SetupTextEntries[1].value, c.shown) << c.typed;
    }
}

// A typed resolution makes the window scale Custom, so that the next start
// opens the window at that size and not at the scale's own.
TEST_F(SetupSettingsTest, TypedResolutionIsTheWindowSizeAtTheNextStart)
{
    g_optKeepAspectRatio = 0;
    ThroughMenu([&] {
        Choose(CHOICE_WINDOW_SCALE, 1);  // 2x: 640x480
        // The size is typed after a scale was chosen, so 800x600 has to win over that scale's
        // 640x480.
        std::snprintf(SetupTextEntries[1].value, sizeof SetupTextEntries[1].value, "%s", "800x600");
        ApplyCustomResolution(&SetupTextEntries[1]);
        EXPECT_EQ(SetupChoices[CHOICE_WINDOW_SCALE].selected, 6);
        EXPECT_EQ(SetupChoices[CHOICE_WINDOW_SCALE].highlighted, 6);
    });
    RestartFromFiles();
    EXPECT_EQ(g_optLoresBlowupScale, 6);
    // Loads the files once more into a fresh option set, to work out the window size the way a
    // start would.
    OptionSet options;
    SetOptionDefaults(options);
    InstallResourceConfigSource();
    LoadConfiguration(options, g_configDir);
    ConfigSource_install(nullptr);
    // With scale 6 the size comes from the saved width and height; any other outcome here would
    // mean the typed size was lost.
    const ScreenSize size = RequestedWindowSize(options[OptSlot::LoresBlowup].value, 2, {320, 240},
                                                options.resWidth, options.resHeight);
    EXPECT_EQ(size.width, 800);
    EXPECT_EQ(size.height, 600);
    // The menu opened again shows the custom scale.
    SettingsToSetupChoices();
    EXPECT_EQ(SetupChoices[CHOICE_WINDOW_SCALE].selected, 6);
}

TEST_F(SetupSettingsTest, ResolutionChangeReloadsAtTheNewSize)
{
    // Sets the starting point: twice the size and look 2, with no reload asked for. Only the
    // second trip is the one under test.
    ThroughMenu([] { SetupChoices[CHOICE_WINDOW_SCALE].selected = 1; SetupChoices[CHOICE_WINDOW_TYPE].selected = 2; });
    ASSERT_FALSE(g_reloadPending);
    WindowType = 0;  // the DOS look was on: going to the edition look reloads
    // Drops the steps of the first trip, so that the order below covers the second alone.
    g_record.steps.clear();
    ThroughMenu([] { SetupChoices[CHOICE_WINDOW_TYPE].selected = 2; });
    ASSERT_TRUE(g_reloadPending);
    EXPECT_EQ(ScreenHeight, 240);
    ASSERT_FALSE(g_record.reinits.empty());
    EXPECT_EQ(g_record.reinits.back().height, 480);  // (scale 1 + 1) x 240
    EXPECT_NE(ConfigFile("vrn.cfg").find("resheight = INT32:480"), std::string::npos);
    // The video player stops before the mode changes and starts on the new
    // screen; the fades are at their ends before the change.
    const std::vector<std::string> order = {"stop video", "finish fades", "reinit", "start video"};
    // The whole list is compared, so a repeated or extra step fails as well as a wrong order.
    EXPECT_EQ(g_record.steps, order);
}

// Gamma.

TEST_F(SetupSettingsTest, GammaScaleRunsFromTheMinimumToTheMaximum)
{
    EXPECT_NEAR(GammaAt(0), 0.4, 1e-9);
    EXPECT_NEAR(GammaAt(100), 2.5, 1e-9);
    // Each position must give a higher gamma than the one before; otherwise two positions could
    // share a value and the way back from gamma to position would not be unique.
    for (int v = 1; v <= 100; ++v)
        EXPECT_GT(GammaAt(v), GammaAt(v - 1));
    for (int v : {0, 17, 50, 99})
        EXPECT_EQ(GammaPosition(GammaAt(v)), v);
}

TEST_F(SetupSettingsTest, AligningTheRangePutsGammaOneOnAStep)
{
    for (int which : {0, 1}) {
        // Aligning changes the global range, so each round starts from the default one.
        g_gammaRange = GammaRange{};
        AdjustGammaRange(which);
        const int step = GammaPosition(1.0);
        // Exact equality is meant: a gamma of 1.0 must fall on a step and not just near it, so
        // that a slider showing it stands for no correction.
        EXPECT_EQ(GammaAt(step), 1.0) << which;
    }
    g_gammaRange = GammaRange{};
    // The default maximum is 2.5, so 3.0 does not fit until the range grows. After that, 1.0 must
    // still lie on a step.
    FitGammaRange(3.0);  // beyond the maximum: the range grows to hold it
    EXPECT_GE(g_gammaRange.maximum, 3.0);
    EXPECT_EQ(GammaAt(GammaPosition(1.0)), 1.0);
}

TEST_F(SetupSettingsTest, GammaSliderSetsTheWindowGamma)
{
    SettingsToSetupChoices();
    WidgetSlider& slider = SetupSliders[SLIDER_GAMMA];
    const int start = slider.value;
    EXPECT_EQ(GammaAt(start), 1.0);
    // The handler returns 1 for an event it used and 0 for one it did not, like the select event
    // below. One step right moves the slider by 1 and sets the gamma once.
    EXPECT_EQ(GammaSliderHandleEvent(&slider.header, WIDGET_EVENT_RIGHT), 1);
    EXPECT_EQ(slider.value, start + 1);
    ASSERT_EQ(g_record.gammas.size(), 1u);
    EXPECT_GT(g_record.gammas[0], 1.0f);
    EXPECT_EQ(GammaSliderHandleEvent(&slider.header, WIDGET_EVENT_SELECT), 0);
    SetupChoicesToSettings();
    RestartFromFiles();
    // Read back as thousandths.
    EXPECT_GT(g_optGamma, 0.0f);
    EXPECT_NE(ConfigFile("vrn.cfg").find("gamma = INT32:"), std::string::npos);
}

TEST_F(SetupSettingsTest, GammaOnADisplayWithoutGammaStaysAndSaysSo)
{
    SettingsToSetupChoices();
    g_record.gammaWorks = false;
    WidgetSlider& slider = SetupSliders[SLIDER_GAMMA];
    const int start = slider.value;
    LogCapture log;
    // The event counts as handled even though the display refused it. The slider returns to its
    // old place and its help text says why.
    EXPECT_EQ(GammaSliderHandleEvent(&slider.header, WIDGET_EVENT_RIGHT), 1);
    EXPECT_EQ(slider.value, start);
    EXPECT_STREQ(slider.tooltip[0], kGammaUnavailableHelp);
    EXPECT_TRUE(log.contains("Unable to set gamma correction"));
    // Forced onto the slider anyway, the gamma is not written.
    slider.value = start + 10;
    SetupChoicesToSettings();
    EXPECT_EQ(g_optGamma, 1.0f);
    EXPECT_EQ(ConfigFile("vrn.cfg").find("gamma"), std::string::npos);
}

// Files.

TEST_F(SetupSettingsTest, KilledWriterNeverLeavesABrokenFile)
{
    // A child writes the settings again and again, switching a value; it is
    // killed at a moment of its own choosing. The file is always whole: one
    // of the two versions, never a mix or a cut.
    // Both keys the child switches are in the file from the start: every
    // whole version has the same lines.
    ThroughMenu([] {
        SetupChoices[35].selected = 1;
        SetupChoices[32].selected = 1;
    });
    const std::string before = ConfigFile("brimhold.cfg");
    ASSERT_NE(before.find("nebulae = BOOLEAN:true"), std::string::npos);
    ASSERT_NE(before.find("skipIntro = BOOLEAN:true"), std::string::npos);
    for (int round = 0; round < 5; ++round) {
        // The child tells when its first file is written, so that a loaded
        // machine cannot kill it before it has written anything.
        int written[2];
        // The child writes one byte here after its first save, and the parent's read waits for it.
        ASSERT_EQ(pipe(written), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(written[0]);
            // The loop has no way out but _exit or the kill, so the child never returns into the
            // test runner it was forked from.
            for (int i = 0;; ++i) {
                SetupSettings s;
                ReadCurrentSettings(&s);
                // The two values run through their four combinations: 0 and 0, 1 and 0, 0 and 1, 1
                // and 1. Neighbouring writes therefore always differ.
                s.choice[35] = i % 2;
                s.choice[32] = (i / 2) % 2;
                ApplyAndSaveSettings(&s);
                if (i == 0 && (write(written[1], "w", 1) != 1 || close(written[1]) != 0))
                    _exit(1);
            }
        }
        // The parent must close its own writing end: if the child died early, the read would then
        // return 0 and fail the test instead of waiting for ever.
        close(written[1]);
        char c = 0;
        ASSERT_EQ(read(written[0], &c, 1), 1);
        close(written[0]);
        // The delays are 20, 33, 46, 59 and 72 milliseconds, so that the kills land at different
        // points of the writing.
        std::this_thread::sleep_for(std::chrono::milliseconds(20 + 13 * round));
        kill(child, SIGKILL);
        int status = 0;
        // Waits until the child is really gone, so that the file can no longer change while it is
        // read.
        waitpid(child, &status, 0);
        const std::string after = ConfigFile("brimhold.cfg");
        ASSERT_FALSE(after.empty());
        // A file cut in the middle of its last line would not end in a newline.
        EXPECT_EQ(after.back(), '\n');
        EXPECT_NE(after.find("nebulae = BOOLEAN:"), std::string::npos) << after;
        EXPECT_NE(after.find("deadZoneRightP2 = INT32:"), std::string::npos) << after;
        EXPECT_NE(after.find("skipIntro = BOOLEAN:"), std::string::npos) << after;
        // Exactly as many lines as a whole file.
        EXPECT_EQ(std::count(after.begin(), after.end(), '\n'), std::count(before.begin(), before.end(), '\n'))
            << after;
    }
}

}  // namespace

}  // namespace setup_settings_test
