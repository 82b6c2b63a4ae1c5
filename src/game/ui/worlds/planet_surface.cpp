/*
 * Builds a planet's surface as a W x H map of int8 heights, then derives colours, a relief map or
 * a four times finer map from it. GenerateTopography clears the map and layers faults, craters,
 * bands, storms and noise on it, drawing from job.rng as it goes, so adding or moving a draw
 * changes whatever is generated after it. Columns wrap round the planet, rows do not.
 * ColorizeElevation and MagnifyElevation only read the heights, but ComputeReliefMap overwrites
 * them in place, so it must come last or work on a copy. The magnifier draws from a global
 * generator of its own, not from job.rng.
 */
#include "game/ui/worlds/planet_surface.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/runtime/log.h"
#include "core/runtime/random.h"

namespace {

uint32_t Next(const TopographyJob& job) { return RandomGen_next(job.rng); }

int Byte(uint32_t v, int n) { return static_cast<int>((v >> (8 * n)) & 0xFF); }

// Wraps modulo 256 instead of saturating: 120 + 20 becomes -116. Gas giants depend on this, as
// their levels run over 0..255 and are read back with & 255; on other worlds RepairElevationWrap
// takes out the jumps.
int8_t AddWrapped(int8_t h, int delta) { return static_cast<int8_t>(static_cast<uint8_t>(h + delta)); }

// The x of a line from x0 on row 0 to x1 on row rows - 1 at row r, as a
// Bresenham walk down the rows places it (nearest column, halves upward).
int LineX(int x0, int x1, int r, int rows)
{
    // A single row would make the divisor below zero.
    if (rows <= 1)
        return x0;
    const int64_t d = static_cast<int64_t>(x1 - x0) * r * 2;
    const int64_t den = 2 * static_cast<int64_t>(rows - 1);
    // Floor division of (d + den/2) by den, for either sign.
    const int64_t num = d + (rows - 1);
    int64_t q = num / den;
    // C++ division truncates toward zero, so a negative inexact quotient is lowered by one to get
    // the floor. From 0 to 5 over 3 rows, row 1 is 2.5 and gives 3; from 0 to -5 it is -2.5 and
    // gives -2.
    if (num % den != 0 && num < 0)
        --q;
    return x0 + static_cast<int>(q);
}

// Size class of a crater or storm from a class value and a size byte.
int FeatureSize(int cls, int b, bool planetTexture, bool storm)
{
    // Callers pass a class of 0..31, so one feature in 32 is large (16..31, or 18..35 on a planet
    // texture), four are medium (8..15, or 9..17) and the other 27 are small: 4..7 for craters,
    // 5..8 for storms.
    if (cls == 0)
        return planetTexture ? b % 18 + 18 : (b & 15) + 16;
    if (cls <= 4)
        return planetTexture ? b % 9 + 9 : (b & 7) + 8;
    if (storm)
        return (b & 3) == 0 ? 8 : 4 + (b & 3);
    return (b & 3) + 4;
}

// One random word serves four pixels, a byte each, and the low three bits of the byte become a
// change of -3..4.
void AddNoise(const TopographyJob& job)
{
    const int n = job.W * job.H;
    uint32_t word = 0;
    for (int i = 0; i < n; ++i) {
        if (i % 4 == 0)
            word = Next(job);
        const int v = Byte(word, i % 4) & 7;
        job.map[i] = AddWrapped(job.map[i], 4 - v);
    }
}

// Heights that overflowed past +-128 show as jumps of more than 128 between
// neighbours; the walk keeps the last sound height over them.
void RepairWrap(const TopographyJob& job) { RepairElevationWrap(job.map, job.W, job.H); }

}  // namespace

