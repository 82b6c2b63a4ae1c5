// Saved-game files: the chunked loader (current, older and predecessor
// magics) and the fixed-layout loader in both layouts, as far as a whole
// file is decoded and checked before it may replace a running game.
#include <cstddef>
#include <cstdint>

#include "game/saves/save_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SaveImage image;
    DecodeSaveImage(data, size, &image, true);
    DecodeSaveImage(data, size, &image, false);
    bool layoutWrong = false;
    DecodeLegacyImage(data, size, &image, false, false, &layoutWrong);
    DecodeLegacyImage(data, size, &image, false, true, &layoutWrong);
    return 0;
}
