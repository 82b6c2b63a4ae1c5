#include "video_encoder.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Luma values: each picture delta adds value >> 1 to all three channels of
// one half of a word. Chroma values add to red and blue of both halves.
constexpr int16_t kLuma[8] = {0, 2, -2, 8, -8, 32, -32, 16};
constexpr int16_t kChroma[8] = {0, 1, -1, 4, -4, 8, -8, 16};

constexpr int kAdpcmIndex[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};
constexpr int32_t kAdpcmStep[89] = {
    7,     8,     9,     10,    11,    12,    13,    15,    16,    18,    19,    21,    23,    26,    28,
    31,    34,    38,    41,    46,    50,    55,    61,    67,    74,    81,    89,    98,    108,   118,
    130,   143,   158,   173,   191,   210,   231,   254,   279,   307,   338,   372,   409,   450,   495,
    544,   598,   658,   724,   797,   876,   964,   1060,  1166,  1283,  1411,  1552,  1708,  1878,  2066,
    2273,  2500,  2750,  3025,  3327,  3660,  4026,  4429,  4872,  5359,  5895,  6484,  7133,  7846,  8631,
    9494,  10443, 11487, 12636, 13900, 15290, 16818, 18500, 20350, 22385, 24624, 27086, 29795, 32767};

void Put32(std::vector<uint8_t>* out, uint32_t v)
{
    out->push_back(uint8_t(v >> 24));
    out->push_back(uint8_t(v >> 16));
    out->push_back(uint8_t(v >> 8));
    out->push_back(uint8_t(v));
}

void Put16(std::vector<uint8_t>* out, uint16_t v)
{
    out->push_back(uint8_t(v >> 8));
    out->push_back(uint8_t(v));
}

// The index of the value nearest to want among the halved luma values
// (or the chroma values) that keeps level + value inside 0..31.
int Nearest(const int16_t* table, bool halve, int want, int level)
{
    int best = 0, bestError = 1 << 30;
    for (int i = 0; i < 8; ++i) {
        const int v = halve ? table[i] >> 1 : table[i];
        if (level + v < 0 || level + v > 31)
            continue;
        const int error = std::abs(want - v);
        if (error < bestError) {
            best = i;
            bestError = error;
        }
    }
    return best;
}

// Codes one picture as frame kind 3: each word row predicted from the row
// above, plus a running sum of one chroma delta per 4-pixel block and one
// luma delta per pixel pair. Works on channel levels, which stay in 0..31,
// so the packed words follow the levels exactly.
std::vector<uint8_t> EncodePicture(const VideoPicture& p, std::vector<uint16_t>* decoded)
{
    const int w = p.width, rows = p.height / 2;
    std::vector<uint8_t> out(16, 0);
    out[0] = 3;  // frame kind, little-endian
    // Reconstructed levels per word row: [x][half] grey, and red/blue offsets
    // per column (equal in both halves).
    std::vector<int> aboveGrey(size_t(w) * 2, 0), aboveRed(size_t(w), 0), aboveBlue(size_t(w), 0);
    decoded->assign(size_t(w) * p.height, 0);
    for (int r = 0; r < rows; ++r) {
        int sGreyHigh = 0, sGreyLow = 0, sRed = 0, sBlue = 0;
        std::vector<int> rowGrey(size_t(w) * 2), rowRed(size_t(w), 0), rowBlue(size_t(w), 0);
        for (int b = 0; b < w / 4; ++b) {
            const int x0 = 4 * b;
            const size_t top = size_t(2 * r) * w + x0;
            // Chroma: the red and blue offsets of the block (taken from its
            // first pixel), relative to the prediction.
            const int wantRed = p.red[top] - aboveRed[size_t(x0)] - sRed;
            const int wantBlue = p.blue[top] - aboveBlue[size_t(x0)] - sBlue;
            const int predRed = aboveRed[size_t(x0)] + sRed, predBlue = aboveBlue[size_t(x0)] + sBlue;
            const int i1 = Nearest(kChroma, false, wantRed, predRed);
            const int i2 = Nearest(kChroma, false, wantBlue, predBlue);
            out.push_back(uint8_t(8 * i1 + i2));
            sRed += kChroma[i1];
            sBlue += kChroma[i2];
            for (int j = 0; j < 4; ++j) {
                const int x = x0 + j;
                const int ah = aboveGrey[size_t(2 * x)], al = aboveGrey[size_t(2 * x + 1)];
                const int redNow = aboveRed[size_t(x)] + sRed, blueNow = aboveBlue[size_t(x)] + sBlue;
                // Grey must also keep red and blue channels in range.
                auto pick = [&](int want, int level) {
                    int best = 0, bestError = 1 << 30;
                    for (int i = 0; i < 8; ++i) {
                        const int g = level + (kLuma[i] >> 1);
                        if (g < 0 || g > 31 || g + redNow < 0 || g + redNow > 31 || g + blueNow < 0 ||
                            g + blueNow > 31)
                            continue;
                        const int error = std::abs(want - (kLuma[i] >> 1));
                        if (error < bestError) {
                            best = i;
                            bestError = error;
                        }
                    }
                    return best;
                };
                const int gh = p.grey[size_t(2 * r) * w + x], gl = p.grey[size_t(2 * r + 1) * w + x];
                const int k1 = pick(gh - ah - sGreyHigh, ah + sGreyHigh);
                const int k2 = pick(gl - al - sGreyLow, al + sGreyLow);
                out.push_back(uint8_t(8 * k1 + k2));
                sGreyHigh += kLuma[k1] >> 1;
                sGreyLow += kLuma[k2] >> 1;
                rowGrey[size_t(2 * x)] = ah + sGreyHigh;
                rowGrey[size_t(2 * x + 1)] = al + sGreyLow;
                rowRed[size_t(x)] = redNow;
                rowBlue[size_t(x)] = blueNow;
                for (int half = 0; half < 2; ++half) {
                    const int g = rowGrey[size_t(2 * x + half)];
                    (*decoded)[size_t(2 * r + half) * w + x] =
                        uint16_t((g + redNow) << 10 | g << 5 | (g + blueNow));
                }
            }
        }
        aboveGrey.swap(rowGrey);
        aboveRed.swap(rowRed);
        aboveBlue.swap(rowBlue);
    }
    // The first code lives at byte 16; after its last code the decoder
    // moves on to one more byte.
    out.push_back(0);
    return out;
}

}  // namespace

