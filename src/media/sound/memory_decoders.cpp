// The Buffer and Null decoder types.
#include "media/sound/memory_decoders.h"

#include <cstring>

#include "core/runtime/log.h"
#include "media/sound/audio_driver.h"

namespace {

// Implements two decoder types that read no file. The first hands out slices of a sound already in
// memory by moving d->buffer along it; the second writes zeros until a length set from outside is
// used up. Both count in whole frames, clamp at the end and then return 0 bytes. Each struct
// begins with its SoundDecoder, which the casts rely on.
struct BufferDecoder {
    SoundDecoder base;
    void* data;
    uint32_t frameCount;
    uint32_t currentFrame;
};

struct NullDecoder {
    SoundDecoder base;
    uint32_t currentFrame;
};

const char* bufa_GetName(void) { return "Buffer"; }

bool bufa_InitModule(int, const SoundDecoderFormats*)
{
    LogMessage(log_Debug, "bufa_InitModule(): dead function called");
    return false;
}

void bufa_TermModule(void) { LogMessage(log_Debug, "bufa_TermModule(): dead function called"); }
uint32_t bufa_GetStructSize(void) { return sizeof(BufferDecoder); }
int bufa_GetError(SoundDecoder*) { return 0; }

bool bufa_Init(SoundDecoder* d)
{
    auto* b = reinterpret_cast<BufferDecoder*>(d);
    d->needSwap = 0;
    b->data = d->buffer;
    // Needs buffer, bufferSize and frameSize set beforehand. A trailing partial frame is dropped:
    // 1003 bytes of 4-byte frames give 250.
    b->frameCount = d->frameSize ? d->bufferSize / d->frameSize : 0;
    b->currentFrame = 0;
    return true;
}

void bufa_Term(SoundDecoder* d)
{
    auto* b = reinterpret_cast<BufferDecoder*>(d);
    // Decoding moves d->buffer into the sound, so the saved start is put back. This function fills
    // two table slots, and a second run changes nothing.
    d->buffer = b->data;
    b->currentFrame = 0;
}

bool bufa_Open(SoundDecoder*, qio_DirHandle*, const char*)
{
    LogMessage(log_Debug, "bufa_Open(): dead function called");
    return false;
}

// Copies nothing and ignores the buffer argument: the caller must read from d->buffer after the
// call. With 4-byte frames, a request for 4096 bytes and 300 frames left, n falls from 1024 to 300
// and 1200 bytes are returned.
int bufa_Decode(SoundDecoder* d, void*, int32_t size)
{
    auto* b = reinterpret_cast<BufferDecoder*>(d);
    if (size <= 0 || d->frameSize == 0)
        return 0;
    uint32_t n = static_cast<uint32_t>(size) / d->frameSize;
    // Cannot wrap below zero, as decoding and seeking both keep currentFrame at or below
    // frameCount.
    const uint32_t left = b->frameCount - b->currentFrame;
    if (n > left)
        n = left;
    if (n == 0)
        return 0;
    d->buffer = static_cast<uint8_t*>(b->data) + b->currentFrame * d->frameSize;
    b->currentFrame += n;
    return static_cast<int>(n * d->frameSize);
}

uint32_t bufa_Seek(SoundDecoder* d, uint32_t p)
{
    auto* b = reinterpret_cast<BufferDecoder*>(d);
    b->currentFrame = p < b->frameCount ? p : b->frameCount;
    return b->currentFrame;
}

uint32_t bufa_GetFrame(SoundDecoder*) { return 0; }

const char* nula_GetName(void) { return "Null"; }

bool nula_InitModule(int, const SoundDecoderFormats*)
{
    LogMessage(log_Debug, "nula_InitModule(): dead function called");
    return false;
}

void nula_TermModule(void) { LogMessage(log_Debug, "nula_TermModule(): dead function called"); }
uint32_t nula_GetStructSize(void) { return sizeof(NullDecoder); }
int nula_GetError(SoundDecoder*) { return 0; }

bool nula_Init(SoundDecoder* d)
{
    d->needSwap = 0;
    reinterpret_cast<NullDecoder*>(d)->currentFrame = 0;
    return true;
}

void nula_Term(SoundDecoder* d) { reinterpret_cast<NullDecoder*>(d)->currentFrame = 0; }

bool nula_Open(SoundDecoder* d, qio_DirHandle*, const char*)
{
    d->frequency = 11025;
    d->format = audio_FORMAT_MONO16;
    d->isNull = 1;
    return true;
}

// Total frames of silence, from the length in seconds: 11025 * 2.0 gives 22050. nula_Open does not
// set length, so it must be set elsewhere.
uint32_t NullTotal(const SoundDecoder* d) { return static_cast<uint32_t>(d->frequency * d->length); }

int nula_Decode(SoundDecoder* d, void* buffer, int32_t size)
{
    auto* n = reinterpret_cast<NullDecoder*>(d);
    if (size <= 0 || d->frameSize == 0)
        return 0;
    const uint32_t total = NullTotal(d);
    uint32_t frames = static_cast<uint32_t>(size) / d->frameSize;
    // The total is worked out anew on each call and could fall below currentFrame if length
    // changes, so the subtraction is guarded.
    const uint32_t left = total > n->currentFrame ? total - n->currentFrame : 0;
    if (frames > left)
        frames = left;
    std::memset(buffer, 0, frames * d->frameSize);
    n->currentFrame += frames;
    return static_cast<int>(frames * d->frameSize);
}

uint32_t nula_Seek(SoundDecoder* d, uint32_t p)
{
    auto* n = reinterpret_cast<NullDecoder*>(d);
    const uint32_t total = NullTotal(d);
    n->currentFrame = p < total ? p : total;
    return n->currentFrame;
}

uint32_t nula_GetFrame(SoundDecoder*) { return 0; }

}  // namespace

const SoundDecoderOps bufa_DecoderOps = {
    bufa_GetName, bufa_InitModule, bufa_TermModule, bufa_GetStructSize, bufa_GetError, bufa_Init,
    bufa_Term,    bufa_Open,       bufa_Term,       bufa_Decode,        bufa_Seek,     bufa_GetFrame,
};

const SoundDecoderOps nula_DecoderOps = {
    nula_GetName, nula_InitModule, nula_TermModule, nula_GetStructSize, nula_GetError, nula_Init,
    nula_Term,    nula_Open,       nula_Term,       nula_Decode,        nula_Seek,     nula_GetFrame,
};
