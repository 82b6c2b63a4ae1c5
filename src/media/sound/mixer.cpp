// The mixer's sources and buffers: their handles, properties, queues, states
// and locking.
#include "media/sound/mixer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/runtime/log.h"
#include "core/runtime/memory.h"
#include "core/runtime/sync.h"
#include "core/runtime/timing.h"
#include "media/sound/mixer_records.h"
#include "media/sound/mixer_signal.h"

// Creates and tracks the mixer's sources and buffers, and moves sources between playing, paused
// and stopped. All of it works on the one global state: callers hold handles, which the tables
// turn into objects, and a source strings its buffers into a linked list running from firstQueued
// through current to lastQueued. Playing or pausing gives a source one of the active slots, and
// stopping, rewinding or deleting it takes the slot away. Where the source and buffer mutexes are
// both held, the source mutex is taken first. mixer_Init has to run before the locking calls,
// since it creates the mutexes, and failures are kept as one last error for mixer_GetError.
MixerState g_mixer;

namespace {

// Stores the object in the lowest free slot and builds its handle from three parts: the slot's
// generation in the high 16 bits, the table's kind bit (0x8000 or clear) and the slot index plus
// one in the low 15 bits. With a clear kind bit, the first use of slot 0 gives 0x00010001, and the
// next use of that slot gives 0x00020001.
template <typename T>
mixer_Object TableAdd(MixerHandleTable<T>& table, T* object)
{
    size_t i = 0;
    while (i < table.slots.size() && table.slots[i])
        ++i;
    if (i == table.slots.size()) {
        // The index plus one has to fit in 15 bits, so slot 0x7FFE is the last usable one; a
        // larger index would spill into the kind bit.
        if (i >= 0x7FFF) {
            LogMessage(log_Fatal, "PANIC: mixer: out of object handles");
            std::exit(1);
        }
        table.slots.push_back(nullptr);
        table.generations.push_back(0);
    }
    table.slots[i] = object;
    // Raising the generation on every reuse is what makes handles to the slot's former object fail
    // in TableFind. On wrapping past 0xFFFF it restarts at 1, so a live handle has a nonzero high
    // half.
    uint16_t gen = ++table.generations[i];
    if (gen == 0)
        gen = table.generations[i] = 1;
    return (static_cast<uint32_t>(gen) << 16) | table.kindBit | static_cast<uint32_t>(i + 1);
}

// Returns null unless kind, index range and generation all match. Handle 0 fails on its index of
// 0, a source handle fails in the buffer table, and the handle of a removed object finds an empty
// slot or, after reuse, a newer generation.
template <typename T>
T* TableFind(const MixerHandleTable<T>& table, mixer_Object handle)
{
    if ((handle & 0x8000) != table.kindBit)
        return nullptr;
    uint32_t index = (handle & 0x7FFF);
    if (index == 0 || index > table.slots.size())
        return nullptr;
    if (table.generations[index - 1] != (handle >> 16))
        return nullptr;
    return table.slots[index - 1];
}

// Empties the slot but leaves its generation in place, so that the next TableAdd counts on from
// it. The generation is not compared here, so callers pass the handle stored in a live object.
template <typename T>
void TableRemove(MixerHandleTable<T>& table, mixer_Object handle)
{
    uint32_t index = handle & 0x7FFF;
    if ((handle & 0x8000) == table.kindBit && index != 0 && index <= table.slots.size())
        table.slots[index - 1] = nullptr;
}

// Scoped hold on the source mutex, which guards the source table and the fields of sources. The
// mutex is recursive, so a helper may lock again under its caller's lock.
struct SourceLock : RecursiveMutexGuard {
    SourceLock() : RecursiveMutexGuard(g_mixer.sourceMutex) {}
};
// Scoped hold on the buffer mutex, which guards buffer states and the links between queued
// buffers. Code that needs a source as well takes SourceLock before this one.
struct BufferLock : RecursiveMutexGuard {
    BufferLock() : RecursiveMutexGuard(g_mixer.bufferMutex) {}
};
// Scoped hold on the active slots, taken briefly inside SourceActivate and mixer_SourceDeactivate
// while their callers here hold the source mutex.
struct ActiveLock : RecursiveMutexGuard {
    ActiveLock() : RecursiveMutexGuard(g_mixer.activeMutex) {}
};

// Records the error, replacing an earlier one not yet read, and logs the message if there is one.
void Fail(uint32_t error, const char* message)
{
    mixer_SetError(error);
    if (message)
        LogMessage(log_Debug, "%s", message);
}

// A paused source counts as active because it keeps its slot; resuming it is then just a change of
// state.
bool SourceActive(const MixerSource* s) { return s->state == MIX_PLAYING || s->state == MIX_PAUSED; }

// Scans every slot before claiming one: the source could sit beyond the first free slot, and
// stopping early would enter it twice.
void SourceActivate(MixerSource* source)
{
    ActiveLock lock;
    int free = -1;
    for (int i = 0; i < MIX_MAX_ACTIVE; ++i) {
        if (g_mixer.active[i] == source) {
            LogMessage(log_Debug, "mixer_SourceActivate(): source already active in slot %u", static_cast<unsigned>(i));
            return;
        }
        if (!g_mixer.active[i] && free < 0)
            free = i;
    }
    if (free < 0) {
        LogMessage(log_Debug, "mixer_SourceActivate(): no more slots available (max=%d)", MIX_MAX_ACTIVE);
        return;
    }
    g_mixer.active[free] = source;
}

// Cuts the queue at the current buffer. That buffer and those after it go back to MIX_BUF_FILLED
// and leave the queue, while those before it stay for the caller to unqueue. With A, B, C, D
// queued and C current, A and B remain, queuedCount drops from 4 to 2 and lastQueued becomes B.
// Without a current buffer nothing is dropped. The caller sets the source's state.
void SourceStopInternal(MixerSource* source)
{
    if (source->queuedCount == 0)
        return;
    if (!source->lastQueued)
        LogMessage(log_Debug, "mixer_SourceStop_internal(): desynced source state");
    {
        BufferLock lock;
        MixerBuffer* cut = source->current;
        // The buffer before the current one becomes the tail.
        MixerBuffer* before = nullptr;
        if (cut) {
            for (MixerBuffer* b = source->firstQueued; b && b != cut; b = b->next)
                before = b;
        } else {
            for (MixerBuffer* b = source->firstQueued; b; b = b->next)
                before = b;
        }
        if (cut) {
            if (before)
                before->next = nullptr;
            else
                source->firstQueued = nullptr;
            // The link is read before it is cleared, since the walk needs it to reach the
            // following buffer.
            for (MixerBuffer* b = cut; b;) {
                MixerBuffer* next = b->next;
                b->state = MIX_BUF_FILLED;
                b->next = nullptr;
                if (source->queuedCount > 0)
                    --source->queuedCount;
                b = next;
            }
        }
        source->lastQueued = before;
        if (source->queuedCount == 0) {
            source->firstQueued = nullptr;
            source->lastQueued = nullptr;
        }
    }
    source->current = nullptr;
    source->previous = nullptr;
    source->position = 0;
    source->fraction = 0;
}

// Puts the source back at the head of its queue in the MIX_INITIAL state, giving up its active
// slot if it has one. Queued buffers stay queued, including those already played.
void SourceRewindInternal(MixerSource* source)
{
    if (SourceActive(source))
        mixer_SourceDeactivate(source);
    {
        BufferLock lock;
        // Played and playing buffers come before the ones still waiting, so the walk can stop at
        // the first that is already MIX_BUF_QUEUED.
        for (MixerBuffer* b = source->firstQueued; b && b->state != MIX_BUF_QUEUED; b = b->next)
            b->state = MIX_BUF_QUEUED;
    }
    source->position = 0;
    source->fraction = 0;
    source->processedCount = 0;
    source->current = source->firstQueued;
    source->previous = nullptr;
    source->state = MIX_INITIAL;
}

// Detaches every buffer, whatever its state, and leaves the source with an empty queue. The
// buffers are not freed: they return to MIX_BUF_FILLED and can be queued again. The source's state
// and active slot are left alone.
void SourceUnqueueAll(MixerSource* source)
{
    BufferLock lock;
    for (MixerBuffer* b = source->firstQueued; b;) {
        MixerBuffer* next = b->next;
        if (b->state == MIX_BUF_PLAYING)
            LogMessage(log_Debug, "mixer_SourceUnqueueAll(): attempted on active buffer");
        b->state = MIX_BUF_FILLED;
        b->next = nullptr;
        b = next;
    }
    source->queuedCount = 0;
    source->processedCount = 0;
    source->firstQueued = nullptr;
    source->current = nullptr;
    source->previous = nullptr;
    source->lastQueued = nullptr;
    source->position = 0;
    source->fraction = 0;
}

// Checks a buffer that is to be queued (buffer mutex held); false after
// reporting the failure.
bool CheckQueueable(MixerBuffer* buf, const char* op)
{
    char msg[128];
    if (!buf) {
        std::snprintf(msg, sizeof msg, "%s(): not a buffer", op);
        Fail(MIX_INVALID_NAME, msg);
        return false;
    }
    if (buf->locked) {
        std::snprintf(msg, sizeof msg, "%s(): locked buffer attempted", op);
        Fail(MIX_INVALID_OPERATION, msg);
        return false;
    }
    // A buffer without data is still MIX_BUF_INITIAL, and one in a queue is past MIX_BUF_FILLED,
    // so this refuses both. A buffer has a single next link and so can't be in two queues.
    if (buf->state != MIX_BUF_FILLED) {
        std::snprintf(msg, sizeof msg, "%s: invalid buffer attempted", op);
        Fail(MIX_INVALID_OPERATION, msg);
        return false;
    }
    return true;
}

}  // namespace

