// The option values the rest of the program reads, copied from the option
// slots once the command line and the configuration files are merged. Look
// options hold 2 for "pc" and 1 for "3do"; switches hold 0 or 1.
#pragma once

#include <cstdint>

// Sound
extern int32_t g_audioDriverOption;   // 0 mixsdl, 1 none, 2 openal
extern int32_t g_audioQualityFlags;   // 1 high, 2 medium, 4 low
extern float g_musicVolumeScale;
extern float g_effectsVolumeScale;
extern float g_speechVolumeScale;
extern int32_t g_optPositionalSfx;
extern int32_t g_optSubtitles;
extern int32_t g_opt3doMusic;
extern int32_t g_optRemixMusic;
extern int32_t g_optSpeech;

// Display and battle
extern int32_t g_optSmoothMelee;
extern int32_t ForcedScalePlatform;   // scaler processor family, 0 detect

// Looks
extern int32_t g_opt3doMovies;
extern int32_t g_optTextMenu;
extern int32_t g_optTextGradients;
extern int32_t g_optPulseShield;
extern int32_t g_optSmoothScroll;
extern int32_t g_optLanderHold;
extern int32_t g_optScrTransition;
extern int32_t g_optTintPlanSphere;
extern int32_t g_optPlanetStyle;
extern int32_t g_optScanStyle;
extern int32_t g_optScopeStyle;
extern int32_t g_optLanderStyle;
extern int32_t g_optFlagshipColor;
extern int32_t g_optHyperSpaceColor;
extern int32_t g_optPlanetTexture;    // 1 vrn, 0 3do

// Numbers
extern int32_t g_optIconicScan;
extern int32_t g_optGodModes;
extern int32_t g_optTimeDilation;
extern int32_t g_optDateFormat;
extern int32_t g_optSeedType;
extern int32_t g_optCustomSeed;
// False in safe mode: the settings files were not read, and what is
// written to them goes over what they hold.
extern bool g_configFilesRead;
extern int32_t g_optSphereColors;
extern int32_t g_optSpaceMusic;
extern int32_t g_optDirJoystick[2];
extern int32_t g_optDifficulty;       // the setting (0-3)
extern int32_t g_difficulty;          // the difficulty in effect (3 gives 0)
extern int32_t g_optFuelRange;
extern int32_t g_optNomad;
extern int32_t g_optControllerType;
extern int32_t g_optStarBackground;
extern int32_t g_optSphereType;
extern int32_t g_optNebulaeVolume;
extern int32_t g_optMusicResume;
extern int32_t g_optDeadZoneLeft[2];
extern int32_t g_optDeadZoneRight[2];

// Switches
extern int32_t g_optTemuStahp;
extern int32_t g_optBubbleWarp;
extern int32_t g_optUnlockShips;
extern int32_t g_optHeadStart;
extern int32_t g_optAutoButtons;
extern int32_t g_optInfiniteRU;
extern int32_t g_optSkipIntro;
extern int32_t g_optMainMenuMusic;
extern int32_t g_optNebulae;
extern int32_t g_optOrbitingPlanets;
extern int32_t g_optTexturedPlanets;
extern int32_t g_optInfiniteFuel;
extern int32_t g_optPartialPickup;
extern int32_t g_optSubmenu;
extern int32_t g_optInfiniteCredits;
extern int32_t g_optCustomBorder;
extern int32_t g_optShipSeed;
extern int32_t g_optDellaMusic;
extern int32_t g_optWholeFuel;
extern int32_t g_optExtended;
extern int32_t g_optGameOver;
extern int32_t g_optShipDirectionIP;
extern int32_t g_optHazardColors;
extern int32_t g_optPlimCompFont;
extern int32_t g_optSmartAutoPilot;
extern int32_t g_optNonStopOscill;
extern int32_t g_optHyperStars;
extern int32_t g_optNoHQEncounters;
extern int32_t g_optDeCleansing;
extern int32_t g_optMeleeObstacles;
extern int32_t g_optShowVisitedStars;
extern int32_t g_optUnscaledStarSystem;
extern int32_t g_optSlaughterMode;
extern int32_t g_optAdvancedAutoPilot;
extern int32_t g_optMeleeToolTips;
extern int32_t g_optScatterElements;
extern int32_t g_optShowUpgrades;
extern int32_t g_optFleetPointSys;
extern int32_t g_optShipStore;
extern int32_t g_optCaptainNames;
extern int32_t g_optDosMenus;

// Set at once by their options, no configuration key.
extern int32_t g_optMelee;
extern int32_t g_optLoadGame;
extern int32_t g_optNoClassic;

// The setup menu's start-up device and lander-upgrade choices, cleared after
// the configuration is merged.
constexpr int START_DEVICE_OPTION_COUNT = 28;
constexpr int START_UPGRADE_OPTION_COUNT = 13;
extern int32_t g_startDeviceOptions[START_DEVICE_OPTION_COUNT];
extern int32_t g_startUpgradeOptions[START_UPGRADE_OPTION_COUNT];

// The --addon names, ended by a null entry; null before start-up.
extern const char* const* g_addonList;
