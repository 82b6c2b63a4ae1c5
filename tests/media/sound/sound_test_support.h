// Shared helpers of the sound tests: small sound-file writers, running
// outside tools, and the sound library set up without its tasks (so a test
// drives the stream task and the silent playback one pass at a time).
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/content/content_fixture.h"
#include "core/runtime/sync.h"
#include "media/sound/audio_driver.h"
#include "media/sound/audio_sources.h"
#include "media/sound/mixer.h"
#include "media/sound/mixer_driver_table.h"
#include "media/sound/mixsdl_driver.h"
#include "media/sound/sound_decoder.h"
#include "media/sound/stream_decoder_task.h"

namespace soundtest {

inline void Put16(std::string& s, uint32_t v)
{
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}

inline void Put32(std::string& s, uint32_t v)
{
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}

inline void PutBE16(std::string& s, uint32_t v)
{
    s += static_cast<char>((v >> 8) & 0xFF);
    s += static_cast<char>(v & 0xFF);
}

inline void PutBE32(std::string& s, uint32_t v)
{
    PutBE16(s, v >> 16);
    PutBE16(s, v & 0xFFFF);
}

struct WavSpec {
    uint16_t formatTag = 1;
    uint16_t channels = 1;
    uint32_t rate = 8000;
    uint16_t blockAlign = 0;  // 0: computed
    uint16_t bits = 16;
};

// A RIFF/WAVE file of the given PCM bytes.
inline std::string Wav(const WavSpec& spec, const std::string& pcm)
{
    const uint16_t align = spec.blockAlign ? spec.blockAlign : static_cast<uint16_t>(spec.channels * ((spec.bits + 7) / 8));
    std::string fmt;
    Put16(fmt, spec.formatTag);
    Put16(fmt, spec.channels);
    Put32(fmt, spec.rate);
    Put32(fmt, spec.rate * align);
    Put16(fmt, align);
    Put16(fmt, spec.bits);
    std::string body = "WAVE";
    body += "fmt ";
    Put32(body, static_cast<uint32_t>(fmt.size()));
    body += fmt;
    body += "data";
    Put32(body, static_cast<uint32_t>(pcm.size()));
    body += pcm;
    if (pcm.size() & 1)
        body += '\0';
    std::string out = "RIFF";
    Put32(out, static_cast<uint32_t>(body.size()));
    return out + body;
}

inline std::string Pcm16(const std::vector<int16_t>& samples)
{
    std::string s;
    for (int16_t v : samples)
        Put16(s, static_cast<uint16_t>(v));
    return s;
}

// A mono 16-bit ramp of n frames: frame i holds i.
inline std::string Ramp16(uint32_t n)
{
    std::string s;
    for (uint32_t i = 0; i < n; ++i)
        Put16(s, i & 0x7FFF);
    return s;
}

inline bool HaveTool(const char* tool)
{
    std::string cmd = std::string("command -v ") + tool + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

inline int RunTool(const std::string& cmd) { return std::system((cmd + " >/dev/null 2>&1").c_str()); }

inline std::vector<int16_t> ReadRaw16(const std::string& path)
{
    std::vector<int16_t> out;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return out;
    int16_t buf[4096];
    size_t n;
    while ((n = std::fread(buf, 2, 4096, f)) > 0)
        out.insert(out.end(), buf, buf + n);
    std::fclose(f);
    return out;
}

// The whole of a file decoded through the registry, as 16-bit samples.
inline std::vector<int16_t> DecodeWhole(const char* name, SoundDecoder** info = nullptr)
{
    std::vector<int16_t> out;
    SoundDecoder* d = SoundDecoder_Load(g_contentDir, name, 4096, 0, 0);
    if (!d)
        return out;
    for (;;) {
        uint32_t n = SoundDecoder_Decode(d);
        const auto* p = static_cast<const int16_t*>(d->buffer);
        out.insert(out.end(), p, p + n / 2);
        if (d->state != SOUNDDECODER_OK || n == 0)
            break;
    }
    if (info)
        *info = d;
    else
        SoundDecoder_Free(d);
    return out;
}

// The sound library over the mixer (the given output format) without any
// task: the silent driver's table, the decoders and the seven sources.
inline void StartSoundLibrary(uint32_t freq = 22050, uint32_t format = MIX_FORMAT_MONO8,
                              uint32_t quality = MIX_QUALITY_NONE, uint32_t flags = MIX_FAKE_DATA,
                              int qualityFlags = audio_QUALITY_MEDIUM)
{
    mixer_Init(freq, format, quality, flags);
    const SoundDecoderFormats formats = MixerDecoderFormats();
    SoundDecoder_Init(qualityFlags, &formats);
    FillMixerDriverTable(&g_audioDriver, audio_DRIVER_NOSOUND, nullptr, mixSDL_GetError, mixSDL_GetSourcei);
    InitDriverSources("test stream mutex");
    g_musicFadeMutex = Mutex_create("Stream fade mutex", 2);
}

inline void StopSoundLibrary(void)
{
    UninitDriverSources();
    Mutex_destroy(g_musicFadeMutex);
    g_musicFadeMutex = nullptr;
    SoundDecoder_Uninit();
    mixer_Uninit();
}

// A content directory with the sound library set up without its tasks.
class SoundTest : public contenttest::ContentTest {
protected:
    void StartSound(uint32_t freq = 22050, uint32_t format = MIX_FORMAT_MONO8, uint32_t quality = MIX_QUALITY_NONE,
                    uint32_t flags = MIX_FAKE_DATA, int qualityFlags = audio_QUALITY_MEDIUM)
    {
        StartSoundLibrary(freq, format, quality, flags, qualityFlags);
        started_ = true;
    }
    void TearDown() override
    {
        if (started_)
            StopSoundLibrary();
        ContentTest::TearDown();
    }
    // Mixes n output bytes (or advances them under fake data).
    void Mix(int bytes)
    {
        std::vector<uint8_t> out(static_cast<size_t>(bytes));
        mixer_MixChannels(nullptr, out.data(), bytes);
    }

    bool started_ = false;
};

}  // namespace soundtest
