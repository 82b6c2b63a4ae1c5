// The software mixer: sources that play queues of buffers, buffers that hold
// sample data converted to the output format, and the mixing function the
// audio device callback (or the silent driver's task) calls.
//
// Sources and buffers are named by 32-bit handles (slot ids with a
// generation), never by pointers: a stale or made-up handle is looked up in
// the mixer's tables and refused, it is never dereferenced.
#pragma once

#include <cstddef>
#include <cstdint>

using mixer_Object = uint32_t;

// Error codes.
constexpr uint32_t MIX_NO_ERROR = 0;
constexpr uint32_t MIX_INVALID_NAME = 0xA001;
constexpr uint32_t MIX_INVALID_ENUM = 0xA002;
constexpr uint32_t MIX_INVALID_VALUE = 0xA003;
constexpr uint32_t MIX_INVALID_OPERATION = 0xA004;
constexpr uint32_t MIX_OUT_OF_MEMORY = 0xA005;

// Source properties.
constexpr uint32_t MIX_POSITION = 0x1004;
constexpr uint32_t MIX_LOOPING = 0x1007;
constexpr uint32_t MIX_BUFFER = 0x1009;
constexpr uint32_t MIX_GAIN = 0x100A;
constexpr uint32_t MIX_SOURCE_STATE = 0x1010;
constexpr uint32_t MIX_BUFFERS_QUEUED = 0x1015;
constexpr uint32_t MIX_BUFFERS_PROCESSED = 0x1016;

// Source states.
constexpr uint32_t MIX_INITIAL = 0;
constexpr uint32_t MIX_STOPPED = 1;
constexpr uint32_t MIX_PLAYING = 2;
constexpr uint32_t MIX_PAUSED = 3;

// Buffer properties.
constexpr uint32_t MIX_FREQUENCY = 0x2001;
constexpr uint32_t MIX_BITS = 0x2002;
constexpr uint32_t MIX_CHANNELS = 0x2003;
constexpr uint32_t MIX_SIZE = 0x2004;
constexpr uint32_t MIX_DATA = 0x2005;

// Format words: bytes per sample in bits 0-7, channels in bits 8-15.
constexpr uint32_t MIX_FORMAT_MONO16 = 0x170102;
constexpr uint32_t MIX_FORMAT_STEREO16 = 0x170202;
constexpr uint32_t MIX_FORMAT_MONO8 = 0x170101;
constexpr uint32_t MIX_FORMAT_STEREO8 = 0x170201;

constexpr uint32_t MIX_FORMAT_BPC(uint32_t f) { return f & 0xFF; }
constexpr uint32_t MIX_FORMAT_CHANS(uint32_t f) { return (f >> 8) & 0xFF; }

// Buffer states.
constexpr uint32_t MIX_BUF_INITIAL = 0;
constexpr uint32_t MIX_BUF_FILLED = 1;
constexpr uint32_t MIX_BUF_QUEUED = 2;
constexpr uint32_t MIX_BUF_PLAYING = 3;
constexpr uint32_t MIX_BUF_PROCESSED = 4;

// Resampling quality of buffers below the output rate.
constexpr uint32_t MIX_QUALITY_NONE = 0;
constexpr uint32_t MIX_QUALITY_LINEAR = 1;
constexpr uint32_t MIX_QUALITY_CUBIC = 2;

// Flags of mixer_Init.
constexpr uint32_t MIX_FAKE_DATA = 1;  // keep no sample data, write no output

constexpr int MIX_MAX_ACTIVE = 8;

bool mixer_Init(uint32_t frequency, uint32_t format, uint32_t quality, uint32_t flags);
void mixer_Uninit(void);
// The last error, reset to MIX_NO_ERROR.
uint32_t mixer_GetError(void);

void mixer_GenSources(uint32_t count, mixer_Object* handles);
void mixer_DeleteSources(uint32_t count, mixer_Object* handles);
bool mixer_IsSource(mixer_Object handle);
void mixer_Sourcei(mixer_Object source, uint32_t property, int32_t value);
void mixer_Sourcef(mixer_Object source, uint32_t property, float value);
void mixer_Sourcefv(mixer_Object source, uint32_t property, const float* value);
void mixer_GetSourcei(mixer_Object source, uint32_t property, int32_t* value);
void mixer_GetSourcef(mixer_Object source, uint32_t property, float* value);
void mixer_SourceRewind(mixer_Object source);
void mixer_SourcePlay(mixer_Object source);
void mixer_SourcePause(mixer_Object source);
void mixer_SourceStop(mixer_Object source);
void mixer_SourceQueueBuffers(mixer_Object source, uint32_t count, const mixer_Object* buffers);
void mixer_SourceUnqueueBuffers(mixer_Object source, uint32_t count, mixer_Object* buffers);

void mixer_GenBuffers(uint32_t count, mixer_Object* handles);
void mixer_DeleteBuffers(uint32_t count, mixer_Object* handles);
bool mixer_IsBuffer(mixer_Object handle);
// MIX_DATA reports the caller's data pointer, hence the pointer-wide output.
void mixer_GetBufferi(mixer_Object buffer, uint32_t property, intptr_t* value);
void mixer_BufferData(mixer_Object buffer, uint32_t format, const void* data, uint32_t size, uint32_t frequency);

// Fills `length` bytes of output (the audio callback's body).
void mixer_MixChannels(void* userdata, uint8_t* stream, int length);
// Advances the active sources as mixing `length` bytes would, writing nothing.
void mixer_MixFake(void* userdata, uint8_t* stream, int length);

// Called after a mixing call in which at least one buffer finished playing,
// from the mixing thread with no mixer lock held (and by the silent
// driver's clock when its run stopped a source that ran out of buffers):
// the stream decoder sleeps until then. Null: no call.
void mixer_SetBufferDoneHook(void (*hook)(void));

// The silent driver's clock: with it on, the playing sources are advanced
// (nothing written) by the time that has passed, on the program clock, and
// a source about to play first brings the others up to now, so it is not
// advanced by time it did not play. Off at mixer_Init.
void mixer_FakeClockEnable(bool on);
bool mixer_FakeClockOn(void);
// Advances the playing sources by the output frames of the time since the
// last call (the remainder of a frame carried on). While nothing plays the
// clock only moves to `now`.
void mixer_FakeRunTo(uint32_t now);
// Ticks from the time last run to until the next buffer end someone waits
// for: per playing source, the end of the first queued buffer that ends a
// pass (78 ticks) or more ahead, or, unless each buffer is wanted, half its
// queue ahead when that is later; the end of its queue when that is sooner.
// -1 while nothing plays.
int32_t mixer_FakeTicksUntilDue(void);
// Whether a stream wants its buffers seen as they finish (subtitles turn,
// a video's pictures follow them) rather than by half queues. A change to
// wanted calls the play hook.
void mixer_SetEachBufferWanted(bool wanted);
// Called, with the source mutex held, when a source starts playing (after
// the fake clock has brought the others up to now) and when each buffer
// becomes wanted: the silent driver's task then works out its wait anew.
void mixer_SetPlayHook(void (*hook)(void));
// Calls the play hook, if any.
void mixer_CallPlayHook(void);

// The output format chosen at mixer_Init.
uint32_t mixer_GetFrequency(void);
uint32_t mixer_GetFormat(void);
