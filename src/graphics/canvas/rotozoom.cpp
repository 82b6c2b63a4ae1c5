#include "graphics/canvas/rotozoom.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "graphics/canvas/surface_helpers.h"
#include "graphics/canvas/turn_spans.h"
#include "graphics/canvas/turn_wide.h"

static constexpr double kDegToRad = 0.017453292519943295;
static constexpr double kMinZoom = 0.001;

static double FloorZoom(double z) { return z < kMinZoom ? kMinZoom : z; }

void GetRotatedSizeTrig(int width, int height, double angle, double zoom, int* outWidth, int* outHeight, double* sinZoom,
                        double* cosZoom)
{
    const double rad = angle * kDegToRad;
    const double s = std::sin(rad), c = std::cos(rad);
    const double sz = s * zoom, cz = c * zoom;
    // The sums keep extended precision up to the ceiling: at a quarter turn
    // the tiny cosine still lifts an exact half size to the next pixel.
    const long double x = width / 2, y = height / 2;
    long double w = std::ceil(std::fabs(x * cz) + std::fabs(y * sz));
    long double h = std::ceil(std::fabs(x * sz) + std::fabs(y * cz));
    if (w <= 1)
        w = 1;
    if (h <= 1)
        h = 1;
    *outWidth = 2 * int(w);
    *outHeight = 2 * int(h);
    *sinZoom = sz;
    *cosZoom = cz;
}

void GetRotatedSize(int width, int height, double angle, double zoom, int* outWidth, int* outHeight)
{
    double s, c;
    GetRotatedSizeTrig(width, height, angle, zoom, outWidth, outHeight, &s, &c);
}

void GetZoomedSize(int width, int height, double zoomX, double zoomY, int* outWidth, int* outHeight)
{
    int w = int(FloorZoom(zoomX) * width);
    int h = int(FloorZoom(zoomY) * height);
    *outWidth = w < 1 ? 1 : w;
    *outHeight = h < 1 ? 1 : h;
}

static inline uint8_t Lerp(uint32_t a, uint32_t b, int32_t f)
{
    return uint8_t((int32_t(a) + (((int32_t(b) - int32_t(a)) * f) >> 16)) & 0xFF);
}

static inline uint32_t Pixel32(SDL_Surface* s, int x, int y)
{
    uint32_t v;
    std::memcpy(&v, static_cast<uint8_t*>(s->pixels) + size_t(y) * s->pitch + size_t(x) * 4, 4);
    return v;
}

static inline void Put32(SDL_Surface* s, int x, int y, uint32_t v)
{
    std::memcpy(static_cast<uint8_t*>(s->pixels) + size_t(y) * s->pitch + size_t(x) * 4, &v, 4);
}

static inline uint32_t Byte(uint32_t p, int k) { return (p >> (8 * k)) & 0xFF; }

// One smoothed pixel at an edge-aware position (dx, dy may be -1).
static inline uint32_t SmoothPixel(SDL_Surface* src, int dx, int dy, int32_t ex, int32_t ey)
{
    const int sw = src->w, sh = src->h;
    auto c = [&](int u, int v) { return Pixel32(src, u, v); };
    uint32_t out = 0;
    if (dx >= 0 && dx < sw - 1 && dy >= 0 && dy < sh - 1) {
        const uint32_t p00 = c(dx, dy), p10 = c(dx + 1, dy), p01 = c(dx, dy + 1), p11 = c(dx + 1, dy + 1);
        for (int k = 0; k < 4; ++k)
            out |= uint32_t(Lerp(Lerp(Byte(p00, k), Byte(p10, k), ex), Lerp(Byte(p01, k), Byte(p11, k), ex), ey)) << (8 * k);
        return out;
    }
    if (dx == sw - 1 && dy == sh - 1)
        return c(sw - 1, sh - 1);
    if (dx == -1 && dy == -1)
        return c(0, 0);
    if (dx == -1 && dy == sh - 1)
        return c(0, sh - 1);
    if (dy == -1 && dx == sw - 1)
        return c(sw - 1, 0);
    if (dx == -1) {
        const uint32_t a = c(0, dy), b = c(0, dy + 1);
        for (int k = 0; k < 4; ++k)
            out |= uint32_t(Lerp(Byte(a, k), Lerp(Byte(a, k), Byte(b, k), ex), ey)) << (8 * k);
        return out;
    }
    if (dy == -1) {
        const uint32_t a = c(dx, 0), b = c(dx + 1, 0);
        for (int k = 0; k < 4; ++k)
            out |= uint32_t(Lerp(Byte(a, k), Lerp(Byte(a, k), Byte(b, k), ex), ey)) << (8 * k);
        return out;
    }
    if (dx == sw - 1) {
        const uint32_t a = c(sw - 1, dy), b = c(sw - 1, dy + 1);
        for (int k = 0; k < 4; ++k)
            out |= uint32_t(Lerp(Byte(a, k), Byte(b, k), ey)) << (8 * k);
        return out;
    }
    // dy == sh - 1
    const uint32_t a = c(dx, sh - 1), b = c(dx + 1, sh - 1);
    for (int k = 0; k < 4; ++k)
        out |= uint32_t(Lerp(Lerp(Byte(a, k), Byte(b, k), ex), Byte(b, k), ey)) << (8 * k);
    return out;
}