void mixer_SetError(uint32_t error) { g_mixer.lastError.store(error); }

// Adds a check of the object's magic to the table lookup. The callers here hold the source mutex,
// which keeps the returned object from being deleted while they use it.
MixerSource* mixer_FindSource(mixer_Object handle)
{
    MixerSource* s = TableFind(g_mixer.sources, handle);
    return s && s->magic == MIXER_SOURCE_MAGIC ? s : nullptr;
}

// Works like mixer_FindSource, with the buffer mutex as the lock that keeps the result valid.
MixerBuffer* mixer_FindBuffer(mixer_Object handle)
{
    MixerBuffer* b = TableFind(g_mixer.buffers, handle);
    return b && b->magic == MIXER_BUFFER_MAGIC ? b : nullptr;
}

// Frees the source's slot without touching its state or queue; callers set those themselves. A
// source that has no slot is only logged.
void mixer_SourceDeactivate(MixerSource* source)
{
    ActiveLock lock;
    for (int i = 0; i < MIX_MAX_ACTIVE; ++i) {
        if (g_mixer.active[i] == source) {
            g_mixer.active[i] = nullptr;
            return;
        }
    }
    LogMessage(log_Debug, "mixer_SourceDeactivate(): source not active");
}

// Sets up the output format, the resamplers and the mutexes. For MIX_FORMAT_STEREO16 (0x170202)
// the format word yields 2 channels of 2 bytes, so a frame is 4 bytes.
bool mixer_Init(uint32_t frequency, uint32_t format, uint32_t quality, uint32_t flags)
{
    // A second call without mixer_Uninit replaces the mutexes, so no other thread may be inside
    // the mixer at that time. The object tables are not emptied here.
    if (g_mixer.initialized) {
        RecursiveMutex_destroy(g_mixer.sourceMutex);
        RecursiveMutex_destroy(g_mixer.bufferMutex);
        RecursiveMutex_destroy(g_mixer.activeMutex);
    }
    for (auto& slot : g_mixer.active)
        slot = nullptr;
    g_mixer.lastError.store(MIX_NO_ERROR);
    g_mixer.channels = MIX_FORMAT_CHANS(format);
    g_mixer.bytesPerSample = MIX_FORMAT_BPC(format);
    g_mixer.frameSize = g_mixer.channels * g_mixer.bytesPerSample;
    g_mixer.format = format;
    g_mixer.frequency = frequency;
    g_mixer.flags = flags;
    // The quality setting affects only the upsampler; any value other than linear or cubic selects
    // no interpolation.
    if (quality == MIX_QUALITY_LINEAR)
        g_mixer.upsampler = mixer_ResampleLinear;
    else if (quality == MIX_QUALITY_CUBIC)
        g_mixer.upsampler = mixer_ResampleCubic;
    else
        g_mixer.upsampler = mixer_ResampleNone;
    g_mixer.downsampler = mixer_ResampleNone;
    g_mixer.sameRate = mixer_ReadNextSample;
    g_mixer.sourceMutex = RecursiveMutex_create("mixer_SourceMutex", 2);
    g_mixer.bufferMutex = RecursiveMutex_create("mixer_BufferMutex", 2);
    g_mixer.activeMutex = RecursiveMutex_create("mixer_ActiveMutex", 2);
    g_mixer.fakeClock = false;
    g_mixer.fakeTime = 0;
    g_mixer.fakeCarry = 0;
    g_mixer.eachBufferWanted.store(false);
    g_mixer.initialized = true;
    return true;
}

