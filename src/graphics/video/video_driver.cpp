#include "graphics/video/video_driver.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/options/option_globals.h"
#include "core/runtime/log.h"
#include "core/runtime/version.h"
#include "graphics/canvas/canvas_ops.h"
#include "graphics/drawing/crossfade.h"
#include "graphics/frames/screen_fade.h"
#include "graphics/queue/command_ring.h"
#include "graphics/queue/dirty_box.h"
#include "graphics/video/lost_display.h"
#include "graphics/video/presented_pixels.h"
#include "graphics/video/render_backend.h"
#include "graphics/video/scaler_table.h"
#include "graphics/video/software_gl.h"
#include "graphics/video/window_manager.h"

SDL_Window* KMX_Window;
SDL_Renderer* KMX_Renderer;
const char* KMX_RendererName;
int KMX_VideoDriver;
uint32_t GfxFlags;
int WindowWidth;
int WindowHeight;
SDL_Surface* KMX_ScreenSurfaces[5];
SDL_Surface* KMX_FormatConvSurface;
SDL_Surface* KMX_FpsSurface;

namespace {

// The fade and transition amounts of the last presented frame.
int g_swapFade = 255;
int g_swapTransition = 255;

// The value of the screen-transition option that selects the 'pc' look.
constexpr int32_t kLookPc = 2;

// The smallest window: the smallest logical screen (320 x 200).
constexpr int kMinWindowWidth = 320, kMinWindowHeight = 200;

constexpr Uint32 kRed = 0xFF000000, kGreen = 0x00FF0000, kBlue = 0x0000FF00, kAlpha = 0x000000FF;

SDL_Surface* CreateSurface(int width, int height, Uint32 alphaMask)
{
    SDL_Surface* s = SDL_CreateRGBSurface(0, width, height, 32, kRed, kGreen, kBlue, alphaMask);
    if (!s)
        LogMessage(log_Error, "Couldn't create screen buffers: %s", SDL_GetError());
    return s;
}

bool CreateScreenSurface(int screen)
{
    KMX_PresentedPixelsForget();
    if (KMX_ScreenSurfaces[screen])
        SDL_FreeSurface(KMX_ScreenSurfaces[screen]);
    KMX_ScreenSurfaces[screen] = CreateSurface(ScreenWidth, ScreenHeight, 0);
    return KMX_ScreenSurfaces[screen] != nullptr;
}

void FreeSurface(SDL_Surface*& s)
{
    if (s)
        SDL_FreeSurface(s);
    s = nullptr;
}

void SetAliases(void)
{
    KMX_ScreenSurfaces[3] = KMX_ScreenSurfaces[2];
    KMX_ScreenSurfaces[4] = KMX_ScreenSurfaces[0];
}

// The fps overlay at width x height when the flags ask for it, else none.
bool ConfigureFpsSurface(uint32_t flags, int width, int height)
{
    FreeSurface(KMX_FpsSurface);
    if (!(flags & GFX_SHOW_FPS))
        return true;
    KMX_FpsSurface = CreateSurface(width, height, kAlpha);
    return KMX_FpsSurface != nullptr;
}

int ChooseRenderDriver(void)
{
    if (!KMX_RendererName)
        return -1;
    LogMessage(log_Info, "Searching for render driver \"%s\".", KMX_RendererName);
    const int count = SDL_GetNumRenderDrivers();
    char available[256] = "";
    for (int i = 0; i < count; ++i) {
        SDL_RendererInfo info;
        if (SDL_GetRenderDriverInfo(i, &info) != 0)
            continue;
        if (std::strcmp(info.name, KMX_RendererName) == 0)
            return i;
        LogMessage(log_Info, "Skipping render driver \"%s\"", info.name);
        const size_t used = std::strlen(available);
        std::snprintf(available + used, sizeof available - used, "%s%s", used ? ", " : "", info.name);
    }
    // A name the user typed that no driver has: said as a warning, with the
    // names that would have worked.
    LogMessage(log_Warning,
               "Warning: Render driver \"%s\" not available, using system default (--renderer takes one of: %s).",
               KMX_RendererName, available[0] ? available : "none");
    return -1;
}

// Whether the log already said that no window manager grants full screen
// to this window: the display does not change while the window lives, so
// a later request (the full-screen key pressed again) says it no more.
bool g_toldNoFullscreen = false;

void UseWindow(int width, int height)
{
    SDL_SetWindowFullscreen(KMX_Window, 0);
    SDL_SetWindowSize(KMX_Window, width, height);
}

// The full-screen mode the flags name, or a width x height window. A mode
// that cannot be had falls back, exclusive to desktop full screen and either
// to the window, and the log says so. GfxFlags keeps the full-screen bit
// the player asked for (the full-screen key toggles it, so the next press
// asks for the window), whatever the window got; the window's own flags
// tell what it got. Desktop full screen wins when both bits are set.
void SetScreenMode(uint32_t flags, int width, int height)
{
    if (!(flags & (GFX_FULLSCREEN_DESKTOP | GFX_FULLSCREEN_EXCLUSIVE))) {
        SDL_SetWindowFullscreen(KMX_Window, 0);
        SDL_SetWindowSize(KMX_Window, width, height);
        return;
    }
    if (!KMX_FullscreenPossible(KMX_Window)) {
        if (!g_toldNoFullscreen)
            LogMessage(log_Warning,
                       "Warning: full screen is not available (no window manager to grant it); "
                       "using a %dx%d window instead.",
                       width, height);
        g_toldNoFullscreen = true;
        UseWindow(width, height);
        return;
    }
    if (!(flags & GFX_FULLSCREEN_DESKTOP)) {
        if (SDL_SetWindowFullscreen(KMX_Window, SDL_WINDOW_FULLSCREEN) == 0)
            return;
        LogMessage(log_Warning, "Warning: exclusive full screen is not available (%s); trying desktop full screen.",
                   SDL_GetError());
        GfxFlags = (GfxFlags & ~uint32_t(GFX_FULLSCREEN_EXCLUSIVE)) | GFX_FULLSCREEN_DESKTOP;
    }
    if (SDL_SetWindowFullscreen(KMX_Window, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0)
        return;
    LogMessage(log_Warning, "Warning: desktop full screen is not available (%s); using a %dx%d window instead.",
               SDL_GetError(), width, height);
    UseWindow(width, height);
}

// Whether the window really is full screen (a full-screen request may
// have fallen back to a window).
bool IsFullscreen(void) { return KMX_Window && (SDL_GetWindowFlags(KMX_Window) & SDL_WINDOW_FULLSCREEN); }

int FirstConfiguration(uint32_t flags, int width, int height, const char* title)
{
    // Resizable: the renderer scales the screen to whatever size the window
    // is given (see KMX_WindowSizeChanged).
    KMX_Window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                  SDL_WINDOW_RESIZABLE);
    g_toldNoFullscreen = false;
    if (!KMX_Window)
        return -1;
    SDL_SetWindowMinimumSize(KMX_Window, kMinWindowWidth, kMinWindowHeight);
    KMX_EndAtOnceOnLostDisplay();
    if (flags & (GFX_FULLSCREEN_DESKTOP | GFX_FULLSCREEN_EXCLUSIVE))
        SetScreenMode(flags, width, height);
    const int driver = ChooseRenderDriver();
    SDL_RendererInfo chosen;
    if (driver >= 0 && SDL_GetRenderDriverInfo(driver, &chosen) == 0 && (chosen.flags & SDL_RENDERER_SOFTWARE)) {
        // SDL's software renderer draws into the window's own surface. With
        // that surface accelerated, SDL would hand it every frame to a second
        // renderer on OpenGL: on a machine without a graphics processor a
        // software rasterizer again, with a worker thread per processor.
        // Its pictures go straight to the window.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    KMX_Renderer = KMX_AvoidSoftwareGl(KMX_Window, SDL_CreateRenderer(KMX_Window, driver, 0), KMX_RendererName);
    if (!KMX_Renderer)
        return -1;
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(KMX_Renderer, &info) == 0)
        LogMessage(log_Info, "SDL2 renderer '%s' selected.\n", info.name);
    else
        LogMessage(log_Info, "SDL2 renderer had no name.");
    SDL_RenderSetLogicalSize(KMX_Renderer, width, height);
    for (int i = 0; i < 3; ++i) {
        KMX_ScreenLayer& layer = KMX_ScreenLayers[i];
        layer.scaled = nullptr;
        layer.texture = nullptr;
        layer.updated = 1;
        layer.active = 1;
        if (!CreateScreenSurface(i))
            return -1;
    }
    if (!ConfigureFpsSurface(flags, ScreenWidth >> 4, ScreenHeight >> 4))
        return -1;
    SetAliases();
    KMX_ScreenLayers[1].active = 0;
    KMX_FormatConvSurface = SDL_CreateRGBSurface(0, 0, 0, 32, kRed, kGreen, kBlue, kAlpha);
    if (!KMX_FormatConvSurface)
        return -1;
    return 0;
}

int LaterConfiguration(uint32_t flags, int width, int height, const char* title)
{
    int w = 0, h = 0;
    SDL_RenderGetLogicalSize(KMX_Renderer, &w, &h);
    if (w != width || h != height)
        SDL_RenderSetLogicalSize(KMX_Renderer, width, height);
    if (!KMX_ScreenSurfaces[0] || KMX_ScreenSurfaces[0]->h != ScreenHeight) {
        for (int i = 0; i < 3; ++i) {
            KMX_ScreenLayers[i].updated = 1;
            if (!CreateScreenSurface(i))
                return -1;
        }
        SetAliases();
    }
    if (!ConfigureFpsSurface(flags, ScreenWidth >> 4, ScreenHeight >> 4))
        return -1;
    SetScreenMode(flags, width, height);
    SDL_SetWindowTitle(KMX_Window, title);
    return 0;
}

SDL_Texture* NewLayerTexture(KMX_ScreenLayer& layer, int width, int height)
{
    KMX_PresentedPixelsForget();  // a new texture shows nothing yet
    KMX_Backend_ForgetWindowPicture();
    if (layer.texture)
        SDL_DestroyTexture(layer.texture);
    layer.texture =
        SDL_CreateTexture(KMX_Renderer, SDL_PIXELFORMAT_RGBX8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    return layer.texture;
}

int ConfigureBackend(uint32_t flags)
{
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, (GfxFlags & 0xF8) ? "1" : "0");
    if (flags & GFX_SOFTWARE_SCALERS) {
        for (int i = 0; i < 3; ++i) {
            KMX_ScreenLayer& layer = KMX_ScreenLayers[i];
            if (!layer.active)
                continue;
            FreeSurface(layer.scaled);
            layer.scaled = CreateSurface(2 * ScreenWidth, 2 * ScreenHeight, 0);
            if (!layer.scaled)
                return -1;
            if (!NewLayerTexture(layer, 2 * ScreenWidth, 2 * ScreenHeight))
                return -1;
            const SDL_Rect all{0, 0, layer.scaled->w, layer.scaled->h};
            KMX_UploadSurfaceRect(layer.texture, layer.scaled, &all);
        }
        if (!ConfigureFpsSurface(flags, 2 * ScreenWidth, 2 * ScreenHeight))
            return -1;
        KMX_CurrentScaler = KMX_Scalers.prepPlatform(flags, KMX_ScreenLayers[0].scaled->format);
        KMX_CurrentBackend = &KMX_ScaledBackend;
    } else {
        for (int i = 0; i < 3; ++i) {
            KMX_ScreenLayer& layer = KMX_ScreenLayers[i];
            FreeSurface(layer.scaled);
            if (!NewLayerTexture(layer, ScreenWidth, ScreenHeight))
                return -1;
            const SDL_Rect all{0, 0, ScreenWidth, ScreenHeight};
            KMX_UploadSurfaceRect(layer.texture, KMX_ScreenSurfaces[i], &all);
        }
        KMX_CurrentScaler = nullptr;
        KMX_CurrentBackend = &KMX_UnscaledBackend;
    }
    return 0;
}

void ShowCursorFor(uint32_t flags)
{
    const bool full = (flags & (GFX_FULLSCREEN_DESKTOP | GFX_FULLSCREEN_EXCLUSIVE)) && IsFullscreen();
    SDL_ShowCursor(full ? SDL_DISABLE : SDL_ENABLE);
}

void QuitSdlAtExit(void) { SDL_Quit(); }

}  // namespace

