// Colour maps: the table of 250 live palettes that paletted images are drawn
// through, with counted references and copy-on-write replacement.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "graphics/frames/geometry.h"

constexpr int MAX_COLORMAPS = 250;
constexpr int COLORMAP_SPARE_LIMIT = 20;
constexpr size_t COLORMAP_DATA_BYTES = 256 * 3;

struct Mutex;

struct ColorMap {
    int32_t index;
    int32_t version;
    int32_t refcount;
    ColorMap* next;
    Color* palette;
};

// Colour-map data as it comes from content: byte 0 the first map index,
// byte 1 the last, then 256 r, g, b triples per map. The length travels with
// the bytes so that every read is checked against it; empty = no data.
typedef std::span<uint8_t> ColorMapData;

Color* AllocNativePalette(void);
void FreeNativePalette(Color* palette);
void SetNativePaletteColor(Color* palette, int index, Color colour);
Color GetNativePaletteColor(const Color* palette, int index);

void InitColorMaps(void);
void UninitColorMaps(void);

// Caller holds the colour-map lock for these two.
ColorMap* clone_colormap(ColorMap* old, int index);
void release_colormap(ColorMap* map);

void ReleaseColorMap(ColorMap* map);
// A counted reference to the live map of a slot. An index outside 0-249 or
// an empty slot is logged and gives null: the index may come from content.
ColorMap* get_colormap(int index);

// 1 on success (also for no data), 0 when the data is refused.
int SetColorMap(ColorMapData data);
// The colour-map data of a colour-table string-table entry (its bytes).
ColorMapData GetColorMapData(uint8_t* entryBytes, size_t entryLength);
int GetColorMapFirstIndex(ColorMapData data);
// The colour of a palette entry of a live map; opaque black (logged) when
// the map index is out of range or the slot is empty.
Color GetColorMapColor(int mapIndex, int colourIndex);
// Writes colours[0 .. end - start - 1] into entries start .. end - 1 of the
// data's first map and of a replacement of the live map; the replacement
// keeps the old map's other entries.
void SetColorMapColors(const Color* colours, ColorMapData data, int start, int end);
void ReadColorMapPalette(Color* out, const ColorMap* map);

// For the palette transforms: the table lock and slot access under it.
Mutex* ColorMapsLock(void);
ColorMap* ColorMapSlotLocked(int index);
// Puts a new map into its slot and releases the map it replaces.
void ReplaceColorMapLocked(int index, ColorMap* map);
// How many maps of the data fit the table and the bytes: the first index
// and the count, or false (logged with the caller's name) when none do.
bool CheckColorMapData(ColorMapData data, const char* caller, int* first, int* count);

// Spare pool size, for tests.
int ColorMapSpareCount(void);
