// The sound resource types: "SNDRES" sound banks (every sound decoded whole
// at load) and "MUSICRES" streamed music files.
#pragma once

#include <cstdint>

#include "core/text/string_table.h"
#include "media/sound/music_speech.h"

struct qio_Stream;

// A bank of sounds: a string table with one entry per sound, whose data is a
// cell holding the sound's AudioSample. Walk it with the string-table entry
// operations; it adds nothing to the table.
struct SoundBank : StringTable {};

constexpr int MAX_SOUNDS_PER_BANK = 256;

// Registers "SNDRES" and "MUSICRES"; true.
bool InstallAudioResTypes(void);
// Gets the resource and detaches it, so the caller owns it; null when
// missing.
SoundBank* AcquireSoundBank(const char* key);
MusicHandle* AcquireMusic(const char* key);
bool ReleaseSoundBank(SoundBank* bank);
bool ReleaseMusic(MusicHandle* handle);
MusicHandle* LoadMusicFromFile(const char* path);
SoundBank* LoadSoundBankFromFile(const char* path);

// The loaders behind the resource types (g_currentResourcePath names the
// file being read).
void* GetSoundBankData(qio_Stream* stream, uint32_t length);
void* GetMusicData(qio_Stream* stream, uint32_t length);
