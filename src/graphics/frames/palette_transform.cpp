/*
 * Fades live colour maps toward target colours over time, using a fixed table of slots. XFormPLUT
 * claims a slot and records the start colours, the target data and the end tick; each call of
 * XFormColorMap_step then installs a newly blended map for the slots in use.
 * FinishPaletteTransform installs the exact target and frees the slot. The transform lock guards
 * the table and is taken before the colour-maps lock where both are held, an order new code must
 * keep. InitPaletteTransforms has to run first, since it creates that lock.
 */
#include "graphics/frames/palette_transform.h"

#include "core/runtime/log.h"
#include "core/runtime/sync.h"
#include "graphics/frames/screen_fade.h"
#include "graphics/video/video_driver.h"

namespace {

struct PaletteTransform {
    int mapIndex;  // -1 = free
    ColorMapData data;
    int32_t duration;  // ticks; wide enough for any duration asked for
    TimeCount start;
    TimeCount end;
    // Kept for the whole transform, so each step blends from the original colours and rounding
    // does not build up from step to step.
    Color startColours[256];
};

PaletteTransform g_slots[MAX_PALETTE_TRANSFORMS];
int g_highest = -1;
Mutex* g_transformLock;

}  // namespace

void InitPaletteTransforms(void)
{
    g_transformLock = Mutex_create("Transform Lock", 5);
    // Only -1 marks a slot as free; a zeroed slot would read as a transform of map 0.
    for (PaletteTransform& s : g_slots)
        s.mapIndex = -1;
    g_highest = -1;
}

void UninitPaletteTransforms(void)
{
    Mutex_destroy(g_transformLock);
    g_transformLock = nullptr;
}

int PaletteTransformHighestSlot(void) { return g_highest; }

void FinishPaletteTransform(int slot)
{
    SetColorMap(g_slots[slot].data);
    g_slots[slot].mapIndex = -1;
    if (slot == g_highest) {
        // Skips back over slots freed earlier: with 0 and 2 in use and 1 free, finishing 2 brings
        // g_highest to 0.
        while (g_highest >= 0 && g_slots[g_highest].mapIndex == -1)
            --g_highest;
    }
}

TimeCount XFormPLUT(ColorMapData data, int duration)
{
    if (data.empty())
        return 0;
    // A zero duration makes the next step install the target at once.
    if (QuitRequested.load())
        duration = 0;
    // The map index and the target colours come from content: the target
    // must hold at least its first map, and that map must exist in the table.
    if (data.size() < 2 + COLORMAP_DATA_BYTES || data[0] >= MAX_COLORMAPS) {
        LogMessage(log_Warning, "ERROR: XFormPLUT(): bad colour-map data (%zu bytes, map %d)", data.size(),
                   data.empty() ? -1 : int(data[0]));
        return 0;
    }
    const int m = data[0];
    MutexGuard tguard(g_transformLock);
    int slot = -1;
    for (int i = 0; i <= g_highest; ++i)
        if (g_slots[i].mapIndex == m) {
            // A map has at most one transform. The old one jumps to its target first, so the new
            // one starts from those colours.
            FinishPaletteTransform(i);
            slot = i;
            break;
        }
    if (slot < 0)
        for (int i = 0; i <= g_highest; ++i)
            if (g_slots[i].mapIndex == -1) {
                slot = i;
                break;
            }
    if (slot < 0 && g_highest + 1 < MAX_PALETTE_TRANSFORMS)
        slot = g_highest + 1;
    if (slot < 0) {
        LogMessage(log_Debug, "WARNING: XFormPLUT(): no slots available");
        // With the table full, the highest slot is completed early and reused.
        slot = g_highest;
        FinishPaletteTransform(slot);
    }
    // Finishing a slot above may have lowered g_highest below the slot about to be used, and the
    // step loop would then pass over it.
    if (slot > g_highest)
        g_highest = slot;

    PaletteTransform& s = g_slots[slot];
    {
        MutexGuard mguard(ColorMapsLock());
        ColorMap* map = ColorMapSlotLocked(m);
        if (!map) {
            LogMessage(log_Warning, "BUG: XFormPLUT(): no current map");
            // The slot was counted above but never filled, so g_highest must drop back to a slot
            // in use.
            while (g_highest >= 0 && g_slots[g_highest].mapIndex == -1)
                --g_highest;
            return 0;
        }
        ReadColorMapPalette(s.startColours, map);
    }
    s.mapIndex = m;
    s.data = data;
    s.duration = duration < 0 ? 0 : duration;
    s.start = TimeCount_now();
    s.end = s.start + TimeCount(s.duration);
    return s.end;
}

bool XFormColorMap_step(void)
{
    bool changed = false;
    const TimeCount now = TimeCount_now();
    MutexGuard tguard(g_transformLock);
    for (int i = 0; i <= g_highest; ++i) {
        PaletteTransform& s = g_slots[i];
        if (s.mapIndex == -1)
            continue;
        Mutex* mapsLock = ColorMapsLock();
        Mutex_lock(mapsLock);
        ColorMap* old = ColorMapSlotLocked(s.mapIndex);
        if (!old) {
            Mutex_unlock(mapsLock);
            LogMessage(log_Error, "BUG: XFormColorMap_step(): no current map");
            FinishPaletteTransform(i);
            continue;
        }
        // As a signed difference, a time past the end comes out negative and counts as finished.
        const int32_t remaining = int32_t(s.end - now);
        if (remaining <= 0 || s.duration <= 0) {
            Mutex_unlock(mapsLock);
            FinishPaletteTransform(i);
            changed = true;
            continue;
        }
        // The elapsed share in units of 1/65536, in 64 bits because the shift would overflow 32.
        // With duration 100 and 75 ticks remaining it is 16384, which takes a channel going from 0
        // to 200 to 50.
        const int64_t fraction = (int64_t(s.duration - remaining) << 16) / s.duration;
        // The blend goes into a clone that replaces the old map, whose own palette is not written
        // here.
        ColorMap* map = clone_colormap(old, s.mapIndex);
        const uint8_t* target = s.data.data() + 2;
        for (int j = 0; j < 256; ++j) {
            const Color& from = s.startColours[j];
            auto mix = [fraction](int a, int b) { return uint8_t(a + int((int64_t(b - a) * fraction) / 65536)); };
            map->palette[j] = Color{mix(from.r, target[3 * j]), mix(from.g, target[3 * j + 1]),
                                    mix(from.b, target[3 * j + 2]), 255};
        }
        ReplaceColorMapLocked(s.mapIndex, map);
        Mutex_unlock(mapsLock);
        changed = true;
    }
    return changed;
}

void FinishFadesAndTransforms(void)
{
    // Runs before the transform lock is taken, so the fade lock and the transform lock are not
    // held together.
    FinishScreenFade();
    MutexGuard tguard(g_transformLock);
    for (int i = 0; i <= g_highest; ++i)
        if (g_slots[i].mapIndex != -1)
            FinishPaletteTransform(i);
    g_highest = -1;
}