void KMX_FormatWindowTitle(char* out, int size, int resolutionFactor)
{
    std::snprintf(out, size_t(size < 50 ? size : 50), "Vantorix v%d.%d.%d %s", VRN_MAJOR_VERSION,
                  VRN_MINOR_VERSION, VRN_PATCH_VERSION, resolutionFactor != 0 ? "HD Brimhold" : "Brimhold");
}

void KMX_InitBaseSdl(void)
{
    LogMessage(log_Info, "Initializing base SDL functionality.");
    SDL_version linked;
    SDL_GetVersion(&linked);
    LogMessage(log_Info, "Using SDL version %d.%d.%d (compiled with %d.%d.%d)", linked.major, linked.minor,
               linked.patch, SDL_MAJOR_VERSION, SDL_MINOR_VERSION, SDL_PATCHLEVEL);
    std::printf("Using SDL version %d.%d.%d\nCompiled with %d.%d.%d\n\n", linked.major, linked.minor, linked.patch,
                SDL_MAJOR_VERSION, SDL_MINOR_VERSION, SDL_PATCHLEVEL);
    SDL_SetHint("SDL_ACCELEROMETER_AS_JOYSTICK", "0");
    SDL_SetHint("SDL_GAMECONTROLLER_USE_BUTTON_LABELS", "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        LogMessage(log_Fatal, "Could not initialize SDL: %s.", SDL_GetError());
        std::exit(1);
    }
    std::atexit(QuitSdlAtExit);
}