// Frees every object still in the tables. No lock protects this, as the mutexes go first, so
// mixing and other calls must have ended by then.
void mixer_Uninit(void)
{
    if (!g_mixer.initialized)
        return;
    RecursiveMutex_destroy(g_mixer.sourceMutex);
    RecursiveMutex_destroy(g_mixer.bufferMutex);
    RecursiveMutex_destroy(g_mixer.activeMutex);
    g_mixer.sourceMutex = g_mixer.bufferMutex = g_mixer.activeMutex = nullptr;
    // Objects the caller did not delete go with the mixer.
    for (MixerSource* s : g_mixer.sources.slots)
        HFree(s);
    // A buffer owns its data block, which has to be freed before the record that points to it.
    for (MixerBuffer* b : g_mixer.buffers.slots) {
        if (b) {
            HFree(b->data);
            HFree(b);
        }
    }
    // The generations are kept while the slots are cleared. After a new mixer_Init the numbering
    // goes on from them, so handles from the earlier session don't match new objects.
    g_mixer.sources.slots.clear();
    g_mixer.buffers.slots.clear();
    g_mixer.initialized = false;
}

// Reads and clears the error in one atomic step, so an error set by another thread in between is
// not lost.
uint32_t mixer_GetError(void) { return g_mixer.lastError.exchange(MIX_NO_ERROR); }
uint32_t mixer_GetFrequency(void) { return g_mixer.frequency; }
uint32_t mixer_GetFormat(void) { return g_mixer.format; }

