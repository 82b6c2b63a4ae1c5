/*
 * Plays one film from four sibling files: an index of frame offsets, a header with the picture
 * size and delta values, a table of codes and the stream of frame chunks. Opening reads the first
 * three into memory and expands the codes into two lookup tables. Decoding then seeks to one
 * chunk, turns its code bytes through those tables into a buffer of packed pixel pairs, and writes
 * that buffer in the screen format through the player's callbacks. Prediction stays inside a
 * frame, so seeking only moves the frame counter.
 */
#include "media/video/rizira_decoder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "core/qio/stream.h"
#include "core/startup/startup_globals.h"

namespace {

// The generic code allocates GetStructSize() zero-filled bytes and passes the address around as a
// VideoDecoder, so Self's cast depends on that member sitting at offset 0. Close releases
// basename, stream, offsets, chunk and frame; dir is kept but not closed here.
struct RizIraDecoder {
    VideoDecoder decoder;  // must come first
    int lastError;
    qio_DirHandle* dir;
    char* basename;
    qio_Stream* stream;
    uint32_t* offsets;
    uint32_t frameCount;
    uint32_t currentFrame;
    uint32_t w4, h4;
    RizIraCode lumaTable[256];
    RizIraCode chromaTable[256];
    uint8_t* chunk;
    uint32_t* frame;  // 2*h4 word rows of 4*w4 words
};

RizIraDecoder* Self(VideoDecoder* d) { return reinterpret_cast<RizIraDecoder*>(d); }

uint32_t BigEndian32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
int16_t BigEndian16(const uint8_t* p) { return int16_t(uint16_t(p[0] << 8 | p[1])); }

// Reads the whole of a small file of the video's family; null on failure.
uint8_t* ReadWholeFile(qio_DirHandle* dir, const char* name, long maxSize, long* size)
{
    qio_Stream* s = qio_fopen(dir, name, "rb");
    if (!s)
        return nullptr;
    uint8_t* data = nullptr;
    if (qio_fseek(s, 0, SEEK_END) == 0) {
        long n = qio_ftell(s);
        if (n >= 0 && n <= maxSize && qio_fseek(s, 0, SEEK_SET) == 0) {
            // The extra byte keeps the request above zero, so an empty file comes back as a buffer
            // with size 0 and null means failure.
            data = static_cast<uint8_t*>(std::malloc(size_t(n) + 1));
            if (data && qio_fread(data, 1, size_t(n), s) != size_t(n)) {
                std::free(data);
                data = nullptr;
            }
            *size = n;
        }
    }
    qio_fclose(s);
    return data;
}

char* FamilyName(const char* base, const char* ext)
{
    size_t n = std::strlen(base) + std::strlen(ext) + 1;
    char* name = static_cast<char*>(std::malloc(n));
    if (name)
        std::snprintf(name, n, "%s%s", base, ext);
    return name;
}

const char* GetName(void) { return "RizIra"; }
bool InitModule(int, const VideoDecoderFormat*) { return true; }
void TermModule(void) {}
size_t GetStructSize(void) { return sizeof(RizIraDecoder); }
int GetError(VideoDecoder* d) { return Self(d)->lastError; }

bool Init(VideoDecoder* d, const VideoDecoderFormat* format)
{
    d->audioSynced = 1;
    d->format = format;
    return true;
}

// Pointers are cleared once released because this can run repeatedly on one record: Open calls it
// after a failure, and VideoDecoder_Free calls Close and then Term, which ends up here again. On a
// record that was never opened, the zero fill makes them null.
void Close(VideoDecoder* d)
{
    RizIraDecoder* r = Self(d);
    std::free(r->basename);
    r->basename = nullptr;
    std::free(r->offsets);
    r->offsets = nullptr;
    std::free(r->chunk);
    r->chunk = nullptr;
    std::free(r->frame);
    r->frame = nullptr;
    if (r->stream) {
        qio_fclose(r->stream);
        r->stream = nullptr;
    }
}

void Term(VideoDecoder* d) { Close(d); }

constexpr long kMaxIndexBytes = 16L << 20;

// The order matters: the header's delta values must be read before the table records that index
// them. A false return leaves whatever was already acquired in the record, for Open to pass to
// Close.
bool OpenFamily(RizIraDecoder* r, qio_DirHandle* dir, const char* name)
{
    r->dir = dir;
    r->basename = strdup(name);
    if (!r->basename)
        return false;
    if (char* dot = std::strrchr(r->basename, '.'))
        *dot = '\0';

    char* path = FamilyName(r->basename, ".duk");
    r->stream = path ? qio_fopen(dir, path, "rb") : nullptr;
    std::free(path);
    if (!r->stream)
        return false;

    long size = 0;
    path = FamilyName(r->basename, ".frm");
    uint8_t* frm = path ? ReadWholeFile(dir, path, kMaxIndexBytes, &size) : nullptr;
    std::free(path);
    if (!frm)
        return false;
    r->frameCount = uint32_t(size / 4);
    r->offsets = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * (r->frameCount + 1)));
    if (r->offsets) {
        for (uint32_t i = 0; i < r->frameCount; ++i)
            r->offsets[i] = BigEndian32(frm + 4 * i);
    }
    std::free(frm);
    if (!r->offsets)
        return false;

    path = FamilyName(r->basename, ".hdr");
    uint8_t* hdr = path ? ReadWholeFile(dir, path, kMaxIndexBytes, &size) : nullptr;
    std::free(path);
    if (!hdr)
        return false;
    // Bytes 12 to 15 give the size in blocks of four pixels, 16 to 31 eight luma values and 32 to
    // 47 eight chroma values, hence the minimum of 48.
    bool ok = size >= 48;
    int16_t luma[8], chroma[8];
    if (ok) {
        r->w4 = uint32_t(hdr[12]) << 8 | hdr[13];
        r->h4 = uint32_t(hdr[14]) << 8 | hdr[15];
        for (int i = 0; i < 8; ++i) {
            luma[i] = BigEndian16(hdr + 16 + 2 * i);
            chroma[i] = BigEndian16(hdr + 32 + 2 * i);
        }
        // An empty picture or one larger than the screen is not a video we play.
        ok = r->w4 > 0 && r->h4 > 0 && 4 * r->w4 <= uint32_t(kRizIraMaxWidth) &&
             4 * r->h4 <= uint32_t(kRizIraMaxHeight);
    }
    std::free(hdr);
    if (!ok)
        return false;

    path = FamilyName(r->basename, ".tbl");
    uint8_t* tbl = path ? ReadWholeFile(dir, path, kMaxIndexBytes, &size) : nullptr;
    std::free(path);
    if (!tbl)
        return false;
    ok = size >= 256 * 16;
    for (int c = 0; ok && c < 256; ++c)
        ok = RizIra_BuildCode(tbl + 16 * c, luma, chroma, &r->lumaTable[c], &r->chromaTable[c]);
    std::free(tbl);
    if (!ok)
        return false;

    VideoDecoder* d = &r->decoder;
    d->width = int32_t(4 * r->w4);
    d->height = int32_t(4 * r->h4);
    d->frameCount = r->frameCount;
    d->interframeWait = 68;
    d->length = float(r->frameCount) / kRizIraFps;
    r->chunk = static_cast<uint8_t*>(std::malloc(kRizIraMaxPicture));
    r->frame = static_cast<uint32_t*>(std::calloc(size_t(2 * r->h4) * 4 * r->w4, sizeof(uint32_t)));
    return r->chunk && r->frame;
}