// Splits row 0 into two phases that swap at each jump of more than 128, and takes the first height
// of the phase with more pixels as the sound starting value. The walk then crosses the whole map
// in row order, carrying the last sound height from one row's end into the next row. After 120, a
// pixel of -126 (130 wrapped) differs by 246 and is replaced by 120.
void RepairElevationWrap(int8_t* map, int W, int H)
{
    const TopographyJob job{map, W, H, {}, false, nullptr};
    int phase = 0;
    int count[2] = {0, 0};
    int first[2] = {0, 0};
    for (int x = 0; x < job.W; ++x) {
        if (x > 0 && std::abs(job.map[x] - job.map[x - 1]) > 128)
            phase ^= 1;
        if (count[phase]++ == 0)
            first[phase] = job.map[x];
    }
    int last = count[0] > count[1] ? first[0] : first[1];
    const int n = job.W * job.H;
    for (int i = 0; i < n; ++i) {
        if (std::abs(job.map[i] - last) > 128)
            job.map[i] = static_cast<int8_t>(last);
        else
            last = job.map[i];
    }
}

namespace {

// Sizes and places are chosen on the logical grid L x M and then scaled to pixels, so a world
// keeps its layout at other map sizes. The diameter is scaled by the height alone for both axes,
// which keeps craters round in pixels. The rim rises by four steps and the floor sinks by four.
void MakeCraters(const TopographyJob& job, const SurfaceType& type)
{
    const int step = SurfaceStep(type);
    const int L = job.grid.L, M = job.grid.M;
    for (int i = 0; i < type.surfaceParams[2]; ++i) {
        const uint32_t r = Next(job);
        const int c = (r >> 8) & 31;
        const int s = FeatureSize(c, static_cast<int>(r & 255), job.planetTexture, false);
        const uint32_t r2 = Next(job);
        const int x = job.W * (Byte(r2, 1) % (L - s)) / L;
        const int y = job.H * (Byte(r2, 0) % (M - s)) / M;
        const int d = job.H * s / M;
        AddOvalDelta(x, y, d, d, job.map, 4 * step, -4 * step, false, job.W, job.H);
    }
}

// Stacks horizontal bands whose levels differ by 64 modulo 256 from one to the next, with a ragged
// strip of faults at each inner boundary. Here surfaceParams[0] is the number of bands, while on
// other worlds it is the number of fault passes.
void MakeBands(const TopographyJob& job, const SurfaceType& type)
{
    const int M = job.grid.M;
    // More bands than a third of the logical height leave no room for a
    // boundary inside each band.
    const int n = std::min<int>(type.surfaceParams[0], M / 3);
    if (n == 0)
        return;
    const int step = SurfaceStep(type);
    const uint32_t r = Next(job);
    int level = static_cast<int>(((r << 6) & 255) + 32);
    const int q = M / n, e = M % n;
    // Spreads the remainder e over the bands without fractions. With M = 67 and n = 5, q is 13 and
    // e is 2, and the ends fall at 13, 27, 40, 54 and 67.
    int acc = n / 2, end = 0, from = 0;
    const int strip = job.H * 5 / M;
    for (int band = 0; band < n; ++band) {
        const uint32_t r2 = Next(job);
        end += q;
        acc -= e;
        if (acc < 0) {
            ++end;
            acc += n;
        }
        int to = job.H;
        if (band + 1 < n) {
            // Shifts the boundary at random around the band's nominal end: for q = 13 by +4 to -6
            // logical rows. The limit of M / 3 bands keeps q at 3 or more, so q - 2 is never zero.
            to = (end + ((q - 2) >> 1) - 1 - (Byte(r2, 2) % (q - 2))) * job.H / M;
            to = std::clamp(to, 0, job.H);
            const int top = std::clamp(to - strip / 2, 0, std::max(0, job.H - strip));
            const int rows = std::min(strip, job.H - top);
            // The faults go on before this band's level is added, because ApplyFaultBands skips
            // steps that would overflow, while the level is meant to wrap.
            ApplyFaultBands(job, 50, job.map + top * job.W, job.W, rows, step);
        }
        for (int i = from * job.W; i < to * job.W; ++i)
            job.map[i] = AddWrapped(job.map[i], level);
        // A boundary may land above the previous one. Then the loop above adds nothing, and
        // keeping the larger value stops rows from receiving two levels.
        from = std::max(from, to);
        level = (level + ((r2 & 1) ? 64 : -64)) & 255;
    }
}

struct StormRect {
    int x, y, w, h;
};

// True when the two rectangles are less than four pixels apart on both axes; a gap of exactly four
// on either axis is enough to pass.
bool Near(const StormRect& q, int x, int y, int w, int h)
{
    return q.x - x + q.w + 4 > 0 && q.y - y + q.h + 4 > 0 && q.x - x <= w + 3 && q.y - y <= h + 3;
}

// Tries to place 5 to 8 storms, so `placed` can't overflow. A storm that finds no free spot within
// kStormPlacementTries is dropped. Each is a nest of ovals: the outermost adds 6 to the bands
// beneath, and the inner ones clear their pixels first, so their heights v, v + 2, v + 4 and v + 8
// replace what was there instead of adding up.
void MakeStorms(const TopographyJob& job)
{
    const int L = job.grid.L, M = job.grid.M;
    const uint32_t r0 = Next(job);
    const int count = static_cast<int>(r0 & 3) + 5;
    StormRect placed[8];
    int placedCount = 0;
    for (int i = count - 1; i >= 0; --i) {
        int x = 0, y = 0, w = 0, h = 0;
        uint32_t r2 = 0;
        bool fits = false;
        for (int tries = 0; tries < kStormPlacementTries && !fits; ++tries) {
            const uint32_t r = Next(job);
            const int c = (r >> 24) & 31;
            const int s = FeatureSize(c, Byte(r, 2), job.planetTexture, true);
            r2 = Next(job);
            const int u = s + Byte(r2, 0) % s;
            // Also keeps both divisors below, L - u and M - s, above zero.
            if (u >= L || s >= M)
                continue;  // larger than the whole grid
            x = job.W * (Byte(r2, 1) % (L - u)) / L;
            w = job.W * u / L;
            y = job.H * (Byte(r2, 0) % (M - s)) / M;
            h = job.H * s / M;
            fits = std::none_of(placed, placed + placedCount, [&](const StormRect& q) { return Near(q, x, y, w, h); });
        }
        if (!fits)
            continue;
        // The mask leaves multiples of 4 up to 212. Values over 127 are stored negative, 212 as
        // -44, and come back through the & 255 in SurfaceColorIndex.
        const int v = static_cast<int>((r2 >> 8) & 0xD4);
        AddOvalDelta(x, y, w, h, job.map, 6, 6, false, job.W, job.H);
        AddOvalDelta(x + 1, y + 1, w - 2, h - 2, job.map, v, v, true, job.W, job.H);
        StormRect rec{x + 2, y + 2, w - 4, h - 4};
        if (w - 4 > 2 && h - 4 > 2) {
            AddOvalDelta(rec.x, rec.y, rec.w, rec.h, job.map, v + 2, v + 2, true, job.W, job.H);
            rec = StormRect{x + 3, y + 3, w - 6, h - 6};
        }
        if (rec.w > 2 && rec.h > 2) {
            AddOvalDelta(rec.x, rec.y, rec.w, rec.h, job.map, v + 4, v + 4, true, job.W, job.H);
            rec = StormRect{rec.x + 1, rec.y + 1, rec.w - 2, rec.h - 2};
        }
        AddOvalDelta(rec.x, rec.y, rec.w, rec.h, job.map, v + 8, v + 8, true, job.W, job.H);
        // Records the innermost rectangle, not the outer one, so Near measures later storms
        // against the core.
        placed[placedCount++] = rec;
    }
}

}  // namespace