int KMX_OpenGraphics(int driver, int flags, const char* renderer, int width, int height, int* resolutionFactor,
                     int*)
{
    KMX_ScreenSurfaces[0] = KMX_ScreenSurfaces[1] = KMX_ScreenSurfaces[2] = nullptr;
    GfxFlags = uint32_t(flags);
    if (driver == 0) {
        LogMessage(log_Warning, "OpenGL support not compiled in, so using pure SDL driver");
        driver = 1;
    }
    KMX_InitVideo(driver, uint32_t(flags), renderer, width, height, *resolutionFactor);
    if ((flags & (GFX_FULLSCREEN_DESKTOP | GFX_FULLSCREEN_EXCLUSIVE)) && IsFullscreen())
        SDL_ShowCursor(SDL_DISABLE);
    KMX_DCQ_Init();
    KMX_DrawCanvas_Initialize();
    return 0;
}

int KMX_InitVideo(int driver, uint32_t flags, const char* renderer, int width, int height, int resolutionFactor)
{
    LogMessage(log_Info, "Initializing SDL.");
    LogMessage(log_Info, "SDL initialized.");
    LogMessage(log_Info, "Initializing Screen.");
    KMX_RendererName = renderer;
    if (KMX_ConfigureVideo(driver, flags, width, height, resolutionFactor) != 0) {
        LogMessage(log_Fatal, "Could not initialize video: %s", SDL_GetError());
        std::exit(1);
    }
    if (KMX_Scalers.buildYuvTables)
        KMX_Scalers.buildYuvTables();
    return 0;
}