bool Open(VideoDecoder* d, qio_DirHandle* dir, const char* name)
{
    RizIraDecoder* r = Self(d);
    if (!OpenFamily(r, dir, name)) {
        Close(d);
        r->lastError = RIZIRA_OPEN_FAILED;
        return false;
    }
    r->lastError = RIZIRA_OK;
    return true;
}

// Walks the code stream of one frame's picture data.
struct CodeReader {
    // Both tables share one code and pair position: a fetch takes one pair from the table asked
    // for and passes over the other table's entry at that place.
    const RizIraCode* luma;
    const RizIraCode* chroma;
    const uint8_t* stream;
    uint32_t pos, end;
    int code;  // -1 once the stream has no code left to move to
    int pair;
    bool overrun;

    // One delta and its mask; moves to the next code after a code's last pair.
    uint32_t fetch(const RizIraCode* table, uint32_t* mask)
    {
        // Using up the stream is not an error in itself: the last pair of the last code sets code
        // to -1, and only a further fetch raises overrun.
        if (code < 0) {
            overrun = true;
            *mask = 0;
            return 0;
        }
        const uint32_t w = table[code].pair[pair][0];
        *mask = table[code].pair[pair][1];
        // Bit 0 marks a code's last pair and the rest is the delta doubled. RizIra_BuildCode sets
        // the mark by pair 6 at the latest, which keeps pair inside the eight entries. The signed
        // shift below preserves negative deltas: 0xFFFFFFFE comes back as 0xFFFFFFFF, or -1.
        if (w & 1) {
            code = pos < end ? stream[pos++] : -1;
            pair = 0;
        } else {
            ++pair;
        }
        return uint32_t(int32_t(w) >> 1);
    }
};

