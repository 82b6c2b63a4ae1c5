// The mixer's signal path: conversion of buffer data to the output sample
// width, the sample readers (plain, stepping, linear and cubic) and the
// mixing of the active sources into the device buffer.
#include "media/sound/mixer_signal.h"

#include <atomic>
#include <cstring>

#include "core/runtime/log.h"
#include "core/runtime/memory.h"
#include "core/runtime/sync.h"
#include "media/sound/mixer.h"
#include "media/sound/mixer_records.h"

namespace {

// Converts the caller's PCM data to the mixer's sample width and mixes the playing sources one
// output sample at a time. mixer_BufferData converts once and picks a reader by comparing the
// buffer's rate with the output rate. Mix then asks each playing source for a sample through
// MixSource, which calls that reader, applies the gains and steps to the next queued buffer when
// one ends. The readers keep their place in the source's position, a byte offset, and fraction, in
// 65536ths of a frame. Mixing holds the source, buffer and active mutexes, taken in that order.
int ReadSourceSample(const uint8_t* p, uint32_t bytesPerSample)
{
    if (bytesPerSample == 2) {
        int16_t v;
        // Copied bytewise because the caller's data need not be aligned for int16_t.
        std::memcpy(&v, p, 2);
        return v;
    }
    return static_cast<int>(*p) - 128;  // the caller's 8-bit data is unsigned
}

// Converted 8-bit samples are stored signed, centred on 0, unlike the caller's unsigned ones;
// SampleAt reads them back on that basis.
void WriteConverted(uint8_t* p, int value, uint32_t bytesPerSample)
{
    if (bytesPerSample == 2) {
        int16_t v = static_cast<int16_t>(value);
        std::memcpy(p, &v, 2);
    } else {
        *p = static_cast<uint8_t>(static_cast<int8_t>(value));
    }
}

// Changes a sample's width: 8 to 16 bits multiplies by 256, 16 to 8 bits
// divides by 256 (truncating toward zero).
int ChangeWidth(int value, uint32_t from, uint32_t to)
{
    if (from == to)
        return value;
    // The result fits the target width: 32767 / 256 is 127 and -32768 / 256 is -128, while 8-bit
    // 127 becomes 32512.
    return from == 1 ? value * 256 : value / 256;
}

// Writes frames in the mixer's sample width with at most the mixer's channel count. A mono buffer
// stays mono even for a stereo mixer; MixSource plays its one sample on both sides. The caller
// must size dst as frames times the converted frame size, as mixer_BufferData does.
void Convert(uint8_t* dst, const uint8_t* src, uint32_t frames, uint32_t channels, uint32_t bps)
{
    const uint32_t mbps = g_mixer.bytesPerSample;
    const uint32_t mch = g_mixer.channels;
    if (bps == mbps && channels <= mch) {
        const uint32_t bytes = frames * channels * bps;
        std::memcpy(dst, src, bytes);
        if (bps == 1) {
            // Adding 128 modulo 256 turns unsigned into signed: 128 becomes 0, 0 becomes -128 and
            // 255 becomes 127.
            for (uint32_t i = 0; i < bytes; ++i)
                dst[i] = static_cast<uint8_t>(dst[i] + 128);
        }
        return;
    }
    const uint32_t targetChannels = channels < mch ? channels : mch;
    for (uint32_t f = 0; f < frames; ++f) {
        const uint8_t* in = src + f * channels * bps;
        uint8_t* out = dst + f * targetChannels * mbps;
        if (targetChannels < channels) {
            // Stereo into a mono mixer: the two channels are averaged at the source width, where
            // the int sum cannot overflow, and only then changed in width.
            const int sum = ReadSourceSample(in, bps) + ReadSourceSample(in + bps, bps);
            WriteConverted(out, ChangeWidth(sum / 2, bps, mbps), mbps);
        } else {
            for (uint32_t c = 0; c < channels; ++c)
                WriteConverted(out + c * mbps, ChangeWidth(ReadSourceSample(in + c * bps, bps), bps, mbps), mbps);
        }
    }
}

inline float SampleAt(const MixerBuffer* b, uint32_t offset)
{
    if (g_mixer.bytesPerSample == 2) {
        int16_t v;
        std::memcpy(&v, b->data + offset, 2);
        return static_cast<float>(v);
    }
    return static_cast<float>(static_cast<int8_t>(b->data[offset]));
}

inline uint32_t ConvertedChannels(const MixerBuffer* b) { return b->frameSize / g_mixer.bytesPerSample; }

// Whether a reader call moves the position: always for a mono buffer, for
// the second channel only of a stereo one.
inline bool Advances(const MixerBuffer* b, bool firstChannel)
{
    return ConvertedChannels(b) == 1 || !firstChannel;
}

inline uint32_t ChannelOffset(const MixerBuffer* b, bool firstChannel)
{
    return (ConvertedChannels(b) == 2 && !firstChannel) ? g_mixer.bytesPerSample : 0;
}

inline bool HasFrames(const MixerBuffer* b, uint32_t frames)
{
    return b && b->data && b->frameSize && b->size >= frames * b->frameSize;
}

// A sample of the same channel in another buffer's frame.
inline float OtherBufferSample(const MixerBuffer* b, uint32_t frame, uint32_t channelOffset)
{
    // The neighbouring buffer may be mono while the current one is stereo; its single channel then
    // serves both sides.
    const uint32_t off = channelOffset < b->frameSize ? channelOffset : 0;
    return SampleAt(b, frame * b->frameSize + off);
}

}  // namespace

