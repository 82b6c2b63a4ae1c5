// The SDL2 video driver: base SDL start-up, the window and renderer, the
// three screen surfaces all screen drawing lands on, frame composition and
// presentation through a render back end, run-time mode changes and window
// gamma. Main thread only.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "core/startup/startup_globals.h"  // ScreenWidth, ScreenHeight, QuitRequested

// GfxFlags bits.
enum : uint32_t {
    GFX_FULLSCREEN_DESKTOP = 0x001,
    GFX_SHOW_FPS = 0x002,
    GFX_SCANLINES = 0x004,
    GFX_BILINEAR = 0x008,
    GFX_SCALER_BIADAPT = 0x010,
    GFX_SCALER_BIADV = 0x020,
    GFX_SCALER_TRISCAN = 0x040,
    GFX_SCALER_HQ = 0x080,
    GFX_SOFTWARE_SCALERS = 0x0F0,
    GFX_FULLSCREEN_EXCLUSIVE = 0x100,
};

extern SDL_Window* KMX_Window;
extern SDL_Renderer* KMX_Renderer;
// The render driver asked for on the command line; null = system default.
extern const char* KMX_RendererName;
extern int KMX_VideoDriver;
extern uint32_t GfxFlags;
// The requested window size, also the renderer's logical size.
extern int WindowWidth;
extern int WindowHeight;

// Screens 0 (main), 1 (extra), 2 (transition), an alias of 2, an alias of 0.
extern SDL_Surface* KMX_ScreenSurfaces[5];
// Only its pixel format is used: the display format of images with alpha.
extern SDL_Surface* KMX_FormatConvSurface;
// The frames-per-second overlay; exists while GfxFlags has GFX_SHOW_FPS.
extern SDL_Surface* KMX_FpsSurface;

// First SDL call of the program; failure ends it with status 1.
void KMX_InitBaseSdl(void);
// Opens the window and the draw-command queue; failures do not return.
int KMX_OpenGraphics(int driver, int flags, const char* renderer, int width, int height, int* resolutionFactor,
                     int* windowType);
int KMX_InitVideo(int driver, uint32_t flags, const char* renderer, int width, int height, int resolutionFactor);
// Creates or reconfigures window, renderer, surfaces and back end; 0 or -1.
int KMX_ConfigureVideo(int driver, uint32_t flags, int width, int height, int resolutionFactor);
int KMX_ReinitVideo(int driver, uint32_t flags, int width, int height, int* resolutionFactor, int* windowType);
void KMX_CloseGraphics(void);
// force 0: present only when something changed; 1, 2: always; 3: always,
// uploading the whole main screen.
void KMX_SwapBuffers(int force);
void KMX_UploadTransitionScreen(const SDL_Rect* rect);

SDL_Surface* KMX_GetScreenSurface(int screen);
SDL_Surface* KMX_GetFpsSurface(void);
void KMX_ClearFpsSurface(void);
// The surface in display format; may return the argument itself.
SDL_Surface* KMX_ConvertToDisplayFormat(SDL_Surface* surface);
bool KMX_SetWindowGamma(float gamma);
void KMX_NoteGraphicsFreed(void);
struct KMX_Size {
    int width;
    int height;
    bool operator==(const KMX_Size&) const = default;
};
// The renderer's logical size for a window of width x height: the whole
// window, or with keep-aspect-ratio the largest 4:3 area in it (SDL puts
// bars beside or above and below it).
KMX_Size KMX_PictureSizeForWindow(int width, int height, bool keepAspectRatio);
// The window was resized (by the user or the window manager): in a window
// the picture is scaled to the new size, 4:3 kept with keep-aspect-ratio;
// WindowWidth and WindowHeight follow. Nothing changes in full screen.
void KMX_WindowSizeChanged(int width, int height);
// The window title for a resolution factor, at most 50 bytes.
void KMX_FormatWindowTitle(char* out, int size, int resolutionFactor);

// The display format (of screen 0) and the format of images with alpha.
// Without a window yet these are the fixed formats the driver will use:
// 32 bits, red 0xFF000000, green 0x00FF0000, blue 0x0000FF00 and alpha 0
// or 0x000000FF.
const SDL_PixelFormat* KMX_DisplayFormat(void);
const SDL_PixelFormat* KMX_FormatConvFormat(void);
