// The music resume table: where pieces of music stopped, so that they can
// resume there (the music-resume option: 0 off, 1 within about six
// minutes, 2 always).
#pragma once

#include <cstdint>

#include "core/runtime/timing.h"

struct MusicResumeEntry {
    uint32_t key;  // CRC-32 of the music file path; 0: free
    uint32_t position;
    TimeCount time;
};

constexpr int MUSIC_RESUME_ENTRIES = 260;
constexpr TimeCount MUSIC_RESUME_WINDOW = 300000;  // ticks

extern MusicResumeEntry g_musicResumeTable[MUSIC_RESUME_ENTRIES];

void RememberMusicPosition(void);
uint32_t GetRememberedMusicPosition(void);
bool CanResumeMusic(void);
void ForgetMusicPositions(void);
