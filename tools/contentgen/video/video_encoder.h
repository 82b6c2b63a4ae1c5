// Writes the program's ".duk" video container: pictures coded as predicted
// RGB555 through a fixed set of luma and chroma codes, and a stereo ADPCM
// sound track interleaved frame by frame. Used by the content generator and
// by tests that decode what it wrote.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// One picture: per pixel a grey level and red and blue offsets (5-bit
// channels: red = grey + red offset, green = grey, blue = grey + blue
// offset). Offsets change only on 4-pixel column and 2-pixel row
// boundaries; the coder can follow other pictures only approximately.
struct VideoPicture {
    int width = 0, height = 0;  // multiples of 4
    std::vector<uint8_t> grey;
    std::vector<int8_t> red, blue;

    VideoPicture(int w, int h) : width(w), height(h), grey(size_t(w) * h), red(size_t(w) * h), blue(size_t(w) * h) {}
    // The RGB555 value of a pixel.
    uint16_t rgb555(int x, int y) const;
};

struct EncodedVideo {
    std::vector<uint8_t> duk, frm, hdr, tbl;
    // The RGB555 pictures a decoder reproduces exactly, frame by frame,
    // row-major, width x height each.
    std::vector<std::vector<uint16_t>> decoded;
};

// Samples per channel of each frame's sound at 22050 Hz and 14.622 frames
// per second.
constexpr int kVideoSamplesPerFrame = 1508;

// Codes the pictures (all of one size) with the stereo 16-bit sound
// (interleaved left, right; kVideoSamplesPerFrame pairs per frame, padded
// with silence).
EncodedVideo EncodeVideo(const std::vector<VideoPicture>& frames, const std::vector<int16_t>& stereoSound);

// The sound coder on its own: the container's ADPCM nibble for one sample,
// updating the predictor and step index as the decoder will.
uint8_t EncodeAdpcmSample(int sample, int32_t* predictor, int* stepIndex);
// The decoder's step for a nibble (shared by coder and tests).
int32_t DecodeAdpcmNibble(uint8_t nibble, int32_t* predictor, int* stepIndex);