namespace {
thread_local bool t_portableTurns = false;
thread_local bool t_wideTurns = true;
}  // namespace

void RotozoomUsePortableLoops(bool on) { t_portableTurns = on; }
void RotozoomUseWideVectors(bool on) { t_wideTurns = on; }

// The pixels of a row where both axes lie in their ranges.
static inline void RowSpan(const AxisSpan& x, const AxisSpan& y, int count, int* from, int* to)
{
    int ax, bx, ay, by;
    AxisSpanRow(x, count, &ax, &bx);
    AxisSpanRow(y, count, &ay, &by);
    *from = ax > ay ? ax : ay;
    *to = bx < by ? bx : by;
    if (*to < *from)
        *to = *from;
}

#if defined(__SSE2__)

// Lerp per 16-bit lane: a + (((b - a) * f) >> 16) for f of 0 to 65535 taken
// as unsigned; fHigh = f >> 15 arithmetically (all ones where f >= 32768).
// The signed high product of f read as f - 65536 is the wanted one less b - a.
static inline __m128i LerpLanes(__m128i a, __m128i b, __m128i f, __m128i fHigh)
{
    const __m128i d = _mm_sub_epi16(b, a);
    return _mm_add_epi16(a, _mm_add_epi16(_mm_mulhi_epi16(d, f), _mm_and_si128(d, fHigh)));
}

// The 16-bit lanes of the four channels of two pixels: the left (first) and
// right (second) pixels of the pairs of pixels at p and q.
static inline void PairChannels(const uint8_t* p, const uint8_t* q, __m128i& left, __m128i& right)
{
    const __m128i both = _mm_castps_si128(_mm_loadh_pi(
        _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))), reinterpret_cast<const __m64*>(q)));
    const __m128i ordered = _mm_shuffle_epi32(both, _MM_SHUFFLE(3, 1, 2, 0));
    left = _mm_unpacklo_epi8(ordered, _mm_setzero_si128());
    right = _mm_unpackhi_epi8(ordered, _mm_setzero_si128());
}

// Four smoothed pixels whose 2x2 blocks all lie inside the source, from the
// position (sdx, sdy) on in steps (icos, isin). x01, x23 (along x) and y01,
// y23 (along y) hold the low 16 bits of 0, 1, 2 and 3 steps, each repeated
// over a pixel's four lanes.
struct TurnSteps {
    __m128i x01, x23, y01, y23;
};

