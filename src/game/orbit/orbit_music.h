// The music of the orbit screen: one of the orbit music variants, picked by
// the world's type so that every world of a type plays the same tune. The
// orbit screen loads the variants on entering orbit and frees them on
// leaving it.
#pragma once

#include <cstdint>

#include "media/sound/music_speech.h"

constexpr int MAX_ORBIT_MUSIC = 6;

// The variant (0 .. count - 1) for a seed: its low byte modulo the count
// (0 when there are none).
int OrbitMusicVariant(uint32_t seed, int variantCount);

// The number of variants: 6 with the extra music pack, else 5.
int OrbitMusicVariants(void);

// Makes the seed's variant the orbit music ("music.orbit%d", 1-based).
// Returns the variant when one of the music options that brings more tunes
// ("config.remixmusic", "config.3domusic", "qz.dellaMusic") is on, else 0.
int SelectOrbitMusic(uint32_t seed);
// Loads every variant (nothing when they are loaded already).
void LoadOrbitMusicSet(void);
// Frees the loaded variants, letting go of the orbit music first when it is
// one of them.
void FreeOrbitMusicSet(void);
// Variant `v` of the loaded set, or null.
MusicHandle* LoadedOrbitMusic(int v);

// The chosen orbit music, or null.
MusicHandle* OrbitMusic(void);
void ReleaseOrbitMusic(void);