SurfaceGrid SurfaceGridFor(bool planetTexture) { return planetTexture ? SurfaceGrid{242, 75} : SurfaceGrid{210, 67}; }

// Each pass draws two slanted lines down the map, raises the pixels between them by `step` and
// lowers the rest by it. The sign flips on about half the passes and carries over to the next
// pass. `map` may be a strip of a larger map, as MakeBands uses it, provided its rows are w pixels
// apart.
void ApplyFaultBands(const TopographyJob& job, int passes, int8_t* map, int w, int h, int step)
{
    if (w <= 0 || h <= 0)
        return;
    const int L = job.grid.L;
    for (int pass = 0; pass < passes; ++pass) {
        const uint32_t r1 = Next(job);
        if ((r1 & 1) == 0)
            step = -step;
        const uint32_t r2 = Next(job);
        const int top1 = w * (Byte(r2, 0) % L) / L;
        const int bottom1 = w * (Byte(r2, 1) % L) / L;
        const int top2 = top1 + w * (Byte(r2, 2) % (L - 1)) / L + 1;
        const int bottom2 = bottom1 + w * (Byte(r2, 3) % (L - 1)) / L + 1;
        for (int row = 0; row < h; ++row) {
            const int x1 = LineX(top1, bottom1, row, h);
            const int x2 = LineX(top2, bottom2, row, h);
            const int raised = std::clamp(x2 - x1, 0, w);
            int8_t* line = map + static_cast<ptrdiff_t>(row) * w;
            // Starts at the left line and goes once round the row, so a raised stretch may cross
            // the map edge: with w = 210, x1 = 200 and 30 raised, columns 200..209 and 0..19 go
            // up.
            int x = ((x1 % w) + w) % w;
            for (int k = 0; k < w; ++k) {
                const int v = line[x] + (k < raised ? step : -step);
                // A step that would leave the int8 range is skipped, so faults flatten out at the
                // limits and never wrap.
                if (v >= -128 && v <= 127)
                    line[x] = static_cast<int8_t>(v);
                if (++x == w)
                    x = 0;
            }
        }
    }
}