static void SmoothFour(const uint8_t* pixels, ptrdiff_t pitch, int64_t sdx, int64_t sdy, int64_t icos, int64_t isin,
                       const TurnSteps& steps, uint32_t* out)
{
    const uint8_t* at[4];
    for (int k = 0; k < 4; ++k)
        at[k] = pixels + ptrdiff_t((sdy + k * isin) >> 16) * pitch + ptrdiff_t((sdx + k * icos) >> 16) * 4;
    const __m128i ex = _mm_set1_epi16(short(sdx & 0xFFFF)), ey = _mm_set1_epi16(short(sdy & 0xFFFF));
    __m128i half[2];
    for (int h = 0; h < 2; ++h) {
        const __m128i fx = _mm_add_epi16(ex, h ? steps.x23 : steps.x01);
        const __m128i fy = _mm_add_epi16(ey, h ? steps.y23 : steps.y01);
        const __m128i fxHigh = _mm_srai_epi16(fx, 15), fyHigh = _mm_srai_epi16(fy, 15);
        __m128i topLeft, topRight, bottomLeft, bottomRight;
        PairChannels(at[2 * h], at[2 * h + 1], topLeft, topRight);
        PairChannels(at[2 * h] + pitch, at[2 * h + 1] + pitch, bottomLeft, bottomRight);
        const __m128i top = LerpLanes(topLeft, topRight, fx, fxHigh);
        const __m128i bottom = LerpLanes(bottomLeft, bottomRight, fx, fxHigh);
        half[h] = LerpLanes(top, bottom, fy, fyHigh);
    }
    // Every lerp stays between its ends: the lanes hold bytes.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(half[0], half[1]));
}

// One smoothed pixel at a shown position (dx of -1 to sw - 1, dy of -1 to
// sh - 1), the results of SmoothPixel without its branches: every case
// there is the plain 2x2 filter over the block with its columns and rows
// held inside the source, where a block hanging off the left edge takes its
// lower left pixel from the upper left one, off the top edge its upper right
// pixel from the upper left one, and on the bottom row its lower left pixel
// from the lower right one.
static inline uint32_t EdgePixel(const uint8_t* pixels, ptrdiff_t pitch, int sw, int sh, int64_t sdx, int64_t sdy)
{
    const int dx = int(sdx >> 16), dy = int(sdy >> 16);
    const int left = dx < 0 ? 0 : dx, right = dx + 1 > sw - 1 ? sw - 1 : dx + 1;
    const int top = dy < 0 ? 0 : dy, bottom = dy + 1 > sh - 1 ? sh - 1 : dy + 1;
    const uint8_t* rowTop = pixels + ptrdiff_t(top) * pitch;
    const uint8_t* rowBottom = pixels + ptrdiff_t(bottom) * pitch;
    uint32_t p00, p10, p01, p11;
    std::memcpy(&p00, rowTop + ptrdiff_t(left) * 4, 4);
    std::memcpy(&p10, rowTop + ptrdiff_t(right) * 4, 4);
    std::memcpy(&p01, rowBottom + ptrdiff_t(left) * 4, 4);
    std::memcpy(&p11, rowBottom + ptrdiff_t(right) * 4, 4);
    p01 = dx < 0 ? p00 : p01;
    p10 = dy < 0 ? p00 : p10;
    p01 = dy == sh - 1 ? p11 : p01;
    // Lanes: p00 and p01 against p10 and p11 across, then the two down.
    const __m128i zero = _mm_setzero_si128();
    auto pair = [zero](uint32_t a, uint32_t b) {
        return _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(int(a)), _mm_cvtsi32_si128(int(b))), zero);
    };
    const __m128i leftPair = pair(p00, p01), rightPair = pair(p10, p11);
    const __m128i fx = _mm_set1_epi16(short(sdx & 0xFFFF)), fy = _mm_set1_epi16(short(sdy & 0xFFFF));
    const __m128i across = LerpLanes(leftPair, rightPair, fx, _mm_srai_epi16(fx, 15));
    const __m128i down = LerpLanes(across, _mm_unpackhi_epi64(across, across), fy, _mm_srai_epi16(fy, 15));
    return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(down, down)));
}

static TurnSteps MakeTurnSteps(int icos, int isin)
{
    auto pair = [](int step, int k) {
        return _mm_unpacklo_epi64(_mm_set1_epi16(short((int64_t(step) * k) & 0xFFFF)),
                                  _mm_set1_epi16(short((int64_t(step) * (k + 1)) & 0xFFFF)));
    };
    return TurnSteps{pair(icos, 0), pair(icos, 2), pair(isin, 0), pair(isin, 2)};
}

#endif

