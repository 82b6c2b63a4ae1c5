// The setup settings: reading the live options into the record, the record
// into the widgets and back, applying and saving what changed, and the
// settings the widgets apply at once.
#include "game/menus/setup_settings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "core/content/content_dirs.h"
#include "core/resources/resource_index.h"
#include "core/resources/resource_types.h"
#include "core/runtime/log.h"
#include "core/startup/screen_setup.h"
#include "core/startup/startup_globals.h"
#include "core/startup/startup_services.h"
#include "game/menus/setup_gamma.h"
#include "game/menus/setup_widgets.h"
#include "game/menus/slide_shows.h"
#include "graphics/frames/palette_transform.h"
#include "graphics/queue/draw_queue.h"
#include "graphics/text/text_run.h"
#include "graphics/video/video_driver.h"
#include "graphics/widgets/widget.h"
#include "media/input/key_config.h"
#include "media/sound/music_speech.h"
#include "media/video/video_player.h"

// Set by ApplyAndSaveSettings for a new audio driver or quality; nothing here clears it.
bool g_restartRequested = false;

namespace {

// The window scale that keeps the configured (typed) window size.
constexpr int32_t kCustomWindowScale = 6;

// How a plain choice maps to its option and key.
enum class Kind : uint8_t {
    Bool,  // option = choice; BOOLEAN key, true for choice 1
    Look,  // option 1 for choice 1, 2 for choice 0; BOOLEAN key, true for choice 1
    Int,   // option = choice; INT32 key
};

// When applying a change does more than set the option and its key.
enum class Effect : uint8_t { None, Reload, MainMenuMusic };

// One row ties a widget choice to its option variable and its key. The choice number indexes both
// SetupChoices and SetupSettings::choice, and the prefix of the key decides which file the value
// is saved in (see SaveSettingsFiles).
struct PlainSetting {
    int choice;
    const char* key;
    Kind kind;
    int32_t* option;
    Effect effect;
};

// Step 4 of applying (sound), in its order.
const PlainSetting kSoundSettings[] = {
    {14, "config.positionalsfx", Kind::Bool, &g_optPositionalSfx, Effect::Reload},
    {9, "config.3domusic", Kind::Bool, &g_opt3doMusic, Effect::Reload},
    {21, "config.remixmusic", Kind::Bool, &g_optRemixMusic, Effect::Reload},
    {47, "qz.dellaMusic", Kind::Bool, &g_optDellaMusic, Effect::Reload},
    {46, "qz.spaceMusic", Kind::Int, &g_optSpaceMusic, Effect::Reload},
    {34, "qz.mainMenuMusic", Kind::Bool, &g_optMainMenuMusic, Effect::MainMenuMusic},
    {80, "qz.musicResume", Kind::Int, &g_optMusicResume, Effect::None},
    {22, "config.speech", Kind::Bool, &g_optSpeech, Effect::Reload},
};

// Step 7 (display and game options) and step 10 (cheats).
const PlainSetting kOptionSettings[] = {
    {8, "config.subtitles", Kind::Bool, &g_optSubtitles, Effect::None},
    {11, "config.3domovies", Kind::Look, &g_opt3doMovies, Effect::None},
    {17, "config.pulseshield", Kind::Look, &g_optPulseShield, Effect::None},
    {7, "config.smoothscroll", Kind::Look, &g_optSmoothScroll, Effect::None},
    {5, "config.textgradients", Kind::Look, &g_optTextGradients, Effect::None},
    {4, "config.textmenu", Kind::Look, &g_optTextMenu, Effect::None},
    {6, "config.iconicscan", Kind::Int, &g_optIconicScan, Effect::None},
    {78, "qz.advancedAutoPilot", Kind::Bool, &g_optAdvancedAutoPilot, Effect::None},
    {30, "qz.autoButtons", Kind::Bool, &g_optAutoButtons, Effect::None},
    {127, "qz.captainNames", Kind::Bool, &g_optCaptainNames, Effect::None},
    {45, "qz.customBorder", Kind::Bool, &g_optCustomBorder, Effect::None},
    {128, "qz.dosMenus", Kind::Bool, &g_optDosMenus, Effect::None},
    {54, "qz.extended", Kind::Bool, &g_optExtended, Effect::None},
    {86, "qz.fleetPointSys", Kind::Bool, &g_optFleetPointSys, Effect::None},
    {56, "qz.gameOver", Kind::Bool, &g_optGameOver, Effect::None},
    {44, "qz.hazardColors", Kind::Bool, &g_optHazardColors, Effect::None},
    {67, "qz.hyperStars", Kind::Bool, &g_optHyperStars, Effect::None},
    {79, "qz.meleeToolTips", Kind::Bool, &g_optMeleeToolTips, Effect::None},
    {35, "qz.nebulae", Kind::Bool, &g_optNebulae, Effect::None},
    {65, "qz.nonStopOscill", Kind::Bool, &g_optNonStopOscill, Effect::None},
    {36, "qz.orbitingPlanets", Kind::Bool, &g_optOrbitingPlanets, Effect::None},
    {40, "qz.partialPickup", Kind::Bool, &g_optPartialPickup, Effect::None},
    {69, "qz.planetTexture", Kind::Bool, &g_optPlanetTexture, Effect::None},
    {58, "qz.plimCompFont", Kind::Bool, &g_optPlimCompFont, Effect::None},
    {84, "qz.scatterElements", Kind::Bool, &g_optScatterElements, Effect::None},
    {57, "qz.shipDirectionIP", Kind::Bool, &g_optShipDirectionIP, Effect::None},
    {125, "qz.shipSeed", Kind::Bool, &g_optShipSeed, Effect::None},
    {126, "qz.shipStore", Kind::Bool, &g_optShipStore, Effect::None},
    {85, "qz.showUpgrades", Kind::Bool, &g_optShowUpgrades, Effect::None},
    {74, "qz.showVisitedStars", Kind::Bool, &g_optShowVisitedStars, Effect::None},
    {32, "qz.skipIntro", Kind::Bool, &g_optSkipIntro, Effect::None},
    {77, "qz.slaughterMode", Kind::Bool, &g_optSlaughterMode, Effect::None},
    {60, "qz.smartAutoPilot", Kind::Bool, &g_optSmartAutoPilot, Effect::None},
    {41, "qz.submenu", Kind::Bool, &g_optSubmenu, Effect::None},
    {37, "qz.texturedPlanets", Kind::Bool, &g_optTexturedPlanets, Effect::None},
    {75, "qz.unscaledStarSystem", Kind::Bool, &g_optUnscaledStarSystem, Effect::None},
    {48, "qz.wholeFuel", Kind::Bool, &g_optWholeFuel, Effect::None},
    {70, "qz.flagshipColor", Kind::Look, &g_optFlagshipColor, Effect::None},
    {129, "qz.hyperSpaceColor", Kind::Look, &g_optHyperSpaceColor, Effect::None},
    {51, "qz.landerHold", Kind::Look, &g_optLanderHold, Effect::None},
    {68, "qz.landerStyle", Kind::Look, &g_optLanderStyle, Effect::None},
    {62, "qz.planetStyle", Kind::Look, &g_optPlanetStyle, Effect::None},
    {64, "qz.scanStyle", Kind::Look, &g_optScanStyle, Effect::None},
    {66, "qz.scopeStyle", Kind::Look, &g_optScopeStyle, Effect::None},
    {52, "qz.scrTransition", Kind::Look, &g_optScrTransition, Effect::None},
    {61, "qz.tintPlanSphere", Kind::Look, &g_optTintPlanSphere, Effect::None},
    {59, "qz.controllerType", Kind::Int, &g_optControllerType, Effect::None},
    {38, "qz.dateFormat", Kind::Int, &g_optDateFormat, Effect::None},
    {53, "qz.difficulty", Kind::Int, &g_optDifficulty, Effect::None},
    {49, "qz.dirJoyP1", Kind::Int, &g_optDirJoystick[0], Effect::None},
    {130, "qz.dirJoyP2", Kind::Int, &g_optDirJoystick[1], Effect::None},
    {33, "qz.fuelRange", Kind::Int, &g_optFuelRange, Effect::None},
    {55, "qz.nomad", Kind::Int, &g_optNomad, Effect::None},
    {82, "qz.seedType", Kind::Int, &g_optSeedType, Effect::None},
    {83, "qz.sphereColors", Kind::Int, &g_optSphereColors, Effect::None},
    {76, "qz.sphereType", Kind::Int, &g_optSphereType, Effect::None},
    {63, "qz.starBackground", Kind::Int, &g_optStarBackground, Effect::None},
};

const PlainSetting kCheatSettings[] = {
    {27, "cheat.bubbleWarp", Kind::Bool, &g_optBubbleWarp, Effect::None},
    {72, "cheat.deCleansing", Kind::Bool, &g_optDeCleansing, Effect::None},
    {29, "cheat.headStart", Kind::Bool, &g_optHeadStart, Effect::None},
    {43, "cheat.infiniteCredits", Kind::Bool, &g_optInfiniteCredits, Effect::None},
    {39, "cheat.infiniteFuel", Kind::Bool, &g_optInfiniteFuel, Effect::None},
    {31, "cheat.infiniteRU", Kind::Bool, &g_optInfiniteRU, Effect::None},
    {73, "cheat.meleeObstacles", Kind::Bool, &g_optMeleeObstacles, Effect::None},
    {71, "cheat.noHQEncounters", Kind::Bool, &g_optNoHQEncounters, Effect::None},
    {24, "cheat.temuStahp", Kind::Bool, &g_optTemuStahp, Effect::None},
    {28, "cheat.unlockShips", Kind::Bool, &g_optUnlockShips, Effect::None},
    {25, "cheat.godModes", Kind::Int, &g_optGodModes, Effect::None},
    {26, "cheat.timeDilation", Kind::Int, &g_optTimeDilation, Effect::None},
};

// For a Look row an option other than 1 reads as choice 0, so 2 and 0 look the same in the menu.
int32_t ChoiceOf(const PlainSetting& p)
{
    if (p.kind == Kind::Look)
        return *p.option == 1 ? 1 : 0;
    return *p.option;
}

// Inverse of ChoiceOf for the values the menu writes: choice 0 becomes option 2, which ChoiceOf
// reads back as 0.
int32_t OptionOf(const PlainSetting& p, int32_t choice)
{
    if (p.kind == Kind::Look)
        return choice == 1 ? 1 : 2;
    return choice;
}

// Stores the choice and not the option: a Look row whose option becomes 2 is saved as false.
void WriteKey(const PlainSetting& p, int32_t choice)
{
    if (p.kind == Kind::Int)
        Res_putInt(p.key, choice);
    else
        Res_putBool(p.key, choice == 1);
}

// Applies a table; true when a row with the reload effect changed.
bool ApplyTable(const PlainSetting* rows, size_t n, const SetupSettings& s)
{
    bool reload = false;
    for (size_t i = 0; i < n; ++i) {
        const PlainSetting& p = rows[i];
        const int32_t choice = s.choice[p.choice];
        // Compared as choices, so a Look option holding 0 is not rewritten to 2 while the player
        // leaves the choice at 0. An unchanged row writes no key.
        if (choice == ChoiceOf(p))
            continue;
        *p.option = OptionOf(p, choice);
        WriteKey(p, choice);
        if (p.effect == Effect::Reload)
            reload = true;
        // The music starts or stops at once. The option is already set by now, so a callback that
        // reads it sees the new value.
        if (p.effect == Effect::MainMenuMusic) {
            const SetupPlatform& pl = SetupPlatform_current();
            if (choice && pl.startMainMenuMusic)
                pl.startMainMenuMusic();
            else if (!choice && pl.stopMainMenuMusic)
                pl.stopMainMenuMusic();
        }
    }
    return reload;
}

void ReadTable(const PlainSetting* rows, size_t n, SetupSettings* s)
{
    for (size_t i = 0; i < n; ++i)
        s->choice[rows[i].choice] = ChoiceOf(rows[i]);
}

// Remembered at the last read or save: written only when they changed.
struct Remembered {
    bool valid = false;
    // These are menu positions as FillFromLive computes them and not option values: for audio
    // driver option 0 the number kept is 1.
    int32_t smoothMelee = 0, audioDriver = 0, audioQuality = 0;
    int32_t musicVolume = 0, sfxVolume = 0, speechVolume = 0;
};
Remembered g_remembered;

int VolumePercent(float scale)
{
    // Cuts to a whole percentage, then rounds to the nearest 5: 72 gives 74 / 5 * 5 = 70, and 73
    // gives 75 / 5 * 5 = 75. A live volume between the steps therefore shows as a neighbouring
    // step.
    const int v = static_cast<int>(scale * 100.0f);
    return (v + 2) / 5 * 5;
}

int32_t ScalerChoice(uint32_t flags)
{
    // The first flag found wins when several are set. The numbers returned are the indices of
    // kScalerBits and kScalerNames.
    if (flags & GFX_BILINEAR) return 1;
    if (flags & GFX_SCALER_BIADAPT) return 2;
    if (flags & GFX_SCALER_BIADV) return 3;
    if (flags & GFX_SCALER_TRISCAN) return 4;
    if (flags & GFX_SCALER_HQ) return 5;
    return 0;
}

// Index 0 sets no bit and means no scaler. The order must match ScalerChoice and kScalerNames, or
// the menu would show a different scaler from the one it applied.
constexpr uint32_t kScalerBits[6] = {0, GFX_BILINEAR, GFX_SCALER_BIADAPT, GFX_SCALER_BIADV, GFX_SCALER_TRISCAN,
                                     GFX_SCALER_HQ};
constexpr const char* kScalerNames[6] = {"no", "bilinear", "biadapt", "biadv", "triscan", "hq"};

bool AddonAvailable(const char* name)
{
    const SetupPlatform& p = SetupPlatform_current();
    // Without a callback an add-on counts as missing, and choices that need one fall back.
    return p.isAddonAvailable && p.isAddonAvailable(name);
}

bool LookAddonAvailable(int windowType, bool hd)
{
    if (windowType == 0)
        return AddonAvailable(hd ? "dos-mode-hd" : "dos-mode-sd");
    if (windowType == 1)
        return AddonAvailable(hd ? "3do-mode-hd" : "3do-mode-sd");
    return true;
}

// Lines of the unscaled screen. The screen height and the heights of the fixed window scales are
// computed from it.
int LineCount(int windowType) { return windowType == 0 ? 200 : 240; }

// The default platform calls.
void QueueReinit(int driver, uint32_t flags, int width, int height)
{
    KMX_QueueReinitVideo(driver, flags, width, height);
}
bool WindowGamma(float gamma)
{
    // Reports a refusal when the startup services offer no gamma call, so the callers keep the old
    // gamma.
    const auto set = StartupServices_current().setWindowGamma;
    return set && set(gamma);
}
void NoFade(uint32_t) {}
void WaitQueue(void) { KMX_QueueSignalAndWait(); }

void StartVideoPlayer(void) { InitVideoPlayer(); }

// The values are positional and must follow the member order of SetupPlatform. The null entries
// are hooks without a default, which is why the code tests a hook before calling it; RunSetupMenu
// supplies playTestSound when none is installed.
const SetupPlatform kDefaultPlatform = {QueueReinit, WindowGamma,      IsAddonAvailable, NoFade,
                                        WaitQueue,   nullptr,          nullptr,          nullptr,
                                        FinishFadesAndTransforms, UninitVideoPlayer, StartVideoPlayer};
// The table in force. It is a copy, so the one given to SetupPlatform_install need not outlive the
// call.
SetupPlatform g_platform = kDefaultPlatform;

// The live window size the graphics choices work from.
struct VideoState {
    int driver;
    uint32_t flags;
    // The requested size, before the aspect correction that KeepAspect makes for the driver.
    int width, height;
};

VideoState LiveVideo(void) { return {KMX_VideoDriver, GfxFlags, g_requestedWindowWidth, g_requestedWindowHeight}; }

ScreenSize KeepAspect(ScreenSize s) { return AspectCorrectedSize(s, g_optKeepAspectRatio != 0); }

void ShowResolutionText(void)
{
    std::snprintf(SetupTextEntries[1].value, sizeof SetupTextEntries[1].value, "%dx%d", g_requestedWindowWidth,
                  g_requestedWindowHeight);
}

// Makes the working video state live: only the input is flushed when
// nothing differs.
void CommitVideo(const VideoState& v)
{
    // Has to be read before the two assignments below: they change what LiveVideo returns, and a
    // new size would then look like no change.
    const VideoState live = LiveVideo();
    g_requestedWindowWidth = v.width;
    g_requestedWindowHeight = v.height;
    if (v.driver == live.driver && v.flags == live.flags && v.width == live.width && v.height == live.height)
        return;
    // The globals are set before the queued call, and also without a hook, so that the next
    // LiveVideo starts from the new state.
    GfxFlags = v.flags;
    KMX_VideoDriver = v.driver;
    if (g_platform.queueReinitVideo) {
        const ScreenSize s = KeepAspect({v.width, v.height});
        g_platform.queueReinitVideo(v.driver, v.flags, s.width, s.height);
    }
}

void SaveSettingsFiles(void);
void PrepareReload(void);

}  // namespace

