/*
 * Draws a 32-bit picture with its own alpha through a row function instead of SDL's blit, but only
 * where both give the same bytes. A draw first passes checks on layout and blend settings, then a
 * trial of its pair of layouts, whose verdict is kept for the life of the process. After that the
 * rectangle is clipped and the remaining rows are blended. A false result means nothing was drawn
 * and the caller must blit by other means.
 */
#include "graphics/canvas/picture_blit.h"

#include <mutex>
#include <vector>

#include "graphics/canvas/canvas.h"
#include "graphics/pixels/draw_rows.h"

namespace {

// Red at mask 0x00FF0000 with shift 16 passes. A mask of 0 fails, so a source without alpha is
// turned down.
bool WholeByte(uint32_t mask, int shift) { return mask == (0xFFu << shift) && shift % 8 == 0; }

// The layouts the row loop covers: 32-bit, the same whole-byte colour masks,
// a whole-byte source alpha and, on the target, the same alpha or none.
bool LayoutsCovered(const SDL_PixelFormat* sf, const SDL_PixelFormat* tf)
{
    return sf->BytesPerPixel == 4 && tf->BytesPerPixel == 4 && WholeByte(sf->Amask, sf->Ashift) &&
           WholeByte(sf->Rmask, sf->Rshift) && WholeByte(sf->Gmask, sf->Gshift) && WholeByte(sf->Bmask, sf->Bshift) &&
           sf->Rmask == tf->Rmask && sf->Gmask == tf->Gmask && sf->Bmask == tf->Bmask &&
           (tf->Amask == 0 || tf->Amask == sf->Amask);
}

// The blend settings under which SDL's blit is the plain per-pixel blend.
bool PlainBlend(SDL_Surface* source)
{
    // A query that fails counts as not plain, which sends the draw back to the caller.
    SDL_BlendMode mode;
    Uint8 r = 0, g = 0, b = 0, a = 0;
    return SDL_GetSurfaceBlendMode(source, &mode) == 0 && mode == SDL_BLENDMODE_BLEND &&
           SDL_GetSurfaceColorMod(source, &r, &g, &b) == 0 && r == 255 && g == 255 && b == 255 &&
           SDL_GetSurfaceAlphaMod(source, &a) == 0 && a == 255 && !SDL_HasColorKey(source) &&
           !SDL_HasSurfaceRLE(source);
}

// Expects rectangles already clipped and surfaces ready for pixel access, as it checks no bounds
// itself. Pitches are in bytes, hence the byte pointers and the factor of 4 per pixel.
void BlendRows(SDL_Surface* source, const SDL_Rect& s, SDL_Surface* target, int x, int y, OverRowFn over)
{
    const int shift = source->format->Ashift;
    const uint8_t* from = static_cast<const uint8_t*>(source->pixels) + ptrdiff_t(s.y) * source->pitch + ptrdiff_t(s.x) * 4;
    uint8_t* to = static_cast<uint8_t*>(target->pixels) + ptrdiff_t(y) * target->pitch + ptrdiff_t(x) * 4;
    for (int row = 0; row < s.h; ++row, from += source->pitch, to += target->pitch)
        over(reinterpret_cast<uint32_t*>(to), reinterpret_cast<const uint32_t*>(from), s.w, shift);
}

// Whether the row loop gives what SDL's blit gives for one pair of layouts:
// every alpha over varied colours, checked once per pair and remembered.
struct LayoutPair {
    uint32_t r, g, b, sourceAlpha, targetAlpha;
    bool same;
};

bool SameAsSdl(const SDL_PixelFormat* sf, const SDL_PixelFormat* tf)
{
    static std::mutex lock;
    static std::vector<LayoutPair> checked;
    // Held through the trial as well, so threads asking about the same new pair wait for one
    // verdict instead of each running the trial.
    std::lock_guard<std::mutex> guard(lock);
    for (const LayoutPair& p : checked)
        if (p.r == sf->Rmask && p.g == sf->Gmask && p.b == sf->Bmask && p.sourceAlpha == sf->Amask &&
            p.targetAlpha == tf->Amask)
            return p.same;

    constexpr int kSide = 64;  // 4096 pixels: each alpha 16 times
    SDL_Surface* source = SDL_CreateRGBSurface(0, kSide, kSide, 32, sf->Rmask, sf->Gmask, sf->Bmask, sf->Amask);
    SDL_Surface* bySdl = SDL_CreateRGBSurface(0, kSide, kSide, 32, tf->Rmask, tf->Gmask, tf->Bmask, tf->Amask);
    SDL_Surface* byRows = SDL_CreateRGBSurface(0, kSide, kSide, 32, tf->Rmask, tf->Gmask, tf->Bmask, tf->Amask);
    // Stays false when a surface cannot be created, and that verdict is remembered like any other.
    bool same = false;
    if (source && bySdl && byRows) {
        // A fixed seed gives the same trial pixels in each run. It must not be zero, because this
        // xorshift would then return only zeros.
        uint32_t seed = 0x2545F491u;
        auto next = [&seed] {
            seed ^= seed << 13;
            seed ^= seed >> 17;
            seed ^= seed << 5;
            return seed;
        };
        for (int y = 0; y < kSide; ++y) {
            auto* s = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(source->pixels) + y * source->pitch);
            auto* a = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(bySdl->pixels) + y * bySdl->pitch);
            auto* b = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(byRows->pixels) + y * byRows->pitch);
            for (int x = 0; x < kSide; ++x) {
                // Each row covers 64 alphas, so four rows run through 0 to 255 and row 4 starts at
                // 0 again.
                const uint32_t alpha = uint32_t(y * kSide + x) & 0xFF;
                s[x] = (next() & ~sf->Amask) | (alpha << sf->Ashift);
                // Both targets start from the same pixels, so any later difference comes from the
                // blending alone.
                a[x] = b[x] = next();
            }
        }
        SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_BLEND);
        SDL_UpperBlit(source, nullptr, bySdl, nullptr);
        const SDL_Rect all{0, 0, kSide, kSide};
        BlendRows(source, all, byRows, 0, 0, CurrentOverRow());
        same = true;
        // Compares all four bytes of each pixel, including the target's alpha or unused byte, but
        // not the padding beyond kSide * 4.
        for (int y = 0; y < kSide && same; ++y)
            for (int x = 0; x < kSide * 4; ++x)
                if (static_cast<uint8_t*>(bySdl->pixels)[y * bySdl->pitch + x] !=
                    static_cast<uint8_t*>(byRows->pixels)[y * byRows->pitch + x]) {
                    same = false;
                    break;
                }
    }
    // SDL_FreeSurface ignores null, so this also cleans up after a partly failed creation.
    SDL_FreeSurface(source);
    SDL_FreeSurface(bySdl);
    SDL_FreeSurface(byRows);
    checked.push_back(LayoutPair{sf->Rmask, sf->Gmask, sf->Bmask, sf->Amask, tf->Amask, same});
    return same;
}

}  // namespace