// A word is the word above it, or zero on the first row, plus a sum that runs along the row. Each
// block of four words takes one chroma delta and then one luma delta per word. From a sum of 0,
// chroma 5 and luma 1, 2, 0, 1 add 6, 8, 8 and 9.
void DecodeKind3(RizIraDecoder* r, CodeReader* in)
{
    const uint32_t cols = 4 * r->w4;
    uint32_t mask;
    for (uint32_t row = 0; row < 2 * r->h4 && !in->overrun; ++row) {
        uint32_t* out = r->frame + size_t(row) * cols;
        const uint32_t* above = row > 0 ? out - cols : nullptr;
        uint32_t s = 0;
        for (uint32_t b = 0; b < r->w4; ++b) {
            s += in->fetch(in->chroma, &mask);
            for (uint32_t j = 0; j < 4; ++j) {
                s += in->fetch(in->luma, &mask);
                const uint32_t x = 4 * b + j;
                out[x] = (above ? above[x] : 0) + s;
            }
        }
    }
}

// Handles two word rows per pass with nine deltas per block: one chroma and four luma for row A,
// then four luma for row B. Row B builds on row A's new words through p, so it inherits the chroma
// change without adding it to sB. The next pass predicts from row B.
void DecodeOtherKind(RizIraDecoder* r, CodeReader* in)
{
    const uint32_t cols = 4 * r->w4;
    for (uint32_t q = 0; q < r->h4 && !in->overrun; ++q) {
        uint32_t* rowA = r->frame + size_t(2 * q) * cols;
        uint32_t* rowB = rowA + cols;
        const uint32_t* above = q > 0 ? rowA - cols : nullptr;
        uint32_t sA = 0, sB = 0, mA = 0, mB = 0;
        for (uint32_t b = 0; b < r->w4; ++b) {
            uint32_t p[4];
            for (uint32_t j = 0; j < 4; ++j)
                p[j] = above ? above[4 * b + j] : 0;
            uint32_t m;
            sA += in->fetch(in->chroma, &m);
            for (uint32_t j = 0; j < 4; ++j) {
                const uint32_t d = in->fetch(in->luma, &m);
                // A mask flip stays in force along the row until another cancels it. It touches
                // only bits 15 and 31, which RizIra_Colour ignores, but the stored words feed
                // later sums, where a carry out of bit 15 reaches the upper pixel.
                mA ^= m;
                sA += d;
                p[j] = (p[j] + sA) ^ mA;
                rowA[4 * b + j] = p[j];
            }
            for (uint32_t j = 0; j < 4; ++j) {
                const uint32_t d = in->fetch(in->luma, &m);
                mB ^= m;
                sB += d;
                p[j] = (p[j] + sB) ^ mB;
                rowB[4 * b + j] = p[j];
            }
        }
    }
}

void StorePixel(uint8_t* line, int32_t x, uint32_t colour, int bytesPerPixel)
{
    switch (bytesPerPixel) {
    case 4:
        std::memcpy(line + 4 * size_t(x), &colour, 4);
        break;
    case 3:
        std::memcpy(line + 3 * size_t(x), &colour, 3);  // the low 24 bits, in memory order
        break;
    default: {
        const uint16_t c16 = uint16_t(colour);
        std::memcpy(line + 2 * size_t(x), &c16, 2);
        break;
    }
    }
}