// The fraction wraps by 0xFFFF, not 0x10000: each carry into the position
// leaves one unit of the fraction behind, so a buffer below the output rate
// plays very slightly fast (one part in 65536). The audio of every existing
// recording and test of this mixer depends on the exact stepping, so the
// quirk is kept.
void mixer_AdvancePosition(uint32_t* position, uint32_t* fraction, const MixerBuffer* buffer)
{
    *position += buffer->step;
    *fraction += buffer->stepFraction;
    // At 22050 Hz into 44100 Hz the step is 0 and the step fraction 32768: two calls bring the
    // fraction from 0 to 65536, which wraps to 1 and moves on one frame. One subtraction is
    // enough, because both terms are at most 65535 and their sum of at most 131070 wraps to at
    // most 65535.
    if (*fraction > 0xFFFF) {
        *fraction -= 0xFFFF;
        *position += buffer->frameSize;
    }
}

// Moves by one sample, not one frame, on each call, so a stereo buffer has to be read left then
// right, without skipping either.
float mixer_ReadNextSample(MixerSource* source, bool /*firstChannel*/)
{
    const MixerBuffer* b = source->current;
    const float s = SampleAt(b, source->position);
    source->position += g_mixer.bytesPerSample;
    return s;
}

float mixer_ResampleNone(MixerSource* source, bool firstChannel)
{
    const MixerBuffer* b = source->current;
    const float s = SampleAt(b, source->position + ChannelOffset(b, firstChannel));
    if (Advances(b, firstChannel))
        mixer_AdvancePosition(&source->position, &source->fraction, b);
    return s;
}

float mixer_ResampleLinear(MixerSource* source, bool firstChannel)
{
    const MixerBuffer* b = source->current;
    const uint32_t co = ChannelOffset(b, firstChannel);
    const uint32_t p = source->position;
    const float t = static_cast<float>(source->fraction) / 65536.0f;
    const float s0 = SampleAt(b, p + co);
    float s1;
    // On the buffer's last frame the neighbour comes from the next queued buffer, so the join is
    // interpolated too; with none to read, the last sample is held.
    if (p + b->frameSize < b->size)
        s1 = SampleAt(b, p + b->frameSize + co);
    else if (HasFrames(b->next, 1))
        s1 = OtherBufferSample(b->next, 0, co);
    else
        s1 = s0;
    if (Advances(b, firstChannel))
        mixer_AdvancePosition(&source->position, &source->fraction, b);
    return s0 + t * (s1 - s0);
}

