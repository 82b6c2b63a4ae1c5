// The RizIra video decoder: the picture side of the program's ".duk" video
// container. Frames are predicted 15-bit RGB with deltas from two code tables
// (luma and chroma); two vertically adjacent pixels travel in one 32-bit word.
#pragma once

#include <cstdint>

#include "media/video/video_decoder.h"

extern const VideoDecoderOps rizira_DecoderVtbl;

// Frames per second of the container, as the 32-bit float the timing uses.
inline constexpr float kRizIraFps = 14.622f;
// The largest picture part of a frame chunk.
inline constexpr uint32_t kRizIraMaxPicture = 32768;
// The largest picture the decoder accepts, before scaling to the screen.
inline constexpr int kRizIraMaxWidth = 320;
inline constexpr int kRizIraMaxHeight = 240;

enum RizIraError {
    RIZIRA_OK = 0,
    RIZIRA_OPEN_FAILED = -2,
    RIZIRA_PICTURE_TOO_LARGE = -4,
    RIZIRA_READ_FAILED = -5,
    RIZIRA_BAD_CODE_STREAM = -6,  // the codes ran past the end of the picture data
};

// The code-table entries of one code: up to eight pairs of two words.
struct RizIraCode {
    uint32_t pair[8][2];
};

// Builds both tables' entries for one 16-byte ".tbl" record. False (nothing
// built) for a record whose count is 0, odd or above 14 or whose index bytes
// exceed 7: such a code would run past its pairs.
bool RizIra_BuildCode(const uint8_t record[16], const int16_t luma[8], const int16_t chroma[8], RizIraCode* lumaCode,
                      RizIraCode* chromaCode);

// The screen colour of one RGB555 half-word in the given format.
uint32_t RizIra_Colour(uint32_t rgb555, const VideoDecoderFormat* format);
