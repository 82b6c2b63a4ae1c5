// Planet surface generation: the elevation map of a world made from its
// seed, coloured through the world's translate table and colour map, and
// the relief map that shades the turning sphere. Everything here is integer
// arithmetic on the system random generator, so a world looks the same on
// every machine and with every compiler.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/color.h"
#include "game/state/surface_look.h"

struct RandomGen;

// Where features are placed: random positions are drawn on a logical grid
// of L x M and scaled to the real map, so one seed gives one layout at every
// map size.
struct SurfaceGrid {
    int L, M;
};
SurfaceGrid SurfaceGridFor(bool planetTexture);

// Everything a topography pass needs. The random generator is the system's
// own, already seeded with the world's seed.
struct TopographyJob {
    int8_t* map;  // W x H, row-major; columns wrap, rows do not
    int W, H;
    SurfaceGrid grid;
    bool planetTexture;
    RandomGen* rng;
};

// The largest number of retries a storm gets to keep its distance from the
// storms placed before it; a storm that cannot is left out.
constexpr int kStormPlacementTries = 200;

// Fills the elevation map (zeroed first) for the planet type.
void GenerateTopography(const TopographyJob& job, const SurfaceType& type);

// Pulls back heights that overflowed (jumps of more than 128 between
// neighbours in row-major order) to the last sound height before them.
void RepairElevationWrap(int8_t* map, int W, int H);

// Fault passes over the w x h rectangle starting at `map` (row pitch w).
void ApplyFaultBands(const TopographyJob& job, int passes, int8_t* map, int w, int h, int step);

// A raised (rimStep) outline round a filled (fillStep) ellipse that spans
// 2 (w/2) + 1 columns and 2 (h/2) + 1 rows from (x, y). Columns wrap within
// the pitch; rows outside 0..mapRows-1 are left out.
void AddOvalDelta(int x, int y, int w, int h, int8_t* map, int rimStep, int fillStep, bool clearFirst, int pitch,
                  int mapRows);

// A colour-map entry: first and last palette index, then RGB triples.
// A translate-table entry: three signed 16-bit band thresholds, then 256
// palette indexes.
struct SurfacePalette {
    const uint8_t* colorMap;
    size_t colorMapSize;
    const uint8_t* xlat;  // at least 262 bytes, or null
};

// The RGB of palette index p of a colour map; indexes outside the map's
// first..last (or beyond its data) read the nearest entry that exists.
Color PaletteColor(const uint8_t* colorMap, size_t size, unsigned p);

// The colour index of a height: wrapped for gas giants, clamped otherwise.
int SurfaceColorIndex(int height, int offset, bool gasGiant, bool wrapGasGiant);

// The colour-index offset of a world whose surface is its own picture: its
// heights were read as the height image's colour indexes less 128, so the
// offset gives each height its index back and the colours run through the
// whole translate table as the picture's heights do.
constexpr int kPredefinedElevationOffset = 128;

// Writes W x H RGBA pixels for the map; false (and the message at level 3)
// without a translate table. `raw` (a predefined surface) uses
// kPredefinedElevationOffset instead of the type's base elevation;
// `wrapGasGiant` is the 3DO sphere style's gas-giant rule.
bool ColorizeElevation(Color* out, const int8_t* map, int W, int H, bool raw, const SurfaceType& type,
                       const SurfacePalette& palette, bool wrapGasGiant);

// Which entry (0, 1, 2) of a world's colour and translate tables its
// temperature picks.
int WorldColorEntry(int temperature);

// The scan picture of a pixel: grey in red (0), white (1) or green (2).
Color TintScanPixel(Color pixel, int kind);

// Turns the elevation map into the relief map that shades the sphere.
void ComputeReliefMap(int8_t* map, int W, int H);

// The lander's surface: the elevation map magnified 4 times in each
// direction, each source pixel a 4 x 4 block of interpolated heights with
// random displacement from a private generator that runs on from visit to
// visit. `out` holds 4W x 4H bytes.
void MagnifyElevation(const int8_t* map, int W, int H, const SurfaceType& type, int8_t* out);
// The private generator's state (0x12345678 at program start).
extern uint32_t g_landerSurfaceRandom;
uint32_t NextLanderSurfaceRandom(void);