// Finds the half-width of each row first, then adds rimStep on the outline and fillStep inside.
// Columns wrap at `pitch` and rows outside 0..mapRows - 1 are dropped. A negative size draws
// nothing, which MakeStorms relies on when it shrinks small storms. An oval spans 2 * (w / 2) + 1
// columns, so an even w covers one column more than its value.
void AddOvalDelta(int x, int y, int w, int h, int8_t* map, int rimStep, int fillStep, bool clearFirst, int pitch,
                  int mapRows)
{
    if (w < 0 || h < 0 || pitch <= 0)
        return;
    const int64_t a = w / 2, b = h / 2;
    const int cx = x + static_cast<int>(a), cy = y + static_cast<int>(b);
    // Half-width of the outline on each row 0..b from the centre, by the
    // midpoint algorithm (first region steps in x, second in y).
    std::vector<int> half(static_cast<size_t>(b) + 1, 0);
    {
        const int64_t a2 = a * a, b2 = b * b;
        int64_t px = 0, py = b;
        auto plot = [&](int64_t ox, int64_t oy) {
            if (oy >= 0 && oy <= b)
                half[oy] = std::max<int>(half[oy], static_cast<int>(std::min(ox, a)));
        };
        // The decision values are scaled by 4 to keep the midpoint's quarter terms in integers.
        int64_t d1 = 4 * b2 - 4 * a2 * b + a2;
        while (b2 * px < a2 * py) {
            plot(px, py);
            ++px;
            if (d1 < 0) {
                d1 += 4 * (2 * b2 * px + b2);
            } else {
                --py;
                d1 += 4 * (2 * b2 * px - 2 * a2 * py + b2);
            }
        }
        int64_t d2 = b2 * (2 * px + 1) * (2 * px + 1) + 4 * a2 * (py - 1) * (py - 1) - 4 * a2 * b2;
        while (py >= 0) {
            plot(px, py);
            --py;
            if (d2 > 0) {
                d2 += 4 * (a2 - 2 * a2 * py);
            } else {
                ++px;
                d2 += 4 * (2 * b2 * px - 2 * a2 * py + a2);
            }
        }
    }
    auto doRow = [&](int row, int hx, int inner) {
        if (row < 0 || row >= mapRows)
            return;
        int8_t* line = map + static_cast<ptrdiff_t>(row) * pitch;
        for (int dx = -hx; dx <= hx; ++dx) {
            const int col = (((cx + dx) % pitch) + pitch) % pitch;
            if (clearFirst)
                line[col] = 0;
            line[col] = AddWrapped(line[col], std::abs(dx) <= inner ? fillStep : rimStep);
        }
    };
    int prev = -1;
    for (int dy = static_cast<int>(b); dy >= 0; --dy) {
        const int hx = half[dy];
        // Pixels further out than the next outer row's half-width belong to the rim, which leaves
        // no gaps where the outline is shallow. For half-widths 1, 3, 4 from the outside in, the
        // first row is all rim, the second has rim at 2..3 and the third only at 4.
        const int inner = std::min(prev, hx - 1);
        doRow(cy - dy, hx, inner);
        // The centre row is its own mirror image and would otherwise get its steps twice.
        if (dy != 0)
            doRow(cy + dy, hx, inner);
        prev = hx;
    }
}

