// The "Wave" decoder type.
#include "media/sound/wav_decoder.h"

#include <cerrno>
#include <cstdio>

#include "core/qio/stream.h"
#include "core/runtime/log.h"
#include "core/runtime/utils.h"
#include "media/sound/audio_driver.h"

namespace {

// `base` has to stay the first member, because W casts between the two types.
struct WavDecoder {
    SoundDecoder base;
    int lastError;
    qio_Stream* stream;
    uint16_t formatTag;
    uint16_t channels;
    uint32_t sampleRate;
    uint32_t byteRate;
    uint16_t blockAlign;
    uint16_t bitsPerSample;
    // File position of the first sample byte, from which wava_Seek computes its target. Open
    // treats 0 as no data chunk found.
    long dataOffset;
    uint32_t dataSize;
    uint32_t totalFrames;
    // Never exceeds totalFrames: wava_Seek clamps it and wava_Decode reads no more than what is
    // left.
    uint32_t currentFrame;
};

const SoundDecoderFormats* g_formats;

// Packs four characters with the first in the lowest byte, matching how Read32 reads them from the
// file: "RIFF" becomes 0x46464952.
constexpr uint32_t Id(const char (&s)[5])
{
    return static_cast<uint32_t>(static_cast<uint8_t>(s[0])) | static_cast<uint32_t>(static_cast<uint8_t>(s[1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(s[2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(s[3])) << 24;
}

// Assembles the little-endian value byte by byte, so the result doesn't depend on the host's byte
// order.
bool Read32(qio_Stream* s, uint32_t* v)
{
    uint8_t b[4];
    if (qio_fread(b, 4, 1, s) != 1)
        return false;
    *v = b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
    return true;
}

bool Read16(qio_Stream* s, uint16_t* v)
{
    uint8_t b[2];
    if (qio_fread(b, 2, 1, s) != 1)
        return false;
    *v = static_cast<uint16_t>(b[0] | b[1] << 8);
    return true;
}

WavDecoder* W(SoundDecoder* d) { return reinterpret_cast<WavDecoder*>(d); }

const char* wava_GetName(void) { return "Wave"; }

bool wava_InitModule(int, const SoundDecoderFormats* formats)
{
    // Only the pointer is kept, so the structure must live as long as decoders of this type are
    // initialised.
    g_formats = formats;
    return true;
}

void wava_TermModule(void) {}
uint32_t wava_GetStructSize(void) { return sizeof(WavDecoder); }

int wava_GetError(SoundDecoder* d)
{
    const int e = W(d)->lastError;
    W(d)->lastError = 0;
    return e;
}

bool wava_Init(SoundDecoder* d)
{
    // WAV samples are little-endian and wava_Decode passes them on unchanged, so a swap is needed
    // just when big-endian output is wanted.
    d->needSwap = g_formats ? g_formats->wantBigEndian : 0;
    return true;
}

// Serves both the terminate and the close slot of the table; nulling the stream makes a second
// call harmless.
void wava_Close(SoundDecoder* d)
{
    if (W(d)->stream) {
        qio_fclose(W(d)->stream);
        W(d)->stream = nullptr;
    }
}

// Records the error, closes the stream and returns false, so Open can leave with a single
// statement.
bool Fail(WavDecoder* w, bool fromErrno)
{
    if (fromErrno)
        w->lastError = errno ? errno : -1;
    else
        w->lastError = -1;
    wava_Close(&w->base);
    return false;
}

// Reads the 16 common bytes and skips any extension, so a chunk of 18 bytes skips 2. Smaller
// chunks are refused.
bool ReadFmt(WavDecoder* w, uint32_t size)
{
    qio_Stream* s = w->stream;
    if (size < 16)
        return false;
    if (!Read16(s, &w->formatTag) || !Read16(s, &w->channels) || !Read32(s, &w->sampleRate) ||
        !Read32(s, &w->byteRate) || !Read16(s, &w->blockAlign) || !Read16(s, &w->bitsPerSample))
        return false;
    return qio_fseek(s, static_cast<long>(size - 16), SEEK_CUR) == 0;
}

// Walks all chunks of the file first and only then judges the format, so the "fmt " and data
// chunks may come in either order. Every refusal goes through Fail once the stream is open.
bool wava_Open(SoundDecoder* d, qio_DirHandle* dir, const char* fileName)
{
    WavDecoder* w = W(d);
    w->stream = qio_fopen(dir, fileName, "rb");
    if (!w->stream) {
        w->lastError = errno;
        return false;
    }
    uint32_t id, size, type;
    if (!Read32(w->stream, &id) || !Read32(w->stream, &size) || !Read32(w->stream, &type))
        return Fail(w, true);
    if (id != Id("RIFF") || type != Id("WAVE")) {
        LogMessage(log_Warning, "wava_Open(): not a wave file, ID 0x%08x, Type 0x%08x", id, type);
        return Fail(w, false);
    }
    // The size in the header includes the 4-byte type already read and is rounded up to even: 2085
    // leaves 2086 - 4 = 2082 bytes of chunks.
    int64_t remaining = static_cast<int64_t>((static_cast<uint64_t>(size) + 1) & ~uint64_t{1}) - 4;
    bool haveFmt = false;
    while (remaining > 0) {
        uint32_t chunkId, chunkSize;
        if (!Read32(w->stream, &chunkId) || !Read32(w->stream, &chunkSize))
            return Fail(w, true);
        if (chunkId == Id("fmt ")) {
            if (!ReadFmt(w, chunkSize))
                return Fail(w, true);
            haveFmt = true;
        } else if (chunkId == Id("data")) {
            // The samples are only located here and then skipped; if there are several data
            // chunks, the last one counts.
            w->dataSize = chunkSize;
            w->dataOffset = qio_ftell(w->stream);
            if (qio_fseek(w->stream, static_cast<long>(chunkSize), SEEK_CUR) != 0)
                return Fail(w, true);
        } else if (qio_fseek(w->stream, static_cast<long>(chunkSize), SEEK_CUR) != 0) {
            return Fail(w, true);
        }
        // Chunks are padded to an even length, but the padding byte isn't part of their size.
        if (chunkSize & 1)
            qio_fseek(w->stream, 1, SEEK_CUR);
        // Subtracts the padded data and the 8-byte chunk header: a chunk of 5 bytes uses 6 + 8 =
        // 14.
        remaining -= ((static_cast<int64_t>(chunkSize) + 1) / 2) * 2 + 8;
    }
    if (w->dataSize == 0 || w->dataOffset == 0) {
        LogMessage(log_Warning, "wava_Open(): bad wave file, no DATA chunk found");
        return Fail(w, false);
    }
    // Tag 1 is uncompressed PCM, the one format that can be passed on without decoding.
    if (w->formatTag != 1) {
        LogMessage(log_Warning, "wava_Open(): unsupported format %x", w->formatTag);
        return Fail(w, false);
    }
    if (w->channels != 1 && w->channels != 2) {
        LogMessage(log_Warning, "wava_Open(): unsupported number of channels %u", w->channels);
        return Fail(w, false);
    }
    // Headers that would divide by zero, never advance, or be misread.
    if (!haveFmt || w->sampleRate == 0) {
        LogMessage(log_Warning, "wava_Open(): unsupported sample rate %u", w->sampleRate);
        return Fail(w, false);
    }
    if (w->bitsPerSample == 0 || w->bitsPerSample > 16) {
        LogMessage(log_Warning, "wava_Open(): unsupported sample size %u", w->bitsPerSample);
        return Fail(w, false);
    }
    const uint32_t bytesPerSample = w->bitsPerSample <= 8 ? 1 : 2;
    // The size of one frame must follow from the other fields, such as 4 bytes for 16-bit stereo.
    // The check also keeps blockAlign from being zero, and it is a divisor below and in
    // wava_Decode.
    if (w->blockAlign != w->channels * bytesPerSample) {
        LogMessage(log_Warning, "wava_Open(): bad block align %u for %u channels of %u bits", w->blockAlign,
                   w->channels, w->bitsPerSample);
        return Fail(w, false);
    }
    // Only a warning, since the needed chunks have been found and checked.
    if (remaining != 0)
        LogMessage(log_Warning,
                   "wava_Open(): bad or unsupported wave file, size in header does not match read chunks");

    if (w->channels == 1)
        d->format = bytesPerSample == 1 ? audio_FORMAT_MONO8 : audio_FORMAT_MONO16;
    else
        d->format = bytesPerSample == 1 ? audio_FORMAT_STEREO8 : audio_FORMAT_STEREO16;
    d->frequency = w->sampleRate;
    d->resumeKey = Crc32String(fileName);
    // The chunk walk went past the samples, so the stream must return to them.
    qio_fseek(w->stream, w->dataOffset, SEEK_SET);
    w->currentFrame = 0;
    // An incomplete last frame is dropped: 1003 bytes at 4 per frame give 250 frames.
    w->totalFrames = w->dataSize / w->blockAlign;
    d->length = static_cast<float>(w->totalFrames) / static_cast<float>(w->sampleRate);
    w->lastError = 0;
    return true;
}

// Reads whole frames only and returns bytes: a size of 4098 with 4-byte frames asks for 1024
// frames. At the end of the samples it returns 0, so chunks after the data are never played as
// sound.
int wava_Decode(SoundDecoder* d, void* buffer, int32_t size)
{
    WavDecoder* w = W(d);
    if (!w->stream || size <= 0)
        return 0;
    uint32_t n = static_cast<uint32_t>(size) / w->blockAlign;
    const uint32_t left = w->totalFrames - w->currentFrame;
    if (n > left)
        n = left;
    if (n == 0)
        return 0;
    const size_t got = qio_fread(buffer, w->blockAlign, n, w->stream);
    // Counts the frames actually read, which may be fewer than asked for.
    w->currentFrame += static_cast<uint32_t>(got);
    return static_cast<int>(got * w->blockAlign);
}

// A target past the end is moved to the end, so the next decode gives 0. The frame really reached
// is returned.
uint32_t wava_Seek(SoundDecoder* d, uint32_t frame)
{
    WavDecoder* w = W(d);
    if (frame > w->totalFrames)
        frame = w->totalFrames;
    w->currentFrame = frame;
    if (w->stream)
        qio_fseek(w->stream, w->dataOffset + static_cast<long>(frame) * w->blockAlign, SEEK_SET);
    return frame;
}

uint32_t wava_GetFrame(SoundDecoder*) { return 0; }

}  // namespace

const SoundDecoderOps wava_DecoderOps = {
    wava_GetName, wava_InitModule, wava_TermModule, wava_GetStructSize, wava_GetError, wava_Init,
    wava_Close,   wava_Open,       wava_Close,      wava_Decode,        wava_Seek,     wava_GetFrame,
};
