/*
 * Chooses which scaler function runs, from the processor's features, a forced platform option, the
 * pixel format and the requested flags. Scale_PrepPlatform is the entry point: it builds the
 * colour tables, settles ScalePlatform, lets a SIMD choice fill the shared constants, and then
 * searches that platform's family table for a function. Scale_ExpandRect stands apart from this
 * and serves the scalers each time they run.
 */
#include <SDL.h>

#include "core/options/option_globals.h"
#include "core/runtime/log.h"
#include "graphics/scalers/scale_tables.h"
#include "graphics/scalers/scaler.h"

int32_t ScalePlatform = SCALEPLAT_NULL;

// Both stay 0 until Scale_PrepMMX fills them for a pixel format.
uint64_t Scale_MmxIndexMul = 0;
uint64_t Scale_MmxLumaCoef = 0;
// The hq2x limits for V, U and Y in the byte positions of a table entry.
static constexpr uint64_t kHqThresholds = 0x0040120Cull;  // bytes 12, 18, 64
// Starts with the value Scale_PrepMMX also stores, so the SSE2 hq2x pattern has its limits even
// before any preparation.
uint64_t Scale_MmxThresholds = kHqThresholds;

ScaleCpuFeatures Scale_QuerySdlCpu(void)
{
    ScaleCpuFeatures f;
    f.mmx = SDL_HasMMX();
    f.sse = SDL_HasSSE();
    f.sse2 = SDL_HasSSE2();
    f.threeDNow = SDL_Has3DNow();
    f.altiVec = SDL_HasAltiVec();
    return f;
}

// Scale_PrepPlatform asks through this pointer, so assigning another function changes the features
// it sees.
ScaleCpuFeatures (*Scale_QueryCpu)(void) = Scale_QuerySdlCpu;

#if defined(__SSE2__)
#define VRN_SCALE_SIMD 1
#endif

bool Scale_HaveSimdFamilies(void)
{
#ifdef VRN_SCALE_SIMD
    return true;
#else
    return false;
#endif
}

// The order is the priority, as the search takes the first entry whose flags were all requested.
// The entry with flag 0 matches any request and must stay last: it ends the search, which has no
// bounds check.
const ScalerEntry Scale_CFamily[6] = {
    {kScaleBilinear, Scale_Bilinear_C}, {kScaleBiadapt, Scale_Biadapt}, {kScaleBiadv, Scale_Biadv_C},
    {kScaleTriscan, Scale_Triscan_C},   {kScaleHq, Scale_Hq2x_C},       {0, Scale_Nearest_C},
};

#ifdef VRN_SCALE_SIMD
// The MMX, SSE and 3DNow families give the same pictures; here all three run
// the SSE2 code.
#define VRN_SIMD_FAMILY                                                                                          \
    {                                                                                                            \
        {kScaleBilinear, Scale_Bilinear_SSE}, {kScaleBiadapt, Scale_Biadapt}, {kScaleBiadv, Scale_Biadv_SSE},    \
            {kScaleTriscan, Scale_Triscan_SSE}, {kScaleHq, Scale_Hq2x_SSE}, { 0, Scale_Nearest_SSE }             \
    }
const ScalerEntry Scale_MmxFamily[6] = VRN_SIMD_FAMILY;
const ScalerEntry Scale_SseFamily[6] = VRN_SIMD_FAMILY;
const ScalerEntry Scale_3DNowFamily[6] = VRN_SIMD_FAMILY;
#else
// Without the SIMD code the families are never chosen; keep them generic.
const ScalerEntry Scale_MmxFamily[6] = {
    {kScaleBilinear, Scale_Bilinear_C}, {kScaleBiadapt, Scale_Biadapt}, {kScaleBiadv, Scale_Biadv_C},
    {kScaleTriscan, Scale_Triscan_C},   {kScaleHq, Scale_Hq2x_C},       {0, Scale_Nearest_C},
};
const ScalerEntry Scale_SseFamily[6] = {
    {kScaleBilinear, Scale_Bilinear_C}, {kScaleBiadapt, Scale_Biadapt}, {kScaleBiadv, Scale_Biadv_C},
    {kScaleTriscan, Scale_Triscan_C},   {kScaleHq, Scale_Hq2x_C},       {0, Scale_Nearest_C},
};
const ScalerEntry Scale_3DNowFamily[6] = {
    {kScaleBilinear, Scale_Bilinear_C}, {kScaleBiadapt, Scale_Biadapt}, {kScaleBiadv, Scale_Biadv_C},
    {kScaleTriscan, Scale_Triscan_C},   {kScaleHq, Scale_Hq2x_C},       {0, Scale_Nearest_C},
};
#endif

