/*
 * Loads the lander's drawables and sounds into one shared structure, hands out frames and sound
 * effects from it, and paints upgrade pictures onto the facings. The lander drawable doubles as
 * the loaded mark that loading, freeing and painting test. Before LoadLanderGraphics has run,
 * frame lookups give null, counts give 0 and playing a sound does nothing. The upgrades field
 * remembers the combination painted last, so painting is repeated only after a change.
 */
#include "game/lander/lander_resources.h"

#include "core/options/option_globals.h"
#include "core/text/string_table.h"
#include "game/battle/space_bodies.h"
#include "game/state/game_hooks.h"
#include "game/state/game_sound.h"
#include "game/state/game_state.h"
#include "graphics/drawing/drawing_api.h"
#include "graphics/files/gfx_resources.h"
#include "graphics/frames/drawable.h"
#include "media/sound/sound_resources.h"

LanderResources g_landerResources{};

// Indexed by LanderDrawable, so the order of the keys must match that enum.
const char* const kLanderDrawableKeys[NUM_LANDER_DRAWABLES] = {
    "graphics.lander",        "graphics.quake",        "graphics.lightning",    "graphics.lavaspot",
    "graphics.landershield",  "graphics.landerlaunch", "graphics.landerreturn", "graphics.lander.pc",
};
const char* const kLanderSoundsKey = "sounds.lander";

void LoadLanderGraphics(void)
{
    LanderResources& r = g_landerResources;
    if (r.drawables[LANDER_DRAWABLE])
        return;
    for (int i = 0; i < NUM_LANDER_DRAWABLES; ++i)
        r.drawables[i] = static_cast<Drawable*>(LoadGfxResource(kLanderDrawableKeys[i]));
    r.sounds = AcquireSoundBank(kLanderSoundsKey);
    Hook_loadOrbitMusicSet();
    // Newly loaded pictures carry no upgrade layers; 0 makes ApplyLanderUpgradeGraphics paint
    // again if the player holds any.
    r.upgrades = 0;
}

void FreeLanderGraphics(void)
{
    LanderResources& r = g_landerResources;
    if (!r.drawables[LANDER_DRAWABLE])
        return;
    Hook_freeOrbitMusicSet();
    if (r.sounds)
        ReleaseSoundBank(r.sounds);
    r.sounds = nullptr;
    for (Drawable*& d : r.drawables) {
        if (d)
            DeleteDrawable(d);
        d = nullptr;
    }
    r.upgrades = 0;
}

Frame* LanderFrame(int drawable, int index)
{
    if (drawable < 0 || drawable >= NUM_LANDER_DRAWABLES)
        return nullptr;
    Drawable* d = g_landerResources.drawables[drawable];
    // maxIndex is the last valid index, not a count, so an index equal to it is still allowed.
    if (!d || index < 0 || index > d->maxIndex)
        return nullptr;
    return GetFrameAt(GetFirstFrame(d), uint16_t(index));
}

int LanderFrameCount(int drawable)
{
    if (drawable < 0 || drawable >= NUM_LANDER_DRAWABLES || !g_landerResources.drawables[drawable])
        return 0;
    return g_landerResources.drawables[drawable]->maxIndex + 1;
}

void PlayLanderSound(int index, int priority)
{
    if (!g_landerResources.sounds || index < 0)
        return;
    StringEntry* first = StringTable_firstEntry(g_landerResources.sounds);
    StringEntry* sound = first ? StrEntry_atIndex(first, index) : nullptr;
    if (sound)
        PlaySoundEffect(sound, NoSoundPosition(), nullptr, uint8_t(priority));
}

uint8_t LanderUpgradeCombination(void)
{
    // Cargo and shot without speed give 4 + 1 = 5. The painting loop relies on these bit places to
    // find each upgrade's layers.
    return uint8_t((getGameState("IMPROVED_LANDER_CARGO") ? 4 : 0) | (getGameState("IMPROVED_LANDER_SPEED") ? 2 : 0) |
                   (getGameState("IMPROVED_LANDER_SHOT") ? 1 : 0));
}

void ApplyLanderUpgradeGraphics(void)
{
    LanderResources& r = g_landerResources;
    if (!g_optShowUpgrades || !r.drawables[LANDER_DRAWABLE])
        return;
    const uint8_t combination = LanderUpgradeCombination();
    if (combination == r.upgrades)
        return;
    // Without the layer pictures the remembered combination stays as it was, so the next call
    // tries again.
    Drawable* mods = static_cast<Drawable*>(LoadGfxResource("graphics.lander.mods"));
    if (!mods)
        return;
    // Painting starts from a new copy so that layers do not pile up on earlier ones. The copy is
    // loaded before the old drawable is deleted, so a failed load keeps the old one. After the
    // swap, frame pointers taken earlier from this drawable no longer hold.
    if (Drawable* fresh = static_cast<Drawable*>(LoadGfxResource(kLanderDrawableKeys[LANDER_DRAWABLE]))) {
        DeleteDrawable(r.drawables[LANDER_DRAWABLE]);
        r.drawables[LANDER_DRAWABLE] = fresh;
    }
    const DrawMode mode = DrawModeFromWord(0xff0000);
    for (int i = 0; i < 3; ++i) {
        if (!(combination & (1 << i)))
            continue;
        for (int j = 0; j < 16; ++j) {
            // Bit i has 16 consecutive layers, one for each facing: speed is bit 1, so its layer
            // for facing 3 is frame 16 * 1 + 3 = 19.
            Frame* layer = 16 * i + j <= mods->maxIndex ? GetFrameAt(GetFirstFrame(mods), uint16_t(16 * i + j))
                                                         : nullptr;
            Frame* base = LanderFrame(LANDER_DRAWABLE, j);
            if (layer && base)
                ApplyFrameMask(layer, base, mode, nullptr);
        }
    }
    DeleteDrawable(mods);
    r.upgrades = combination;
}