// A null pointer brings the defaults back.
void SetupPlatform_install(const SetupPlatform* platform) { g_platform = platform ? *platform : kDefaultPlatform; }
const SetupPlatform& SetupPlatform_current(void) { return g_platform; }

// After this the remembered values are 0, and an apply compares with those until
// ReadCurrentSettings runs again.
void ResetRememberedSettings(void) { g_remembered = Remembered{}; }

// Falls back to 16807 for seed type 0, a null text, a text that does not begin with a number and a
// number outside 3 to 2147483644. What follows the number is ignored: 123abc gives 123, while 2
// gives 16807.
int32_t CustomSeedFor(const char* text, int32_t seedType)
{
    if (seedType == 0 || !text)
        return 16807;
    char* end = nullptr;
    const long long n = std::strtoll(text, &end, 10);
    if (end == text || n < 3 || n > 2147483644)
        return 16807;
    return static_cast<int32_t>(n);
}

// The record from the live options, without touching the remembered values
// or the gamma range.
static void FillFromLive(SetupSettings* s)
{
    // Choices that nothing below fills stay 0, such as the control template, so the menu opens on
    // template 0.
    std::memset(s, 0, sizeof *s);
    int32_t* c = s->choice;
    c[CHOICE_HIGH_RES] = ResolutionFactor / 2;
    c[CHOICE_WINDOW_SCALE] = g_optLoresBlowupScale;
    c[CHOICE_SCALER] = ScalerChoice(GfxFlags);
    // With both fullscreen bits set the desktop one wins.
    c[CHOICE_FULLSCREEN] = (GfxFlags & GFX_FULLSCREEN_DESKTOP) ? 2 : (GfxFlags & GFX_FULLSCREEN_EXCLUSIVE) ? 1 : 0;
    c[CHOICE_SHOW_FPS] = (GfxFlags & GFX_SHOW_FPS) ? 1 : 0;
    c[CHOICE_SCANLINES] = (GfxFlags & GFX_SCANLINES) ? 1 : 0;
    c[CHOICE_KEEP_ASPECT] = g_optKeepAspectRatio ? 1 : 0;
    // The key config.alwaysgl is looked at only at the high resolution, with driver 1 or with a
    // window width other than 320 and 640; otherwise the choice is 1 whatever the key says.
    if (ResolutionFactor == 2 || KMX_VideoDriver == 1 || (g_requestedWindowWidth != 320 && g_requestedWindowWidth != 640))
        c[CHOICE_RENDERER] = Res_isBool("config.alwaysgl") && Res_getBool("config.alwaysgl") ? 1 : 0;
    else
        c[CHOICE_RENDERER] = 1;
    int32_t windowType = WindowType;
    const bool hd = ResolutionFactor == 2;
    // A type whose add-on is missing is shown as 2 while WindowType keeps its value. When the
    // record is applied, step 2 sees the difference, saves 2 and asks for a reload.
    if ((windowType == 0 || windowType == 1) && !LookAddonAvailable(windowType, hd))
        windowType = 2;
    c[CHOICE_WINDOW_TYPE] = windowType;
    // Undoes kIds in ApplyAndSaveSettings: options 1, 0 and 2 belong to choices 0, 1 and 2. An
    // unknown option shows as 0.
    c[CHOICE_AUDIO_DRIVER] = g_audioDriverOption == 0 ? 1 : g_audioDriverOption == 2 ? 2 : 0;
    // Undoes kFlags there: 4, 2 and 1 are choices 0, 1 and 2, and an unknown flag shows as medium.
    c[CHOICE_AUDIO_QUALITY] = g_audioQualityFlags == 1 ? 2 : g_audioQualityFlags == 4 ? 0 : 1;
    // Not a table row, because on is kept as 3 and not as 1.
    c[CHOICE_SMOOTH_MELEE] = g_optSmoothMelee != 0 ? 1 : 0;
    ReadTable(kSoundSettings, std::size(kSoundSettings), s);
    ReadTable(kOptionSettings, std::size(kOptionSettings), s);
    ReadTable(kCheatSettings, std::size(kCheatSettings), s);
    std::memcpy(s->startDevices, g_startDeviceOptions, sizeof s->startDevices);
    std::memcpy(s->startUpgrades, g_startUpgradeOptions, sizeof s->startUpgrades);
    s->musicVolume = VolumePercent(g_musicVolumeScale);
    s->sfxVolume = VolumePercent(g_effectsVolumeScale);
    s->speechVolume = VolumePercent(g_speechVolumeScale);
    s->nebulaVolume = g_optNebulaeVolume;
    // Whole percent, cut off: a live 8000 shows as 800000 / 32767 = 24. The order is left and
    // right of the first player, then left and right of the second, and the sliders follow it.
    s->deadZone[0] = g_optDeadZoneLeft[0] * 100 / 32767;
    s->deadZone[1] = g_optDeadZoneRight[0] * 100 / 32767;
    s->deadZone[2] = g_optDeadZoneLeft[1] * 100 / 32767;
    s->deadZone[3] = g_optDeadZoneRight[1] * 100 / 32767;
    s->gammaPosition = GammaPosition(g_optGamma);
}

