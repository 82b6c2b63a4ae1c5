// The game's music and sound effects: one current game music that honours
// the music switch of the sound flags, an effect-channel chooser over the
// four effect channels 1-4, the per-frame effect queue, and positions of
// effects relative to the space window.
#pragma once

#include <cstdint>

#include "media/sound/music_speech.h"
#include "media/sound/sound_effects.h"

struct StringEntry;

// Sound flags of the game globals.
constexpr uint8_t SOUND_FLAG_MUSIC_OFF = 0x08;
constexpr uint8_t SOUND_FLAG_EFFECTS_OFF = 0x10;

extern MusicHandle* CurrentGameMusic;
extern bool CurrentMusicContinuous;
extern uint8_t CurrentMusicPriority;

void PlayGameMusic(MusicHandle* music, bool continuous, uint8_t priority);
void FadeInGameMusic(MusicHandle* music, uint8_t volume);
void ToggleGameMusic(void);
void StopGameMusic(void);
void PauseGameMusic(void);
void ResumeGameMusic(void);
void SeekGameMusic(uint32_t position);

void ToggleSoundEffects(void);
void PlayEffectOnChannel(StringEntry* sound, int channel, SfxPosition position, void* owner, uint8_t priority);
void PlaySoundEffect(StringEntry* sound, SfxPosition position, void* owner, uint8_t priority);
void PlayMenuEffect(int index);
// Told of every menu effect asked for (tests watch the refusals); null: none.
void SetMenuEffectObserver(void (*observer)(int index));
void PlaySoundNoPosition(StringEntry* sound);

// The per-frame queue. QueueSoundEffect with SOUND_QUEUE_BLOCK drops the
// rest of the frame's sounds.
inline StringEntry* const SOUND_QUEUE_BLOCK = reinterpret_cast<StringEntry*>(~uintptr_t{0});
constexpr int SOUND_QUEUE_SIZE = 8;
void QueueSoundEffect(StringEntry* sound, void* element);
void FlushSoundQueue(void);
int SoundQueueCount(void);
void UpdateSoundPositions(void);
void DetachSoundElement(void* element);

// Where an element is drawn (its display primitive point), given by the
// battle engine; without it every effect is non-positional.
struct SoundPoint {
    int x, y;
};
using ElementPointReader = bool (*)(const void* element, SoundPoint* point);
void SetElementPointReader(ElementPointReader reader);
SfxPosition SoundPositionOfElement(const void* element);
SfxPosition NoSoundPosition(void);

// Picks the effect slot (channel - 1) for a sound: the slot that last
// played it, else the first idle channel, else the least recently used; and
// marks it most recently used.
int ChooseEffectSlot(StringEntry* sound, bool (*channelBusy)(int channel));
// The effect slots from least to most recently used.
const uint8_t* ChannelRecencyOrder(void);
void ResetEffectChannels(void);

// The game audio's end hook: nothing to do.
void UninitGameAudio(void);