// The reference loop: every pixel on its own.
static void TransformPortable32(SDL_Surface* source, SDL_Surface* target, int64_t ax, int64_t ay, int cy, int isin,
                                int icos, int smooth)
{
    const int sw = source->w, sh = source->h, tw = target->w, th = target->h;
    for (int y = 0; y < th; ++y) {
        int64_t sdx = ax + int64_t(isin) * (cy - y);
        int64_t sdy = ay - int64_t(icos) * (cy - y);
        for (int x = 0; x < tw; ++x, sdx += icos, sdy += isin) {
            if (!smooth) {
                if (sdx < 0 || sdy < 0)
                    continue;
                const int64_t dx = sdx >> 16, dy = sdy >> 16;
                if (dx < sw && dy < sh)
                    Put32(target, x, y, Pixel32(source, int(dx), int(dy)));
                continue;
            }
            if (sdx < -65536 || sdy < -65536)
                continue;
            const int64_t dx = sdx >> 16, dy = sdy >> 16;
            if (dx >= sw || dy >= sh)
                continue;
            Put32(target, x, y, SmoothPixel(source, int(dx), int(dy), int32_t(sdx & 0xFFFF), int32_t(sdy & 0xFFFF)));
        }
    }
}

// The smoothed turn row by row: per row, the span of pixels whose blocks lie
// wholly inside the source runs through the vector loops, the few pixels
// about it that touch the source's edge through the plain one, and the rest
// are left as they are.
static void TransformSmooth32(SDL_Surface* source, SDL_Surface* target, int64_t ax, int64_t ay, int cy, int isin,
                              int icos)
{
    const int sw = source->w, sh = source->h, tw = target->w, th = target->h;
    const uint8_t* pixels = static_cast<const uint8_t*>(source->pixels);
    const ptrdiff_t pitch = source->pitch;
    // The wide loop works in 32-bit positions and byte offsets.
    const bool fits =
        sw <= 32768 && sh <= 32768 && pitch > 0 && pitch < 32768 && int64_t(pitch) * sh < (int64_t(1) << 31);
    const WideTurnFn wide = t_wideTurns && fits ? PickWideTurn() : nullptr;
#if defined(__SSE2__)
    const TurnSteps steps = MakeTurnSteps(icos, isin);
#endif
    const int64_t lastX = (int64_t(sw) << 16) - 1, lastY = (int64_t(sh) << 16) - 1;
    const int64_t innerX = (int64_t(sw - 1) << 16) - 1, innerY = (int64_t(sh - 1) << 16) - 1;
    // Along a row the positions step by (icos, isin); from row to row the
    // row's start moves by (-isin, icos).
    const int64_t startX = ax + int64_t(isin) * cy, startY = ay - int64_t(icos) * cy;
    AxisSpan shownX = StartAxisSpan(startX, icos, -int64_t(isin), -65536, lastX);
    AxisSpan shownY = StartAxisSpan(startY, isin, icos, -65536, lastY);
    AxisSpan innerSpanX = StartAxisSpan(startX, icos, -int64_t(isin), 0, innerX);
    AxisSpan innerSpanY = StartAxisSpan(startY, isin, icos, 0, innerY);
    auto edge = [&](int y, int x, int64_t sdx, int64_t sdy) {
#if defined(__SSE2__)
        Put32(target, x, y, EdgePixel(pixels, pitch, sw, sh, sdx, sdy));
#else
        Put32(target, x, y,
              SmoothPixel(source, int(sdx >> 16), int(sdy >> 16), int32_t(sdx & 0xFFFF), int32_t(sdy & 0xFFFF)));
#endif
    };
    for (int y = 0; y < th; ++y, NextAxisSpanRow(shownX), NextAxisSpanRow(shownY), NextAxisSpanRow(innerSpanX),
             NextAxisSpanRow(innerSpanY)) {
        const int64_t rowX = ax + int64_t(isin) * (cy - y);
        const int64_t rowY = ay - int64_t(icos) * (cy - y);
        int shownFrom, shownTo, innerFrom, innerTo;
        RowSpan(shownX, shownY, tw, &shownFrom, &shownTo);
        if (shownFrom >= shownTo)
            continue;
        RowSpan(innerSpanX, innerSpanY, tw, &innerFrom, &innerTo);
        if (innerFrom >= innerTo)
            innerFrom = innerTo = shownTo;
        for (int x = shownFrom; x < innerFrom; ++x)
            edge(y, x, rowX + int64_t(icos) * x, rowY + int64_t(isin) * x);
        uint32_t* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target->pixels) + size_t(y) * target->pitch);
        int x = innerFrom;
        if (wide && innerTo - x >= 8) {
            const int runs = (innerTo - x) / 8;
            wide(pixels, pitch, uint32_t(rowX + int64_t(icos) * x), uint32_t(rowY + int64_t(isin) * x), uint32_t(icos),
                 uint32_t(isin), runs, out + x);
            x += 8 * runs;
            // The last few again with the eight before them: the pixels
            // written twice get the same values.
            if (x < innerTo) {
                x = innerTo - 8;
                wide(pixels, pitch, uint32_t(rowX + int64_t(icos) * x), uint32_t(rowY + int64_t(isin) * x),
                     uint32_t(icos), uint32_t(isin), 1, out + x);
                x = innerTo;
            }
        }
