#include "game/orbit/orbit_music.h"

#include <cstdio>

#include "core/options/option_globals.h"
#include "game/lander/lander_resources.h"
#include "game/state/kernel_globals.h"
#include "media/sound/sound_resources.h"

namespace {

MusicHandle* g_orbitMusic = nullptr;
int g_orbitMusicVariant = -1;
bool g_orbitMusicOwned = false;  // acquired here, not the lander resources' variant

}  // namespace

int OrbitMusicVariant(uint32_t seed, int count) { return count > 0 ? int((seed & 0xFF) % uint32_t(count)) : 0; }

int OrbitMusicVariants(void) { return g_remixPackLoaded ? 6 : 5; }

int SelectOrbitMusic(uint32_t seed)
{
    const int v = OrbitMusicVariant(seed, OrbitMusicVariants());
    if (v != g_orbitMusicVariant || !g_orbitMusic) {
        ReleaseOrbitMusic();
        // The variants loaded with the lander's resources on entering the
        // system serve; only without them is the music taken here.
        MusicHandle* loaded = v < MAX_ORBIT_MUSIC ? g_landerResources.music[v] : nullptr;
        if (loaded) {
            g_orbitMusic = loaded;
            g_orbitMusicOwned = false;
        } else {
            char key[32];
            std::snprintf(key, sizeof key, "music.orbit%d", v + 1);
            g_orbitMusic = AcquireMusic(key);
            g_orbitMusicOwned = g_orbitMusic != nullptr;
        }
        g_orbitMusicVariant = v;
    }
    return g_optRemixMusic || g_opt3doMusic || g_optDellaMusic ? v : 0;
}

MusicHandle* OrbitMusic(void) { return g_orbitMusic; }

void ReleaseOrbitMusic(void)
{
    if (g_orbitMusic && g_orbitMusicOwned)
        ReleaseMusic(g_orbitMusic);
    g_orbitMusic = nullptr;
    g_orbitMusicOwned = false;
    g_orbitMusicVariant = -1;
}
