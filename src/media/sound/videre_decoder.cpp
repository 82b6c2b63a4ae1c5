/*
 * Decodes the stereo ADPCM sound of a video container into 16-bit samples, as one decoder type
 * behind the SoundDecoderOps table. Open loads the frame offsets from a companion index file and
 * takes the samples per frame from the first frame. Decode copies waiting bytes to the caller and
 * has ReadFrame expand the next frame whenever they run out. Both phases share one buffer: the
 * compressed frame is read into its tail and the samples are written at its front. Seek only picks
 * another frame and empties that buffer, since every read locates its frame through the index.
 */
#include "media/sound/videre_decoder.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/qio/stream.h"
#include "core/runtime/utils.h"

// Codes 0 to 3 lower the step index by one, 4 to 7 raise it by 2 to 8. The second half repeats the
// first because bit 3 is only the sign.
const int8_t duka_IndexTable[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};
const int16_t duka_StepTable[89] = {
    7,     8,     9,     10,    11,    12,    13,    15,    16,    18,    19,    21,    23,    26,    28,
    31,    34,    38,    41,    46,    50,    55,    61,    67,    74,    81,    89,    98,    108,   118,
    130,   143,   158,   173,   191,   210,   231,   254,   279,   307,   338,   372,   409,   450,   495,
    544,   598,   658,   724,   797,   876,   964,   1060,  1166,  1283,  1411,  1552,  1708,  1878,  2066,
    2273,  2500,  2750,  3025,  3327,  3660,  4026,  4429,  4872,  5359,  5895,  6484,  7133,  7846,  8631,
    9494,  10443, 11487, 12636, 13900, 15290, 16818, 18500, 20350, 22385, 24624, 27086, 29795, 32767};

namespace {

constexpr uint32_t kDecodeBufferSize = 32768;
constexpr float kFramesPerSecond = 14.622f;
constexpr int kErrorRead = -2, kErrorNoRoom = -3;
// A frame's header and the fixed part of its data.
constexpr uint32_t kChunkHeader = 8, kFrameHeader = 10;

struct DukaDecoder {
    SoundDecoder decoder;  // must come first
    // The next frame to read, not the one being delivered; GetFrame allows for the difference.
    uint32_t currentFrame;
    uint32_t frameCount;
    uint32_t channels;
    // Taken from the first frame alone; Seek applies it to the whole file.
    uint32_t samplesPerFrame;
    int lastError;
    qio_Stream* stream;
    uint32_t* offsets;
    uint8_t* data;     // the decode buffer
    uint32_t maxData;  // its size
    // Bytes from deliveredBytes up to decodedBytes wait to be handed out. Both return to 0 once
    // they meet.
    uint32_t decodedBytes;
    uint32_t deliveredBytes;
    // The last sample of each channel, carried from frame to frame; the step indexes come from
    // each frame's header instead.
    int32_t predictor[2];
};

DukaDecoder* Self(SoundDecoder* d) { return reinterpret_cast<DukaDecoder*>(d); }

uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint16_t Be16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

SoundDecoderFormats g_formats;

const char* GetName(void) { return "VidEre"; }
bool InitModule(int, const SoundDecoderFormats* formats)
{
    // Copied, so the caller's structure needn't outlive this call.
    g_formats = *formats;
    return true;
}
void TermModule(void) {}
uint32_t GetStructSize(void) { return sizeof(DukaDecoder); }
// Reading the error also clears it.
int GetError(SoundDecoder* d)
{
    DukaDecoder* k = Self(d);
    const int e = k->lastError;
    k->lastError = 0;
    return e;
}

bool Init(SoundDecoder* d)
{
    // Samples are produced as native values.
    const bool hostBig = g_formats.hostBigEndian != 0;
    // Set only when the two orders differ: a little-endian host with big-endian output wanted
    // gives 1.
    d->needSwap = uint8_t(hostBig != (g_formats.wantBigEndian != 0));
    return true;
}

// Can be repeated, as each pointer is nulled once released. Open also uses it to undo a partial
// setup.
void Close(SoundDecoder* d)
{
    DukaDecoder* k = Self(d);
    std::free(k->data);
    k->data = nullptr;
    std::free(k->offsets);
    k->offsets = nullptr;
    if (k->stream) {
        qio_fclose(k->stream);
        k->stream = nullptr;
    }
    k->lastError = 0;
}

void Term(SoundDecoder* d) { Close(d); }

// Loads the frame offsets from the file whose name ends in "frm" in place of the last three
// characters, so "a.duk" leads to "a.frm". On failure the offset table may remain allocated; Close
// releases it.
bool ReadIndex(DukaDecoder* k, qio_DirHandle* dir, const char* fileName)
{
    const size_t n = std::strlen(fileName);
    char name[256];
    // The name must be shorter than 256 bytes, which Open checks beforehand.
    std::memcpy(name, fileName, n + 1);
    if (n >= 3)
        std::memcpy(name + n - 3, "frm", 3);
    qio_Stream* index = qio_fopen(dir, name, "rb");
    if (!index) {
        k->lastError = errno;
        return false;
    }
    long size = -1;
    if (qio_fseek(index, 0, SEEK_END) == 0)
        size = qio_ftell(index);
    // At least one entry is required, because Open uses offsets[0]; the upper bound of 16 MiB
    // limits the allocation.
    bool ok = size >= 4 && size <= (16L << 20) && qio_fseek(index, 0, SEEK_SET) == 0;
    if (ok) {
        k->frameCount = uint32_t(size / 4);
        k->offsets = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * k->frameCount));
        ok = k->offsets && qio_fread(k->offsets, 4, k->frameCount, index) == k->frameCount;
        if (ok) {
            // The entries are stored big-endian and are converted in place.
            for (uint32_t i = 0; i < k->frameCount; ++i)
                k->offsets[i] = Be32(reinterpret_cast<const uint8_t*>(&k->offsets[i]));
        }
    }
    qio_fclose(index);
    return ok;
}

