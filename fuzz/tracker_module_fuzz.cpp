// Tracker modules through the library's loaders and player.
#include <cstddef>
#include <cstdint>

#include "sound_file_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static soundfuzz::Sandbox sandbox;
    sandbox.Decode("in.mod", data, size);
    return 0;
}
