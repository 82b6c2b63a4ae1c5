/*
 * Turns option values into the numbers that the graphics start-up needs. The choices build on one
 * another: the resolution factor decides which pack the window type looks for, the two together
 * give the logical screen, and that size or the blow-up scale gives the requested window, which
 * may then be stretched to 4:3. No state is kept here; asking for a pack and setting the gamma go
 * through function pointers from the caller.
 */
#include "core/startup/screen_setup.h"

#include <algorithm>

int ChooseResolutionFactor(int32_t option, bool hdPackAvailable)
{
    if (!hdPackAvailable)
        return 0;
    // Every screen constant is shifted by the factor: anything beyond 2 from a
    // hand-edited configuration file would overflow those shifts.
    return std::clamp<int32_t>(option, 0, 2);
}

int ChooseWindowType(int32_t option, int resolutionFactor, bool (*isAddonAvailable)(const char*))
{
    const bool hd = resolutionFactor != 0;
    switch (option) {
    case 0:
        return isAddonAvailable(hd ? "dos-mode-hd" : "dos-mode-sd") ? 0 : 2;
    case 1:
        return isAddonAvailable(hd ? "3do-mode-hd" : "3do-mode-sd") ? 1 : 2;
    default:
        return 2;
    }
}

static int BaseHeight(int windowType) { return windowType == 0 ? 200 : 240; }

ScreenSize LogicalScreenSize(int windowType, int resolutionFactor)
{
    // Factor 1 gives 640 x 400 for window type 0 and 640 x 480 for the others.
    return {320 << resolutionFactor, BaseHeight(windowType) << resolutionFactor};
}

ScreenSize RequestedWindowSize(int32_t blowupScale, int windowType, ScreenSize logical, int32_t resWidth,
                               int32_t resHeight, bool resolutionGiven)
{
    // The cast turns a negative scale into a very large number, so it takes the configured
    // resolution like a scale above 5.
    uint32_t s = static_cast<uint32_t>(blowupScale);
    if (resolutionGiven || s > 5)
        return {std::clamp<int32_t>(resWidth, kMinWindowWidth, kMaxWindowWidth),
                std::clamp<int32_t>(resHeight, kMinWindowHeight, kMaxWindowHeight)};
    // Scale 2 gives 960 x 720, or 960 x 600 with window type 0; the resolution factor plays no
    // part here.
    if (s >= 1)
        return {320 * static_cast<int>(s + 1), BaseHeight(windowType) * static_cast<int>(s + 1)};
    return logical;
}

ScreenSize AspectCorrectedSize(ScreenSize requested, bool keepAspectRatio)
{
    if (!keepAspectRatio)
        return requested;
    // One side grows and neither shrinks: 640 x 400 has the ratio 0.625 and becomes 640 x 480,
    // while 1280 x 1024 has 0.8 and becomes 1365 x 1024.
    double r = static_cast<double>(requested.height) / requested.width;
    ScreenSize out = requested;
    if (r > 0.75)
        out.width = static_cast<int>(requested.height / 0.75);
    else if (r < 0.75)
        out.height = static_cast<int>(requested.width * 0.75);
    return out;
}

uint32_t GraphicsFlags(int32_t scaler, bool showFps, bool scanlines, int32_t fullscreen)
{
    uint32_t flags = static_cast<uint32_t>(scaler);
    if (showFps)
        flags |= 0x02;
    if (scanlines)
        flags |= 0x04;
    // Zero and negative values add no fullscreen bit.
    if (fullscreen == 1)
        flags |= 0x100;
    else if (fullscreen >= 2)
        flags |= 0x001;
    return flags;
}

float ApplyGamma(bool given, float value, bool (*setGamma)(float))
{
    if (!given)
        return 1.0f;
    return setGamma(value) ? value : 1.0f;
}