bool Open(SoundDecoder* d, qio_DirHandle* dir, const char* fileName)
{
    DukaDecoder* k = Self(d);
    if (std::strlen(fileName) >= 256)
        return false;
    k->stream = qio_fopen(dir, fileName, "rb");
    if (!k->stream) {
        k->lastError = errno;
        return false;
    }
    // Covers the 8-byte chunk header and the 10-byte frame header, so bytes 8 and 9 are the
    // frame's marker and 10 and 11 its sample count.
    uint8_t head[kChunkHeader + kFrameHeader];
    bool ok = ReadIndex(k, dir, fileName) && qio_fseek(k->stream, long(k->offsets[0]), SEEK_SET) == 0 &&
              qio_fread(head, 1, sizeof head, k->stream) == sizeof head && head[8] == 0xF7 && head[9] == 0x7F;
    if (ok) {
        k->samplesPerFrame = Be16(head + 10);
        k->data = static_cast<uint8_t*>(std::malloc(kDecodeBufferSize));
        ok = k->data != nullptr;
    }
    if (!ok) {
        Close(d);
        return false;
    }
    d->frequency = 22050;
    d->format = g_formats.stereo16;
    k->channels = 2;
    k->maxData = kDecodeBufferSize;
    // An estimate from the frame rate, not a count of samples: 14622 frames give 1000 seconds.
    d->length = float(k->frameCount) / kFramesPerSecond;
    d->resumeKey = Crc32String(fileName);
    k->lastError = 0;
    return true;
}

// Reads the next frame into the tail of the buffer and expands it in place
// toward the front, behind the data not yet delivered. Bytes added, or a
// negative error.
int ReadFrame(DukaDecoder* k)
{
    uint8_t header[kChunkHeader];
    // Seeks for every frame, so the stream's position between calls doesn't matter.
    if (qio_fseek(k->stream, long(k->offsets[k->currentFrame]), SEEK_SET) != 0 ||
        qio_fread(header, 1, sizeof header, k->stream) != sizeof header) {
        k->lastError = errno ? errno : kErrorRead;
        return kErrorRead;
    }
    const uint32_t dataSize = Be32(header);
    // The frame must fit the buffer, and its samples (4 bytes each) must
    // fit behind what is still waiting to be delivered.
    if (dataSize < kFrameHeader || dataSize > k->maxData) {
        k->lastError = kErrorRead;
        return kErrorRead;
    }
    // Places the frame as far back as it fits, on a multiple of 8: for 1010 bytes in 32768, 31758
    // is rounded down to 31752.
    const uint32_t at = (k->maxData - dataSize) & ~7u;
    uint8_t* frame = k->data + at;
    if (qio_fread(frame, 1, dataSize, k->stream) != dataSize) {
        k->lastError = errno ? errno : kErrorRead;
        return kErrorRead;
    }
    if (frame[0] != 0xF7 || frame[1] != 0x7F) {
        k->lastError = kErrorRead;
        return kErrorRead;
    }
    const uint32_t samples = Be16(frame + 2);
    int index[2] = {Be16(frame + 6), Be16(frame + 8)};
    // Both step indexes must lie in the table, each sample pair needs one input byte, and the
    // output must end no later than the first input byte, or decoding would overwrite data not yet
    // read.
    if (samples > dataSize - kFrameHeader || index[0] > 88 || index[1] > 88 ||
        k->decodedBytes + 4 * samples > at + kFrameHeader) {
        k->lastError = kErrorRead;
        return kErrorRead;
    }
    // Advanced only after all checks, so after an error the next call tries the same frame again.
    ++k->currentFrame;

    // Each byte holds one stereo pair: left in the high nibble. The output
    // is written front to back and never overtakes the input ahead of it.
    const uint8_t* in = frame + kFrameHeader;
    auto* out = reinterpret_cast<int16_t*>(k->data + k->decodedBytes);
    for (uint32_t i = 0; i < samples; ++i) {
        const uint8_t byte = in[i];
        int16_t left = duka_DecodeNibble(byte >> 4, &k->predictor[0], &index[0]);
        int16_t right = duka_DecodeNibble(byte & 15, &k->predictor[1], &index[1]);
        // Only the output is swapped; the predictor must stay in native order for the next nibble.
        if (k->decoder.needSwap) {
            left = int16_t(__builtin_bswap16(uint16_t(left)));
            right = int16_t(__builtin_bswap16(uint16_t(right)));
        }
        std::memcpy(out + 2 * i, &left, 2);
        std::memcpy(out + 2 * i + 1, &right, 2);
    }
    k->decodedBytes += 4 * samples;
    return int(4 * samples);
}