#if defined(__SSE2__)
        for (; x + 4 <= innerTo; x += 4)
            SmoothFour(pixels, pitch, rowX + int64_t(icos) * x, rowY + int64_t(isin) * x, icos, isin, steps, out + x);
#endif
        for (; x < innerTo; ++x)
            edge(y, x, rowX + int64_t(icos) * x, rowY + int64_t(isin) * x);
        for (x = innerTo; x < shownTo; ++x)
            edge(y, x, rowX + int64_t(icos) * x, rowY + int64_t(isin) * x);
    }
}

void TransformSurface32(SDL_Surface* source, SDL_Surface* target, int cx, int cy, int isin, int icos, int smooth)
{
    const int sw = source->w, sh = source->h, tw = target->w, th = target->h;
    // Positions are 16.16 fixed point; 64-bit sums keep extreme zooms from
    // overflowing.
    const int64_t xd = int64_t(sw - tw) * 32768, yd = int64_t(sh - th) * 32768;
    const int64_t ax = int64_t(cx) * 65536 - int64_t(icos) * cx + xd;
    const int64_t ay = int64_t(cy) * 65536 - int64_t(isin) * cx + yd;
    if (smooth && !t_portableTurns)
        TransformSmooth32(source, target, ax, ay, cy, isin, icos);
    else
        TransformPortable32(source, target, ax, ay, cy, isin, icos, smooth);
}

void TransformSurface8(SDL_Surface* source, SDL_Surface* target, int cx, int cy, int isin, int icos)
{
    Uint32 key = 0;
    if (SDL_GetColorKey(source, &key) != 0)
        key = 0;
    std::memset(target->pixels, int(key & 0xFF), size_t(target->pitch) * size_t(target->h));
    const int sw = source->w, sh = source->h, tw = target->w, th = target->h;
    // Positions are 16.16 fixed point; 64-bit sums keep extreme zooms from
    // overflowing.
    const int64_t xd = int64_t(sw - tw) * 32768, yd = int64_t(sh - th) * 32768;
    const int64_t ax = int64_t(cx) * 65536 - int64_t(icos) * cx;
    const int64_t ay = int64_t(cy) * 65536 - int64_t(isin) * cx;
    const uint8_t* sp = static_cast<const uint8_t*>(source->pixels);
    uint8_t* tp = static_cast<uint8_t*>(target->pixels);
    for (int y = 0; y < th; ++y) {
        int64_t sdx = ax + int64_t(isin) * (cy - y) + xd;
        int64_t sdy = ay - int64_t(icos) * (cy - y) + yd;
        for (int x = 0; x < tw; ++x, sdx += icos, sdy += isin) {
            if (sdx < 0 || sdy < 0)
                continue;
            const int64_t dx = sdx >> 16, dy = sdy >> 16;
            if (dx < sw && dy < sh)
                tp[size_t(y) * target->pitch + x] = sp[size_t(dy) * source->pitch + dx];
        }
    }
}

// Running 16.16 sums: table[0] = 0, table[i + 1] = (table[i] & 0xFFFF) + step.
static void StepTable(std::vector<int32_t>& table, int count, int32_t step)
{
    table.assign(size_t(count) + 1, 0);
    for (int i = 0; i < count; ++i)
        table[size_t(i) + 1] = (table[size_t(i)] & 0xFFFF) + step;
}