// Writes the frame buffer into the player's image, scaled to the screen's
// resolution factor and never past the image.
void Output(RizIraDecoder* r)
{
    VideoDecoder* d = &r->decoder;
    const VideoDecoderFormat* f = d->format;
    const int bpp = f->bytesPerPixel;
    const int32_t outW = d->canvasWidth > 0 && d->canvasWidth < d->width ? d->canvasWidth : d->width;
    const int32_t outH = d->canvasHeight > 0 && d->canvasHeight < d->height ? d->canvasHeight : d->height;
    const uint32_t cols = 4 * r->w4;
    auto line = [&](int32_t y) { return static_cast<uint8_t*>(d->GetCanvasLine(d, uint32_t(y))); };
    auto word = [&](uint32_t row, uint32_t x) { return r->frame[size_t(row) * cols + x]; };

    // ResolutionFactor must still be the value VideoDecoder_Load scaled the size with, because the
    // divisors below undo that scaling.
    switch (ResolutionFactor) {
    case 0:
        for (int32_t t = 0; t < d->height / 2; ++t) {
            uint8_t* l0 = 2 * t < outH ? line(2 * t) : nullptr;
            uint8_t* l1 = 2 * t + 1 < outH ? line(2 * t + 1) : nullptr;
            for (int32_t x = 0; x < outW; ++x) {
                const uint32_t w = word(uint32_t(t), uint32_t(x));
                if (l0)
                    StorePixel(l0, x, RizIra_Colour(w >> 16, f), bpp);
                if (l1)
                    StorePixel(l1, x, RizIra_Colour(w & 0xFFFF, f), bpp);
            }
        }
        break;
    case 1:
        // Each source pixel becomes a 2x2 block: the factor-0 picture doubled.
        for (int32_t y = 0; y < outH; ++y) {
            uint8_t* l = line(y);
            const uint32_t sy = uint32_t(y) / 2;
            const int shift = (sy & 1) ? 0 : 16;
            for (int32_t x = 0; x < outW; ++x)
                StorePixel(l, x, RizIra_Colour((word(sy / 2, uint32_t(x) / 2) >> shift) & 0xFFFF, f), bpp);
        }
        break;
    default:
        for (int32_t t = 0; t < d->height / 2; ++t) {
            const bool full = bpp == 4;
            uint8_t* l0 = full && 2 * t < outH ? line(2 * t) : nullptr;
            uint8_t* l1 = 2 * t + 1 < outH ? line(2 * t + 1) : nullptr;
            for (int32_t x = 0; x < outW; ++x) {
                const uint32_t w = word(uint32_t(t) / 4, uint32_t(x) / 4);
                if (l0)
                    StorePixel(l0, x, RizIra_Colour(w >> 16, f), bpp);
                if (l1)
                    StorePixel(l1, x, RizIra_Colour(w & 0xFFFF, f), bpp);
            }
        }
        break;
    }
}

// currentFrame advances only after the whole picture has decoded, so a failed frame is tried again
// on the next call. No callback runs before that point, though the frame buffer may already hold
// part of the failed picture.
int Decode(VideoDecoder* d)
{
    RizIraDecoder* r = Self(d);
    if (!r->stream || r->currentFrame >= r->frameCount)
        return 0;
    uint8_t header[8];
    if (qio_fseek(r->stream, long(r->offsets[r->currentFrame]), SEEK_SET) != 0 ||
        qio_fread(header, 1, 8, r->stream) != 8) {
        r->lastError = RIZIRA_READ_FAILED;
        return 0;
    }
    const uint32_t audioSize = BigEndian32(header);
    const uint32_t pictureSize = BigEndian32(header + 4);
    if (pictureSize > kRizIraMaxPicture) {
        r->lastError = RIZIRA_PICTURE_TOO_LARGE;
        return -1;
    }
    if (audioSize > 0x7FFFFFFFu || qio_fseek(r->stream, long(audioSize), SEEK_CUR) != 0 ||
        qio_fread(r->chunk, 1, pictureSize, r->stream) != pictureSize) {
        r->lastError = RIZIRA_READ_FAILED;
        return 0;
    }
    if (pictureSize < 17) {
        r->lastError = RIZIRA_BAD_CODE_STREAM;
        return -1;
    }

    // Picture bytes 0 and 1 hold the kind, low byte first, byte 16 is the first code and further
    // codes start at 17, so fewer than 17 bytes are refused above.
    CodeReader in{r->lumaTable, r->chromaTable, r->chunk, 17, pictureSize, r->chunk[16], 0, false};
    const unsigned kind = unsigned(r->chunk[0]) | unsigned(r->chunk[1]) << 8;
    if (kind == 3)
        DecodeKind3(r, &in);
    else
        DecodeOtherKind(r, &in);
    if (in.overrun) {
        r->lastError = RIZIRA_BAD_CODE_STREAM;
        return -1;
    }

    ++r->currentFrame;
    if (d->BeginFrame)
        d->BeginFrame(d);
    if (d->GetCanvasLine)
        Output(r);
    if (d->EndFrame)
        d->EndFrame(d);
    if (!d->audioSynced && d->SetTimer)
        d->SetTimer(d, 68);
    return 1;
}