void GenerateTopography(const TopographyJob& job, const SurfaceType& type)
{
    std::memset(job.map, 0, static_cast<size_t>(job.W) * job.H);
    const uint8_t t = SurfaceTopography(type);
    if (t == SURFACE_FLAT)
        return;
    if (t == SURFACE_GAS_GIANT) {
        // Noise comes last here because the storms clear their pixels. There is no wrap repair,
        // since jumps between wrapped levels are part of a gas giant's map.
        MakeBands(job, type);
        MakeStorms(job);
        AddNoise(job);
        return;
    }
    if (type.surfaceParams[0] != 0)
        ApplyFaultBands(job, type.surfaceParams[0], job.map, job.W, job.H, SurfaceStep(type));
    MakeCraters(job, type);
    if (t == SURFACE_NOISY)
        AddNoise(job);
    // Must follow the craters and the noise, both of which can wrap.
    RepairWrap(job);
}

// The colour map holds the first index, the last index, then RGB triples. The last index is cut to
// the triples really stored and p is clamped into the range: with first = 10 and 14 bytes there
// are 4 colours, so p = 20 reads as 13. A map too short for one triple gives opaque black.
Color PaletteColor(const uint8_t* colorMap, size_t size, unsigned p)
{
    if (!colorMap || size < 5)
        return Color{0, 0, 0, 255};
    const unsigned first = colorMap[0];
    unsigned last = colorMap[1];
    const unsigned stored = static_cast<unsigned>((size - 2) / 3);
    if (last < first)
        last = first;
    last = std::min(last, first + stored - 1);
    p = std::clamp(p, first, last);
    const uint8_t* rgb = colorMap + 2 + 3 * (p - first);
    return Color{rgb[0], rgb[1], rgb[2], 255};
}

// Gas giant heights are taken as unsigned bytes, and the offset counts only when wrapGasGiant is
// set. Other heights are shifted and clamped, so peaks stay at the top colour instead of wrapping
// to the bottom one.
int SurfaceColorIndex(int height, int offset, bool gasGiant, bool wrapGasGiant)
{
    if (gasGiant)
        return wrapGasGiant ? (height + offset) & 255 : height & 255;
    return std::clamp(height + offset, 0, 255);
}

// Resolves the 256 possible indices to colours once and then only looks them up per pixel. The
// translation entries start at byte 6 of xlat, so it must hold at least 262 bytes. Without it the
// call returns false and leaves `out` untouched.
bool ColorizeElevation(Color* out, const int8_t* map, int W, int H, bool raw, const SurfaceType& type,
                       const SurfacePalette& palette, bool wrapGasGiant)
{
    if (!palette.xlat) {
        LogMessage(3, "No xlat table -- could not generate surface.\n");
        return false;
    }
    const int offset = raw ? kPredefinedElevationOffset : SurfaceBaseElevation(type);
    const bool gas = SurfaceTopography(type) == SURFACE_GAS_GIANT;
    Color lookup[256];
    for (int i = 0; i < 256; ++i)
        lookup[i] = PaletteColor(palette.colorMap, palette.colorMapSize, palette.xlat[6 + i]);
    const int n = W * H;
    for (int i = 0; i < n; ++i)
        out[i] = lookup[SurfaceColorIndex(map[i], offset, gas, wrapGasGiant)];
    return true;
}