void ZoomSurface8(SDL_Surface* source, SDL_Surface* target)
{
    const int sw = source->w, sh = source->h, tw = target->w, th = target->h;
    const int32_t sx = int32_t(sw * 65536.0 / tw), sy = int32_t(sh * 65536.0 / th);
    std::vector<int32_t> sax, say;
    StepTable(sax, tw, sx);
    StepTable(say, th, sy);
    const uint8_t* sp = static_cast<const uint8_t*>(source->pixels);
    uint8_t* tp = static_cast<uint8_t*>(target->pixels);
    int row = 0;
    for (int y = 0; y < th; ++y) {
        row += say[size_t(y)] >> 16;
        int col = 0;
        for (int x = 0; x < tw; ++x) {
            col += sax[size_t(x)] >> 16;
            if (col < sw && row < sh)
                tp[size_t(y) * target->pitch + x] = sp[size_t(row) * source->pitch + col];
        }
    }
}

void ZoomSurface32(SDL_Surface* source, SDL_Surface* target, int smooth)
{
    const int sw = source->w, sh = source->h, tw = target->w, th = target->h;
    const int32_t sx = int32_t((smooth ? sw - 1 : sw) * 65536.0 / tw);
    const int32_t sy = int32_t((smooth ? sh - 1 : sh) * 65536.0 / th);
    std::vector<int32_t> sax, say;
    StepTable(sax, tw, sx);
    StepTable(say, th, sy);
    int row = 0;
    for (int y = 0; y < th; ++y) {
        row += say[size_t(y)] >> 16;
        int col = 0;
        for (int x = 0; x < tw; ++x) {
            col += sax[size_t(x)] >> 16;
            if (col >= sw || row >= sh)
                continue;
            if (!smooth) {
                Put32(target, x, y, Pixel32(source, col, row));
                continue;
            }
            const int col1 = col + 1 < sw ? col + 1 : col, row1 = row + 1 < sh ? row + 1 : row;
            const uint32_t c00 = Pixel32(source, col, row), c01 = Pixel32(source, col1, row);
            const uint32_t c10 = Pixel32(source, col, row1), c11 = Pixel32(source, col1, row1);
            const int32_t ex = sax[size_t(x)] & 0xFFFF, ey = say[size_t(y)] & 0xFFFF;
            uint32_t out = 0;
            for (int k = 0; k < 4; ++k) {
                const uint8_t t1 = Lerp(Byte(c00, k), Byte(c01, k), ex);
                const uint8_t t2 = Lerp(Byte(c10, k), Byte(c11, k), ex);
                out |= uint32_t(Lerp(t1, t2, ey)) << (8 * k);
            }
            Put32(target, x, y, out);
        }
    }
}

int RotateSurfaceInto(SDL_Surface* source, SDL_Surface* target, double angle, int smooth)
{
    if (!source || !target || source->format->BitsPerPixel != target->format->BitsPerPixel)
        return -1;
    if (std::fabs(angle) <= 0.001) {
        KMX_CopySurfaceRect(source, nullptr, target, nullptr);
        return 0;
    }
    int w, h;
    double sz, cz;
    GetRotatedSizeTrig(source->w, source->h, angle, 1.0, &w, &h, &sz, &cz);
    if (target->w < w || target->h < h)
        return -1;
    const int cx = w / 2, cy = h / 2;
    const int isin = int(sz * 65536), icos = int(cz * 65536);
    SDL_LockSurface(source);
    SDL_LockSurface(target);
    if (source->format->BitsPerPixel == 32) {
        TransformSurface32(source, target, cx, cy, isin, icos, smooth);
    } else {
        const SDL_Palette* sp = source->format->palette;
        SDL_Palette* tp = target->format->palette;
        if (sp && tp) {
            SDL_SetPaletteColors(tp, sp->colors, 0, sp->ncolors < tp->ncolors ? sp->ncolors : tp->ncolors);
        }
        TransformSurface8(source, target, cx, cy, isin, icos);
    }
    SDL_UnlockSurface(target);
    SDL_UnlockSurface(source);
    return 0;
}

