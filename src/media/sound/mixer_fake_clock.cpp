// The silent driver's clock: mixing that writes nothing follows the program
// clock, and says when the next buffer anyone waits for will have played, so
// the driver's task sleeps until then (or until a source starts) instead of
// waking at a fixed pace.
#include <algorithm>
#include <atomic>

#include "core/runtime/sync.h"
#include "core/runtime/timing.h"
#include "media/sound/mixer.h"
#include "media/sound/mixer_records.h"
#include "media/sound/mixer_signal.h"

namespace {

// One pass of the old fixed pace: 2048 samples at 22050 Hz.
constexpr uint32_t kPassTicks = 78;
// The largest single mixing call.
constexpr uint64_t kChunkBytes = 1u << 16;

std::atomic<void (*)(void)> g_playHook{nullptr};

int CountPlaying(void)
{
    RecursiveMutexGuard lock(g_mixer.activeMutex);
    int n = 0;
    for (MixerSource* s : g_mixer.active)
        if (s && s->state == MIX_PLAYING)
            ++n;
    return n;
}

// Output frames the rest of `b` plays from `position` (rounded up).
uint64_t OutputFrames(const MixerBuffer* b, uint32_t position)
{
    if (!b->frameSize || !b->rate || position >= b->size)
        return 0;
    const uint64_t in = (b->size - position + b->frameSize - 1) / b->frameSize;
    return (in * g_mixer.frequency + b->rate - 1) / b->rate;
}

// Output frames until the buffer end `s` is due at (see the header).
uint64_t SourceDue(const MixerSource* s, uint64_t passFrames, bool eachBuffer)
{
    uint64_t total = 0;
    for (const MixerBuffer* b = s->current; b; b = b->next)
        total += OutputFrames(b, b == s->current ? s->position : 0);
    uint64_t threshold = std::min(passFrames, total);
    if (!eachBuffer)
        threshold = std::max(threshold, total / 2);
    uint64_t end = 0;
    for (const MixerBuffer* b = s->current; b; b = b->next) {
        end += OutputFrames(b, b == s->current ? s->position : 0);
        if (end >= threshold)
            break;
    }
    return end;
}

}  // namespace

void mixer_FakeClockEnable(bool on)
{
    if (!g_mixer.initialized)
        return;
    RecursiveMutexGuard lock(g_mixer.sourceMutex);
    g_mixer.fakeClock = on;
    g_mixer.fakeTime = TimeCount_now();
    g_mixer.fakeCarry = 0;
}

bool mixer_FakeClockOn(void)
{
    if (!g_mixer.initialized)
        return false;
    RecursiveMutexGuard lock(g_mixer.sourceMutex);
    return g_mixer.fakeClock;
}

void mixer_FakeRunTo(uint32_t now)
{
    if (!g_mixer.initialized)
        return;
    RecursiveMutexGuard lock(g_mixer.sourceMutex);
    const int32_t elapsed = static_cast<int32_t>(now - g_mixer.fakeTime);
    if (elapsed <= 0)
        return;
    g_mixer.fakeTime = now;
    const int playing = CountPlaying();
    if (playing == 0) {
        g_mixer.fakeCarry = 0;
        return;
    }
    const uint64_t scaled = uint64_t(elapsed) * g_mixer.frequency + g_mixer.fakeCarry;
    g_mixer.fakeCarry = scaled % ONE_SECOND;
    uint64_t bytes = scaled / ONE_SECOND * g_mixer.frameSize;
    while (bytes > 0) {
        const uint64_t chunk = std::min(bytes, kChunkBytes);
        mixer_MixFake(nullptr, nullptr, static_cast<int>(chunk));
        bytes -= chunk;
    }
    // A source that ran out of buffers stopped: those waiting for its
    // stream hear of it as of a finished buffer.
    if (CountPlaying() < playing)
        mixer_CallBufferDoneHook();
}

int32_t mixer_FakeTicksUntilDue(void)
{
    if (!g_mixer.initialized)
        return -1;
    RecursiveMutexGuard sourceLock(g_mixer.sourceMutex);
    RecursiveMutexGuard bufferLock(g_mixer.bufferMutex);
    RecursiveMutexGuard activeLock(g_mixer.activeMutex);
    if (!g_mixer.frequency)
        return -1;
    const uint64_t passFrames = uint64_t(kPassTicks) * g_mixer.frequency / ONE_SECOND;
    const bool eachBuffer = g_mixer.eachBufferWanted.load();
    bool playing = false;
    uint64_t due = 0;
    for (const MixerSource* s : g_mixer.active) {
        // One whose queue has played out is due at once: the next run stops it.
        if (!s || s->state != MIX_PLAYING)
            continue;
        const uint64_t d = SourceDue(s, passFrames, eachBuffer);
        due = playing ? std::min(due, d) : d;
        playing = true;
    }
    if (!playing)
        return -1;
    // Rounded up, less what the last run carried, and a tick more: the
    // clock is read in whole ticks at both ends of the wait.
    const uint64_t scaled = due * ONE_SECOND;
    const uint64_t have = std::min(scaled, g_mixer.fakeCarry);
    const uint64_t ticks = (scaled - have + g_mixer.frequency - 1) / g_mixer.frequency + 1;
    return static_cast<int32_t>(std::min<uint64_t>(ticks, 0x7FFFFFFF));
}

void mixer_SetEachBufferWanted(bool wanted)
{
    if (g_mixer.eachBufferWanted.exchange(wanted) != wanted && wanted)
        mixer_CallPlayHook();
}

void mixer_SetPlayHook(void (*hook)(void)) { g_playHook.store(hook); }

void mixer_CallPlayHook(void)
{
    if (void (*hook)(void) = g_playHook.load())
        hook();
}
