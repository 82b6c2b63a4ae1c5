/*
 * Keeps the table of live palettes as reference-counted maps that are replaced whole instead of
 * being edited in place. A writer holds the table lock, takes a map from clone_colormap, fills it
 * and swaps it in with ReplaceColorMapLocked. Readers with a reference from get_colormap go on
 * seeing the old colours until they release it. Maps whose count drops to zero are kept in a short
 * spare list for reuse. The lock guards the slots, the counts and the spares, so InitColorMaps has
 * to run before the table is used.
 */
#include "graphics/frames/color_map.h"

#include <cstdlib>
#include <cstring>

#include "core/runtime/log.h"
#include "core/runtime/memory.h"
#include "core/runtime/sync.h"
#include "graphics/frames/palette_transform.h"
#include "graphics/frames/screen_fade.h"

static ColorMap* g_maps[MAX_COLORMAPS];
static ColorMap* g_spares;
static int g_spareCount;
static Mutex* g_mapsLock;

Color* AllocNativePalette(void) { return static_cast<Color*>(HCalloc(256 * sizeof(Color))); }
void FreeNativePalette(Color* palette) { HFree(palette); }
void SetNativePaletteColor(Color* palette, int index, Color colour) { palette[index] = colour; }
Color GetNativePaletteColor(const Color* palette, int index)
{
    // Opacity is forced on the returned copy only; the stored entry keeps its alpha.
    Color c = palette[index];
    c.a = 255;
    return c;
}

Mutex* ColorMapsLock(void) { return g_mapsLock; }
ColorMap* ColorMapSlotLocked(int index) { return index >= 0 && index < MAX_COLORMAPS ? g_maps[index] : nullptr; }
int ColorMapSpareCount(void) { return g_spareCount; }

void InitColorMaps(void)
{
    g_mapsLock = Mutex_create("Colormaps Lock", 5);
    InitPaletteTransforms();
    InitScreenFade();
}

void UninitColorMaps(void)
{
    {
        // The guard's block ends before the mutex is destroyed below, so it never unlocks a dead
        // mutex.
        MutexGuard guard(g_mapsLock);
        for (ColorMap*& map : g_maps) {
            if (map)
                release_colormap(map);
            map = nullptr;
        }
        // Freed after the slots, because releasing those maps may have added them to this list.
        while (g_spares) {
            ColorMap* next = g_spares->next;
            FreeNativePalette(g_spares->palette);
            HFree(g_spares);
            g_spares = next;
        }
        g_spareCount = 0;
    }
    UninitScreenFade();
    UninitPaletteTransforms();
    Mutex_destroy(g_mapsLock);
    g_mapsLock = nullptr;
}

// Copies no colours: the old map supplies only the version, so version 3 is followed by 4 and an
// empty slot starts at 1. A reused spare still holds its former palette, hence the caller must
// fill all 256 entries. The count of 1 is the reference the table slot takes over.
ColorMap* clone_colormap(ColorMap* old, int index)
{
    ColorMap* map;
    if (g_spares) {
        map = g_spares;
        g_spares = map->next;
        --g_spareCount;
    } else {
        map = static_cast<ColorMap*>(HCalloc(sizeof(ColorMap)));
        map->palette = AllocNativePalette();
        if (!map->palette) {
            LogMessage(log_Warning, "FATAL: clone_colormap(): could not allocate a map");
            std::exit(1);
        }
    }
    map->next = nullptr;
    map->refcount = 1;
    map->index = index;
    map->version = old ? old->version + 1 : 1;
    return map;
}

void release_colormap(ColorMap* map)
{
    if (!map)
        return;
    // A map in the spare list has count 0; releasing it again would link it into the list twice.
    if (map->refcount <= 0) {
        LogMessage(log_Warning, "BUG: release_colormap(): refcount not >0");
        return;
    }
    if (--map->refcount > 0)
        return;
    // The palette stays attached to a spare. With 20 spares held, the next map is freed instead.
    if (g_spareCount < COLORMAP_SPARE_LIMIT) {
        map->next = g_spares;
        g_spares = map;
        ++g_spareCount;
    } else {
        FreeNativePalette(map->palette);
        HFree(map);
    }
}

void ReleaseColorMap(ColorMap* map)
{
    if (!map)
        return;
    // Locks for outside callers. Code that already holds the lock, such as ReplaceColorMapLocked,
    // calls release_colormap directly.
    MutexGuard guard(g_mapsLock);
    release_colormap(map);
}

ColorMap* get_colormap(int index)
{
    // Lookup and increment share one lock, so a replacement cannot recycle the map between them.
    MutexGuard guard(g_mapsLock);
    ColorMap* map = ColorMapSlotLocked(index);
    if (!map) {
        LogMessage(log_Error, "BUG: get_colormap(): map not present (%d)", index);
        return nullptr;
    }
    ++map->refcount;
    return map;
}

void ReplaceColorMapLocked(int index, ColorMap* map)
{
    ColorMap* old = g_maps[index];
    g_maps[index] = map;
    // The old map may be null for a slot that was empty, which release_colormap accepts.
    release_colormap(old);
}

