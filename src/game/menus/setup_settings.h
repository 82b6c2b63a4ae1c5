// The setup menu's settings: a record between the live options and the
// widgets, the changes applied when the menu closes, the configuration
// files written, and the settings that apply at once (graphics, custom
// resolution, add-on checks, seed, gamma).
#pragma once

#include <cstdint>

#include "core/options/option_globals.h"
#include "game/menus/setup_texts.h"

struct WidgetChoice;
struct WidgetSlider;
struct WidgetTextEntry;

// One value per setting. Choices are kept by their number (the choices
// without a setting of their own stay 0); the start options and the sliders
// follow.
struct SetupSettings {
    int32_t choice[kSetupChoices];
    int32_t startDevices[START_DEVICE_OPTION_COUNT];
    int32_t startUpgrades[START_UPGRADE_OPTION_COUNT];
    int32_t musicVolume, sfxVolume, speechVolume;  // 0 to 100
    int32_t nebulaVolume;                           // 0 to 50
    int32_t gammaPosition;                          // 0 to 100
    int32_t deadZone[4];  // percent: left P1, right P1, left P2, right P2 (sliders 5 to 8)
};

// Choice numbers the settings code names.
enum SetupChoice {
    CHOICE_HIGH_RES = 0, CHOICE_RENDERER = 1, CHOICE_SCALER = 2, CHOICE_SCANLINES = 3, CHOICE_FULLSCREEN = 10,
    CHOICE_SHOW_FPS = 12, CHOICE_SMOOTH_MELEE = 13, CHOICE_AUDIO_DRIVER = 15, CHOICE_AUDIO_QUALITY = 16,
    CHOICE_CONTROL_TEMPLATE = 20, CHOICE_KEEP_ASPECT = 23, CHOICE_WINDOW_SCALE = 42, CHOICE_DIFFICULTY = 53,
    CHOICE_WINDOW_TYPE = 81, CHOICE_SEED_TYPE = 82, CHOICE_FIRST_DEVICE = 87, CHOICE_FIRST_UPGRADE = 112,
};

// What the settings reach outside the program's globals. Every slot has a
// working default (the real video, window, add-on and sound calls); tests
// install recording ones. Null slots do nothing (false for the gamma and
// add-on questions).
struct SetupPlatform {
    void (*queueReinitVideo)(int driver, uint32_t flags, int width, int height);
    bool (*setWindowGamma)(float gamma);
    bool (*isAddonAvailable)(const char* name);
    // Fades the screen to black over the ticks and waits for it.
    void (*fadeToBlack)(uint32_t ticks);
    // Waits until the renderer has drawn everything queued.
    void (*waitForDrawQueue)(void);
    void (*startMainMenuMusic)(void);
    void (*stopMainMenuMusic)(void);
    // Plays entry n of the test sounds.
    void (*playTestSound)(int entry);
    // Around a reload of the video mode: the fades and colour transforms
    // are brought to their ends, and the video player is stopped before the
    // mode changes and started again on the new screen.
    void (*finishFades)(void);
    void (*stopVideoPlayer)(void);
    void (*startVideoPlayer)(void);
};
void SetupPlatform_install(const SetupPlatform* platform);  // null: the defaults
const SetupPlatform& SetupPlatform_current(void);

// Set when a change needs the audio restarted, that is, the program: the
// main menu then says so and ends.
extern bool g_restartRequested;

void ReadCurrentSettings(SetupSettings* s);
void SettingsToSetupChoices(void);
void SetupChoicesToSettings(void);
void ApplyAndSaveSettings(SetupSettings* s);
// Forgets the remembered values (a new run of the program; for tests).
void ResetRememberedSettings(void);

// The immediate callbacks the widgets are wired to.
void ApplyGraphicsChoice(WidgetChoice* choice, int previous);
int ApplyCustomResolution(WidgetTextEntry* entry);
void ValidateAddonChoice(WidgetChoice* choice, int previous);
void SeedTypeChanged(WidgetChoice* choice, int previous);
int ValidateCustomSeedText(WidgetTextEntry* entry);
void ApplyVolumeSlider(WidgetSlider* slider);
void ApplyDeadZoneSlider(WidgetSlider* slider);
void DrawDeadZoneValue(WidgetSlider* slider, int x, int y);

// The custom seed a typed number and seed type give: the number when it lies
// in 3 to 2147483644 and the seed type is not 0, else 16807.
int32_t CustomSeedFor(const char* text, int32_t seedType);