// Uses the frame before the position (s0), the one at it (s1) and the two after it (s2, s3).
// Frames beyond either end of the buffer come from the previous or next buffer, or repeat the
// nearest sample when there is none.
float mixer_ResampleCubic(MixerSource* source, bool firstChannel)
{
    const MixerBuffer* b = source->current;
    const uint32_t co = ChannelOffset(b, firstChannel);
    const uint32_t p = source->position;
    const uint32_t fs = b->frameSize;
    const float t = static_cast<float>(source->fraction) / 65536.0f;

    const float s1 = SampleAt(b, p + co);
    float s0;
    if (p >= fs)
        s0 = SampleAt(b, p - fs + co);
    else if (HasFrames(source->previous, 1))
        s0 = OtherBufferSample(source->previous, source->previous->size / source->previous->frameSize - 1, co);
    else
        s0 = s1;

    float s2, s3;
    if (p + fs >= b->size) {
        // On the last frame both later samples lie in the next buffer, so it must hold two frames;
        // otherwise the curve flattens to s1.
        if (HasFrames(b->next, 2)) {
            s2 = OtherBufferSample(b->next, 0, co);
            s3 = OtherBufferSample(b->next, 1, co);
        } else {
            s2 = s3 = s1;
        }
    } else {
        s2 = SampleAt(b, p + fs + co);
        if (p + 2 * fs >= b->size)
            s3 = HasFrames(b->next, 1) ? OtherBufferSample(b->next, 0, co) : s2;
        else
            s3 = SampleAt(b, p + 2 * fs + co);
    }
    if (Advances(b, firstChannel))
        mixer_AdvancePosition(&source->position, &source->fraction, b);
    // Gives s1 at t = 0 and approaches s2 as t nears 1. With samples 0, 0, 100, 100 and t = 0.5
    // the terms are 0 + 25 + 37.5 - 12.5 = 50.
    return s1 + 0.5f * t * (s2 - s0) + t * t * (s0 - 2.5f * s1 + 2.0f * s2 - 0.5f * s3) +
           t * t * t * 0.5f * (3.0f * (s1 - s2) - s0 + s3);
}

void mixer_BufferData(mixer_Object buffer, uint32_t format, const void* data, uint32_t size, uint32_t frequency)
{
    if (!buffer || !data || size == 0) {
        // A zero handle takes precedence over bad data when the error is chosen.
        mixer_SetError(buffer ? MIX_INVALID_VALUE : MIX_INVALID_NAME);
        LogMessage(log_Debug, "mixer_BufferData() called with bad param");
        return;
    }
    const uint32_t channels = MIX_FORMAT_CHANS(format);
    const uint32_t bps = MIX_FORMAT_BPC(format);
    // A zero rate would give a zero step, and the position would never leave the first frame.
    if ((channels != 1 && channels != 2) || (bps != 1 && bps != 2) || frequency == 0) {
        mixer_SetError(MIX_INVALID_VALUE);
        LogMessage(log_Debug, "mixer_BufferData() called with bad param");
        return;
    }
    RecursiveMutex_lock(g_mixer.bufferMutex);
    MixerBuffer* b = mixer_FindBuffer(buffer);
    if (b && b->locked) {
        mixer_SetError(MIX_INVALID_OPERATION);
        LogMessage(log_Debug, "mixer_BufferData() called with locked buffer");
        RecursiveMutex_unlock(g_mixer.bufferMutex);
        return;
    }
    b = mixer_FindBuffer(buffer);
    if (!b) {
        mixer_SetError(MIX_INVALID_NAME);
        LogMessage(log_Debug, "mixer_BufferData(): not a buffer");
        RecursiveMutex_unlock(g_mixer.bufferMutex);
        return;
    }
    // A buffer in a source's queue may be read by the mixing, so its data must not be replaced.
    if (b->state >= MIX_BUF_QUEUED) {
        mixer_SetError(MIX_INVALID_OPERATION);
        LogMessage(log_Debug, "mixer_BufferData() attempted on in-use buffer");
        RecursiveMutex_unlock(g_mixer.bufferMutex);
        return;
    }
    HFree(b->data);
    b->data = nullptr;
    b->origData = data;
    b->origSize = size;
    b->rate = frequency;
    b->channels = channels;
    b->bytesPerSample = bps;
    // A trailing partial frame is dropped: 7 bytes of 16-bit stereo make one frame. Data shorter
    // than a frame leaves an empty buffer that is still marked filled.
    const uint32_t frames = size / (bps * channels);
    b->frameSize = g_mixer.bytesPerSample * (channels < g_mixer.channels ? channels : g_mixer.channels);
    b->size = frames * b->frameSize;

    if (!(g_mixer.flags & MIX_FAKE_DATA) && b->size > 0) {
        auto* converted = static_cast<uint8_t*>(HMalloc(b->size));
        // The conversion runs without the mutex so that mixing is not held up by a long sample.
        // Meanwhile the locked flag makes another mixer_BufferData on this buffer fail, and data
        // stays null until the result is complete.
        b->locked = 1;
        RecursiveMutex_unlock(g_mixer.bufferMutex);
        Convert(converted, static_cast<const uint8_t*>(data), frames, channels, bps);
        RecursiveMutex_lock(g_mixer.bufferMutex);
        b->data = converted;
        b->locked = 0;
    }

    b->state = MIX_BUF_FILLED;
    const uint32_t mrate = g_mixer.frequency;
    // Whole frames per output frame go in step, as bytes, and the rest in stepFraction. For 48000
    // Hz into 44100 Hz that is one frame plus 3900 * 65536 / 44100 = 5795. The product is taken in
    // 64 bits because a remainder of 65536 or more would overflow 32.
    b->step = (frequency / mrate) * b->frameSize;
    b->stepFraction = static_cast<uint32_t>((static_cast<uint64_t>(frequency % mrate) * 65536u) / mrate);
    if (frequency == mrate)
        b->reader = g_mixer.sameRate;
    else if (frequency < mrate)
        b->reader = g_mixer.upsampler;
    else
        b->reader = g_mixer.downsampler;
    RecursiveMutex_unlock(g_mixer.bufferMutex);
}

