// The software mixer: one 4096-frame device buffer at 44.1 kHz stereo mixed
// from 1, 4 and 8 sources of 22050 Hz mono sound (so every sample goes
// through the resampler), for each resampler; the counter "realtime" is the
// CPU time taken as a fraction of the buffer's own length of 92.9 ms
// (printed with an SI prefix: "944u" is 0.000944, or 0.09%). And a 60 s
// input resampled from 22050 Hz to 44100 Hz by the cubic resampler
// (bench/resample_vs_sox.sh compares that with sox).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "media/sound/mixer.h"

namespace {

constexpr int kDeviceFrames = 4096;
constexpr int kOutRate = 44100;
constexpr int kInRate = 22050;

std::vector<int16_t> Tone(size_t frames, double freq)
{
    std::vector<int16_t> v(frames);
    for (size_t i = 0; i < frames; ++i)
        v[i] = static_cast<int16_t>(8000 * std::sin(2 * 3.14159265358979 * freq * i / kInRate));
    return v;
}

void BM_MixDeviceBuffer(benchmark::State& state)
{
    const int sources = static_cast<int>(state.range(0));
    const uint32_t quality = static_cast<uint32_t>(state.range(1));
    mixer_Init(kOutRate, MIX_FORMAT_STEREO16, quality, 0);
    // Each source loops over a ring of buffers long enough for many passes.
    const size_t frames = kInRate * 4;
    std::vector<std::vector<int16_t>> data;
    std::vector<mixer_Object> srcs(static_cast<size_t>(sources));
    mixer_GenSources(static_cast<uint32_t>(sources), srcs.data());
    std::vector<mixer_Object> bufs(static_cast<size_t>(sources));
    mixer_GenBuffers(static_cast<uint32_t>(sources), bufs.data());
    for (int s = 0; s < sources; ++s) {
        data.push_back(Tone(frames, 220.0 * (s + 1)));
        mixer_BufferData(bufs[s], MIX_FORMAT_MONO16, data.back().data(), static_cast<uint32_t>(frames * 2), kInRate);
        mixer_Sourcef(srcs[s], MIX_GAIN, 0.2f);
    }
    std::vector<uint8_t> out(kDeviceFrames * 4);
    int played = 0;
    auto restart = [&] {
        for (int s = 0; s < sources; ++s) {
            mixer_SourceStop(srcs[s]);
            mixer_Sourcei(srcs[s], MIX_BUFFER, static_cast<int32_t>(bufs[s]));
            mixer_SourcePlay(srcs[s]);
        }
        played = 0;
    };
    restart();
    for (auto _ : state) {
        mixer_MixChannels(nullptr, out.data(), static_cast<int>(out.size()));
        benchmark::DoNotOptimize(out.data());
        if (++played == 30) {
            state.PauseTiming();
            restart();
            state.ResumeTiming();
        }
    }
    for (int s = 0; s < sources; ++s)
        mixer_SourceStop(srcs[s]);
    mixer_DeleteSources(static_cast<uint32_t>(sources), srcs.data());
    mixer_DeleteBuffers(static_cast<uint32_t>(sources), bufs.data());
    mixer_Uninit();
    const double bufferSeconds = double(kDeviceFrames) / kOutRate;
    state.counters["realtime"] =
        benchmark::Counter(bufferSeconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    static const char* const kNames[] = {"none", "linear", "cubic"};
    state.SetLabel(kNames[quality]);
}
BENCHMARK(BM_MixDeviceBuffer)
    ->ArgsProduct({{1, 4, 8}, {MIX_QUALITY_NONE, MIX_QUALITY_LINEAR, MIX_QUALITY_CUBIC}})
    ->Unit(benchmark::kMicrosecond);

// The 60 s input: raw mono 16-bit from VRN_RESAMPLE_INPUT when given (the
// comparison script passes the file it gives sox), else a synthesized tone.
std::vector<int16_t> SixtySeconds()
{
    std::vector<int16_t> v;
    if (const char* path = std::getenv("VRN_RESAMPLE_INPUT")) {
        if (FILE* f = std::fopen(path, "rb")) {
            int16_t buf[4096];
            size_t n;
            while ((n = std::fread(buf, 2, 4096, f)) > 0)
                v.insert(v.end(), buf, buf + n);
            std::fclose(f);
        }
    }
    if (v.empty())
        v = Tone(size_t(kInRate) * 60, 440.0);
    return v;
}

void BM_Resample60sCubic(benchmark::State& state)
{
    const std::vector<int16_t> input = SixtySeconds();
    mixer_Init(kOutRate, MIX_FORMAT_MONO16, MIX_QUALITY_CUBIC, 0);
    mixer_Object src = 0, buf = 0;
    mixer_GenSources(1, &src);
    mixer_GenBuffers(1, &buf);
    mixer_BufferData(buf, MIX_FORMAT_MONO16, input.data(), static_cast<uint32_t>(input.size() * 2), kInRate);
    std::vector<uint8_t> out(size_t(kDeviceFrames) * 2);
    const size_t outFrames = input.size() * 2;
    for (auto _ : state) {
        mixer_Sourcei(src, MIX_BUFFER, static_cast<int32_t>(buf));
        mixer_SourcePlay(src);
        for (size_t done = 0; done < outFrames; done += kDeviceFrames) {
            mixer_MixChannels(nullptr, out.data(), static_cast<int>(out.size()));
            benchmark::DoNotOptimize(out.data());
        }
        mixer_SourceStop(src);
    }
    mixer_DeleteSources(1, &src);
    mixer_DeleteBuffers(1, &buf);
    mixer_Uninit();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(input.size()));
}
BENCHMARK(BM_Resample60sCubic)->Unit(benchmark::kMillisecond);

}  // namespace