bool KMX_BlitPictureOver(KMX_Canvas* source, const SDL_Rect* sourceRect, KMX_Canvas* target, SDL_Rect targetRect)
{
    // The order matters: null pointers are ruled out before the formats are read, and the costly
    // trial runs last, only for layouts that the 4-byte row loop can handle.
    if (!source || !target || source == target || !LayoutsCovered(source->format, target->format) ||
        !PlainBlend(source) || !SameAsSdl(source->format, target->format))
        return false;

    // SDL_UpperBlit's clipping: the source rectangle to the source, moving
    // the target corner with it; then the target clip rectangle.
    SDL_Rect s = sourceRect ? *sourceRect : SDL_Rect{0, 0, source->w, source->h};
    // Only the corner of targetRect is used; the size comes from the source rectangle.
    int x = targetRect.x, y = targetRect.y;
    // With s.x = -5, s.w = 20 and x = 100, the width becomes 15, x becomes 105 and s.x becomes 0.
    if (s.x < 0) {
        s.w += s.x;
        x -= s.x;
        s.x = 0;
    }
    if (s.w > source->w - s.x)
        s.w = source->w - s.x;
    if (s.y < 0) {
        s.h += s.y;
        y -= s.y;
        s.y = 0;
    }
    if (s.h > source->h - s.y)
        s.h = source->h - s.y;
    const SDL_Rect& clip = target->clip_rect;
    int d = clip.x - x;
    // Cutting at the left of the clip advances source and target together, so each remaining pixel
    // keeps its place.
    if (d > 0) {
        s.w -= d;
        s.x += d;
        x += d;
    }
    // Uses the x and width left by the step above. With x = 90, width 20 and a clip from 0 to 100,
    // d is 10 and the width drops to 10.
    d = x + s.w - clip.x - clip.w;
    if (d > 0)
        s.w -= d;
    d = clip.y - y;
    if (d > 0) {
        s.h -= d;
        s.y += d;
        y += d;
    }
    d = y + s.h - clip.y - clip.h;
    if (d > 0)
        s.h -= d;
    // Nothing visible still counts as handled, so the caller does not blit again.
    if (s.w <= 0 || s.h <= 0)
        return true;

    SurfaceLock sourceLock(source);
    SurfaceLock targetLock(target);
    BlendRows(source, s, target, x, y, CurrentOverRow());
    return true;
}
