// The frame-composition operations of the SDL2 driver, in one unscaled and
// one scaled table: each screen surface is mirrored in a streaming texture,
// only its update rectangle is uploaded, and the screens, the fade colour,
// scanlines and the fps overlay are laid over each other on the GPU.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "graphics/video/scaler_table.h"

struct KMX_ScreenLayer {
    SDL_Surface* scaled;   // 2x the screen, scaled back end only
    SDL_Texture* texture;  // streaming RGBX8888
    int32_t updated;       // the update rectangle is uploaded before drawing
    int32_t active;        // gets a scaled surface and texture when scaled
    SDL_Rect updateRect;   // screen pixels
};

extern KMX_ScreenLayer KMX_ScreenLayers[3];

struct KMX_RenderBackend {
    void (*preprocess)(int force, int transitionAmount, int fadeAmount);
    void (*postprocess)(int flag);
    void (*uploadTransitionScreen)(const SDL_Rect* rect);
    void (*screenLayer)(int screen, uint8_t alpha, const SDL_Rect* rect);
    void (*colorLayer)(uint8_t r, uint8_t g, uint8_t b, uint8_t a, const SDL_Rect* rect);
};

extern const KMX_RenderBackend KMX_UnscaledBackend;
extern const KMX_RenderBackend KMX_ScaledBackend;
extern const KMX_RenderBackend* KMX_CurrentBackend;
// Null with the unscaled back end.
extern ScalerFunc KMX_CurrentScaler;

// Set by KMX_SwapBuffers for the frame it composes: nothing but the main
// screen's changed rectangle differs from the picture last presented (no
// fade, transition, scanlines or overlay now or then), so a renderer whose
// window keeps its picture may copy that rectangle alone.
extern bool KMX_PresentChangedOnly;
// Set by KMX_SwapBuffers with the main screen's changed rectangle: the parts
// of it whose pixels changed (0 = the whole rectangle). A copy of the
// changed part alone uploads and copies these.
enum { KMX_PRESENT_PARTS = 64 };
extern SDL_Rect KMX_PresentPart[KMX_PRESENT_PARTS];
extern int KMX_PresentParts;
// The window's picture can no longer be trusted to hold the last frame (a
// new texture, a resized window): the next frame is copied whole.
void KMX_Backend_ForgetWindowPicture(void);

void KMX_Backend_Preprocess(int force, int transitionAmount, int fadeAmount);
void KMX_Backend_Postprocess(int flag);
void KMX_Backend_UploadTransitionScreen(const SDL_Rect* rect);
void KMX_Backend_ScreenLayerUnscaled(int screen, uint8_t alpha, const SDL_Rect* rect);
void KMX_Backend_ScreenLayerScaled(int screen, uint8_t alpha, const SDL_Rect* rect);
void KMX_Backend_ColorLayer(uint8_t r, uint8_t g, uint8_t b, uint8_t a, const SDL_Rect* rect);

// Copies a rectangle of a surface into a texture at the same place.
void KMX_UploadSurfaceRect(SDL_Texture* texture, SDL_Surface* surface, const SDL_Rect* rect);