// Meant for the opening of the menu: it also sets the baseline in g_remembered that
// ApplyAndSaveSettings compares with. The gamma range is fitted first, or the gamma position would
// be computed from the old range.
void ReadCurrentSettings(SetupSettings* s)
{
    FitGammaRange(g_optGamma);
    FillFromLive(s);
    const int32_t* c = s->choice;
    g_remembered.valid = true;
    g_remembered.smoothMelee = c[CHOICE_SMOOTH_MELEE];
    g_remembered.audioDriver = c[CHOICE_AUDIO_DRIVER];
    g_remembered.audioQuality = c[CHOICE_AUDIO_QUALITY];
    g_remembered.musicVolume = s->musicVolume;
    g_remembered.sfxVolume = s->sfxVolume;
    g_remembered.speechVolume = s->speechVolume;
}

void SettingsToSetupChoices(void)
{
    SetupSettings s;
    ReadCurrentSettings(&s);
    for (int i = 0; i < kSetupChoices; ++i)
        SetupChoices[i].selected = SetupChoices[i].highlighted = s.choice[i];
    // Comes after the loop over s.choice, so that the separate arrays of the start options have
    // the last word for these widgets.
    for (int i = 0; i < 25; ++i)
        SetupChoices[CHOICE_FIRST_DEVICE + i].selected = SetupChoices[CHOICE_FIRST_DEVICE + i].highlighted =
            s.startDevices[i];
    for (int i = 0; i < START_UPGRADE_OPTION_COUNT; ++i)
        SetupChoices[CHOICE_FIRST_UPGRADE + i].selected = SetupChoices[CHOICE_FIRST_UPGRADE + i].highlighted =
            s.startUpgrades[i];
    SetupSliders[SLIDER_MUSIC].value = s.musicVolume;
    SetupSliders[SLIDER_SFX].value = s.sfxVolume;
    SetupSliders[SLIDER_SPEECH].value = s.speechVolume;
    SetupSliders[SLIDER_GAMMA].value = s.gammaPosition;
    SetupSliders[SLIDER_NEBULA].value = s.nebulaVolume;
    for (int i = 0; i < 4; ++i)
        SetupSliders[SLIDER_DEADZONE_FIRST + i].value = s.deadZone[i];
    // The seed text is read back when the menu closes: it starts as the live
    // seed, so that leaving without a visit to the new-game screen keeps it.
    std::snprintf(SetupTextEntries[0].value, sizeof SetupTextEntries[0].value, "%d",
                  CustomSeedFor(std::to_string(g_optCustomSeed).c_str(), g_optSeedType));
}