bool CheckColorMapData(ColorMapData data, const char* caller, int* first, int* count)
{
    if (data.size() < 2) {
        LogMessage(log_Warning, "ERROR: %s(): colour-map data of %zu bytes has no header", caller, data.size());
        return false;
    }
    const int f = data[0], l = data[1];
    if (f > l) {
        LogMessage(log_Warning, "ERROR: %s(): starting map (%d) not less or eq ending (%d)", caller, f, l);
        return false;
    }
    if (f >= MAX_COLORMAPS) {
        LogMessage(log_Warning, "ERROR: %s(): starting map (%d) beyond range (0-%d)", caller, f, MAX_COLORMAPS - 1);
        return false;
    }
    // A first index beyond the table refuses the data, but a last index is only clipped: 248 to
    // 255 becomes 248 and 249, a count of 2.
    int last = l;
    if (last >= MAX_COLORMAPS) {
        LogMessage(log_Warning, "%s(): ending map (%d) beyond range (0-%d)\n", caller, l, MAX_COLORMAPS - 1);
        last = MAX_COLORMAPS - 1;
    }
    // Computed after clipping, so only bytes that will be read are required: two maps need 2 + 2 *
    // 768 = 1538.
    const size_t need = 2 + size_t(last - f + 1) * COLORMAP_DATA_BYTES;
    if (data.size() < need) {
        LogMessage(log_Warning, "ERROR: %s(): colour-map data holds %zu bytes, maps %d-%d need %zu", caller, data.size(),
                   f, last, need);
        return false;
    }
    *first = f;
    *count = last - f + 1;
    return true;
}

int SetColorMap(ColorMapData data)
{
    if (data.empty())
        return 1;
    int first, count;
    if (!CheckColorMapData(data, "SetColorMap", &first, &count))
        return 0;
    MutexGuard guard(g_mapsLock);
    for (int k = 0; k < count; ++k) {
        const int i = first + k;
        ColorMap* map = clone_colormap(g_maps[i], i);
        // Skips the two header bytes and the k maps before this one; the second map starts at byte
        // 770.
        const uint8_t* triples = data.data() + 2 + size_t(k) * COLORMAP_DATA_BYTES;
        for (int j = 0; j < 256; ++j)
            map->palette[j] = Color{triples[3 * j], triples[3 * j + 1], triples[3 * j + 2], 255};
        ReplaceColorMapLocked(i, map);
    }
    return 1;
}

ColorMapData GetColorMapData(uint8_t* entryBytes, size_t entryLength)
{
    if (!entryBytes)
        return ColorMapData();
    return ColorMapData(entryBytes, entryLength);
}

int GetColorMapFirstIndex(ColorMapData data) { return data.empty() ? 0 : data[0]; }

Color GetColorMapColor(int mapIndex, int colourIndex)
{
    MutexGuard guard(g_mapsLock);
    // Both indexes are cut to 16 bits before the range check: 65537 means map 1, and 65535 becomes
    // -1 and is refused.
    const ColorMap* map = ColorMapSlotLocked(int16_t(mapIndex));
    const int c = int16_t(colourIndex);
    if (!map || c < 0 || c > 255) {
        LogMessage(log_Error, "BUG: GetColorMapColor(): no colour %d in map %d", c, int(int16_t(mapIndex)));
        return Color{0, 0, 0, 255};
    }
    return map->palette[c];
}

void SetColorMapColors(const Color* colours, ColorMapData data, int start, int end)
{
    if (data.empty())
        return;
    // One map's worth of bytes is enough, since only the first map of the data is touched.
    if (data.size() < 2 + COLORMAP_DATA_BYTES) {
        LogMessage(log_Warning, "ERROR: SetColorMapColors(): colour-map data of %zu bytes holds no map", data.size());
        return;
    }
    const int m = data[0];
    MutexGuard guard(g_mapsLock);
    ColorMap* old = ColorMapSlotLocked(m);
    if (!old) {
        LogMessage(log_Error, "BUG: XFormColorMap_step(): no current map");
        return;
    }
    ColorMap* map = clone_colormap(old, m);
    // Entries outside the given range must survive, and the new map may carry a spare's old
    // colours.
    std::memcpy(map->palette, old->palette, 256 * sizeof(Color));
    uint8_t* triples = data.data() + 2;
    // k also advances over skipped entries, so colours stay aligned: with start -2, colours[2]
    // lands in entry 0. Entries past 255 end the loop.
    for (int16_t k = 0; int16_t(start + k) < int16_t(end); ++k) {
        const int e = int16_t(start + k);
        if (e < 0)
            continue;
        if (e > 255)
            break;
        // The source data changes along with the live map, so a later SetColorMap from the same
        // data brings these colours back, though with alpha 255.
        triples[3 * e] = colours[k].r;
        triples[3 * e + 1] = colours[k].g;
        triples[3 * e + 2] = colours[k].b;
        map->palette[e] = colours[k];
    }
    ReplaceColorMapLocked(m, map);
}

// Takes no lock: the caller needs a reference to the map, or the lock, while copying, and room for
// 256 colours.
void ReadColorMapPalette(Color* out, const ColorMap* map) { std::memcpy(out, map->palette, 256 * sizeof(Color)); }