void Scale_PrepMMX(const SDL_PixelFormat* format)
{
    // Each 8-bit channel becomes a 16-bit lane, hence twice the shift. With shifts 16, 8 and 0 the
    // lanes start at bits 32, 16 and 0.
    const int shifts[3] = {format->Rshift, format->Gshift, format->Bshift};
    // These are 1 << 10, 1 << 5 and 1, the places of the 5-bit red, green and blue in a
    // Scale_YuvTable index.
    const uint64_t indexMul[3] = {1024, 32, 1};
    // Equal to the Y column of kScaleYuvWeights; the two must change together.
    const uint64_t luma[3] = {9794, 19224, 3749};
    Scale_MmxIndexMul = 0;
    Scale_MmxLumaCoef = 0;
    for (int c = 0; c < 3; ++c) {
        int lane = 2 * shifts[c];
        // Bit 48 starts the highest 16-bit lane of the 64-bit value, reached by a channel shift of
        // 24.
        if (lane > 48)
            continue;  // not a byte-aligned channel: leave the lane 0
        Scale_MmxIndexMul |= indexMul[c] << lane;
        Scale_MmxLumaCoef |= luma[c] << lane;
    }
    Scale_MmxThresholds = kHqThresholds;
}

void Scale_PrepSSE(const SDL_PixelFormat* format) { Scale_PrepMMX(format); }
void Scale_Prep3DNow(const SDL_PixelFormat* format) { Scale_PrepMMX(format); }

static const char* FamilyName(int32_t platform)
{
    switch (platform) {
    case SCALEPLAT_MMX:
        return "MMX";
    case SCALEPLAT_SSE:
        return "SSE";
    case SCALEPLAT_3DNOW:
        return "3DNow";
    default:
        return "generic";
    }
}

static bool FamilyUsable(int32_t platform, const ScaleCpuFeatures& cpu)
{
    // SSE2 is required whichever family is asked for, because all three run SSE2 code; a processor
    // with MMX alone gets the C family.
    if (!Scale_HaveSimdFamilies() || !cpu.sse2)
        return false;
    switch (platform) {
    case SCALEPLAT_MMX:
        return cpu.mmx;
    case SCALEPLAT_SSE:
        return cpu.sse;
    case SCALEPLAT_3DNOW:
        return cpu.threeDNow;
    default:
        return false;
    }
}

