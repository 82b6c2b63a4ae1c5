// Sound banks and music resources.
#include "media/sound/sound_resources.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "core/content/content_dirs.h"
#include "core/qio/stream.h"
#include "core/resources/resource_index.h"
#include "core/runtime/log.h"
#include "core/runtime/memory.h"
#include "core/runtime/sync.h"
#include "core/text/string_table.h"
#include "media/sound/audio_sample.h"
#include "media/sound/audio_sources.h"
#include "media/sound/audio_stream.h"
#include "media/sound/sound_decoder.h"
#include "media/sound/sound_effects.h"

namespace {

// Turns audio resource files into sound banks and music handles and releases them again. A bank
// file is a text list whose sounds are decoded whole into driver buffers, while a music handle
// keeps its decoder open for streaming. Both loaders take their location from
// g_currentResourcePath, so it has to name the file while they run. Releasing first stops the
// sources that use a sample, then frees its decoder and the sample.
constexpr size_t kPathSize = 1024;

// The directory prefix (up to and with the last "/", else "\\") of the
// resource file being loaded.
size_t DirectoryPrefix(char* out, size_t size)
{
    out[0] = '\0';
    if (!g_currentResourcePath)
        return 0;
    const char* slash = std::strrchr(g_currentResourcePath, '/');
    if (!slash)
        slash = std::strrchr(g_currentResourcePath, '\\');
    if (!slash)
        return 0;
    // The separator is kept: "sfx/a.lst" gives "sfx/" and 4. A path without one gives an empty
    // prefix, so sound names are then used as they stand.
    size_t n = static_cast<size_t>(slash - g_currentResourcePath) + 1;
    if (n >= size)
        n = size - 1;
    std::memcpy(out, g_currentResourcePath, n);
    out[n] = '\0';
    return n;
}

AudioSample* LoadWholeSound(const char* path)
{
    LogMessage(log_Info, "_GetSoundBankData(): loading %s", path);
    // A run time of 0 makes a missing file fail here rather than load as silence.
    SoundDecoder* decoder = SoundDecoder_Load(g_contentDir, path, 4096, 0, 0);
    if (!decoder) {
        LogMessage(log_Warning, "_GetSoundBankData(): couldn't load %s", path);
        return nullptr;
    }
    AudioSample* sample = AudioSample_create(nullptr, 1, nullptr);
    const uint32_t bytes = SoundDecoder_DecodeAll(decoder);
    LogMessage(log_Info, "_GetSoundBankData(): decoded bytes %d", static_cast<int>(bytes));
    // A sound that decodes to nothing still yields a sample, with no data put into its buffer.
    if (bytes > 0)
        audio_BufferData(sample->buffers[0], decoder->format, decoder->buffer, bytes, decoder->frequency);
    sample->length = decoder->length;
    SoundDecoder_Free(decoder);
    return sample;
}

void LoadSoundBankResource(const char* data, ResourceData* value)
{
    value->ptr = Res_loadFile(data, GetSoundBankData);
}

bool FreeSoundBankResource(void* bank) { return ReleaseSoundBank(static_cast<SoundBank*>(bank)); }

void LoadMusicResource(const char* data, ResourceData* value) { value->ptr = Res_loadFile(data, GetMusicData); }

bool FreeMusicResource(void* handle) { return ReleaseMusic(static_cast<MusicHandle*>(handle)); }

}  // namespace

// Each line names one sound, relative to the list's own directory. Only the first blank-delimited
// word counts, so names cannot hold spaces. Sounds that fail to load are left out and later ones
// move up: if the second of three fails, the third becomes entry 1. With none loaded the result is
// null.
void* GetSoundBankData(qio_Stream* stream, uint32_t /*length*/)
{
    char path[kPathSize];
    const size_t prefix = DirectoryPrefix(path, sizeof path);
    AudioSample* samples[MAX_SOUNDS_PER_BANK];
    int count = 0;
    char line[1024];
    while (count < MAX_SOUNDS_PER_BANK && qio_fgets(line, sizeof line, stream)) {
        char word[kPathSize];
        if (std::sscanf(line, "%1023s", word) != 1) {
            // Trim the line end for the message.
            line[std::strcspn(line, "\r\n")] = '\0';
            LogMessage(log_Warning, "_GetSoundBankData: bad line: '%s'", line);
            continue;
        }
        // Equality is refused too, to leave room for the closing zero: after a 24-character
        // prefix, a word may have 999 characters at most.
        if (prefix + std::strlen(word) >= sizeof path) {
            LogMessage(log_Warning, "_GetSoundBankData: path too long: '%s'", word);
            continue;
        }
        std::strcpy(path + prefix, word);
        AudioSample* sample = LoadWholeSound(path);
        if (sample)
            samples[count++] = sample;
    }
    if (count == 0)
        return nullptr;
    StringTable* table = StringTable_new(static_cast<uint32_t>(count), 0);
    if (!table) {
        for (int i = 0; i < count; ++i)
            AudioSample_destroy(samples[i]);
        return nullptr;
    }
    for (int i = 0; i < count; ++i) {
        StringEntry& e = table->entries[i];
        // The entry stores the bytes of the sample pointer, not the sound; GetSoundBankSample
        // hands out this cell.
        e.data = static_cast<char*>(HMalloc(sizeof(AudioSample*)));
        std::memcpy(e.data, &samples[i], sizeof(AudioSample*));
        e.length = sizeof(AudioSample*);
    }
    return static_cast<SoundBank*>(table);
}