int WorldColorEntry(int temperature)
{
    if (temperature <= -40)
        return 0;
    return temperature > 100 ? 2 : 1;
}

Color TintScanPixel(Color pixel, int kind)
{
    const int sum = pixel.r + pixel.g + pixel.b;
    const auto g = static_cast<uint8_t>(sum / 3);
    switch (kind) {
    case 0:
        return Color{g, 0, 0, pixel.a};
    case 1: {
        // Two thirds of the average brightness: white sums to 765, and 765 / 9 * 2 gives 170.
        const auto v = static_cast<uint8_t>(2 * (sum / 9));
        return Color{v, v, v, pixel.a};
    }
    case 2:
        return Color{0, g, 0, pixel.a};
    default:
        return pixel;
    }
}

namespace {

// Full weight up to distance 7, then a linear fall: 218 at 8, 36 at 13, and zero at 14, just
// beyond the window.
int ReliefWeight(int d) { return d <= 7 ? 255 : (14 - d) * 255 / 7; }

}  // namespace

// Replaces each height by how far it stands above or below its surroundings. The reference is
// halfway between the weighted mean of the window and the middle of its extremes: a scaled height
// of 60 with mean 20 and extremes -40 and 60 gives 60 - (20 + 10) / 2 = 45. Level ground gives 0.
void ComputeReliefMap(int8_t* map, int W, int H)
{
    const int n = W * H;
    if (n <= 0)
        return;
    int lo = 127, hi = -128;
    for (int i = 0; i < n; ++i) {
        lo = std::min<int>(lo, map[i]);
        hi = std::max<int>(hi, map[i]);
    }
    const int mid = (lo + hi) / 2;
    // Leaves before the division by `span`, which would be zero. Besides flat maps this catches
    // ranges such as -3..-2, whose middle truncates to -2.
    if (hi == mid) {
        if (hi != 0)
            std::memset(map, 0, static_cast<size_t>(n));
        return;
    }
    const int span = hi - mid;
    // Low worlds are stretched less, so slight unevenness doesn't become steep relief. For heights
    // -20..60 the span is 40 and they map to -100..100.
    const int scale = span > 29 ? 100 : span > 9 ? 60 : 30;
    std::vector<int> h(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        h[i] = (map[i] - mid) * scale / span;

    // Per column of the window: minimum, maximum, row-weighted sum and the
    // sum of the row weights, for the rows around the current pixel row.
    struct Column {
        int lo, hi;
        int64_t sum, weight;
    };
    constexpr int kReach = 13, kSpan = 2 * kReach + 1;
    Column ring[kSpan];
    auto columnPass = [&](int col, int y) {
        Column c{127 * 4, -128 * 4, 0, 0};
        // Rows are cut off at the poles rather than wrapped; summing the weights actually used
        // keeps the mean right there.
        const int y0 = std::max(0, y - kReach), y1 = std::min(H, y + kReach);
        for (int yy = y0; yy < y1; ++yy) {
            const int v = h[static_cast<size_t>(yy) * W + col];
            const int wgt = ReliefWeight(std::abs(yy - y));
            c.lo = std::min(c.lo, v);
            c.hi = std::max(c.hi, v);
            c.sum += static_cast<int64_t>(wgt) * v;
            c.weight += wgt;
        }
        return c;
    };
    auto wrapCol = [&](int c) { return ((c % W) + W) % W; };
    for (int y = 0; y < H; ++y) {
        for (int k = 0; k < kSpan; ++k)
            ring[k] = columnPass(wrapCol(k - kReach), y);
        for (int x = 0; x < W; ++x) {
            // Moving one pixel right changes a single column of the window, so only that one is
            // recomputed. Column x + 13 goes into the slot of column x - 14, which has just
            // dropped out.
            if (x > 0)
                ring[(x - 1) % kSpan] = columnPass(wrapCol(x + kReach), y);
            // ring slot of column x + d (d in -13..13) is (x + d + 13) mod 27.
            int wlo = 127 * 4, whi = -128 * 4;
            int64_t sum = 0, weight = 0;
            for (int d = -kReach; d <= kReach; ++d) {
                const Column& c = ring[(x + d + kReach) % kSpan];
                const int wgt = ReliefWeight(std::abs(d));
                wlo = std::min(wlo, c.lo);
                whi = std::max(whi, c.hi);
                sum += wgt * c.sum;
                weight += wgt * c.weight;
            }
            const int level = weight > 0 ? static_cast<int>(sum / weight) : 0;
            const int v = h[static_cast<size_t>(y) * W + x] - (level + (wlo + whi) / 2) / 2;
            map[static_cast<size_t>(y) * W + x] = static_cast<int8_t>(std::clamp(v, -128, 127));
        }
    }
}

uint32_t g_landerSurfaceRandom = 0x12345678u;

// Each call advances the shared global state, so the same seed must be set before MagnifyElevation
// to get the same result. A state below 16 shifts down to 0, and the next call then restarts from
// 224049.
uint32_t NextLanderSurfaceRandom(void)
{
    g_landerSurfaceRandom = g_landerSurfaceRandom == 0 ? 224049u : (g_landerSurfaceRandom >> 4) * 227u;
    return g_landerSurfaceRandom;
}

namespace {

// The 5 x 5 grid of one cell, 8.8 fixed point: g[row][column].
struct CellGrid {
    int32_t g[5][5];
};

struct Magnifier {
    int32_t base, k;

    // The displacement grows with the slope s and lies in -range/2 up to just under range/2: for a
    // range of 256 that is -128..127, half a height unit in 8.8. An empty range returns before
    // drawing a random number.
    int32_t Displace(int32_t s) const
    {
        const int32_t range = base + ((std::abs(s) * k) >> 8);
        if (range <= 0)
            return 0;
        const uint32_t r = NextLanderSurfaceRandom();
        return static_cast<int32_t>(r % static_cast<uint32_t>(range)) - range / 2;
    }

    // Points strictly between (a0, b0) and (a1, b1) of the grid, n steps.
    void Line(CellGrid& c, int a0, int b0, int a1, int b1, int da, int db) const
    {
        // The end points must already be set and differ, or the division by n fails; da and db
        // must lead from the first to the second in n steps.
        const int n = std::max(std::abs(a1 - a0), std::abs(b1 - b0));
        const int32_t from = c.g[b0][a0], to = c.g[b1][a1];
        const int32_t s = (to - from) / n;
        for (int i = 1; i < n; ++i)
            c.g[b0 + i * db][a0 + i * da] = from + i * s + Displace(s);
    }

    // A row of cells: from `from` to `to`, a third of the way per point, so
    // point 3 already reaches `to`; point 4 is `to` itself.
    void RowLine(int32_t* points, int32_t from, int32_t to) const
    {
        const int32_t s = (to - from) / 3;
        points[0] = from;
        for (int i = 1; i < 4; ++i)
            points[i] = from + i * s + Displace(s);
        points[4] = to;
    }
};

// Interior lines of the four patterns: {a0, b0, a1, b1, da, db}.
constexpr int kPatterns[4][5][6] = {
    {{0, 2, 2, 0, 1, -1}, {0, 3, 3, 0, 1, -1}, {0, 4, 4, 0, 1, -1}, {1, 4, 4, 1, 1, -1}, {2, 4, 4, 2, 1, -1}},
    {{0, 2, 2, 4, 1, 1}, {0, 1, 3, 4, 1, 1}, {0, 0, 4, 4, 1, 1}, {1, 0, 4, 3, 1, 1}, {2, 0, 4, 2, 1, 1}},
    {{0, 1, 4, 1, 1, 0}, {0, 2, 4, 2, 1, 0}, {0, 3, 4, 3, 1, 0}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}},
    {{1, 0, 1, 4, 0, 1}, {2, 0, 2, 4, 0, 1}, {3, 0, 3, 4, 0, 1}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}},
};

}  // namespace