ScalerFunc Scale_PrepPlatform(uint32_t flags, const SDL_PixelFormat* format)
{
    Scale_BuildYuvTables();
    // Reset first, since NULL is how the code below recognises that no SIMD family was taken.
    ScalePlatform = SCALEPLAT_NULL;
    ScaleCpuFeatures cpu = Scale_QueryCpu();
    int32_t forced = ForcedScalePlatform;
    // A forced family the processor (or this build) cannot run would die on
    // its first instruction: choose as if nothing had been forced.
    if ((forced == SCALEPLAT_MMX || forced == SCALEPLAT_SSE || forced == SCALEPLAT_3DNOW) &&
        !FamilyUsable(forced, cpu)) {
        LogMessage(log_Info, "Screen scalers cannot use the forced %s code on this processor; detecting instead",
                   FamilyName(forced));
        forced = SCALEPLAT_NULL;
    }
    // Worked out after the reset above, so a rejected forced family ends up in detection. Any
    // other forced value turns detection off, matches no SIMD branch and leads to the C layouts.
    const bool detect = forced == SCALEPLAT_NULL;
    // The order sets the preference: SSE, then 3DNow, then MMX. AltiVec sits between them but only
    // logs, leaving the platform NULL so that the C choice below follows.
    if (forced == SCALEPLAT_SSE || (detect && FamilyUsable(SCALEPLAT_SSE, cpu))) {
        LogMessage(log_Info, "Screen scalers are using SSE/MMX-Ext/MMX code");
        ScalePlatform = SCALEPLAT_SSE;
        Scale_PrepSSE(format);
    } else if (detect && cpu.altiVec) {
        LogMessage(log_Info, "Screen scalers would use AltiVec code if someone actually wrote it");
    } else if (forced == SCALEPLAT_3DNOW || (detect && FamilyUsable(SCALEPLAT_3DNOW, cpu))) {
        LogMessage(log_Info, "Screen scalers are using 3DNow/MMX code");
        ScalePlatform = SCALEPLAT_3DNOW;
        Scale_Prep3DNow(format);
    } else if (forced == SCALEPLAT_MMX || (detect && FamilyUsable(SCALEPLAT_MMX, cpu))) {
        LogMessage(log_Info, "Screen scalers are using MMX code");
        ScalePlatform = SCALEPLAT_MMX;
        Scale_PrepMMX(format);
    }

    if (ScalePlatform == SCALEPLAT_NULL) {
        struct Layout {
            uint32_t red, blue;
            int32_t platform;
        };
        // Red and blue masks are enough to tell the four layouts apart, and no two rows share a
        // pair, so at most one can match.
        static constexpr Layout kLayouts[] = {
            {0xFF000000u, 0x0000FF00u, SCALEPLAT_C_RGBX},
            {0x0000FF00u, 0xFF000000u, SCALEPLAT_C_BGRX},
            {0x00FF0000u, 0x000000FFu, SCALEPLAT_C_XRGB},
            {0x000000FFu, 0x00FF0000u, SCALEPLAT_C_XBGR},
        };
        // A null format reads as masks of 0, which match no layout and give the generic platform.
        uint32_t rmask = format ? format->Rmask : 0, bmask = format ? format->Bmask : 0;
        for (const Layout& l : kLayouts)
            if (l.red == rmask && l.blue == bmask)
                ScalePlatform = l.platform;
        if (ScalePlatform != SCALEPLAT_NULL) {
            LogMessage(log_Info, "Screen scalers are using optimized C code");
        } else {
            LogMessage(log_Warning, "Scale_PrepPlatform(): unknown masks (Red %08x, Blue %08x)", rmask, bmask);
            ScalePlatform = SCALEPLAT_C;
            LogMessage(log_Info, "Screen scalers are using slow generic C code");
        }
    }

    // All the C platforms share one family; their layout value changes what ScalePlatform reports,
    // not the function returned.
    const ScalerEntry* family = ScalePlatform == SCALEPLAT_SSE     ? Scale_SseFamily
                                : ScalePlatform == SCALEPLAT_3DNOW ? Scale_3DNowFamily
                                : ScalePlatform == SCALEPLAT_MMX   ? Scale_MmxFamily
                                                                   : Scale_CFamily;
    // An entry fits when it has no flag bit outside the request, so extra requested bits do no
    // harm.
    for (const ScalerEntry* e = family;; ++e)
        if ((e->flag & ~flags) == 0)
            return e->func;
}

// Moves each side out by the margin, but not past the limit. The limit's w and h are compared as
// right and bottom edges, which holds for the {0, 0, w, h} that Scale_BeginJob passes. With margin
// 1 and width limit 100, x = 5, w = 10 becomes x = 4, w = 12.
void Scale_ExpandRect(SDL_Rect* r, int margin, const SDL_Rect* limit)
{
    // 64-bit: the rectangle is the caller's and may be anything.
    int64_t x = r->x, y = r->y, w = r->w, h = r->h, m = margin;
    // When the left side is cut, w loses the part that lay outside: x = -3, w = 10 becomes x = 0,
    // w = 7 before the right side grows.
    if (x - m < limit->x) {
        w += x - limit->x;
        x = limit->x;
    } else {
        x -= m;
        w += m;
    }
    if (y - m < limit->y) {
        h += y - limit->y;
        y = limit->y;
    } else {
        y -= m;
        h += m;
    }
    // A rectangle lying wholly beyond the right edge gets a negative w here, which Scale_BeginJob
    // then treats as empty.
    if (x + w + m <= limit->w)
        w += m;
    else
        w = limit->w - x;
    if (y + h + m <= limit->h)
        h += m;
    else
        h = limit->h - y;
    // The 64-bit results may not fit the rectangle's fields, so they saturate instead of wrapping.
    auto clamp32 = [](int64_t v) {
        return static_cast<int>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
    };
    r->x = clamp32(x);
    r->y = clamp32(y);
    r->w = clamp32(w);
    r->h = clamp32(h);
}
