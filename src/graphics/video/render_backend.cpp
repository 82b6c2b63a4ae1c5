#include "graphics/video/render_backend.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "graphics/queue/dirty_box.h"
#include "graphics/video/video_driver.h"

KMX_ScreenLayer KMX_ScreenLayers[3];
const KMX_RenderBackend* KMX_CurrentBackend = &KMX_UnscaledBackend;
ScalerFunc KMX_CurrentScaler;
bool KMX_PresentChangedOnly = false;
SDL_Rect KMX_PresentPart[KMX_PRESENT_PARTS];
int KMX_PresentParts = 0;

namespace {
// The output size the main screen was last copied whole at.
int g_wholeCopyW = 0, g_wholeCopyH = 0;
}  // namespace

void KMX_Backend_ForgetWindowPicture(void) { g_wholeCopyW = g_wholeCopyH = 0; }

const KMX_RenderBackend KMX_UnscaledBackend = {KMX_Backend_Preprocess, KMX_Backend_Postprocess,
                                                KMX_Backend_UploadTransitionScreen, KMX_Backend_ScreenLayerUnscaled,
                                                KMX_Backend_ColorLayer};
const KMX_RenderBackend KMX_ScaledBackend = {KMX_Backend_Preprocess, KMX_Backend_Postprocess,
                                              KMX_Backend_UploadTransitionScreen, KMX_Backend_ScreenLayerScaled,
                                              KMX_Backend_ColorLayer};

void KMX_UploadSurfaceRect(SDL_Texture* texture, SDL_Surface* surface, const SDL_Rect* rect)
{
    if (!texture || !surface || rect->w <= 0 || rect->h <= 0)
        return;
    SDL_LockSurface(surface);
    const uint8_t* pixels = static_cast<const uint8_t*>(surface->pixels) + size_t(rect->y) * size_t(surface->pitch) +
                            size_t(rect->x) * 4;
    SDL_UpdateTexture(texture, rect, pixels, surface->pitch);
    SDL_UnlockSurface(surface);
}

// Whether the main screen, copied as a whole, covers every pixel the
// renderer shows: SDL's software renderer draws straight into the window's
// picture, which keeps what was drawn, so a frame that overwrites all of it
// needs no clearing first (a third of its work); a GL renderer's back buffer
// holds nothing certain after a present and is always cleared.
static bool CopyCoversTheWindow(void)
{
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(KMX_Renderer, &info) != 0 || std::strcmp(info.name, "software") != 0)
        return false;
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(KMX_Renderer, &w, &h) != 0)
        return false;
    SDL_Rect viewport;
    float sx = 1, sy = 1;
    SDL_RenderGetViewport(KMX_Renderer, &viewport);
    SDL_RenderGetScale(KMX_Renderer, &sx, &sy);
    return viewport.x == 0 && viewport.y == 0 && viewport.w >= WindowWidth && viewport.h >= WindowHeight &&
           int(float(viewport.w) * sx) >= w && int(float(viewport.h) * sy) >= h;
}