void mixer_GenSources(uint32_t count, mixer_Object* handles)
{
    if (count == 0)
        return;
    if (!handles) {
        Fail(MIX_INVALID_NAME, "mixer_GenSources() called with null ptr");
        return;
    }
    SourceLock lock;
    for (uint32_t i = 0; i < count; ++i) {
        auto* s = static_cast<MixerSource*>(HCalloc(sizeof(MixerSource)));
        s->magic = MIXER_SOURCE_MAGIC;
        s->state = MIX_INITIAL;
        // The stored gain is the caller's gain times 0.75, so this default corresponds to a gain
        // of 1.0.
        s->gain = 0.75f;
        s->leftGain = 1.0f;
        s->rightGain = 1.0f;
        s->handle = TableAdd(g_mixer.sources, s);
        handles[i] = s->handle;
    }
}

namespace {

// Sources and buffers left undeleted went with the mixer when it closed
// (an audio driver stopped under music still held, say): deleting them
// then only clears the caller's handles.
bool ForgetObjectsOfAClosedMixer(uint32_t count, mixer_Object* handles)
{
    if (g_mixer.initialized)
        return false;
    for (uint32_t i = 0; i < count; ++i)
        handles[i] = 0;
    return true;
}

}  // namespace

// Checks all handles before deleting any, so one bad handle leaves every source intact. Zero
// entries are skipped, and the entry of each deleted source is set to 0.
void mixer_DeleteSources(uint32_t count, mixer_Object* handles)
{
    if (count == 0)
        return;
    if (!handles) {
        Fail(MIX_INVALID_NAME, "mixer_DeleteSources() called with null ptr");
        return;
    }
    // This has to come before the lock, because mixer_Uninit has destroyed the source mutex and
    // cleared its pointer.
    if (ForgetObjectsOfAClosedMixer(count, handles))
        return;
    SourceLock lock;
    for (uint32_t i = 0; i < count; ++i) {
        if (handles[i] && !mixer_FindSource(handles[i])) {
            Fail(MIX_INVALID_NAME, "mixer_DeleteSources(): not a source");
            return;
        }
    }
    for (uint32_t i = 0; i < count; ++i) {
        // Looking the handle up again copes with one listed twice: the second time it is no longer
        // in the table and is skipped instead of being freed again.
        MixerSource* s = handles[i] ? mixer_FindSource(handles[i]) : nullptr;
        if (!s)
            continue;
        if (SourceActive(s))
            mixer_SourceDeactivate(s);
        if (s->state != MIX_INITIAL)
            SourceStopInternal(s);
        // The buffers belong to the caller and outlive the source, so they are released from the
        // queue before the source is freed.
        SourceUnqueueAll(s);
        TableRemove(g_mixer.sources, s->handle);
        // Clearing the magic before the free marks the record as no longer a source.
        s->magic = 0;
        HFree(s);
        handles[i] = 0;
    }
}

