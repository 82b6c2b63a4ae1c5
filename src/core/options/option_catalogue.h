// The catalogue of every command-line option and configuration key: argument,
// check and message, configuration key and reader, default and the global
// that holds the value for the rest of the program.
#pragma once

#include <getopt.h>

#include <cstdint>
#include <span>
#include <vector>

#include "core/options/option_parsing.h"

// X(slot, default integer, default real, integer global, real global)
#define VRN_OPTION_SLOTS(X)                                      \
    X(Fullscreen, 2, 0.0f, nullptr, nullptr)                     \
    X(OpenGL, 0, 0.0f, nullptr, nullptr)                         \
    X(Scaler, 0, 0.0f, nullptr, nullptr)                         \
    X(MeleeZoom, 3, 0.0f, &g_optSmoothMelee, nullptr)            \
    X(Scanlines, 0, 0.0f, nullptr, nullptr)                      \
    X(ShowFps, 0, 0.0f, nullptr, nullptr)                        \
    X(KeepAspect, 0, 0.0f, nullptr, nullptr)                     \
    X(Gamma, 0, 1.0f, nullptr, nullptr)                          \
    X(ResolutionFactor, 0, 0.0f, nullptr, nullptr)               \
    X(LoresBlowup, 1, 0.0f, nullptr, nullptr)                    \
    X(WindowType, 2, 0.0f, nullptr, nullptr)                     \
    X(Safe, 0, 0.0f, nullptr, nullptr)                           \
    X(SoundDriver, 0, 0.0f, &g_audioDriverOption, nullptr)       \
    X(AudioQuality, 1, 0.0f, &g_audioQualityFlags, nullptr)      \
    X(MusicVol, 0, 1.0f, nullptr, &g_musicVolumeScale)           \
    X(SfxVol, 0, 1.0f, nullptr, &g_effectsVolumeScale)           \
    X(SpeechVol, 0, 1.0f, nullptr, &g_speechVolumeScale)         \
    X(PositionalSfx, 0, 0.0f, &g_optPositionalSfx, nullptr)      \
    X(Subtitles, 1, 0.0f, &g_optSubtitles, nullptr)              \
    X(Music3do, 1, 0.0f, &g_opt3doMusic, nullptr)                \
    X(RemixMusic, 0, 0.0f, &g_optRemixMusic, nullptr)            \
    X(Speech, 1, 0.0f, &g_optSpeech, nullptr)                    \
    X(Movies3do, 2, 0.0f, &g_opt3doMovies, nullptr)              \
    X(TextMenu, 2, 0.0f, &g_optTextMenu, nullptr)                \
    X(TextGradients, 2, 0.0f, &g_optTextGradients, nullptr)      \
    X(PulseShield, 2, 0.0f, &g_optPulseShield, nullptr)          \
    X(SmoothScroll, 2, 0.0f, &g_optSmoothScroll, nullptr)        \
    X(LanderHold, 1, 0.0f, &g_optLanderHold, nullptr)            \
    X(ScrTransition, 1, 0.0f, &g_optScrTransition, nullptr)      \
    X(TintPlanSphere, 1, 0.0f, &g_optTintPlanSphere, nullptr)    \
    X(PlanetStyle, 1, 0.0f, &g_optPlanetStyle, nullptr)          \
    X(ScanStyle, 1, 0.0f, &g_optScanStyle, nullptr)              \
    X(ScopeStyle, 1, 0.0f, &g_optScopeStyle, nullptr)            \
    X(LanderStyle, 1, 0.0f, &g_optLanderStyle, nullptr)          \
    X(FlagshipColor, 2, 0.0f, &g_optFlagshipColor, nullptr)      \
    X(HyperSpaceColor, 1, 0.0f, &g_optHyperSpaceColor, nullptr)  \
    X(PlanetTexture, 1, 0.0f, &g_optPlanetTexture, nullptr)      \
    X(IconicScan, 0, 0.0f, &g_optIconicScan, nullptr)            \
    X(GodModes, 0, 0.0f, &g_optGodModes, nullptr)                \
    X(TimeDilation, 0, 0.0f, &g_optTimeDilation, nullptr)        \
    X(DateFormat, 0, 0.0f, &g_optDateFormat, nullptr)            \
    X(SeedType, 0, 0.0f, &g_optSeedType, nullptr)                \
    X(CustomSeed, 16807, 0.0f, &g_optCustomSeed, nullptr)        \
    X(SphereColors, 0, 0.0f, &g_optSphereColors, nullptr)        \
    X(SpaceMusic, 0, 0.0f, &g_optSpaceMusic, nullptr)            \
    X(DirJoyP1, 0, 0.0f, &g_optDirJoystick[0], nullptr)          \
    X(DirJoyP2, 0, 0.0f, &g_optDirJoystick[1], nullptr)          \
    X(Difficulty, 3, 0.0f, &g_optDifficulty, nullptr)            \
    X(FuelRange, 0, 0.0f, &g_optFuelRange, nullptr)              \
    X(Nomad, 0, 0.0f, &g_optNomad, nullptr)                      \
    X(ControllerType, 0, 0.0f, &g_optControllerType, nullptr)    \
    X(StarBackground, 0, 0.0f, &g_optStarBackground, nullptr)    \
    X(SphereType, 2, 0.0f, &g_optSphereType, nullptr)            \
    X(NebulaeVol, 16, 0.0f, &g_optNebulaeVolume, nullptr)        \
    X(MusicResume, 0, 0.0f, &g_optMusicResume, nullptr)          \
    X(TemuStahp, 0, 0.0f, &g_optTemuStahp, nullptr)              \
    X(BubbleWarp, 0, 0.0f, &g_optBubbleWarp, nullptr)            \
    X(UnlockShips, 0, 0.0f, &g_optUnlockShips, nullptr)          \
    X(HeadStart, 0, 0.0f, &g_optHeadStart, nullptr)              \
    X(AutoButtons, 1, 0.0f, &g_optAutoButtons, nullptr)          \
    X(InfiniteRU, 0, 0.0f, &g_optInfiniteRU, nullptr)            \
    X(SkipIntro, 0, 0.0f, &g_optSkipIntro, nullptr)              \
    X(MainMenuMusic, 1, 0.0f, &g_optMainMenuMusic, nullptr)      \
    X(Nebulae, 0, 0.0f, &g_optNebulae, nullptr)                  \
    X(OrbitingPlanets, 0, 0.0f, &g_optOrbitingPlanets, nullptr)  \
    X(TexturedPlanets, 0, 0.0f, &g_optTexturedPlanets, nullptr)  \
    X(InfiniteFuel, 0, 0.0f, &g_optInfiniteFuel, nullptr)        \
    X(PartialPickup, 0, 0.0f, &g_optPartialPickup, nullptr)      \
    X(Submenu, 0, 0.0f, &g_optSubmenu, nullptr)                  \
    X(InfiniteCredits, 0, 0.0f, &g_optInfiniteCredits, nullptr)  \
    X(CustomBorder, 0, 0.0f, &g_optCustomBorder, nullptr)        \
    X(ShipSeed, 0, 0.0f, &g_optShipSeed, nullptr)                \
    X(DellaMusic, 0, 0.0f, &g_optDellaMusic, nullptr)            \
    X(WholeFuel, 0, 0.0f, &g_optWholeFuel, nullptr)              \
    X(Extended, 0, 0.0f, &g_optExtended, nullptr)                \
    X(GameOver, 0, 0.0f, &g_optGameOver, nullptr)                \
    X(ShipDirectionIP, 0, 0.0f, &g_optShipDirectionIP, nullptr)  \
    X(HazardColors, 0, 0.0f, &g_optHazardColors, nullptr)        \
    X(PlimCompFont, 0, 0.0f, &g_optPlimCompFont, nullptr)        \
    X(SmartAutoPilot, 0, 0.0f, &g_optSmartAutoPilot, nullptr)    \
    X(NonStopOscill, 0, 0.0f, &g_optNonStopOscill, nullptr)      \
    X(HyperStars, 0, 0.0f, &g_optHyperStars, nullptr)            \
    X(NoHQEncounters, 0, 0.0f, &g_optNoHQEncounters, nullptr)    \
    X(DeCleansing, 0, 0.0f, &g_optDeCleansing, nullptr)          \
    X(MeleeObstacles, 0, 0.0f, &g_optMeleeObstacles, nullptr)    \
    X(ShowVisitedStars, 0, 0.0f, &g_optShowVisitedStars, nullptr) \
    X(UnscaledStarSystem, 0, 0.0f, &g_optUnscaledStarSystem, nullptr) \
    X(SlaughterMode, 0, 0.0f, &g_optSlaughterMode, nullptr)      \
    X(AdvancedAutoPilot, 0, 0.0f, &g_optAdvancedAutoPilot, nullptr) \
    X(MeleeToolTips, 0, 0.0f, &g_optMeleeToolTips, nullptr)      \
    X(ScatterElements, 0, 0.0f, &g_optScatterElements, nullptr)  \
    X(ShowUpgrades, 0, 0.0f, &g_optShowUpgrades, nullptr)        \
    X(FleetPointSys, 0, 0.0f, &g_optFleetPointSys, nullptr)      \
    X(ShipStore, 0, 0.0f, &g_optShipStore, nullptr)              \
    X(CaptainNames, 0, 0.0f, &g_optCaptainNames, nullptr)        \
    X(DosMenus, 0, 0.0f, &g_optDosMenus, nullptr)                \
    X(DeadZoneLeftP1, 6881, 0.0f, &g_optDeadZoneLeft[0], nullptr)   \
    X(DeadZoneRightP1, 6881, 0.0f, &g_optDeadZoneRight[0], nullptr) \
    X(DeadZoneLeftP2, 6881, 0.0f, &g_optDeadZoneLeft[1], nullptr)   \
    X(DeadZoneRightP2, 6881, 0.0f, &g_optDeadZoneRight[1], nullptr)