// The surface on the 32-bit or 8-bit path; other depths are copied into a
// new 32-bit RGBA surface, returned in *temporary for the caller to free.
static SDL_Surface* WorkingSource(SDL_Surface* source, SDL_Surface** temporary)
{
    *temporary = nullptr;
    if (source->format->BitsPerPixel == 32 || source->format->BitsPerPixel == 8)
        return source;
    SDL_Surface* t = SDL_CreateRGBSurface(0, source->w, source->h, 32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000);
    if (!t)
        return nullptr;
    KMX_CopySurfaceRect(source, nullptr, t, nullptr);
    *temporary = t;
    return t;
}

static SDL_Surface* NewLike(SDL_Surface* src, int w, int h)
{
    const SDL_PixelFormat* f = src->format;
    if (f->BitsPerPixel == 32)
        return SDL_CreateRGBSurface(0, w, h, 32, f->Rmask, f->Gmask, f->Bmask, f->Amask);
    SDL_Surface* s = SDL_CreateRGBSurface(0, w, h, 8, 0, 0, 0, 0);
    if (s && f->palette && s->format->palette)
        SDL_SetPaletteColors(s->format->palette, f->palette->colors, 0, f->palette->ncolors);
    return s;
}

static void FinishNew(SDL_Surface* src, SDL_Surface* dst)
{
    if (dst->format->BitsPerPixel == 32) {
        KMX_SetSurfaceAlpha(dst, 255);
    } else {
        Uint32 key = 0;
        if (SDL_GetColorKey(src, &key) != 0)
            key = 0;
        KMX_SetColorKey(dst, key, 1);
    }
}

// A new surface of w x h like src (locked by the caller) holding src zoomed
// to fill it, finished with its blend mode or colour key; null when it cannot
// be made.
static SDL_Surface* ZoomedCopy(SDL_Surface* src, int w, int h, int smooth)
{
    SDL_Surface* dst = NewLike(src, w, h);
    if (!dst)
        return nullptr;
    SDL_LockSurface(dst);
    if (src->format->BitsPerPixel == 32)
        ZoomSurface32(src, dst, smooth);
    else
        ZoomSurface8(src, dst);
    SDL_UnlockSurface(dst);
    FinishNew(src, dst);
    return dst;
}

SDL_Surface* RotozoomSurface(SDL_Surface* source, double angle, double zoom, int smooth)
{
    if (!source)
        return nullptr;
    SDL_Surface* temp;
    SDL_Surface* src = WorkingSource(source, &temp);
    if (!src)
        return nullptr;
    zoom = FloorZoom(zoom);
    SDL_Surface* dst;
    SDL_LockSurface(src);
    if (std::fabs(angle) > 0.001) {
        const double zoominv = 65536.0 / (zoom * zoom);
        int w, h;
        double sz, cz;
        GetRotatedSizeTrig(src->w, src->h, angle, zoom, &w, &h, &sz, &cz);
        const int isin = int(sz * zoominv), icos = int(cz * zoominv);
        dst = NewLike(src, w, h);
        if (dst) {
            SDL_LockSurface(dst);
            if (src->format->BitsPerPixel == 32)
                TransformSurface32(src, dst, w / 2, h / 2, isin, icos, smooth);
            else
                TransformSurface8(src, dst, w / 2, h / 2, isin, icos);
            SDL_UnlockSurface(dst);
            FinishNew(src, dst);
        }
    } else {
        int w, h;
        GetZoomedSize(src->w, src->h, zoom, zoom, &w, &h);
        dst = ZoomedCopy(src, w, h, smooth);
    }
    SDL_UnlockSurface(src);
    if (temp)
        SDL_FreeSurface(temp);
    return dst;
}

SDL_Surface* ZoomSurface(SDL_Surface* source, double zoomX, double zoomY, int smooth)
{
    if (!source)
        return nullptr;
    SDL_Surface* temp;
    SDL_Surface* src = WorkingSource(source, &temp);
    if (!src)
        return nullptr;
    int w, h;
    GetZoomedSize(src->w, src->h, zoomX, zoomY, &w, &h);
    SDL_LockSurface(src);
    SDL_Surface* dst = ZoomedCopy(src, w, h, smooth);
    SDL_UnlockSurface(src);
    if (temp)
        SDL_FreeSurface(temp);
    return dst;
}
