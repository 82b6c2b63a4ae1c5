// Streamed music on source 5 and speech on source 6, and their volumes.
#pragma once

#include <cstdint>

#include "core/runtime/timing.h"

struct AudioSample;

// A streamed file: a cell holding its sample (the decoder with a 4096-byte
// buffer and 64 driver buffers).
using MusicHandle = AudioSample*;

// The wildcard handle: "whatever music plays".
inline MusicHandle* const MUSIC_ANY = reinterpret_cast<MusicHandle*>(~uintptr_t{0});

extern MusicHandle* g_currentMusic;
extern MusicHandle* g_currentSpeech;

// The priority argument is accepted for the game's callers and not used.
void StartMusicStream(MusicHandle* handle, bool looping, uint8_t priority);
void HaltMusicStream(MusicHandle* handle);
bool IsMusicStreamPlaying(MusicHandle* handle);
void SeekMusicStream(MusicHandle* handle, uint32_t milliseconds);
void SuspendMusicStream(MusicHandle* handle);
void ResumeMusicStream(MusicHandle* handle);
// The music's position: the song position for tracker music, else whole
// seconds in milliseconds; 0 without music, during an abort, or past the end.
uint32_t GetMusicStreamPosition(void);
const char* GetMusicStreamFile(void);
uint32_t GetMusicStreamKey(void);

// Sets the music volume (0-255) and applies it with the music volume scale;
// without an argument re-applies the current volume (after the scale
// changed).
// A volume set ends a music fade still running: the volume set stands.
constexpr int KEEP_MUSIC_VOLUME = -1;
void ApplyMusicVolume(int volume = KEEP_MUSIC_VOLUME);
// One step of a running fade: the stream decoder task applies it holding
// the fade mutex.
void ApplyMusicFadeStep(int volume);
uint8_t GetMusicVolume(void);
// The volume the music is heading to: a running fade's end volume, else the
// volume now. What a screen that fades the music down for a while restores.
uint8_t GetMusicEndVolume(void);
// Fades the music to endVolume over duration ticks; the tick the fade ends.
TimeCount StartMusicFade(int endVolume, int16_t duration);
// Applies the speech volume scale to the speech source.
void ApplySpeechVolume(void);

void StartSpeechStream(MusicHandle* handle);
void HaltSpeechStream(void);

// The game kernel's sound start and end hooks: nothing to do.
bool StartGameSound(void);
void EndGameSound(void);
