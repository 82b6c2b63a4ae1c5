// The oscilloscope ring of a streaming source and the trace drawn from it.
#include "media/sound/stream_scope.h"

#include <cstring>

#include "core/runtime/log.h"
#include "core/runtime/sync.h"
#include "core/runtime/timing.h"
#include "media/sound/audio_driver.h"
#include "media/sound/audio_sample.h"
#include "media/sound/audio_sources.h"
#include "media/sound/memory_decoders.h"
#include "media/sound/sound_decoder.h"

namespace {

// Keeps a byte ring of queued sample data per audio source and turns the part now playing into one
// height per column. AddScopeData writes at scopeWrite once a refilled buffer is queued; the
// decoder task advances scopeRead by the size of each buffer taken back and stamps scopeTime.
// GraphForegroundStream starts at scopeRead plus the bytes played since that stamp. Its vertical
// scale follows recent peaks, held in state shared by both sources.
constexpr int kHistory = 16;
int32_t g_scopeScale = 28000;
int32_t g_scopeHistory[kHistory];
// Equals the sum of g_scopeHistory's entries, so the mean needs no loop; change the two together.
int32_t g_scopeHistorySum;
int g_scopeHistoryNext;
int32_t g_scopePeakSum;
int g_scopePeakCount;
bool g_scopeStarted;

// Without this the history would start as zeros, and a first peak average of 16000 would drop the
// scale to 1000.
void StartScale(void)
{
    if (g_scopeStarted)
        return;
    ResetScopeScale();
}

}  // namespace

void ResetScopeScale(void)
{
    g_scopeScale = 28000;
    for (auto& h : g_scopeHistory)
        h = 28000;
    g_scopeHistorySum = 28000 * kHistory;
    g_scopeHistoryNext = 0;
    g_scopePeakSum = 0;
    g_scopePeakCount = 0;
    g_scopeStarted = true;
}

// Reads the decoder's buffer, so it must run before the next decode overwrites it. It takes no
// lock itself: ProcessSource calls it holding the source's streamMutex, which the graphing takes
// too.
void AddScopeData(int source, uint32_t bytes)
{
    AudioSource& src = g_audioSources[source];
    if (!src.scopeBuffer || src.scopeSize == 0 || !src.sample || !src.sample->decoder)
        return;
    const auto* data = static_cast<const uint8_t*>(src.sample->decoder->buffer);
    if (bytes > src.scopeSize)
        bytes = src.scopeSize;
    // With scopeSize 1000 and scopeWrite 900, 300 bytes go 100 to the end and 200 to the front,
    // leaving scopeWrite at 200.
    const uint32_t tail = src.scopeSize - src.scopeWrite;
    if (bytes <= tail) {
        std::memcpy(src.scopeBuffer + src.scopeWrite, data, bytes);
        src.scopeWrite = (src.scopeWrite + bytes) % src.scopeSize;
        return;
    }
    std::memcpy(src.scopeBuffer + src.scopeWrite, data, tail);
    uint32_t wrap = bytes - tail;
    if (wrap > src.scopeWrite) {
        LogMessage(log_Warning,
                   "add_scope_data: Has wrap_bytes %d greater than source_buffer_tail %d | total bytes %d | "
                   "source_buffer_size %d",
                   static_cast<int>(wrap), static_cast<int>(src.scopeWrite), static_cast<int>(bytes),
                   static_cast<int>(src.scopeSize));
        wrap = src.scopeWrite;
    }
    std::memcpy(src.scopeBuffer, data + tail, wrap);
    src.scopeWrite = wrap;
}