void KMX_Backend_Preprocess(int force, int, int)
{
    KMX_ScreenLayer& main = KMX_ScreenLayers[0];
    if (force == 3) {
        main.updateRect = SDL_Rect{0, 0, ScreenWidth, ScreenHeight};
        main.updated = 1;
        KMX_PresentParts = 0;  // all of it is new
    } else if (KMX_DirtyBox.valid) {
        const Rect& b = KMX_DirtyBox.box;
        main.updateRect = SDL_Rect{b.corner.x, b.corner.y, b.extent.width, b.extent.height};
        main.updated = 1;
    }
    SDL_SetRenderDrawBlendMode(KMX_Renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(KMX_Renderer, 0, 0, 0, 255);
    if (!CopyCoversTheWindow())
        SDL_RenderClear(KMX_Renderer);
}

void KMX_Backend_Postprocess(int)
{
    if (GfxFlags & GFX_SCANLINES) {
        SDL_SetRenderDrawColor(KMX_Renderer, 0, 0, 0, 64);
        SDL_SetRenderDrawBlendMode(KMX_Renderer, SDL_BLENDMODE_BLEND);
        for (int y = 0; y < WindowHeight; y += 2)
            SDL_RenderDrawLine(KMX_Renderer, 0, y, WindowWidth - 1, y);
    }
    if ((GfxFlags & GFX_SHOW_FPS) && KMX_FpsSurface) {
        SDL_Texture* t = SDL_CreateTextureFromSurface(KMX_Renderer, KMX_FpsSurface);
        if (t) {
            SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
            const SDL_Rect source{0, 0, ScreenWidth >> 4, ScreenHeight >> 4};
            const SDL_Rect dest{0, 0, WindowWidth / 16, WindowHeight / 16};
            SDL_RenderCopy(KMX_Renderer, t, &source, &dest);
            SDL_DestroyTexture(t);
        }
    }
    SDL_RenderPresent(KMX_Renderer);
}

void KMX_Backend_UploadTransitionScreen(const SDL_Rect*)
{
    KMX_ScreenLayers[2].updateRect = SDL_Rect{0, 0, ScreenWidth, ScreenHeight};
    KMX_ScreenLayers[2].updated = 1;
}

static void SetLayerAlpha(SDL_Texture* texture, uint8_t alpha)
{
    if (alpha == 255) {
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    } else {
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureAlphaMod(texture, alpha);
    }
}

// Where the main screen's rectangle `r` lands in logical coordinates when
// a copy of it alone gives the very pixels a whole copy would: the window
// keeps its picture and is all covered by the screen (CopyCoversTheWindow),
// its size is the one of the last whole copy, and each screen pixel covers
// a whole number of logical and of window pixels, so that the nearest
// scaling of a part samples as that of the whole.
static bool ChangedPartInWindow(const SDL_Rect& r, SDL_Rect* out)
{
    const SDL_Surface* s = KMX_ScreenSurfaces[0];
    if (!s || !CopyCoversTheWindow() || WindowWidth % s->w != 0 || WindowHeight % s->h != 0)
        return false;
    int w = 0, h = 0;
    float sx = 1, sy = 1;
    SDL_GetRendererOutputSize(KMX_Renderer, &w, &h);
    SDL_RenderGetScale(KMX_Renderer, &sx, &sy);
    if (w != g_wholeCopyW || h != g_wholeCopyH || sx != float(int(sx)) || sy != float(int(sy)) || sx < 1 || sy < 1)
        return false;
    const int kx = WindowWidth / s->w, ky = WindowHeight / s->h;
    *out = SDL_Rect{r.x * kx, r.y * ky, r.w * kx, r.h * ky};
    return true;
}

void KMX_Backend_ScreenLayerUnscaled(int screen, uint8_t alpha, const SDL_Rect* rect)
{
    KMX_ScreenLayer& layer = KMX_ScreenLayers[screen];
    if (!layer.texture)
        return;
    SDL_Rect part;
    if (screen == 0 && !rect && alpha == 255 && KMX_PresentChangedOnly && layer.updated &&
        ChangedPartInWindow(layer.updateRect, &part)) {
        SetLayerAlpha(layer.texture, alpha);
        if (KMX_PresentParts == 0) {
            KMX_UploadSurfaceRect(layer.texture, KMX_ScreenSurfaces[screen], &layer.updateRect);
            SDL_RenderCopy(KMX_Renderer, layer.texture, &layer.updateRect, &part);
            return;
        }
        // The changed rectangle's parts that changed, each on its own.
        for (int i = 0; i < KMX_PresentParts; ++i) {
            const SDL_Rect& source = KMX_PresentPart[i];
            ChangedPartInWindow(source, &part);
            KMX_UploadSurfaceRect(layer.texture, KMX_ScreenSurfaces[screen], &source);
            SDL_RenderCopy(KMX_Renderer, layer.texture, &source, &part);
        }
        return;
    }
    if (screen == 0 && !rect)
        SDL_GetRendererOutputSize(KMX_Renderer, &g_wholeCopyW, &g_wholeCopyH);
    if (layer.updated)
        KMX_UploadSurfaceRect(layer.texture, KMX_ScreenSurfaces[screen], &layer.updateRect);
    SetLayerAlpha(layer.texture, alpha);
    SDL_RenderCopy(KMX_Renderer, layer.texture, rect, rect);
}

static SDL_Rect Doubled(const SDL_Rect& r) { return SDL_Rect{2 * r.x, 2 * r.y, 2 * r.w, 2 * r.h}; }

void KMX_Backend_ScreenLayerScaled(int screen, uint8_t alpha, const SDL_Rect* rect)
{
    KMX_ScreenLayer& layer = KMX_ScreenLayers[screen];
    if (!layer.texture || !layer.scaled)
        return;
    if (layer.updated && KMX_CurrentScaler) {
        // The scaler grows the rectangle by its margin and rewrites that
        // margin too: upload all of it, or the margin shows stale pixels. It
        // grows a copy: the layer's rectangle stays the one last set, which
        // later swaps scale and upload again as it is, not grown once more
        // at every swap until it covers the screen.
        SDL_Rect grown = layer.updateRect;
        KMX_CurrentScaler(KMX_ScreenSurfaces[screen], layer.scaled, &grown);
        const SDL_Rect doubled = Doubled(grown);
        KMX_UploadSurfaceRect(layer.texture, layer.scaled, &doubled);
    }
    SetLayerAlpha(layer.texture, alpha);
    if (rect) {
        const SDL_Rect source = Doubled(*rect);
        SDL_RenderCopy(KMX_Renderer, layer.texture, &source, rect);
    } else {
        SDL_RenderCopy(KMX_Renderer, layer.texture, nullptr, nullptr);
    }
}

// A renderer without custom blend modes (the software one) gets the same
// arithmetic done on the composed frame read back from it: add m, then
// subtract a, per channel with saturation.
static void ColorLayerBySoftware(int add, int subtract)
{
    const int savedW = WindowWidth, savedH = WindowHeight;
    int w = 0, h = 0;
    SDL_RenderSetLogicalSize(KMX_Renderer, 0, 0);
    if (SDL_GetRendererOutputSize(KMX_Renderer, &w, &h) != 0 || w <= 0 || h <= 0) {
        SDL_RenderSetLogicalSize(KMX_Renderer, savedW, savedH);
        return;
    }
    std::vector<uint32_t> pixels(size_t(w) * size_t(h));
    if (SDL_RenderReadPixels(KMX_Renderer, nullptr, SDL_PIXELFORMAT_RGBX8888, pixels.data(), w * 4) == 0) {
        for (uint32_t& p : pixels) {
            uint32_t out = 0;
            for (int shift = 8; shift < 32; shift += 8) {
                int v = int((p >> shift) & 0xFF);
                v = std::max(0, std::min(255, v + add) - subtract);
                out |= uint32_t(v) << shift;
            }
            p = out;
        }
        SDL_Texture* t = SDL_CreateTexture(KMX_Renderer, SDL_PIXELFORMAT_RGBX8888, SDL_TEXTUREACCESS_STREAMING, w, h);
        if (t) {
            SDL_UpdateTexture(t, nullptr, pixels.data(), w * 4);
            SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
            SDL_RenderCopy(KMX_Renderer, t, nullptr, nullptr);
            SDL_DestroyTexture(t);
        }
    }
    SDL_RenderSetLogicalSize(KMX_Renderer, savedW, savedH);
}

static bool FillWithBlend(SDL_BlendMode mode, uint8_t level, const SDL_Rect* rect)
{
    if (SDL_SetRenderDrawBlendMode(KMX_Renderer, mode) != 0)
        return false;
    SDL_SetRenderDrawColor(KMX_Renderer, level, level, level, 255);
    SDL_RenderFillRect(KMX_Renderer, rect);
    return true;
}

void KMX_Backend_ColorLayer(uint8_t r, uint8_t g, uint8_t b, uint8_t a, const SDL_Rect* rect)
{
    if (r == 0 || r == 255) {
        SDL_SetRenderDrawBlendMode(KMX_Renderer, a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(KMX_Renderer, r, g, b, a);
        SDL_RenderFillRect(KMX_Renderer, rect);
        return;
    }
    // r names the blend operation of a grey fill of level a.
    const auto custom = [](SDL_BlendOperation op) {
        return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE, op, SDL_BLENDFACTOR_ONE,
                                          SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_MAXIMUM);
    };
    const SDL_BlendOperation op = static_cast<SDL_BlendOperation>(r);
    if (g != 0) {
        const uint8_t m = std::min<uint8_t>(a, 175);
        if (!FillWithBlend(custom(SDL_BLENDOPERATION_ADD), m, rect)) {
            ColorLayerBySoftware(m, a);
            return;
        }
        FillWithBlend(custom(SDL_BLENDOPERATION_REV_SUBTRACT), a, rect);
        return;
    }
    if (FillWithBlend(custom(op), a, rect))
        return;
    if (op == SDL_BLENDOPERATION_ADD)
        ColorLayerBySoftware(a, 0);
    else if (op == SDL_BLENDOPERATION_REV_SUBTRACT)
        ColorLayerBySoftware(0, a);
}