int KMX_ConfigureVideo(int driver, uint32_t flags, int width, int height, int resolutionFactor)
{
    KMX_VideoDriver = driver;
    char title[50];
    KMX_FormatWindowTitle(title, sizeof title, resolutionFactor);
    const int result = KMX_Window ? LaterConfiguration(flags, width, height, title)
                                  : FirstConfiguration(flags, width, height, title);
    if (result != 0)
        return -1;
    if (ConfigureBackend(flags) != 0)
        return -1;
    WindowWidth = width;
    WindowHeight = height;
    return 0;
}

int KMX_ReinitVideo(int, uint32_t flags, int width, int height, int* resolutionFactor, int*)
{
    GfxFlags = flags;
    const int result = KMX_ConfigureVideo(1, flags, width, height, *resolutionFactor);
    ShowCursorFor(flags);
    return result;
}

void KMX_CloseGraphics(void)
{
    KMX_DCQ_Uninit();
    for (int i = 0; i < 3; ++i) {
        FreeSurface(KMX_ScreenSurfaces[i]);
        FreeSurface(KMX_ScreenLayers[i].scaled);
        KMX_ScreenLayers[i].texture = nullptr;  // destroyed with the renderer
    }
    KMX_ScreenSurfaces[3] = KMX_ScreenSurfaces[4] = nullptr;
    FreeSurface(KMX_FpsSurface);
    if (KMX_Renderer)
        SDL_DestroyRenderer(KMX_Renderer);
    KMX_Renderer = nullptr;
    if (KMX_Window)
        SDL_DestroyWindow(KMX_Window);
    KMX_Window = nullptr;
    FreeSurface(KMX_FormatConvSurface);
    KMX_CurrentBackend = &KMX_UnscaledBackend;
    KMX_CurrentScaler = nullptr;
    g_swapFade = g_swapTransition = 255;
}