// Alternates between handing out waiting bytes and decoding frames until fewer than 4 bytes of
// room remain or the frames run out.
int Decode(SoundDecoder* d, void* buffer, int32_t size)
{
    DukaDecoder* k = Self(d);
    if (size < 1) {
        k->lastError = kErrorNoRoom;
        return kErrorNoRoom;
    }
    auto* out = static_cast<uint8_t*>(buffer);
    int32_t delivered = 0;
    for (;;) {
        if (k->deliveredBytes < k->decodedBytes) {
            uint32_t n = k->decodedBytes - k->deliveredBytes;
            // Only whole stereo pairs are delivered, so a size of 10 yields at most 8 bytes.
            const uint32_t room = uint32_t(size - delivered) & ~3u;
            if (n > room)
                n = room;
            std::memcpy(out + delivered, k->data + k->deliveredBytes, n);
            delivered += int32_t(n);
            k->deliveredBytes += n;
            if (k->deliveredBytes == k->decodedBytes)
                k->decodedBytes = k->deliveredBytes = 0;
        }
        if (size - delivered < 4)
            return delivered;
        if (k->currentFrame >= k->frameCount)
            return delivered;
        // The buffer is empty here: had anything been left over, the request would have been full.
        const int got = ReadFrame(k);
        if (got < 0)
            return got;
        if (k->currentFrame >= k->frameCount)
            return delivered;
    }
}

// Positions by whole frames and returns the position reached: with 1000 samples per frame, 2500
// leads to frame 2 and returns 2000. A target past the last frame changes nothing and returns the
// current position.
uint32_t Seek(SoundDecoder* d, uint32_t pcmPosition)
{
    DukaDecoder* k = Self(d);
    const uint32_t frame = k->samplesPerFrame ? pcmPosition / k->samplesPerFrame : 0;
    if (frame >= k->frameCount)
        return k->samplesPerFrame * k->currentFrame;
    k->currentFrame = frame;
    k->decodedBytes = k->deliveredBytes = 0;
    // The old history belongs to a different place in the sound, so both channels restart from
    // zero.
    k->predictor[0] = k->predictor[1] = 0;
    return k->samplesPerFrame * frame;
}

uint32_t GetFrame(SoundDecoder* d)
{
    DukaDecoder* k = Self(d);
    // While bytes of the last frame read are still waiting, that frame is the current one, hence
    // the minus 1.
    return k->deliveredBytes < k->decodedBytes && k->currentFrame > 0 ? k->currentFrame - 1 : k->currentFrame;
}

}  // namespace

int16_t duka_DecodeNibble(uint8_t nibble, int32_t* predictor, int* stepIndex)
{
    // The step is looked up before the index moves, so a nibble changes the step only for the next
    // one.
    const int32_t step = duka_StepTable[*stepIndex];
    int index = *stepIndex + duka_IndexTable[nibble];
    *stepIndex = index < 0 ? 0 : index > 88 ? 88 : index;
    // The low three bits m scale the step by (2m + 1) / 8. Nibble 7 at index 0 has step 7, so 15 *
    // 7 >> 3 adds 13 and the index rises to 8; nibble 15 subtracts 13 instead.
    const int32_t diff = (((nibble & 7) * 2 + 1) * step) >> 3;
    int32_t p = (nibble & 8) ? *predictor - diff : *predictor + diff;
    // Clamped to the 16-bit range so that loud passages saturate instead of wrapping round.
    p = p < -32768 ? -32768 : p > 32767 ? 32767 : p;
    *predictor = p;
    return int16_t(p);
}

const SoundDecoderOps duka_DecoderOps = {GetName, InitModule, TermModule, GetStructSize, GetError, Init,
                                         Term,    Open,       Close,      Decode,        Seek,     GetFrame};