uint16_t VideoPicture::rgb555(int x, int y) const
{
    const size_t i = size_t(y) * width + x;
    const int g = grey[i];
    return uint16_t((g + red[i]) << 10 | g << 5 | (g + blue[i]));
}

int32_t DecodeAdpcmNibble(uint8_t nibble, int32_t* predictor, int* stepIndex)
{
    const int32_t step = kAdpcmStep[*stepIndex];
    *stepIndex = std::clamp(*stepIndex + kAdpcmIndex[nibble], 0, 88);
    const int32_t diff = (((nibble & 7) * 2 + 1) * step) >> 3;
    *predictor = std::clamp(nibble & 8 ? *predictor - diff : *predictor + diff, -32768, 32767);
    return *predictor;
}

uint8_t EncodeAdpcmSample(int sample, int32_t* predictor, int* stepIndex)
{
    uint8_t best = 0;
    long bestError = -1;
    for (uint8_t n = 0; n < 16; ++n) {
        int32_t p = *predictor;
        int s = *stepIndex;
        const long error = std::labs(long(DecodeAdpcmNibble(n, &p, &s)) - sample);
        if (bestError < 0 || error < bestError) {
            best = n;
            bestError = error;
        }
    }
    DecodeAdpcmNibble(best, predictor, stepIndex);
    return best;
}

EncodedVideo EncodeVideo(const std::vector<VideoPicture>& frames, const std::vector<int16_t>& sound)
{
    EncodedVideo v;
    const int width = frames.empty() ? 4 : frames[0].width;
    const int height = frames.empty() ? 4 : frames[0].height;

    v.hdr.assign(12, 0);
    Put16(&v.hdr, uint16_t(width / 4));
    Put16(&v.hdr, uint16_t(height / 4));
    for (int16_t y : kLuma)
        Put16(&v.hdr, uint16_t(y));
    for (int16_t u : kChroma)
        Put16(&v.hdr, uint16_t(u));

    // Code c < 64 is the single pair (c / 8, c % 8); the rest repeat (0, 0).
    for (int c = 0; c < 256; ++c) {
        uint8_t record[16] = {2, uint8_t(c < 64 ? c / 8 : 0), uint8_t(c < 64 ? c % 8 : 0)};
        v.tbl.insert(v.tbl.end(), record, record + 16);
    }

    int32_t predictor[2] = {0, 0};
    int stepIndex[2] = {0, 0};
    for (size_t f = 0; f < frames.size(); ++f) {
        Put32(&v.frm, uint32_t(v.duk.size()));
        std::vector<uint8_t> audio = {0xF7, 0x7F};
        Put16(&audio, kVideoSamplesPerFrame);
        Put16(&audio, 0);
        Put16(&audio, uint16_t(stepIndex[0]));
        Put16(&audio, uint16_t(stepIndex[1]));
        for (int i = 0; i < kVideoSamplesPerFrame; ++i) {
            const size_t at = (f * kVideoSamplesPerFrame + size_t(i)) * 2;
            const int left = at < sound.size() ? sound[at] : 0;
            const int right = at + 1 < sound.size() ? sound[at + 1] : 0;
            const uint8_t hi = EncodeAdpcmSample(left, &predictor[0], &stepIndex[0]);
            const uint8_t lo = EncodeAdpcmSample(right, &predictor[1], &stepIndex[1]);
            audio.push_back(uint8_t(hi << 4 | lo));
        }
        v.decoded.emplace_back();
        const std::vector<uint8_t> picture = EncodePicture(frames[f], &v.decoded.back());
        Put32(&v.duk, uint32_t(audio.size()));
        Put32(&v.duk, uint32_t(picture.size()));
        v.duk.insert(v.duk.end(), audio.begin(), audio.end());
        v.duk.insert(v.duk.end(), picture.begin(), picture.end());
    }
    return v;
}