// The stream is not read, as the decoder is opened by path. It stays open inside the sample, and
// the handle is a separate cell holding the sample pointer; ReleaseMusic gives up all three.
void* GetMusicData(qio_Stream* /*stream*/, uint32_t /*length*/)
{
    if (!g_currentResourcePath)
        return nullptr;
    char path[256];
    std::snprintf(path, sizeof path, "%s", g_currentResourcePath);
    if (!FileExistsInDir(g_contentDir, path))
        LogMessage(log_Warning, "Requested track '%s' not found.", path);
    LogMessage(log_Info, "_GetMusicData(): loading %s", path);
    SoundDecoder* decoder = SoundDecoder_Load(g_contentDir, path, 4096, 0, 0);
    if (!decoder) {
        LogMessage(log_Warning, "_GetMusicData(): couldn't load %s", path);
        return nullptr;
    }
    auto* handle = static_cast<MusicHandle*>(HMalloc(sizeof(MusicHandle)));
    *handle = AudioSample_create(decoder, 64, nullptr);
    LogMessage(log_Info, "    decoder: %s, rate %d format %x", SoundDecoder_GetName(decoder),
               static_cast<int>(decoder->frequency), static_cast<unsigned>(decoder->format));
    return handle;
}

bool InstallAudioResTypes(void)
{
    Res_registerType("SNDRES", LoadSoundBankResource, FreeSoundBankResource, nullptr);
    Res_registerType("MUSICRES", LoadMusicResource, FreeMusicResource, nullptr);
    return true;
}

// A non-null result has left the resource index, so the caller must give it back through
// ReleaseSoundBank.
SoundBank* AcquireSoundBank(const char* key)
{
    if (!Res_get(key))
        return nullptr;
    void* value = Res_detach(key);
    // Held elsewhere too: the index keeps it, and this reference goes back.
    if (!value)
        Res_release(key);
    return static_cast<SoundBank*>(value);
}

// Works as AcquireSoundBank does, with ReleaseMusic as the way back.
MusicHandle* AcquireMusic(const char* key)
{
    if (!Res_get(key))
        return nullptr;
    void* value = Res_detach(key);
    // Held elsewhere too: the index keeps it, and this reference goes back.
    if (!value)
        Res_release(key);
    return static_cast<MusicHandle*>(value);
}

bool ReleaseSoundBank(SoundBank* bank)
{
    if (!bank)
        return false;
    for (uint32_t i = 0; i < bank->count; ++i) {
        AudioSample** cell = GetSoundBankSample(&bank->entries[i]);
        if (!cell || !*cell)
            continue;
        AudioSample* sample = *cell;
        // Several channels may share the sample, so every source is checked. Each user is stopped
        // before the sample goes, and its pointer cleared so that IsAnySoundPlaying does not
        // follow it.
        for (int s = 0; s < NUM_AUDIO_SOURCES; ++s) {
            if (g_audioSources[s].sample == sample) {
                StopSoundChannel(s);
                g_audioSources[s].sample = nullptr;
            }
        }
        if (sample->decoder)
            SoundDecoder_Free(sample->decoder);
        AudioSample_destroy(sample);
    }
    StringTable_delete(bank);
    return true;
}

bool ReleaseMusic(MusicHandle* handle)
{
    if (!handle || handle == MUSIC_ANY)
        return false;
    AudioSample* sample = *handle;
    if (sample && sample->decoder) {
        AudioSource& music = g_audioSources[MUSIC_SOURCE];
        // The lock is held across the test and the stop, so a thread that takes it cannot start on
        // the sample between them; the decoder is freed after that.
        if (music.streamMutex)
            RecursiveMutex_lock(music.streamMutex);
        if (music.sample == sample)
            StopStream(MUSIC_SOURCE);
        if (music.streamMutex)
            RecursiveMutex_unlock(music.streamMutex);
        SoundDecoder_Free(sample->decoder);
        sample->decoder = nullptr;
    }
    // Shared pointers to the handle are cleared before its memory goes.
    if (g_currentMusic == handle)
        g_currentMusic = nullptr;
    if (g_currentSpeech == handle)
        g_currentSpeech = nullptr;
    AudioSample_destroy(sample);
    HFree(handle);
    return true;
}

namespace {

template <typename T>
T* LoadFromFile(const char* path, ResourceLoaderFun loader)
{
    // g_currentResourcePath doubles as a busy mark: a nested load gets null, and the mark is reset
    // as soon as the loader returns.
    if (g_currentResourcePath)
        return nullptr;  // another audio file is being loaded
    qio_Stream* stream = qio_fopen(g_contentDir, path, "rb");
    if (!stream)
        return nullptr;
    g_currentResourcePath = path;
    void* result = loader(stream, 0);
    g_currentResourcePath = nullptr;
    qio_fclose(stream);
    return static_cast<T*>(result);
}

}  // namespace

MusicHandle* LoadMusicFromFile(const char* path)
{
    if (g_currentResourcePath || !path)
        return nullptr;
    char copy[256];
    std::snprintf(copy, sizeof copy, "%s", path);
    if (!FileExistsInDir(g_contentDir, copy))
        LogMessage(log_Warning, "Requested track '%s' not found.", copy);
    // The loader reads the path through g_currentResourcePath, so the copy has to live until the
    // load returns.
    return LoadFromFile<MusicHandle>(copy, GetMusicData);
}

SoundBank* LoadSoundBankFromFile(const char* path)
{
    if (!path)
        return nullptr;
    return LoadFromFile<SoundBank>(path, GetSoundBankData);
}