namespace {

// Buffers finished by the mixing calls, and whom to tell.
std::atomic<uint32_t> g_finishedBuffers{0};
std::atomic<void (*)(void)> g_bufferDoneHook{nullptr};

// Any overshoot past the end is discarded with the position, but the fraction carries into the
// next buffer. The finished buffer stays reachable as previous, which the cubic reader needs for
// the frame before the join.
void FinishBuffer(MixerSource* src, MixerBuffer* buf)
{
    g_finishedBuffers.fetch_add(1, std::memory_order_relaxed);
    buf->state = MIX_BUF_PROCESSED;
    src->position = 0;
    ++src->processedCount;
    src->previous = buf;
    src->current = buf->next;
}

// Moves the position as the buffer's reader would for this call, without
// reading a sample.
void FakeRead(MixerSource* src, const MixerBuffer* buf, bool firstChannel)
{
    // This reader moves one sample per call; the resampling readers move a whole frame, once per
    // output frame.
    if (buf->reader == mixer_ReadNextSample)
        src->position += g_mixer.bytesPerSample;
    else if (Advances(buf, firstChannel))
        mixer_AdvancePosition(&src->position, &src->fraction, buf);
}

// One output sample slot of one source; false when the source stopped.
bool MixSource(MixerSource* src, int slot, bool first, bool fake, float* out)
{
    if (!fake) {
        // Buffers with no data or less than one mixer frame are passed over as processed. A fake
        // pass must not do this, since under MIX_FAKE_DATA no buffer has data and all would be
        // skipped without taking up time.
        while (src->current && (!src->current->data || src->current->size < g_mixer.frameSize)) {
            MixerBuffer* b = src->current;
            g_finishedBuffers.fetch_add(1, std::memory_order_relaxed);
            b->state = MIX_BUF_PROCESSED;
            ++src->processedCount;
            src->position = 0;
            src->current = b->next;
        }
    }
    MixerBuffer* buf = src->current;
    if (!buf) {
        // The queue has run out: the source gives up its active slot, and out is left unwritten.
        g_mixer.active[slot] = nullptr;
        src->state = MIX_STOPPED;
        return false;
    }
    bool finished = false;
    float s = 0.0f;
    if (first) {
        if (fake) {
            FakeRead(src, buf, true);
        } else {
            s = buf->reader(src, true) * src->gain;
            // Kept before the left gain is applied, so that the right slot can reuse a mono
            // buffer's sample with its own gain.
            src->lastSample = s;
            s *= src->leftGain;
        }
        // A mono buffer in a stereo mixer has the smaller frame, so its end is left to the second
        // slot; finishing here would make the right side take its sample from the next buffer.
        finished = src->position >= buf->size && buf->frameSize == g_mixer.frameSize;
    } else {
        if (ConvertedChannels(buf) == 1) {
            s = src->lastSample;
        } else if (fake) {
            FakeRead(src, buf, false);
        } else {
            s = buf->reader(src, false) * src->gain;
            src->lastSample = s;
        }
        s *= src->rightGain;
        finished = src->position >= buf->size;
    }
    if (finished)
        FinishBuffer(src, buf);
    else
        buf->state = MIX_BUF_PLAYING;
    *out = s;
    return true;
}

void Mix(uint8_t* stream, int length, bool fake)
{
    RecursiveMutexGuard sourceLock(g_mixer.sourceMutex);
    RecursiveMutexGuard bufferLock(g_mixer.bufferMutex);
    RecursiveMutexGuard activeLock(g_mixer.activeMutex);
    const uint32_t bps = g_mixer.bytesPerSample;
    const bool stereo = g_mixer.channels == 2;
    // Each call starts on the left channel, so a stereo length should be a whole number of frames.
    bool first = true;
    for (int off = 0; off + static_cast<int>(bps) <= length; off += static_cast<int>(bps)) {
        float acc = 0.0f;
        for (int i = 0; i < MIX_MAX_ACTIVE; ++i) {
            MixerSource* src = g_mixer.active[i];
            if (!src || src->state != MIX_PLAYING)
                continue;
            float s;
            if (MixSource(src, i, first, fake, &s))
                acc += s;
        }
        if (!fake) {
            if (bps == 2) {
                int16_t v;
                // Clamped before the cast, because converting an out-of-range float to an integer
                // is undefined: a sum of 40000 becomes 32767.
                if (acc > 32767.0f)
                    v = 32767;
                else
                    v = static_cast<int16_t>(acc < -32768.0f ? -32768.0f : acc);
                std::memcpy(stream + off, &v, 2);
            } else {
                int v;
                if (acc > 127.0f)
                    v = 127;
                else
                    v = static_cast<int>(acc < -128.0f ? -128.0f : acc);
                // The 8-bit output is unsigned, so silence is written as 128.
                stream[off] = static_cast<uint8_t>(v + 128);
            }
        }
        if (stereo)
            first = !first;
    }
}

// Mixes (the locks are released on return), then tells the hook when a
// buffer finished.
void MixAndTell(uint8_t* stream, int length, bool fake)
{
    // Comparing the count before and after gives one hook call per mixing call, however many
    // buffers finished. The hook runs after Mix has released its locks, but mixer_FakeRunTo holds
    // the source mutex around its calls, so there it runs under that one.
    const uint32_t before = g_finishedBuffers.load(std::memory_order_relaxed);
    Mix(stream, length, fake);
    if (g_finishedBuffers.load(std::memory_order_relaxed) != before)
        if (void (*hook)(void) = g_bufferDoneHook.load())
            hook();
}

}  // namespace

// Under MIX_FAKE_DATA there are no samples to mix: positions advance and the stream is left
// untouched.
void mixer_MixChannels(void* /*userdata*/, uint8_t* stream, int length)
{
    MixAndTell(stream, length, (g_mixer.flags & MIX_FAKE_DATA) != 0);
}

void mixer_MixFake(void* /*userdata*/, uint8_t* stream, int length) { MixAndTell(stream, length, true); }

void mixer_SetBufferDoneHook(void (*hook)(void)) { g_bufferDoneHook.store(hook); }

void mixer_CallBufferDoneHook(void)
{
    // Loaded once into a local, so the null test and the call use the same pointer even if the
    // hook is changed in between.
    if (void (*hook)(void) = g_bufferDoneHook.load())
        hook();
}