void KMX_SwapBuffers(int force)
{
    const int fade = GetScreenFadeAmount();
    const int transition = TransitionAmount.load();
    const int previousFade = g_swapFade;
    KMX_PresentParts = 0;
    if (force == 0 && !KMX_DirtyBox.valid && fade == 255 && transition == 255 && g_swapFade == 255 &&
        g_swapTransition == 255)
        return;
    // Without a fade or a transition on the way, a dirty box that holds the
    // pixels the window already shows (a still view drawn again) is not
    // presented again: a present costs far more than the comparison. Of a
    // box that holds some new pixels only the parts around them are.
    if (SDL_Surface* main = KMX_ScreenSurfaces[0]) {
        const bool still = fade == 255 && transition == 255 && g_swapFade == 255 && g_swapTransition == 255;
        const SDL_Rect whole{0, 0, main->w, main->h};
        const Rect& box = KMX_DirtyBox.box;
        const SDL_Rect dirty =
            force == 3 ? whole : SDL_Rect{box.corner.x, box.corner.y, box.extent.width, box.extent.height};
        if (force == 0 && still && KMX_DirtyBox.valid) {
            // Only the parts that differ from what the window shows are
            // uploaded and copied: a view drawn again whole, in which a few
            // sprites changed, costs what those sprites cover.
            const int n = KMX_PresentedPixelsChangedParts(main, dirty, KMX_PresentPart, KMX_PRESENT_PARTS);
            if (n == 0)
                return;
            if (n > 0) {
                SDL_Rect box = KMX_PresentPart[0];
                for (int i = 1; i < n; ++i)
                    SDL_UnionRect(&box, &KMX_PresentPart[i], &box);
                KMX_DirtyBox.box = Rect{{int16_t(box.x), int16_t(box.y)}, {int16_t(box.w), int16_t(box.h)}};
                KMX_PresentParts = n;
            }
        } else if (force == 3 || KMX_DirtyBox.valid) {
            KMX_PresentedPixelsRecord(main, dirty);
        }
    }
    KMX_PresentChangedOnly = force == 0 && KMX_DirtyBox.valid && fade == 255 && transition == 255 &&
                             g_swapFade == 255 && g_swapTransition == 255 &&
                             !(GfxFlags & (GFX_SCANLINES | GFX_SHOW_FPS | GFX_BILINEAR)) &&
                             KMX_CurrentBackend == &KMX_UnscaledBackend;
    g_swapFade = fade;
    g_swapTransition = transition;
    const KMX_RenderBackend* b = KMX_CurrentBackend;
    b->preprocess(force, transition, fade);
    b->screenLayer(0, 255, nullptr);
    if (transition != 255)
        b->screenLayer(2, uint8_t(255 - transition), nullptr);
    if (fade != 255) {
        if (g_optScrTransition == kLookPc) {
            if (fade >= 256)
                b->colorLayer(SDL_BLENDOPERATION_ADD, 0, 0, uint8_t(fade - 255), nullptr);
            else
                b->colorLayer(SDL_BLENDOPERATION_REV_SUBTRACT, fade < previousFade ? 1 : 0, 0, uint8_t(255 - fade),
                              nullptr);
        } else if (fade >= 256) {
            b->colorLayer(255, 255, 255, uint8_t(fade - 255), nullptr);
        } else {
            b->colorLayer(0, 0, 0, uint8_t(255 - fade), nullptr);
        }
    }
    b->postprocess(ResolutionFactor == 2);
}