bool mixer_IsSource(mixer_Object handle)
{
    if (!handle)
        return false;
    SourceLock lock;
    return mixer_FindSource(handle) != nullptr;
}

// Sets an integer property. MIX_BUFFER replaces the whole queue with one buffer, or empties it
// when the value is 0; MIX_SOURCE_STATE accepts only MIX_INITIAL, which rewinds.
void mixer_Sourcei(mixer_Object source, uint32_t property, int32_t value)
{
    if (!source) {
        Fail(MIX_INVALID_NAME, "mixer_Sourcei() called with null source");
        return;
    }
    SourceLock lock;
    MixerSource* s = mixer_FindSource(source);
    if (!s) {
        Fail(MIX_INVALID_NAME, "mixer_Sourcei(): not a source");
        return;
    }
    switch (property) {
    case MIX_BUFFER: {
        BufferLock block;
        // The old queue is dropped before the new buffer is checked, so a refused buffer leaves
        // the source with an empty queue.
        if (s->queuedCount > 0)
            SourceUnqueueAll(s);
        if (value == 0)
            return;
        MixerBuffer* b = mixer_FindBuffer(static_cast<mixer_Object>(value));
        if (!CheckQueueable(b, "mixer_Sourcei"))
            return;
        s->firstQueued = s->current = s->lastQueued = b;
        s->previous = nullptr;
        b->next = nullptr;
        s->queuedCount = 1;
        return;
    }
    case MIX_SOURCE_STATE:
        if (value == static_cast<int32_t>(MIX_INITIAL))
            SourceRewindInternal(s);
        else
            LogMessage(log_Debug, "mixer_Sourcei(MIX_SOURCE_STATE): unsupported state, call ignored");
        return;
    case MIX_LOOPING:
        s->looping = value != 0;
        return;
    default:
        mixer_SetError(MIX_INVALID_ENUM);
        LogMessage(log_Debug, "mixer_Sourcei() called with unsupported property %u", property);
    }
}

void mixer_Sourcef(mixer_Object source, uint32_t property, float value)
{
    if (!source) {
        Fail(MIX_INVALID_NAME, "mixer_Sourcef() called with null source");
        return;
    }
    SourceLock lock;
    MixerSource* s = mixer_FindSource(source);
    if (!s) {
        Fail(MIX_INVALID_NAME, "mixer_Sourcef(): not a source");
        return;
    }
    // Scales by 0.75 on the way in, and mixer_GetSourcef divides it out again: a gain of 0.5 is
    // stored as 0.375 and read back as 0.5.
    if (property == MIX_GAIN)
        s->gain = value * 0.75f;
    else
        LogMessage(log_Debug, "mixer_Sourcef() called with unsupported property %u", property);
}

// Turns a position into left and right gains. Only x and z count; the middle component is ignored.
// Loudness falls as one over the distance, and x shifts it between the sides.
void mixer_Sourcefv(mixer_Object source, uint32_t property, const float* value)
{
    if (!source || !value) {
        Fail(MIX_INVALID_NAME, "mixer_Sourcefv() called with null source");
        return;
    }
    SourceLock lock;
    MixerSource* s = mixer_FindSource(source);
    if (!s) {
        Fail(MIX_INVALID_NAME, "mixer_Sourcefv(): not a source");
        return;
    }
    if (property != MIX_POSITION) {
        LogMessage(log_Debug, "mixer_Sourcefv() called with unsupported property %u", property);
        return;
    }
    const float x = value[0];
    const float z = value[2];
    const float d = std::sqrt(x * x + z * z);
    // At the origin there is no direction, and x / d would divide by zero, so both sides get the
    // maximum gain directly.
    if (d == 0.0f) {
        s->leftGain = s->rightGain = 100.0f;
        return;
    }
    // Distances under 0.01 are held at a gain of 100, the value that 1 / d reaches at 0.01.
    const float g = d >= 0.01f ? 1.0f / d : 100.0f;
    if (g_mixer.channels == 1) {
        s->leftGain = s->rightGain = g;
    } else {
        // r runs from -1 (fully left) to 1 (fully right), and the two gains add up to 2g. For x =
        // 3 and z = 4, d is 5, g is 0.2 and r is 0.6, which gives 0.08 on the left and 0.32 on the
        // right.
        const float r = x / d;
        s->leftGain = g * (1.0f - r);
        s->rightGain = g * (1.0f + r);
    }
}