bool GraphForegroundStream(uint8_t* points, int width, int height, bool wantSpeech)
{
    StartScale();
    int source = SPEECH_SOURCE;
    if (!wantSpeech) {
        source = MUSIC_SOURCE;
    } else if (RecursiveMutex* speechLock = g_audioSources[SPEECH_SOURCE].streamMutex) {
        // Released before the chosen source's mutex is taken, so this function never holds both
        // sources' mutexes.
        RecursiveMutexGuard lock(speechLock);
        AudioSample* speech = g_audioSources[SPEECH_SOURCE].sample;
        if (speech && speech->decoder && speech->decoder->ops == &nula_DecoderOps)
            source = MUSIC_SOURCE;
    }
    AudioSource& src = g_audioSources[source];
    if (!src.streamMutex)
        return false;
    RecursiveMutexGuard lock(src.streamMutex);
    const uint32_t multiplier = source == SPEECH_SOURCE ? 1 : 4;
    if (!src.streaming || !src.sample || !src.sample->decoder || !src.scopeBuffer || src.scopeSize == 0)
        return false;
    SoundDecoder* decoder = src.sample->decoder;
    int channels = 0, bytesPerSample = 0;
    if (!audio_GetFormatInfo(decoder->format, &channels, &bytesPerSample)) {
        LogMessage(log_Debug, "GraphForegroundStream(): uknown format %u", static_cast<unsigned>(decoder->format));
        return false;
    }
    const uint32_t frame = static_cast<uint32_t>(channels * bytesPerSample);
    // Ticks since the stamp become bytes, cut to a whole frame so the trace starts on a sample
    // boundary. An estimate beyond the ring falls back to scopeRead itself.
    uint32_t delta = ((TimeCount_now() - src.scopeTime) * frame * decoder->frequency) / ONE_SECOND;
    delta -= delta % frame;
    if (delta > src.scopeSize)
        delta = 0;
    // Speech at 22050 Hz steps 2 frames a column; music at 44100 Hz steps 16, so its trace spans
    // four times as long.
    uint32_t step = frame;
    if (multiplier * decoder->frequency > 11025)
        step = frame * ((multiplier * decoder->frequency) / 11025);
    if (width <= 0)
        return true;
    if (height <= 0) {
        std::memset(points, 0, static_cast<size_t>(width));
        return true;
    }
    // Below a height of 4 the quarter height is 0: divide by 1 instead.
    const int quarter = height / 4 > 0 ? height / 4 : 1;
    // A sample equal to g_scopeScale swings a quarter of the height: at 28000 and height 100,
    // scale is 1120 and the point lands at 75.
    int32_t scale = g_scopeScale / quarter;
    if (scale < 1)
        scale = 1;

    uint32_t pos = src.scopeRead + delta;
    int64_t energy = 0;
    int32_t peak = 0;
    for (int i = 0; i < width; ++i) {
        pos %= src.scopeSize;
        int32_t s;
        auto sampleAt = [&](uint32_t off) -> int32_t {
            const uint32_t at = (pos + off) % src.scopeSize;
            if (bytesPerSample == 2) {
                int16_t v;
                std::memcpy(&v, src.scopeBuffer + at, 2);
                return v;
            }
            // Unsigned 8-bit data is centred on 128 and widened to the 16-bit range.
            return (static_cast<int32_t>(src.scopeBuffer[at]) - 128) * 256;
        };
        s = sampleAt(0);
        if (channels == 2)
            s += sampleAt(static_cast<uint32_t>(bytesPerSample));
        energy += (static_cast<int64_t>(s) * s) >> 16;
        const int32_t a = s < 0 ? -s : s;
        if (a > peak)
            peak = a;
        int y = s / scale + height / 2;
        points[i] = static_cast<uint8_t>(y < 0 ? 0 : (y >= height ? height - 1 : y));
        pos += step;
    }

    // Quiet traces are left out, so silence doesn't shrink the scale.
    if (energy / width > 100) {
        g_scopePeakSum += peak;
        if (++g_scopePeakCount == 8) {
            const int32_t average = g_scopePeakSum / 8;
            // An average of 12000 replacing a 28000 lowers the sum from 448000 to 432000, and the
            // next trace uses 27000.
            g_scopeHistorySum += average - g_scopeHistory[g_scopeHistoryNext];
            g_scopeHistory[g_scopeHistoryNext] = average;
            g_scopeHistoryNext = (g_scopeHistoryNext + 1) % kHistory;
            g_scopeScale = g_scopeHistorySum / kHistory;
            g_scopePeakSum = 0;
            g_scopePeakCount = 0;
        }
    }
    return true;
}
