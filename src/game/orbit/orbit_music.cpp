/*
 * Keeps one current orbit tune, chosen by a seed, and a set of preloaded variants.
 * SelectOrbitMusic borrows from the set when it can and otherwise acquires the tune itself;
 * g_orbitMusicOwned records which, so that each handle is released by its holder.
 */
#include "game/orbit/orbit_music.h"

#include <cstdio>

#include "core/options/option_globals.h"
#include "game/battle/space_bodies.h"
#include "game/state/kernel_globals.h"
#include "media/sound/sound_resources.h"

namespace {

MusicHandle* g_orbitMusicSet[MAX_ORBIT_MUSIC] = {};
MusicHandle* g_orbitMusic = nullptr;
int g_orbitMusicVariant = -1;
bool g_orbitMusicOwned = false;  // acquired on its own, not a variant of the set

}  // namespace

int OrbitMusicVariant(uint32_t seed, int count) { return count > 0 ? int((seed & 0xFF) % uint32_t(count)) : 0; }

int OrbitMusicVariants(void) { return g_remixPackLoaded ? 6 : 5; }

int SelectOrbitMusic(uint32_t seed)
{
    const int v = OrbitMusicVariant(seed, OrbitMusicVariants());
    // A missing handle also leads here, so a failed load is tried again on the next call.
    if (v != g_orbitMusicVariant || !g_orbitMusic) {
        ReleaseOrbitMusic();
        // The loaded set serves; only without it is the music taken here.
        MusicHandle* loaded = LoadedOrbitMusic(v);
        if (loaded) {
            g_orbitMusic = loaded;
            g_orbitMusicOwned = false;
        } else {
            char key[32];
            // Seed 13 with 5 variants gives variant 3, whose key is music.orbit4.
            std::snprintf(key, sizeof key, "music.orbit%d", v + 1);
            g_orbitMusic = AcquireMusic(key);
            g_orbitMusicOwned = g_orbitMusic != nullptr;
        }
        g_orbitMusicVariant = v;
    }
    return g_optRemixMusic || g_opt3doMusic || g_optDellaMusic ? v : 0;
}

void LoadOrbitMusicSet(void)
{
    const int variants = OrbitMusicVariantCount();
    for (int i = 0; i < variants && i < MAX_ORBIT_MUSIC; ++i) {
        if (!g_orbitMusicSet[i])
            g_orbitMusicSet[i] = LoadOrbitMusic(i);
    }
}

void FreeOrbitMusicSet(void)
{
    for (MusicHandle*& m : g_orbitMusicSet) {
        // A borrowed tune is dropped before its handle is released, so OrbitMusic never returns a
        // freed one.
        if (m && OrbitMusic() == m)
            ReleaseOrbitMusic();
        if (m)
            ReleaseMusic(m);
        m = nullptr;
    }
}

MusicHandle* LoadedOrbitMusic(int v) { return v >= 0 && v < MAX_ORBIT_MUSIC ? g_orbitMusicSet[v] : nullptr; }

MusicHandle* OrbitMusic(void) { return g_orbitMusic; }

void ReleaseOrbitMusic(void)
{
    if (g_orbitMusic && g_orbitMusicOwned)
        ReleaseMusic(g_orbitMusic);
    g_orbitMusic = nullptr;
    g_orbitMusicOwned = false;
    // Forgetting the variant makes the next selection look the music up afresh.
    g_orbitMusicVariant = -1;
}
