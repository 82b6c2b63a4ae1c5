// The lander's pictures and sounds: the eight lander drawables and the
// lander sound bank, loaded once per system and kept until the game ends,
// and the lander's upgrade pictures painted onto its facings.
#pragma once

#include <cstdint>

struct Drawable;
struct Frame;
struct SoundBank;

enum LanderDrawable : int {
    LANDER_DRAWABLE = 0,
    QUAKE_DRAWABLE = 1,
    LIGHTNING_DRAWABLE = 2,
    LAVA_DRAWABLE = 3,
    SHIELD_DRAWABLE = 4,
    LAUNCH_DRAWABLE = 5,
    RETURN_DRAWABLE = 6,
    LANDER_PC_DRAWABLE = 7,
    NUM_LANDER_DRAWABLES = 8,
};

// Frames of the lander drawable.
enum : int {
    LANDER_SHOT_FRAME = 16,
    LANDER_STATUS_FRAME = 32,
    LANDER_LOADING_FRAME = 33,
    LANDER_EXPLOSION_FRAME = 46,
    LANDER_CREW_FRAME = 55,
    LANDER_EMPTY_SLOT_FRAME = 56,
};

struct LanderResources {
    Drawable* drawables[NUM_LANDER_DRAWABLES];
    SoundBank* sounds;
    uint8_t upgrades;  // cargo x 4 + speed x 2 + shot last painted on (0 none)
};
extern LanderResources g_landerResources;

// The content keys of the eight drawables and of the sound bank.
extern const char* const kLanderDrawableKeys[NUM_LANDER_DRAWABLES];
extern const char* const kLanderSoundsKey;

// Nothing when the lander drawable is loaded already.
void LoadLanderGraphics(void);
void FreeLanderGraphics(void);
// Frame `index` of a lander drawable, or null.
Frame* LanderFrame(int drawable, int index);
int LanderFrameCount(int drawable);
void PlayLanderSound(int index, int priority);
// The upgrades the game state holds, as cargo x 4 + speed x 2 + shot.
uint8_t LanderUpgradeCombination(void);
// Paints the upgrade pictures onto the lander's facings when
// "qz.showUpgrades" is on and the upgrades changed since the last time.
void ApplyLanderUpgradeGraphics(void);
