// The music resume table.
#include "media/sound/music_resume.h"

#include "core/options/option_globals.h"
#include "media/sound/audio_sources.h"
#include "media/sound/audio_stream.h"
#include "media/sound/music_speech.h"
#include "media/sound/sound_kernel_hooks.h"

// Remembers where each piece of music stopped, keyed by the playing stream's resume key, and tells
// whether and where it may resume. Entries fill the table from the front and are cleared only all
// together, so the first zero key ends a search. A position has to be remembered while the music
// still streams, since halting it clears the current music that the key is read from.
MusicResumeEntry g_musicResumeTable[MUSIC_RESUME_ENTRIES];

namespace {

bool Usable(void) { return g_optMusicResume != 0 && !(Sound_gameActivity() & SOUND_CHECK_ABORT); }

MusicResumeEntry* Find(uint32_t key)
{
    for (auto& e : g_musicResumeTable) {
        if (e.key == 0)
            return nullptr;
        if (e.key == key)
            return &e;
    }
    return nullptr;
}

}  // namespace

void RememberMusicPosition(void)
{
    if (!Usable() || !g_currentMusic || !IsSourceStreaming(MUSIC_SOURCE))
        return;
    const uint32_t key = GetMusicStreamKey();
    if (key == 0)
        return;
    const uint32_t position = GetMusicStreamPosition();
    const TimeCount now = TimeCount_now();
    // Takes the entry with this key or else the first free one, so a key never appears twice. With
    // the table full, a new piece is not remembered.
    for (auto& e : g_musicResumeTable) {
        if (e.key == key || e.key == 0) {
            e.key = key;
            e.position = position;
            e.time = now;
            return;
        }
    }
}

uint32_t GetRememberedMusicPosition(void)
{
    if (!Usable())
        return 0;
    const uint32_t key = GetMusicStreamKey();
    if (key == 0)
        return 0;
    MusicResumeEntry* e = Find(key);
    return e ? e->position : 0;
}

bool CanResumeMusic(void)
{
    if (!Usable())
        return false;
    const uint32_t key = GetMusicStreamKey();
    if (key == 0)
        return false;
    MusicResumeEntry* e = Find(key);
    // A zero time or position counts as nothing to resume: the piece would start from its
    // beginning anyway.
    if (!e || e->time == 0 || e->position == 0)
        return false;
    // An age of 299999 ticks still passes and 300000 does not, unless the option is 2, which
    // ignores age.
    return TimeCount_now() - e->time <= MUSIC_RESUME_WINDOW - 1 || g_optMusicResume == 2;
}

void ForgetMusicPositions(void)
{
    for (auto& e : g_musicResumeTable)
        e = MusicResumeEntry{};
}