void SetupChoicesToSettings(void)
{
    // The values remembered when the menu opened stay: a slider that applied
    // its volume at once is still a change to write.
    SetupSettings s;
    // ReadCurrentSettings would also refit the gamma range, and the position of the gamma slider
    // would then stand for another gamma than the player saw.
    FillFromLive(&s);
    for (int i = 0; i < kSetupChoices; ++i)
        s.choice[i] = SetupChoices[i].selected;
    for (int i = 0; i < 25; ++i)
        s.startDevices[i] = SetupChoices[CHOICE_FIRST_DEVICE + i].selected;
    for (int i = 0; i < START_UPGRADE_OPTION_COUNT; ++i)
        s.startUpgrades[i] = SetupChoices[CHOICE_FIRST_UPGRADE + i].selected;
    s.musicVolume = SetupSliders[SLIDER_MUSIC].value;
    s.sfxVolume = SetupSliders[SLIDER_SFX].value;
    s.speechVolume = SetupSliders[SLIDER_SPEECH].value;
    s.gammaPosition = SetupSliders[SLIDER_GAMMA].value;
    s.nebulaVolume = SetupSliders[SLIDER_NEBULA].value;
    for (int i = 0; i < 4; ++i)
        s.deadZone[i] = SetupSliders[SLIDER_DEADZONE_FIRST + i].value;
    // The seed is read straight from SetupTextEntries[0] in there, so the widgets must still
    // exist.
    ApplyAndSaveSettings(&s);
}

