// The screen scalers: each doubles a rectangle of a 32-bit screen surface
// into a surface of twice its size. The scaled render back end of the video
// driver calls the one `Scale_PrepPlatform` chose.
//
// A scaler grows the rectangle (in source pixels) in place by its margin,
// clipped to the source, and writes for every source pixel (x, y) of it the
// 2x2 destination block at (2x, 2y). It reads only the source and writes only
// the destination block of the grown rectangle.
#pragma once

#include <SDL.h>

#include <cstdint>

typedef void (*ScalerFunc)(SDL_Surface* src, SDL_Surface* dst, SDL_Rect* rect);

struct ScalerEntry {
    uint32_t flag;
    ScalerFunc func;
};

// The scaler bits of the driver flags.
constexpr uint32_t kScaleBilinear = 0x08;
constexpr uint32_t kScaleBiadapt = 0x10;
constexpr uint32_t kScaleBiadv = 0x20;
constexpr uint32_t kScaleTriscan = 0x40;
constexpr uint32_t kScaleHq = 0x80;

// Processor families (`ForcedScalePlatform`, option --accel, and the chosen
// `ScalePlatform`).
enum ScalePlatformValue : int32_t {
    SCALEPLAT_NULL = 0,   // nothing chosen yet / detect
    SCALEPLAT_C = 1,      // generic C, layout not recognised ("none" when forced)
    SCALEPLAT_MMX = 2,
    SCALEPLAT_SSE = 3,
    SCALEPLAT_3DNOW = 4,
    SCALEPLAT_C_RGBX = 6,
    SCALEPLAT_C_BGRX = 7,
    SCALEPLAT_C_XRGB = 8,
    SCALEPLAT_C_XBGR = 9,
};

// The family chosen by the last Scale_PrepPlatform.
extern int32_t ScalePlatform;

// What the processor offers. The SIMD families of this build are SSE2 code,
// so each also needs SSE2.
struct ScaleCpuFeatures {
    bool mmx, sse, sse2, threeDNow, altiVec;
};
// Asks the processor (SDL's CPU queries); tests put a fake here.
extern ScaleCpuFeatures (*Scale_QueryCpu)(void);
ScaleCpuFeatures Scale_QuerySdlCpu(void);

// The family tables, rows bilinear, biadapt, biadv, triscan, hq and the end
// row (flag 0, nearest).
extern const ScalerEntry Scale_CFamily[6];
extern const ScalerEntry Scale_MmxFamily[6];
extern const ScalerEntry Scale_SseFamily[6];
extern const ScalerEntry Scale_3DNowFamily[6];
// Whether this build holds the SIMD families.
bool Scale_HaveSimdFamilies(void);

// Chooses the family (ForcedScalePlatform and the processor), runs its
// set-up and returns the scaler for the flags. Logs the family at level 4.
ScalerFunc Scale_PrepPlatform(uint32_t flags, const SDL_PixelFormat* format);

// Grows `r` in place by `margin`, clipped to `limit` (whose w and h are its
// right and bottom coordinates).
void Scale_ExpandRect(SDL_Rect* r, int margin, const SDL_Rect* limit);

// SIMD lane constants for the pixel format (16-bit lanes in byte order).
extern uint64_t Scale_MmxIndexMul;
extern uint64_t Scale_MmxLumaCoef;
extern uint64_t Scale_MmxThresholds;
void Scale_PrepMMX(const SDL_PixelFormat* format);
void Scale_PrepSSE(const SDL_PixelFormat* format);
void Scale_Prep3DNow(const SDL_PixelFormat* format);

// The scalers. The _SSE ones are the SIMD family (SSE2); they are the
// functions of the MMX, SSE and 3DNow tables and exist only where
// Scale_HaveSimdFamilies().
void Scale_Nearest_C(SDL_Surface* src, SDL_Surface* dst, SDL_Rect* rect);
void Scale_Bilinear_C(SDL_Surface* src, SDL_Surface* dst, SDL_Rect* rect);
void Scale_Biadapt(SDL_Surface* src, SDL_Surface* dst, SDL_Rect* rect);
void Scale_Biadv_C(SDL_Surface* src, SDL_Surface* dst, SDL_Rect* rect);
void Scale_Triscan_C(SDL_Surface* src, SDL_Surface* dst, SDL_Rect* rect);
void Scale_Hq2x_C(SDL_Surface* src, SDL_Surface* dst, SDL_Rect* rect);

void Scale_Nearest_SSE(SDL_Surface* src, SDL_Surface* dst, SDL_Rect* rect);
void Scale_Bilinear_SSE(SDL_Surface* src, SDL_Surface* dst, SDL_Rect* rect);
void Scale_Biadv_SSE(SDL_Surface* src, SDL_Surface* dst, SDL_Rect* rect);
void Scale_Triscan_SSE(SDL_Surface* src, SDL_Surface* dst, SDL_Rect* rect);
void Scale_Hq2x_SSE(SDL_Surface* src, SDL_Surface* dst, SDL_Rect* rect);
