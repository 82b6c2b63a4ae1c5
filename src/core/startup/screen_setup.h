// The start-up decisions about the screen: resolution factor, window type,
// logical screen and window size, graphics flags and gamma. Pure functions
// of the option values and of which addon packs are present.
#pragma once

#include <cstdint>

// The window sizes the program accepts, from the command line, the
// configuration and the setup menu alike.
inline constexpr int kMinWindowWidth = 320;
inline constexpr int kMaxWindowWidth = 1920;
inline constexpr int kMinWindowHeight = 200;
inline constexpr int kMaxWindowHeight = 1440;

struct ScreenSize {
    int width;
    int height;
    bool operator==(const ScreenSize&) const = default;
};

// The option counts only when the high-resolution pack is present; a value
// outside 0..2 is brought into that range.
int ChooseResolutionFactor(int32_t option, bool hdPackAvailable);

// 0 DOS or 1 3DO when that mode's pack (hd or sd by the factor) is present,
// otherwise 2.
int ChooseWindowType(int32_t option, int resolutionFactor, bool (*isAddonAvailable)(const char*));

// 320 x 240 (200 with the DOS window type), shifted by the resolution factor.
ScreenSize LogicalScreenSize(int windowType, int resolutionFactor);

// The window size asked for, before any aspect-ratio correction. A size given
// on the command line (-r) is the window's size whatever the blow-up scale;
// otherwise the scale decides, and only a scale above 5 takes the
// configuration's resolution. Either resolution is kept within 320..1920 x
// 200..1440 (the constants above).
ScreenSize RequestedWindowSize(int32_t blowupScale, int windowType, ScreenSize logical, int32_t resWidth,
                               int32_t resHeight, bool resolutionGiven = false);

// With keep-aspect-ratio, widens or heightens the size to 4:3.
ScreenSize AspectCorrectedSize(ScreenSize requested, bool keepAspectRatio);

// Scaler bits | 0x02 fps | 0x04 scan lines | fullscreen bits (1: 0x100, 2+: 0x001).
uint32_t GraphicsFlags(int32_t scaler, bool showFps, bool scanlines, int32_t fullscreen);

// The gamma the program runs with: the given value when setting it worked,
// else 1.0; without a value the display is not touched.
float ApplyGamma(bool given, float value, bool (*setGamma)(float));