// Compares the record with the live state and changes what differs, then writes the files. Steps
// depend on earlier ones: the window type on the new resolution, the difficulty and the seed on
// the option table. The record is not const because its window type may be corrected on the way.
// ReadCurrentSettings must have run before, since the audio choices, the volumes and smooth melee
// are compared with g_remembered.
void ApplyAndSaveSettings(SetupSettings* s)
{
    int32_t* c = s->choice;
    // 1. Resolution.
    const int factor = 2 * c[CHOICE_HIGH_RES];
    if (factor != ResolutionFactor) {
        Res_putInt("config.resolutionfactor", factor);
        g_reloadPending = true;
        if (g_platform.fadeToBlack)
            g_platform.fadeToBlack(420);
        ResolutionFactor = factor;
        // Checked against the new resolution: an add-on present for the old one may be missing for
        // the new, and the type then becomes 2.
        if ((c[CHOICE_WINDOW_TYPE] == 0 || c[CHOICE_WINDOW_TYPE] == 1) &&
            !LookAddonAvailable(c[CHOICE_WINDOW_TYPE], factor == 2))
            c[CHOICE_WINDOW_TYPE] = 2;
    }
    // 2. Window type.
    if (c[CHOICE_WINDOW_TYPE] != WindowType) {
        WindowType = c[CHOICE_WINDOW_TYPE];
        Res_putInt("qz.windowType", WindowType);
        g_reloadPending = true;
    }
    // 3. Gamma.
    const double gamma = GammaAt(s->gammaPosition);
    if (static_cast<float>(gamma) != g_optGamma) {
        // The option and its key change only after the display took the gamma, so a refused value
        // is not saved.
        if (g_platform.setWindowGamma && g_platform.setWindowGamma(static_cast<float>(gamma))) {
            g_optGamma = static_cast<float>(gamma);
            // Stored in thousandths, rounded: 1.25 becomes 1250.
            Res_putInt("config.gamma", static_cast<int>(gamma * 1000.0 + 0.5));
        } else {
            LogMessage(log_Warning, "Unable to set gamma correction: the display has no gamma.");
        }
    }
    // 4. Sound.
    if (ApplyTable(kSoundSettings, std::size(kSoundSettings), *s))
        g_reloadPending = true;
    // 5. Audio driver and quality: they take effect after a restart.
    if (c[CHOICE_AUDIO_DRIVER] != g_remembered.audioDriver) {
        static const char* const kNames[3] = {"none", "mixsdl", "openal"};
        static const int32_t kIds[3] = {1, 0, 2};
        // Keeps the index inside both tables. Choice 1 writes mixsdl and option 0, which
        // FillFromLive turns back into 1.
        const int i = std::clamp(c[CHOICE_AUDIO_DRIVER], 0, 2);
        Res_putString("config.audiodriver", kNames[i]);
        g_audioDriverOption = kIds[i];
        g_remembered.audioDriver = i;
        g_restartRequested = true;
    }
    if (c[CHOICE_AUDIO_QUALITY] != g_remembered.audioQuality) {
        static const char* const kNames[3] = {"low", "medium", "high"};
        static const int32_t kFlags[3] = {4, 2, 1};
        const int i = std::clamp(c[CHOICE_AUDIO_QUALITY], 0, 2);
        Res_putString("config.audioquality", kNames[i]);
        g_audioQualityFlags = kFlags[i];
        g_remembered.audioQuality = i;
        g_restartRequested = true;
    }
    // 6. Volumes.
    struct Volume {
        int32_t value;
        int32_t* remembered;
        const char* key;
        float* scale;
    } volumes[3] = {{s->sfxVolume, &g_remembered.sfxVolume, "config.sfxvol", &g_effectsVolumeScale},
                    {s->musicVolume, &g_remembered.musicVolume, "config.musicvol", &g_musicVolumeScale},
                    {s->speechVolume, &g_remembered.speechVolume, "config.speechvol", &g_speechVolumeScale}};
    for (Volume& v : volumes) {
        // Compared with the remembered value and not the live scale, which ApplyVolumeSlider may
        // already have changed. An untouched slider also keeps a live volume that the steps of 5
        // cannot show: 0.72 stays although the slider says 70.
        if (v.value == *v.remembered)
            continue;
        // The key holds the percentage and the scale the fraction: 85 and 0.85.
        Res_putInt(v.key, v.value);
        *v.scale = static_cast<float>(v.value) / 100.0f;
        *v.remembered = v.value;
    }
    // 7. Display and game options.
    if (c[CHOICE_SMOOTH_MELEE] != g_remembered.smoothMelee) {
        // On is stored as 3, while the key is a plain yes or no.
        g_optSmoothMelee = c[CHOICE_SMOOTH_MELEE] == 1 ? 3 : 0;
        Res_putBool("config.smoothmelee", c[CHOICE_SMOOTH_MELEE] == 1);
        g_remembered.smoothMelee = c[CHOICE_SMOOTH_MELEE];
    }
    // No row of this table has the reload effect, so the result can be dropped.
    ApplyTable(kOptionSettings, std::size(kOptionSettings), *s);
    if (s->nebulaVolume != g_optNebulaeVolume) {
        g_optNebulaeVolume = s->nebulaVolume;
        Res_putInt("qz.nebulaevol", s->nebulaVolume);
    }
    // Option 3 counts as 0 here. The line has to follow the table, which has just stored the new
    // difficulty option.
    g_difficulty = g_optDifficulty == 3 ? 0 : g_optDifficulty;
    // 8. Custom seed.
    const int32_t seed = CustomSeedFor(SetupTextEntries[0].value, g_optSeedType);
    // Worked out with the seed type just stored in step 7; for type 0 it is 16807 whatever the
    // text says.
    if (seed != g_optCustomSeed) {
        g_optCustomSeed = seed;
        Res_putInt("qz.customSeed", seed);
    }
    // 9. Dead zones and the key file's version, always. In safe mode the
    // live dead zones are the defaults, not the player's: only a moved
    // slider is written over the file's.
    int32_t* zones[4] = {&g_optDeadZoneLeft[0], &g_optDeadZoneRight[0], &g_optDeadZoneLeft[1],
                         &g_optDeadZoneRight[1]};
    static const char* const kZoneKeys[4] = {"qz.deadZoneLeftP1", "qz.deadZoneRightP1", "qz.deadZoneLeftP2",
                                             "qz.deadZoneRightP2"};
    for (int i = 0; i < 4; ++i) {
        // The percentage is coarser than the live value: an untouched slider
        // keeps the value exactly.
        const bool moved = s->deadZone[i] != *zones[i] * 100 / 32767;
        // An untouched slider leaves a live 8000, shown as 24, alone, where converting 24 back
        // would give 24 * 32767 / 100 = 7864.
        if (moved)
            *zones[i] = s->deadZone[i] * 32767 / 100;
        if (moved || g_configFilesRead)
            Res_putInt(kZoneKeys[i], *zones[i]);
    }
    Res_putString("keys.version", "0.8.5");
    // 10. Cheats.
    ApplyTable(kCheatSettings, std::size(kCheatSettings), *s);
    // 11. The start options have no key.
    std::memcpy(g_startDeviceOptions, s->startDevices, 25 * sizeof(int32_t));
    std::memcpy(g_startUpgradeOptions, s->startUpgrades, sizeof g_startUpgradeOptions);
    // 13. The new screen for the reload; its window height is a setting
    // too, so the files are written after it.
    if (g_reloadPending)
        PrepareReload();
    // 12. The files.
    SaveSettingsFiles();
}