void mixer_GetSourcei(mixer_Object source, uint32_t property, int32_t* value)
{
    if (!source || !value) {
        // A null source is reported as a bad name and a null output pointer as a bad value; if
        // both are null, the name error wins.
        Fail(source ? MIX_INVALID_VALUE : MIX_INVALID_NAME, "mixer_GetSourcei() called with null param");
        return;
    }
    SourceLock lock;
    MixerSource* s = mixer_FindSource(source);
    if (!s) {
        Fail(MIX_INVALID_NAME, "mixer_GetSourcei(): not a source");
        return;
    }
    switch (property) {
    case MIX_LOOPING:
        *value = s->looping;
        return;
    // Reports the head of the queue, which may be a buffer already played rather than the current
    // one.
    case MIX_BUFFER:
        *value = s->firstQueued ? static_cast<int32_t>(s->firstQueued->handle) : 0;
        return;
    case MIX_SOURCE_STATE:
        *value = static_cast<int32_t>(s->state);
        return;
    case MIX_BUFFERS_QUEUED:
        *value = static_cast<int32_t>(s->queuedCount);
        return;
    case MIX_BUFFERS_PROCESSED:
        *value = static_cast<int32_t>(s->processedCount);
        return;
    default:
        mixer_SetError(MIX_INVALID_ENUM);
        LogMessage(log_Debug, "mixer_GetSourcei() called with unsupported property %u", property);
    }
}

void mixer_GetSourcef(mixer_Object source, uint32_t property, float* value)
{
    if (!source || !value) {
        Fail(source ? MIX_INVALID_VALUE : MIX_INVALID_NAME, "mixer_GetSourcef() called with null param");
        return;
    }
    SourceLock lock;
    MixerSource* s = mixer_FindSource(source);
    if (!s) {
        Fail(MIX_INVALID_NAME, "mixer_GetSourcef(): not a source");
        return;
    }
    if (property == MIX_GAIN)
        *value = s->gain / 0.75f;
    else
        LogMessage(log_Debug, "mixer_GetSourcef() called with unsupported property %u", property);
}

// Starts or resumes a source. A paused one keeps its slot and position and only changes state; an
// idle one claims a slot first. Calling this on a playing source does not claim a second slot.
void mixer_SourcePlay(mixer_Object source)
{
    if (!source) {
        Fail(MIX_INVALID_NAME, "mixer_SourcePlay() called with null source");
        return;
    }
    SourceLock lock;
    MixerSource* s = mixer_FindSource(source);
    if (!s) {
        Fail(MIX_INVALID_NAME, "mixer_SourcePlay(): not a source");
        return;
    }
    // The others are brought up to now before this one joins them.
    if (g_mixer.fakeClock)
        mixer_FakeRunTo(TimeCount_now());
    if (s->state == MIX_INITIAL || s->state == MIX_STOPPED) {
        // Stopping clears current but leaves the played buffers queued, so playing again has to
        // rewind to the head to have something to play. The MIX_INITIAL state the rewind sets is
        // overwritten below.
        if (s->firstQueued && !s->current)
            SourceRewindInternal(s);
        SourceActivate(s);
    }
    s->state = MIX_PLAYING;
    mixer_CallPlayHook();
}

void mixer_SourcePause(mixer_Object source)
{
    if (!source) {
        Fail(MIX_INVALID_NAME, "mixer_SourcePause() called with null source");
        return;
    }
    SourceLock lock;
    MixerSource* s = mixer_FindSource(source);
    if (!s) {
        Fail(MIX_INVALID_NAME, "mixer_SourcePause(): not a source");
        return;
    }
    // A paused source is expected to hold a slot, since a later play won't claim one and a later
    // stop will try to free one.
    if (s->state == MIX_INITIAL || s->state == MIX_STOPPED)
        SourceActivate(s);
    s->state = MIX_PAUSED;
}

void mixer_SourceStop(mixer_Object source)
{
    if (!source) {
        Fail(MIX_INVALID_NAME, "mixer_SourceStop() called with null source");
        return;
    }
    SourceLock lock;
    MixerSource* s = mixer_FindSource(source);
    if (!s) {
        Fail(MIX_INVALID_NAME, "mixer_SourceStop(): not a source");
        return;
    }
    // This test reads the old state, so it has to run before the state becomes MIX_STOPPED.
    if (SourceActive(s))
        mixer_SourceDeactivate(s);
    SourceStopInternal(s);
    s->state = MIX_STOPPED;
}

