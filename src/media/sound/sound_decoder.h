// Sound decoders: the registry of decoder types by file extension and the
// generic decoder record with its operations (load, decode with looping and
// run-time limits, decode a whole file, seek, time, free).
#pragma once

#include <cstdint>

struct qio_DirHandle;
struct SoundDecoder;

// The output formats the driver wants, as the driver interface's format
// indexes (24 mono 8-bit, 25 stereo 8-bit, 22 mono 16-bit, 23 stereo 16-bit).
struct SoundDecoderFormats {
    uint8_t hostBigEndian;
    uint8_t wantBigEndian;
    int mono8;
    int stereo8;
    int mono16;
    int stereo16;
};

struct SoundDecoderOps {
    const char* (*GetName)(void);
    bool (*InitModule)(int qualityFlags, const SoundDecoderFormats* formats);
    void (*TermModule)(void);
    uint32_t (*GetStructSize)(void);
    int (*GetError)(SoundDecoder* decoder);
    bool (*Init)(SoundDecoder* decoder);
    void (*Term)(SoundDecoder* decoder);
    bool (*Open)(SoundDecoder* decoder, qio_DirHandle* dir, const char* fileName);
    void (*Close)(SoundDecoder* decoder);
    // Bytes written (whole frames), 0 at the end, negative on error.
    int (*Decode)(SoundDecoder* decoder, void* buffer, int32_t size);
    // The frame reached.
    uint32_t (*Seek)(SoundDecoder* decoder, uint32_t pcmPosition);
    uint32_t (*GetFrame)(SoundDecoder* decoder);
};

enum : int {
    SOUNDDECODER_OK = 0,
    SOUNDDECODER_ERROR = 1,
    SOUNDDECODER_EOF = 2,
};

// The generic fields; each decoder type's own record begins with these.
struct SoundDecoder {
    const SoundDecoderOps* ops;
    int format;          // audio format index of the PCM produced
    uint32_t frequency;  // Hz
    float length;        // seconds, after the start and run-time limits
    uint8_t isNull;
    uint8_t needSwap;    // 16-bit output must be byte-swapped
    void* buffer;        // the decode buffer, owned
    uint32_t bufferSize;
    int state;
    uint32_t frameSize;  // bytes per output frame
    uint8_t looping;
    qio_DirHandle* dir;
    char* fileName;      // owned copy
    uint32_t position;   // bytes of PCM delivered since the file's start
    uint32_t startSample;
    uint32_t endSample;  // 0: to the file's end
    uint16_t modulePositions;
    uint32_t resumeKey;  // CRC-32 of the file name
};

struct SoundDecoderEntry {
    uint8_t builtin;
    uint8_t used;
    const char* extension;
    const SoundDecoderOps* ops;
};

constexpr int SOUNDDECODER_MAX_ENTRIES = 32;
extern SoundDecoderEntry g_soundDecoders[SOUNDDECODER_MAX_ENTRIES];

// 0 on success, 1 when formats are missing or a type failed to start.
int SoundDecoder_Init(int qualityFlags, const SoundDecoderFormats* formats);
void SoundDecoder_Uninit(void);
SoundDecoderEntry* SoundDecoder_Register(const char* extension, const SoundDecoderOps* ops);
void SoundDecoder_Unregister(SoundDecoderEntry* entry);
const SoundDecoderOps* SoundDecoder_Lookup(const char* extension);

// A decoder over the file, limited to [startTimeMs, startTimeMs + runTimeMs)
// (runTimeMs 0: the whole file; negative: no limit, and a missing file then
// gives |runTimeMs| of silence). Null on failure.
SoundDecoder* SoundDecoder_Load(qio_DirHandle* dir, const char* fileName, uint32_t bufferSize, uint32_t startTimeMs,
                                int32_t runTimeMs);
// Bytes placed in the decoder's buffer.
uint32_t SoundDecoder_Decode(SoundDecoder* decoder);
// Decodes the whole sound into the buffer; the decoder becomes a Buffer
// decoder over it. A sound longer than the limit (64 MiB of PCM; a tracker
// song that jumps back never ends) is cut there with a warning.
uint32_t SoundDecoder_DecodeAll(SoundDecoder* decoder);
// Sets the limit; gives the old one.
uint32_t SoundDecoder_SetDecodeAllLimit(uint32_t bytes);
void SoundDecoder_Seek(SoundDecoder* decoder, uint32_t milliseconds);
void SoundDecoder_Rewind(SoundDecoder* decoder);
float SoundDecoder_GetTime(SoundDecoder* decoder);
uint32_t SoundDecoder_GetFrame(SoundDecoder* decoder);
const char* SoundDecoder_GetName(SoundDecoder* decoder);
void SoundDecoder_Free(SoundDecoder* decoder);

// The formats given to SoundDecoder_Init.
extern SoundDecoderFormats g_soundDecoderFormats;
// Bytes per frame of a format index (1, 2 or 4; 0 for an unknown index).
uint32_t SoundDecoder_FrameSize(int formatIndex);