namespace {

void SaveSettingsFiles(void)
{
    // Without a configuration directory the changes stay in memory.
    if (!g_configDir)
        return;
    // In safe mode the files were not read: the settings are written over
    // what the files hold, so that none the player kept there is lost.
    auto save = g_configFilesRead ? Res_saveIndex : Res_saveIndexOverFile;
    // The prefix picks the keys for a file, so a new setting needs a key that begins with one of
    // the three. The flight bindings have their own writer.
    save(g_configDir, "vrn.cfg", "config.", true);
    SaveKeyBindings(g_configDir, "flight.cfg");
    save(g_configDir, "brimhold.cfg", "qz.", true);
    save(g_configDir, "cheats.cfg", "cheat.", true);
}

// Changes the video mode in a fixed order: fade out, let the queued drawing finish and stop the
// video player, then compute the sizes, end the fades and queue the new mode. The player starts
// again after the queue has run, when the mode is in place.
void PrepareReload(void)
{
    if (g_platform.fadeToBlack)
        g_platform.fadeToBlack(420);
    if (g_platform.waitForDrawQueue)
        g_platform.waitForDrawQueue();
    if (g_platform.stopVideoPlayer)
        g_platform.stopVideoPlayer();
    ResetMenuScroll();
    const int lines = LineCount(WindowType);
    // Factor 2 gives 320 << 2 = 1280 by 960, or by 800 for window type 0.
    ScreenWidth = 320 << ResolutionFactor;
    ScreenHeight = lines << ResolutionFactor;
    ScreenSize size{g_requestedWindowWidth, g_requestedWindowHeight};
    // A fixed scale follows the line count of the new window type: scale 2 is 3 * 240 = 720 lines,
    // or 600 with 200. A custom size keeps its requested height.
    if (g_optLoresBlowupScale != kCustomWindowScale) {
        size.height = (g_optLoresBlowupScale + 1) * lines;
        g_requestedWindowHeight = size.height;
        Res_putInt("config.resheight", size.height);
    }
    size = KeepAspect(size);
    LogMessage(log_Debug, "ScreenWidth:%d, ScreenHeight:%d, Wactual:%d, Hactual:%d", ScreenWidth, ScreenHeight,
               size.width, size.height);
    if (g_platform.finishFades)
        g_platform.finishFades();
    if (g_platform.queueReinitVideo)
        g_platform.queueReinitVideo(KMX_VideoDriver, GfxFlags, size.width, size.height);
    // The player decodes for the screen the new mode made.
    if (g_platform.waitForDrawQueue)
        g_platform.waitForDrawQueue();
    if (g_platform.startVideoPlayer)
        g_platform.startVideoPlayer();
}

}  // namespace

