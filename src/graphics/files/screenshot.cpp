#include "graphics/files/screenshot.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "core/runtime/log.h"
#include "core/runtime/memory.h"
#include "core/runtime/version.h"
#include "core/startup/startup_globals.h"
#include "graphics/files/clipboard.h"
#include "graphics/files/png_file.h"
#include "graphics/video/video_driver.h"

// The picture is taken from screen surface 0, the frame the renderer
// presents, and not read back from the renderer after presenting, when SDL
// leaves the back buffer undefined. Its size is the renderer's output, as
// the player sees it, whatever the aspect of the window.
bool KMX_CaptureSurfaceScreenshot(SDL_Surface* screen, int width, int height, const char* path)
{
    if (!screen)
        return false;
    if (width <= 0 || height <= 0) {
        width = screen->w;
        height = screen->h;
    }
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ABGR8888);
    if (!shot)
        return false;
    SDL_Surface* source = SDL_ConvertSurfaceFormat(screen, SDL_PIXELFORMAT_ABGR8888, 0);
    bool ok = false;
    if (source) {
        SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
        ok = (width == source->w && height == source->h) ? SDL_BlitSurface(source, nullptr, shot, nullptr) == 0
                                                          : SDL_BlitScaled(source, nullptr, shot, nullptr) == 0;
        SDL_FreeSurface(source);
    }
    if (ok) {
        // The screen has no alpha: the picture is opaque.
        SDL_LockSurface(shot);
        for (int y = 0; y < shot->h; ++y) {
            auto* row = static_cast<Uint8*>(shot->pixels) + y * static_cast<size_t>(shot->pitch);
            for (int x = 0; x < shot->w; ++x)
                row[4 * x + 3] = 255;
        }
        SDL_UnlockSurface(shot);
        // Written under a temporary name and renamed into place, so that
        // nobody reads half a picture under the screenshot's name.
        const std::string temporary = std::string(path) + ".tmp";
        ok = KMX_sdl_to_png(shot, SDL_RWFromFile(temporary.c_str(), "wb"), 1) == 0 &&
             std::rename(temporary.c_str(), path) == 0;
        if (!ok)
            std::remove(temporary.c_str());
    }
    if (ok && KMX_CopySurfaceToClipboard(shot) < 0)
        LogMessage(log_Error, "Failed to copy PNG to clipboard\n");
    SDL_FreeSurface(shot);
    return ok;
}

bool KMX_ScreenshotSize(SDL_Renderer* renderer, int* width, int* height)
{
    *width = *height = 0;
    if (!renderer || SDL_GetRendererOutputSize(renderer, width, height) != 0)
        return false;
    // With a logical size the screen is scaled into the output keeping its
    // aspect, with bars on two sides; the picture is the scaled screen.
    int lw = 0, lh = 0;
    SDL_RenderGetLogicalSize(renderer, &lw, &lh);
    if (lw <= 0 || lh <= 0)
        return true;
    const double ow = *width, oh = *height;
    if (SDL_RenderGetIntegerScale(renderer)) {
        const int scale = std::max(1, int(std::min(ow / lw, oh / lh)));
        *width = lw * scale;
        *height = lh * scale;
    } else if (double(lw) / lh > ow / oh) {
        *height = int(std::floor(lh * (ow / lw)));
    } else if (double(lw) / lh < ow / oh) {
        *width = int(std::floor(lw * (oh / lh)));
    }
    return true;
}

bool KMX_CaptureScreenshot(const char* path)
{
    // Without a renderer the screen surface's own size is used.
    int w = 0, h = 0;
    KMX_ScreenshotSize(KMX_Renderer, &w, &h);
    return KMX_CaptureSurfaceScreenshot(KMX_GetScreenSurface(0), w, h, path);
}

int KMX_FormatScreenshotName(char* buffer, size_t size, const char* dir, const struct tm* time, int resolutionFactor)
{
    char stamp[64];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", time);
    return std::snprintf(buffer, size, "%s%s v%d.%d.%d %s.png", dir, stamp, VRN_MAJOR_VERSION, VRN_MINOR_VERSION,
                         VRN_PATCH_VERSION, resolutionFactor == 2 ? "HD Brimhold" : "Brimhold");
}

int KMX_SaveScreenshot(void)
{
    const std::time_t now = std::time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    const char* dir = std::getenv("VRN_SCR_SHOT_DIR");
    if (!dir)
        dir = "";
    const int length = KMX_FormatScreenshotName(nullptr, 0, dir, &local, ResolutionFactor);
    if (length < 0)
        return length;
    auto* name = static_cast<char*>(HMalloc(size_t(length) + 16));
    KMX_FormatScreenshotName(name, size_t(length) + 1, dir, &local, ResolutionFactor);
    struct stat st;
    if (*dir && stat(dir, &st) == 0 && S_ISDIR(st.st_mode)) {
        // Pictures taken within the same second are numbered, "... (2).png"
        // and on, so that none overwrites another.
        const std::string base(name, size_t(length) - 4);
        for (int n = 2; stat(name, &st) == 0 && n <= 9999; ++n)
            std::snprintf(name, size_t(length) + 16, "%s (%d).png", base.c_str(), n);
        if (KMX_CaptureScreenshot(name))
            LogMessage(log_Info, "Screenshot saved at path, '%s'", name);
        else
            LogMessage(log_Debug, "Screenshot not saved due to an error");
    }
    HFree(name);
    return 0;
}
