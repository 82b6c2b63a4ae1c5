// Video decoders: the shared output pixel format, the operations every decoder
// type provides, the registry of types by file extension and the generic
// decoder record that each type's own record begins with.
#pragma once

#include <cstddef>
#include <cstdint>

struct qio_DirHandle;
struct VideoDecoder;

// The pixel format decoders write: masks with their shifts (lowest set bit,
// 0 for an empty mask) and losses (8 minus the bits set, 8 for an empty mask).
struct VideoDecoderFormat {
    int depth;
    int bytesPerPixel;  // (depth + 7) / 8
    uint32_t rMask, gMask, bMask, aMask;
    int rShift, gShift, bShift, aShift;
    int rLoss, gLoss, bLoss, aLoss;
};

struct VideoDecoderOps {
    const char* (*GetName)(void);
    bool (*InitModule)(int flags, const VideoDecoderFormat* format);
    void (*TermModule)(void);
    size_t (*GetStructSize)(void);
    int (*GetError)(VideoDecoder* decoder);
    bool (*Init)(VideoDecoder* decoder, const VideoDecoderFormat* format);
    void (*Term)(VideoDecoder* decoder);
    bool (*Open)(VideoDecoder* decoder, qio_DirHandle* dir, const char* fileName);
    void (*Close)(VideoDecoder* decoder);
    // Positive when a frame was produced, 0 at the end, negative on error.
    int (*Decode)(VideoDecoder* decoder);
    uint32_t (*SeekFrame)(VideoDecoder* decoder, uint32_t frame);
    float (*Seek)(VideoDecoder* decoder, float seconds);
    uint32_t (*GetFrame)(VideoDecoder* decoder);
    float (*GetTime)(VideoDecoder* decoder);
};

enum VideoDecoderError { VIDEODECODER_OK = 0, VIDEODECODER_ERROR = 1, VIDEODECODER_EOF = 2 };

// The generic part of every decoder's instance record (zero-filled at
// creation). The callbacks and data are the player's.
struct VideoDecoder {
    const VideoDecoderOps* funcs;
    const VideoDecoderFormat* format;
    int32_t width, height;  // scaled to the screen once loaded
    float length;           // seconds
    uint32_t frameCount;
    uint32_t interframeWait;  // milliseconds between frames
    uint8_t audioSynced;
    void (*BeginFrame)(VideoDecoder* decoder);
    void (*EndFrame)(VideoDecoder* decoder);
    void* (*GetCanvasLine)(VideoDecoder* decoder, uint32_t line);
    uint32_t (*GetTicks)(VideoDecoder* decoder);
    bool (*SetTimer)(VideoDecoder* decoder, uint32_t msecs);
    void* data;
    int error;
    float pos;
    uint32_t curFrame;
    qio_DirHandle* dir;
    char* filename;
    // The size of the image the player draws into. Decoder output never
    // reaches past it (at resolution factor 2 the image is narrower than the
    // scaled decoder width). Zero means the decoder's own width and height.
    int32_t canvasWidth, canvasHeight;
};

struct VideoDecoderEntry {
    uint8_t builtin;
    uint8_t used;
    const char* ext;
    const VideoDecoderOps* funcs;
};

constexpr int kVideoDecoderSlots = 32;  // the last one ends the table

bool VideoDecoder_Init(int flags, int depth, uint32_t rMask, uint32_t gMask, uint32_t bMask, uint32_t aMask);
void VideoDecoder_Uninit(void);
bool VideoDecoder_IsReady(void);
const VideoDecoderFormat* VideoDecoder_Format(void);

VideoDecoderEntry* VideoDecoder_Register(const char* fileExt, const VideoDecoderOps* decoder);
void VideoDecoder_Unregister(VideoDecoderEntry* entry);
const VideoDecoderOps* VideoDecoder_Lookup(const char* fileExt);
const char* VideoDecoder_GetName(VideoDecoder* decoder);

// Loads by the file's extension and scales the size to the screen's
// resolution factor; null after logging why.
VideoDecoder* VideoDecoder_Load(qio_DirHandle* dir, const char* path);
void VideoDecoder_Free(VideoDecoder* decoder);
int VideoDecoder_Decode(VideoDecoder* decoder);
uint32_t VideoDecoder_SeekFrame(VideoDecoder* decoder, uint32_t frame);
float VideoDecoder_Seek(VideoDecoder* decoder, float seconds);
void VideoDecoder_Rewind(VideoDecoder* decoder);
