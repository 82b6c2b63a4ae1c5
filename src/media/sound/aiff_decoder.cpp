// The "AIFF" decoder type.
#include "media/sound/aiff_decoder.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/qio/stream.h"
#include "core/runtime/log.h"
#include "core/runtime/utils.h"
#include "media/sound/audio_driver.h"

namespace {

enum : int { AIFF_PCM = 0, AIFF_SDX2 = 1 };

// The decoder state behind the generic SoundDecoder. `base` must stay the first member, because
// A() casts a SoundDecoder pointer straight to this struct and aifa_Close(&a->base) relies on the
// same address.
struct AiffDecoder {
    SoundDecoder base;
    int lastError;
    qio_Stream* stream;
    uint16_t channels;
    uint32_t sampleFrames;
    uint16_t sampleSize;
    int32_t sampleRate;
    uint32_t compressionType;
    int compression;
    // The sample size rounded up to whole bytes; only 8 and 16 get through aifa_Open.
    uint32_t roundedBits;
    uint32_t bytesPerFrame;      // output
    // Equal to bytesPerFrame for PCM and half of it for SDX2. Reads and seeks in the file count in
    // this unit, buffer sizes in the other.
    uint32_t fileBytesPerFrame;
    // File position of frame 0, the base for each seek.
    long dataOffset;
    uint32_t dataSize;
    uint32_t totalFrames;
    uint32_t currentFrame;
    // The last output sample of each channel, for SDX2; with 1 or 2 channels only the first
    // entries are used.
    int32_t predictor[4];
};

// Holds the caller's pointer, not a copy, so the formats must stay valid while decoders are
// initialised or opened.
const SoundDecoderFormats* g_formats;

// Packs four characters with the first in the top byte, the order in which Read32 builds a value,
// so chunk names compare directly: "FORM" gives 0x464F524D.
constexpr uint32_t Id(const char (&s)[5])
{
    return static_cast<uint32_t>(static_cast<uint8_t>(s[0])) << 24 |
           static_cast<uint32_t>(static_cast<uint8_t>(s[1])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(s[2])) << 8 | static_cast<uint32_t>(static_cast<uint8_t>(s[3]));
}

// Reads a big-endian value whatever the host's byte order. On a short read *v keeps its old value.
bool Read32(qio_Stream* s, uint32_t* v)
{
    uint8_t b[4];
    if (qio_fread(b, 4, 1, s) != 1)
        return false;
    *v = static_cast<uint32_t>(b[0]) << 24 | b[1] << 16 | b[2] << 8 | b[3];
    return true;
}

bool Read16(qio_Stream* s, uint16_t* v)
{
    uint8_t b[2];
    if (qio_fread(b, 2, 1, s) != 1)
        return false;
    *v = static_cast<uint16_t>(b[0] << 8 | b[1]);
    return true;
}

// An 80-bit extended-precision value truncated to an integer; the largest
// 32-bit integer when it does not fit.
int32_t ExtendedToInt(const uint8_t b[10])
{
    // Layout: a sign bit, a 15-bit exponent biased by 16383, then a 64-bit mantissa whose top bit
    // is the integer bit. For 44100 the bytes start 40 0E AC 44: the exponent is 0x400E - 16383 =
    // 15, and the mantissa shifted right by 63 - 15 = 48 leaves 0xAC44 = 44100.
    const bool negative = b[0] & 0x80;
    const int exponent = ((b[0] & 0x7F) << 8 | b[1]) - 16383;
    uint64_t mantissa = 0;
    for (int i = 0; i < 8; ++i)
        mantissa = mantissa << 8 | b[2 + i];
    if (mantissa == 0 || exponent < 0)
        return 0;
    if (exponent > 30)
        return INT32_MAX;
    const int64_t value = static_cast<int64_t>(mantissa >> (63 - exponent));
    return static_cast<int32_t>(negative ? -value : value);
}

AiffDecoder* A(SoundDecoder* d) { return reinterpret_cast<AiffDecoder*>(d); }

const char* aifa_GetName(void) { return "AIFF"; }

bool aifa_InitModule(int, const SoundDecoderFormats* formats)
{
    g_formats = formats;
    return true;
}

void aifa_TermModule(void) {}
uint32_t aifa_GetStructSize(void) { return sizeof(AiffDecoder); }

int aifa_GetError(SoundDecoder* d)
{
    // Reading the error clears it, so a second call gives 0.
    const int e = A(d)->lastError;
    A(d)->lastError = 0;
    return e;
}

bool aifa_Init(SoundDecoder* d)
{
    // PCM samples stay big-endian as read from the file, so they need a swap unless the output
    // wants big-endian. aifa_Open replaces this value for SDX2.
    d->needSwap = g_formats ? !g_formats->wantBigEndian : 1;
    return true;
}

void aifa_Close(SoundDecoder* d)
{
    if (A(d)->stream) {
        qio_fclose(A(d)->stream);
        // Clearing the pointer makes a repeated close do nothing and makes aifa_Decode return 0.
        A(d)->stream = nullptr;
    }
}

// Records the error, closes the stream and gives false for the caller to return. The error is
// passed as an argument, so errno is read before the close can change it.
bool Fail(AiffDecoder* a, int error)
{
    a->lastError = error;
    aifa_Close(&a->base);
    return false;
}

bool Skip(qio_Stream* s, uint32_t bytes) { return qio_fseek(s, static_cast<long>(bytes), SEEK_CUR) == 0; }

// Reads the format chunk, whose fixed part is 2 + 4 + 2 + 10 = 18 bytes. A compression type
// follows only when the chunk has 22 or more; otherwise it stays 0, which aifa_Open expects for
// plain AIFF. The rest, such as a compression name, is skipped so that the stream ends at the
// chunk's end.
bool ReadComm(AiffDecoder* a, uint32_t size)
{
    a->channels = 0;
    a->sampleFrames = 0;
    a->sampleSize = 0;
    a->sampleRate = 0;
    a->compressionType = 0;
    if (size < 18) {
        a->lastError = -2;
        return false;
    }
    uint8_t ext[10];
    if (!Read16(a->stream, &a->channels) || !Read32(a->stream, &a->sampleFrames) ||
        !Read16(a->stream, &a->sampleSize) || qio_fread(ext, 10, 1, a->stream) != 1) {
        a->lastError = errno ? errno : -1;
        return false;
    }
    a->sampleRate = ExtendedToInt(ext);
    uint32_t used = 18;
    if (size >= 22) {
        if (!Read32(a->stream, &a->compressionType)) {
            a->lastError = errno ? errno : -1;
            return false;
        }
        used = 22;
    }
    if (!Skip(a->stream, size - used)) {
        a->lastError = errno ? errno : -1;
        return false;
    }
    return true;
}

bool aifa_Open(SoundDecoder* d, qio_DirHandle* dir, const char* fileName)
{
    AiffDecoder* a = A(d);
    a->stream = qio_fopen(dir, fileName, "rb");
    if (!a->stream) {
        a->lastError = errno;
        return false;
    }
    uint32_t id, size, type;
    if (!Read32(a->stream, &id) || !Read32(a->stream, &size) || !Read32(a->stream, &type))
        return Fail(a, errno ? errno : -1);
    if (id != Id("FORM")) {
        LogMessage(log_Warning, "aifa_Open(): not an aiff file, ID 0x%08x", id);
        return Fail(a, -1);
    }
    if (type != Id("AIFF") && type != Id("AIFC")) {
        LogMessage(log_Warning, "aifa_Open(): unsupported aiff file, Type 0x%08x", type);
        return Fail(a, -1);
    }
    if (size >= 5) {
        // The FORM size counts the 4 type bytes already read. The signed 64-bit count may go below
        // zero when a chunk claims more than is left, which ends the loop.
        int64_t remaining = static_cast<int64_t>(size) - 4;
        while (remaining > 0) {
            uint32_t chunkId, chunkSize;
            if (!Read32(a->stream, &chunkId) || !Read32(a->stream, &chunkSize))
                return Fail(a, errno ? errno : -1);
            if (chunkId == Id("COMM")) {
                if (!ReadComm(a, chunkSize))
                    return Fail(a, a->lastError);
            } else if (chunkId == Id("SSND")) {
                uint32_t offset, blockSize;
                if (chunkSize < 8 || !Read32(a->stream, &offset) || !Read32(a->stream, &blockSize))
                    return Fail(a, errno ? errno : -1);
                const long pos = qio_ftell(a->stream);
                // The sample data starts `offset` bytes after the two SSND fields. The position is
                // only noted here and the scan goes on, so COMM may come before or after SSND.
                a->dataOffset = pos + static_cast<long>(offset);
                if (!Skip(a->stream, chunkSize - 8))
                    return Fail(a, errno ? errno : -1);
            } else if (!Skip(a->stream, chunkSize)) {
                return Fail(a, errno ? errno : -1);
            }
            // Chunks are padded to an even length and the pad byte is not in chunkSize. A 25-byte
            // chunk therefore takes 26 + 8 header bytes off `remaining`.
            if (chunkSize & 1)
                Skip(a->stream, 1);
            remaining -= ((static_cast<int64_t>(chunkSize) + 1) / 2) * 2 + 8;
        }
    }
    // Rounds up to a multiple of 8: 12 bits become 16, and 0 stays 0 and is refused below.
    a->roundedBits = (a->sampleSize + 7u) & ~7u;
    if (a->sampleFrames == 0) {
        LogMessage(log_Warning, "aifa_Open(): aiff file has no sound data");
        return Fail(a, -1);
    }
    if (a->roundedBits < 1 || a->roundedBits > 16) {
        LogMessage(log_Warning, "aifa_Open(): unsupported sample size %u", a->roundedBits);
        return Fail(a, -1);
    }
    if (a->channels != 1 && a->channels != 2) {
        LogMessage(log_Warning, "aifa_Open(): unsupported number of channels %u", a->channels);
        return Fail(a, -1);
    }
    if (a->sampleRate < 300 || a->sampleRate > 128000) {
        LogMessage(log_Warning, "aifa_Open(): unsupported sampling rate %ld", static_cast<long>(a->sampleRate));
        return Fail(a, -1);
    }
    // dataOffset is set only in the SSND branch, so this test counts on the field being 0
    // beforehand.
    if (a->dataOffset == 0) {
        LogMessage(log_Warning, "aifa_Open(): bad aiff file, no SSND chunk found");
        return Fail(a, -1);
    }
    a->bytesPerFrame = a->roundedBits / 8 * a->channels;
    a->fileBytesPerFrame = a->bytesPerFrame;
    const bool mono = a->channels == 1;
    if (type == Id("AIFF")) {
        if (a->compressionType != 0) {
            LogMessage(log_Warning, "aifa_Open(): unsupported extension 0x%08x", a->compressionType);
            return Fail(a, -1);
        }
        a->compression = AIFF_PCM;
        a->dataSize = a->bytesPerFrame * a->sampleFrames;
        if (a->roundedBits == 8)
            d->format = mono ? audio_FORMAT_MONO8 : audio_FORMAT_STEREO8;
        else
            d->format = mono ? audio_FORMAT_MONO16 : audio_FORMAT_STEREO16;
    } else {
        if (a->compressionType != Id("SDX2")) {
            LogMessage(log_Warning, "aifa_Open(): unsupported compression 0x%08x", a->compressionType);
            return Fail(a, -1);
        }
        a->compression = AIFF_SDX2;
        a->fileBytesPerFrame = a->bytesPerFrame / 2;
        // SDX2 samples are computed as host integers, so the swap depends on host against output
        // order, not on the file's order.
        d->needSwap = g_formats ? (g_formats->hostBigEndian ^ g_formats->wantBigEndian) : 0;
        a->dataSize = a->fileBytesPerFrame * a->sampleFrames;
        if (a->roundedBits != 16) {
            LogMessage(log_Warning, "aifa_Open(): unsupported sample size %u for SDX2", a->sampleSize);
            return Fail(a, -1);
        }
        d->format = mono ? audio_FORMAT_MONO16 : audio_FORMAT_STEREO16;
    }
    d->frequency = static_cast<uint32_t>(a->sampleRate);
    // The chunk scan left the stream behind the sample data, so go back to frame 0.
    qio_fseek(a->stream, a->dataOffset, SEEK_SET);
    a->currentFrame = 0;
    a->totalFrames = a->sampleFrames;
    d->length = static_cast<float>(a->sampleFrames) / static_cast<float>(a->sampleRate);
    d->resumeKey = Crc32String(fileName);
    a->lastError = 0;
    return true;
}

int aifa_Decode(SoundDecoder* d, void* buffer, int32_t size)
{
    AiffDecoder* a = A(d);
    if (!a->stream || size <= 0)
        return 0;
    // Only whole frames are decoded: 4099 bytes at 4 bytes per frame give 1024 frames, and a
    // buffer smaller than one frame gives 0.
    uint32_t n = static_cast<uint32_t>(size) / a->bytesPerFrame;
    const uint32_t left = a->totalFrames - a->currentFrame;
    if (n > left)
        n = left;
    if (n == 0)
        return 0;
    auto* out = static_cast<uint8_t*>(buffer);
    if (a->compression == AIFF_PCM) {
        const size_t got = qio_fread(out, a->bytesPerFrame, n, a->stream);
        a->currentFrame += static_cast<uint32_t>(got);
        const size_t bytes = got * a->bytesPerFrame;
        if (a->roundedBits == 8) {
            // 8-bit AIFF samples are signed and the output is unsigned: -128 becomes 0 and 0
            // becomes 128.
            for (size_t i = 0; i < bytes; ++i)
                out[i] = static_cast<uint8_t>(out[i] + 128);
        }
        return static_cast<int>(bytes);
    }
    // SDX2: the compressed bytes go to the end of the output, then expand
    // front to back.
    const uint32_t compressedBytes = n * a->fileBytesPerFrame;
    // For 1024 stereo frames the output takes 4096 bytes and the 2048 compressed ones sit at
    // offset 2048. Writing sample i ends at byte 2i + 1, which never passes its source byte 2048 +
    // i, so no unread input is overwritten.
    uint8_t* src = out + (n * a->bytesPerFrame - compressedBytes);
    const size_t got = qio_fread(src, a->fileBytesPerFrame, n, a->stream);
    const size_t samples = got * a->channels;
    auto* dst = reinterpret_cast<int16_t*>(out);
    for (size_t i = 0; i < samples; ++i) {
        const int8_t x = static_cast<int8_t>(src[i]);
        // Samples are interleaved, so i % channels picks the predictor of the sample's own
        // channel.
        int16_t v = aifa_Sdx2Sample(x, &a->predictor[i % a->channels]);
        std::memcpy(&dst[i], &v, 2);
    }
    a->currentFrame += static_cast<uint32_t>(got);
    return static_cast<int>(got * a->bytesPerFrame);
}

uint32_t aifa_Seek(SoundDecoder* d, uint32_t frame)
{
    AiffDecoder* a = A(d);
    if (frame > a->totalFrames)
        frame = a->totalFrames;
    // Seeking to the end is allowed; the next decode then returns 0.
    a->currentFrame = frame;
    if (a->stream)
        qio_fseek(a->stream, a->dataOffset + static_cast<long>(frame) * a->fileBytesPerFrame, SEEK_SET);
    // The samples before the new position are unknown, so the history restarts at zero. Each
    // channel stops depending on it at its first even code.
    std::memset(a->predictor, 0, sizeof a->predictor);
    return frame;
}

uint32_t aifa_GetFrame(SoundDecoder*) { return 0; }

}  // namespace

int16_t aifa_Sdx2Sample(int8_t x, int32_t* predictor)
{
    const int32_t ax = x < 0 ? -static_cast<int32_t>(x) : x;
    // The code is squared with its sign kept: 10 gives 200 and -128 gives -32768. An odd code is a
    // difference from the previous sample: 11 with a predictor of 1000 gives 242 + 1000 = 1242.
    int32_t v = 2 * x * ax;
    if (x & 1)
        v += *predictor;
    // Clamping comes before the store, so the next difference builds on the sample that was really
    // output.
    if (v > 32767)
        v = 32767;
    else if (v < -32768)
        v = -32768;
    *predictor = v;
    return static_cast<int16_t>(v);
}

// The entries are matched by position, so their order must follow the members of SoundDecoderOps.
// aifa_Close fills two slots.
const SoundDecoderOps aifa_DecoderOps = {
    aifa_GetName, aifa_InitModule, aifa_TermModule, aifa_GetStructSize, aifa_GetError, aifa_Init,
    aifa_Close,   aifa_Open,       aifa_Close,      aifa_Decode,        aifa_Seek,     aifa_GetFrame,
};