uint32_t SeekFrame(VideoDecoder* d, uint32_t frame)
{
    RizIraDecoder* r = Self(d);
    // The frame count itself is a valid position: it means the end, and Decode returns 0 there.
    r->currentFrame = frame < r->frameCount ? frame : r->frameCount;
    return r->currentFrame;
}

float Seek(VideoDecoder* d, float seconds)
{
    RizIraDecoder* r = Self(d);
    const float wanted = seconds * kRizIraFps;
    // Clamping comes before the conversion because turning a negative or too large float into an
    // unsigned integer is undefined. Two seconds give 29.244, so frame 29, and the time returned
    // is about 1.983.
    uint32_t frame = wanted <= 0.0f ? 0 : wanted >= float(r->frameCount) ? r->frameCount : uint32_t(wanted);
    r->currentFrame = frame;
    return float(frame) / kRizIraFps;
}

uint32_t GetFrame(VideoDecoder* d) { return Self(d)->currentFrame; }
float GetTime(VideoDecoder* d) { return float(Self(d)->currentFrame) / kRizIraFps; }

}  // namespace

const VideoDecoderOps rizira_DecoderVtbl = {
    GetName, InitModule, TermModule, GetStructSize, GetError, Init, Term, Open, Close, Decode, SeekFrame, Seek,
    GetFrame, GetTime,
};

bool RizIra_BuildCode(const uint8_t record[16], const int16_t luma[8], const int16_t chroma[8], RizIraCode* lumaCode,
                      RizIraCode* chromaCode)
{
    const unsigned n = record[0];
    if (n == 0 || (n & 1) || n > 14)
        return false;
    for (unsigned i = 1; i <= n; ++i) {
        if (record[i] > 7)
            return false;
    }
    std::memset(lumaCode, 0, sizeof *lumaCode);
    std::memset(chromaCode, 0, sizeof *chromaCode);
    for (unsigned k = 0; 2 * k < n; ++k) {
        const unsigned i1 = record[1 + 2 * k], i2 = record[2 + 2 * k];
        const uint32_t last = (2 * k == n - 2) ? 1 : 0;
        // Multiplying by 0x421 copies a value into all three 5-bit colour fields: a luma value of
        // 6 halves to 3 and becomes 0xC63. The first index serves the upper pixel, the second the
        // lower; the bit lost in halving goes to mask bit 31 or 15.
        const uint32_t y1 = uint32_t(int32_t(luma[i1] >> 1) * 0x421);
        const uint32_t y2 = uint32_t(int32_t(luma[i2] >> 1) * 0x421);
        lumaCode->pair[k][0] = 2 * ((y1 << 16) + y2) + last;
        lumaCode->pair[k][1] = (uint32_t(luma[i2] & 1) << 15) | (uint32_t(luma[i1] & 1) << 31);
        // The first index changes red and the second blue, alike in both pixels: chroma values 1
        // and 2 give 0x402, then 0x04020402, stored doubled as 0x08040804 plus the last mark.
        const uint32_t uv = (uint32_t(int32_t(chroma[i1])) << 10) + uint32_t(int32_t(chroma[i2]));
        chromaCode->pair[k][0] = 2 * (uv * 0x10001u) + last;
        chromaCode->pair[k][1] = i2 + 8 * i1;
    }
    return true;
}

// Each 5-bit channel is widened to 8 bits, cut by the loss and moved into place: in a 5-6-5 format
// with red on top, red 31 becomes 248, then 31, then 0xF800. An empty mask has loss 8, which
// leaves its channel 0.
uint32_t RizIra_Colour(uint32_t h, const VideoDecoderFormat* f)
{
    const uint32_t r8 = ((h >> 10) & 31) << 3;
    const uint32_t g8 = ((h >> 5) & 31) << 3;
    const uint32_t b8 = (h & 31) << 3;
    return (r8 >> f->rLoss) << f->rShift | (g8 >> f->gLoss) << f->gShift | (b8 >> f->bLoss) << f->bShift;
}