void mixer_SourceRewind(mixer_Object source)
{
    if (!source) {
        Fail(MIX_INVALID_NAME, "mixer_SourceRewind() called with null source");
        return;
    }
    SourceLock lock;
    MixerSource* s = mixer_FindSource(source);
    if (!s) {
        mixer_SetError(MIX_INVALID_NAME);
        return;
    }
    SourceRewindInternal(s);
}

// Appends the buffers in array order. All are checked before the source is touched, and a null
// entry anywhere before a failing one makes the call do nothing: {a, 0, b} with a count of 3 sets
// valid to 1 and queues not even a.
void mixer_SourceQueueBuffers(mixer_Object source, uint32_t count, const mixer_Object* buffers)
{
    if (!source || !buffers) {
        Fail(MIX_INVALID_NAME, "mixer_SourceQueueBuffers() called with null param");
        return;
    }
    uint32_t valid = count;
    {
        BufferLock lock;
        for (uint32_t i = 0; i < count; ++i) {
            if (!buffers[i]) {
                valid = i;  // a null entry ends the call
                break;
            }
            if (!CheckQueueable(mixer_FindBuffer(buffers[i]), "mixer_SourceQueueBuffers"))
                return;
        }
    }
    if (valid != count)
        return;
    // The buffer mutex was released after the check so that the two can now be taken in the usual
    // order, source first. Holding it while waiting for the source mutex could deadlock with a
    // thread in mixer_Sourcei.
    SourceLock slock;
    MixerSource* s = mixer_FindSource(source);
    if (!s) {
        Fail(MIX_INVALID_NAME, "mixer_SourceQueueBuffers(): not a source");
        return;
    }
    BufferLock block;
    for (uint32_t i = 0; i < count; ++i) {
        MixerBuffer* b = mixer_FindBuffer(buffers[i]);
        // This also catches a buffer listed twice: its first entry made it MIX_BUF_QUEUED, so the
        // second ends the call, with the earlier entries left queued.
        if (!b || b->state != MIX_BUF_FILLED || b->locked)
            return;  // changed since the check by another thread
        b->next = nullptr;
        // In an empty queue the new buffer is also the current one, so playing starts with it.
        // Otherwise current stays where it is.
        if (!s->firstQueued) {
            s->firstQueued = s->current = s->lastQueued = b;
            s->previous = nullptr;
        } else {
            if (s->lastQueued)
                s->lastQueued->next = b;
            s->lastQueued = b;
        }
        ++s->queuedCount;
        b->state = MIX_BUF_QUEUED;
    }
}

// Removes the oldest count buffers and writes their handles to the array, which is output only.
// Buffers that have not been played may be removed too; only a playing one is refused.
void mixer_SourceUnqueueBuffers(mixer_Object source, uint32_t count, mixer_Object* buffers)
{
    if (!source || !buffers) {
        Fail(MIX_INVALID_NAME, "mixer_SourceUnqueueBuffers() called with null source");
        return;
    }
    SourceLock lock;
    MixerSource* s = mixer_FindSource(source);
    if (!s) {
        Fail(MIX_INVALID_NAME, "mixer_SourceUnqueueBuffers(): not a source");
        return;
    }
    if (count > s->queuedCount) {
        mixer_SetError(MIX_INVALID_OPERATION);
        return;
    }
    BufferLock block;
    {
        MixerBuffer* b = s->firstQueued;
        // The whole run is checked first, so a playing buffer in it leaves the queue unchanged.
        for (uint32_t i = 0; i < count; ++i, b = b->next) {
            if (!b || b->state == MIX_BUF_PLAYING) {
                Fail(MIX_INVALID_OPERATION, "mixer_SourceUnqueueBuffers(): active buffer attempted");
                return;
            }
        }
    }
    for (uint32_t i = 0; i < count; ++i) {
        MixerBuffer* b = s->firstQueued;
        s->firstQueued = b->next;
        // current, previous and lastQueued must not go on pointing at a buffer that has left the
        // queue, because its owner may then delete it.
        if (b == s->current)
            s->current = b->next;
        if (b == s->previous)
            s->previous = nullptr;
        if (b == s->lastQueued)
            s->lastQueued = nullptr;
        --s->queuedCount;
        // processedCount covers only finished buffers still in the queue, so removing an unplayed
        // one leaves it alone.
        if (b->state == MIX_BUF_PROCESSED && s->processedCount > 0)
            --s->processedCount;
        b->state = MIX_BUF_FILLED;
        b->next = nullptr;
        buffers[i] = b->handle;
    }
}

