// The audio driver interface: one table of operations filled by the driver
// that was started (the SDL mixer driver or the silent one), the start and
// stop calls, and the audio_ wrappers through which all sound code talks to
// the driver. Properties, states, errors and formats pass as the enum
// indexes below; the table maps each to the driver's own value.
//
// The game thread starts the driver as its first act:
//     StartAudioDriver(g_audioDriverOption, g_audioQualityFlags);
// (option 1, "--sound none", gives the silent driver; the SDL driver falls
// back to it where no audio device exists). main stops it at exit.
#pragma once

#include <cstdint>

using audio_Object = uint32_t;

enum : int {
    audio_NO_ERROR = 0,
    audio_INVALID_NAME,
    audio_INVALID_ENUM,
    audio_INVALID_VALUE,
    audio_INVALID_OPERATION,
    audio_OUT_OF_MEMORY,
    audio_DRIVER_FAILURE,
    audio_POSITION,
    audio_LOOPING,
    audio_BUFFER,
    audio_GAIN,
    audio_SOURCE_STATE,
    audio_BUFFERS_QUEUED,
    audio_BUFFERS_PROCESSED,
    audio_INITIAL,
    audio_STOPPED,
    audio_PLAYING,
    audio_PAUSED,
    audio_FREQUENCY,
    audio_BITS,
    audio_CHANNELS,
    audio_SIZE,
    audio_FORMAT_MONO16,
    audio_FORMAT_STEREO16,
    audio_FORMAT_MONO8,
    audio_FORMAT_STEREO8,
    audio_ENUM_SIZE,
};

enum : int {
    audio_DRIVER_MIXSDL = 0,
    audio_DRIVER_NOSOUND = 1,
    audio_DRIVER_OPENAL = 2,
};

enum : int {
    audio_QUALITY_HIGH = 1,
    audio_QUALITY_MEDIUM = 2,
    audio_QUALITY_LOW = 4,
};

struct AudioDriverOps {
    void (*Uninit)(void);
    int (*GetError)(void);  // an enum index 0-6
    int driverId;
    int32_t enumValues[audio_ENUM_SIZE];

    void (*GenSources)(uint32_t count, audio_Object* handles);
    void (*DeleteSources)(uint32_t count, audio_Object* handles);
    bool (*IsSource)(audio_Object handle);
    void (*Sourcei)(audio_Object source, int32_t property, int32_t value);
    void (*Sourcef)(audio_Object source, int32_t property, float value);
    void (*Sourcefv)(audio_Object source, int32_t property, const float* value);
    void (*GetSourcei)(audio_Object source, int32_t property, int32_t* value);
    void (*GetSourcef)(audio_Object source, int32_t property, float* value);
    void (*SourceRewind)(audio_Object source);
    void (*SourcePlay)(audio_Object source);
    void (*SourcePause)(audio_Object source);
    void (*SourceStop)(audio_Object source);
    void (*SourceQueueBuffers)(audio_Object source, uint32_t count, const audio_Object* buffers);
    void (*SourceUnqueueBuffers)(audio_Object source, uint32_t count, audio_Object* buffers);
    void (*GenBuffers)(uint32_t count, audio_Object* handles);
    void (*DeleteBuffers)(uint32_t count, audio_Object* handles);
    bool (*IsBuffer)(audio_Object handle);
    void (*GetBufferi)(audio_Object buffer, int32_t property, int32_t* value);
    void (*BufferData)(audio_Object buffer, int32_t format, const void* data, uint32_t size, uint32_t frequency);
};

extern AudioDriverOps g_audioDriver;
extern uint8_t g_audioDriverStarted;

// Starts the driver (0 SDL mixer, 1 silent, 2 SDL mixer after a warning)
// and applies the effect, speech and music volumes; 0. Ends the program
// when no driver can start.
int StartAudioDriver(int driver, int qualityFlags);
// Stops a started driver; safe to call twice.
void StopAudioDriver(void);

int audio_GetError(void);
void audio_GenSources(uint32_t count, audio_Object* handles);
void audio_DeleteSources(uint32_t count, audio_Object* handles);
bool audio_IsSource(audio_Object handle);
void audio_Sourcei(audio_Object source, int propertyIndex, int32_t value);
void audio_Sourcef(audio_Object source, int propertyIndex, float value);
void audio_Sourcefv(audio_Object source, int propertyIndex, const float* value);
void audio_GetSourcei(audio_Object source, int propertyIndex, int32_t* value);
void audio_GetSourcef(audio_Object source, int propertyIndex, float* value);
void audio_SourceRewind(audio_Object source);
void audio_SourcePlay(audio_Object source);
void audio_SourcePause(audio_Object source);
void audio_SourceStop(audio_Object source);
void audio_SourceQueueBuffers(audio_Object source, uint32_t count, const audio_Object* buffers);
void audio_SourceUnqueueBuffers(audio_Object source, uint32_t count, audio_Object* buffers);
void audio_GenBuffers(uint32_t count, audio_Object* handles);
void audio_DeleteBuffers(uint32_t count, audio_Object* handles);
bool audio_IsBuffer(audio_Object handle);
void audio_GetBufferi(audio_Object buffer, int propertyIndex, int32_t* value);
void audio_BufferData(audio_Object buffer, int formatIndex, const void* data, uint32_t size, uint32_t frequency);
// Channels and bytes per sample of a format index; false (outputs
// untouched) for any index but 22-25.
bool audio_GetFormatInfo(int formatIndex, int* channels, int* bytesPerSample);