enum class OptSlot : int {
#define VRN_SLOT_ENUM(id, def, realDef, global, realGlobal) id,
    VRN_OPTION_SLOTS(VRN_SLOT_ENUM)
#undef VRN_SLOT_ENUM
    Count
};
constexpr int OPTION_SLOT_COUNT = static_cast<int>(OptSlot::Count);

// Path, name and host options keep a pointer into the argument vector.
enum class OptPath : int { ConfigDir, ContentDir, AddonDir, LogFile, Renderer, Count };

enum class RunMode : int { Run = 0, Usage = 1, Version = 2 };

// Everything the command line and the configuration decide, before it is
// copied into the globals.
struct OptionSet {
    OptionSlot slots[OPTION_SLOT_COUNT];
    int32_t resWidth;
    int32_t resHeight;
    uint8_t resGiven;
    const char* paths[static_cast<int>(OptPath::Count)];
    std::vector<const char*> addons;  // always ends with a null entry
    RunMode runMode;
    bool error;

    OptionSlot& operator[](OptSlot s) { return slots[static_cast<int>(s)]; }
    const OptionSlot& operator[](OptSlot s) const { return slots[static_cast<int>(s)]; }
    const char* path(OptPath p) const { return paths[static_cast<int>(p)]; }
};

// Every slot to its default, the globals that options set at once back to
// theirs, no errors.
void SetOptionDefaults(OptionSet& options);

int32_t OptionDefault(OptSlot slot);

// The long-option table handed to getopt_long, ended by an all-zero row.
std::span<const option> LongOptionTable(void);

// Runs the action of the option that getopt_long returned as `value`. Returns
// false when the option is unknown to the catalogue (`*known` false) or its
// argument is refused (message appended).
bool RunOptionAction(OptionSet& options, int value, const char* arg, bool* known);

// Reads every configuration key into its slot; slots the command line set keep
// their value.
void ReadConfigurationKeys(OptionSet& options);

// Copies the slots into their globals (the screen options are copied by the
// screen set-up) and publishes the addon list.
void CopyOptionsToGlobals(OptionSet& options);