// Handles the graphics choices that act at once. A change is first made on a working copy of the
// video state, which becomes live at the end; a choice without a case returns before anything is
// changed.
void ApplyGraphicsChoice(WidgetChoice* choice, int previous)
{
    const int value = choice->selected;
    if (value == previous)
        return;
    VideoState v = LiveVideo();
    const int n = choice->choiceId;
    bool reinitBeforeFullscreen = false;
    switch (n) {
    case CHOICE_RENDERER:
        if (v.driver != 1) {
            Res_putBool("config.alwaysgl", value != 0);
            Res_putBool("config.usegl", false);
            v.driver = 1;
        }
        break;
    case CHOICE_SCALER: {
        const int i = std::clamp(value, 0, 5);
        Res_putString("config.scaler", kScalerNames[i]);
        // The old scaler bits go first, so that the previous scaler does not stay set beside the
        // new one and win in ScalerChoice.
        v.flags = (v.flags & ~GFX_SOFTWARE_SCALERS & ~GFX_BILINEAR) | kScalerBits[i];
        break;
    }
    case CHOICE_SCANLINES:
        Res_putBool("config.scanlines", value != 0);
        v.flags = value ? v.flags | GFX_SCANLINES : v.flags & ~GFX_SCANLINES;
        break;
    case CHOICE_SHOW_FPS:
        Res_putBool("config.showfps", value != 0);
        v.flags = value ? v.flags | GFX_SHOW_FPS : v.flags & ~GFX_SHOW_FPS;
        break;
    case CHOICE_FULLSCREEN:
        Res_putInt("config.fullscreen", value);
        // Both bits are cleared first because the two fullscreen modes exclude each other; with
        // value 0 both stay off.
        v.flags &= ~(GFX_FULLSCREEN_EXCLUSIVE | GFX_FULLSCREEN_DESKTOP);
        if (value == 1)
            v.flags |= GFX_FULLSCREEN_EXCLUSIVE;
        else if (value == 2)
            v.flags |= GFX_FULLSCREEN_DESKTOP;
        break;
    case CHOICE_KEEP_ASPECT:
        g_optKeepAspectRatio = value != 0;
        Res_putBool("config.keepaspectratio", value != 0);
        break;
    case CHOICE_WINDOW_SCALE: {
        const int lines = LineCount(WindowType);
        // Scale 0 is the size of the screen itself, and scales 1 to 5 are multiples of 320: scale
        // 2 is 960 by 720 with 240 lines. The custom scale 6 matches neither branch and keeps the
        // live size.
        if (value == 0) {
            v.width = 320 << ResolutionFactor;
            v.height = lines << ResolutionFactor;
        } else if (value <= 5) {
            v.width = (value + 1) * 320;
            v.height = (value + 1) * lines;
        }
        // The scaled window is at most 1400 lines high (a typed resolution
        // may take 1440).
        constexpr int kMaxScaledWindowHeight = 1400;
        v.width = std::clamp(v.width, kMinWindowWidth, kMaxWindowWidth);
        v.height = std::clamp(v.height, kMinWindowHeight, kMaxScaledWindowHeight);
        if (value != g_optLoresBlowupScale) {
            g_optLoresBlowupScale = value;
            Res_putInt("config.loresBlowupScale", value);
        }
        Res_putInt("config.reswidth", v.width);
        Res_putInt("config.resheight", v.height);
        reinitBeforeFullscreen = (v.flags & GFX_FULLSCREEN_EXCLUSIVE) != 0;
        break;
    }
    default:
        return;
    }
    if (reinitBeforeFullscreen && g_platform.queueReinitVideo) {
        // The window takes its new size out of exclusive fullscreen, then
        // goes back into it.
        const VideoState live = LiveVideo();
        const ScreenSize s = KeepAspect({v.width, v.height});
        // The step out of fullscreen is left out when the size stays the same. The live size has
        // to be read before the requested size is overwritten below.
        if (v.width != live.width || v.height != live.height)
            g_platform.queueReinitVideo(v.driver, v.flags & ~GFX_FULLSCREEN_EXCLUSIVE, s.width, s.height);
        // CommitVideo is not used on this path. A new scale changes neither driver nor flags, so
        // the size is all there is to store.
        g_requestedWindowWidth = v.width;
        g_requestedWindowHeight = v.height;
        // Goes back with the size the window has now, or with the requested one while WindowWidth
        // or WindowHeight is 0.
        const ScreenSize w = KeepAspect({WindowWidth ? WindowWidth : v.width, WindowHeight ? WindowHeight : v.height});
        g_platform.queueReinitVideo(v.driver, v.flags, w.width, w.height);
    } else {
        CommitVideo(v);
    }
    ShowResolutionText();
}