KMX_Size KMX_PictureSizeForWindow(int width, int height, bool keepAspectRatio)
{
    width = width > 1 ? width : 1;
    height = height > 1 ? height : 1;
    if (!keepAspectRatio)
        return {width, height};
    // The largest 4:3 area inside the window.
    if (int64_t(width) * 3 > int64_t(height) * 4)
        return {int(int64_t(height) * 4 / 3), height};
    return {width, int(int64_t(width) * 3 / 4)};
}

void KMX_WindowSizeChanged(int width, int height)
{
    KMX_Backend_ForgetWindowPicture();  // a resized window's picture is new
    // Full screen keeps the logical size it was configured with; SDL fits
    // it into the display.
    if (!KMX_Renderer || IsFullscreen())
        return;
    const KMX_Size picture = KMX_PictureSizeForWindow(width, height, g_optKeepAspectRatio != 0);
    if (picture.width == WindowWidth && picture.height == WindowHeight)
        return;
    LogMessage(log_Debug, "Window resized to %dx%d; the picture is %dx%d.", width, height, picture.width,
               picture.height);
    SDL_RenderSetLogicalSize(KMX_Renderer, picture.width, picture.height);
    WindowWidth = picture.width;
    WindowHeight = picture.height;
    KMX_SwapBuffers(2);
}

void KMX_UploadTransitionScreen(const SDL_Rect* rect) { KMX_CurrentBackend->uploadTransitionScreen(rect); }

SDL_Surface* KMX_GetScreenSurface(int screen)
{
    if (screen < 0 || screen > 2)
        return nullptr;
    return KMX_ScreenSurfaces[screen];
}

SDL_Surface* KMX_GetFpsSurface(void) { return KMX_FpsSurface; }

void KMX_ClearFpsSurface(void)
{
    if (KMX_FpsSurface)
        SDL_FillRect(KMX_FpsSurface, nullptr, 0);
}

static const SDL_PixelFormat* FixedFormat(Uint32 id)
{
    // Allocated once and kept for the life of the process.
    static SDL_PixelFormat* rgbx = SDL_AllocFormat(SDL_PIXELFORMAT_RGBX8888);
    static SDL_PixelFormat* rgba = SDL_AllocFormat(SDL_PIXELFORMAT_RGBA8888);
    return id == SDL_PIXELFORMAT_RGBX8888 ? rgbx : rgba;
}

const SDL_PixelFormat* KMX_DisplayFormat(void)
{
    if (KMX_ScreenSurfaces[4])
        return KMX_ScreenSurfaces[4]->format;
    return FixedFormat(SDL_PIXELFORMAT_RGBX8888);
}

const SDL_PixelFormat* KMX_FormatConvFormat(void)
{
    if (KMX_FormatConvSurface)
        return KMX_FormatConvSurface->format;
    return FixedFormat(SDL_PIXELFORMAT_RGBA8888);
}

SDL_Surface* KMX_ConvertToDisplayFormat(SDL_Surface* surface)
{
    const SDL_PixelFormat* f = surface->format;
    const SDL_PixelFormat* t = f->Amask ? KMX_FormatConvFormat() : KMX_DisplayFormat();
    if (f->BytesPerPixel == t->BytesPerPixel && f->Rmask == t->Rmask && f->Gmask == t->Gmask && f->Bmask == t->Bmask &&
        f->Amask == t->Amask)
        return surface;
    Uint32 key;
    const bool hadKey = SDL_GetColorKey(surface, &key) == 0;
    SDL_Surface* result = SDL_ConvertSurface(surface, t, surface->flags);
    if (result && hadKey) {
        Uint32 k2;
        SDL_BlendMode mode;
        if (SDL_GetColorKey(result, &k2) == 0 && SDL_GetSurfaceBlendMode(result, &mode) == 0 &&
            mode == SDL_BLENDMODE_BLEND) {
            SDL_SetSurfaceAlphaMod(result, 255);
            SDL_SetSurfaceBlendMode(result, SDL_BLENDMODE_NONE);
        }
    }
    return result;
}

bool KMX_SetWindowGamma(float gamma) { return KMX_Window && SDL_SetWindowBrightness(KMX_Window, gamma) == 0; }

void KMX_NoteGraphicsFreed(void) {}