// New buffers start as MIX_BUF_INITIAL, which CheckQueueable refuses, so they can't be queued
// before they hold data.
void mixer_GenBuffers(uint32_t count, mixer_Object* handles)
{
    if (count == 0)
        return;
    if (!handles) {
        Fail(MIX_INVALID_VALUE, "mixer_GenBuffers() called with null ptr");
        return;
    }
    BufferLock lock;
    for (uint32_t i = 0; i < count; ++i) {
        auto* b = static_cast<MixerBuffer*>(HCalloc(sizeof(MixerBuffer)));
        b->magic = MIXER_BUFFER_MAGIC;
        b->state = MIX_BUF_INITIAL;
        b->handle = TableAdd(g_mixer.buffers, b);
        handles[i] = b->handle;
    }
}

// Refuses the whole call if any handle is unknown, locked or still in a queue, and only then
// deletes. Zero entries are skipped.
void mixer_DeleteBuffers(uint32_t count, mixer_Object* handles)
{
    if (!handles) {
        Fail(MIX_INVALID_NAME, "mixer_DeleteBuffers() called with null ptr");
        return;
    }
    if (ForgetObjectsOfAClosedMixer(count, handles))
        return;
    BufferLock lock;
    for (uint32_t i = 0; i < count; ++i) {
        if (!handles[i])
            continue;
        MixerBuffer* b = mixer_FindBuffer(handles[i]);
        if (!b) {
            Fail(MIX_INVALID_NAME, "mixer_DeleteBuffers(): not a buffer");
            return;
        }
        if (b->locked) {
            Fail(MIX_INVALID_OPERATION, "mixer_DeleteBuffers(): locked buffer");
            return;
        }
        // Relies on the numeric order of the states: queued (2), playing (3) and processed (4)
        // buffers all still belong to a source's queue, so a played buffer must be unqueued before
        // it can be deleted.
        if (b->state >= MIX_BUF_QUEUED) {
            Fail(MIX_INVALID_OPERATION, "mixer_DeleteBuffers(): attempted on queued/active buffer");
            return;
        }
    }
    for (uint32_t i = 0; i < count; ++i) {
        MixerBuffer* b = handles[i] ? mixer_FindBuffer(handles[i]) : nullptr;
        if (!b)
            continue;
        TableRemove(g_mixer.buffers, b->handle);
        HFree(b->data);
        b->magic = 0;
        HFree(b);
        handles[i] = 0;
    }
}

bool mixer_IsBuffer(mixer_Object handle)
{
    if (!handle)
        return false;
    BufferLock lock;
    return mixer_FindBuffer(handle) != nullptr;
}

void mixer_GetBufferi(mixer_Object buffer, uint32_t property, intptr_t* value)
{
    if (!buffer || !value) {
        Fail(buffer ? MIX_INVALID_VALUE : MIX_INVALID_NAME, "mixer_GetBufferi() called with null param");
        return;
    }
    BufferLock lock;
    // The plain table lookup skips the magic check so that the lock flag is looked at first: a
    // locked buffer is reported as an invalid operation, not as an invalid name.
    MixerBuffer* b = TableFind(g_mixer.buffers, buffer);
    if (b && b->locked) {
        Fail(MIX_INVALID_OPERATION, "mixer_GetBufferi() called with locked buffer");
        return;
    }
    b = mixer_FindBuffer(buffer);
    if (!b) {
        Fail(MIX_INVALID_NAME, "mixer_GetBufferi(): not a buffer");
        return;
    }
    switch (property) {
    case MIX_FREQUENCY:
        *value = b->rate;
        return;
    case MIX_BITS:
        *value = b->bytesPerSample * 8;
        return;
    case MIX_CHANNELS:
        *value = b->channels;
        return;
    case MIX_SIZE:
        *value = b->origSize;
        return;
    case MIX_DATA:
        *value = reinterpret_cast<intptr_t>(b->origData);
        return;
    default:
        mixer_SetError(MIX_INVALID_ENUM);
        LogMessage(log_Debug, "mixer_GetBufferi() called with invalid property %u", property);
    }
}