// Takes a text such as 1280x960. A text without two numbers joined by an x leaves the video state
// alone and puts the current size back in the field.
int ApplyCustomResolution(WidgetTextEntry* entry)
{
    int w = 0, h = 0;
    if (std::sscanf(entry->value, "%dx%d", &w, &h) != 2) {
        ShowResolutionText();
        return 1;
    }
    VideoState v = LiveVideo();
    v.width = std::clamp(w, kMinWindowWidth, kMaxWindowWidth);
    v.height = std::clamp(h, kMinWindowHeight, kMaxWindowHeight);
    // Here the corrected size itself becomes the requested one, so the field and the keys hold the
    // size after the correction.
    const ScreenSize kept = KeepAspect({v.width, v.height});
    v.width = kept.width;
    v.height = kept.height;
    CommitVideo(v);
    ShowResolutionText();
    // A typed size is the custom window scale: the next start opens the
    // window at it, and the scale's own size no longer counts.
    WidgetChoice& scaleChoice = SetupChoices[CHOICE_WINDOW_SCALE];
    scaleChoice.selected = scaleChoice.highlighted = kCustomWindowScale;
    const int32_t scale = scaleChoice.selected;
    if (scale != g_optLoresBlowupScale) {
        g_optLoresBlowupScale = scale;
        Res_putInt("config.loresBlowupScale", scale);
    }
    Res_putInt("config.reswidth", v.width);
    Res_putInt("config.resheight", v.height);
    return 1;
}

// Puts a choice back when the add-on it needs is not available: to 0, or to 2 for the window type.
// Choices without a case keep their value.
void ValidateAddonChoice(WidgetChoice* choice, int /*previous*/)
{
    const int v = choice->selected;
    // Counts as high resolution when it is chosen in the menu or already live, because
    // ResolutionFactor follows the choice only when the settings are applied.
    const bool hd = SetupChoices[CHOICE_HIGH_RES].selected == 1 || ResolutionFactor == 2;
    switch (choice->choiceId) {
    case CHOICE_HIGH_RES:
        if (v == 1 && !AddonAvailable("qz-hd"))
            choice->selected = 0;
        break;
    case 9:
        if (v && !AddonAvailable("3domusic"))
            choice->selected = 0;
        break;
    case 21:
        if (v && !AddonAvailable("remix"))
            choice->selected = 0;
        break;
    case 47:
        if (v && !AddonAvailable("dellamort-remix-pack"))
            choice->selected = 0;
        break;
    case 46:
        if (v && !AddonAvailable("dellamort-remix-pack") && !AddonAvailable("SpaceMusic"))
            choice->selected = 0;
        break;
    case CHOICE_WINDOW_TYPE:
        if ((v == 0 || v == 1) && !LookAddonAvailable(v, hd))
            choice->selected = 2;
        break;
    default:
        break;
    }
    // The highlight has to follow a choice that was put back.
    choice->highlighted = choice->selected;
}

void SeedTypeChanged(WidgetChoice* choice, int /*previous*/)
{
    // Type 0 has one fixed seed, the same that CustomSeedFor returns for it; other types keep the
    // text.
    if (choice->selected != 0)
        return;
    g_optCustomSeed = 16807;
    std::snprintf(SetupTextEntries[0].value, sizeof SetupTextEntries[0].value, "16807");
}

int ValidateCustomSeedText(WidgetTextEntry* entry)
{
    // Shows the player the seed that will be used: 2 turns into 16807 and 0042 into 42. With seed
    // type 0 it is 16807.
    const int32_t seed = CustomSeedFor(entry->value, SetupChoices[CHOICE_SEED_TYPE].selected);
    std::snprintf(entry->value, sizeof entry->value, "%d", seed);
    return 1;
}

// Sets the live volume at once but writes no key; that happens when the menu closes. The slider is
// recognised by its address, so it must be the element of SetupSliders and not a copy.
void ApplyVolumeSlider(WidgetSlider* slider)
{
    const float scale = static_cast<float>(slider->value) / 100.0f;
    if (slider == &SetupSliders[SLIDER_MUSIC]) {
        g_musicVolumeScale = scale;
        ApplyMusicVolume();
    } else if (slider == &SetupSliders[SLIDER_SFX]) {
        g_effectsVolumeScale = scale;
    } else if (slider == &SetupSliders[SLIDER_SPEECH]) {
        g_speechVolumeScale = scale;
        ApplySpeechVolume();
        // Full volume plays entry 1 of the test sounds, a lower one entry 0.
        if (g_platform.playTestSound)
            g_platform.playTestSound(slider->value == 100 ? 1 : 0);
    }
}

void ApplyDeadZoneSlider(WidgetSlider* slider)
{
    // The index is the distance from the first dead zone slider, so the pointer must lie in
    // SetupSliders. A slider outside the four is ignored.
    const int i = static_cast<int>(slider - &SetupSliders[SLIDER_DEADZONE_FIRST]);
    int32_t* zones[4] = {&g_optDeadZoneLeft[0], &g_optDeadZoneRight[0], &g_optDeadZoneLeft[1],
                         &g_optDeadZoneRight[1]};
    if (i >= 0 && i < 4)
        *zones[i] = slider->value * 32767 / 100;
}

void DrawDeadZoneValue(WidgetSlider* slider, int x, int y)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d%%", static_cast<int>(slider->value));
    // The offset grows with the resolution, from 14 at factor 0 to 56 at factor 2.
    TextRun run{Point{static_cast<int16_t>(x + (14 << ResolutionFactor)), static_cast<int16_t>(y)}, text,
                ALIGN_LEFT, 0xFFFF};
    DrawTextRun(&run);
}