// Turns each height into a cell of 4 x 4 output pixels, so `out` needs 16 * W * H entries.
// Neighbouring cells share their edges: the left one comes from the cell before, the top one from
// the row above. Borders are finished before the interior, whose lines run between border points.
// The order of the edges also fixes the order of the random draws.
void MagnifyElevation(const int8_t* map, int W, int H, const SurfaceType& type, int8_t* out)
{
    if (W <= 0 || H <= 0)
        return;
    const int topo = SurfaceTopography(type);
    const Magnifier m{(topo == SURFACE_NOISY ? 512 : 256) * SurfaceStep(type),
                      256 * type.surfaceParams[0] / 250};
    auto src = [&](int x, int y) {
        // The column right of the last is column 0, while the row below the last repeats it.
        x %= W;
        y = std::min(y, H - 1);
        return static_cast<int32_t>(map[static_cast<size_t>(y) * W + x]) * 256;
    };
    const int OW = 4 * W;
    std::vector<int32_t> bottoms(static_cast<size_t>(W) * 5);  // each cell's bottom row, for the row below
    for (int y = 0; y < H; ++y) {
        int32_t left[5] = {};
        for (int x = 0; x < W; ++x) {
            CellGrid c{};
            // Still holds the bottom edge from the row above at this point and is overwritten at
            // the end of the cell, so one row of edges is enough.
            int32_t* below = &bottoms[static_cast<size_t>(x) * 5];
            if (y == 0) {
                int32_t top[5];
                m.RowLine(top, src(x, 0), src(x + 1, 0));
                for (int a = 0; a < 5; ++a)
                    c.g[0][a] = top[a];
            } else {
                for (int a = 0; a < 5; ++a)
                    c.g[0][a] = below[a];
            }
            c.g[4][0] = src(x, y + 1);
            c.g[4][4] = src(x + 1, y + 1);
            if (x == 0) {
                m.Line(c, 0, 0, 0, 4, 0, 1);
            } else {
                for (int b = 0; b < 5; ++b)
                    c.g[b][0] = left[b];
                c.g[0][0] = left[0];
            }
            m.Line(c, 4, 0, 4, 4, 0, 1);
            int32_t bottom[5];
            m.RowLine(bottom, c.g[4][0], c.g[4][4]);
            for (int a = 0; a < 5; ++a)
                c.g[4][a] = bottom[a];
            const uint32_t before = g_landerSurfaceRandom;
            const uint32_t next = NextLanderSurfaceRandom();
            // The draw happens even when the state was zero, so the generator leaves zero and
            // later cells can vary again.
            const int pattern = before == 0 ? 1 : static_cast<int>(next & 3);
            // Each pattern sets the nine interior points exactly once. The all-zero entries are
            // padding and must be skipped, as Line would divide by a length of zero.
            for (const auto& l : kPatterns[pattern])
                if (l[4] != 0 || l[5] != 0)
                    m.Line(c, l[0], l[1], l[2], l[3], l[4], l[5]);
            // Row 4 and column 4 are left out because they are the first row and column of the
            // neighbouring cells.
            for (int b = 0; b < 4; ++b)
                for (int a = 0; a < 4; ++a)
                    out[static_cast<size_t>(4 * y + b) * OW + 4 * x + a] =
                        static_cast<int8_t>(std::clamp(c.g[b][a] >> 8, -128, 127));
            for (int b = 0; b < 5; ++b)
                left[b] = c.g[b][4];
            for (int a = 0; a < 5; ++a)
                below[a] = c.g[4][a];
        }
    }
}
